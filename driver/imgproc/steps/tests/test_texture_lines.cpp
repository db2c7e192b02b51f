// Halftone texture removal and ruled-line removal on generated pages.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/line_removal.h"
#include "imgproc/steps/texture_removal.h"

using namespace qarn;

namespace {

// A halftone screen: dark dots every 4 pixels over a light page.
cv::Mat halftone(int rows, int cols) {
    cv::Mat m(rows, cols, CV_8UC1, cv::Scalar(220));
    // Dots are 2 pixels wide and start at 1, 5, 9 and so on. A side that leaves remainder 2 when
    // divided by 4 would push the last dot over the edge, and taking that rectangle would throw.
    for (int y = 1; y < rows; y += 4)
        for (int x = 1; x < cols; x += 4) m(cv::Rect(x, y, 2, 2)).setTo(60);
    return m;
}

// Measures how much of the screen is left. The 4 x 4 blur spans one period and so averages the
// dots away: 4 pixels of 60 and 12 of 220 give 180. The mean difference of an untouched screen is
// then (4 x 120 + 12 x 40) / 16 = 60.
double ripple(const cv::Mat& plane) {
    cv::Mat smooth, diff;
    cv::blur(plane, smooth, cv::Size(4, 4));
    cv::absdiff(plane, smooth, diff);
    // An 8-pixel margin is left out to keep border effects from counting, so the plane must be
    // larger than 16 each way.
    return cv::mean(diff(cv::Rect(8, 8, plane.cols - 16, plane.rows - 16)))[0];
}

TEST(TextureRemoval, PlanesKeepTheirSizeAndTheScreenFades) {
    for (const cv::Size size : {cv::Size(101, 77), cv::Size(128, 96)}) {
        cv::Mat page = halftone(size.height, size.width);
        const double before = ripple(page);
        CImageApplyTextureRemoval().apply(page, 0);
        ASSERT_EQ(page.size(), size);
        EXPECT_EQ(page.type(), CV_8UC1);
        EXPECT_LT(ripple(page), before / 2) << size;
    }
    cv::Mat colour;
    cv::cvtColor(halftone(64, 80), colour, cv::COLOR_GRAY2BGR);
    CImageApplyTextureRemoval().apply(colour, 0);
    EXPECT_EQ(colour.type(), CV_8UC3);
    EXPECT_EQ(colour.size(), cv::Size(80, 64));
}

TEST(LineRemoval, LongThinLinesOfTheChosenDirectionGo) {
    cv::Mat page(200, 300, CV_8UC1, cv::Scalar(240));
    page(cv::Rect(20, 50, 250, 3)).setTo(0);    // long horizontal line
    page(cv::Rect(150, 80, 3, 100)).setTo(0);   // vertical line
    // At 40 x 3 this is thin enough to be a line, so its length is what must save it. The bar
    // below is 80 long and is saved by its thickness. The four marks do not touch, so they can be
    // judged separately.
    page(cv::Rect(20, 150, 40, 3)).setTo(0);    // short horizontal segment
    page(cv::Rect(180, 150, 80, 20)).setTo(0);  // bar only 4 times wider than high
    struct row {
        int direction;
        bool horizontal_gone, vertical_gone;
    };
    const row rows[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const row& r : rows) {
        cv::Mat m = page.clone();
        CImageApplyLineRemoval(r.direction, 50, 7, 3).apply(m, 0);
        // Row 51 is the middle of the three-pixel line; removal must restore the paper level 240
        // there.
        EXPECT_EQ(m.at<uint8_t>(51, 100) == 240, r.horizontal_gone) << r.direction;
        EXPECT_EQ(m.at<uint8_t>(120, 151) == 240, r.vertical_gone) << r.direction;
        EXPECT_EQ(m.at<uint8_t>(151, 30), 0) << r.direction;   // short segment stays
        EXPECT_EQ(m.at<uint8_t>(160, 220), 0) << r.direction;  // bar stays
    }
    std::vector<cv::Mat> list{page.clone()};
    CImageApplyLineRemoval(2, 50, 7, 3).apply_sides(list, true);
    // The list form leaves the page alone, even with both directions chosen.
    EXPECT_EQ(cv::norm(list[0], page, cv::NORM_INF), 0.0);
}

}  // namespace
