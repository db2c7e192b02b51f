// The main window's file actions: open and insert files into the page list, save the viewed
// page (a scanned page to a chosen file, an opened file in place), save as, export chosen pages,
// switch automatic saving, close and delete pages. The page dialogs they run ask through the
// shell's prompts and keep their choices in config.ini.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "QarnImgFmt.h"
#include "app_config.h"
#include "aquire_into.h"
#include "export/dialog_export.h"
#include "export/dialog_export_image_file.h"
#include "export/save_image_or_ocr.h"
#include "main_window.h"
#include "ocr/tesseract_run.h"
#include "prompt/page_prompts.h"
#include "prompts.h"
#include "saveas/dialog_save_as.h"
#include "settings/page_config.h"
#include "status_bar.h"
#include "writesettings/write_settings.h"

namespace qarn::app {

namespace {

QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

constexpr char kOpenFilter[] =
    "(*.jpg *.jpeg *.png *.bmp *.ppm *.pgm *.pbm *.pdf *.tif *.tiff *.ofd *.gif *.tga *.pcx "
    "*.ras)";

QStringList chooseWithQt(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileNames(nullptr, caption, QString(), filter);
}

std::function<QStringList(const QString&, const QString&)>& openFileChooser() {
    static std::function<QStringList(const QString&, const QString&)> chooser = chooseWithQt;
    return chooser;
}

// The page dialogs' boxes are the shell's prompts.
class ShellPagePrompts : public pages::PagePrompts {
public:
    int show(QWidget* parent, pages::PageAsk kind, const QString& title, const QString& text,
             const QStringList& buttons, int defaultButton) override {
        static const PromptKind kinds[] = {PromptKind::Information, PromptKind::Warning,
                                           PromptKind::Critical, PromptKind::Question};
        return prompts().show(parent, kinds[int(kind)], title, text, buttons, defaultButton,
                              QString());
    }
};

// The page dialogs' settings are config.ini's.
class ShellPageConfig : public pages::PageConfig {
public:
    QString getString(const char* section, const char* key, const QString& value) override {
        return getCfgValueString(section, key, value);
    }
    bool saveString(const char* section, const char* key, const QString& value) override {
        return saveCfgValueString(section, key, value);
    }
    int getInt(const char* section, const char* key, int value) override {
        return getCfgValueInt(section, key, value);
    }
    bool getBool(const char* section, const char* key, bool value) override {
        return getCfgValueBool(section, key, value);
    }
    bool saveInt(const char* section, const char* key, int value) override {
        return saveCfgValueInt(section, key, value);
    }
    bool saveBool(const char* section, const char* key, bool value) override {
        return saveCfgValueBool(section, key, value);
    }
};

void usePageHooks() {
    static ShellPagePrompts pagePrompts;
    static ShellPageConfig pageConfig;
    static const bool installed = [] {
        pages::replacePagePrompts(&pagePrompts);
        pages::replacePageConfig(&pageConfig);
        Dialog_ExportImageFile::setResultMessages(
            [](int code) { return getResultMessage(LumoUInt(code)); });
        // The save and export dialogs' option buttons, and the command-line OCR run that the
        // Vietnamese and Traditional Chinese interfaces use for documents.
        setWriteSettingsStore({getCfgValueInt, saveCfgValueInt});
        const auto writeSettings = [](const QString& filter, QWidget* parent) {
            Dialog_WriteSettings(filter, parent).exec();
        };
        Dialog_SaveAs::setWriteSettingsRunner(writeSettings);
        Dialog_Export::setWriteSettingsRunner(writeSettings);
        setCommandLineOcr([](const std::string& image, const std::string& output,
                             const std::string& language,
                             const std::atomic<bool>* stop) -> LumoUInt {
            TesseractRunControl control;
            control.stop = stop;
            control.timeLimitSeconds = tesseractTimeLimitSeconds();
            return runTesseractOcr(QString::fromLocal8Bit(image.c_str()),
                                   QString::fromLocal8Bit(output.c_str()), language.c_str(),
                                   control)
                       ? LUMO_OK
                       : LUMO_ERR_FAIL;
        });
        return true;
    }();
    (void)installed;
}

QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

LumoImgFmtSaveInfo saveInfoOf(LumoImage image, int jpegQuality, int jp2Ratio, int tiffCompBW,
                              int tiffCompClr, int tiffQuality) {
    return pageSaveInfo(image, jpegQuality, jp2Ratio, tiffCompBW, tiffCompClr, tiffQuality);
}

}  // namespace

void installPageHooks() { usePageHooks(); }

void MainWindow::setOpenFileChooser(
    std::function<QStringList(const QString& caption, const QString& filter)> chooser) {
    openFileChooser() = chooser ? std::move(chooser) : chooseWithQt;
}

MainWindow::SaveParam MainWindow::readSaveParam() {
    SaveParam p;
    p.jpegQuality = getCfgValueInt("saveParam", "jpegQuality", 80);
    p.jp2Ratio = getCfgValueInt("saveParam", "jp2Ratio", 10);
    p.tiffCompBW = getCfgValueInt("saveParam", "tiffCompBW", 1);
    p.tiffCompClr = getCfgValueInt("saveParam", "tiffCompClr", 1);
    p.tiffQuality = getCfgValueInt("saveParam", "tiffQuality", 80);
    return p;
}

bool MainWindow::isListedFile(const QString& target) const {
    std::vector<LumoThumbItemInfo> infos;
    m_thumbnail->getItemInfos(infos);
    const QString clean = cleanAbsolute(target);
    return std::any_of(infos.begin(), infos.end(), [&](const LumoThumbItemInfo& info) {
        return cleanAbsolute(info.fileName) == clean;
    });
}

bool MainWindow::showPageInViewer(const QString& file, int pageCount, int pageIndex) {
    LumoImageReader reader = nullptr;
    const std::string path = toLocal8BitString(file);
    if (LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader) != LUMO_OK) return false;
    LumoImage image = nullptr;
    const LumoUInt ret = LumoImgFmt_LoadImageFromReader(reader, LumoUInt(pageIndex), nullptr, 0,
                                                        LUMO_ORIGIN_TOP_LEFT, &image);
    LumoImgFmt_CloseImageReader(reader);
    if (ret != LUMO_OK || !image) return false;
    m_viewer->setImage(image);
    handViewerImageToSideBar();
    LumoBase_DestroyImage(image);
    m_currFile = QDir::cleanPath(file);
    m_currPageCount = pageCount;
    m_currPageIndex = pageIndex;
    m_modify = false;
    updateImageSizeInfo();
    updateActionStatus();
    return true;
}

