// Black-and-white binarisation by its six methods.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imgproc/steps/bw_binarize.h"

using namespace qarn;

namespace {

TEST(Binarize, FixedLevelMapsTheSettingToALevel) {
    const CImageApplyBWBinaray b(CImageApplyBWBinaray::fixed_level, 0, 0, 0);
    EXPECT_EQ(b.level_for(127), 180);
    EXPECT_EQ(b.level_for(254), 254);
    EXPECT_EQ(b.level_for(255), 255);
    EXPECT_EQ(b.level_for(0), 0);
    cv::Mat m(3, 3, CV_8UC1, cv::Scalar(10));
    CImageApplyBWBinaray zero(CImageApplyBWBinaray::fixed_level, 0, 0, 0);
    zero.apply(m, 0);
    EXPECT_EQ(cv::countNonZero(m), 9);  // threshold 0: all white
    cv::Mat n(1, 2, CV_8UC1);
    n.at<uint8_t>(0, 0) = 180;
    n.at<uint8_t>(0, 1) = 181;
    CImageApplyBWBinaray at127(CImageApplyBWBinaray::fixed_level, 127, 0, 0);
    at127.apply(n, 0);
    EXPECT_EQ(n.at<uint8_t>(0, 0), 0);
    EXPECT_EQ(n.at<uint8_t>(0, 1), 255);
}

TEST(Binarize, LocalMeanRules) {
    // Block 25, threshold 100, constant 10, on a 60 x 60 page of 230 with three probes inside.
    cv::Mat m(60, 60, CV_8UC1, cv::Scalar(230));
    m.at<uint8_t>(30, 30) = 90;   // below the threshold: black
    m.at<uint8_t>(30, 20) = 250;  // above 245: white
    m.at<uint8_t>(30, 40) = 200;  // below mean - constant: black
    CImageApplyBWBinaray b(CImageApplyBWBinaray::local_mean, 100, 25, 10);
    b.apply(m, 0);
    EXPECT_EQ(m.at<uint8_t>(30, 30), 0);
    EXPECT_EQ(m.at<uint8_t>(30, 20), 255);
    EXPECT_EQ(m.at<uint8_t>(30, 40), 0);
    EXPECT_EQ(m.at<uint8_t>(0, 0), 255);  // border strip: fixed threshold
}

TEST(Binarize, LevelsAtTheThresholdTurnWhiteOnTheBorderAsInside) {
    // Error diffusion: probes at t - 1, t and t + 1 on a white page, inside and on the last row
    // and the first and last columns (which the table decides). White pixels spread no error.
    const int t = 128;
    for (int level : {t - 1, t, t + 1}) {
        cv::Mat m(30, 30, CV_8UC1, cv::Scalar(255));
        const cv::Point probes[] = {{15, 15}, {15, 29}, {0, 15}, {29, 15}, {0, 0}};
        for (const cv::Point& p : probes) m.at<uint8_t>(p) = uint8_t(level);
        CImageApplyBWBinaray(CImageApplyBWBinaray::error_diffusion, t, 0, 0).apply(m, 0);
        for (const cv::Point& p : probes)
            EXPECT_EQ(m.at<uint8_t>(p), level < t ? 0 : 255) << "level " << level << " at " << p;
    }
}

TEST(Binarize, LocalMeanTakesLevelsAbove245AsWhite) {
    // On a white page with no constant the window says black to anything darker than about 254;
    // the white cut-off above 245 decides first.
    for (int level : {245, 246, 250, 251}) {
        cv::Mat m(60, 60, CV_8UC1, cv::Scalar(255));
        m.at<uint8_t>(30, 30) = uint8_t(level);
        CImageApplyBWBinaray(CImageApplyBWBinaray::local_mean, 100, 25, 0).apply(m, 0);
        EXPECT_EQ(m.at<uint8_t>(30, 30), level > 245 ? 255 : 0) << level;
    }
}

TEST(Binarize, ErrorDiffusionOfTwoRowsIsAPlainThreshold) {
    cv::Mat m(2, 100, CV_8UC1);
    for (int c = 0; c < 100; ++c) m.at<uint8_t>(0, c) = m.at<uint8_t>(1, c) = uint8_t(c * 2);
    cv::Mat expected;
    cv::threshold(m, expected, 100, 255, cv::THRESH_BINARY);
    CImageApplyBWBinaray b(CImageApplyBWBinaray::error_diffusion, 100, 0, 0);
    b.apply(m, 0);
    EXPECT_EQ(cv::norm(m, expected, cv::NORM_INF), 0.0);
}

TEST(Binarize, EveryMethodGivesOneChannelOfBlackAndWhite) {
    for (int kind = 0; kind <= 5; ++kind) {
        cv::Mat m(40, 41, CV_8UC3);
        cv::randu(m, 0, 256);
        CImageApplyBWBinaray b(kind, 128, 11, 5);
        b.apply(m, 0);
        ASSERT_EQ(m.channels(), 1) << kind;
        const int white = cv::countNonZero(m == 255);
        const int black = cv::countNonZero(m == 0);
        EXPECT_EQ(white + black, m.rows * m.cols) << kind;
    }
}

}  // namespace

namespace {

TEST(Binarize, CallersValuesOutsideTheirRangesAreNotUsable) {
    struct row {
        int kind, threshold, block;
        bool valid;
    };
    const row rows[] = {{0, 128, 51, true},  {0, 128, 0, false}, {0, -1, 51, false},
                        {0, 256, 51, false}, {5, 255, 0, true},  {2, 128, 4, false},
                        {3, 128, 1, false},  {3, 0, 11, true}};
    for (const row& r : rows)
        EXPECT_EQ(CImageApplyBWBinaray::parameters_valid(r.kind, r.threshold, r.block), r.valid)
            << r.kind << " " << r.threshold << " " << r.block;
}

TEST(Binarize, AdaptiveKindsWithoutAnOddWindowUseTheFixedThreshold) {
    for (int kind : {2, 3}) {
        cv::Mat m(20, 20, CV_8UC1);
        cv::randu(m, 0, 256);
        cv::Mat expected;
        cv::threshold(m, expected, 100, 255, cv::THRESH_BINARY);
        CImageApplyBWBinaray b(kind, 100, 0, 5);
        ASSERT_NO_THROW(b.apply(m, 0));
        EXPECT_EQ(cv::norm(m, expected, cv::NORM_INF), 0.0) << kind;
    }
}

}  // namespace
