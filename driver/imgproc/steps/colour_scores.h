// The colour scores of the test patterns: whether the coloured parts of a scanned pattern came
// out red, green and blue. A score adds 1 for red, 2 for green and 4 for blue; the pattern tests
// want 7. The image (8-bit BGR) is never changed; a one-channel image scores 0. OpenCV errors,
// such as a region reaching outside the image, are thrown to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace qarn {

enum colour_score_bits : int32_t { colour_red = 1, colour_green = 2, colour_blue = 4 };

// Where each colour may sit in the measured list, and the green hue range.
enum class colour_layout {
    patches,  // red, green, blue at 0, 1, 2
    bars,     // red and blue at 0 or 2, green at 1, a wider green
};

// The score of three measured colours (R, G, B, each 0..255) in list order.
int32_t score_colour_list(const std::array<cv::Scalar, 3>& rgb, colour_layout layout);

// The four squares of the line pattern sorted top to bottom: red is measured in the bottom one,
// green in the third and blue in the second.
int32_t score_colour_patches(const cv::Mat& image, const std::vector<cv::RotatedRect>& squares);
// The three bars sorted top to bottom (red at the top, or at the bottom when the sheet lies
// upside down), or an empty list to search the whole image for the three colours.
int32_t score_colour_bars(const cv::Mat& image, const std::vector<cv::RotatedRect>& bars);

}  // namespace qarn
