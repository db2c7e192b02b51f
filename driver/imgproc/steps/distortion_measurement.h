// The distortion test on a test-chart scan: one side of the sheet carries a large dark frame
// whose width-to-height ratio is the distortion value, the other a dark area covering nearly the
// whole page, whose column profile shows whether the image shakes. Stateless; every unusable
// chart ends in `is_failed`, OpenCV errors on malformed images are thrown.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <utility>
#include <vector>

namespace qarn {

struct distortion_result {
    double frame_width = 0;  // bounding box of the frame minus 2 pixels
    double frame_height = 0;
    double distortion_value = 0;  // frame_width / frame_height
    uint8_t is_shaking = 0;
    uint8_t is_failed = 0;
    // One entry per step found: the three columns that rose above the column before them.
    std::vector<std::vector<int32_t>> shaking_columns;
};

// The decoded images of one sheet, front first; exactly two are measured.
void measure_distortion(const std::vector<cv::Mat>& images, distortion_result& result, int dpi);
// The frame ratio; `convert` when the image may still be in colour (otherwise it must be grey).
void find_chart_marks(const cv::Mat& image, distortion_result& result, bool convert);
// The shaking check on a one-channel grey image.
void find_chart_polygons(const cv::Mat& grey, distortion_result& result, int dpi);

// The steps of a column profile ((dark pixels, column) from left to right): a group for every
// column whose next three columns all hold more than `threshold` dark pixels more than it.
std::vector<std::vector<int32_t>> find_shaking_steps(
    const std::vector<std::pair<int32_t, int32_t>>& profile, double threshold);

}  // namespace qarn
