/*
 * Exports pages on the worker of a progress dialog: run() picks one of four routes from the
 * multi-page and OCR choices and the suffix, and the route's return code decides the text that
 * outcomeText gives. The per-page route saves under the planned names, while the GIF and
 * multi-page routes fill a temporary file and rename it to the target at the end. These three
 * loops check for a stop request between pages; a recognition is stopped through its manager or
 * the stop flag. The atomic written_ carries the page count from the worker to the dialog.
 */
#include "export/dialog_export_image_file.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <cstdio>

#include "QarnImgFmt.h"
#include "QarnImgProc.h"
#include "export/export_formats.h"
#include "export/save_image_or_ocr.h"

namespace {

QString trExport(const char* key) {
    return QCoreApplication::translate("Dialog_ExportImageFile", key);
}

std::function<QString(int)>& resultMessages() {
    static std::function<QString(int)> messages;
    return messages;
}

std::function<void(int)>& pageGate() {
    static std::function<void(int)> gate;
    return gate;
}

// Owns the image that a read stores through &image and destroys it at the end of the scope, so
// that early returns and breaks in the page loops release it too. It must not be copied, as both
// copies would destroy the same image.
struct ImageHolder {
    LumoImage image = nullptr;
    ~ImageHolder() {
        if (image) LumoBase_DestroyImage(image);
    }
};

// Reads one page of its file; a null image asks for the page's information only.
LumoUInt readPage(const LumoThumbItemInfo& page, LumoUInt origin, LumoImgFmtLoadInfo* info,
                  LumoImage* image) {
    const std::string file = toLocal8BitString(page.fileName);
    LumoImageReader reader = nullptr;
    LumoUInt ret = LumoImgFmt_OpenImageReader(file.c_str(), 0, &reader);
    if (ret != LUMO_OK) return ret;
    ret = LumoImgFmt_LoadImageFromReader(reader, LumoUInt(page.pageIndex), info, 0, origin, image);
    // The reader is closed before the load result is returned, so a failed load does not leave it
    // open.
    LumoImgFmt_CloseImageReader(reader);
    return ret;
}

}  // namespace

void Dialog_ExportImageFile::setPageGate(std::function<void(int)> gate) {
    pageGate() = std::move(gate);
}

void Dialog_ExportImageFile::setResultMessages(std::function<QString(int)> messages) {
    resultMessages() = std::move(messages);
}

Dialog_ExportImageFile::Dialog_ExportImageFile(const QString& folder, const QString& name,
                                               const QString& suffix, bool multiPage,
                                               const ExportWriteSettings& settings, bool ocr,
                                               const std::vector<LumoThumbItemInfo>& pages,
                                               QWidget* parent)
    : LumoProgressDialog(trExport("stop"), parent),
      folder_(folder),
      name_(name),
      suffix_(suffix),
      multiPage_(multiPage),
      ocr_(ocr),
      settings_(settings),
      pages_(pages),
      planned_(plannedExportFiles(folder, name, suffix, multiPage, pages)) {
    setObjectName("Dialog_ExportImageFile");
    setWindowTitle(trExport("Dialog"));
    // A multi-page OCR export shows the values that ocrProgress passes on, on a scale of 100; the
    // other routes count finished pages, so five pages give a range of 0 to 5.
    progressBar()->setRange(0, multiPage && ocr ? 100 : int(pages.size()));
    progressBar()->setValue(0);
    // Only a recognition uses the OCR manager; starting its engines costs seconds.
    if (ocr_) LumoImgProc_CreateOCRMgr(0, &ocrMgr_);
    // Has to stay last: the worker begins at once and reads the members, ocrMgr_ among them.
    start();
}

Dialog_ExportImageFile::~Dialog_ExportImageFile() {
    // The worker has to end before the manager is destroyed, since exportOcr may be using it, and
    // before the members that run() reads go away, which is why this cannot wait for the base
    // class destructor.
    endWorker();
    if (ocrMgr_) LumoImgProc_DestroyOCRMgr(ocrMgr_);
}

// Recognition happens inside one long engine call, which the page loops cannot interrupt, so the
// manager itself is told to stop. ocrMgr_ is set before the worker starts and does not change
// until the destructor.
void Dialog_ExportImageFile::onStopRequested() {
    if (ocrMgr_) LumoImgProc_StopOcr(ocrMgr_);
}

std::string Dialog_ExportImageFile::target() const {
    return toLocal8BitString(folder_ + name_ + suffix_);
}

