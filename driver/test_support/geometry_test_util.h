// Measurements the geometry tests make on their output images.
#pragma once

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace qarn::test::geometry {

inline cv::Mat grey_of(const cv::Mat& image) {
    if (image.channels() == 1) return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Centres of the dark squares of about `size` pixels, left to right.
inline std::vector<cv::Point2d> square_marks(const cv::Mat& image, int size) {
    cv::Mat dark = grey_of(image) < 100;
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(dark, labels, stats, centroids, 8);
    std::vector<cv::Point2d> marks;
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (w > size * 0.8 && w < size * 1.3 && h > size * 0.8 && h < size * 1.3)
            marks.emplace_back(centroids.at<double>(i, 0), centroids.at<double>(i, 1));
    }
    std::sort(marks.begin(), marks.end(),
              [](const cv::Point2d& a, const cv::Point2d& b) { return a.x < b.x; });
    return marks;
}

// Angle in degrees of the line through the two marks (0: level).
inline double mark_angle(const std::vector<cv::Point2d>& marks) {
    if (marks.size() != 2) return 90.0;
    return std::atan2(marks[1].y - marks[0].y, marks[1].x - marks[0].x) * 180.0 / CV_PI;
}

inline double mean_grey(const cv::Mat& image, const cv::Rect& area) {
    return cv::mean(grey_of(image)(area & cv::Rect(0, 0, image.cols, image.rows)))[0];
}

}  // namespace qarn::test::geometry
