// One 256-entry table applied to every byte of an 8-bit image in place, as
// cv::LUT(image, table, image) with a one-channel table does; 64 bytes a step where the
// processor has byte permutes.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

namespace qarn {

// `table` holds 256 levels (a 1 x 256 CV_8UC1 matrix). Images of other depths go to cv::LUT.
void apply_byte_table(cv::Mat& image, const cv::Mat& table);

}  // namespace qarn
