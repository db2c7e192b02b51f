#include "api/util/driver_log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace qarn {

namespace {

// Lines are handed to the sink under a shared hold: once set_driver_log_sink returns, no call
// of the sink it replaced is still running (its owner may go away then).
std::shared_mutex g_sink_mutex;
std::shared_ptr<driver_log_sink> g_sink;

}  // namespace

driver_log_sink set_driver_log_sink(driver_log_sink sink) {
    auto next = sink ? std::make_shared<driver_log_sink>(std::move(sink)) : nullptr;
    std::unique_lock<std::shared_mutex> lock(g_sink_mutex);
    driver_log_sink previous = g_sink ? *g_sink : driver_log_sink();
    g_sink = std::move(next);
    return previous;
}

void driver_log(log_level level, const char* format, ...) {
    std::shared_lock<std::shared_mutex> lock(g_sink_mutex);
    const std::shared_ptr<driver_log_sink>& sink = g_sink;
    if (!sink) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(&line[0], line.size() + 1, format, args);
    va_end(args);
    (*sink)(level, line);
}

}  // namespace qarn
