// The distortion measurement on generated test charts: the frame ratio, the shaking check by the
// column profile and the choice of sides.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/distortion_measurement.h"

using namespace qarn;

namespace {

using groups = std::vector<std::vector<int32_t>>;

cv::Mat page(cv::Size size = {760, 1100}) { return cv::Mat(size, CV_8UC1, cv::Scalar(255)); }

// A dark frame ring whose outer edge spans `outer` pixels.
void draw_frame(cv::Mat& m, cv::Rect outer) {
    cv::rectangle(m, outer, cv::Scalar(0), cv::FILLED);
    cv::rectangle(m, cv::Rect(outer.x + 10, outer.y + 10, outer.width - 20, outer.height - 20),
                  cv::Scalar(255), cv::FILLED);
}

// A dark area over nearly the whole page whose bottom edge drops by `step` rows at column 400.
cv::Mat full_area(int step) {
    cv::Mat m = page();
    cv::rectangle(m, cv::Rect(15, 20, 730, 1060), cv::Scalar(0), cv::FILLED);
    cv::rectangle(m, cv::Rect(400, 1080, 345, step), cv::Scalar(0), cv::FILLED);
    return m;
}

TEST(ChartMarks, TheFrameBoxMustReach700) {
    // The box of the enclosed dark region reaches one pixel beyond it on each side.
    cv::Mat square = page();
    draw_frame(square, cv::Rect(21, 201, 698, 698));
    distortion_result r;
    cv::Mat colour;
    cv::cvtColor(square, colour, cv::COLOR_GRAY2BGR);
    find_chart_marks(colour, r, true);
    EXPECT_FALSE(r.is_failed);
    EXPECT_EQ(r.frame_width, 698);
    EXPECT_EQ(r.frame_height, 698);
    EXPECT_EQ(r.distortion_value, 1.0);

    cv::Mat narrow = page();
    draw_frame(narrow, cv::Rect(21, 201, 697, 698));
    distortion_result n;
    find_chart_marks(narrow, n, false);
    EXPECT_TRUE(n.is_failed);
    EXPECT_EQ(n.frame_width, 0);
}

TEST(ChartMarks, TheFirstLargeRegionInContourOrderWins) {
    cv::Mat m = page({1700, 1100});
    draw_frame(m, cv::Rect(20, 20, 720, 760));
    draw_frame(m, cv::Rect(800, 20, 880, 1060));
    distortion_result r;
    find_chart_marks(m, r, false);
    // OpenCV traces the lower-right frame first only if it meets it first; the frame taken is
    // the first qualifying one in its order, whichever is larger.
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::Mat binary;
    cv::threshold(m, binary, 200, 255, cv::THRESH_BINARY);
    cv::findContours(binary, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    cv::Rect first;
    for (size_t i = 0; i < contours.size() && first.area() == 0; ++i) {
        const cv::Rect box = cv::boundingRect(contours[i]);
        if (hierarchy[i][3] >= 0 && box.width >= 700 && box.height >= 700) first = box;
    }
    ASSERT_GT(first.area(), 0);
    EXPECT_EQ(r.frame_width, first.width - 2);
    EXPECT_EQ(r.frame_height, first.height - 2);
}

TEST(ShakingSteps, ColumnProfilesAt300Dpi) {
    const double r = 300 * 0.015;
    struct profile_case {
        std::vector<int32_t> black;
        groups expected;
    } cases[] = {
        {{10, 15, 15, 15}, {{101, 102, 103}}},
        {{10, 14, 15, 15}, {}},
        {{10, 15, 15}, {}},
        {{10, 15}, {}},
        {{10, 20, 30, 40, 50, 60}, {{101, 102, 103}, {102, 103, 104}, {103, 104, 105}}},
    };
    for (const profile_case& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> profile;
        for (size_t i = 0; i < c.black.size(); ++i)
            profile.emplace_back(c.black[i], int32_t(100 + i));
        EXPECT_EQ(find_shaking_steps(profile, r), c.expected) << c.black.size();
    }
}

TEST(ChartPolygons, AStepInTheDarkAreaIsShaking) {
    distortion_result r;
    find_chart_polygons(full_area(6), r, 300);
    EXPECT_FALSE(r.is_failed);
    EXPECT_TRUE(r.is_shaking);
    EXPECT_EQ(r.shaking_columns, (groups{{400, 401, 402}}));

    distortion_result small;
    find_chart_polygons(full_area(4), small, 300);
    EXPECT_FALSE(small.is_failed);
    EXPECT_FALSE(small.is_shaking);

    cv::Mat low = page();
    cv::rectangle(low, cv::Rect(15, 20, 730, 900), cv::Scalar(0), cv::FILLED);
    distortion_result failed;
    find_chart_polygons(low, failed, 300);
    EXPECT_TRUE(failed.is_failed);
}

TEST(MeasureDistortion, TheFrameSideAndTheFullSide) {
    cv::Mat frame = page();
    draw_frame(frame, cv::Rect(20, 200, 720, 720));
    for (bool frame_first : {true, false}) {
        distortion_result r;
        std::vector<cv::Mat> sheet{frame, full_area(6)};
        if (!frame_first) std::swap(sheet[0], sheet[1]);
        measure_distortion(sheet, r, 300);
        EXPECT_FALSE(r.is_failed);
        EXPECT_EQ(r.distortion_value, 1.0);
        EXPECT_EQ(r.frame_width, 720);
        EXPECT_EQ(r.shaking_columns, (groups{{400, 401, 402}}));
    }
    distortion_result three;
    measure_distortion({frame, frame, frame}, three, 300);
    EXPECT_TRUE(three.is_failed);
    EXPECT_FALSE(three.is_shaking);
    EXPECT_EQ(three.frame_width, 0);

    // A missing side is no chart either.
    distortion_result missing;
    measure_distortion({frame, cv::Mat()}, missing, 300);
    EXPECT_TRUE(missing.is_failed);

    distortion_result none;
    measure_distortion({full_area(6), full_area(6)}, none, 300);
    EXPECT_TRUE(none.is_failed);
    EXPECT_FALSE(none.is_shaking);
}

TEST(MeasureDistortion, BothSidesWithFrameAndFullAreaAreBothChecked) {
    // A white window inside the dark area is the frame; it stops one column short of the area's
    // right edge so that its own edge adds no step.
    cv::Mat side = full_area(6);
    cv::rectangle(side, cv::Rect(30, 200, 714, 700), cv::Scalar(255), cv::FILLED);
    distortion_result r;
    measure_distortion({side, side.clone()}, r, 300);
    EXPECT_FALSE(r.is_failed);
    EXPECT_TRUE(r.is_shaking);
    EXPECT_EQ(r.shaking_columns, (groups{{400, 401, 402}, {400, 401, 402}}));
}

}  // namespace
