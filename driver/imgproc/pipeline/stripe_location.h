// Finding the stripes of a correction chart (full-width horizontal stripes, one per reference
// level, top to bottom) in one side's image, and robust patch values inside their masks.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <vector>

namespace qarn {

// Upper edge line at x = 0 and x = cols - 1, then the lower edge line likewise.
using stripe_edges = std::array<double, 4>;

// 0 with one band per stripe (a full-width rectangle and the stripe's mask inside it), or -2
// when the number of stripes found differs from `expected`.
int locate_stripes(const cv::Mat& side, std::vector<cv::Rect>& bands, std::vector<cv::Mat>& masks,
                   int expected);
// The rows between the first and the last row brighter than `threshold`, with 5 rows margin.
cv::Rect find_bright_rows(const cv::Mat& image, int threshold);
// The edges of exactly `expected` stripes; empty otherwise.
std::vector<stripe_edges> find_stripe_edges(const cv::Mat& image, int expected);
// The stripes' rotated rectangles, top to bottom, with gaps filled and missing stripes added at
// the ends up to `expected`, widths and heights scaled.
std::vector<cv::RotatedRect> find_stripe_rects(const cv::Mat& gray, int expected, float width_scale,
                                               float height_scale);
// B, G, R (only the first for other images) of `robust_channel_value`.
std::array<float, 3> patch_value(const cv::Mat& image, float fraction, const cv::Mat& mask);
// The mean of the histogram bins nearest the peak that hold more than `fraction` of the
// pixels under the mask (all pixels when the mask is empty); 0 when there are too few.
float robust_channel_value(const cv::Mat& plane, float fraction, const cv::Mat& mask);

}  // namespace qarn
