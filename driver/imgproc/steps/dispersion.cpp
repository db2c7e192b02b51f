/*
 * Splits a colour page, filters each channel vertically with its own kernel and merges the planes
 * back, so a pixel mixes its row with those above and below.
 */
#include "imgproc/steps/dispersion.h"

#include <opencv2/imgproc.hpp>

namespace qarn {

CImageApplyDispersion::CImageApplyDispersion(float weight_blue, float weight_green,
                                             float weight_red, float d) {
    const float weights[3] = {weight_blue, weight_green, weight_red};
    for (int c = 0; c < 3; ++c) {
        kernels_[c] = cv::Mat(3, 1, CV_32F);
        kernels_[c].at<float>(0, 0) = weights[c];
        // The entries sum to 1, which preserves flat areas: w 0.25 and d 0.125 give 0.25, 0.875,
        // -0.125.
        kernels_[c].at<float>(1, 0) = 1.0f + d - weights[c];
        kernels_[c].at<float>(2, 0) = -d;
    }
}

void CImageApplyDispersion::apply_sides(std::vector<cv::Mat>&, bool) {}

void CImageApplyDispersion::apply(cv::Mat& image, int) {
    if (image.empty() || image.channels() != 3) return;
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    for (int c = 0; c < 3; ++c) cv::filter2D(planes[size_t(c)], planes[size_t(c)], -1, kernels_[c]);
    cv::merge(planes, image);
}

}  // namespace qarn
