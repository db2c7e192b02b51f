/*
 * Judges a side by the most saturated pixel of a shrunken copy and turns a side without colour
 * into one-channel grey in place. apply leaves its verdict in last_result_, and apply_sides
 * appends that member once per side, so a skipped side repeats the verdict before it.
 */
#include "imgproc/steps/color_recognition.h"

#include <opencv2/imgproc.hpp>

namespace qarn {

bool is_colour_image(const cv::Mat& image, int saturation_limit) {
    if (image.empty() || image.channels() != 3 || image.depth() != CV_8U) return false;
    cv::Mat small, hsv;
    // Area averaging blends an isolated coloured pixel of a large scan into its neighbours, so it
    // hardly lifts the maximum.
    cv::resize(image, small, cv::Size(200, 200), 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, hsv, cv::COLOR_BGR2HSV_FULL);
    cv::Mat saturation;
    cv::extractChannel(hsv, saturation, 1);
    double highest = 0;
    cv::minMaxLoc(saturation, nullptr, &highest);
    return highest > saturation_limit;
}

CImageApplyColorRecognition::CImageApplyColorRecognition(int32_t mode) : mode_(mode) {}

void CImageApplyColorRecognition::apply(cv::Mat& image, int) {
    if (image.channels() != 3) {
        last_result_ = not_colour;
        return;
    }
    last_result_ = is_colour_image(image, 30) ? colour : not_colour;
    if (last_result_ == not_colour) cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
}

void CImageApplyColorRecognition::apply_sides(std::vector<cv::Mat>& images, bool two_sided) {
    results_.clear();
    if (images.empty()) return;
    if (!images[0].empty()) apply(images[0], 0);
    results_.push_back(last_result_);
    if (two_sided && images.size() > 1 && !images[1].empty()) apply(images[1], 1);
    results_.push_back(last_result_);
}

}  // namespace qarn
