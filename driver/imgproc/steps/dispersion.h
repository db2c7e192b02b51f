// Correction of the sensor's vertical colour fringing, one 3 x 1 kernel per channel.
#pragma once

#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyDispersion : public CImageApply {
public:
    // A channel of weight w gets the kernel (w, 1 + d - w, -d) from top to bottom.
    CImageApplyDispersion(float weight_blue, float weight_green, float weight_red, float d);
    // The list form leaves the images as they are.
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    // Three-channel pages only.
    void apply(cv::Mat& image, int side) override;

private:
    cv::Mat kernels_[3];
};

}  // namespace qarn
