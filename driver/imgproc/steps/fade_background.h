// Pushes the paper background of a colour page towards white.
#pragma once

#include <cstdint>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

// The background level is found on a 200 x 200 copy at `threshold` and above; every pixel
// within `range` of it in each channel gets `offset` added (saturating). Colour pages only.
void fade_background(cv::Mat& image, int32_t threshold, int32_t offset, int32_t range);

class CImageApplyFadeBackGroudColor : public CImageApply {
public:
    CImageApplyFadeBackGroudColor(int32_t threshold, int32_t offset, int32_t range);
    // Every non-empty image, sides counted.
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    void apply(cv::Mat& image, int side) override;

private:
    int32_t threshold_;
    int32_t offset_;
    int32_t range_;
};

}  // namespace qarn
