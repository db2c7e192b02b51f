/*
 * Checks when a page counts as blank and that the step empties such pages. Most tests call
 * is_blank_image directly on generated sheets or on flat images with one altered spot, where the
 * exact level difference is known; one runs the step over a two-sided sheet, and one covers the
 * scale at which pages are examined.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "devsim_pages/page_generator.h"
#include "imgproc/steps/geometry/discard_blank.h"

using namespace qarn;

namespace pages = qarn::usbsim::pages;

namespace {

// The pipeline's blank step: threshold 40, the default margin, deviation 20, blur 5.
bool blank(const cv::Mat& image, double deviation = 20) {
    return CImageApplyDiscardBlank::is_blank_image(image, 40, 150, deviation, 0, 5);
}

}  // namespace

TEST(BlankPage, FaintNoiseIsBlankAndOneShortLineOfTextIsNot) {
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        pages::sheet_options empty = pages::blank_page(2.0);
        empty.colour = colour;
        empty.tilt_degrees = 2.0;
        EXPECT_TRUE(blank(pages::make_sheet(empty).image));
        pages::sheet_options line = pages::one_line_page();
        line.colour = colour;
        EXPECT_FALSE(blank(pages::make_sheet(line).image));
        EXPECT_FALSE(blank(pages::make_sheet(pages::text_page(2.0)).image));
    }
}

TEST(BlankPage, TheStepEmptiesBlankPagesOnly) {
    CImageApplyDiscardBlank step(40, 150, 20, 0, 5);
    std::vector<cv::Mat> sheet = {pages::make_sheet(pages::blank_page()).image,
                                  pages::make_sheet(pages::one_line_page()).image};
    step.apply_sides(sheet, true);
    // The vector keeps its length: a blank side becomes an empty image in its place, so the other
    // side's index doesn't shift.
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_TRUE(sheet[0].empty());
    EXPECT_FALSE(sheet[1].empty());
    cv::Mat none;
    step.apply(none, 0);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(CImageApplyDiscardBlank::is_blank_image(cv::Mat(), 40, 150, 20, 0, 5));
}

TEST(BlankPage, TestScaleHalvesUntilTheImageFits) {
    struct row {
        cv::Size size;
        double scale;
    };
    // The expected values fit halving while both sides exceed 500: 2480 x 3508 passes 620 x 877
    // and stops at 310 wide, a factor of 0.125, while 400 x 3000 is narrow enough already. Powers
    // of two are exact, so EXPECT_EQ is fine for doubles.
    const row rows[] = {
        {{1000, 1000}, 0.5}, {{2480, 3508}, 0.125}, {{400, 3000}, 1.0},
        {{500, 500}, 1.0},   {{501, 400}, 1.0},     {{600, 1200}, 0.5},
    };
    for (const row& r : rows)
        EXPECT_EQ(CImageApplyDiscardBlank::test_scale(r.size), r.scale) << r.size;
}

TEST(BlankPage, DeviationIsExclusive) {
    // A grey page with one spot 10 levels darker; small enough to stay at full size.
    cv::Mat page(400, 300, CV_8UC1, cv::Scalar(200));
    // The spot differs by exactly 10: a limit of 11 tolerates it, a limit of 10 already makes the
    // page not blank.
    page(cv::Rect(140, 190, 20, 20)).setTo(190);
    EXPECT_TRUE(CImageApplyDiscardBlank::is_blank_image(page, 40, 10, 11, 0, 1));
    EXPECT_FALSE(CImageApplyDiscardBlank::is_blank_image(page, 40, 10, 10, 0, 1));
}

TEST(BlankPage, MeanGateRejectsDarkerPagesBeforeTesting) {
    const cv::Mat page(400, 300, CV_8UC1, cv::Scalar(200));
    EXPECT_TRUE(CImageApplyDiscardBlank::is_blank_image(page, 40, 10, 5, 0, 3));
    EXPECT_FALSE(CImageApplyDiscardBlank::is_blank_image(page, 40, 10, 5, 201, 3));
    const cv::Mat colour(400, 300, CV_8UC3, cv::Scalar(200, 210, 220));
    // The gate compares the plain mean of the channels, (200 + 210 + 220) / 3 = 210, and a mean
    // equal to the gate passes. A weighted grey would be near 212 and pass 211 too.
    EXPECT_TRUE(CImageApplyDiscardBlank::is_blank_image(colour, 40, 10, 5, 210, 3));
    EXPECT_FALSE(CImageApplyDiscardBlank::is_blank_image(colour, 40, 10, 5, 211, 3));
}

TEST(BlankPage, EveryColourChannelIsTestedAgainstItsOwnLevel) {
    // The channels lie much further apart than the deviation of 5, so one common level for all
    // three would make this flat page fail.
    cv::Mat page(400, 300, CV_8UC3, cv::Scalar(200, 120, 60));
    EXPECT_TRUE(CImageApplyDiscardBlank::is_blank_image(page, 40, 10, 5, 0, 1));
    // Only the red channel changes, by more than the deviation.
    page(cv::Rect(140, 190, 20, 20)).setTo(cv::Scalar(200, 120, 80));
    EXPECT_FALSE(CImageApplyDiscardBlank::is_blank_image(page, 40, 10, 5, 0, 1));
}
