#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "imgproc/steps/byte_table.h"

using namespace qarn;

// Every byte through the table as cv::LUT puts it: continuous images whose size is no multiple
// of the 64-byte step, views with rows apart, grey and colour, every level of the table used.
TEST(ByteTable, GivesTheLevelsOfOpenCVsTableLookup) {
    cv::Mat table(1, 256, CV_8UC1);
    cv::RNG rng(11);
    rng.fill(table, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat big(613, 431, CV_8UC3);
    rng.fill(big, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat cases[] = {
        big,
        big(cv::Rect(5, 7, 301, 222)),
        big.reshape(1)(cv::Rect(1, 0, 63, 9)),
        cv::Mat(1, 1, CV_8UC1, cv::Scalar(255)),
    };
    for (const cv::Mat& source : cases) {
        SCOPED_TRACE(testing::Message() << source.size() << " x " << source.channels());
        cv::Mat expected;
        cv::LUT(source, table, expected);
        cv::Mat image = source.clone();
        if (!source.isContinuous())
            image = cv::Mat(source.size() + cv::Size(9, 0),
                            source.type())(cv::Rect(cv::Point(), source.size()));
        source.copyTo(image);
        apply_byte_table(image, table);
        EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
    }
}
