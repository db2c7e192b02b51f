// Removes straight ruled lines: long thin dark structures found by morphology are painted
// over with the page colour.
#pragma once

#include <cstdint>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyLineRemoval : public CImageApply {
public:
    enum direction_t { horizontal = 0, vertical = 1, both = 2 };

    CImageApplyLineRemoval(int32_t direction, int32_t minimum_length, int32_t element_length,
                           int32_t thickness);
    // The list form does nothing: callers pass every image to the one-image form.
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    void apply(cv::Mat& image, int side) override;

private:
    int32_t direction_;
    int32_t minimum_length_;
    int32_t element_length_;
    int32_t thickness_;
};

}  // namespace qarn
