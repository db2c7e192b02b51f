// Brightness, contrast and gamma through one 256-entry table applied to every channel.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyAdjustColors : public CImageApply {
public:
    // Brightness is kept to -255 .. 255, contrast to -127 .. 127, gamma to 0.1 .. 5.
    CImageApplyAdjustColors(int32_t brightness, int32_t contrast, float gamma);
    void apply(cv::Mat& image, int side) override;

    int32_t brightness() const { return brightness_; }
    int32_t contrast() const { return contrast_; }
    float gamma() const { return gamma_; }
    uint8_t level(uint8_t in) const { return table_.at<uint8_t>(0, in); }

private:
    int32_t brightness_;
    int32_t contrast_;
    float gamma_;
    cv::Mat table_;
};

}  // namespace qarn
