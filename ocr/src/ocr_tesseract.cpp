/*
 * Turns images into plain text, a page direction or a finished TXT, PDF or OFD document by way of
 * Tesseract. An image in memory passes through engine_image, which gives the engine pixels in a
 * layout it can read. Documents take a longer path: the image or the collected list becomes a
 * temporary file, TesseractOcrToFile renders it inside a render_folder, and a rename puts the
 * result under the caller's name. Init must come before any recognition, since text_engine refuses
 * to work until the direction engine exists.
 */
#include "ocr_tesseract.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/osdetect.h>
#include <tesseract/renderer.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "ansi_text.h"
#include "engine_settings.h"
#include "library_log.h"
#include "ocr_result.h"
#include "qarnbase_core/registry.h"
#include "qarnbase_core/tessdata_files.h"

namespace qarn::ocr {

namespace {

// The engines run inside scanning front ends, whose output must stay theirs: Leptonica's
// messages go to the log, Tesseract's (see engine::start) nowhere.
void leptonica_to_log(const char* message) { log_debug("Leptonica: %s", message); }

// Both settings belong to Leptonica as a whole, not to an engine object, so once per process is
// enough.
void quiet_engine_messages() {
    static std::once_flag once;
    std::call_once(once, [] {
        setMsgSeverity(L_SEVERITY_NONE);
        leptSetStderrHandler(leptonica_to_log);
    });
}

// An image the engine can read in place: top-left RGB, the caller's own or a converted clone.
class engine_image {
public:
    // The image stays the caller's and must outlive the use of pixels(), which may point straight
    // into it; only a clone made by prepare() is destroyed here.
    explicit engine_image(LumoImage image) : image_(image) {}
    ~engine_image() {
        if (clone_) LumoBase_DestroyImage(clone_);
    }
    engine_image(const engine_image&) = delete;
    engine_image& operator=(const engine_image&) = delete;

    LumoUInt prepare() {
        if (LumoUInt rc = LumoBase_GetImageInfo(image_, &info_)) return rc;
        LumoImageRoi roi{};
        LumoBase_GetImageROI(image_, &roi);
        // The right and bottom edges are exclusive: a 640 by 480 image is whole when its region is
        // 0, 0, 640, 480, while 0, 0, 320, 480 forces a clone.
        const bool whole =
            roi.left == 0 && roi.top == 0 && roi.right == info_.width && roi.bottom == info_.height;
        // Only a region of interest is cloned out of an image that could be read in place.
        if (info_.type != LUMO_IMAGE_RGB || info_.origin != LUMO_ORIGIN_TOP_LEFT || !whole) {
            if (LumoUInt rc =
                    LumoBase_CloneImage(image_, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, &clone_))
                return rc;
            // The size and row step must be the clone's, because set_image passes them on together
            // with the clone's pixels.
            LumoBase_GetImageInfo(clone_, &info_);
        }
        if (LumoUInt rc = LumoBase_GetImageData(used(), &pixels_)) return rc;
        LumoUInt x = 0, y = 0;
        // The resolution is asked of the source image, not the clone. Tesseract takes a single
        // figure, so the axes are averaged: 300 and 200 give 250.
        LumoBase_GetImageDpi(image_, &x, &y);
        dpi_ = int((x + y) / 2);
        return LUMO_OK;
    }

    const LumoImageInfo& info() const { return info_; }
    const unsigned char* pixels() const { return pixels_; }
    int dpi() const { return dpi_; }

private:
    LumoImage used() const { return clone_ ? clone_ : image_; }

    LumoImage image_;
    LumoImage clone_ = nullptr;
    LumoImageInfo info_{};
    unsigned char* pixels_ = nullptr;
    int dpi_ = 0;
};

// "scans/a.pdf" gives "scans", "/a.pdf" gives "/" and a bare "a.pdf" gives ".", so the render
// folder lands beside the output in each case.
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A private folder beside the output, where the renderer writes under a name of its own.
class render_folder {
public:
    // Sharing the output's folder keeps the final rename within one file system; across two,
    // rename would fail.
    explicit render_folder(const std::string& output) {
        std::string pattern = folder_of(output) + "/.ocr-XXXXXX";
        // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated
        // buffer. On failure path_ stays empty, which made() reports.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) path_ = name.data();
    }
    // The files go first because rmdir removes only an empty folder. After a successful rename
    // there is no file left, and the remove calls simply find nothing.
    ~render_folder() {
        if (path_.empty()) return;
        for (const char* suffix : {".pdf", ".txt", ".ofd"})
            std::remove(base().append(suffix).c_str());
        rmdir(path_.c_str());
    }
    render_folder(const render_folder&) = delete;
    render_folder& operator=(const render_folder&) = delete;

