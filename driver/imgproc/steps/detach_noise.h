// Removes small dark specks from a black-and-white or grey page.
#pragma once

#include <cstdint>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyDetachNoise : public CImageApply {
public:
    // Specks whose bounding box is at most `noise_size` pixels each way are painted white.
    explicit CImageApplyDetachNoise(int32_t noise_size);
    // One-channel pages only.
    void apply(cv::Mat& image, int side) override;

private:
    int32_t noise_size_;
};

}  // namespace qarn
