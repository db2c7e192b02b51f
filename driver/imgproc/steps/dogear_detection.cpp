/*
 * Finds the light sheet in a page, takes the convex hull of its outline and compares it with the
 * smallest rectangle around that hull. A corner of the rectangle lying far from the hull means
 * that a piece of the sheet is missing there, either folded over or cut off by the image border.
 * apply resets result_ first and does not change the image.
 */
#include "imgproc/steps/dogear_detection.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

CImageApplyDogEarDetection::CImageApplyDogEarDetection(double threshold, double zoom_x,
                                                       double zoom_y, double dog_ear_distance,
                                                       double overflow_distance)
    : threshold_(threshold),
      zoom_x_(zoom_x),
      zoom_y_(zoom_y),
      dog_ear_distance_(dog_ear_distance),
      overflow_distance_(overflow_distance) {}

// The list form detects nothing and leaves result_ as it was.
void CImageApplyDogEarDetection::apply_sides(std::vector<cv::Mat>&, bool) {}

void CImageApplyDogEarDetection::apply(cv::Mat& image, int) {
    result_ = none;
    if (image.empty()) return;
    cv::Mat searched = image;
    if (zoom_x_ != 1.0 && zoom_y_ != 1.0)
        cv::resize(image, searched, cv::Size(), zoom_x_, zoom_y_, cv::INTER_NEAREST);
    cv::Mat mask;
    to_binary_mask(searched, mask, threshold_);
    // Opening with this flat element removes light runs less than 5 pixels wide.
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 1));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::Scalar(0));
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(mask, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    point_list points = outer_contour_points(contours, hierarchy);
    if (points.empty()) {
        result_ = dog_ear;  // no sheet at all
        return;
    }
    point_list hull;
    convex_hull_points(points, hull);
    const cv::RotatedRect rect = min_area_rect(hull);
    cv::Point2f corners[4];
    rect.points(corners);
    const double W = searched.cols, H = searched.rows;
    const double dog_ear_limit = dog_ear_distance_ / zoom_x_;
    const double overflow_limit = overflow_distance_ / zoom_x_;
    for (const cv::Point2f& corner : corners) {
        // The test returns a negative distance for points outside the hull, so d is positive
        // there. A corner cut at 45 degrees with legs of 100 pixels gives about 71.
        const double d = -cv::pointPolygonTest(hull, corner, true);
        const double x = corner.x, y = corner.y;
        if (d > dog_ear_limit) {
            const long rx = std::lround(x), ry = std::lround(y);
            const bool inside = rx >= 0 && rx < long(W) && ry >= 0 && ry < long(H);
            // Outside the image, the distance is a dog-ear unless the image border explains it.
            const bool unexplained =
                (x < 0 && std::fabs(x + d) > 4) || (y < 0 && std::fabs(y + d) > 4) ||
                (x > W && std::fabs(W + d - x) > 4) || (y > H && std::fabs(H + d - y) > 4);
            if (inside || unexplained) {
                result_ = dog_ear;
                return;
            }
        }
        const bool explained = (x < 0 && std::fabs(x + d) < 4) || (y < 0 && std::fabs(y + d) < 4) ||
                               (x > W && std::fabs(W + d - x) < 4) ||
                               (y > H && std::fabs(H + d - y) < 4);
        // The loop goes on after this, so a dog-ear at a later corner replaces the result.
        if (d > overflow_limit && explained) result_ = runs_off_image;
    }
}

}  // namespace qarn