    bool made() const { return !path_.empty(); }
    // Has no extension, because Tesseract's renderers append their own to the name they are given.
    std::string base() const { return path_ + "/page"; }

private:
    std::string path_;
};

// What Tesseract's orientation ids (0, 90, 180, 270 degrees counter-clockwise) ask of the page.
constexpr LumoUInt direction_of_orientation[] = {TEXT_DIRECT_UPRIGHT, TEXT_DIRECT_TURN_LEFT,
                                                 TEXT_DIRECT_UPSIDE_DOWN, TEXT_DIRECT_TURN_RIGHT};

}  // namespace

// One Tesseract engine object with its language and page segmentation mode.
class LumoOCRTesseract::engine {
public:
    // Null when the engine cannot be made or does not start.
    static std::unique_ptr<engine> start(const std::string& data_path, const char* languages,
                                         tesseract::PageSegMode mode, const char* operation) {
        quiet_engine_messages();
        // Tesseract's Init can succeed when only some languages of a list like "eng+deu" load, so
        // a missing one is caught and named here.
        if (const std::string missing = base::missing_tessdata_languages(data_path, languages);
            !missing.empty()) {
            log_error("LumoOCRTesseract::%s: the language data %s is missing from %s", operation,
                      missing.c_str(), data_path.c_str());
            return nullptr;
        }
        // Every file the engine reads must be root's or this user's alone to change.
        if (std::string why =
                base::data_distrust_reason(data_path, base::tessdata_language_files(languages));
            !why.empty()) {
            log_error("LumoOCRTesseract::%s: data not used datapath=%s lang=%s: %s", operation,
                      data_path.c_str(), languages, why.c_str());
            return nullptr;
        }
        // Tesseract's debug_file is one setting of the process: managers start one at a time.
        static std::mutex starting;
        // Held until return, so it covers both the debug_file setting and Init.
        std::lock_guard<std::mutex> lock(starting);
        std::unique_ptr<engine> made(new (std::nothrow) engine);
        if (made) made->api_.reset(new (std::nothrow) tesseract::TessBaseAPI);
        if (!made || !made->api_) {
            log_error("LumoOCRTesseract::%s: TessBaseAPICreate fail", operation);
            return nullptr;
        }
        tesseract::TessBaseAPI& api = *made->api_;
        // Set before Init, so that messages printed while the data loads are dropped too.
        api.SetVariable("debug_file", "/dev/null");
        if (api.Init(data_path.c_str(), languages, tesseract::OEM_DEFAULT) != 0) {
            log_error("LumoOCRTesseract::%s: TessBaseAPIInit3 fail datapath=%s lang=%s", operation,
                      data_path.c_str(), languages);
            return nullptr;
        }
        api.SetPageSegMode(mode);
        return made;
    }

    tesseract::TessBaseAPI& api() { return *api_; }

    // The page must have been prepared. Pixels are three bytes each and rows lie widthStep bytes
    // apart, which allows for padding. The resolution applies to the image just set, so it follows
    // SetImage.
    void set_image(const engine_image& image) {
        const LumoImageInfo& info = image.info();
        api_->SetImage(image.pixels(), int(info.width), int(info.height), 3, int(info.widthStep));
        api_->SetSourceResolution(image.dpi());
    }

