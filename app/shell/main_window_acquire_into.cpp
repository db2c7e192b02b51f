// The main window's scan into a folder: starting it with a scheme (with or without the scheme
// dialog), every page written on the bridge's image thread into the scheme's folder and files,
// the end of the run, and the recognition worker that turns each finished file of an OCR scheme
// into a searchable document while the scan goes on.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include "QarnImgProc.h"
#include "QarnScannerQd.h"
#include "QarnYuYanBao.h"
#include "app_config.h"
#include "app_log.h"
#include "device_user.h"
#include "dialogs/dialog_insert_index.h"
#include "disk_space.h"
#include "main_window.h"
#include "ocr/tesseract_run.h"
#include "ocr/waiting_ocr.h"
#include "prompts.h"
#include "qarnbase/image.h"
#include "qarnbase/path.h"
#include "qarnbase/thread.h"
#include "shell_paths.h"
#include "status_bar.h"
#include "writesettings/write_settings.h"

namespace qarn::app {

namespace {

QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

constexpr LumoUInt kOcrFileMessage = 1;
constexpr int kDefaultTesseractSeconds = 600;

LumoImgFmtSaveInfo saveInfoFor(const AcquireIntoParam& p, LumoUInt imageType) {
    LumoImgFmtSaveInfo info{};
    info.jpegQuality = LumoUInt(p.jpegQuality);
    info.tiffCompression =
        LumoUInt(tiffCompressionCode(imageType == LUMO_IMAGE_BINARY ? p.tiffCompBW : p.tiffCompClr,
                                     imageType == LUMO_IMAGE_BINARY));
    info.tiffJpegQuality = LumoUInt(p.tiffQuality);
    info.jp2Rate = float(p.jp2Ratio);
    // An OCR scheme's pages are written as TIFF images to be recognised; a page whose recognition
    // fails is kept as it is, so the user's TIFF settings apply to it as to any TIFF.
    return info;
}

QString colourFolder(LumoUInt imageType) {
    if (imageType == LUMO_IMAGE_BINARY) return trMain("binary");
    if (imageType == LUMO_IMAGE_GRAY) return trMain("gray");
    return trMain("rgb");
}

QByteArray local(const QString& path) { return utf8ToAnsi(path.toUtf8()); }

QString probeName() {
    char uuid[64] = {};
    LumoBase_GetUuid(uuid, sizeof uuid);
    return QString::fromLatin1(uuid);
}

QString withSlash(QString folder) {
    folder = standardisePath(folder);
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

// A name no file has yet: the wanted one, else "<base> (2).<suffix>" and on.
QString unusedName(const QString& wanted) {
    if (!QFileInfo::exists(wanted)) return wanted;
    const QFileInfo info(wanted);
    for (int n = 2;; ++n) {
        const QString name =
            info.path() + "/" + info.completeBaseName() + QString(" (%1).").arg(n) + info.suffix();
        if (!QFileInfo::exists(name)) return name;
    }
}

// A temporary file beside the target, so that the finished document replaces it by rename. Its
// name carries the target's, so that a page a killed run left can still be kept under it.
QString tempBeside(const QString& target, const QString& suffix) {
    const QFileInfo info(target);
    QByteArray pattern =
        local(info.absolutePath() + "/." + info.completeBaseName() + ".ocr-XXXXXX." + suffix);
    const int fd = mkstemps(pattern.data(), int(suffix.size()) + 1);
    if (fd < 0) return QString();
    close(fd);
    return QString::fromUtf8(ansiToUtf8(pattern));
}

// Where a page of the run is written: its file, or for an OCR scheme a temporary TIFF beside
// it, so that a document's name never holds the image it is made from (empty when no temporary
// can be made).
QString scanWriteName(const QString& fileName, bool ocr) {
    return ocr ? tempBeside(fileName, "tif") : fileName;
}

// The temporaries of a run that ended before its files were whole, by our own names only: a
// scanned page waiting for recognition (".QARNScan003.ocr-XXXXXX.tif", or ".ocr-XXXXXX.tif"
// from earlier versions), its document in the making (the same with the document's suffix), and
// the image writer's temporary of such a page ("..QARNScan003.ocr-XXXXXX.tif.XXXXXX").
const QRegularExpression& runTemporaryPattern() {
    static const QRegularExpression pattern(
        "^\\.(?:(.+)\\.)?(ocr-[A-Za-z0-9]{6})\\.([A-Za-z]{3,4})$");
    return pattern;
}

bool isImageWriterTemporary(const QString& name) {
    static const QRegularExpression pattern(
        "^\\.\\.(?:.+\\.)?ocr-[A-Za-z0-9]{6}\\.[A-Za-z]{3,4}\\.[A-Za-z0-9]{6}$");
    return pattern.match(name).hasMatch();
}

// A whole scanned image: it opens and every page of it loads (an empty or cut-off file does not).
bool isWholeImageFile(const QString& path) {
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(local(path).constData(), 0, &reader) != 0 || !reader)
        return false;
    LumoUInt count = 0;
    bool whole = LumoImgFmt_GetImagePageCount(reader, &count) == 0 && count > 0;
    for (LumoUInt i = 0; whole && i < count; ++i) {
        LumoImage page = nullptr;
        whole = LumoImgFmt_LoadImageFromReader(reader, i, nullptr, 0, 0, &page) == 0 && page;
        if (page) LumoBase_DestroyImage(page);
    }
    LumoImgFmt_CloseImageReader(reader);
    return whole;
}

// The recognition's private folder beside its output, holding at most the page it renders.
bool isInterruptedRecognitionFolder(const QString& name) {
    static const QRegularExpression pattern("^\\.ymocr-[A-Za-z0-9]{6}$");
    return pattern.match(name).hasMatch();
}

// Removes such a folder when it holds nothing but the renderer's page: any other file in it is
// not ours, and the folder stays.
void removeRecognitionFolder(const QString& path) {
    static const QStringList ours = {"page.pdf", "page.txt", "page.ofd"};
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (!entry.isFile() || entry.isSymLink() || !ours.contains(entry.fileName())) return;
    for (const QFileInfo& entry : entries) QFile::remove(entry.absoluteFilePath());
    QDir().rmdir(path);
}

// Clears them from a scheme's folder and the subfolders a run makes (date, batch, colour): a
// whole scanned page is kept under the TIFF name a failed recognition gives it, everything else
// goes. The kept files are added to *kept.
void clearTemporariesIn(const QString& folder, int depth, QStringList* kept) {
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QString path = entry.absoluteFilePath();
        if (isImageWriterTemporary(entry.fileName())) {
            QFile::remove(path);
            continue;
        }
        const QRegularExpressionMatch m = runTemporaryPattern().match(entry.fileName());
        if (!m.hasMatch()) continue;
        if (m.captured(3) == QLatin1String("tif") && isWholeImageFile(path)) {
            // A name from an earlier version carries no document name: its own, made visible.
            const QString base = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            const QString name = unusedName(joinPath(folder, base + ".tif"));
            if (std::rename(local(path).constData(), local(name).constData()) == 0) {
                WarnLog(g_logHandle, "a scanned page of an interrupted recognition kept as %s",
                        local(name).constData());
                *kept << name;
                continue;
            }
            ErrorLog(g_logHandle, "a scanned page of an interrupted recognition stays as %s",
                     local(path).constData());
            continue;
        }
        QFile::remove(path);
    }
    for (const QFileInfo& sub :
         dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (isInterruptedRecognitionFolder(sub.fileName()))
            removeRecognitionFolder(sub.absoluteFilePath());
        else if (depth > 0 && !sub.fileName().startsWith('.'))
            clearTemporariesIn(sub.absoluteFilePath(), depth - 1, kept);
    }
}

// Every window of the program holds a shared lock on one file of the user's settings folder for
// its life, and a kill lets it go: the temporaries of a run are stale only when no other window
// holds it, for no run of another one can then be under way. The answer says whether this one
// is alone; the descriptor stays open in *fd.
bool holdInstanceLock(int* fd) {
    const QString folder = QFileInfo(configFilePath()).absolutePath();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    *fd = open(local(folder + "/.instances.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (*fd < 0) return false;
    const bool alone = flock(*fd, LOCK_EX | LOCK_NB) == 0;
    while (flock(*fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    return alone;
}

// What the recognition lacks, in words, or empty: the language data missing from the engines'
// data folder, and the Debian packages that bring it.
QString missingOcrDataText() {
    char languages[256] = {};
    char folder[4096] = {};
    if (LumoImgProc_GetMissingOCRData(languages, sizeof languages, folder, sizeof folder) != 0 ||
        languages[0] == '\0')
        return QString();
    const QStringList names = QString::fromUtf8(languages).split('+');
    QStringList packages;
    for (QString name : names) packages << "tesseract-ocr-" + name.replace('_', '-');
    return trMain("Text recognition lacks the language data %1 in %2 (Debian packages: %3).")
        .arg(names.join(", "), QString::fromUtf8(folder), packages.join(", "));
}

bool recogniseWithManager(const QString& fileName, const QString& temp) {
    LumoOCRMgr mgr = nullptr;
    if (LumoImgProc_CreateOCRMgr(OCR_TYPE_AUTO, &mgr) != 0 || !mgr) return false;
    bool added = false;
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(local(fileName).constData(), 0, &reader) == 0) {
        LumoUInt count = 0;
        LumoImgFmt_GetImagePageCount(reader, &count);
        for (LumoUInt i = 0; i < count; ++i) {
            LumoImage page = nullptr;
            if (LumoImgFmt_LoadImageFromReader(reader, i, nullptr, 0, 0, &page) != 0) continue;
            added = LumoImgProc_AddToImageOCRList(mgr, page) == 0 || added;
            LumoBase_DestroyImage(page);
        }
        LumoImgFmt_CloseImageReader(reader);
    }
    const bool done =
        added && LumoImgProc_ImageListOCRToFile(mgr, OCR_OUT_FROM_NAME, local(temp).constData(),
                                                nullptr, nullptr) == 0;
    LumoImgProc_DestroyOCRMgr(mgr);
    return done && QFileInfo(temp).size() > 0;
}

}  // namespace

int MainWindow::clearInterruptedRunFiles() {
    if (!holdInstanceLock(&m_instanceLock)) return 0;
    QStringList kept;
    // A run writes into the scheme's folder and at most three levels of subfolders below it.
    for (const QString& folder : storedSchemeFolders()) clearTemporariesIn(folder, 3, &kept);
    return kept.size();
}

int tesseractTimeLimitSeconds() {
    return getCfgValueInt("ocr", "tesseractTimeLimit", kDefaultTesseractSeconds);
}

// ---- Starting a run ---------------------------------------------------------------------------

bool MainWindow::probeSchemeFolder() {
    const QString folder = m_acquireIntoParam.aquireIntoPath;
    const QByteArray probe = local(joinPath(folder, probeName()));
    if (LumoBase_CreateDir(probe.constData()) == 0) {
        LumoBase_DeleteDir(probe.constData());
        return true;
    }
    const QString text = trMain("aquireinto folder limit:%1").arg(folder);
    prompts().critical(this, trMain("error"), text);
    showStatus(text, true);
    return false;
}

bool MainWindow::beginAcquireIntoRun(const AcquireIntoParam& param, bool checkSpace, int mode,
                                     int insertPos) {
    connect(this, &MainWindow::acquire_into_page_failed, this,
            &MainWindow::showAcquireIntoPageFailed,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // A folder no access can be tried in is named for what is wrong with it, as the user typed it.
    if (const QString problem = schemeFolderProblem(param.aquireIntoPath); !problem.isEmpty()) {
        prompts().critical(this, trMain("error"), problem);
        showStatus(problem, true);
        return false;
    }
    m_scanMode = mode;
    m_thumbnail->setInsertPos(insertPos);
    m_acquireIntoParam = param;
    // The folder as typed, with or without its trailing "/".
    m_acquireIntoParam.aquireIntoPath = withSlash(param.aquireIntoPath);
    m_acquireIntoStarted = true;
    m_prevBlank = true;
    m_batchIndex = 0;
    m_pageCounter = 0;
    m_pagesInFile = 0;
    m_folderFailedPages = 0;
    m_ocrKeptFiles.clear();
    if (m_acquireIntoParam.subFolderByTime)
        m_acquireIntoParam.aquireIntoPath = withSlash(joinPath(
            m_acquireIntoParam.aquireIntoPath, QDate::currentDate().toString("yyyy-MM-dd")));
    if (!probeSchemeFolder()) return false;
    if (checkSpace && !isDiskSpaceEnough(m_acquireIntoParam.aquireIntoPath)) {
        showLowSpaceMessage();
        return false;
    }
    askSaveModified();
    return startDevice();
}

void MainWindow::on_act_acquireInto_triggered() {
    if (m_isScanning) return;
    if (m_thumbnail->getItemCount() != 0 && askClearBeforeScan() == 0) return;
    Dialog_AquireInto dialog(m_acquireIntoStarted ? m_acquireIntoParam.startIndex : -1, this);
    connect(&dialog, &Dialog_AquireInto::reloadAcquireIntoCfg, this,
            &MainWindow::on_reloadAcquireIntoCfg);
    if (!dialog.formatProblem().isEmpty())
        prompts().warning(this, trMain("tips"), dialog.formatProblem());
    if (dialog.exec() == QDialog::Accepted)
        beginAcquireIntoRun(dialog.getAcquireIntoParam(), false);
}

bool MainWindow::currentSchemeParam(AcquireIntoParam* param) {
    Dialog_AquireInto dialog(-1, this);
    const QString problem = dialog.formatProblem();
    if (!problem.isEmpty()) {
        // Scanning without the dialog must not write another format than the scheme's.
        const QString text = problem + "\n" + trMain("The scan was not started.");
        prompts().warning(this, trMain("tips"), text);
        showStatus(text, true);
        return false;
    }
    *param = dialog.getAcquireIntoParam();
    return true;
}

void MainWindow::on_AcquireInto2() {
    if (m_isScanning) return;
    if (m_thumbnail->getItemCount() != 0 && askClearBeforeScan() == 0) return;
    AcquireIntoParam param;
    if (!currentSchemeParam(&param)) return;
    beginAcquireIntoRun(param, true);
}

void MainWindow::on_act_acquireIntoLocal_triggered() { on_AcquireInto2(); }

// Insert from scan: the current scheme's output, its pages inserted into the list at the chosen
// place; the list is kept and no free-space check is made.
void MainWindow::on_act_insertFromScanner_triggered() {
    if (!checkFolderAccess() || m_isScanning) return;
    Dialog_InsertIndex where(this);
    if (where.exec() != QDialog::Accepted) return;
    const int position = Dialog_InsertIndex::insertPosition(
        where.getInsertType(), m_thumbnail->getItemCount(), m_thumbnail->getCurrItemIndex());
    AcquireIntoParam param;
    if (!currentSchemeParam(&param)) return;
    beginAcquireIntoRun(param, false, 4, position);
}

// The tool-bar box's scheme becomes the current one (the box's text, not the argument).
void MainWindow::on_m_acquireIntoCfg_changed(const QString&) {
    Dialog_AquireInto dialog(-1, this);
    dialog.setCurrentAcquireIntoCfg(
        storedSchemeName(m_acquireIntoCfg->currentIndex(), m_acquireIntoCfg->currentText()));
}

void MainWindow::on_act_acquireIntoTool_triggered() { on_AcquireInto2(); }

void MainWindow::on_reloadAcquireIntoCfg() {
    const QSignalBlocker block(m_acquireIntoCfg);
    fillAcquireIntoBox();
}

// ---- Pages, on the image thread ---------------------------------------------------------------

QString MainWindow::nextFreeFileName(const QString& folder) {
    const AcquireIntoParam& p = m_acquireIntoParam;
    for (;; ++m_acquireIntoParam.startIndex) {
        const QString name = joinPath(
            folder, p.namePrefix +
                        QString("%1.%2").arg(p.startIndex, p.digit, 10, QChar('0')).arg(p.format));
        if (!QFileInfo(name).isFile()) return name;
    }
}

void MainWindow::lostFolderPage(const QString& name, unsigned result) {
    // Never dropped silently: counted, shown, and reported when the run ends.
    ++m_folderFailedPages;
    ErrorLog(g_logHandle, "a scanned page could not be written to %s (%u)", local(name).constData(),
             result);
    emit acquire_into_page_failed(name, result);
}

void MainWindow::writeAcquireIntoPage(LumoImage image) {
    ++m_pageCounter;
    const int evenOdd = m_acquireIntoParam.evenOdd;
    if ((evenOdd == 1 && m_pageCounter % 2 == 0) || (evenOdd == 2 && m_pageCounter % 2 == 1))
        return;
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    const LumoImgFmtSaveInfo save = saveInfoFor(m_acquireIntoParam, info.type);
    if (m_acquireIntoParam.multiFile)
        writeMultiPage(image, save);
    else
        writeSinglePage(image, save);
}

void MainWindow::writeSinglePage(LumoImage image, const LumoImgFmtSaveInfo& save) {
    const AcquireIntoParam& p = m_acquireIntoParam;
    QString folder = p.aquireIntoPath;
    int blank = 0;
    if (p.subFolderByBlank) {
        LumoImgProc_ImageBlankCheck(image, nullptr, &blank);
        if (blank) {
            m_prevBlank = true;
        } else {
            if (m_prevBlank) ++m_batchIndex;
            m_prevBlank = false;
        }
        folder = withSlash(joinPath(folder, "batch" + QString::number(m_batchIndex)));
    }
    if (blank) return;
    if (p.subFolderByColor) {
        LumoImageInfo info{};
        LumoBase_GetImageInfo(image, &info);
        folder = withSlash(joinPath(folder, colourFolder(info.type)));
    }
    const LumoUInt made = LumoBase_CreateDir(local(folder).constData());
    m_scanFileName = nextFreeFileName(folder);
    const QString writtenAs = scanWriteName(m_scanFileName, p.isOcr);
    const LumoUInt result = made != 0 ? made
                            : writtenAs.isEmpty()
                                ? LumoUInt(LUMO_ERR_FILE_ACCESS)
                                : LumoImgFmt_SaveImage(image, p.isOcr ? LUMO_IMGFMT_TIFF : 0, &save,
                                                       local(writtenAs).constData());
    if (result == 0) {
        fileWritten(writtenAs, m_scanFileName);
        ++m_acquireIntoParam.startIndex;
    } else {
        if (writtenAs != m_scanFileName && !writtenAs.isEmpty()) QFile::remove(writtenAs);
        lostFolderPage(m_scanFileName, result);
    }
    m_scanFileName.clear();
}

void MainWindow::writeMultiPage(LumoImage image, const LumoImgFmtSaveInfo& save) {
    const AcquireIntoParam& p = m_acquireIntoParam;
    if (p.subFolderByBlank) {
        int blank = 0;
        LumoImgProc_ImageBlankCheck(image, nullptr, &blank);
        if (blank) return;
    }
    // The file opens with its first kept page, so that no file is left without one.
    if (!m_scanWriter) {
        const LumoUInt made = LumoBase_CreateDir(local(p.aquireIntoPath).constData());
        const QString name = nextFreeFileName(p.aquireIntoPath);
        const QString writtenAs = scanWriteName(standardisePath(name), p.isOcr);
        const LumoUInt opened =
            made != 0 ? made
            : writtenAs.isEmpty()
                ? LumoUInt(LUMO_ERR_FILE_ACCESS)
                : LumoImgFmt_OpenImageWriter(local(writtenAs).constData(),
                                             p.isOcr ? LUMO_IMGFMT_TIFF : 0, &m_scanWriter);
        if (opened != 0 || !m_scanWriter) {
            m_scanWriter = nullptr;
            if (p.isOcr && !writtenAs.isEmpty()) QFile::remove(writtenAs);
            lostFolderPage(name, opened ? opened : 1);
            return;
        }
        m_scanFileName = name;
        m_scanWrittenAs = writtenAs;
        m_pagesInFile = 0;
    }
    const LumoUInt saved = LumoImgFmt_SaveImageToWriter(m_scanWriter, image, &save);
    if (saved != 0) {
        lostFolderPage(m_scanFileName, saved);
        return;
    }
    ++m_pagesInFile;
    if (p.multiCustom && m_pagesInFile >= p.multiPages) {
        closeScanWriter(false);
        ++m_acquireIntoParam.startIndex;
        m_pagesInFile = 0;
    } else {
        emit preview_image();
    }
}

void MainWindow::closeScanWriter(bool onGuiThread) {
    const LumoUInt closed = LumoImgFmt_CloseImageWriter(m_scanWriter);
    m_scanWriter = nullptr;
    if (closed == 0 && onGuiThread && m_scanWrittenAs == m_scanFileName) {
        on_post_new_image(m_scanFileName);
    } else if (closed == 0) {
        fileWritten(m_scanWrittenAs, m_scanFileName);
    } else {
        if (m_scanWrittenAs != m_scanFileName) QFile::remove(m_scanWrittenAs);
        lostFolderPage(m_scanFileName, closed);
    }
    m_scanFileName.clear();
    m_scanWrittenAs.clear();
}

void MainWindow::fileWritten(const QString& writtenAs, const QString& fileName) {
    if (writtenAs == fileName)
        emit post_new_image(fileName);
    else
        postOcrFile(writtenAs, fileName);
}

void MainWindow::showAcquireIntoPageFailed(const QString& fileName, unsigned result) {
    showStatus(trMain("A scanned page could not be written into the folder: %1 (%2)")
                   .arg(getResultMessage(result), fileName),
               true);
}

// ---- The end of a run -------------------------------------------------------------------------

void MainWindow::storeAcquireIntoIndex() {
    const QString scheme =
        storedSchemeName(m_acquireIntoCfg->currentIndex(), m_acquireIntoCfg->currentText());
    saveCfgValueInt(local(scheme).constData(), "startIndex", m_acquireIntoParam.startIndex);
}

void MainWindow::finishAcquireIntoRun() {
    if (m_scanWriter) {
        closeScanWriter(true);
        ++m_acquireIntoParam.startIndex;
        m_pagesInFile = 0;
        storeAcquireIntoIndex();
    }
    stopOcrWorker();
    const QString report = acquireIntoReport();
    if (!report.isEmpty()) prompts().warning(this, trMain("tips"), report);
}

QString MainWindow::acquireIntoReport() const {
    QStringList lines;
    if (m_folderFailedPages)
        lines << trMain("%1 page(s) could not be written into the folder.")
                     .arg(m_folderFailedPages.load());
    if (!m_ocrKeptFiles.isEmpty()) {
        lines << trMain("Text recognition failed; these files were kept as TIFF images:") + "\n" +
                     m_ocrKeptFiles.join('\n');
        if (const QString missing = missingOcrDataText(); !missing.isEmpty()) {
            ErrorLog(g_logHandle, "%s", missing.toUtf8().constData());
            lines << missing;
        }
    }
    return lines.join('\n');
}

// ---- Recognition while scanning ---------------------------------------------------------------

void MainWindow::startOcrWorker() {
    if (m_ocrThread) return;
    m_ocrStop = false;
    connect(this, &MainWindow::ocr_file_kept, this, &MainWindow::noteOcrFileKept,
            Qt::UniqueConnection);
    m_waitingOcr = new Dialog_WaitingOcr(this);
    if (LumoBase_CreateMsgPump(&m_ocrPump) != 0) m_ocrPump = nullptr;
    if (m_ocrPump && LumoBase_OpenThread(&MainWindow::ocrThreadProc, this, &m_ocrThread) != 0)
        m_ocrThread = nullptr;
    if (m_ocrThread) return;
    // Without a worker there is nothing to wait for: no waiting dialog, and the user is told.
    if (m_ocrPump) LumoBase_DestroyMsgPump(m_ocrPump);
    m_ocrPump = nullptr;
    delete m_waitingOcr;
    m_waitingOcr = nullptr;
    showStatus(trMain("Text recognition could not be started; the files stay as scanned."), true);
}

void MainWindow::stopOcrWorker() {
    if (!m_ocrThread) return;
    LumoBase_ExitMsgPump(m_ocrPump);
    m_waitingOcr->exec();
    LumoBase_CloseThread(m_ocrThread);
    m_ocrThread = nullptr;
    LumoBase_DestroyMsgPump(m_ocrPump);
    m_ocrPump = nullptr;
    delete m_waitingOcr;
    m_waitingOcr = nullptr;
    // The kept names arrive queued from the worker; take the last ones before the report.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MainWindow::postOcrFile(const QString& scannedTiff, const QString& fileName) {
    auto* names = new QStringList{scannedTiff, fileName};
    LumoMsg msg{kOcrFileMessage, reinterpret_cast<uint64_t>(names)};
    if (m_ocrPump && LumoBase_PostPumpMessage(m_ocrPump, &msg) == 0) return;
    delete names;
    // No worker to recognise it: the scan is kept as the TIFF image it is.
    keepScannedTiff(scannedTiff, fileName);
}

void MainWindow::ocrThreadProc(LumoThread, void* param) {
    auto* self = static_cast<MainWindow*>(param);
    LumoBase_RunMsgPump(self->m_ocrPump, &MainWindow::ocrPumpHandler, self);
    emit self->m_waitingOcr->ocrFinish();
}

void MainWindow::ocrPumpHandler(LumoMsgPump, LumoMsg* msg, void* param) {
    if (msg->id != kOcrFileMessage) return;
    auto* names = reinterpret_cast<QStringList*>(msg->data);
    static_cast<MainWindow*>(param)->recogniseFile(names->at(0), names->at(1));
    delete names;
}

void MainWindow::recogniseFile(const QString& scannedTiff, const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const LumoUInt codePage = lang_get_cur_code_page();
    const char* language = codePage == 1258 ? "vie" : codePage == 950 ? "chi_tra" : nullptr;
    bool done = false;
    QString temp;
    // The command-line program writes PDF only: it serves PDF files alone.
    if (language && suffix == "pdf") {
        temp = tempBeside(fileName, "pdf");
        TesseractRunControl control;
        control.stop = &m_ocrStop;
        control.timeLimitSeconds = tesseractTimeLimitSeconds();
        done = !temp.isEmpty() && runTesseractOcr(scannedTiff, temp, language, control);
        if (!done && !temp.isEmpty()) QFile::remove(temp);
    }
    if (!done) {
        temp = tempBeside(fileName, suffix);
        done = !temp.isEmpty() && recogniseWithManager(scannedTiff, temp);
    }
    if (done && std::rename(local(temp).constData(), local(fileName).constData()) == 0) {
        QFile::remove(scannedTiff);
        emit post_new_image(fileName);
        return;
    }
    if (!temp.isEmpty()) QFile::remove(temp);
    keepScannedTiff(scannedTiff, fileName);
}

void MainWindow::keepScannedTiff(const QString& scannedTiff, const QString& fileName) {
    // The scanned TIFF image is kept under a TIFF name beside the document that was wanted.
    const QString kept = unusedName(QFileInfo(fileName).path() + "/" +
                                    QFileInfo(fileName).completeBaseName() + ".tif");
    if (std::rename(local(scannedTiff).constData(), local(kept).constData()) != 0) {
        ErrorLog(g_logHandle, "recognition failed and %s could not be renamed",
                 local(scannedTiff).constData());
        emit ocr_file_kept(fileName, scannedTiff);
        return;
    }
    ErrorLog(g_logHandle, "recognition failed, %s kept as %s", local(fileName).constData(),
             local(kept).constData());
    emit post_new_image(kept);
    emit ocr_file_kept(fileName, kept);
}

void MainWindow::noteOcrFileKept(const QString& fileName, const QString& keptAs) {
    m_ocrKeptFiles << keptAs;
    showStatus(trMain("Text recognition failed for %1; kept as %2").arg(fileName, keptAs), true);
}

}  // namespace qarn::app
