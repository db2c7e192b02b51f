/*
 * Finds ruled lines on an inverted black and white copy of the page and paints their outlines,
 * filled, on the page itself. Each wanted direction is searched separately in the same copy, and
 * the results are drawn together at the end.
 */
#include "imgproc/steps/line_removal.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

namespace {

// Long thin structures along one axis of the inverted binary `lines`.
contour_list find_lines(const cv::Mat& lines, bool horizontal, int element_length, int thickness,
                        int minimum_length) {
    // OpenCV rejects structuring elements with a side below 1.
    const int e = std::max(1, element_length), t = std::max(1, thickness);
    cv::Mat found;
    // Only runs of at least `e` pixels along the axis survive, each shortened by e - 1: with e =
    // 40, a run of 100 leaves 61 and a letter stroke of 30 vanishes.
    cv::erode(
        lines, found,
        cv::getStructuringElement(cv::MORPH_RECT, horizontal ? cv::Size(e, 1) : cv::Size(1, e)),
        cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::dilate(found, found, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(t, t)),
               cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    contour_list contours, kept;
    contour_hierarchy hierarchy;
    find_contours(found, contours, hierarchy, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    for (point_list& c : contours) {
        const cv::Rect box = cv::boundingRect(c);
        const cv::RotatedRect r = min_area_rect(c);
        const float along = horizontal ? r.size.width : r.size.height;
        const float across = horizontal ? r.size.height : r.size.width;
        const int extent = horizontal ? box.width : box.height;
        // The length limit applies after that shortening. The shape must also be over five times
        // as long as wide: 200 by 4 is kept, 60 by 15 is not. Testing `across` first avoids a
        // division by zero.
        if (extent > minimum_length && across > 0 && along / across > 5) kept.push_back(c);
    }
    return kept;
}

}  // namespace

CImageApplyLineRemoval::CImageApplyLineRemoval(int32_t direction, int32_t minimum_length,
                                               int32_t element_length, int32_t thickness)
    : direction_(direction),
      minimum_length_(minimum_length),
      element_length_(element_length),
      thickness_(thickness) {}

void CImageApplyLineRemoval::apply_sides(std::vector<cv::Mat>&, bool) {}

void CImageApplyLineRemoval::apply(cv::Mat& image, int) {
    if (image.empty() || image.depth() != CV_8U) return;
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image.clone();
    cv::Mat lines;
    // Dark pixels, up to 127, become the white foreground that the morphology works on.
    cv::threshold(grey, lines, 127, 255, cv::THRESH_BINARY_INV);
    const cv::Scalar paint = histogram_scalar(image, cv::Mat(), 10);
    contour_list kept;
    if (direction_ == horizontal || direction_ == both)
        kept = find_lines(lines, true, element_length_, thickness_, minimum_length_);
    if (direction_ == vertical || direction_ == both) {
        contour_list v = find_lines(lines, false, element_length_, thickness_, minimum_length_);
        kept.insert(kept.end(), v.begin(), v.end());
    }
    if (!kept.empty()) cv::drawContours(image, kept, -1, paint, cv::FILLED, cv::LINE_8);
}

}  // namespace qarn