    ~engine() {
        // api_ is null when its allocation failed in start().
        if (api_) api_->End();
    }

private:
    engine() = default;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

LumoOCRTesseract::LumoOCRTesseract() = default;

// Without this, the temporary TIFF of an unfinished list would outlive the object.
LumoOCRTesseract::~LumoOCRTesseract() { ClearImageList(); }

// direction_ doubles as the mark of a started object: a second Init fails until Deinit, while an
// Init whose engine did not start leaves it null and may be repeated.
LumoUInt LumoOCRTesseract::Init() {
    if (direction_) return LUMO_ERR_FAIL;
    data_path_ = tessdata_folder();
    direction_ = engine::start(data_path_, "osd", tesseract::PSM_OSD_ONLY, "Init");
    return direction_ ? LUMO_OK : LUMO_ERR_OCR_START;
}

LumoUInt LumoOCRTesseract::Deinit() {
    if (!direction_) return LUMO_ERR_FAIL;
    ClearImageList();
    text_.reset();
    direction_.reset();
    return LUMO_OK;
}

// The engine written to out still belongs to text_ and ends with Deinit. A failed start leaves
// text_ null, so the next call tries again.
LumoUInt LumoOCRTesseract::text_engine(engine** out) {
    if (!direction_) return LUMO_ERR_FAIL;
    if (!text_) {
        const std::string languages = text_languages();
        text_ = engine::start(data_path_, languages.c_str(), tesseract::PSM_AUTO, "TextEngine");
        if (!text_) return LUMO_ERR_OCR_START;
    }
    *out = text_.get();
    return LUMO_OK;
}

LumoUInt LumoOCRTesseract::ImageOCR(LumoImage image, LumoOCRRet* result) {
    if (!image || !result) return LUMO_ERR_INVALID_ARG;
    engine* text = nullptr;
    if (LumoUInt rc = text_engine(&text)) return rc;
    engine_image page(image);
    if (LumoUInt rc = page.prepare()) return rc;
    text->set_image(page);
    // GetUTF8Text runs the recognition itself and returns a new[] buffer that belongs to the
    // caller, so the text outlives Clear and is freed with delete[].
    char* utf8 = text->api().GetUTF8Text();
    text->api().Clear();
    if (!utf8) {
        log_error("LumoOCRTesseract::ImageOCR: TessBaseAPIGetUTF8Text fail");
        return LUMO_ERR_OCR;
    }
    const std::string ansi = utf8_to_ansi(utf8);
    delete[] utf8;
    LumoOCRRet made = make_result(ansi);
    if (!made) return LUMO_ERR_NO_MEMORY;
    *result = made;
    return LUMO_OK;
}

// Goes through a temporary BMP because TesseractOcrToFile takes an image file by name. The BMP is
// deleted whether or not the recognition works.
LumoUInt LumoOCRTesseract::ImageOCRToFile(LumoImage image, LumoUInt outType, const char* outFile) {
    if (!image || outType > OCR_OUT_OFD || !outFile) return LUMO_ERR_INVALID_ARG;
    // A name without a known suffix leaves OCR_OUT_FROM_NAME in place, and ".doc" gives a type
    // this engine does not write; the next check turns both away.
    if (outType == OCR_OUT_FROM_NAME) GetOcrOutTypeFromFileName(outFile, &outType);
    if (outType != OCR_OUT_TXT && outType != OCR_OUT_PDF && outType != OCR_OUT_OFD)
        return LUMO_ERR_NOT_SUPPORTED;
    char bmp[4096];
    if (LumoUInt rc = LumoBase_GetTmpFileName("bmp", bmp, sizeof bmp)) return rc;
    if (LumoUInt rc = LumoImgFmt_SaveBmpImage(image, nullptr, bmp)) {
        log_error("LumoOCRTesseract::ImageOCRToFile: LumoImgFmt_SaveBmpImage fail %s", bmp);
        LumoBase_DeleteFile(bmp);
        return rc;
    }
    const LumoUInt rc = TesseractOcrToFile(bmp, outType, outFile);
    LumoBase_DeleteFile(bmp);
    return rc;
}

LumoUInt LumoOCRTesseract::ImageTextDirectOCR(LumoImage image, LumoUInt* direction) {
    if (!image || !direction) return LUMO_ERR_INVALID_ARG;
    if (!direction_) return LUMO_ERR_FAIL;
    engine_image page(image);
    if (LumoUInt rc = page.prepare()) return rc;
    direction_->set_image(page);
    uint64_t begin = 0, end = 0;
    LumoBase_GetTickCount(&begin);
    tesseract::OSResults results;
    const bool found = direction_->api().DetectOS(&results);
    LumoBase_GetTickCount(&end);
    direction_->api().Clear();
    double seconds = 0;
    LumoBase_GetIntervalSeconds(begin, end, &seconds);
    log_info("LumoOCRTesseract::ImageTextDirectOCR seconds:%fs", seconds);
    const int id = results.best_result.orientation_id;
    // The id is checked because it indexes a table of four: id 2 gives TEXT_DIRECT_UPSIDE_DOWN.
    // Without a finding, *direction keeps the caller's value and the call still returns LUMO_OK.
    if (found && id >= 0 && id < 4) *direction = direction_of_orientation[id];
    return LUMO_OK;
}

// The first image opens a temporary TIFF, and later images go to the same writer in call order. A
// set list_writer_ is what marks a list as open. Collecting does not need Init.
LumoUInt LumoOCRTesseract::AddToImageList(LumoImage image) {
    if (!image) return LUMO_ERR_INVALID_ARG;
    if (!list_writer_) {
        char path[4096];
        if (LumoUInt rc = LumoBase_GetTmpFileName("tif", path, sizeof path)) return rc;
        if (LumoUInt rc = LumoImgFmt_OpenTiffWriter(path, &list_writer_)) {
            log_error("LumoOCRTesseract::AddToImageList: LumoImgFmt_OpenTiffWriter fail %s", path);
            list_writer_ = nullptr;
            return rc;
        }
        list_path_ = path;
    }
    return LumoImgFmt_SaveImageToTiffWriter(list_writer_, image, nullptr);
}

LumoUInt LumoOCRTesseract::ClearImageList() {
    if (!list_writer_) return LUMO_OK;
    LumoImgFmt_CloseTiffWriter(list_writer_);
    list_writer_ = nullptr;
    LumoBase_DeleteFile(list_path_.c_str());
    list_path_.clear();
    return LUMO_OK;
}

// Rejected arguments leave the list open for another try, but from the close onwards it is used
// up: the TIFF is deleted even when recognition fails. No progress is reported.
LumoUInt LumoOCRTesseract::ImageListOCRToFile(LumoUInt outType, const char* outFile,
                                              LumoOCRProgressFunc, void*) {
    if (!list_writer_) return LUMO_ERR_FAIL;
    if (outType > OCR_OUT_OFD || !outFile) return LUMO_ERR_INVALID_ARG;
    if (outType == OCR_OUT_FROM_NAME) GetOcrOutTypeFromFileName(outFile, &outType);
    if (outType != OCR_OUT_TXT && outType != OCR_OUT_PDF && outType != OCR_OUT_OFD)
        return LUMO_ERR_INVALID_ARG;
    const std::string list = list_path_;
    // Closing finishes the TIFF, so it must come before Tesseract reads the file; a failed close
    // skips the recognition.
    LumoUInt rc = LumoImgFmt_CloseTiffWriter(list_writer_);
    list_writer_ = nullptr;
    if (rc == LUMO_OK) rc = TesseractOcrToFile(list.c_str(), outType, outFile);
    LumoBase_DeleteFile(list.c_str());
    list_path_.clear();
    return rc;
}

namespace {

// The recognised words of the engine's page, with their boxes in the page's pixels.
struct page_words {
    // Owns the characters that words points into, so it must stay alive and unchanged until the
    // OFD writer has been given the words.
    std::vector<std::string> texts;
    std::vector<LumoOfdTextWord> words;
};

void read_words(tesseract::TessBaseAPI& api, page_words* out) {
    // The iterator points into the engine's page results, so it has to be gone before write_ofd
    // calls Clear.
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD)) return;
    std::vector<LumoOfdTextWord> boxes;
    do {
        std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        // Here continue jumps to the loop condition, so Next still moves on and a word without
        // text or box is just skipped.
        if (!word || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
        out->texts.emplace_back(word.get());
        boxes.push_back(LumoOfdTextWord{nullptr, LumoUInt(left), LumoUInt(top), LumoUInt(right),
                                        LumoUInt(bottom)});
    } while (it->Next(tesseract::RIL_WORD));
    // The pointers are set only now because texts may reallocate while it grows, which moves the
    // characters of short strings. Both vectors grow together, so index i is the same word in
    // each.
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i].text = out->texts[i].c_str();
    out->words = std::move(boxes);
}

}  // namespace