// ---- Open and insert --------------------------------------------------------------------------

void MainWindow::addChosenFiles(const QString& caption, int insertPos) {
    const QStringList files = openFileChooser()(caption, QString::fromUtf8(kOpenFilter));
    m_thumbnail->setInsertPos(insertPos);
    if (files.isEmpty()) return;
    std::vector<QString> names(files.begin(), files.end());
    m_thumbnail->addItems(names);
    updateActionStatus();
}

void MainWindow::on_act_open_triggered() {
    if (m_isScanning) return;
    addChosenFiles(trMain("Open images"), -1);
}

void MainWindow::on_act_insert_triggered() {
    if (m_isScanning) return;
    addChosenFiles(trMain("Insert images"), m_thumbnail->getCurrItemIndex());
}

// ---- Save and save as -------------------------------------------------------------------------

void MainWindow::showSaveFailure(LumoUInt code) {
    const QString text = trMain("save image doc failed: ") + getResultMessage(code);
    prompts().critical(this, trMain("tips"), text);
    showStatus(text, true);
}

void MainWindow::saveScannedPage(LumoImage image) {
    QString target;
    bool ocr = false;
    if (!m_autoSave) {
        Dialog_SaveAs dialog(false, this);
        const int sep = std::max(m_saveFilePath.lastIndexOf('/'), m_saveFilePath.lastIndexOf('\\'));
        if (sep > 0) dialog.setSaveDirectory(m_saveFilePath.left(sep));
        if (dialog.exec() != QDialog::Accepted) return;
        target = dialog.getSaveFileName();
        m_saveFilePath = target;
        ocr = dialog.isOcr();
        m_saveParam = readSaveParam();
    } else {
        target = m_currFile;
        if (m_saveFilePath.isEmpty()) m_saveParam = readSaveParam();
    }
    target = QDir::cleanPath(target);
    if (!m_autoSave && isListedFile(target)) {
        prompts().information(this, trMain("tips"), trMain("find savePath in thumbnail"));
        return;
    }
    const SaveParam& p = m_saveParam;
    const LumoImgFmtSaveInfo info =
        saveInfoOf(image, p.jpegQuality, p.jp2Ratio, p.tiffCompBW, p.tiffCompClr, p.tiffQuality);
    const LumoUInt ret = saveImageOrOcr(image, &info, ocr, toLocal8BitString(target));
    if (ret != LUMO_OK) {
        showSaveFailure(ret);
        return;
    }
    m_modify = false;
    if (m_autoSave) {
        m_thumbnail->refreshItem(m_currFile, m_currPageIndex, true);
    } else {
        const ThumbFileInfo record{target, 1, 0, QFileInfo(target).lastModified()};
        m_thumbnail->updateItemFile(m_currFile, m_currPageIndex, record, true);
        m_currFile = target;
        m_currPageCount = 1;
        m_currPageIndex = 0;
        prompts().information(this, trMain("tips"), trMain("save succeed"));
    }
    updateActionStatus();
}

