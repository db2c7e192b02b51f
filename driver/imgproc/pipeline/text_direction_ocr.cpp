#include "imgproc/pipeline/text_direction_ocr.h"

#include <mutex>

namespace qarn {

namespace {

std::mutex g_factory_mutex;
text_direction_ocr_factory g_factory;

}  // namespace

text_direction_ocr_factory set_text_direction_ocr_factory(text_direction_ocr_factory factory) {
    std::lock_guard<std::mutex> lock(g_factory_mutex);
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<text_direction_ocr> create_text_direction_ocr(int engine) {
    text_direction_ocr_factory factory;
    {
        std::lock_guard<std::mutex> lock(g_factory_mutex);
        factory = g_factory;
    }
    return factory ? factory(engine) : nullptr;
}

}  // namespace qarn