// Every page of the image file recognised into an OFD package, the page image with its words as
// the text layer, as the PDF renderer gives a PDF its invisible text.
bool LumoOCRTesseract::write_ofd(engine& text, const char* input, const std::string& output) {
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(input, 0, &reader) != LUMO_OK) return false;
    LumoUInt count = 0;
    LumoOfdImageWriter writer = nullptr;
    bool done = LumoImgFmt_GetImagePageCount(reader, &count) == LUMO_OK && count > 0 &&
                LumoImgFmt_OpenOfdImageWriter(output.c_str(), &writer) == LUMO_OK;
    // done stops the work at the first failing step, yet a failing pass still reaches Clear and
    // the destruction of its image.
    for (LumoUInt i = 0; done && i < count; ++i) {
        LumoImage image = nullptr;
        done = LumoImgFmt_LoadImageFromReader(reader, i, nullptr, 0, 0, &image) == LUMO_OK;
        // A failed load may leave image null; that is only stored here, since prepare() is then
        // not called.
        engine_image page(image);
        done = done && page.prepare() == LUMO_OK;
        if (done) {
            text.set_image(page);
            done = text.api().Recognize(nullptr) == 0;
        }
        page_words words;
        if (done) read_words(text.api(), &words);
        text.api().Clear();
        done = done && LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(
                           writer, image, nullptr, words.words.data(),
                           LumoUInt(words.words.size())) == LUMO_OK;
        if (image) LumoBase_DestroyImage(image);
    }
    LumoImgFmt_CloseImageReader(reader);
    // The close stands left of && so that it runs after a failure too, and its own error turns the
    // result into a failure.
    if (writer) done = LumoImgFmt_CloseOfdImageWriter(writer) == LUMO_OK && done;
    return done;
}

