// A pipeline under test with the settings of a colour duplex scan, and the driver's log lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imgproc/pipeline/imgproc.h"
#include "test_support/log_capture.h"

namespace qarn::test {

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

}  // namespace qarn::test
