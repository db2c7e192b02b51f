#include "ocr_pellam.h"

#include <ftw.h>

#include <cstdio>

#include "QarnBase.h"
#include "QarnImgFmt.h"
#include "engine_settings.h"
#include "library_log.h"
#include "ocr_result.h"

namespace qarn::ocr {

namespace {

// The SDK's functions as the adapter calls them; 0 is success everywhere.
using sdk_initialize = int (*)(void** handle);
using sdk_exit = int (*)(void* handle);
using recognize_to_text = int (*)(const char* image, void* handle, char** text, int* length);
using free_text = int (*)(char** text);
using recognize_file = int (*)(const char* image, const char* output, int code, void* handle,
                               int reserved, const char* work_folder);
using batch_callback = int (*)(void*, int, int);
using recognize_batch = int (*)(const char** images, const char* output, int code, void* handle,
                                int reserved, const char* work_folder, batch_callback first,
                                batch_callback second);
using file_direction = int (*)(const char* image, void* handle, int* direction);

int PellamNoProgress(void*, int, int) { return 0; }

// By output type 1 to 5.
constexpr int output_codes[] = {2, 5, 100, 0, 300};

// What the SDK's directions 0 to 3 ask of the page.
constexpr LumoUInt direction_of_sdk[] = {TEXT_DIRECT_UPRIGHT, TEXT_DIRECT_TURN_LEFT,
                                         TEXT_DIRECT_UPSIDE_DOWN, TEXT_DIRECT_TURN_RIGHT};

LumoUInt save_temp(LumoImage image, const char* suffix, const char* operation, std::string* path) {
    char name[4096];
    if (LumoUInt rc = LumoBase_GetTmpFileName(suffix, name, sizeof name)) return rc;
    *path = name;
    const bool bmp = suffix[0] == 'b';
    const LumoUInt rc = bmp ? LumoImgFmt_SaveBmpImage(image, nullptr, name)
                            : LumoImgFmt_SaveJpegImage(image, nullptr, name);
    if (rc != LUMO_OK) {
        log_error("LumoOCRPellam::%s: %s fail %s", operation,
                  bmp ? "LumoImgFmt_SaveBmpImage" : "LumoImgFmt_SaveJpegImage", name);
        LumoBase_DeleteFile(name);
    }
    return rc;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path) == 0 ? 0 : -1;
}

// A working folder of the SDK's, removed whole afterwards with whatever it left there.
class work_folder {
public:
    LumoUInt make(const char* operation) {
        char name[4096];
        LumoUInt rc = LumoBase_GetTmpFileName(nullptr, name, sizeof name);
        if (rc == LUMO_OK) rc = LumoBase_CreateDir(name);
        if (rc != LUMO_OK) {
            log_error("LumoOCRPellam::%s: LumoBase_CreateDir fail %s", operation, name);
            return rc;
        }
        path_ = name;
        return LUMO_OK;
    }
    ~work_folder() {
        if (!path_.empty()) nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace

int pellam_output_code(LumoUInt outType) {
    return outType >= OCR_OUT_RTF && outType <= OCR_OUT_OFD ? output_codes[outType - 1] : -1;
}

template <class Function>
Function LumoOCRPellam::sdk(const char* name) {
    void* found = nullptr;
    if (!library_ || LumoBase_GetDllProcAddress(library_, name, &found) != LUMO_OK) return nullptr;
    return reinterpret_cast<Function>(found);
}

LumoOCRPellam::~LumoOCRPellam() {
    if (handle_) Deinit();
}

LumoUInt LumoOCRPellam::Init() {
    if (handle_) return LUMO_ERR_FAIL;
    const std::string path = pellam_library_path();
    LumoDll library = nullptr;
    if (LumoUInt rc = LumoBase_CreateDll(path.c_str(), &library)) return rc;
    library_ = library;
    auto initialize = sdk<sdk_initialize>("PLOCR_SDKInitialize");
    void* handle = nullptr;
    if (!initialize || initialize(&handle) != 0 || !handle) {
        log_error("LumoOCRPellam::Init: PLOCR_SDKInitialize fail");
        LumoBase_DestroyDll(library_);
        library_ = nullptr;
        return LUMO_ERR_OCR_START;
    }
    handle_ = handle;
    return LUMO_OK;
}

LumoUInt LumoOCRPellam::Deinit() {
    if (!handle_) return LUMO_ERR_FAIL;
    ClearImageList();
    if (auto exit = sdk<sdk_exit>("PLOCR_SDKExit")) exit(handle_);
    handle_ = nullptr;
    LumoBase_DestroyDll(library_);
    library_ = nullptr;
    return LUMO_OK;
}

LumoUInt LumoOCRPellam::ImageOCR(LumoImage image, LumoOCRRet* result) {
    if (!image || !result) return LUMO_ERR_INVALID_ARG;
    if (!handle_) return LUMO_ERR_FAIL;
    std::string bmp;
    if (LumoUInt rc = save_temp(image, "bmp", "ImageOCR", &bmp)) return rc;
    auto recognize = sdk<recognize_to_text>("PLOCR_RecognizeFile2Str");
    char* text = nullptr;
    int length = 0;
    const int rc = recognize ? recognize(bmp.c_str(), handle_, &text, &length) : -1;
    LumoBase_DeleteFile(bmp.c_str());
    if (rc != 0 || !text) {
        log_error("LumoOCRPellam::ImageOCR: PLOCR_RecognizeFile2Str fail in=%s", bmp.c_str());
        return LUMO_ERR_OCR;
    }
    LumoOCRRet made = make_result(text);
    if (auto release = sdk<free_text>("PLOCR_FreeStrRst")) release(&text);
    if (!made) return LUMO_ERR_NO_MEMORY;
    *result = made;
    return LUMO_OK;
}

LumoUInt LumoOCRPellam::ImageOCRToFile(LumoImage image, LumoUInt outType, const char* outFile) {
    if (!image || outType > OCR_OUT_OFD || !outFile) return LUMO_ERR_INVALID_ARG;
    if (outType == OCR_OUT_FROM_NAME) GetOcrOutTypeFromFileName(outFile, &outType);
    const int code = pellam_output_code(outType);
    if (code < 0) return LUMO_ERR_INVALID_ARG;
    if (!handle_) return LUMO_ERR_FAIL;
    std::string jpeg;
    if (LumoUInt rc = save_temp(image, "jpg", "ImageOCRToFile", &jpeg)) return rc;
    int rc = -1;
    {
        work_folder folder;
        if (LumoUInt made = folder.make("ImageOCRToFile")) {
            LumoBase_DeleteFile(jpeg.c_str());
            return made;
        }
        if (auto recognize = sdk<recognize_file>("PLOCR_RecognizeFile"))
            rc = recognize(jpeg.c_str(), outFile, code, handle_, 0, folder.path());
        if (rc != 0)
            log_error(
                "LumoOCRPellam::ImageOCRToFile: PLOCR_RecognizeFile fail in=%s out=%s "
                "tmpdir=%s",
                jpeg.c_str(), outFile, folder.path());
    }
    LumoBase_DeleteFile(jpeg.c_str());
    return rc == 0 ? LumoUInt(LUMO_OK) : LumoUInt(LUMO_ERR_OCR);
}

LumoUInt LumoOCRPellam::ImageTextDirectOCR(LumoImage image, LumoUInt* direction) {
    if (!image || !direction) return LUMO_ERR_INVALID_ARG;
    if (!handle_) return LUMO_ERR_FAIL;
    std::string bmp;
    if (LumoUInt rc = save_temp(image, "bmp", "ImageTextDirectOCR", &bmp)) return rc;
    auto detect = sdk<file_direction>("PLOCR_GetFileDirect");
    int found = -1;
    const int rc = detect ? detect(bmp.c_str(), handle_, &found) : -1;
    LumoBase_DeleteFile(bmp.c_str());
    if (rc != 0) return LUMO_ERR_OCR;
    if (found >= 0 && found < 4) *direction = direction_of_sdk[found];
    return LUMO_OK;
}

LumoUInt LumoOCRPellam::AddToImageList(LumoImage image) {
    if (!image) return LUMO_ERR_INVALID_ARG;
    std::string jpeg;
    if (LumoUInt rc = save_temp(image, "jpg", "AddToImageList", &jpeg)) return rc;
    images_.push_back(jpeg);
    return LUMO_OK;
}

LumoUInt LumoOCRPellam::ClearImageList() {
    for (const std::string& path : images_) LumoBase_DeleteFile(path.c_str());
    images_.clear();
    return LUMO_OK;
}

LumoUInt LumoOCRPellam::ImageListOCRToFile(LumoUInt outType, const char* outFile,
                                           LumoOCRProgressFunc, void*) {
    if (images_.empty()) return LUMO_ERR_FAIL;
    if (outType > OCR_OUT_OFD || !outFile) return LUMO_ERR_INVALID_ARG;
    if (outType == OCR_OUT_FROM_NAME) GetOcrOutTypeFromFileName(outFile, &outType);
    const int code = pellam_output_code(outType);
    if (code < 0) return LUMO_ERR_INVALID_ARG;
    if (!handle_) return LUMO_ERR_FAIL;
    std::vector<const char*> paths;
    for (const std::string& path : images_) paths.push_back(path.c_str());
    paths.push_back(nullptr);
    LumoUInt result = LUMO_OK;
    {
        work_folder folder;
        if (LumoUInt made = folder.make("ImageListOCRToFile")) {
            result = made;
        } else {
            auto recognize = sdk<recognize_batch>("PLOCR_RecognizeFileBatch");
            const int rc = recognize ? recognize(paths.data(), outFile, code, handle_, 0,
                                                 folder.path(), PellamNoProgress, PellamNoProgress)
                                     : -1;
            if (rc != 0) {
                log_error(
                    "LumoOCRPellam::ImageListOCRToFile: PLOCR_RecognizeFileBatch fail "
                    "out=%s, tmpdir=%s",
                    outFile, folder.path());
                result = LUMO_ERR_OCR;
            }
        }
    }
    ClearImageList();
    return result;
}

}  // namespace qarn::ocr
