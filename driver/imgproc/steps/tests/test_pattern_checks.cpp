// The line-pattern and integrity tests and their colour scores on generated patterns.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/colour_scores.h"
#include "imgproc/steps/pattern_checks.h"

using namespace qarn;

namespace {

// Colours as (R, G, B), drawn as BGR.
cv::Scalar rgb(double r, double g, double b) { return cv::Scalar(b, g, r); }
const cv::Scalar red = rgb(200, 40, 30), green = rgb(30, 160, 40), blue = rgb(40, 30, 200),
                 black = rgb(0, 0, 0), white = rgb(255, 255, 255);

// A dark square holding `marks` white marks of `mark` pixels.
void draw_square(cv::Mat& m, cv::Rect square, const cv::Scalar& colour, int marks, cv::Size mark) {
    cv::rectangle(m, square, colour, cv::FILLED);
    for (int k = 0; k < marks; ++k)
        cv::rectangle(m, cv::Rect(square.x + 20 + k * 35, square.y + 30, mark.width, mark.height),
                      white, cv::FILLED);
}

// Four squares stacked top to bottom: black, blue, green, red.
cv::Mat line_pattern(int marks = 4, cv::Size mark = {25, 25}, const cv::Scalar& bottom = red) {
    cv::Mat m(1000, 400, CV_8UC3, white);
    const cv::Scalar colours[] = {black, blue, green, bottom};
    for (int k = 0; k < 4; ++k)
        draw_square(m, cv::Rect(50, 30 + k * 240, 200, 200), colours[k], marks, mark);
    return m;
}

bool line_ok(const cv::Mat& m) { return check_line_pattern(m, 200, 127, cv::THRESH_OTSU); }

TEST(LinePattern, TheSyntheticPatternPassesWithScore7) {
    const cv::Mat m = line_pattern();
    const cv::Mat before = m.clone();
    EXPECT_TRUE(line_ok(m));
    EXPECT_EQ(cv::norm(m, before, cv::NORM_INF), 0.0);

    cv::Mat grey, binary;
    cv::cvtColor(m, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, binary, 127, 255, cv::THRESH_OTSU);
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours_in_place(binary, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    int32_t score = -1;
    EXPECT_TRUE(verify_square_pattern(m, contours, hierarchy, m.size(), 200, score));
    EXPECT_EQ(score, 7);
}

TEST(LinePattern, MissingExtraSmallMarksAndWrongColoursFail) {
    EXPECT_FALSE(line_ok(cv::Mat(1000, 400, CV_8UC3, white)));
    EXPECT_FALSE(line_ok(line_pattern(3)));
    EXPECT_FALSE(line_ok(line_pattern(5)));
    // A mark's rectangle is one pixel short of the mark: 21 x 11 pixels measure 200, 22 x 11
    // measure 210.
    EXPECT_FALSE(line_ok(line_pattern(4, {21, 11})));
    EXPECT_TRUE(line_ok(line_pattern(4, {22, 11})));
    EXPECT_FALSE(line_ok(line_pattern(4, {25, 25}, blue)));
    cv::Mat grey;
    cv::cvtColor(line_pattern(), grey, cv::COLOR_BGR2GRAY);
    EXPECT_FALSE(line_ok(grey));  // no colours to score
}

// Three bars and below them two red shapes each holding four marks.
cv::Mat integrity_pattern(bool upside_down = false, int bar_width = 900) {
    cv::Mat m(1400, 1000, CV_8UC3, white);
    const cv::Scalar bars[] = {upside_down ? blue : red, green, upside_down ? red : blue};
    for (int k = 0; k < 3; ++k)
        cv::rectangle(m, cv::Rect(50, 40 + k * 100, bar_width, 60), bars[k], cv::FILLED);
    for (int k = 0; k < 2; ++k)
        draw_square(m, cv::Rect(100 + k * 420, 500, 380, 380), red, 4, {25, 25});
    return m;
}

TEST(ImageIntegrity, BarsAndShapesInEitherDirection) {
    EXPECT_TRUE(check_image_integrity(integrity_pattern(), 200));
    EXPECT_TRUE(check_image_integrity(integrity_pattern(true), 200));
    EXPECT_FALSE(check_image_integrity(cv::Mat(1400, 1000, CV_8UC3, white), 200));
    cv::Mat extra = integrity_pattern();
    cv::rectangle(extra, cv::Rect(700, 700, 25, 25), white, cv::FILLED);
    EXPECT_FALSE(check_image_integrity(extra, 200));
}

TEST(ImageIntegrity, BarsMustBeWiderThanFourFifths) {
    // Bars of 800 pixels measure 801 (the traced edge lies on the paper around them): still
    // bars. Bars of 798 measure 799: no bars, and the whole-image search finds the red shapes
    // below green and blue.
    EXPECT_TRUE(check_image_integrity(integrity_pattern(false, 800), 200));
    EXPECT_FALSE(check_image_integrity(integrity_pattern(false, 798), 200));
}

TEST(ColourList, HueSaturationAndPositions) {
    const cv::Scalar r(200, 40, 30), g(30, 200, 40), b(40, 30, 200);
    struct list_case {
        std::array<cv::Scalar, 3> colours;
        colour_layout layout;
        int32_t score;
    } cases[] = {
        {{r, g, b}, colour_layout::patches, 7},
        {{b, g, r}, colour_layout::patches, 2},
        {{b, g, r}, colour_layout::bars, 7},
        {{g, r, b}, colour_layout::bars, 4},
        {{cv::Scalar(200, 30, 30), g, b}, colour_layout::patches, 6},  // hue 0
        {{cv::Scalar(250, 10, 0), g, b}, colour_layout::patches, 6},   // saturation 255
        {{r, cv::Scalar(1, 190, 127), b}, colour_layout::patches, 5},  // green at hue 80
        {{r, cv::Scalar(1, 190, 127), b}, colour_layout::bars, 7},
        {{cv::Scalar::all(128), g, cv::Scalar::all(0)}, colour_layout::patches, 2},
    };
    for (const list_case& c : cases)
        EXPECT_EQ(score_colour_list(c.colours, c.layout), c.score)
            << c.colours[0] << c.colours[1] << c.colours[2];
}

cv::RotatedRect rect_of(cv::Rect r) {
    return cv::RotatedRect(cv::Point2f(r.x + r.width / 2.f, r.y + r.height / 2.f),
                           cv::Size2f(float(r.width - 2), float(r.height - 2)), 0);
}

TEST(ColourScores, PatchesBarsAndTheWholeImage) {
    const cv::Mat m = line_pattern();
    std::vector<cv::RotatedRect> squares;
    for (int k = 0; k < 4; ++k) squares.push_back(rect_of(cv::Rect(50, 30 + k * 240, 200, 200)));
    EXPECT_EQ(score_colour_patches(m, squares), 7);
    // A white bottom square: its red mask selects nothing and measures black.
    EXPECT_EQ(score_colour_patches(line_pattern(4, {25, 25}, white), squares), 6);

    const cv::Mat upside_down = integrity_pattern(true);
    std::vector<cv::RotatedRect> bars;
    for (int k = 0; k < 3; ++k) bars.push_back(rect_of(cv::Rect(50, 40 + k * 100, 900, 60)));
    EXPECT_EQ(score_colour_bars(upside_down, bars), 7);

    cv::Mat stacked(600, 400, CV_8UC3, white);
    const cv::Scalar order[] = {red, green, blue};
    for (int k = 0; k < 3; ++k)
        cv::rectangle(stacked, cv::Rect(50, 50 + k * 180, 300, 120), order[k], cv::FILLED);
    EXPECT_EQ(score_colour_bars(stacked, {}), 7);
    cv::Mat swapped(600, 400, CV_8UC3, white);
    const cv::Scalar other[] = {green, red, blue};
    for (int k = 0; k < 3; ++k)
        cv::rectangle(swapped, cv::Rect(50, 50 + k * 180, 300, 120), other[k], cv::FILLED);
    EXPECT_EQ(score_colour_bars(swapped, {}), 4);
}

}  // namespace
