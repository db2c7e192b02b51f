#include "api/util/driver_status.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_reporter_mutex;
std::shared_ptr<custom_text_reporter> g_reporter;

}  // namespace

custom_text_reporter set_custom_text_reporter(custom_text_reporter reporter) {
    auto next = reporter ? std::make_shared<custom_text_reporter>(std::move(reporter)) : nullptr;
    std::lock_guard<std::mutex> lock(g_reporter_mutex);
    custom_text_reporter previous = g_reporter ? *g_reporter : custom_text_reporter();
    g_reporter = std::move(next);
    return previous;
}

void report_custom_error_text(uint32_t code, const std::string& text) {
    std::shared_ptr<custom_text_reporter> reporter;
    {
        std::lock_guard<std::mutex> lock(g_reporter_mutex);
        reporter = g_reporter;
    }
    if (reporter) (*reporter)(code, text);
}
