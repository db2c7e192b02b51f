// Folded output: the front and back of a sheet joined into one image.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyConcatenation : public CImageApply {
public:
    enum direction_t { side_by_side = 0, one_above_other = 1, by_shape = 2 };

    CImageApplyConcatenation(int32_t direction, const cv::Scalar& background);
    // The first two images become one; a lone image is dropped (the list is emptied).
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    // One image alone cannot be joined.
    void apply(cv::Mat& image, int side) override;

private:
    int32_t direction_;
    cv::Scalar background_;
};

}  // namespace qarn