void MainWindow::saveOpenedFile(LumoImage image) {
    const std::string path = toLocal8BitString(m_currFile);
    LumoUInt type = 0;
    LumoImgFmt_GetImgFmtTypeFromFileName(path.c_str(), &type);
    LumoUInt ret = LUMO_OK;
    if (type == LUMO_IMGFMT_TIFF) {
        LumoTiffSaveInfo save{};
        save.compression = 5;
        LumoTiffReader reader = nullptr;
        if (LumoImgFmt_OpenTiffReader(path.c_str(), &reader) == LUMO_OK) {
            LumoTiffLoadInfo first{};
            if (LumoImgFmt_LoadImageFromTiffReader(reader, 0, &first, 0, 0, nullptr) == LUMO_OK)
                save.compression = first.compression;
            LumoImgFmt_CloseTiffReader(reader);
        }
        LumoUInt xDpi = 0, yDpi = 0;
        LumoBase_GetImageDpi(image, &xDpi, &yDpi);
        save.jpegQuality = 80;
        save.resolutionUnit = 2;
        save.xResolution = float(xDpi);
        save.yResolution = float(yDpi);
        // The TIFF writer itself writes beside the file and takes its place at close.
        LumoTiffWriter writer = nullptr;
        ret = LumoImgFmt_OpenTiffWriter(path.c_str(), &writer);
        if (ret == LUMO_OK) {
            ret = LumoImgFmt_SaveImageToTiffWriter(writer, image, &save);
            const LumoUInt closed = LumoImgFmt_CloseTiffWriter(writer);
            if (ret == LUMO_OK) ret = closed;
        }
    } else {
        ret = writeReplacing(path, [&](const std::string& temp) {
            return LumoImgFmt_SaveImage(image, 0, nullptr, temp.c_str());
        });
    }
    if (ret != LUMO_OK) {
        showSaveFailure(ret);
        return;
    }
    m_modify = false;
    m_thumbnail->refreshItem(m_currFile, m_currPageIndex, true);
    updateActionStatus();
    if (!m_autoSave) prompts().information(this, trMain("tips"), trMain("save succeed"));
}

void MainWindow::on_act_save_triggered() {
    usePageHooks();
    LumoImage image = m_viewer->getImage();
    if (!image || m_currFile.isEmpty() || m_currPageCount != 1) return;
    if (m_thumbnail->isCacheItem(m_currFile, m_currPageIndex))
        saveScannedPage(image);
    else
        saveOpenedFile(image);
}

