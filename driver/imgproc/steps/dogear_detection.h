// Finds a folded or torn corner: a corner of the sheet's minimum-area rectangle lying well
// outside the sheet's outline. The image is not changed; the pipeline reads the result.
#pragma once

#include <cstdint>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyDogEarDetection : public CImageApply {
public:
    enum result_t { none = 0, dog_ear = 1, runs_off_image = 2 };

    CImageApplyDogEarDetection(double threshold, double zoom_x, double zoom_y,
                               double dog_ear_distance, double overflow_distance);
    // The list form does nothing: the pipeline checks every image on its own.
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    void apply(cv::Mat& image, int side) override;
    int32_t result() const { return result_; }

private:
    double threshold_;
    double zoom_x_;
    double zoom_y_;
    double dog_ear_distance_;
    double overflow_distance_;
    int32_t result_ = none;
};

}  // namespace qarn
