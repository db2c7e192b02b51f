// Whether a scanned image shows a test pattern, intact and in the right colours: the line
// pattern (four squares stacked top to bottom, each holding four marks) and the integrity
// pattern (three long colour bars and two large shapes each holding four marks). Both need the
// shapes and a colour score of 7, so only 8-bit BGR images can pass. The image is not changed.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

// A colour image is binarised at `level` with the OpenCV threshold `type`; a grey one always
// with Otsu's level.
bool check_line_pattern(const cv::Mat& image, double min_mark_area, int32_t level, int32_t type);
bool check_image_integrity(const cv::Mat& image, double min_mark_area);

// The shape halves of the tests, on the contours of the binarised image; both write the colour
// score of the image.
bool verify_square_pattern(const cv::Mat& image, const contour_list& contours,
                           const contour_hierarchy& hierarchy, cv::Size size, double min_mark_area,
                           int32_t& colour_score);
bool verify_bar_pattern(const cv::Mat& image, const contour_list& contours,
                        const contour_hierarchy& hierarchy, cv::Size size, double min_mark_area,
                        int32_t& colour_score);

}  // namespace qarn