// The multi-page choice is tested first, so an OCR format without it goes through exportPages and
// gives one document per page.
int Dialog_ExportImageFile::run() {
    if (!multiPage_) return exportPages();
    if (ocr_) return exportOcr();
    if (suffix_ == ".gif") return exportGif();
    return exportMultiPage();
}

// A stop between pages returns 0, and outcomeText recognises it by comparing written_ with the
// number of pages. Files already written stay on disk after a stop or an error.
int Dialog_ExportImageFile::exportPages() {
    for (size_t i = 0; i < pages_.size() && !isStopRequested(); ++i) {
        if (pageGate()) pageGate()(int(i));
        ImageHolder page;
        LumoUInt ret = readPage(pages_[i], LUMO_ORIGIN_TOP_LEFT, nullptr, &page.image);
        if (ret != LUMO_OK) return int(ret);
        const LumoImgFmtSaveInfo info =
            pageSaveInfo(page.image, settings_.jpegQuality, settings_.jp2Ratio,
                         settings_.tiffCompBW, settings_.tiffCompClr, settings_.tiffQuality);
        // planned_ was made from the same pages with multiPage false on this route, so it has one
        // name per page and i fits both lists.
        ret = saveImageOrOcr(page.image, &info, ocr_, toLocal8BitString(planned_[int(i)]),
                             &stopFlag());
        if (ret != LUMO_OK) return int(ret);
        written_.store(int(i) + 1);
        emit updateProgress(int(i) + 1);
    }
    return 0;
}

int Dialog_ExportImageFile::exportMultiPage() {
    const std::string file = target();
    const std::string temp = siblingTempName(file);
    LumoImageWriter writer = nullptr;
    LumoUInt ret = LumoImgFmt_OpenImageWriter(temp.c_str(), 0, &writer);
    if (ret != LUMO_OK) return int(ret);
    int written = 0;
    for (const LumoThumbItemInfo& p : pages_) {
        if (isStopRequested()) break;
        if (pageGate()) pageGate()(written);
        ImageHolder page;
        ret = readPage(p, LUMO_ORIGIN_TOP_LEFT, nullptr, &page.image);
        if (ret != LUMO_OK) break;
        // Worked out anew for each page because it depends on the page's image, and the pages of
        // one document can differ.
        const LumoImgFmtSaveInfo info =
            pageSaveInfo(page.image, settings_.jpegQuality, settings_.jp2Ratio,
                         settings_.tiffCompBW, settings_.tiffCompClr, settings_.tiffQuality);
        ret = LumoImgFmt_SaveImageToWriter(writer, page.image, &info);
        if (ret != LUMO_OK) break;
        written_.store(++written);
        emit updateProgress(written);
    }
    // PDF and OFD documents are completed by the close: a failed close is a failed export.
    const LumoUInt closed = LumoImgFmt_CloseImageWriter(writer);
    // An earlier page error takes precedence over the result of the close.
    if (ret == LUMO_OK) ret = closed;
    // Only a failed close or an empty document is thrown away. If page 4 of 5 cannot be read, the
    // file with the first 3 pages is still put in place and the read error is returned.
    if (closed != LUMO_OK || written == 0) {
        ::unlink(temp.c_str());
        return int(ret);
    }
    // rename replaces an existing target in one step, so an older file of that name stays intact
    // up to this point.
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return LUMO_ERR_FILE_ACCESS;
    }
    return int(ret);
}

int Dialog_ExportImageFile::exportGif() {
    LumoGifSaveInfo screen{0, 0};
    // The writer needs the screen size when it is opened, before any frame, so a first pass reads
    // only the page information. Width and height are maximised separately: pages of 800 x 600 and
    // 500 x 900 give a screen of 800 x 900. A page whose information cannot be read does not count
    // here.
    for (const LumoThumbItemInfo& p : pages_) {
        LumoImgFmtLoadInfo info{};
        if (readPage(p, 0, &info, nullptr) != LUMO_OK) continue;
        screen.width = std::max(screen.width, info.width);
        screen.height = std::max(screen.height, info.height);
    }
    const std::string file = target();
    const std::string temp = siblingTempName(file);
    LumoGifWriter writer = nullptr;
    LumoUInt ret = LumoImgFmt_OpenGifWriter(temp.c_str(), &screen, &writer);
    if (ret != LUMO_OK) return int(ret);
    int written = 0;
    for (const LumoThumbItemInfo& p : pages_) {
        if (isStopRequested()) break;
        ImageHolder page;
        ret = readPage(p, LUMO_ORIGIN_TOP_LEFT, nullptr, &page.image);
        if (ret != LUMO_OK) break;
        ret = LumoImgFmt_SaveImageToGifWriter(writer, 200, 0xFFFFFFFFu, page.image);
        if (ret != LUMO_OK) break;
        written_.store(++written);
        emit updateProgress(written);
    }
    const LumoUInt closed = LumoImgFmt_CloseGifWriter(writer);
    if (ret == LUMO_OK) ret = closed;
    if (closed != LUMO_OK || written == 0) {
        ::unlink(temp.c_str());
        return int(ret);
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return LUMO_ERR_FILE_ACCESS;
    }
    return int(ret);
}

