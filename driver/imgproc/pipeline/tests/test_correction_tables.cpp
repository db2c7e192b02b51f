// Correction tables: tone curves from points, gray levels, white balance, side tables in block
// layout and the finished table of a level file.
#include <gtest/gtest.h>

#include <cmath>

#include "imgproc/pipeline/correction_tables.h"
#include "test_support/temp_folder.h"

using namespace qarn;

namespace {

bool is_identity(const tone_curve& c) {
    for (int v = 0; v < 256; ++v)
        if (c[size_t(v)] != v) return false;
    return true;
}

// A colour record of `count` column-channels per side whose anchors read 40 and 200 but should
// give 50 and 210; the reference stripes are gray.
correction_levels simple_levels(size_t count, int channels = 3) {
    correction_levels l;
    l.channels = channels;
    // One list per anchor, and inside it one level per column-channel: the first list is where the
    // dark anchor was read, the second where the bright one was. The order must match
    // gray_targets, whose lists pair up with these by index.
    l.front_points = {std::vector<float>(count, 40), std::vector<float>(count, 200)};
    l.back_points = l.front_points;
    // Each anchor's target list has three entries even when channels is 1, since a one-channel
    // record mixes all three into a single luminance target.
    l.gray_targets = {std::vector<float>(3, 50), std::vector<float>(3, 210)};
    l.refer = {{20, 120, 230}, {20, 120, 230}, {20, 120, 230}};
    l.front_actual = l.refer;
    l.back_actual = l.refer;
    return l;
}

}  // namespace

TEST(CorrectionCurve, PointsTenTwentyAndTwoHundredTwoHundredTwenty) {
    const tone_curve c = curve_from_points({10, 200}, {20, 220});
    // Below the first point the curve runs straight from the origin to it: 20 / 10 gives slope 2,
    // so entry 9 is 18.
    for (int v = 0; v < 10; ++v) EXPECT_EQ(c[size_t(v)], 2 * v) << v;
    // Results are cut down to whole numbers, not rounded. Between the points the slope is 200 /
    // 190, so entry 199 is 20 + 189 x 1.0526 = 218.9 and is stored as 218. The same slope goes on
    // past the last point: entry 233 is 254.7, stored as 254.
    const std::pair<int, int> entries[] = {{10, 20},   {11, 21},   {199, 218},
                                           {200, 220}, {233, 254}, {234, 255}};
    for (const auto& e : entries) EXPECT_EQ(c[size_t(e.first)], e.second) << e.first;
    // From 234 on the extended line reaches 255.8 and more, so the entries must stay at 255
    // instead of wrapping round in a byte.
    for (int v = 234; v < 256; ++v) EXPECT_EQ(c[size_t(v)], 255) << v;
}

TEST(CorrectionCurve, UnusablePointsGiveTheIdentity) {
    struct curve_case {
        const char* name;
        std::vector<float> x, y;
    };
    const curve_case cases[] = {{"x decreasing", {10, 200, 150}, {20, 220, 230}},
                                {"lengths differ", {10, 200}, {20}},
                                {"one point", {10}, {20}},
                                {"no point", {}, {}}};
    for (const auto& c : cases) EXPECT_TRUE(is_identity(curve_from_points(c.x, c.y))) << c.name;
}

TEST(CorrectionCurve, FirstPointAtZeroAndPointsOutsideTheTable) {
    // With x = 0 there is no slope from the origin to the first point; entry 0 takes the point's
    // own output, and the slope of 1 carries on to 250 at entry 200.
    const tone_curve zero = curve_from_points({0, 100}, {50, 150});
    EXPECT_EQ(zero[0], 50);
    EXPECT_EQ(zero[100], 150);
    EXPECT_EQ(zero[200], 250);
    // A first point beyond the table, below it or not a number never reaches past 256 entries.
    const tone_curve far = curve_from_points({1000, 2000}, {500, 600});
    EXPECT_EQ(far[255], 127);
    const tone_curve below = curve_from_points({-50, 100}, {0, 150});
    EXPECT_EQ(below[0], 50);
    const tone_curve nan = curve_from_points({NAN, 100}, {10, 20});
    EXPECT_EQ(nan.size(), 256u);
    // Equal x values are not refused as decreasing ones are: entry 10 takes the second point's
    // output, where the identity would give 10.
    const tone_curve flat = curve_from_points({10.5f, 10.5f}, {20, 30});
    EXPECT_EQ(flat[10], 30);
}

