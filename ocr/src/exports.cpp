// The library's exports: the engine choice, the manager calls handed to the adapter and the
// result accessors.
#include <cstring>
#include <memory>
#include <new>

#include "QarnImgProc.h"
#include "engine_settings.h"
#include "ocr_pellam.h"
#include "ocr_result.h"
#include "ocr_tesseract.h"
#include "ocr_yunmai.h"

namespace {

using qarn::ocr::LumoOCRPellam;
using qarn::ocr::LumoOCRTesseract;
using qarn::ocr::LumoOCRYunmai;

// Starts the adapter of one engine type; 0 and the adapter, or the start failure.
using engine_start = LumoUInt (*)(LumoOCRBase** out);

template <class Adapter>
LumoUInt start_adapter(LumoOCRBase** out) {
    std::unique_ptr<LumoOCRBase> adapter(new (std::nothrow) Adapter);
    if (!adapter) return LUMO_ERR_NO_MEMORY;
    if (LumoUInt rc = adapter->Init()) return rc;
    *out = adapter.release();
    return LUMO_OK;
}

// By engine type 1 to 3.
constexpr engine_start engine_starts[] = {
    start_adapter<LumoOCRPellam>, start_adapter<LumoOCRTesseract>, start_adapter<LumoOCRYunmai>};

// Automatic choice: the host engine, Pellam, then Tesseract, the first that starts.
constexpr OCRTYPE automatic_order[] = {OCR_TYPE_YUNMAI, OCR_TYPE_PELLAM, OCR_TYPE_TESSERACT};

}  // namespace

LUMOIMGPROC_API LumoUInt LumoImgProc_CreateOCRMgr(LumoUInt type, LumoOCRMgr* mgr) {
    if (!mgr || type > OCR_TYPE_YUNMAI) return LUMO_ERR_INVALID_ARG;
    LumoOCRBase* made = nullptr;
    LumoUInt rc = LUMO_ERR_FAIL;
    if (type == OCR_TYPE_AUTO) {
        for (OCRTYPE candidate : automatic_order)
            if ((rc = engine_starts[candidate - 1](&made)) == LUMO_OK) break;
    } else {
        rc = engine_starts[type - 1](&made);
    }
    if (rc == LUMO_OK) *mgr = made;
    return rc;
}

LUMOIMGPROC_API LumoUInt LumoImgProc_DestroyOCRMgr(LumoOCRMgr mgr) {
    if (!mgr) return LUMO_ERR_INVALID_ARG;
    if (LumoUInt rc = mgr->Deinit()) return rc;
    delete mgr;
    return LUMO_OK;
}

LUMOIMGPROC_API LumoUInt LumoImgProc_ImageOCR(LumoOCRMgr mgr, LumoImage image, LumoOCRRet* result) {
    if (!mgr) return LUMO_ERR_INVALID_ARG;
    LumoOCRRet made = nullptr;
    const LumoUInt rc = mgr->ImageOCR(image, result ? &made : nullptr);
    if (rc == LUMO_OK) *result = made;
    return rc;
}

LUMOIMGPROC_API LumoUInt LumoImgProc_ImageOCRToFile(LumoOCRMgr mgr, LumoImage image,
                                                    LumoUInt outType, const char* outFile) {
    return mgr ? mgr->ImageOCRToFile(image, outType, outFile) : LumoUInt(LUMO_ERR_INVALID_ARG);
}

LUMOIMGPROC_API LumoUInt LumoImgProc_ImageTextDirectOCR(LumoOCRMgr mgr, LumoImage image,
                                                        LumoUInt* direction) {
    return mgr ? mgr->ImageTextDirectOCR(image, direction) : LumoUInt(LUMO_ERR_INVALID_ARG);
}

LUMOIMGPROC_API LumoUInt LumoImgProc_AddToImageOCRList(LumoOCRMgr mgr, LumoImage image) {
    return mgr ? mgr->AddToImageList(image) : LumoUInt(LUMO_ERR_INVALID_ARG);
}

LUMOIMGPROC_API LumoUInt LumoImgProc_ClearImageOCRList(LumoOCRMgr mgr) {
    return mgr ? mgr->ClearImageList() : LumoUInt(LUMO_ERR_INVALID_ARG);
}

LUMOIMGPROC_API LumoUInt LumoImgProc_ImageListOCRToFile(LumoOCRMgr mgr, LumoUInt outType,
                                                        const char* outFile,
                                                        LumoOCRProgressFunc progress, void* param) {
    return mgr ? mgr->ImageListOCRToFile(outType, outFile, progress, param)
               : LumoUInt(LUMO_ERR_INVALID_ARG);
}

LUMOIMGPROC_API LumoUInt LumoImgProc_StopOcr(LumoOCRMgr mgr) {
    return mgr ? mgr->StopOcr() : LumoUInt(LUMO_ERR_INVALID_ARG);
}

LUMOIMGPROC_API LumoUInt LumoImgProc_GetMissingOCRData(char* languages, LumoUInt languagesSize,
                                                       char* folder, LumoUInt folderSize) {
    if (!languages || languagesSize == 0 || !folder || folderSize == 0) return LUMO_ERR_INVALID_ARG;
    const std::string data = qarn::ocr::tessdata_folder();
    const std::string missing =
        qarn::base::missing_tessdata_languages(data, "osd+" + qarn::ocr::text_languages());
    if (missing.size() >= languagesSize || data.size() >= folderSize) return LUMO_ERR_INVALID_ARG;
    std::memcpy(languages, missing.c_str(), missing.size() + 1);
    std::memcpy(folder, data.c_str(), data.size() + 1);
    return LUMO_OK;
}

LUMOIMGPROC_API LumoUInt LumoImgProc_GetOCRRetBlockCount(LumoOCRRet result, LumoUInt* count) {
    if (!result || !count) return LUMO_ERR_INVALID_ARG;
    *count = LumoUInt(result->blocks.size());
    return LUMO_OK;
}

LUMOIMGPROC_API LumoUInt LumoImgProc_GetOCRRetBlockText(LumoOCRRet result, LumoUInt index,
                                                        const char** text) {
    if (!result || !text || index >= result->blocks.size()) return LUMO_ERR_INVALID_ARG;
    *text = result->blocks[index].c_str();
    return LUMO_OK;
}

LUMOIMGPROC_API LumoUInt LumoImgProc_DestroyOCRRet(LumoOCRRet result) {
    if (!result) return LUMO_ERR_INVALID_ARG;
    delete result;
    return LUMO_OK;
}
