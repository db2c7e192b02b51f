// PNG images from devices into working images through libpng, with its messages in the driver's
// log: the pixels OpenCV's decoder gives (B, G, R or grey, 8 bits), never a line on standard
// error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>

namespace qarn {

// True when the bytes start with the PNG signature.
bool looks_like_png(const uint8_t* data, size_t size);

// CV_8UC3 (B, G, R) when `colour`, else CV_8UC1; empty when libpng gives up (its reason is in
// the log) or the image has more pixels than a side may have.
cv::Mat decode_png(const uint8_t* data, size_t size, bool colour);

}  // namespace qarn
