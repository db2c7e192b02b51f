/*
 * Fades a colour page's background by adding one offset to the pixels near its dominant level. The
 * level is measured on a small copy, but the range test and the addition run on the full page in
 * place. The class only stores the three settings and passes them to fade_background for each
 * image.
 */
#include "imgproc/steps/fade_background.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

void fade_background(cv::Mat& image, int32_t threshold, int32_t offset, int32_t range) {
    if (image.empty() || image.channels() != 3) return;
    cv::Mat small;
    cv::resize(image, small, cv::Size(200, 200), 0, 0, cv::INTER_LINEAR);
    cv::Mat grey, mask;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, mask, threshold, 255, cv::THRESH_BINARY);
    // The mask leaves darker pixels such as print out of the measurement.
    const cv::Scalar background = histogram_scalar(small, mask, std::clamp(threshold, 0, 255));
    cv::Scalar low, high;
    for (int c = 0; c < 3; ++c) {
        // A background of 240 with range 20 selects 220 to 255, the upper end being clamped.
        low[c] = std::max(0, int(background[c]) - range);
        high[c] = std::min(255, int(background[c]) + range);
    }
    cv::Mat pixels;
    cv::inRange(image, low, high, pixels);
    cv::add(image, cv::Scalar::all(offset), image, pixels);
}

CImageApplyFadeBackGroudColor::CImageApplyFadeBackGroudColor(int32_t threshold, int32_t offset,
                                                             int32_t range)
    : threshold_(threshold), offset_(offset), range_(range) {}

void CImageApplyFadeBackGroudColor::apply_sides(std::vector<cv::Mat>& images, bool) {
    apply_counted_sides(images);
}

void CImageApplyFadeBackGroudColor::apply(cv::Mat& image, int) {
    fade_background(image, threshold_, offset_, range_);
}

}  // namespace qarn
