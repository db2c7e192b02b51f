// The deskew's warp: an affine map with bilinear interpolation and a constant border, the
// pixels cv::warpAffine gives with INTER_LINEAR and BORDER_CONSTANT (the same fixed-point
// coordinates and weights). Colour pages of 8 bits go through a kernel that reads the four
// neighbours of eight output pixels at once; other images, and processors without the vector
// instructions it needs, go to cv::warpAffine.
#pragma once

#include <opencv2/core.hpp>

namespace qarn {

// Writes `destination` (created at `size`, with its own allocator if it has one) from `source`
// under the forward map `forward` (2 x 3, source to destination), as
// cv::warpAffine(source, destination, forward, size, INTER_LINEAR, BORDER_CONSTANT, border).
void warp_page(const cv::Mat& source, cv::Mat& destination, const cv::Mat& forward, cv::Size size,
               const cv::Scalar& border);

// True when warp_page takes its own kernel for `source` on this processor.
bool warp_page_has_fast_path(const cv::Mat& source);

}  // namespace qarn
