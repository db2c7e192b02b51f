// The OCR vendor's engine (engine type 3), which runs only inside the OcrHost program: one host
// child per recognition, images handed over as temporary JPEG files named in a list file.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "QarnImgProc.h"

namespace qarn::ocr {

// The format name of mode 2 for an output type (rtf is made as a doc document); null for 0 and
// types above 10.
const char* host_format_name(LumoUInt outType);

class LumoOCRYunmai final : public LumoOCRBase {
public:
    LumoOCRYunmai() = default;
    ~LumoOCRYunmai() override;
    LumoOCRYunmai(const LumoOCRYunmai&) = delete;
    LumoOCRYunmai& operator=(const LumoOCRYunmai&) = delete;

    LumoUInt Init() override;
    LumoUInt Deinit() override;
    LumoUInt ImageOCR(LumoImage image, LumoOCRRet* result) override;
    LumoUInt ImageOCRToFile(LumoImage image, LumoUInt outType, const char* outFile) override;
    LumoUInt ImageTextDirectOCR(LumoImage image, LumoUInt* direction) override;
    LumoUInt AddToImageList(LumoImage image) override;
    LumoUInt ClearImageList() override;
    LumoUInt ImageListOCRToFile(LumoUInt outType, const char* outFile, LumoOCRProgressFunc progress,
                                void* param) override;
    LumoUInt StopOcr() override;

    // The three runs (modes 1, 2 and 3): 0 when the host exited with 0, else 0x3003.
    LumoUInt YunmaiOcr(const std::string& list, LumoOCRProgressFunc progress, void* param,
                       std::string* text);
    LumoUInt YunmaiOcrToFile(const std::string& list, LumoOCRProgressFunc progress, void* param,
                             const std::string& output, const char* format);
    LumoUInt YunmaiGetAngle(const std::string& list, LumoOCRProgressFunc progress, void* param,
                            int* angle);

private:
    LumoUInt run(int mode, const std::string& list, LumoOCRProgressFunc progress, void* param,
                 const std::string& output, const std::string& format, std::string* text,
                 int* angle);
    // One image as a temporary JPEG and a list file naming it; both deleted by the caller.
    LumoUInt single_image(LumoImage image, const char* operation, std::string* jpeg,
                          std::string* list);

    std::string host_;
    std::vector<std::string> images_;
    std::atomic<int> cancel_{0};
};

}  // namespace qarn::ocr
