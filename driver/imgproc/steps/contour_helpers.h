// OpenCV's contour and geometry calls in the forms the image-processing steps use: contours as
// plain point lists, rectangles with a normalised angle, binary masks and histogram peaks.
// Pure functions.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qarn {

using point_list = std::vector<cv::Point>;
using contour_list = std::vector<point_list>;
using contour_hierarchy = std::vector<cv::Vec4i>;

// The image is not changed.
void find_contours(const cv::Mat& binary, contour_list& contours, contour_hierarchy& hierarchy,
                   int mode, int method, cv::Point offset = cv::Point());
// The search of the pattern tests: it works on the image itself, whose outermost ring becomes 0
// and whose other non-zero pixels become a non-zero marker before contours are traced.
void find_contours_in_place(cv::Mat& binary, contour_list& contours, contour_hierarchy& hierarchy,
                            int mode, int method, cv::Point offset = cv::Point());
void fill_polys(cv::Mat& image, const contour_list& contours, const cv::Scalar& color);
void convex_hull_points(const point_list& points, point_list& hull, bool clockwise = false);
// All points of the contours without parent, in order.
point_list outer_contour_points(const contour_list& contours, const contour_hierarchy& hierarchy);
// Angle normalised to [-45, 45]: "width" is the side nearer to horizontal.
cv::RotatedRect min_area_rect(const point_list& points);
std::vector<cv::Point> rotated_rect_corners(const cv::RotatedRect& rect);
// One-channel 0/255 mask (a colour image by its value channel); threshold <= 0 uses Otsu.
void to_binary_mask(const cv::Mat& image, cv::Mat& mask, double threshold);
// Per channel the most frequent level at or above `start` (ties to the lowest level).
cv::Scalar histogram_scalar(const cv::Mat& image, const cv::Mat& mask, int start);

}  // namespace qarn
