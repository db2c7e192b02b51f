// Tone and colour steps: their tables and their results against OpenCV's own calls.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/adjust_colors.h"
#include "imgproc/steps/auto_tone.h"
#include "imgproc/steps/channel.h"
#include "imgproc/steps/color_cast_correct.h"
#include "imgproc/steps/custom_gamma.h"

using namespace qarn;

namespace {

// Checks the tone and colour steps in two ways: through the lookup values they expose, at
// hand-picked levels, and by applying them to images. Random pages are compared with the same
// operation built from OpenCV calls, or with their own copy where nothing may change. The steps
// overwrite the image, so a reference has to be computed or cloned before apply runs. Uniform
// pages show the effect of a channel or table on one known colour.
cv::Mat random_image(int type, int rows = 31, int cols = 37) {
    cv::Mat m(rows, cols, type);
    cv::randu(m, 0, 256);
    return m;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(AdjustColors, ArgumentsAreKeptToTheirRanges) {
    struct row {
        int b, c;
        float g;
        int sb, sc;
        float sg;
    };
    // Brightness is held to -255 to 255, contrast to -127 to 127 and gamma to 0.1 to 5. In the
    // last row the first two are in range and pass through, while gamma 0.05 rises to 0.1.
    const row rows[] = {{300, -200, 7.0f, 255, -127, 5.0f},
                        {-300, 200, 0.0f, -255, 127, 0.1f},
                        {10, 20, 0.05f, 10, 20, 0.1f}};
    for (const row& r : rows) {
        const CImageApplyAdjustColors a(r.b, r.c, r.g);
        EXPECT_EQ(a.brightness(), r.sb);
        EXPECT_EQ(a.contrast(), r.sc);
        EXPECT_FLOAT_EQ(a.gamma(), r.sg);
    }
}

TEST(AdjustColors, ContrastSplitsAtTheMiddleAndGammaCurves) {
    const CImageApplyAdjustColors contrast(0, 50, 1.0f);
    // Contrast 50 pushes levels away from the middle: below 128 it subtracts 50, from 128 up it
    // adds 50. So the neighbours 127 and 128 end at 77 and 178, and 20 stops at 0 instead of
    // wrapping.
    const int levels[][2] = {{100, 50}, {140, 190}, {120, 70}, {130, 180},
                             {20, 0},   {127, 77},  {128, 178}};
    for (const auto& l : levels) EXPECT_EQ(contrast.level(uint8_t(l[0])), l[1]) << l[0];
    const CImageApplyAdjustColors gamma(0, 0, 2.2f);
    // The exponent is 1 / 2.2, so gamma above 1 brightens: 255 x (128 / 255)^(1 / 2.2) is about
    // 186.
    EXPECT_EQ(gamma.level(128), 186);
    cv::Mat image = random_image(CV_8UC3), expected;
    cv::Mat table(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) table.at<uint8_t>(0, i) = gamma.level(uint8_t(i));
    // The table has one channel, so LUT applies the same curve to blue, green and red.
    cv::LUT(image, table, expected);
    CImageApplyAdjustColors(0, 0, 2.2f).apply(image, 0);
    EXPECT_TRUE(same(image, expected));
}

TEST(AdjustColors, NeutralSettingsLeaveThePageBitIdentical) {
    // The second value is a float just above 1; it must count as neutral too and not send the page
    // through a rounding curve.
    for (float g : {1.0f, 1.0000005f}) {
        const cv::Mat original = random_image(CV_8UC3);
        cv::Mat image = original.clone();
        CImageApplyAdjustColors(0, 0, g).apply(image, 0);
        EXPECT_TRUE(same(image, original)) << g;
    }
}

TEST(AutoTone, EqualisationMatchesOpenCV) {
    cv::Mat grey = random_image(CV_8UC1), expected;
    cv::equalizeHist(grey, expected);
    CImageApplyAutoContrast().apply(grey, 0);
    EXPECT_TRUE(same(grey, expected));

    cv::Mat colour = random_image(CV_8UC3, 64, 64), hsv;
    // Colour pages are equalised in brightness alone: hue and saturation pass through the HSV
    // round trip, and CLAHE changes the V plane. The reference repeats these steps in the same
    // order because the conversion to 8-bit HSV and back loses precision, which an exact
    // comparison would notice.
    cv::cvtColor(colour, hsv, cv::COLOR_BGR2HSV);
    std::vector<cv::Mat> planes;
    cv::split(hsv, planes);
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(planes[2], planes[2]);
    cv::merge(planes, hsv);
    cv::cvtColor(hsv, expected, cv::COLOR_HSV2BGR);
    CImageApplyAutoBrightness(2.0, cv::Size(8, 8)).apply(colour, 0);
    EXPECT_TRUE(same(colour, expected));
}

TEST(Channel, GreyPagesStayAndColourPagesBecomeOneChannel) {
    const cv::Mat grey = random_image(CV_8UC1);
    for (int kind : {0, 3, 4, 5, 8, 11}) {
        cv::Mat g = grey.clone();
        CImageApplyChannel(kind).apply(g, 0);
        EXPECT_TRUE(same(g, grey)) << kind;
        cv::Mat c = random_image(CV_8UC3);
        CImageApplyChannel(kind).apply(c, 0);
        EXPECT_EQ(c.type(), CV_8UC1) << kind;
        // The sizes can be compared because both images come from random_image with its default
        // dimensions.
        EXPECT_EQ(c.size(), grey.size()) << kind;
    }
}

TEST(Channel, PureRedDropsOutToWhiteAndEnhancesToBlack) {
    struct row {
        int kind;
        cv::Vec3b pixel;
        int level;
    };
    // Pixels are given as B, G, R. For the last two rows saturation is (max - min) x 255 / max
    // with max 255: 173 gives 82 and 175 gives 80, so the limit 80 is itself still kept. The kept
    // pixel becomes its grey, 0.701 x 175 + 0.299 x 255 = 199.
    const row rows[] = {
        {0, {0, 0, 255}, 255},                             // drop red: red becomes white
        {5, {0, 0, 255}, 0},                               // enhance red: grey 76 less 255
        {2, {255, 0, 0}, 255},                             // drop blue
        {1, {0, 0, 255}, 0},                               // drop green keeps red dark
        {8, {10, 20, 30}, 30},                             // red channel
        {10, {10, 20, 30}, 10},    {3, {0, 0, 255}, 255},  // saturated colour to white
        {3, {90, 90, 90}, 90},                             // grey stays
        {3, {173, 173, 255}, 255},  // saturation 82 (of 255): above 80, white
        {3, {175, 175, 255}, 199},  // saturation 80: kept, its grey
    };
    for (const row& r : rows) {
        cv::Mat m(2, 2, CV_8UC3, cv::Scalar(r.pixel[0], r.pixel[1], r.pixel[2]));
        CImageApplyChannel(r.kind).apply(m, 0);
        EXPECT_EQ(m.at<uint8_t>(1, 1), r.level) << r.kind;
    }
}

TEST(ColorCastCorrect, TablesAndLightness) {
    const CImageApplyColorCastCorrect unknown(99);
    // A type without a curve of its own gets a nearly straight hue table. The integer division
    // rounds down, so 1 gives 0, 128 gives 127 and 255 gives 254.
    for (int k : {0, 1, 100, 128, 255}) EXPECT_EQ(unknown.hue_entry(uint8_t(k)), k * 255 / 256);
    for (int type : {0, 3, 99}) {
        const CImageApplyColorCastCorrect c(type);
        // The saturation curve is the same for the three types tried, including the unknown one:
        // it fixes both ends and lowers 180 slightly.
        EXPECT_EQ(c.saturation_entry(180), 175);
        EXPECT_EQ(c.saturation_entry(255), 255);
        EXPECT_EQ(c.saturation_entry(0), 0);
    }
    // Type 0: hue 9 goes to 17; hue 2 is last written by the segment that wraps round from
    // hue 254 (output 264 + 1, kept to a byte).
    EXPECT_EQ(CImageApplyColorCastCorrect(0).hue_entry(9), 17);
    EXPECT_EQ(CImageApplyColorCastCorrect(0).hue_entry(2), 10);

    cv::Mat grey = random_image(CV_8UC1);
    const cv::Mat grey_before = grey.clone();
    CImageApplyColorCastCorrect(0).apply(grey, 1);
    EXPECT_TRUE(same(grey, grey_before));

    cv::Mat colour = random_image(CV_8UC3), hls_before, hls_after;
    // The lightness has to be taken before apply overwrites the page. Channel 1 of HLS is the
    // lightness, which the hue and saturation tables are meant to leave alone.
    cv::cvtColor(colour, hls_before, cv::COLOR_BGR2HLS_FULL);
    CImageApplyColorCastCorrect(2).apply(colour, 1);
    cv::cvtColor(colour, hls_after, cv::COLOR_BGR2HLS_FULL);
    cv::Mat l0, l1;
    cv::extractChannel(hls_before, l0, 1);
    cv::extractChannel(hls_after, l1, 1);
    // The round trip through HLS may move the lightness by the rounding only.
    EXPECT_LE(cv::norm(l0, l1, cv::NORM_INF), 2.0);
}

TEST(CustomGamma, TablesOfBothLengthsAndNone) {
    uint8_t grey_table[256], colour_table[768];
    for (int i = 0; i < 256; ++i) {
        grey_table[i] = uint8_t(255 - i);
        // The long table interleaves its curves: the entry for level i of channel c is at 3 * i +
        // c, in B, G, R order.
        colour_table[3 * i] = uint8_t(i / 2);  // blue halved
        colour_table[3 * i + 1] = uint8_t(i);
        colour_table[3 * i + 2] = 255;  // red saturated
    }
    cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(10));
    CImageApplyCustomGamma(grey_table, 256).apply(grey, 0);
    EXPECT_EQ(grey.at<uint8_t>(0, 0), 245);
    cv::Mat colour(2, 2, CV_8UC3, cv::Scalar(100, 100, 100));
    CImageApplyCustomGamma(colour_table, 768).apply(colour, 0);
    // Level 100 reads entries 300, 301 and 302: 100 / 2 = 50 for blue, 100 for green and 255 for
    // red.
    EXPECT_EQ(colour.at<cv::Vec3b>(1, 1), cv::Vec3b(50, 100, 255));
    const cv::Mat before = random_image(CV_8UC3);
    cv::Mat untouched = before.clone();
    // A null table means no correction, even though the length given is a valid one.
    CImageApplyCustomGamma(nullptr, 256).apply(untouched, 0);
    EXPECT_TRUE(same(untouched, before));
}

}  // namespace
