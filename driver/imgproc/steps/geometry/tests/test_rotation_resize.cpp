/*
 * Checks the steps that turn, resize, halve, cut and join page images. Images whose pixel values
 * encode their position let a test prove where each pixel went and not just that the size is
 * right; turns are compared with OpenCV's own rotation. Joins use flat colours, so that one pixel
 * tells which side, or the background, fills a spot. The list forms are also run with empty or
 * lone images and with both values of the two-sided flag.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imgproc/steps/geometry/concatenation.h"
#include "imgproc/steps/geometry/rotation_resize.h"

using namespace qarn;

namespace {

// A 100 × 50 image whose every pixel tells where it came from.
cv::Mat numbered(int width = 100, int height = 50) {
    // Sixteen bits hold the largest default value, 49 * 1000 + 99 = 49099. From row 66 on the
    // values wrap, which does no harm where a result is compared with the same source image.
    cv::Mat image(height, width, CV_16UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.at<uint16_t>(y, x) = uint16_t(y * 1000 + x);
    return image;
}

enum class turn { none, clockwise, half, counter };

cv::Mat expected(const cv::Mat& image, turn t) {
    cv::Mat out;
    switch (t) {
        case turn::none:
            // A deep copy, so the expected image shares no pixels with one that a step changes in
            // place.
            return image.clone();
        case turn::clockwise:
            cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE);
            return out;
        case turn::half:
            cv::rotate(image, out, cv::ROTATE_180);
            return out;
        case turn::counter:
            cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE);
            return out;
    }
    // Reached only by a value outside the enumeration; it gives an empty image.
    return out;
}

// The sizes are compared first because cv::norm throws on matrices of different size; the && stops
// before that call.
bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

TEST(Rotation, QuarterTurnsFollowTheKindAndTheBackSideRule) {
    struct row {
        int kind;
        int back_flag;
        int side;
        turn result;
    };
    // Kinds 0 to 3 count clockwise quarter turns, and the flag adds a half turn on side 1 only.
    // Kind 1 on a flagged back turns 90 + 180 = 270 degrees, which is counterclockwise; kind 2
    // turns 360 and ends upright. Kind 4 ends upright on a flagged back, while kind 7 behaves like
    // kind 0 in both its rows.
    const row rows[] = {
        {0, 0, 0, turn::none},      {0, 1, 0, turn::none},      {0, 1, 1, turn::half},
        {1, 0, 0, turn::clockwise}, {1, 0, 1, turn::clockwise}, {1, 1, 1, turn::counter},
        {2, 0, 1, turn::half},      {2, 1, 0, turn::half},      {2, 1, 1, turn::none},
        {3, 0, 0, turn::counter},   {3, 1, 1, turn::clockwise}, {4, 1, 1, turn::none},
        {7, 0, 0, turn::none},      {7, 1, 1, turn::half},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << r.kind << " flag " << r.back_flag << " side " << r.side);
        const cv::Mat source = numbered();
        cv::Mat image = source.clone();
        CImageApplyRotation(r.kind, r.back_flag, 200).apply(image, r.side);
        EXPECT_TRUE(same(image, expected(source, r.result)));
    }
}

TEST(Rotation, ClockwiseTurnPutsTheLeftColumnOnTop) {
    cv::Mat image = numbered();
    CImageApplyRotation(1, 0, 200).apply(image, 0);
    ASSERT_EQ(image.size(), cv::Size(50, 100));
    // The former left column, read bottom to top, is the top row.
    EXPECT_EQ(image.at<uint16_t>(0, 0), 49 * 1000);
    // The old top left pixel, value 0, ends up last in the new top row, at x = 49.
    EXPECT_EQ(image.at<uint16_t>(0, 49), 0);
}

TEST(Rotation, ListFormNumbersTheNonEmptyImages) {
    // The empty entry takes no side number: the second image is side 0 and the third side 1, so
    // only the third gets the extra half turn. It is processed even though the two-sided flag is
    // false.
    std::vector<cv::Mat> images = {cv::Mat(), numbered(), numbered()};
    CImageApplyRotation(1, 1, 200).apply_sides(images, false);
    EXPECT_TRUE(images[0].empty());
    EXPECT_TRUE(same(images[1], expected(numbered(), turn::clockwise)));
    EXPECT_TRUE(same(images[2], expected(numbered(), turn::counter)));
}

TEST(Resize, ToTheSizeOrByTheFactors) {
    struct row {
        int kind;
        cv::Size target;
        double fx, fy;
        cv::Size result;
    };
    // Kind 1 takes the target and ignores the factors. Kind 0 takes the factors even when a target
    // is given: 300 by 150 times 2/3 is 200 by 100, not 1100 by 1556.
    const row rows[] = {
        {1, {1100, 1556}, 1, 1, {1100, 1556}},
        {0, {1100, 1556}, 2.0 / 3, 2.0 / 3, {200, 100}},
        {0, {}, 0.5, 2, {150, 300}},
    };
    for (const row& r : rows) {
        cv::Mat image(150, 300, CV_8UC3, cv::Scalar(1, 2, 3));
        CImageApplyResize(r.kind, r.target, r.fx, r.fy).apply(image, 0);
        EXPECT_EQ(image.size(), r.result);
    }
    // cv::resize throws on an empty source, so the step has to pass a dropped page through by
    // itself.
    cv::Mat empty;
    CImageApplyResize(1, cv::Size(10, 10), 1, 1).apply(empty, 0);
    EXPECT_TRUE(empty.empty());
}

// Halving an image of 3 pixels or less would leave little or nothing: it passes unchanged.
TEST(Resize, HalvingImagesOfAFewPixelsLeavesThemAsTheyAre) {
    // The 1 by 40 and 40 by 2 images show that one short side is enough to leave the whole image
    // alone.
    for (const cv::Size size :
         {cv::Size(1, 1), cv::Size(3, 2), cv::Size(3, 3), cv::Size(1, 40), cv::Size(40, 2)}) {
        SCOPED_TRACE(testing::Message() << size);
        const cv::Mat image = numbered(size.width, size.height);
        cv::Mat out = image.clone();
        EXPECT_NO_THROW(CImageApplyResize(0, cv::Size(), 0.5, 0.5).apply(out, 0));
        EXPECT_TRUE(same(out, image));
    }
    // Four pixels a side is just past the limit and is halved as usual.
    cv::Mat four = numbered(4, 4);
    CImageApplyResize(0, cv::Size(), 0.5, 0.5).apply(four, 0);
    EXPECT_EQ(four.size(), cv::Size(2, 2));
}

TEST(Split, HalvesAlongTheLongerSide) {
    struct row {
        cv::Size size;
        cv::Size half;
        bool left_right;
    };
    // An odd length loses its last column or row: 101 columns give two halves of 50, the second
    // starting at column 50, and column 100 is in neither. A square is split left and right.
    const row rows[] = {
        {{101, 60}, {50, 60}, true},
        {{100, 100}, {50, 100}, true},
        {{60, 101}, {60, 50}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        const cv::Mat image = numbered(r.size.width, r.size.height);
        const std::vector<cv::Mat> halves = split_in_halves(image);
        ASSERT_EQ(halves.size(), 2u);
        EXPECT_EQ(halves[0].size(), r.half);
        EXPECT_EQ(halves[1].size(), r.half);
        const cv::Point second_origin =
            r.left_right ? cv::Point(r.half.width, 0) : cv::Point(0, r.half.height);
        EXPECT_EQ(halves[1].at<uint16_t>(0, 0), image.at<uint16_t>(second_origin));
    }
    // An empty image gives no halves at all, rather than two empty ones.
    EXPECT_TRUE(split_in_halves(cv::Mat()).empty());
}

TEST(Split, OnlyTheFirstImageUnlessTwoSided) {
    const std::vector<cv::Mat> images = {numbered(200, 100), numbered(200, 100)};
    EXPECT_EQ(split_images(true, images, false).size(), 2u);
    EXPECT_EQ(split_images(true, images, true).size(), 4u);
    // Without splitting, the images come back whole.
    const std::vector<cv::Mat> copies = split_images(false, images, true);
    ASSERT_EQ(copies.size(), 2u);
    // Different data pointers prove a deep copy, so changing the result in place cannot alter the
    // input.
    EXPECT_NE(copies[0].data, images[0].data);
    // An empty front counts as a position but gives nothing.
    EXPECT_EQ(split_images(true, {cv::Mat(), numbered(200, 100)}, false).size(), 0u);
    EXPECT_EQ(split_images(true, {cv::Mat(), numbered(200, 100)}, true).size(), 2u);
}

TEST(CenterCut, CutsAtTheDarkGapAcrossTheMiddle) {
    cv::Mat image(800, 400, CV_8UC3, cv::Scalar(220, 220, 220));
    // The gap covers rows 392 to 415 and so includes the middle row, 400.
    image(cv::Rect(0, 392, 400, 24)).setTo(cv::Scalar(5, 5, 5));
    const std::vector<image_part> parts = image_center_cut(image);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].status, 0);
    // No row may be lost or doubled by the cut, which the next two checks place strictly inside
    // the gap.
    EXPECT_EQ(parts[0].image.rows + parts[1].image.rows, 800);
    EXPECT_GT(parts[0].image.rows, 392);
    EXPECT_LT(parts[0].image.rows, 416);
    // The second part is a view into the source at the cut row, so writing to it changes the
    // source as well.
    EXPECT_EQ(parts[1].image.data, image.ptr(parts[0].image.rows));

    const cv::Mat plain(800, 400, CV_8UC1, cv::Scalar(220));
    const std::vector<image_part> whole = image_center_cut(plain);
    ASSERT_EQ(whole.size(), 1u);
    // Without a gap the page comes back whole, marked by status 1 instead of 0.
    EXPECT_EQ(whole[0].status, 1);
    EXPECT_EQ(whole[0].image.rows, 800);
}

TEST(Concatenation, JoinsFrontAndBackByDirection) {
    struct row {
        int direction;
        cv::Size front, back;
        cv::Size joined;
        cv::Point back_origin;
    };
    // Direction 0 joins side by side and 1 stacks. Direction 2 goes by shape: wide pages are
    // stacked, tall ones set side by side. The narrower back gets a cell as wide as the front,
    // hence 200 + 200 = 400 columns and not 350.
    const row rows[] = {
        {0, {200, 100}, {150, 100}, {400, 100}, {200, 0}},
        {1, {200, 100}, {150, 100}, {200, 200}, {0, 100}},
        {2, {200, 100}, {200, 100}, {200, 200}, {0, 100}},
        {2, {100, 200}, {100, 200}, {200, 200}, {100, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.direction);
        std::vector<cv::Mat> images = {cv::Mat(r.front, CV_8UC3, cv::Scalar(10, 10, 10)),
                                       cv::Mat(r.back, CV_8UC3, cv::Scalar(90, 90, 90))};
        CImageApplyConcatenation(r.direction, cv::Scalar(255, 255, 255)).apply_sides(images, false);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].size(), r.joined);
        EXPECT_EQ(images[0].at<cv::Vec3b>(r.back_origin), cv::Vec3b(90, 90, 90));
        EXPECT_EQ(images[0].at<cv::Vec3b>(0, 0), cv::Vec3b(10, 10, 10));
    }
    // Columns beyond the narrower back hold the background.
    std::vector<cv::Mat> images = {cv::Mat(100, 200, CV_8UC1, cv::Scalar(1)),
                                   cv::Mat(100, 150, CV_8UC1, cv::Scalar(2))};
    // The back's cell starts at column 200 and its pixels end at 349, which leaves 350 to 399 for
    // the background.
    CImageApplyConcatenation(0, cv::Scalar(255)).apply_sides(images, false);
    EXPECT_EQ(cv::countNonZero(images[0].colRange(350, 400) != 255), 0);
}

TEST(Concatenation, LoneImageIsDroppedAndMixedSidesAreJoined) {
    std::vector<cv::Mat> lone = {cv::Mat(10, 10, CV_8UC1, cv::Scalar(1))};
    CImageApplyConcatenation(0, cv::Scalar()).apply_sides(lone, true);
    // With nothing to join to, the list ends up empty even though it held a valid page.
    EXPECT_TRUE(lone.empty());
    // A grey back (colour recognition) still lands in the colour front's image.
    std::vector<cv::Mat> mixed = {cv::Mat(10, 10, CV_8UC3, cv::Scalar(1, 1, 1)),
                                  cv::Mat(10, 10, CV_8UC1, cv::Scalar(77))};
    CImageApplyConcatenation(0, cv::Scalar()).apply_sides(mixed, true);
    ASSERT_EQ(mixed.size(), 1u);
    // Row 5, column 15 lies in the back, which starts at column 10; its grey 77 is repeated in all
    // three channels.
    EXPECT_EQ(mixed[0].at<cv::Vec3b>(5, 15), cv::Vec3b(77, 77, 77));
}
