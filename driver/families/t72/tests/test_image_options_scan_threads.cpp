// A scan of the simulated t72 with binarisation, sharpening and colour drop-out switched on
// through the options: the finished pages are the simulated sides through those steps.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "QarnScannerQd.h"
#include "imgproc/steps/bw_binarize.h"
#include "imgproc/steps/channel.h"
#include "imgproc/steps/filter.h"
#include "support/t72_sim.h"

using namespace qarn;
using namespace qarn::test;

namespace {

qarn::usbsim::t72_options small_sheets(int sheets) {
    qarn::usbsim::t72_options o;
    o.sheets = sheets;
    o.dpi = 200;
    o.width = 826;
    o.height = 1165;
    o.quality = 95;
    return o;
}

// 1-bit rows (a set bit is white) unpacked to 0 / 255.
cv::Mat unpack_mono(const finished_image& image) {
    const auto& r = image.record;
    cv::Mat out(int(r.lines), int(r.pixels_per_line), CV_8UC1);
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x) {
            const uint8_t byte = image.bytes[size_t(y) * r.bytes_per_line + size_t(x / 8)];
            out.at<uint8_t>(y, x) = (byte & (0x80u >> (x % 8))) ? 255 : 0;
        }
    return out;
}

double disagreement(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::compare(a, b, diff, cv::CMP_NE);
    return double(cv::countNonZero(diff)) / double(a.total());
}

class T72ImageOptions : public ::testing::Test {
protected:
    clock_mode clock_{test_clock::skipping};
};

// A page as the pipeline decoded it (a colour or grey scan without steps) through colour
// drop-out (when asked), sharpening and the local-mean binarisation at the "threshold"
// default.
cv::Mat expected_page(const cv::Mat& decoded, bool drop_red, bool sharpen) {
    cv::Mat page = decoded.clone();
    if (drop_red) CImageApplyChannel(CImageApplyChannel::drop_red).apply(page, 0);
    if (sharpen) CImageApplyFilter(CImageApplyFilter::sharpen, 30).apply(page, 0);
    CImageApplyBWBinaray(CImageApplyBWBinaray::local_mean, 127, 51, 41).apply(page, 0);
    return page;
}

// The sides of the sheet in colour, or grey as the device captures it for black and white.
std::vector<cv::Mat> decoded_pages(bool colour) {
    t72_bench bench(small_sheets(1));
    auto s = bench.open_scanner(false);
    std::vector<cv::Mat> pages;
    if (!s) return pages;
    if (!colour) s->options().set("mode", std::string("256级灰度"));
    if (s->start() != 0) return pages;
    uint32_t end = 0;
    for (const finished_image& image : read_all_images(*s, end)) {
        cv::Mat page = image.mat();
        if (page.channels() == 3) cv::cvtColor(page, page, cv::COLOR_RGB2BGR);
        pages.push_back(page);
    }
    return pages;
}

TEST_F(T72ImageOptions, BlackWhiteSharpenedWithAndWithoutRedDropOut) {
    for (const bool drop_red : {false, true}) {
        SCOPED_TRACE(drop_red);
        // The drop-out makes the device send colour; plain black and white is captured grey.
        const std::vector<cv::Mat> decoded = decoded_pages(drop_red);
        ASSERT_EQ(decoded.size(), 2u);
        ASSERT_EQ(decoded[0].channels(), drop_red ? 3 : 1);
        t72_bench bench(small_sheets(1));
        auto s = bench.open_scanner(false);
        ASSERT_TRUE(s);
        // Switching the mode reloads the options that depend on it.
        EXPECT_EQ(s->options().set("mode", std::string("黑白")),
                  uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
        EXPECT_EQ(s->options().set("sharpen", std::string("锐化")), 0u);
        if (drop_red) {
            EXPECT_EQ(s->options().set("filter", std::string("除红色")), 0u);
        }
        EXPECT_EQ(s->start(), 0u);
        uint32_t end = 0;
        const auto images = read_all_images(*s, end);
        ASSERT_EQ(images.size(), 2u);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            EXPECT_EQ(images[size_t(side)].record.depth, 1u);
            const cv::Mat page = unpack_mono(images[size_t(side)]);
            const cv::Mat expected = expected_page(decoded[size_t(side)], drop_red, true);
            ASSERT_EQ(page.size(), expected.size());
            EXPECT_EQ(disagreement(page, expected), 0.0);
            // Not the page without sharpening.
            EXPECT_GT(disagreement(page, expected_page(decoded[size_t(side)], drop_red, false)),
                      0.0);
        }
    }
}

}  // namespace
