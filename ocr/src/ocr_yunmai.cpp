/*
 * Recognises images by running a separate host program once per request. Each image is saved as a
 * temporary JPEG, the JPEG paths are written to a list file, and run() starts the host on that
 * list and maps its exit code to a result. Init only finds the program and keeps its path in
 * host_, which then marks the object as started. The temporary files are deleted on this side:
 * single-image calls remove theirs after the run, while collected images stay in images_ until the
 * list is recognised or cleared.
 */
#include "ocr_yunmai.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "QarnBase.h"
#include "QarnImgFmt.h"
#include "ansi_text.h"
#include "engine_settings.h"
#include "host_process.h"
#include "library_log.h"
#include "ocr_result.h"

namespace qarn::ocr {

namespace {

enum host_mode { mode_text = 1, mode_file = 2, mode_angle = 3 };

// By output type 1 to 10.
constexpr const char* format_names[] = {"doc", "xls", "txt", "pdf",  "ofd",
                                        "ppt", "doc", "xml", "html", "csv"};

// What a page angle (degrees clockwise that right the page) asks of the page; 0 for none known.
LumoUInt direction_of_angle(int angle) {
    // Only the four exact values match: 45, 360 or -90 gives 0, and ImageTextDirectOCR then leaves
    // the caller's direction as it was.
    switch (angle) {
        case 0:
            return TEXT_DIRECT_UPRIGHT;
        case 90:
            return TEXT_DIRECT_TURN_RIGHT;
        case 180:
            return TEXT_DIRECT_UPSIDE_DOWN;
        case 270:
            return TEXT_DIRECT_TURN_LEFT;
        default:
            return 0;
    }
}

// Absolute, since the host runs in its own folder.
LumoUInt temp_name(const char* suffix, std::string* out) {
    char path[4096];
    if (LumoUInt rc = LumoBase_GetTmpFileName(suffix, path, sizeof path)) return rc;
    std::error_code error;
    const std::filesystem::path made = std::filesystem::absolute(path, error);
    *out = error ? std::string(path) : made.string();
    return LUMO_OK;
}

// On failure there is no JPEG left to delete, so callers clean up only after LUMO_OK.
LumoUInt save_jpeg(LumoImage image, const char* operation, std::string* path) {
    if (LumoUInt rc = temp_name("jpg", path)) return rc;
    if (LumoUInt rc = LumoImgFmt_SaveJpegImage(image, nullptr, path->c_str())) {
        log_error("LumoOCRYunmai::%s: LumoImgFmt_SaveJpegImage fail %s", operation, path->c_str());
        LumoBase_DeleteFile(path->c_str());
        return rc;
    }
    return LUMO_OK;
}

// The list file: one path per line, each ended by "\n". A file that cannot be written is left
// to the host, which then finds no input.
std::string write_list_file(const std::vector<std::string>& paths) {
    std::string list;
    if (temp_name("txt", &list) != LUMO_OK) return list;
    FILE* file = std::fopen(list.c_str(), "wb");
    if (!file) {
        log_error("LumoOCRYunmai: list file fail %s", list.c_str());
        return list;
    }
    for (const std::string& path : paths) std::fprintf(file, "%s\n", path.c_str());
    // fclose writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(file) != 0) log_error("LumoOCRYunmai: list file fail %s", list.c_str());
    return list;
}

// The regular-file test matters because access with X_OK also succeeds on a folder that may be
// entered.
bool is_program(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

// The range check keeps the index inside the ten names: type 5 reads index 4, "ofd".
const char* host_format_name(LumoUInt outType) {
    return outType >= OCR_OUT_RTF && outType <= OCR_OUT_CSV ? format_names[outType - 1] : nullptr;
}

// Deletes the JPEGs of a list that was never recognised.
LumoOCRYunmai::~LumoOCRYunmai() { ClearImageList(); }

// A second Init fails until Deinit. When the program is not found host_ stays empty, so Init can
// be tried again.
LumoUInt LumoOCRYunmai::Init() {
    if (!host_.empty()) return LUMO_ERR_FAIL;
    const std::string host = host_program_path();
    if (!is_program(host)) return LUMO_ERR_NOT_FOUND;
    host_ = host;
    return LUMO_OK;
}

LumoUInt LumoOCRYunmai::Deinit() {
    if (host_.empty()) return LUMO_ERR_FAIL;
    ClearImageList();
    host_.clear();
    return LUMO_OK;
}

LumoUInt LumoOCRYunmai::run(int mode, const std::string& list, LumoOCRProgressFunc progress,
                            void* param, const std::string& output, const std::string& format,
                            std::string* text, int* angle) {
    OcrHostProcess host = StartOcrHost(host_, mode, list, output, format);
    if (host.pid < 0) return LUMO_ERR_OCR;
    // RunOcrHost gets somewhere to write in every mode; what the caller did not ask for is
    // dropped.
    std::string scratch_text;
    int scratch_angle = 0;
    const int code = RunOcrHost(host, progress, param, text ? text : &scratch_text,
                                angle ? angle : &scratch_angle, cancel_, host_idle_seconds());
    // Closed before the exit code is judged, so a failed run is closed too.
    CloseOcrHost(host);
    if (code != 0) log_error("LumoOCRYunmai: OcrHost mode %d exit=%d", mode, code);
    return code == 0 ? LumoUInt(LUMO_OK) : LumoUInt(LUMO_ERR_OCR);
}

LumoUInt LumoOCRYunmai::YunmaiOcr(const std::string& list, LumoOCRProgressFunc progress,
                                  void* param, std::string* text) {
    return run(mode_text, list, progress, param, "", "", text, nullptr);
}

LumoUInt LumoOCRYunmai::YunmaiOcrToFile(const std::string& list, LumoOCRProgressFunc progress,
                                        void* param, const std::string& output,
                                        const char* format) {
    return run(mode_file, list, progress, param, output, format, nullptr, nullptr);
}

LumoUInt LumoOCRYunmai::YunmaiGetAngle(const std::string& list, LumoOCRProgressFunc progress,
                                       void* param, int* angle) {
    return run(mode_angle, list, progress, param, "", "", nullptr, angle);
}

LumoUInt LumoOCRYunmai::single_image(LumoImage image, const char* operation, std::string* jpeg,
                                     std::string* list) {
    // Checked before any file is made, so a call without Init leaves nothing to delete.
    if (host_.empty()) return LUMO_ERR_FAIL;
    if (LumoUInt rc = save_jpeg(image, operation, jpeg)) return rc;
    *list = write_list_file({*jpeg});
    // A stop asked of an earlier run must not end this one.
    cancel_ = 0;
    return LUMO_OK;
}

LumoUInt LumoOCRYunmai::ImageOCR(LumoImage image, LumoOCRRet* result) {
    if (!image || !result) return LUMO_ERR_INVALID_ARG;
    std::string jpeg, list;
    if (LumoUInt rc = single_image(image, "ImageOCR", &jpeg, &list)) return rc;
    std::string text;
    const LumoUInt rc = YunmaiOcr(list, nullptr, nullptr, &text);
    // Both files go before rc is looked at, so a failed run leaves neither behind; jpeg still
    // holds the name for the log.
    LumoBase_DeleteFile(list.c_str());
    LumoBase_DeleteFile(jpeg.c_str());
    if (rc != LUMO_OK) {
        log_error("LumoOCRYunmai::ImageOCR: YunmaiOcr fail in=%s", jpeg.c_str());
        return LUMO_ERR_OCR;
    }
    // The host answers in UTF-8; the caller reads its ANSI code page, as from every engine.
    LumoOCRRet made = make_result(utf8_to_ansi(text));
    if (!made) return LUMO_ERR_NO_MEMORY;
    *result = made;
    return LUMO_OK;
}

LumoUInt LumoOCRYunmai::ImageOCRToFile(LumoImage image, LumoUInt outType, const char* outFile) {
    if (!image || outType > OCR_OUT_CSV || !outFile) return LUMO_ERR_INVALID_ARG;
    if (outType == OCR_OUT_FROM_NAME) GetOcrOutTypeFromFileName(outFile, &outType);
    // Null when the name had no known suffix, as the type is then still OCR_OUT_FROM_NAME.
    const char* format = host_format_name(outType);
    if (!format) return LUMO_ERR_INVALID_ARG;
    std::string jpeg, list;
    if (LumoUInt rc = single_image(image, "ImageOCRToFile", &jpeg, &list)) return rc;
    const LumoUInt rc = YunmaiOcrToFile(list, nullptr, nullptr, outFile, format);
    LumoBase_DeleteFile(list.c_str());
    LumoBase_DeleteFile(jpeg.c_str());
    if (rc != LUMO_OK)
        log_error("LumoOCRYunmai::ImageOCRToFile: YunmaiOcrToFile fail in=%s out=%s", jpeg.c_str(),
                  outFile);
    return rc;
}

LumoUInt LumoOCRYunmai::ImageTextDirectOCR(LumoImage image, LumoUInt* direction) {
    if (!image || !direction) return LUMO_ERR_INVALID_ARG;
    std::string jpeg, list;
    if (LumoUInt rc = single_image(image, "ImageTextDirectOCR", &jpeg, &list)) return rc;
    int angle = 0;
    const LumoUInt rc = YunmaiGetAngle(list, nullptr, nullptr, &angle);
    LumoBase_DeleteFile(list.c_str());
    LumoBase_DeleteFile(jpeg.c_str());
    if (rc != LUMO_OK) {
        log_error("LumoOCRYunmai::ImageTextDirectOCR: YunmaiGetAngle fail in=%s", jpeg.c_str());
        return LUMO_ERR_OCR;
    }
    if (LumoUInt found = direction_of_angle(angle)) *direction = found;
    return LUMO_OK;
}

// Only a saved JPEG enters images_, whose order becomes the line order of the list file. The image
// itself is not kept, and Init is not needed yet.
LumoUInt LumoOCRYunmai::AddToImageList(LumoImage image) {
    if (!image) return LUMO_ERR_INVALID_ARG;
    std::string jpeg;
    if (LumoUInt rc = save_jpeg(image, "AddToImageList", &jpeg)) return rc;
    images_.push_back(jpeg);
    return LUMO_OK;
}

LumoUInt LumoOCRYunmai::ClearImageList() {
    for (const std::string& path : images_) LumoBase_DeleteFile(path.c_str());
    images_.clear();
    return LUMO_OK;
}

LumoUInt LumoOCRYunmai::ImageListOCRToFile(LumoUInt outType, const char* outFile,
                                           LumoOCRProgressFunc progress, void* param) {
    // The refusals from here to the list file keep the collected images, so the call can be
    // repeated. Once the host has been tried they are deleted, whether or not it succeeded.
    if (images_.empty()) return LUMO_ERR_FAIL;
    if (outType > OCR_OUT_CSV || !outFile) return LUMO_ERR_INVALID_ARG;
    if (outType == OCR_OUT_FROM_NAME) GetOcrOutTypeFromFileName(outFile, &outType);
    const char* format = host_format_name(outType);
    if (!format) return LUMO_ERR_INVALID_ARG;
    if (host_.empty()) return LUMO_ERR_FAIL;
    const std::string list = write_list_file(images_);
    cancel_ = 0;
    const LumoUInt rc = YunmaiOcrToFile(list, progress, param, outFile, format);
    LumoBase_DeleteFile(list.c_str());
    ClearImageList();
    if (rc != LUMO_OK)
        log_error("LumoOCRYunmai::ImageListOCRToFile: YunmaiOcrToFile fail out=%s", outFile);
    return rc;
}

// Sets the flag that run() hands to RunOcrHost and returns without waiting. The image and list
// calls put it back to 0 before their run, so a stop made while idle does not carry over to them.
LumoUInt LumoOCRYunmai::StopOcr() {
    cancel_ = 1;
    return LUMO_OK;
}

}  // namespace qarn::ocr
