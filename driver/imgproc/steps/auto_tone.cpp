/*
 * Evens out the tones of 8-bit pages in place, either tile by tile with limited contrast or over
 * the whole histogram. Empty pages and other depths pass through unchanged.
 */
#include "imgproc/steps/auto_tone.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace qarn {

CImageApplyAutoBrightness::CImageApplyAutoBrightness(double clip_limit, const cv::Size& tile_grid)
    : clip_limit_(clip_limit), tile_grid_(tile_grid) {}

void CImageApplyAutoBrightness::apply(cv::Mat& image, int) {
    if (image.empty() || image.depth() != CV_8U) return;
    const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(clip_limit_, tile_grid_);
    if (image.channels() == 3) {
        cv::Mat hsv;
        cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
        std::vector<cv::Mat> planes;
        cv::split(hsv, planes);
        // Plane 2 is the value channel; equalising it alone leaves the hue and saturation planes
        // as they were.
        clahe->apply(planes[2], planes[2]);
        cv::merge(planes, hsv);
        cv::cvtColor(hsv, image, cv::COLOR_HSV2BGR);
    } else if (image.channels() == 1) {
        clahe->apply(image, image);
    }
}

void CImageApplyAutoContrast::apply(cv::Mat& image, int) {
    if (image.empty() || image.depth() != CV_8U) return;
    if (image.channels() == 1) {
        cv::equalizeHist(image, image);
        return;
    }
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    // Each channel gets its own histogram, so the balance between channels, and with it the
    // colour, can shift.
    for (cv::Mat& plane : planes)
        if (!plane.empty()) cv::equalizeHist(plane, plane);
    cv::merge(planes, image);
}

}  // namespace qarn
