// The in-process Tesseract engine (engine type 2). Two engine objects: one with the "osd" data in
// orientation-detection mode for text direction, made at Init; one in automatic page
// segmentation with the text languages for text and documents, made on first text use.
#pragma once

#include <memory>
#include <string>

#include "QarnImgFmt.h"
#include "QarnImgProc.h"

namespace tesseract {
class TessBaseAPI;
}

namespace qarn::ocr {

// StopOcr of the in-process engines: a recognition cannot be stopped.
class LumoOCRUnstoppable : public LumoOCRBase {
public:
    LumoUInt StopOcr() override { return LUMO_ERR_NOT_SUPPORTED; }
};

class LumoOCRTesseract final : public LumoOCRUnstoppable {
public:
    LumoOCRTesseract();
    ~LumoOCRTesseract() override;
    LumoOCRTesseract(const LumoOCRTesseract&) = delete;
    LumoOCRTesseract& operator=(const LumoOCRTesseract&) = delete;

    LumoUInt Init() override;
    LumoUInt Deinit() override;
    LumoUInt ImageOCR(LumoImage image, LumoOCRRet* result) override;
    LumoUInt ImageOCRToFile(LumoImage image, LumoUInt outType, const char* outFile) override;
    LumoUInt ImageTextDirectOCR(LumoImage image, LumoUInt* direction) override;
    LumoUInt AddToImageList(LumoImage image) override;
    LumoUInt ClearImageList() override;
    LumoUInt ImageListOCRToFile(LumoUInt outType, const char* outFile, LumoOCRProgressFunc progress,
                                void* param) override;

    // Renders every page of the image file into one document of type 3 (text), 4 (PDF with
    // the image and invisible text) or 5 (OFD with the image and an invisible text layer) at
    // exactly the output name; 7 for another type, 0x3003 when rendering or the final move fails
    // (nothing is left behind then).
    LumoUInt TesseractOcrToFile(const char* input, LumoUInt outType, const char* outFile);

private:
    class engine;
    LumoUInt text_engine(engine** out);
    bool write_ofd(engine& text, const char* input, const std::string& output);

    std::unique_ptr<engine> direction_;
    std::unique_ptr<engine> text_;
    std::string data_path_;
    std::string list_path_;
    LumoTiffWriter list_writer_ = nullptr;
};

}  // namespace qarn::ocr
