// The driver's log lines while the object lives; the sink before it comes back afterwards.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/util/driver_log.h"

namespace qarn::test {

class log_capture {
public:
    log_capture();
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    bool contains(log_level level, const std::string& text) const;
    // Waits (real time, up to `limit_ms`) until a line containing `text` was logged.
    bool wait_for(const std::string& text, int limit_ms);

private:
    bool has_locked(const std::string& text) const;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::pair<log_level, std::string>> lines_;
    driver_log_sink previous_;
};

}  // namespace qarn::test
