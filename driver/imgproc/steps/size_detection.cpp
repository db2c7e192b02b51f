/*
 * Finds the sheet as the bright area of the image, fits a rectangle around it, converts its sides
 * to 200 dpi and compares them with the table entry of the chosen paper.
 */
#include "imgproc/steps/size_detection.h"

#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

// Table entries are width and height in pixels at 200 dpi, so 1700 means 8.5 inches. Orientations
// are separate entries: 1 and 2 are the same sheet turned.
CImageApplySizeDetection::CImageApplySizeDetection(int32_t paper_id, int32_t tolerance,
                                                   int32_t resolution)
    : paper_id_(paper_id),
      tolerance_(tolerance),
      resolution_(resolution),
      papers_{{0, {2338, 3307}},  {1, {1653, 2338}},  {2, {2338, 1653}},  {3, {1165, 1653}},
              {4, {1653, 1165}},  {5, {826, 1165}},   {6, {1165, 826}},   {7, {1969, 2780}},
              {8, {1385, 1968}},  {9, {1968, 1385}},  {10, {1007, 1433}}, {11, {1433, 1007}},
              {12, {2200, 3400}}, {13, {1700, 2800}}, {14, {1700, 2198}}, {15, {2198, 1700}},
              {16, {2040, 2640}}, {17, {2338, 6614}}} {}

int32_t CImageApplySizeDetection::apply(const cv::Mat& image) {
    if (image.empty()) return 0;
    const auto paper = papers_.find(paper_id_);
    // Without a resolution nothing can be measured.
    if (paper == papers_.end() || resolution_ <= 0) return 0;
    cv::Mat mask;
    to_binary_mask(image, mask, 40);
    // Opening with an 8 x 1 element removes bright runs shorter than 8 pixels in a row, which
    // could otherwise stretch the rectangle.
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(8, 1));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::Scalar(0));
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(mask, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const point_list points = outer_contour_points(contours, hierarchy);
    if (points.empty()) return 1;  // no sheet measures as no size
    const cv::RotatedRect rect = min_area_rect(points);
    // At 300 dpi a measured 2480 becomes about 1653.
    const float width = rect.size.width * 200.0f / float(resolution_);
    const float height = rect.size.height * 200.0f / float(resolution_);
    const float w = float(paper->second.first), h = float(paper->second.second);
    const float t = float(tolerance_);
    // The limits are inclusive: for width 1653 and tolerance 20, 1673 still matches.
    return (width > w + t || width < w - t || height > h + t || height < h - t) ? 1 : 0;
}

}  // namespace qarn
