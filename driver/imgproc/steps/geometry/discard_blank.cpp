/*
 * Decides whether a page is blank and releases it if so. The test works on a reduced, blurred
 * copy: it takes the dominant level of each channel, finds the paper's rectangle by threshold, and
 * checks the darkest and brightest level inside it against the dominant one.
 */
#include "imgproc/steps/geometry/discard_blank.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

CImageApplyDiscardBlank::CImageApplyDiscardBlank(double threshold, int32_t margin, double deviation,
                                                 double mean_threshold, int32_t blur_size)
    : threshold_(threshold),
      margin_(margin),
      deviation_(deviation),
      mean_threshold_(mean_threshold),
      blur_size_(blur_size) {}

void CImageApplyDiscardBlank::apply(cv::Mat& image, int) {
    if (is_blank_image(image, threshold_, margin_, deviation_, mean_threshold_, blur_size_))
        image.release();
}

// Halving stops once either side is at most 500. For 2480 x 3508 the width reaches 620 at 0.25 and
// 310 at 0.125, so 0.125 is returned.
double CImageApplyDiscardBlank::test_scale(const cv::Size& size) {
    double f = 1.0;
    if (size.width <= 500) return f;
    for (;;) {
        if (size.height * f <= 500) break;
        f /= 2;
        if (size.width * f <= 500) break;
    }
    return f;
}

bool CImageApplyDiscardBlank::is_blank_image(const cv::Mat& image, double threshold, int margin,
                                             double deviation, double mean_threshold,
                                             int blur_size) {
    if (image.empty()) return true;
    const double f = test_scale(image.size());
    cv::Mat small;
    // The blur below writes in place, so even an unreduced image is copied.
    if (f == 1.0)
        small = image.clone();
    else
        cv::resize(image, small, cv::Size(), f, f, cv::INTER_LINEAR);
    if (blur_size > 0) cv::blur(small, small, cv::Size(blur_size, blur_size));

    const cv::Scalar modes = histogram_scalar(small, cv::Mat(), 20);
    // Colour pages are judged on the sum of the channels: levels 100, 200 and 210 just pass a mean
    // threshold of 170.
    if (small.channels() == 3 && 3 * mean_threshold > modes[0] + modes[1] + modes[2]) return false;
    if (small.channels() == 1 && mean_threshold > modes[0]) return false;

    cv::Mat grey;
    if (small.channels() == 3)
        cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    else
        grey = small;
    cv::Mat paper;
    cv::threshold(grey, paper, threshold, 255, cv::THRESH_BINARY);
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(paper, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    point_list points;
    for (const point_list& contour : contours)
        points.insert(points.end(), contour.begin(), contour.end());
    cv::RotatedRect rect = min_area_rect(points);
    // The margin comes off both sides and is scaled to the copy: 40 at 0.125 takes 10 from each
    // dimension.
    rect.size.width -= float(2 * margin * f);
    rect.size.height -= float(2 * margin * f);

    cv::Point2f corners[4];
    rect.points(corners);
    point_list polygon;
    for (const cv::Point2f& c : corners)
        polygon.emplace_back(int(std::lround(c.x)), int(std::lround(c.y)));
    cv::Mat mask = cv::Mat::zeros(small.size(), CV_8UC1);
    fill_polys(mask, {polygon}, cv::Scalar(255));

    // Checking the two extremes covers all levels between them. With mode 240 and deviation 20, a
    // darkest level of 221 passes and 220 fails.
    const auto passes = [&](const cv::Mat& channel, double mode) {
        double low = 0, high = 0;
        cv::minMaxLoc(channel, &low, &high, nullptr, nullptr, mask);
        return deviation > std::abs(high - mode) && deviation > std::abs(low - mode);
    };
    if (small.channels() == 3) {
        std::vector<cv::Mat> planes;
        cv::split(small, planes);
        // One failing channel is enough to keep the page.
        for (int c = 0; c < 3; ++c)
            if (!passes(planes[size_t(c)], modes[c])) return false;
        return true;
    }
    return passes(small, modes[0]);
}

}  // namespace qarn
