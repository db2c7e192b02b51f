// Measurement of a correction image: the left half shows the front of the chart, the right
// half the back. The measured methods read every column-channel at the two anchor stripes and
// the level of every stripe; the static method reads a white sheet on a dark background.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "imgproc/pipeline/correction_levels.h"

namespace qarn {

// 0, -2 when the front stripes cannot be located, -6 when the back ones cannot, -7 when the
// level file could not be written. The level file is written when `path` is not empty.
int computLUT_DoubleSide(const cv::Mat& image, const std::string& path, correction_levels& levels,
                         curve_points& points);
// One side (0 front, 1 back): 0, or -2 when its stripes cannot be located.
int measure_side(const cv::Mat& side, correction_levels& levels, curve_points& points, int side_no);
// Dark and white values of every column-channel, then the level file; false when the image is
// too small to hold both or the file could not be written.
bool measure_static_levels(const cv::Mat& image, const std::string& path, correction_levels& levels,
                           curve_points& points);

}  // namespace qarn
