// The kit's stand-in over Tesseract: text, the page angle and pdf, ofd or txt documents, with the
// OCR library's Tesseract settings (data folder "TessdataPath", languages "TesseractLanguages"
// in section "Software\TERVANAScan" of the registry stand-in, else by the caller's code page).
// The kit's data folder and configuration file are not needed by it.
#include "PdfOcr.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/osdetect.h>
#include <tesseract/renderer.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "QarnCommonLog.h"
#include "QarnImgFmt.h"
#include "qarnbase_core/registry.h"
#include "qarnbase_core/tessdata_files.h"

namespace {

std::atomic<bool> cancelled{false};

// The OCR library's log ("TervanaScan", "app"): what the kit refuses is said there, the host's
// exit status alone does not say why.
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_error(const char* format, ...) {
    static const LumoLogHandle handle = EnableLog(nullptr, "TervanaScan", "app");
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (handle) ErrorLog(handle, "%s", line);
}

std::string registry_value(const char* key) {
    return qarn::base::registry_value("Software\\TERVANAScan", key).value_or("");
}

// The engine obeys the settings its data holds (it writes files where they say): a folder
// another user may change gives the default one, as in the OCR library.
std::string tessdata_folder() {
    std::string why;
    std::string folder = qarn::base::tessdata_folder_of(registry_value("TessdataPath"), &why);
    if (!why.empty()) log_error("PdfOcr: %s", why.c_str());
    return folder;
}

// The caller's ANSI code page, which the OCR library puts in the host's environment; else this
// process's own.
LumoUInt caller_code_page() {
    const char* text = std::getenv("QARN_ANSI_CODE_PAGE");
    char* end = nullptr;
    const unsigned long given = text && *text ? std::strtoul(text, &end, 10) : 0;
    if (given > 0 && given <= 65535 && *end == '\0') return LumoUInt(given);
    LumoUInt code_page = 65001;
    LumoBase_GetAnsiCodePage(&code_page);
    return code_page;
}

std::string text_languages() {
    const std::string languages = registry_value("TesseractLanguages");
    if (!languages.empty()) return languages;
    switch (caller_code_page()) {
        case 936:
            return "chi_sim+eng";
        case 950:
            return "chi_tra+eng";
        case 1258:
            return "vie+eng";
        default:
            return "eng";
    }
}

std::unique_ptr<tesseract::TessBaseAPI> start_engine(const std::string& data,
                                                     const std::string& languages,
                                                     tesseract::PageSegMode mode) {
    setMsgSeverity(L_SEVERITY_NONE);
    if (const std::string missing = qarn::base::missing_tessdata_languages(data, languages);
        !missing.empty()) {
        log_error("PdfOcr: the language data %s is missing from %s", missing.c_str(), data.c_str());
        return nullptr;
    }
    // Every file the engine reads must be root's or this user's alone to change.
    if (std::string why =
            qarn::base::data_distrust_reason(data, qarn::base::tessdata_language_files(languages));
        !why.empty()) {
        log_error("PdfOcr: data not used datapath=%s lang=%s: %s", data.c_str(), languages.c_str(),
                  why.c_str());
        return nullptr;
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(data.c_str(), languages.c_str(), tesseract::OEM_DEFAULT) != 0) return nullptr;
    api->SetPageSegMode(mode);
    return api;
}

struct pix_holder {
    explicit pix_holder(const char* path) : pix(pixRead(path)) {}
    ~pix_holder() {
        if (pix) pixDestroy(&pix);
    }
    Pix* pix;
};

void set_page(tesseract::TessBaseAPI& api, Pix* pix) {
    api.SetImage(pix);
    const int dpi = pixGetXRes(pix);
    api.SetSourceResolution(dpi > 0 ? dpi : 300);
}

// Progress over the whole set, 0 to 100, reported when it grows; the cancel hook Tesseract asks
// while it recognises a page.
struct run_monitor {
    tesseract::ETEXT_DESC desc;
    YmocrProgressFunc progress = nullptr;
    int page = 0;
    int pages = 1;
    int reported = -1;

