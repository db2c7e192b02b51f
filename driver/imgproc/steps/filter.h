// Sharpening, blurring and moire removal.
#pragma once

#include <cstdint>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyFilter : public CImageApply {
public:
    enum kind_t {
        sharpen = 1,
        sharpen_more = 2,
        blur = 3,
        blur_more = 4,
        remove_moire = 5,
        gaussian = 6,
        soft_sharpen = 7
    };

    CImageApplyFilter(int32_t kind, int32_t strength);
    // Front and back: image 0 as side 0, image 1 as side 1 when two-sided.
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    // Kinds outside 1 .. 7 leave the page as it is.
    void apply(cv::Mat& image, int side) override;

private:
    int32_t kind_;
    float kernel_size_;
    double strength_;
};

}  // namespace qarn