// Collects all pages in one temporary TIFF, which is the single input of the command-line
// recognition. The first error ends the collecting, but control still runs down to the close and
// the removal of the temporary file.
int Dialog_ExportImageFile::exportOcrByCommandLine(const std::string& output,
                                                   const std::string& language) {
    char tif[260] = {};
    if (LumoBase_GetTmpFileName("tif", tif, sizeof tif) != LUMO_OK) return LUMO_ERR_FAIL;
    LumoImageWriter writer = nullptr;
    LumoUInt ret = LumoImgFmt_OpenImageWriter(tif, 0, &writer);
    for (size_t i = 0; ret == LUMO_OK && i < pages_.size(); ++i) {
        ImageHolder page;
        ret = readPage(pages_[i], LUMO_ORIGIN_TOP_LEFT, nullptr, &page.image);
        if (ret == LUMO_OK) ret = LumoImgFmt_SaveImageToWriter(writer, page.image, nullptr);
    }
    // The recognition starts only after a successful close, so that it reads a finished file.
    if (writer) {
        const LumoUInt closed = LumoImgFmt_CloseImageWriter(writer);
        if (ret == LUMO_OK) ret = closed;
    }
    if (ret == LUMO_OK) ret = runCommandLineOcr(tif, output, language, &stopFlag());
    ::unlink(tif);
    return int(ret);
}

// Tries the command-line recognition first if there is a language for it. When that fails, its
// error is dropped, any partial output is removed and the manager recognises the pages into the
// same temporary name, so the returned code is that of the second attempt.
int Dialog_ExportImageFile::exportOcr() {
    const std::string file = target();
    const std::string language = commandLineOcrLanguage();
    LumoUInt ret = writeReplacing(file, [&](const std::string& temp) -> LumoUInt {
        if (!language.empty() && exportOcrByCommandLine(temp, language) == LUMO_OK) {
            written_.store(int(pages_.size()));
            return LUMO_OK;
        }
        ::unlink(temp.c_str());
        // This route is reached only with ocr_ set, so a null manager means that the constructor's
        // creation call gave none.
        if (!ocrMgr_) return 0x3001;
        LumoImgProc_ClearImageOCRList(ocrMgr_);
        for (const LumoThumbItemInfo& p : pages_) {
            ImageHolder page;
            LumoUInt r = readPage(p, LUMO_ORIGIN_TOP_LEFT, nullptr, &page.image);
            if (r == LUMO_OK) r = LumoImgProc_AddToImageOCRList(ocrMgr_, page.image);
            if (r != LUMO_OK) return r;
        }
        const LumoUInt r = LumoImgProc_ImageListOCRToFile(
            ocrMgr_, 0, temp.c_str(), &Dialog_ExportImageFile::ocrProgress, this);
        // One call handles the whole list, so the count jumps from 0 to the full number and stays
        // 0 on failure.
        if (r == LUMO_OK) written_.store(int(pages_.size()));
        return r;
    });
    return int(ret);
}

// The engine takes a plain function pointer, which a non-static member function cannot be, so the
// object travels in param.
void Dialog_ExportImageFile::ocrProgress(int value, void* param) {
    emit static_cast<Dialog_ExportImageFile*>(param)->updateProgress(value);
}

QString Dialog_ExportImageFile::outcomeText(int ret) const {
    if (ret != 0) {
        const QString reason = resultMessages() ? resultMessages()(ret) : QString::number(ret);
        return trExport("export failed: ") + reason;
    }
    const int total = int(pages_.size());
    // A stop request that arrives after the last page was written counts as success: 5 of 5 gives
    // the normal text.
    if (isStopRequested() && written_.load() < total)
        return trExport("export stopped: %1 of %2 pages written").arg(written_.load()).arg(total);
    return trExport("export succeed");
}
