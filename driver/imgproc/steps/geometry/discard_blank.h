// Blank-page detection: a page is blank when, inside its paper area pulled in by a margin,
// every blurred level stays within a deviation of the page's dominant level. Blank pages are
// emptied (dropped).
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyDiscardBlank : public CImageApply {
public:
    CImageApplyDiscardBlank(double threshold, int32_t margin, double deviation,
                            double mean_threshold, int32_t blur_size);
    void apply(cv::Mat& image, int side) override;

    // `threshold` separates paper from background; `margin` is in pixels of the given image;
    // `deviation` is exclusive; the dominant level must reach `mean_threshold` per channel.
    static bool is_blank_image(const cv::Mat& image, double threshold, int margin, double deviation,
                               double mean_threshold, int blur_size);
    // The factor the test reduces an image by (a power of one half).
    static double test_scale(const cv::Size& size);

private:
    double threshold_;
    int32_t margin_;
    double deviation_;
    double mean_threshold_;
    int32_t blur_size_;
};

}  // namespace qarn
