/*
 * Checks that dark punch holes near a sheet's edges are painted in the paper colour, and that grey
 * levels close to the paper are levelled. Most cases draw a sheet with the page generator, run the
 * step on it in place and measure the mean grey where the drawing options say a hole lies: below
 * 60 it is still a hole, above 225 it has been filled. The one-image form is given edge strips to
 * work in. The list form is given front and back together, and there a dark spot counts as a hole
 * only if the other side shows it at the mirrored place.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "devsim_pages/page_generator.h"
#include "imgproc/steps/geometry/hole_fill.h"
#include "test_support/geometry_test_util.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::test::geometry;
namespace pages = qarn::usbsim::pages;

namespace {

// Where a hole of the page landed on the scan.
cv::Rect hole_box(const pages::sheet_options& options, const pages::punch_hole& hole) {
    // The page is taken to lie centred on the canvas, and a tilt is not allowed for.
    const cv::Point2d offset((options.canvas.width - options.page.width) / 2.0,
                             (options.canvas.height - options.page.height) / 2.0);
    // Four pixels less than the radius keeps the soft rim of the hole out of most of the box; the
    // radius must be above 4 or the box is empty.
    const int r = int(hole.radius) - 4;
    return cv::Rect(int(hole.centre.x + offset.x) - r, int(hole.centre.y + offset.y) - r, 2 * r,
                    2 * r);
}

// A hole through the paper shows at the opposite edge when seen from behind, so the back gets the
// front's holes mirrored across the page width. Its own line count and seed make the text differ,
// which leaves the holes as what the two sides have in common.
pages::sheet_options holed_page(bool back_side = false) {
    pages::sheet_options options = pages::text_page(0);
    options.holes = pages::left_edge_holes(options.page);
    if (back_side) {
        options.holes = pages::mirrored(options.holes, options.page);
        options.text_lines = 10;
        options.seed = 7;
    }
    return options;
}

// The third entry opens the strip at the left edge, the fourth the one at the right. Pairs need
// both, because the back's holes lie at its right edge.
const std::array<float, 4> left_strip = {0.0f, 0.0f, 0.1f, 0.0f};
const std::array<float, 4> both_strips = {0.0f, 0.0f, 0.1f, 0.1f};

}  // namespace

TEST(HoleFill, OneImageFormFillsHolesInTheEdgeStripWithThePaperColour) {
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        pages::sheet_options options = holed_page();
        options.colour = colour;
        // Upright, so that hole_box meets the holes exactly.
        options.tilt_degrees = 0;
        cv::Mat image = pages::make_sheet(options).image;
        // Without this check a sheet drawn without holes would pass the test below.
        ASSERT_LT(mean_grey(image, hole_box(options, options.holes[0])), 60);
        // A plain Mat copy would share its pixels with the image and change along with it.
        const cv::Mat before = image.clone();
        CImageApplyOutHole(left_strip, 3).apply(image, 0);
        for (const pages::punch_hole& hole : options.holes)
            EXPECT_NEAR(mean_grey(image, hole_box(options, hole)), 235, 3);
        // Text and marks inside the central region stay.
        EXPECT_EQ(cv::norm(image(cv::Rect(300, 250, 700, 1200)),
                           before(cv::Rect(300, 250, 700, 1200)), cv::NORM_INF),
                  0);
    }
}

TEST(HoleFill, OneImageFormWithoutEdgeStripsFillsNothing) {
    const pages::sheet_options options = holed_page();
    cv::Mat image = pages::make_sheet(options).image;
    const cv::Mat before = image.clone();
    // Strips of zero width leave no area to search, so the holes stay as they are.
    CImageApplyOutHole({0, 0, 0, 0}, 3).apply(image, 0);
    EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0);
}

TEST(HoleFill, HolesThroughTheSheetAreFilledOnBothSides) {
    const pages::sheet_options front_options = holed_page();
    const pages::sheet_options back_options = holed_page(true);
    std::vector<cv::Mat> sheet = {pages::make_sheet(front_options).image,
                                  pages::make_sheet(back_options).image};
    CImageApplyOutHole(both_strips, 3).apply_sides(sheet, true);
    for (size_t i = 0; i < front_options.holes.size(); ++i) {
        EXPECT_GT(mean_grey(sheet[0], hole_box(front_options, front_options.holes[i])), 225);
        EXPECT_GT(mean_grey(sheet[1], hole_box(back_options, back_options.holes[i])), 225);
    }
}

TEST(HoleFill, OneSidedListFillsTheFrontOnly) {
    const pages::sheet_options front_options = holed_page();
    const pages::sheet_options back_options = holed_page(true);
    std::vector<cv::Mat> sheet = {pages::make_sheet(front_options).image,
                                  pages::make_sheet(back_options).image};
    CImageApplyOutHole(both_strips, 3).apply_sides(sheet, false);
    EXPECT_GT(mean_grey(sheet[0], hole_box(front_options, front_options.holes[1])), 225);
    // The same sheet has its back filled when the flag is true, so the dark hole here is due to
    // the flag alone.
    EXPECT_LT(mean_grey(sheet[1], hole_box(back_options, back_options.holes[1])), 60);
}

TEST(HoleFill, DarkSpotsOnOneSideOnlyAreNotHoles) {
    const pages::sheet_options front_options = holed_page();
    pages::sheet_options back_options = holed_page(true);
    // The back keeps its own text and seed and loses just the holes, so nothing on it confirms the
    // front's dark spots.
    back_options.holes.clear();
    std::vector<cv::Mat> sheet = {pages::make_sheet(front_options).image,
                                  pages::make_sheet(back_options).image};
    CImageApplyOutHole(both_strips, 3).apply_sides(sheet, true);
    EXPECT_LT(mean_grey(sheet[0], hole_box(front_options, front_options.holes[1])), 60);
}

TEST(HoleFill, SidesOfDifferentSizeAreLeftAlone) {
    const pages::sheet_options front_options = holed_page();
    pages::sheet_options back_options = holed_page(true);
    // 21 scaled pixels wider: the scan is reduced to 612 of its 1300 pixels.
    back_options.page.width += 48;
    // Mirrored again from the front's holes, since their distance from the right edge must hold
    // for the wider page.
    back_options.holes = pages::mirrored(front_options.holes, back_options.page);
    std::vector<cv::Mat> sheet = {pages::make_sheet(front_options).image,
                                  pages::make_sheet(back_options).image};
    const cv::Mat before = sheet[0].clone();
    CImageApplyOutHole(both_strips, 3).apply_sides(sheet, true);
    EXPECT_EQ(cv::norm(sheet[0], before, cv::NORM_INF), 0);
}

TEST(HoleFill, SidesUpToTwentyPixelsApartArePaired) {
    // Sides small enough to be searched at full size, so that their widths are exact: holes
    // through the sheet near the left edge of the front.
    const auto side = [](int width, bool back) {
        cv::Mat m(700, 600, CV_8UC3, cv::Scalar::all(0));
        const cv::Rect page(40, 40, width, 600);
        m(page).setTo(cv::Scalar::all(230));
        // Both centres lie 25 pixels inside the page edge. With a width of 480 the page covers
        // columns 40 to 519, so the front's holes are at x = 65 and the back's at 494, its exact
        // mirror image.
        const int x = back ? page.br().x - 1 - 25 : page.x + 25;
        for (int y : {150, 340, 530}) cv::circle(m, {x, y}, 10, cv::Scalar::all(0), cv::FILLED);
        return m;
    };
    // 20 is the last difference that is still paired and 21 the first that is not.
    for (int wider : {0, 20, 21}) {
        std::vector<cv::Mat> sheet = {side(480, false), side(480 + wider, true)};
        const cv::Mat before = sheet[0].clone();
        CImageApplyOutHole(both_strips, 3).apply_sides(sheet, true);
        // Checks both directions: the front must change at 0 and 20 and must stay identical at 21.
        EXPECT_EQ(cv::norm(sheet[0], before, cv::NORM_INF) == 0, wider > 20) << wider;
    }
}

TEST(HoleFill, PairedRegionsHaveOneSize) {
    cv::Rect front, back;
    // The upright front page spans x 50 to 550 and y 50 to 750, the back x 30 to 550 and y 65 to
    // 755. They differ in size and place, yet the regions must match in size and the back's must
    // end within its 560 columns.
    CImageApplyOutHole::pair_regions(cv::RotatedRect({300, 400}, {500, 700}, 0),
                                     cv::RotatedRect({290, 410}, {520, 690}, 0), {600, 800},
                                     {560, 800}, front, back);
    EXPECT_EQ(front.size(), back.size());
    EXPECT_FALSE(front.empty());
    EXPECT_LE(back.br().x, 560);
}

TEST(RefuseInflow, GreyLevelsNearThePaperBecomeThePaperLevel) {
    cv::Mat page(300, 300, CV_8UC1, cv::Scalar(240));
    // The two bands lie 25 and 35 below the paper level of 240, on either side of the second
    // argument, 30: the first is lifted to 240, the second stays.
    page(cv::Rect(0, 0, 300, 50)).setTo(215);
    page(cv::Rect(0, 50, 300, 20)).setTo(205);
    CImageApplyRefuseInflow(20, 30).apply(page, 0);
    EXPECT_EQ(page.at<uint8_t>(10, 10), 240);
    EXPECT_EQ(page.at<uint8_t>(60, 10), 205);
    EXPECT_EQ(page.at<uint8_t>(200, 10), 240);

    cv::Mat dark(100, 100, CV_8UC1, cv::Scalar(10));
    // On a dark page the background of 10 goes to 0, while a band 35 above it is kept.
    dark(cv::Rect(0, 0, 100, 10)).setTo(45);
    CImageApplyRefuseInflow(200, 30).apply(dark, 0);
    EXPECT_EQ(dark.at<uint8_t>(50, 50), 0);
    EXPECT_EQ(dark.at<uint8_t>(5, 5), 45);
}
