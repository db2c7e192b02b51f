// The contour and geometry helpers of the steps.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

using namespace qarn;

namespace {

// Width is the side nearer to horizontal, not the longer one, so the upright shape reports 20 x
// 100 at angle 0. Code that compares width with width, such as the paper size check, depends on
// this.
TEST(ContourHelpers, MinAreaRectHasTheWidthNearerToHorizontal) {
    const cv::RotatedRect wide = min_area_rect({{0, 0}, {100, 0}, {100, 20}, {0, 20}});
    EXPECT_FLOAT_EQ(wide.size.width, 100);
    EXPECT_FLOAT_EQ(wide.size.height, 20);
    EXPECT_FLOAT_EQ(wide.angle, 0);
    const cv::RotatedRect tall = min_area_rect({{0, 0}, {20, 0}, {20, 100}, {0, 100}});
    EXPECT_FLOAT_EQ(tall.size.width, 20);
    EXPECT_FLOAT_EQ(tall.size.height, 100);
    EXPECT_FLOAT_EQ(tall.angle, 0);
    // No points must give a rectangle of zero size at the origin, not an exception.
    const cv::RotatedRect none = min_area_rect({});
    EXPECT_EQ(none.size.area(), 0);
    EXPECT_EQ(none.center, cv::Point2f(0, 0));
}

TEST(ContourHelpers, BinaryMaskThresholds) {
    cv::Mat grey(1, 2, CV_8UC1);
    grey.at<uint8_t>(0, 0) = 128;
    grey.at<uint8_t>(0, 1) = 129;
    cv::Mat mask;
    // The comparison is strict: a pixel equal to the threshold stays black.
    to_binary_mask(grey, mask, 128);
    EXPECT_EQ(mask.at<uint8_t>(0, 0), 0);
    EXPECT_EQ(mask.at<uint8_t>(0, 1), 255);
    // Pure blue has a grey value of only about 29, so passing a threshold of 200 shows that one
    // bright channel is enough.
    const cv::Mat blue(1, 1, CV_8UC3, cv::Scalar(255, 0, 0));
    to_binary_mask(blue, mask, 200);
    EXPECT_EQ(mask.at<uint8_t>(0, 0), 255);
}

TEST(ContourHelpers, HistogramPeakFromTheStartLevel) {
    const cv::Mat grey(4, 4, CV_8UC1, cv::Scalar(30));
    EXPECT_EQ(histogram_scalar(grey, cv::Mat(), 10), cv::Scalar::all(30));
    // The search starts above the only level present, so it finds no peak and gives 0.
    EXPECT_EQ(histogram_scalar(grey, cv::Mat(), 40), cv::Scalar::all(0));
    const cv::Mat colour(2, 2, CV_8UC3, cv::Scalar(1, 2, 3));
    // Each colour channel has its own peak and the unused fourth value stays 0, whereas a grey
    // peak fills all four.
    EXPECT_EQ(histogram_scalar(colour, cv::Mat(), 0), cv::Scalar(1, 2, 3, 0));
}

TEST(ContourHelpers, OuterContoursAndTheInPlaceSearch) {
    cv::Mat square(40, 40, CV_8UC1, cv::Scalar(0));
    cv::rectangle(square, cv::Rect(5, 5, 20, 20), cv::Scalar(255), cv::FILLED);
    cv::rectangle(square, cv::Rect(10, 10, 5, 5), cv::Scalar(0), cv::FILLED);  // a hole
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(square, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    // The outer edge and the hole are separate contours in this mode.
    ASSERT_EQ(contours.size(), 2u);
    const point_list outer = outer_contour_points(contours, hierarchy);
    EXPECT_EQ(cv::boundingRect(outer), cv::Rect(5, 5, 20, 20));

    cv::Mat edge(20, 20, CV_8UC1, cv::Scalar(0));
    cv::rectangle(edge, cv::Rect(0, 5, 8, 8), cv::Scalar(255), cv::FILLED);
    // The in-place search changes its input, so each search gets a Mat of its own.
    cv::Mat copy = edge.clone();
    find_contours(copy, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    EXPECT_EQ(cv::boundingRect(contours[0]).width, 8);
    find_contours_in_place(edge, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    ASSERT_EQ(contours.size(), 1u);
    // The square covers columns 0 to 7. Clearing the border ring takes column 0, leaving 7 of the
    // 8 columns that the ordinary search reports.
    EXPECT_EQ(cv::boundingRect(contours[0]).width, 7);
    EXPECT_EQ(edge.at<uint8_t>(6, 0), 0);  // the border ring was cleared

    cv::Mat untouched = cv::Mat::zeros(4, 4, CV_8UC1);
    // An empty polygon list must be accepted and leave the image as it was.
    fill_polys(untouched, {}, cv::Scalar(255));
    EXPECT_EQ(cv::countNonZero(untouched), 0);
}

}  // namespace