void MainWindow::on_act_saveAs_triggered() {
    usePageHooks();
    LumoImage image = m_viewer->getImage();
    if (!image) return;
    Dialog_SaveAs dialog(true, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString target = QDir::cleanPath(dialog.getSaveFileName());
    if (isListedFile(target)) {
        prompts().information(this, trMain("tips"), trMain("find savePath in thumbnail"));
        return;
    }
    const SaveParam p = readSaveParam();
    const LumoImgFmtSaveInfo info =
        saveInfoOf(image, p.jpegQuality, p.jp2Ratio, p.tiffCompBW, p.tiffCompClr, p.tiffQuality);
    const LumoUInt ret = saveImageOrOcr(image, &info, dialog.isOcr(), toLocal8BitString(target));
    if (ret != LUMO_OK) {
        showSaveFailure(ret);
        return;
    }
    if (!m_autoSave) prompts().information(this, trMain("tips"), trMain("save succeed"));
}

// ---- Export -----------------------------------------------------------------------------------

void MainWindow::on_act_Export_triggered() {
    usePageHooks();
    const int count = m_thumbnail->getItemCount();
    if (count == 0) return;
    std::vector<int> selected;
    m_thumbnail->getSelectedItemIndexs(selected);
    if (selected.empty()) {
        prompts().information(this, trMain("tips"),
                              trMain("Please select at least one picture before export"));
        return;
    }
    std::vector<LumoThumbItemInfo> listed;
    m_thumbnail->getItemInfos(listed);
    Dialog_Export dialog(count, selected, this);
    dialog.setListedPages(listed);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<LumoThumbItemInfo> pages;
    for (int i : dialog.getSavePageIndexs())
        if (i >= 0 && i < int(listed.size())) pages.push_back(listed[size_t(i)]);
    if (pages.empty()) return;
    const QString target =
        QDir::cleanPath(dialog.getSavePath() + dialog.getSaveName() + dialog.getSaveExt());
    if (isListedFile(target)) {
        prompts().information(this, trMain("tips"), trMain("find savePath in thumbnail"));
        return;
    }
    const SaveParam p = readSaveParam();
    ExportWriteSettings settings;
    settings.jpegQuality = p.jpegQuality;
    settings.jp2Ratio = p.jp2Ratio;
    settings.tiffCompBW = p.tiffCompBW;
    settings.tiffCompClr = p.tiffCompClr;
    settings.tiffQuality = p.tiffQuality;
    Dialog_ExportImageFile worker(dialog.getSavePath(), dialog.getSaveName(), dialog.getSaveExt(),
                                  dialog.isSaveAsMulti(), settings, dialog.isOcr(), pages, this);
    worker.exec();
}

// ---- Automatic saving, close and delete -------------------------------------------------------

void MainWindow::on_act_autoSave_triggered() {
    m_autoSave = action("act_autoSave")->isChecked();
    m_statusBar->setStatusInfo(
        m_autoSave ? trMain("enabling automatic saving") : trMain("cancel auto save"), false);
    saveCfgValueBool("save", "autoSave", m_autoSave);
}

void MainWindow::on_act_closeFile_triggered() {
    if (m_isScanning) return;
    std::vector<int> selected;
    m_thumbnail->getSelectedItemIndexs(selected);
    if (selected.empty()) return;
    std::vector<int> cacheSelected;
    m_thumbnail->getSelectedCacheItemIndexs(cacheSelected);
    if (!cacheSelected.empty() &&
        !prompts().askYesNo(
            this, PromptKind::Question, trMain("Question"),
            trMain(
                "There are pictures that have not been saved.\nAre you sure to close this image?"),
            false))
        return;
    if (m_thumbnail->isItemSelected(m_thumbnail->getCurrItemIndex())) askSaveModified();
    m_thumbnail->removeItems(selected, false);
    updateActionStatus();
}

void MainWindow::on_act_closeAll_triggered() {
    if (m_isScanning) return;
    m_saveFilePath.clear();
    if (m_thumbnail->getItemCount() == 0) return;
    std::vector<int> cache;
    m_thumbnail->getCacheItemIndexs(cache);
    if (!cache.empty() &&
        !prompts().askYesNo(
            this, PromptKind::Question, trMain("Question"),
            trMain(
                "There are pictures that have not been saved.\nAre you sure to close all images?"),
            false))
        return;
    askSaveModified();
    m_thumbnail->removeAllItems(false);
    updateActionStatus();
}

void MainWindow::on_act_deleteFile_triggered() {
    if (m_isScanning) return;
    std::vector<int> selected;
    m_thumbnail->getSelectedItemIndexs(selected);
    if (selected.empty()) return;
    if (m_thumbnail->isItemSelected(m_thumbnail->getCurrItemIndex())) askSaveModified();
    int largest = 0;
    for (int i : selected) {
        LumoThumbItemInfo info;
        if (m_thumbnail->getItemInfo(i, info)) largest = std::max(largest, info.pageCount);
    }
    const QString question =
        largest > 1 ? trMain(
                          "When deleting a selected item, the entire file will be deleted. Do "
                          "you want to continue?")
                    : trMain("Are you sure to delete selected file?");
    if (!prompts().askYesNo(this, PromptKind::Question, trMain("tips"), question, false)) return;
    m_thumbnail->removeItems(selected, true);
    updateActionStatus();
}

}  // namespace qarn::app
