// The Pellam OCR SDK (engine type 1), a library loaded at run time from the "PellamPath"
// setting. The SDK works on image files: every image goes to a temporary file first.
#pragma once

#include <string>
#include <vector>

#include "QarnImgProc.h"
#include "ocr_tesseract.h"

namespace qarn::ocr {

// The SDK's output code of an output type 1 to 5 (rtf 2, xls 5, txt 100, pdf 0, ofd 300);
// -1 for the types it lacks.
int pellam_output_code(LumoUInt outType);

class LumoOCRPellam final : public LumoOCRUnstoppable {
public:
    LumoOCRPellam() = default;
    ~LumoOCRPellam() override;
    LumoOCRPellam(const LumoOCRPellam&) = delete;
    LumoOCRPellam& operator=(const LumoOCRPellam&) = delete;

    LumoUInt Init() override;
    LumoUInt Deinit() override;
    LumoUInt ImageOCR(LumoImage image, LumoOCRRet* result) override;
    LumoUInt ImageOCRToFile(LumoImage image, LumoUInt outType, const char* outFile) override;
    LumoUInt ImageTextDirectOCR(LumoImage image, LumoUInt* direction) override;
    LumoUInt AddToImageList(LumoImage image) override;
    LumoUInt ClearImageList() override;
    LumoUInt ImageListOCRToFile(LumoUInt outType, const char* outFile, LumoOCRProgressFunc progress,
                                void* param) override;

private:
    // The SDK function of that name, or null when it is missing.
    template <class Function>
    Function sdk(const char* name);

    LumoDll library_ = nullptr;
    void* handle_ = nullptr;
    std::vector<std::string> images_;
};

}  // namespace qarn::ocr