    void report(int in_page) {
        const int overall = (page * 100 + in_page) / pages;
        if (progress && overall > reported) {
            reported = overall;
            progress(overall);
        }
    }
};

bool cancel_hook(void* data, int) {
    auto* monitor = static_cast<run_monitor*>(data);
    monitor->report(monitor->desc.progress);
    return cancelled.load();
}

// The clockwise angle in degrees that rights the page; 0 when none is found.
int page_angle(const std::string& data, Pix* pix) {
    auto osd = start_engine(data, "osd", tesseract::PSM_OSD_ONLY);
    if (!osd) return 0;
    set_page(*osd, pix);
    tesseract::OSResults results;
    if (!osd->DetectOS(&results)) return 0;
    static const int angles[] = {0, 270, 180, 90};
    const int id = results.best_result.orientation_id;
    return id >= 0 && id < 4 ? angles[id] : 0;
}

// Copies UTF-8 text into the result buffer, cut at a character boundary when it does not fit.
void put_text(const std::string& text, char* result) {
    size_t size = text.size();
    if (size > YMOCR_RESULT_SIZE - 1) {
        size = YMOCR_RESULT_SIZE - 1;
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    }
    std::memcpy(result, text.data(), size);
    result[size] = '\0';
}

// A private folder beside the output for the renderer, which writes "<base>.pdf" or ".txt".
class render_folder {
public:
    explicit render_folder(const std::string& output) {
        const size_t slash = output.find_last_of('/');
        std::string pattern =
            (slash == std::string::npos ? std::string(".") : output.substr(0, slash)) +
            "/.ymocr-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) path_ = name.data();
    }
    ~render_folder() {
        if (path_.empty()) return;
        for (const char* suffix : {".pdf", ".txt", ".ofd"}) std::remove((base() + suffix).c_str());
        rmdir(path_.c_str());
    }
    bool made() const { return !path_.empty(); }
    std::string base() const { return path_ + "/page"; }

private:
    std::string path_;
};

// Recognises each page into the renderer, or (without one) into text.
bool recognise_pages(tesseract::TessBaseAPI& api, const char (*inputs)[YMOCR_PATH_SLOT], int count,
                     tesseract::TessResultRenderer* renderer, std::string* text,
                     run_monitor& monitor) {
    for (int i = 0; i < count; ++i) {
        monitor.page = i;
        monitor.report(0);
        pix_holder page(inputs[i]);
        if (!page.pix || cancelled.load()) return false;
        api.SetInputName(inputs[i]);
        set_page(api, page.pix);
        if (api.Recognize(&monitor.desc) != 0 || cancelled.load()) return false;
        if (renderer) {
            if (!renderer->AddImage(&api)) return false;
        } else {
            char* utf8 = api.GetUTF8Text();
            if (!utf8) return false;
            text->append(utf8);
            delete[] utf8;
        }
        api.Clear();
    }
    monitor.page = count;
    monitor.report(0);
    return true;
}

// The recognised page's words with their boxes in the page's pixels, for an OFD text layer.
struct page_words {
    std::vector<std::string> texts;
    std::vector<LumoOfdTextWord> words;
};

void read_words(tesseract::TessBaseAPI& api, page_words* out) {
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD)) return;
    std::vector<LumoOfdTextWord> boxes;
    do {
        std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!word || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
        out->texts.emplace_back(word.get());
        boxes.push_back(LumoOfdTextWord{nullptr, LumoUInt(left), LumoUInt(top), LumoUInt(right),
                                        LumoUInt(bottom)});
    } while (it->Next(tesseract::RIL_WORD));
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i].text = out->texts[i].c_str();
    out->words = std::move(boxes);
}

// One page recognised into the OFD writer: its image with its words as the text layer.
bool add_ofd_page(tesseract::TessBaseAPI& api, const char* input, LumoOfdImageWriter writer,
                  run_monitor& monitor) {
    pix_holder pix(input);
    LumoImage image = nullptr;
    if (!pix.pix || cancelled.load() ||
        LumoImgFmt_LoadImage(input, 0, nullptr, 0, 0, &image) != LUMO_OK)
        return false;
    // The page keeps the resolution the recogniser assumed for it.
    LumoUInt x = 0, y = 0;
    LumoBase_GetImageDpi(image, &x, &y);
    if (x == 0 || y == 0) LumoBase_SetImageDpi(image, 300, 300);
    set_page(api, pix.pix);
    page_words words;
    const bool recognised = api.Recognize(&monitor.desc) == 0 && !cancelled.load();
    if (recognised) read_words(api, &words);
    api.Clear();
    const bool added = recognised && LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(
                                         writer, image, nullptr, words.words.data(),
                                         LumoUInt(words.words.size())) == LUMO_OK;
    LumoBase_DestroyImage(image);
    return added;
}

