// Filters, fringe correction, background fading, red removal and speck removal.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/detach_noise.h"
#include "imgproc/steps/dispersion.h"
#include "imgproc/steps/fade_background.h"
#include "imgproc/steps/filter.h"
#include "imgproc/steps/hsv_correct.h"

using namespace qarn;

namespace {

// Checks several page steps by running them in place on small generated images. Random pages serve
// where the result must equal the input or a reference OpenCV call bit for bit; flat or drawn
// pages serve where the expected pixel can be worked out by hand. A step changes the Mat it is
// given, so tests that compare with the input keep the original and pass a clone. Both entry
// points are covered: apply for one image and apply_sides for a list.
cv::Mat random_image(int type, int rows = 40, int cols = 40) {
    cv::Mat m(rows, cols, type);
    // The upper bound of randu is exclusive, so 256 lets 8-bit pixels take the full range 0 to
    // 255.
    cv::randu(m, 0, 256);
    return m;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    // Size and type are compared first because cv::norm throws on images that differ in them; the
    // short circuit turns such a mismatch into false.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(Filter, KindsOnFlatAndRandomPages) {
    // Kinds 0 and 8 must hand the page back bit for bit.
    for (int kind : {0, 8}) {
        const cv::Mat before = random_image(CV_8UC3);
        cv::Mat m = before.clone();
        CImageApplyFilter(kind, 30).apply(m, 0);
        EXPECT_TRUE(same(m, before)) << kind;
    }
    cv::Mat flat(20, 20, CV_8UC1, cv::Scalar(100));
    CImageApplyFilter(1, 30).apply(flat, 0);
    EXPECT_EQ(cv::norm(flat - 100, cv::NORM_INF), 0.0);
    CImageApplyFilter(7, 30).apply(flat, 0);
    EXPECT_EQ(flat.at<uint8_t>(10, 10), 104);  // the kernel sums to 1.04

    const cv::Mat page = random_image(CV_8UC3);
    cv::Mat expected, m = page.clone();
    cv::blur(page, expected, cv::Size(9, 9));
    CImageApplyFilter(4, 30).apply(m, 0);
    EXPECT_TRUE(same(m, expected));
    m = page.clone();
    // With the argument 30 the reference uses diameter 30, colour sigma 60 and space sigma 15. It
    // writes to a separate Mat because bilateralFilter cannot work in place.
    cv::bilateralFilter(page, expected, 30, 60, 15);
    CImageApplyFilter(5, 30).apply(m, 0);
    EXPECT_TRUE(same(m, expected));
}

TEST(Filter, ListFormFiltersTheBackOnlyWhenTwoSided) {
    const cv::Mat page = random_image(CV_8UC1);
    for (bool two_sided : {false, true}) {
        // Two clones, so that filtering one image in place cannot alter the other or the reference
        // page.
        std::vector<cv::Mat> images{page.clone(), page.clone()};
        CImageApplyFilter(3, 30).apply_sides(images, two_sided);
        EXPECT_FALSE(same(images[0], page));
        EXPECT_EQ(!same(images[1], page), two_sided);
    }
}

TEST(Dispersion, ColourRowsMixAndGreyOrListsStay) {
    cv::Mat colour(6, 4, CV_8UC3, cv::Scalar(0, 0, 0));
    colour.row(3).setTo(cv::Scalar(100, 100, 100));
    CImageApplyDispersion d(0.15f, 0.806f, 0.484f, 0.35f);
    cv::Mat m = colour.clone();
    d.apply(m, 0);
    // Row 2 lies above the bright row: -d of it, saturated to 0; row 4 below: w of it.
    EXPECT_EQ(m.at<cv::Vec3b>(2, 1), cv::Vec3b(0, 0, 0));
    // The first three settings are weights in B, G, R order: 100 x 0.15 = 15, 100 x 0.806 = 81 and
    // 100 x 0.484 = 48 after rounding.
    EXPECT_EQ(m.at<cv::Vec3b>(4, 1), cv::Vec3b(15, 81, 48));
    // The bright row itself is scaled by 1 + d - w with d = 0.35: 1.2, 0.544 and 0.866 of 100 give
    // 120, 54 and 87.
    EXPECT_EQ(m.at<cv::Vec3b>(3, 1), cv::Vec3b(120, 54, 87));

    const cv::Mat grey = random_image(CV_8UC1);
    cv::Mat g = grey.clone();
    d.apply(g, 0);
    EXPECT_TRUE(same(g, grey));
    std::vector<cv::Mat> list{colour.clone()};
    d.apply_sides(list, true);
    EXPECT_TRUE(same(list[0], colour));
}

TEST(FadeBackground, PaperBecomesWhiteAndInkStays) {
    cv::Mat page(300, 300, CV_8UC3, cv::Scalar(200, 210, 220));
    cv::rectangle(page, cv::Rect(100, 100, 50, 50), cv::Scalar(30, 30, 30), cv::FILLED);
    CImageApplyFadeBackGroudColor f(20, 255, 10);
    std::vector<cv::Mat> list{cv::Mat(), page};
    f.apply_sides(list, false);  // every non-empty image, whatever the flag
    EXPECT_EQ(list[1].at<cv::Vec3b>(10, 10), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(list[1].at<cv::Vec3b>(120, 120), cv::Vec3b(30, 30, 30));
    const cv::Mat grey(50, 50, CV_8UC1, cv::Scalar(200));
    cv::Mat g = grey.clone();
    f.apply(g, 0);
    EXPECT_TRUE(same(g, grey));
}

TEST(HSVCorrect, RedMarksAreReplacedAndDarkRedIsNot) {
    CImageApplyHSVCorrect red(2, 0, 0xFFFFFFu, 255);
    struct row {
        cv::Vec3b bgr;
        cv::Vec3b out;
    };
    const row rows[] = {{{0, 0, 255}, {255, 255, 255}},    // pure red
                        {{0, 0, 100}, {0, 0, 100}},        // dark red
                        {{255, 0, 0}, {255, 0, 0}},        // blue
                        {{40, 40, 230}, {255, 255, 255}},  // light red
                        {{200, 200, 200}, {200, 200, 200}}};
    for (const row& r : rows) {
        // The pixel checked below, (1, 2), is the last of this 2 x 3 page, so the step must reach
        // the end of the data.
        cv::Mat m(2, 3, CV_8UC3, cv::Scalar(r.bgr[0], r.bgr[1], r.bgr[2]));
        red.apply(m, 0);
        EXPECT_EQ(m.at<cv::Vec3b>(1, 2), r.out) << r.bgr;
    }
    CImageApplyHSVCorrect to_grey(2, 1, 0, 255);
    EXPECT_EQ(to_grey.entry(0xFF0000u), 0x555555u);  // red to its grey, 255 / 3
    CImageApplyHSVCorrect none(0, 0, 0xFFFFFFu, 255);
    const cv::Mat before = random_image(CV_8UC3);
    cv::Mat m = before.clone();
    none.apply(m, 0);
    EXPECT_TRUE(same(m, before));
}

TEST(DetachNoise, SmallSpecksGoAndLargerMarksStay) {
    cv::Mat page(30, 30, CV_8UC1, cv::Scalar(255));
    page(cv::Rect(3, 3, 3, 3)).setTo(0);    // 3 x 3 speck
    // With 4 pixels this line has less area than the 9-pixel speck, yet it must stay: its extent
    // of 4 exceeds the limit 3.
    page(cv::Rect(15, 15, 4, 1)).setTo(0);  // 4 x 1 line
    CImageApplyDetachNoise(3).apply(page, 0);
    EXPECT_EQ(page.at<uint8_t>(4, 4), 255);
    EXPECT_EQ(page.at<uint8_t>(15, 16), 0);
    cv::Mat colour(30, 30, CV_8UC3, cv::Scalar(255, 255, 255));
    colour(cv::Rect(3, 3, 2, 2)).setTo(cv::Scalar(0, 0, 0));
    CImageApplyDetachNoise(3).apply(colour, 0);
    // Even a 2 x 2 speck stays here, as three-channel pages pass through unchanged.
    EXPECT_EQ(colour.at<cv::Vec3b>(3, 3), cv::Vec3b(0, 0, 0));
}

}  // namespace
