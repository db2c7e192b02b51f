// The export worker: a progress dialog whose worker reads the chosen pages from their files and
// writes one file per page, one multi-page file (TIFF, PDF, OFD), one animated GIF, or one OCR
// document of all pages, then reports how it went.
#ifndef QARN_APP_PAGES_DIALOG_EXPORT_IMAGE_FILE_H
#define QARN_APP_PAGES_DIALOG_EXPORT_IMAGE_FILE_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"
#include "progress/progress_dialog.h"

class LumoOCRBase;

// The five write settings of [saveParam].
struct ExportWriteSettings {
    int jpegQuality = 80;
    int jp2Ratio = 10;
    int tiffCompBW = 1;
    int tiffCompClr = 1;
    int tiffQuality = 80;
};

class Dialog_ExportImageFile : public LumoProgressDialog {
    Q_OBJECT
public:
    // Starts the worker at once. folder ends with "/"; suffix has its dot.
    Dialog_ExportImageFile(const QString& folder, const QString& name, const QString& suffix,
                           bool multiPage, const ExportWriteSettings& settings, bool ocr,
                           const std::vector<LumoThumbItemInfo>& pages, QWidget* parent = nullptr);
    ~Dialog_ExportImageFile() override;

    // Pages written (frames, or pages handed to the recognition); valid after the finish.
    int pagesWritten() const { return written_.load(); }
    int pageCount() const { return int(pages_.size()); }

    // The result text shown for a failure code; the shell gives its own.
    static void setResultMessages(std::function<QString(int)> messages);
    // Runs on the worker before each page is read (its position in the list); tests hold the
    // worker on a page with it.
    static void setPageGate(std::function<void(int position)> gate);

protected:
    int run() override;
    void onStopRequested() override;
    QString outcomeText(int ret) const override;

private:
    int exportPages();
    int exportMultiPage();
    int exportGif();
    int exportOcr();
    int exportOcrByCommandLine(const std::string& output, const std::string& language);
    static void ocrProgress(int value, void* param);

    std::string target() const;

    const QString folder_, name_, suffix_;
    const bool multiPage_, ocr_;
    const ExportWriteSettings settings_;
    const std::vector<LumoThumbItemInfo> pages_;
    const QStringList planned_;
    LumoOCRBase* ocrMgr_ = nullptr;
    std::atomic<int> written_{0};
};

#endif
