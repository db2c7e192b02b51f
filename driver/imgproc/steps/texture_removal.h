// Removes the dot pattern of printed halftones in the frequency domain: the screen's isolated
// spectral peaks are suppressed and the plane transformed back.
#pragma once

#include <cstdint>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyTextureRemoval : public CImageApply {
public:
    CImageApplyTextureRemoval();
    // Every plane of the page on its own; the page keeps its size and channels.
    void apply(cv::Mat& image, int side) override;
    // One 8-bit plane replaced by its filtered version of the same size.
    void remove_texture_plane(cv::Mat& plane) const;

private:
    int32_t dilation_size_;
    int32_t erosion_size_;
};

}  // namespace qarn