TEST(CorrectionGrayLevels, LeadingGrayStripesAndLuminance) {
    // The outer index is the channel, the inner one the stripe. A stripe counts as gray by the
    // spread of its channels: 10, 30, 49 differ by 39 and pass, 100, 110, 120 by 20, but 200, 100,
    // 100 by 100, which ends the count at 2. A spread of 40, as in the next case, is already too
    // much.
    EXPECT_EQ(count_gray_levels({{10, 100, 200}, {30, 110, 100}, {49, 120, 100}}), 2);
    EXPECT_EQ(count_gray_levels({{10}, {50}, {10}}), 0);
    EXPECT_EQ(count_gray_levels({{10, 20}}), 1);
    EXPECT_EQ(count_gray_levels({{}, {}, {}}), 0);
    // Three channels become one list. The second stripe is lit in the last channel alone and gives
    // 29.9, so that channel carries the red weight 0.299 and the order is blue, green, red.
    const nested_list lum = luminance_levels({{100, 0}, {100, 0}, {100, 100}}, 2);
    ASSERT_EQ(lum.size(), 1u);
    EXPECT_NEAR(lum[0][0], 100, 1e-3);
    EXPECT_NEAR(lum[0][1], 29.9, 1e-3);
}

TEST(CorrectionWhiteBalance, TargetsScaleTheGrayReferenceLevels) {
    correction_levels l;
    l.channels = 3;
    // The first two stripes are gray; the third reads 60, 200, 60 and is the colour stripe.
    l.refer = {{200, 300, 60}, {200, 300, 200}, {200, 300, 60}};
    ASSERT_TRUE(balance_reference_levels(l, {239, 235, 233}));
    // Each channel is scaled by the mean of the targets over its own target, so 200 becomes 200 x
    // 235.67 / 239 = 197.2 in the first channel and 200 x 235.67 / 233 = 202.3 in the last.
    const float m = (239.0f + 235 + 233) / 3;
    EXPECT_NEAR(m, 235.67f, 0.01f);
    EXPECT_NEAR(l.refer[0][0], 197.2f, 0.05f);
    EXPECT_NEAR(l.refer[1][0], 200.6f, 0.05f);
    EXPECT_NEAR(l.refer[2][0], 202.3f, 0.05f);
    // A level beyond the table takes its last entry; the colour stripe is left alone.
    EXPECT_NEAR(l.refer[0][1], 255 * m / 239, 0.01f);
    EXPECT_EQ(l.refer[1][2], 200);

    correction_levels same;
    same.channels = 3;
    same.refer = {{200.3f}, {200.3f}, {200.3f}};
    // Targets of zero count as success and leave the levels as they are, down to the fraction,
    // instead of dividing by zero.
    ASSERT_TRUE(balance_reference_levels(same, {0, 0, 0}));
    EXPECT_EQ(same.refer[0][0], 200.3f);
}

TEST(CorrectionSideTable, BlockLayoutAndWidthByCount) {
    // 7776 is 18 x 432 but no multiple of 408, so the count alone settles the block width.
    const cv::Mat t = build_side_table(simple_levels(7776), 0);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.channels(), 432);
    EXPECT_EQ(t.rows, 18);
    EXPECT_EQ(t.cols, 256);
    // Input 40 of every column-channel gives the first target, 200 the second.
    EXPECT_EQ(t.ptr<uint8_t>(0)[40 * 432 + 5], 50);
    // A row is a block, a column an input value and a channel a column-channel within the block,
    // so the byte sits at value x 432 + column-channel. This is the last column-channel of the
    // last block.
    EXPECT_EQ(t.ptr<uint8_t>(17)[200 * 432 + 431], 210);

    // 7344 divides evenly both ways, as 18 x 408 and as 17 x 432. Without a set block_width the
    // narrower block is taken; setting it to 432 overrides that choice.
    const cv::Mat t408 = build_side_table(simple_levels(7344), 0);
    EXPECT_EQ(t408.channels(), 408);
    EXPECT_EQ(t408.rows, 18);
    correction_levels fixed = simple_levels(7344);
    fixed.block_width = 432;
    EXPECT_EQ(build_side_table(fixed, 1).rows, 17);  // the partial block is dropped
}

