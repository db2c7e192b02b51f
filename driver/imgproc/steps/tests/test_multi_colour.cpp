// Multi-output versions of a page and the colour-or-grey decision.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/bw_binarize.h"
#include "imgproc/steps/color_recognition.h"
#include "imgproc/steps/multi_output.h"

using namespace qarn;

namespace {

// Tests the steps that derive extra versions of a page and the step that decides between colour
// and grey. The multi-output steps return a list whose first entry shares the pixels of the input,
// followed by the derived versions, which are compared with references built here from the same
// page. Colour recognition instead works in place, reduces a grey page to one channel and keeps
// its verdict, 0 for colour and 1 for grey, for reading after the call.
cv::Mat colour_page() {
    cv::Mat m(60, 80, CV_8UC3, cv::Scalar(230, 230, 230));
    m(cv::Rect(10, 10, 30, 20)).setTo(cv::Scalar(0, 0, 255));
    m(cv::Rect(45, 30, 20, 20)).setTo(cv::Scalar(40, 40, 40));
    return m;
}

TEST(MultiOutput, KindsGiveTheirVersionsInOrder) {
    const cv::Mat colour = colour_page();
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    cv::Mat bw = grey.clone();
    // The binary reference is made from the grey version, since the step works in place on the
    // clone.
    CImageApplyBWBinaray(0, 128, 51, 41).apply(bw, 0);
    struct row {
        int kind;
        bool colour_page;
        std::vector<int> channels;  // of the images after the page
    };
    // On a colour page kind 0 adds grey and then binary, kind 1 grey, kinds 2 and 3 binary, and
    // kind 7 nothing. On a grey page kinds 1 and 2 add nothing, while 0 and 3 still add one image.
    const row rows[] = {{0, true, {1, 1}}, {1, true, {1}},  {2, true, {1}},
                        {3, true, {1}},    {7, true, {}},   {1, false, {}},
                        {2, false, {}},    {3, false, {1}}, {0, false, {1}}};
    for (const row& r : rows) {
        const cv::Mat page = r.colour_page ? colour : grey;
        // The values 128 and 0 stand in the opposite order to the constructor of the binary
        // reference above.
        IMageMulti step(r.kind, 128, 0, 51, 41);
        const auto out = step.apply(page);
        // This has to be an assertion that stops the test, because the checks below index out by
        // the expected count.
        ASSERT_EQ(out.size(), r.channels.size() + 1) << r.kind;
        EXPECT_EQ(out[0].data, page.data) << r.kind;  // shared, not copied
        for (size_t i = 0; i < r.channels.size(); ++i)
            EXPECT_EQ(out[i + 1].channels(), r.channels[i]) << r.kind;
        if (!r.colour_page) continue;
        if (r.kind == 0 || r.kind == 1) {
            EXPECT_EQ(cv::norm(out[1], grey, cv::NORM_INF), 0.0);
        }
        if (r.kind == 0) {
            EXPECT_EQ(cv::norm(out[2], bw, cv::NORM_INF), 0.0);
        }
        if (r.kind == 2 || r.kind == 3) {
            EXPECT_EQ(cv::norm(out[1], bw, cv::NORM_INF), 0.0);
        }
    }
    for (int kind : {0, 3, 7})
        EXPECT_TRUE(IMageMulti(kind, 128, 0, 51, 41).apply(cv::Mat()).empty());
}

TEST(MultiOutput, RedCopyTurnsRedWhite) {
    const cv::Mat colour = colour_page();
    const auto out = ImageMultiOutputRed(2).apply(colour);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].data, colour.data);
    ASSERT_EQ(out[1].channels(), 1);
    EXPECT_EQ(out[1].at<uint8_t>(15, 15), 255);
    // Row 35, column 50 lies in the dark block, whose equal channels of 40 give grey 40; the red
    // block above had to become 255.
    EXPECT_EQ(out[1].at<uint8_t>(35, 50), 40);
    cv::Mat grey(5, 5, CV_8UC1, cv::Scalar(7));
    const auto twice = ImageMultiOutputRed(2).apply(grey);
    ASSERT_EQ(twice.size(), 2u);
    // A grey input yields two entries on the same pixels, so writing to one would change the
    // other.
    EXPECT_EQ(twice[1].data, grey.data);
    EXPECT_TRUE(ImageMultiOutputRed(2).apply(cv::Mat()).empty());
}

// A grey page with one pixel block of exactly the given HSV saturation.
cv::Mat page_with_saturation(int saturation) {
    cv::Mat hsv(200, 200, CV_8UC3, cv::Scalar(0, 0, 200));
    // The surrounding page has saturation 0, so the highest value measured later comes from this
    // block.
    hsv(cv::Rect(50, 50, 20, 20)).setTo(cv::Scalar(100, saturation, 255));
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR_FULL);
    return bgr;
}

int highest_saturation(const cv::Mat& bgr) {
    cv::Mat hsv, s;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
    cv::extractChannel(hsv, s, 1);
    double highest = 0;
    cv::minMaxLoc(s, nullptr, &highest);
    return int(highest);
}

TEST(ColorRecognition, SaturationLimitDecides) {
    // Saturations around the limit: 30 is grey and comes out with one channel, 31 is colour.
    bool saw30 = false, saw31 = false;
    // Rounding on the way through BGR can shift a saturation, so a range of wanted values is tried
    // and the measured one decides what to expect.
    for (int wanted = 24; wanted <= 38; ++wanted) {
        cv::Mat page = page_with_saturation(wanted);
        // Measured before apply, which may reduce the page to one channel; the HSV conversion
        // needs three.
        const int s = highest_saturation(page);
        saw30 |= s == 30;
        saw31 |= s == 31;
        CImageApplyColorRecognition r(1);
        r.apply(page, 0);
        EXPECT_EQ(r.last_result(), s > 30 ? 0 : 1) << s;
        EXPECT_EQ(page.channels(), s > 30 ? 3 : 1) << s;
    }
    // Guards the test itself: without both 30 and 31 among the measured values, the limit would
    // not have been exercised.
    EXPECT_TRUE(saw30 && saw31);
    cv::Mat grey(10, 10, CV_8UC1, cv::Scalar(3));
    CImageApplyColorRecognition r(1);
    r.apply(grey, 0);
    EXPECT_EQ(r.last_result(), 1);
}

TEST(ColorRecognition, ResultsOfBothSides) {
    CImageApplyColorRecognition r(1);
    std::vector<cv::Mat> one_sided{colour_page(), cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(90))};
    r.apply_sides(one_sided, false);
    // The back is grey but reports 0, because a one-sided sheet leaves it unexamined; compare the
    // two-sided case below, which reports 1.
    EXPECT_EQ(r.results(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(one_sided[1].channels(), 3);  // back untouched
    std::vector<cv::Mat> empty_back{colour_page(), cv::Mat()};
    // The same object is used again, so these results must replace the earlier pair and not be
    // appended to it.
    r.apply_sides(empty_back, true);
    EXPECT_EQ(r.results(), (std::vector<int32_t>{0, 0}));
    std::vector<cv::Mat> grey_back{colour_page(), cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(90))};
    r.apply_sides(grey_back, true);
    EXPECT_EQ(r.results(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(grey_back[1].channels(), 1);
}

}  // namespace