// An OFD package of every page, each its image with its recognised words as the text layer,
// as the PDF renderer gives a PDF its invisible text.
int write_ofd(tesseract::TessBaseAPI& api, const char* output,
              const char (*inputs)[YMOCR_PATH_SLOT], int count, run_monitor& monitor) {
    render_folder folder(output);
    if (!folder.made() || count <= 0) return 0;
    const std::string rendered = folder.base() + ".ofd";
    LumoOfdImageWriter writer = nullptr;
    if (LumoImgFmt_OpenOfdImageWriter(rendered.c_str(), &writer) != LUMO_OK) return 0;
    bool done = true;
    for (int i = 0; done && i < count; ++i) {
        monitor.page = i;
        monitor.report(0);
        done = add_ofd_page(api, inputs[i], writer, monitor);
    }
    done = LumoImgFmt_CloseOfdImageWriter(writer) == LUMO_OK && done;
    if (!done) return 0;
    monitor.page = count;
    monitor.report(0);
    return std::rename(rendered.c_str(), output) == 0 ? 1 : 0;
}

int write_document(tesseract::TessBaseAPI& api, const std::string& data, bool pdf,
                   const char* output, const char (*inputs)[YMOCR_PATH_SLOT], int count,
                   run_monitor& monitor) {
    render_folder folder(output);
    if (!folder.made() || count <= 0) return 0;
    const std::string base = folder.base();
    std::unique_ptr<tesseract::TessResultRenderer> renderer;
    if (pdf) {
        if (std::string why =
                qarn::base::data_distrust_reason(data, {qarn::base::tessdata_pdf_font});
            !why.empty()) {
            log_error("PdfOcr: data not used datapath=%s: %s", data.c_str(), why.c_str());
            return 0;
        }
    }
    if (pdf)
        renderer = std::make_unique<tesseract::TessPDFRenderer>(base.c_str(), data.c_str(), false);
    else
        renderer = std::make_unique<tesseract::TessTextRenderer>(base.c_str());
    if (!renderer->happy() || !renderer->BeginDocument("")) return 0;
    const bool done = recognise_pages(api, inputs, count, renderer.get(), nullptr, monitor);
    const bool ended = renderer->EndDocument() && renderer->happy();
    renderer.reset();
    if (!done || !ended) return 0;
    const std::string rendered = base + (pdf ? ".pdf" : ".txt");
    return std::rename(rendered.c_str(), output) == 0 ? 1 : 0;
}

}  // namespace

PDFOCR_API int Ymocr_lumo(const char*, const char*, int, int, int,
                          const char (*inputs)[YMOCR_PATH_SLOT], int count, const char* pdfPath,
                          const char* txtPath, int, int* pageCount, const char* docPath,
                          const char* xlsPath, const char* ofdPath, const char* xmlPath,
                          const char* htmlPath, const char* csvPath, const char* pptPath,
                          int* angle, char* result, YmocrProgressFunc progress) {
    // One run per host process: a stop that came before the call still counts.
    if (count < 0 || (count > 0 && !inputs)) return 0;
    // The stand-in writes pdf, ofd and txt only.
    for (const char* other : {docPath, xlsPath, xmlPath, htmlPath, csvPath, pptPath})
        if (other) return 0;
    const std::string data = tessdata_folder();
    auto api = start_engine(data, text_languages(), tesseract::PSM_AUTO);
    if (!api) return 0;
    run_monitor monitor;
    monitor.progress = progress;
    monitor.pages = count > 0 ? count : 1;
    monitor.desc.cancel = cancel_hook;
    monitor.desc.cancel_this = &monitor;
    if (pageCount) *pageCount = count;
    if (ofdPath) return write_ofd(*api, ofdPath, inputs, count, monitor);
    if (pdfPath || txtPath)
        return write_document(*api, data, pdfPath != nullptr, pdfPath ? pdfPath : txtPath, inputs,
                              count, monitor);
    if (angle) *angle = 0;
    if (count > 0 && angle) {
        pix_holder first(inputs[0]);
        if (!first.pix) return 0;
        *angle = page_angle(data, first.pix);
    }
    std::string text;
    if (!recognise_pages(*api, inputs, count, nullptr, &text, monitor)) return 0;
    if (result) put_text(text, result);
    return 1;
}

PDFOCR_API void ym_cancel(void) { cancelled = true; }
