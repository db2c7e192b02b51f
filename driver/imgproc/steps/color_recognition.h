// Decides for each page of a sheet whether it is in colour; pages without colour become grey.
#pragma once

#include <cstdint>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

// True when the most saturated pixel of a 200 x 200 copy exceeds `saturation_limit`; an image
// without three channels is never in colour.
bool is_colour_image(const cv::Mat& image, int saturation_limit);

class CImageApplyColorRecognition : public CImageApply {
public:
    enum result_t { colour = 0, not_colour = 1 };

    explicit CImageApplyColorRecognition(int32_t mode);
    // Front, then the back when two-sided; the results of both sides (the front's twice
    // when one-sided) in results().
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    void apply(cv::Mat& image, int side) override;

    int32_t last_result() const { return last_result_; }
    int32_t mode() const { return mode_; }
    const std::vector<int32_t>& results() const { return results_; }

private:
    int32_t last_result_ = colour;
    std::vector<int32_t> results_;
    int32_t mode_;
};

}  // namespace qarn
