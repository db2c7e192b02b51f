/*
 * Maps 8-bit pages through a tone table that the constructor copies, so the caller's buffer is not
 * needed afterwards.
 */
#include "imgproc/steps/custom_gamma.h"

#include <cstring>

namespace qarn {

CImageApplyCustomGamma::CImageApplyCustomGamma(const uint8_t* table, int32_t length)
    : skip_(table == nullptr) {
    // Both tables start as the identity, so setting one leaves pages of the other kind unchanged.
    for (int i = 0; i < 256; ++i) {
        grey_[size_t(i)] = uint8_t(i);
        for (int c = 0; c < 3; ++c) colour_[size_t(3 * i + c)] = uint8_t(i);
    }
    if (!table) return;
    if (length == 256)
        std::memcpy(grey_.data(), table, grey_.size());
    else
        std::memcpy(colour_.data(), table, colour_.size());
}

void CImageApplyCustomGamma::apply(cv::Mat& image, int) {
    if (skip_ || image.empty() || image.depth() != CV_8U) return;
    if (image.channels() == 3) {
        // The header wraps the member array without copying it.
        const cv::Mat lut(1, 256, CV_8UC3, colour_.data());
        cv::LUT(image, lut, image);
    } else if (image.channels() == 1) {
        const cv::Mat lut(1, 256, CV_8UC1, grey_.data());
        cv::LUT(image, lut, image);
    }
}

}  // namespace qarn