LumoUInt LumoOCRTesseract::TesseractOcrToFile(const char* input, LumoUInt outType,
                                              const char* outFile) {
    const bool pdf = outType == OCR_OUT_PDF;
    const bool ofd = outType == OCR_OUT_OFD;
    if (!pdf && !ofd && outType != OCR_OUT_TXT) return LUMO_ERR_NOT_SUPPORTED;
    const std::string output = outFile;
    // Declared before the renderer, so on an early return the renderer is destroyed first and the
    // folder is cleared after it.
    render_folder folder(output);
    if (!folder.made()) {
        log_error("LumoOCRTesseract::TesseractOcrToFile: no render folder beside out=%s", outFile);
        return LUMO_ERR_OCR;
    }
    engine* text = nullptr;
    if (LumoUInt rc = text_engine(&text)) return rc;
    const std::string base = folder.base();
    if (ofd) {
        const std::string rendered = base + ".ofd";
        if (!write_ofd(*text, input, rendered)) {
            log_error("LumoOCRTesseract::TesseractOcrToFile: OFD fail in=%s out=%s", input,
                      outFile);
            return LUMO_ERR_OCR;
        }
        // rename replaces an existing output in one step, so until then a failed recognition
        // leaves the older file untouched.
        if (std::rename(rendered.c_str(), output.c_str()) != 0) {
            log_error("LumoOCRTesseract::TesseractOcrToFile: MoveFile fail %s to %s",
                      rendered.c_str(), outFile);
            return LUMO_ERR_OCR;
        }
        return LUMO_OK;
    }
    std::unique_ptr<tesseract::TessResultRenderer> renderer;
    if (pdf) {
        if (std::string why = base::data_distrust_reason(data_path_, {base::tessdata_pdf_font});
            !why.empty()) {
            log_error("LumoOCRTesseract::TesseractOcrToFile: data not used datapath=%s: %s",
                      data_path_.c_str(), why.c_str());
            return LUMO_ERR_OCR;
        }
        renderer.reset(new (std::nothrow)
                           tesseract::TessPDFRenderer(base.c_str(), data_path_.c_str(), false));
    } else {
        renderer.reset(new (std::nothrow) tesseract::TessTextRenderer(base.c_str()));
    }
    if (!renderer || !renderer->happy()) {
        log_error("LumoOCRTesseract::TesseractOcrToFile: renderer fail out=%s", outFile);
        return LUMO_ERR_OCR;
    }
    const bool done = text->api().ProcessPages(input, nullptr, 0, renderer.get());
    // happy() is read while the renderer still exists. The renderer must go before the rename, as
    // its destructor closes the output file.
    const bool written = renderer->happy();
    renderer.reset();
    text->api().Clear();
    if (!done || !written) {
        log_error("LumoOCRTesseract::TesseractOcrToFile: ProcessPages fail in=%s out=%s", input,
                  outFile);
        return LUMO_ERR_OCR;
    }
    const std::string rendered = base + (pdf ? ".pdf" : ".txt");
    if (std::rename(rendered.c_str(), output.c_str()) != 0) {
        log_error("LumoOCRTesseract::TesseractOcrToFile: MoveFile fail %s to %s", rendered.c_str(),
                  outFile);
        return LUMO_ERR_OCR;
    }
    return LUMO_OK;
}

}  // namespace qarn::ocr
