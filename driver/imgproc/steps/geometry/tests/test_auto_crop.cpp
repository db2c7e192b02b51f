/*
 * Checks automatic crop, the crop for long pages and the custom crop against generated sheets
 * whose page size, tilt and mark positions are known. Most sheet tests build a scan, run a step or
 * auto_crop_core on it, then compare the size, the angle between the two square marks and single
 * pixels. Sizes and positions get a tolerance of a few pixels where the page outline has to be
 * found in the image; flat synthetic images are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "devsim_pages/page_generator.h"
#include "imgproc/steps/geometry/auto_crop.h"
#include "test_support/geometry_test_util.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::test::geometry;
namespace pages = qarn::usbsim::pages;

namespace {

// The negative first component asks for the paper's own colour as the fill; a colour with no
// negative component is painted as given.
const cv::Scalar paper_colour_request(-1, 0, 0, 0);

// Runs the step with cropping on, threshold 40, no noise opening and scale 1. The clone keeps the
// caller's scan unchanged, so one scan can serve several calls.
cv::Mat crop(const cv::Mat& source, bool deskew, bool fill, const cv::Scalar& colour,
             int indent = 0, int quarter_turns = 0) {
    cv::Mat out = source.clone();
    CImageApplyAutoCrop step(true, deskew, fill, cv::Size(), false, colour, 40, 0, indent, false,
                             1.0, 1.0, quarter_turns);
    step.apply(out, 0);
    return out;
}

}  // namespace

// Both signs are tried because a correction in the wrong direction would double one tilt to 6
// degrees instead of removing it.
TEST(AutoCrop, TiltedPageComesOutUprightAtItsOwnSize) {
    for (double tilt : {3.0, -3.0}) {
        SCOPED_TRACE(tilt);
        const pages::sheet sheet = pages::make_sheet(pages::text_page(tilt));
        const cv::Mat out = crop(sheet.image, true, true, paper_colour_request);
        EXPECT_NEAR(out.cols, 1000, 4);
        EXPECT_NEAR(out.rows, 1400, 4);
        const auto marks = square_marks(out, 30);
        // The marks are indexed below, so a wrong count has to end the test here.
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_LT(std::abs(mark_angle(marks)), 0.2);
        // The marks sit where the page has them, within a few pixels.
        EXPECT_NEAR(marks[0].x, sheet.layout.mark_centres[0].x, 4);
        EXPECT_NEAR(marks[0].y, sheet.layout.mark_centres[0].y, 4);
    }
}

TEST(AutoCrop, FillWithThePapersOwnColourLeavesNoBackgroundAtTheBorder) {
    const pages::sheet sheet = pages::make_sheet(pages::text_page(3.0));
    const cv::Mat out = crop(sheet.image, true, true, paper_colour_request);
    ASSERT_EQ(out.type(), CV_8UC3);
    // No dark scanner background is left at the border; only the soft paper edge, where the
    // paper blends into the background, lies inside the traced outline.
    cv::Mat grey = grey_of(out);
    double low = 0;
    // Each strip is two pixels deep and judged by its minimum, so a single dark pixel on any side
    // fails the test.
    for (const cv::Rect& edge :
         {cv::Rect(0, 0, out.cols, 2), cv::Rect(0, out.rows - 2, out.cols, 2),
          cv::Rect(0, 0, 2, out.rows), cv::Rect(out.cols - 2, 0, 2, out.rows)}) {
        cv::minMaxLoc(grey(edge), &low);
        EXPECT_GT(low, 150) << edge;
    }
    const cv::Vec3b corner = out.at<cv::Vec3b>(0, 0);
    EXPECT_NEAR(corner[0], 232, 2);
    EXPECT_NEAR(corner[1], 236, 2);
    EXPECT_NEAR(corner[2], 240, 2);
}

TEST(AutoCrop, CustomFillColourCoversTheRingOutsideThePage) {
    const pages::sheet sheet = pages::make_sheet(pages::text_page(3.0));
    const cv::Mat out = crop(sheet.image, true, true, cv::Scalar(0, 0, 255, 0));
    // Red in BGR order, a colour the paper doesn't have, so a corner matches only if the fill
    // reached it.
    for (cv::Point p : {cv::Point(0, 0), cv::Point(out.cols - 1, 0), cv::Point(0, out.rows - 1),
                        cv::Point(out.cols - 1, out.rows - 1)})
        EXPECT_EQ(out.at<cv::Vec3b>(p), cv::Vec3b(0, 0, 255)) << p;
    // The page inside keeps its own pixels.
    EXPECT_GT(mean_grey(out, cv::Rect(out.cols / 2 - 5, out.rows - 40, 10, 10)), 200);
}

// A 1000 x 1400 page tilted by 3 degrees needs a box of about 1000 cos 3 + 1400 sin 3 = 1072 by
// 1400 cos 3 + 1000 sin 3 = 1450 pixels, clearly more than the upright page.
TEST(AutoCrop, WithoutDeskewThePageStaysTiltedInsideItsBoundingBox) {
    const pages::sheet sheet = pages::make_sheet(pages::text_page(3.0));
    const cv::Mat out = crop(sheet.image, false, false, cv::Scalar());
    const cv::Rect box = sheet.layout.page.boundingRect();
    EXPECT_NEAR(out.cols, box.width, 4);
    EXPECT_NEAR(out.rows, box.height, 4);
    // Only the size of the tilt is compared, so the sign convention of mark_angle doesn't matter
    // here.
    EXPECT_NEAR(std::abs(mark_angle(square_marks(out, 30))), 3.0, 0.3);
}

// With no text or marks the paper has the single level 230, so the fill can be compared exactly.
// The one-channel type must also survive the step.
TEST(AutoCrop, GreyPageOfUniformLevelIsFilledWithThatLevel) {
    pages::sheet_options options = pages::text_page(3.0);
    options.colour = false;
    options.text_lines = 0;
    options.corner_marks = false;
    options.paper = cv::Scalar::all(230);
    options.background = cv::Scalar::all(0);
    const cv::Mat out = crop(pages::make_sheet(options).image, true, true, paper_colour_request);
    ASSERT_EQ(out.type(), CV_8UC1);
    EXPECT_EQ(out.at<uint8_t>(0, 0), 230);
    EXPECT_EQ(out.at<uint8_t>(out.rows - 1, out.cols - 1), 230);
}

TEST(AutoCrop, NegativeIndentShrinksTheOutputAndQuarterTurnsSwapIt) {
    const cv::Mat scan = pages::make_sheet(pages::text_page(0)).image;
    const cv::Mat plain = crop(scan, true, false, cv::Scalar());
    const cv::Mat indented = crop(scan, true, false, cv::Scalar(), -5);
    // An indent of -5 takes 5 pixels off each of the two opposite sides, hence 10 per dimension.
    EXPECT_EQ(indented.cols, plain.cols - 10);
    EXPECT_EQ(indented.rows, plain.rows - 10);
    const cv::Mat turned = crop(scan, true, false, cv::Scalar(), 0, 1);
    EXPECT_EQ(turned.cols, plain.rows);
    EXPECT_EQ(turned.rows, plain.cols);
}

// The indent moves the fill border 5 pixels inwards while the output size stays the same. Column 3
// lies inside that ring and turns red; column 8 lies beyond it and keeps the paper. The middle row
// stays clear of the corners, so only the left side is measured.
TEST(AutoCrop, PositiveIndentPullsTheFillIntoThePage) {
    pages::sheet_options options = pages::text_page(0);
    options.text_lines = 0;
    options.corner_marks = false;
    const cv::Mat scan = pages::make_sheet(options).image;
    const cv::Mat plain = crop(scan, true, true, cv::Scalar(0, 0, 255, 0));
    const cv::Mat indented = crop(scan, true, true, cv::Scalar(0, 0, 255, 0), 5);
    ASSERT_EQ(indented.size(), plain.size());
    const int mid = plain.rows / 2;
    EXPECT_NE(plain.at<cv::Vec3b>(mid, 3), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(indented.at<cv::Vec3b>(mid, 3), cv::Vec3b(0, 0, 255));
    EXPECT_NE(indented.at<cv::Vec3b>(mid, 8), cv::Vec3b(0, 0, 255));
}

// With no work requested the output is just another header on the source's pixels, so a caller
// that writes to it changes the source too.
TEST(AutoCrop, NothingToDoSharesOrCopiesTheSource) {
    const cv::Mat source(300, 200, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat out;
    auto_crop_core(source, out, false, false, false, 0, 0, false, cv::Scalar(), 40, 0, 0, false, 1,
                   1, 0);
    EXPECT_EQ(out.data, source.data);
    // One non-zero dimension is enough to get separate pixels, though the size and content stay
    // those of the source.
    auto_crop_core(source, out, false, false, false, 0, 500, false, cv::Scalar(), 40, 0, 0, false,
                   1, 1, 0);
    EXPECT_NE(out.data, source.data);
    EXPECT_EQ(cv::norm(out, source, cv::NORM_INF), 0);
    cv::Mat untouched;
    // An empty source returns without creating an output, even with all three switches on.
    auto_crop_core(cv::Mat(), untouched, true, true, true, 0, 0, false, cv::Scalar(), 40, 0, 0,
                   false, 1, 1, 0);
    EXPECT_TRUE(untouched.empty());
}

// No pixel passes the threshold, so there is no page to crop to and the whole 600 x 400 image is
// scaled by 0.5.
TEST(AutoCrop, AllBlackSourceIsScaledWhole) {
    const cv::Mat source(400, 600, CV_8UC1, cv::Scalar(0));
    cv::Mat out;
    auto_crop_core(source, out, true, true, false, 0, 0, false, cv::Scalar(), 40, 0, 0, false, 0.5,
                   0.5, 0);
    EXPECT_EQ(out.size(), cv::Size(300, 200));
}

// The requested size is met exactly even with cropping off, and the page inside is still
// straightened.
TEST(AutoCrop, FixedSizeWithoutCropCentresThePage) {
    const cv::Mat scan = pages::make_sheet(pages::text_page(3.0)).image;
    cv::Mat out;
    auto_crop_core(scan, out, false, true, false, 1100, 1500, false, cv::Scalar(), 40, 0, 0, false,
                   1, 1, 0);
    EXPECT_EQ(out.size(), cv::Size(1100, 1500));
    EXPECT_LT(std::abs(mark_angle(square_marks(out, 30))), 0.2);
    // Fill or deskew without a fixed size keeps the page at its own size instead of failing.
    auto_crop_core(scan, out, false, true, true, 0, 0, false, cv::Scalar(255, 255, 255), 40, 0, 0,
                   false, 1, 1, 0);
    EXPECT_NEAR(out.cols, 1000, 4);
}

TEST(AutoCrop, FixedAreaCutsBelowTheFeedStartAndScales) {
    cv::Mat source(1000, 800, CV_8UC1);
    // Each row holds its own number modulo 256, so an output pixel tells which source row it came
    // from: 70 in the first row means the cut starts at row 70, not at the top.
    for (int y = 0; y < source.rows; ++y) source.row(y).setTo(y % 256);
    cv::Mat out;
    auto_crop_core(source, out, true, true, true, 400, 300, false, cv::Scalar(), 40, 0, 0, true, 1,
                   1, 0);
    ASSERT_EQ(out.size(), cv::Size(400, 300));
    EXPECT_EQ(out.at<uint8_t>(0, 0), 70);
}

TEST(AutoCropLong, CropsToTheBoxOfTheLongPage) {
    pages::sheet_options options = pages::text_page(0);
    options.page = cv::Size(800, 4000);
    options.canvas = cv::Size(1000, 4400);
    options.text_lines = 60;
    const cv::Mat scan = pages::make_sheet(options).image;
    cv::Mat out = scan.clone();
    CImageApplyAutoCropL(true, true, true, 40, 0).apply(out, 0);
    EXPECT_NEAR(out.cols, 800, 4);
    EXPECT_NEAR(out.rows, 4000, 8);
    // The three leftmost columns must be bright on average, which a strip of dark bed along that
    // side would prevent.
    EXPECT_GT(mean_grey(out, cv::Rect(0, 0, 3, out.rows)), 200);
}

// Unlike auto_crop_core, which keeps an all-black source whole, this step empties an image when
// cropping is on and nothing passes the threshold. With the first switch off the same image keeps
// its size.
TEST(AutoCropLong, NothingAboveTheThresholdLeavesAnEmptyImage) {
    cv::Mat image(400, 300, CV_8UC3, cv::Scalar(5, 5, 5));
    CImageApplyAutoCropL(true, false, false, 40, 0).apply(image, 0);
    EXPECT_TRUE(image.empty());
    cv::Mat untouched(400, 300, CV_8UC3, cv::Scalar(5, 5, 5));
    CImageApplyAutoCropL(false, false, false, 40, 0).apply(untouched, 0);
    EXPECT_EQ(untouched.size(), cv::Size(300, 400));
}

// Images of a few pixels (a scan cut to a sliver) go on unchanged instead of stopping the scan.
TEST(AutoCropLong, ImagesOfAFewPixelsPassThroughUnchanged) {
    for (const cv::Size size : {cv::Size(1, 1), cv::Size(3, 2), cv::Size(3, 3), cv::Size(1, 3),
                                cv::Size(3, 1), cv::Size(2, 7), cv::Size(9, 3)}) {
        SCOPED_TRACE(testing::Message() << size);
        const cv::Mat page(size, CV_8UC3, cv::Scalar(200, 210, 220));
        cv::Mat out = page.clone();
        EXPECT_NO_THROW(CImageApplyAutoCropL(true, true, true, 40, 0).apply(out, 0));
        // cv::norm throws on images of different sizes, so the size must match before the pixels
        // are compared.
        ASSERT_EQ(out.size(), size);
        EXPECT_EQ(cv::norm(out, page, cv::NORM_INF), 0);
    }
}

TEST(CustomCrop, KeepsOnlyTheOverlapAndCopiesIt) {
    struct row {
        cv::Rect rect;
        cv::Size expected;
    };
    // The image is 200 wide and 300 high. The second rectangle keeps 200 - 150 = 50 columns and
    // 300 - 250 = 50 rows, the third loses the 10 rows and columns before the origin, and the last
    // starts past the right edge.
    const row rows[] = {
        {{10, 20, 50, 60}, {50, 60}},
        {{150, 250, 100, 100}, {50, 50}},
        {{-10, -10, 30, 30}, {20, 20}},
        {{300, 0, 10, 10}, {0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.rect);
        const cv::Mat source(300, 200, CV_8UC1, cv::Scalar(7));
        // The header shares the source's pixels, so the submatrix check below can tell a real copy
        // from a view.
        cv::Mat image = source;
        CImageApplyCustomCrop(r.rect).apply(image, 0);
        EXPECT_EQ(image.size(), r.expected);
        if (!image.empty()) {
            EXPECT_FALSE(image.isSubmatrix());
        }
    }
}

TEST(AutoCrop, ConvexFillAndNoiseOpeningKeepThePageUpright) {
    pages::sheet_options options = pages::text_page(3.0);
    options.holes = pages::left_edge_holes(options.page, 0, 25);  // bites out of the edge
    options.noise_sigma = 2.0;
    const cv::Mat scan = pages::make_sheet(options).image;
    cv::Mat out;
    // Convex fill is on and the noise opening is 20; neither the bites nor the noise may shift the
    // outline or the angle.
    auto_crop_core(scan, out, true, true, true, 0, 0, true, cv::Scalar(0, 0, 255, 0), 40, 20, 0,
                   false, 1, 1, 0);
    EXPECT_NEAR(out.cols, 1000, 4);
    EXPECT_NEAR(out.rows, 1400, 4);
    EXPECT_LT(std::abs(mark_angle(square_marks(out, 30))), 0.2);
    // Inside the convex hull the bites at the left edge are not filled.
    const int y = int(options.holes[1].centre.y);
    // The bite keeps the dark bed because it lies within the hull, while the corner outside the
    // hull takes the red fill.
    EXPECT_LT(mean_grey(out, cv::Rect(2, y - 5, 6, 10)), 80);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
}

TEST(AutoCrop, ScaledOutputFollowsTheFactors) {
    const cv::Mat scan = pages::make_sheet(pages::text_page(0)).image;
    cv::Mat out;
    auto_crop_core(scan, out, true, true, true, 0, 0, false, cv::Scalar(255, 255, 255, 0), 40, 0, 0,
                   false, 0.5, 0.5, 0);
    // The 1000 x 1400 page is halved in both directions.
    EXPECT_NEAR(out.cols, 500, 3);
    EXPECT_NEAR(out.rows, 700, 3);
}

TEST(AutoCropLong, IndentPullsTheFillInsideTheBox) {
    pages::sheet_options options = pages::text_page(0);
    options.text_lines = 0;
    options.corner_marks = false;
    // Mid-grey paper stands apart from the white fill, so column 2, inside the indent of 6, shows
    // the fill and the centre shows the page.
    options.paper = cv::Scalar(120, 120, 120);
    const cv::Mat scan = pages::make_sheet(options).image;
    cv::Mat out = scan.clone();
    CImageApplyAutoCropL(true, true, false, 40, 6).apply(out, 0);
    ASSERT_FALSE(out.empty());
    const int mid = out.rows / 2;
    EXPECT_EQ(out.at<cv::Vec3b>(mid, 2), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(out.at<cv::Vec3b>(mid, out.cols / 2), cv::Vec3b(120, 120, 120));
}