TEST(CorrectionSideTable, OneChannelRecordUsesLuminanceTargets) {
    correction_levels l = simple_levels(408, 1);
    l.gray_targets = {{100, 50, 0}, {200, 210, 220}};
    const cv::Mat t = build_side_table(l, 0);
    ASSERT_FALSE(t.empty());
    // 11.4 + 29.35 + 0 = 40.75, cut to 40. The tolerance of 1 lets the table round or truncate.
    const int low = int(0.114 * 100 + 0.587 * 50 + 0.299 * 0);
    EXPECT_NEAR(t.ptr<uint8_t>(0)[40 * 408], low, 1);
}

TEST(CorrectionSideTable, InconsistentLevelsGiveNoTable) {
    struct bad_case {
        const char* name;
        void (*spoil)(correction_levels&);
    };
    const bad_case cases[] = {
        {"two channels", [](correction_levels& l) { l.channels = 2; }},
        {"one anchor list", [](correction_levels& l) { l.front_points.pop_back(); }},
        {"second anchor short", [](correction_levels& l) { l.front_points[1].pop_back(); }},
        {"targets short", [](correction_levels& l) { l.gray_targets[1].resize(2); }},
        {"actual short", [](correction_levels& l) { l.front_actual[2].resize(1); }},
        {"block too wide", [](correction_levels& l) { l.block_width = 4096; }},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so that one broken field is the sole reason for the empty
        // table; unspoiled, 816 column-channels make two blocks of 408.
        correction_levels l = simple_levels(816);
        c.spoil(l);
        EXPECT_TRUE(build_side_table(l, 0).empty()) << c.name;
    }
}

TEST(CorrectionTable, ColumnTablesCorrectEachColumnChannelAndLeaveTheRest) {
    correction_levels l = simple_levels(6, 3);
    l.block_width = 3;
    // The second block is anchored at 30 instead of 40. With three column-channels to a block,
    // each block is one colour pixel, so pixels 0 and 1 need different rows of the table to reach
    // 50 both; pixel 2 lies past the six column-channels.
    l.front_points[0] = {40, 40, 40, 30, 30, 30};
    const cv::Mat t = build_side_table(l, 0);
    ASSERT_EQ(t.rows, 2);
    cv::Mat image(1, 3, CV_8UC3, cv::Scalar(40, 40, 40));
    image.at<cv::Vec3b>(0, 1) = cv::Vec3b(30, 30, 30);
    apply_column_tables(image, t);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(50, 50, 50));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 1), cv::Vec3b(50, 50, 50));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 2), cv::Vec3b(40, 40, 40));
}

TEST(CorrectionTable, LoadLutDataStacksFrontAboveBackThroughTheValueCurve) {
    test::temp_folder folder;
    correction_levels l = simple_levels(816);
    // Gives the back another dark anchor than the front, so that a swap of the two halves would
    // show: the front must answer at input 40, the back at 60.
    l.back_points[0].assign(816, 60);
    curve_points p;
    p.value_points = {{0, 255}, {255, 0}};  // inverts
    const std::string path = folder.path() + "/300clr_temp.lut";
    ASSERT_TRUE(save_level_file(path, l, p));
    const std::vector<cv::Mat> tables = loadLutData(path, 1, 0, 0, 0);
    ASSERT_EQ(tables.size(), 1u);
    const cv::Mat& t = tables[0];
    // 816 column-channels are two blocks a side: rows 0 and 1 belong to the front, rows 2 and 3 to
    // the back.
    EXPECT_EQ(t.rows, 4);
    EXPECT_EQ(t.channels(), 408);
    EXPECT_EQ(t.ptr<uint8_t>(0)[40 * 408], 255 - 50);
    EXPECT_EQ(t.ptr<uint8_t>(2)[60 * 408], 255 - 50);
    EXPECT_TRUE(loadLutData(folder.path() + "/missing.lut", 1, 0, 0, 0).empty());
    const std::string junk = folder.write("junk.lut", std::string(100, '\x7f'));
    EXPECT_TRUE(loadLutData(junk, 1, 239, 235, 233).empty());
}
