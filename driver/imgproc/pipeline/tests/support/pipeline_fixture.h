// A pipeline under test with the settings of a colour duplex scan, and the driver's log lines.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"

class log_capture {
public:
    log_capture() {
        previous_ = set_driver_log_sink([this](log_level level, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(level, line);
        });
    }
    ~log_capture() { set_driver_log_sink(previous_); }
    bool contains(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : lines_)
            if (l.second.find(text) != std::string::npos) return true;
        return false;
    }
    bool contains(log_level level, const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : lines_)
            if (l.first == level && l.second.find(text) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<log_level, std::string>> lines_;
    driver_log_sink previous_;
};

inline image_process_params colour_duplex_params() {
    image_process_params p{};
    p.pixtype = 2;
    p.is_duplex = 1;
    p.filter = 3;
    p.resolution_dst = 200;
    return p;
}

inline pipeline_settings colour_settings() {
    pipeline_settings s{};
    s.eight = 8;
    s.channels = 3;
    s.color_mode = 2;
    return s;
}

// Original-image mode: the step walk runs no step, so a sheet shows what the spine alone does.
inline pipeline_settings original_colour_settings() {
    pipeline_settings s = colour_settings();
    s.original_image = 1;
    return s;
}
