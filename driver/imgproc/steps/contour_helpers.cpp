/*
 * Wraps OpenCV contour, hull, rectangle, threshold and histogram calls, adding guards for empty
 * input and a fixed meaning for rectangle sides. Nothing is kept between calls; results go to
 * return values or output parameters. Two functions write to the image they are given: the
 * in-place search replaces it with a marker mask, and the polygon fill paints on it.
 */
#include "imgproc/steps/contour_helpers.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <utility>

namespace qarn {

void find_contours(const cv::Mat& binary, contour_list& contours, contour_hierarchy& hierarchy,
                   int mode, int method, cv::Point offset) {
    std::vector<std::vector<cv::Point>> found;
    cv::findContours(binary, found, hierarchy, mode, method, offset);
    contours.assign(found.begin(), found.end());
}

void find_contours_in_place(cv::Mat& binary, contour_list& contours, contour_hierarchy& hierarchy,
                            int mode, int method, cv::Point offset) {
    contours.clear();
    hierarchy.clear();
    // Without this return, the row and column accesses below would be out of range on an empty
    // image.
    if (binary.empty()) return;
    // The tracer works on the pixels themselves: the border ring is cleared and the rest is
    // turned into markers, which callers that reuse the image as a mask rely on.
    binary.row(0).setTo(0);
    binary.row(binary.rows - 1).setTo(0);
    binary.col(0).setTo(0);
    binary.col(binary.cols - 1).setTo(0);
    cv::Mat marked = binary != 0;
    marked.copyTo(binary);
    find_contours(binary, contours, hierarchy, mode, method, offset);
}

void fill_polys(cv::Mat& image, const contour_list& contours, const cv::Scalar& color) {
    if (contours.empty()) return;
    std::vector<std::vector<cv::Point>> polys(contours.begin(), contours.end());
    // All polygons go into one call, which fills by the even-odd rule: a contour nested in another
    // leaves a hole, whereas separate calls would paint it over.
    cv::fillPoly(image, polys, color, cv::LINE_8, 0, cv::Point());
}

void convex_hull_points(const point_list& points, point_list& hull, bool clockwise) {
    hull.clear();
    if (points.empty()) return;
    // This header borrows the caller's points without copying them; the cast is needed because the
    // constructor takes a non-const pointer, and the points are only read.
    cv::Mat m(int(points.size()), 1, CV_32SC2, const_cast<cv::Point*>(points.data()));
    std::vector<cv::Point> out;
    cv::convexHull(m, out, clockwise, true);
    hull.assign(out.begin(), out.end());
}

point_list outer_contour_points(const contour_list& contours, const contour_hierarchy& hierarchy) {
    point_list out;
    for (size_t i = 0; i < contours.size(); ++i)
        if (i < hierarchy.size() && hierarchy[i][3] == -1)
            out.insert(out.end(), contours[i].begin(), contours[i].end());
    return out;
}

cv::RotatedRect min_area_rect(const point_list& points) {
    if (points.empty()) return cv::RotatedRect(cv::Point2f(0, 0), cv::Size2f(0, 0), 0);
    cv::RotatedRect r = cv::minAreaRect(points);
    // Swapping the sides and turning by 90 degrees describes the same outline: 20 x 100 at 80
    // degrees becomes 100 x 20 at -10. Callers compare width and height with image columns and
    // rows, which depends on this.
    if (r.angle < -45) {
        std::swap(r.size.width, r.size.height);
        r.angle += 90;
    } else if (r.angle > 45) {
        std::swap(r.size.width, r.size.height);
        r.angle -= 90;
    }
    return r;
}

std::vector<cv::Point> rotated_rect_corners(const cv::RotatedRect& rect) {
    cv::Point2f corners[4];
    rect.points(corners);
    std::vector<cv::Point> out;
    for (const cv::Point2f& c : corners)
        out.emplace_back(int(std::nearbyint(c.x)), int(std::nearbyint(c.y)));
    return out;
}

void to_binary_mask(const cv::Mat& image, cv::Mat& mask, double threshold) {
    cv::Mat value = image;
    if (image.channels() == 3) {
        cv::Mat hsv;
        cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV_FULL);
        cv::extractChannel(hsv, value, 2);
    }
    // With a positive threshold a pixel must be strictly above it to become 255; otherwise Otsu's
    // method picks the level from the image.
    if (threshold > 0)
        cv::threshold(value, mask, threshold, 255, cv::THRESH_BINARY);
    else
        cv::threshold(value, mask, 0, 255, cv::THRESH_OTSU);
}

cv::Scalar histogram_scalar(const cv::Mat& image, const cv::Mat& mask, int start) {
    std::vector<cv::Mat> channels;
    if (image.channels() == 3)
        cv::split(image, channels);
    else
        channels.push_back(image);
    double peaks[3] = {0, 0, 0};
    const int hist_size = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    for (size_t k = 0; k < channels.size() && k < 3; ++k) {
        cv::Mat hist;
        cv::calcHist(&channels[k], 1, nullptr, mask, hist, 1, &hist_size, ranges);
        float best = 0;
        for (int level = std::max(start, 0); level < 256; ++level) {
            // The strict comparison keeps the lowest of equally frequent levels, and a range
            // without pixels leaves the peak at 0.
            if (hist.at<float>(level) > best) {
                best = hist.at<float>(level);
                peaks[k] = level;
            }
        }
    }
    if (channels.size() == 1) return cv::Scalar::all(peaks[0]);
    return cv::Scalar(peaks[0], peaks[1], peaks[2], 0);
}

}  // namespace qarn
