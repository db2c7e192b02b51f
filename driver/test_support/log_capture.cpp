/*
 * Collects the driver's log lines under a mutex, so that a test can search them or wait for one
 * that another thread logs. The constructor installs a sink and keeps the displaced one for the
 * destructor.
 */
#include "test_support/log_capture.h"

#include <chrono>

namespace qarn::test {

log_capture::log_capture() {
    previous_ = set_driver_log_sink([this](log_level level, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(level, line);
        cv_.notify_all();
    });
}

log_capture::~log_capture() { set_driver_log_sink(previous_); }

std::vector<std::string> log_capture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.second);
    return out;
}

// The caller must hold mutex_; it is not recursive, so this can't lock it again.
bool log_capture::has_locked(const std::string& text) const {
    for (const auto& l : lines_)
        if (l.second.find(text) != std::string::npos) return true;
    return false;
}

bool log_capture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return has_locked(text);
}

bool log_capture::contains(log_level level, const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : lines_)
        if (l.first == level && l.second.find(text) != std::string::npos) return true;
    return false;
}

bool log_capture::wait_for(const std::string& text, int limit_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before the first wait, so a line logged earlier counts at once.
    return cv_.wait_for(lock, std::chrono::milliseconds(limit_ms),
                        [&] { return has_locked(text); });
}

}  // namespace qarn::test
