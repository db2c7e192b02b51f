// The OCR service the text-direction step asks which way up a page is. The pipeline works
// without one: when no engine can be created, pages are left as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>

namespace qarn {

class text_direction_ocr {
public:
    virtual ~text_direction_ocr() = default;
    // 1 upright, 2 (the engine's 270 degrees), 3 (90 degrees), 4 (180 degrees); 0 when the
    // engine found nothing or failed.
    virtual int32_t detect_direction(const cv::Mat& image) = 0;
};

// Makes an engine of the given type (2: the in-process Tesseract engine) or null when none is
// available.
using text_direction_ocr_factory = std::function<std::unique_ptr<text_direction_ocr>(int engine)>;

// Installs the factory the pipelines create their engines with; an empty factory means no
// engine. Returns the previous one. Until one is installed, the pipelines ask the OCR library for
// a manager of the engine type (library_text_direction_ocr_factory).
text_direction_ocr_factory set_text_direction_ocr_factory(text_direction_ocr_factory factory);
text_direction_ocr_factory library_text_direction_ocr_factory();
std::unique_ptr<text_direction_ocr> create_text_direction_ocr(int engine);

constexpr int text_direction_engine_tesseract = 2;

}  // namespace qarn
