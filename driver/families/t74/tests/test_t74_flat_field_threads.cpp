// A flat-field correction on the simulated t74: with the correction requested through
// io-control, a scan of the stripe chart makes the table, which goes to the device; the next
// scan of the chart comes out flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "QarnScannerQd.h"
#include "devsim_pages/stripe_chart.h"
#include "imgproc/pipeline/correction_runs.h"
#include "support/t74_bench.h"

using namespace qarn;
using namespace qarn::test;
namespace pages = qarn::usbsim::pages;

namespace {

// The page layout, the stripe positions and the expected table size all use this width, so they
// have to change together.
constexpr int chart_width = 1224;

// The section the two-image run reads, for the chart's stripes (both filter cases).
std::string chart_config() {
    std::string text;
    for (const char* section : {"dynamic_offset_30_25", "dynamic_offset_70_28"}) {
        text += std::string("[") + section + "]\nchannels=3\n";
        for (const char* k : {"h", "s", "v"})
            text += std::string(k) + "_x=0,255\n" + k + "_y=0,255\n";
        // The reference levels are the very ones the chart is drawn with, three values per stripe,
        // so the run corrects towards the chart's true levels.
        const auto levels = pages::default_chart_levels();
        for (size_t i = 0; i < levels.size(); ++i)
            text += "level_refer_" + std::to_string(i) + "=" + std::to_string(levels[i][0]) + "," +
                    std::to_string(levels[i][1]) + "," + std::to_string(levels[i][2]) + "\n";
    }
    return text;
}

// The largest spread over the columns of a stripe's middle rows between the two anchors.
double worst_spread(const cv::Mat& side) {
    pages::stripe_chart_options o;
    o.width = chart_width;
    o.levels = pages::default_chart_levels();
    double worst = 0;
    for (int i = 1; i <= 9; ++i) {
        const cv::Rect r = pages::chart_stripe_rows(o, i);
        // Takes the middle half of the stripe, away from its edges: a stripe at row 100 with
        // height 80 gives rows 120 to 159. Averaging down each column leaves one row of values, in
        // doubles so that fractions survive.
        cv::Mat columns;
        cv::reduce(side.rowRange(r.y + r.height / 4, r.y + 3 * r.height / 4), columns, 0,
                   cv::REDUCE_AVG, CV_64F);
        std::vector<cv::Mat> planes;
        // The minimum and maximum can be searched in one channel at a time only.
        cv::split(columns, planes);
        for (const cv::Mat& p : planes) {
            double lo, hi;
            cv::minMaxLoc(p, &lo, &hi);
            worst = std::max(worst, hi - lo);
        }
    }
    return worst;
}

}  // namespace

TEST(T74FlatField, CorrectionRunUploadsTheTableAndTheNextChartComesOutFlat) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t74_options o;
    o.sheets = 1;
    o.quality = 95;
    o.layout.chart = true;
    o.layout.width = chart_width;
    o.layout.height = 1000;
    t74_bench bench(o);
    const std::string config = std::string(getenv("LOCALAPPDATA")) + "/flat-config.ini";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before its path is handed over.
    std::ofstream(config) << chart_config();
    set_correction_config_path(config);

    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    uint8_t on = 1;
    unsigned length = 1;
    ASSERT_EQ(s->device_io_control(0x0C0DE142, &on, &length), 0u);
    ASSERT_EQ(s->start(), 0u);
    uint32_t end = 0;
    // These images are not checked; the scan is read to its end before the table is looked for on
    // the board.
    read_all_images(*s, end);
    const std::string table = bench.device().board_file("/usr/local/veyro/Textlut200clr.bmp");
    ASSERT_FALSE(table.empty()) << "the table reached the device";
    const cv::Mat image =
        cv::imdecode(std::vector<uint8_t>(table.begin(), table.end()), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(image.cols, 256);
    // That is 2 * 1224 * 3 = 7344 rows: two sides, 1224 pixel columns, three channels.
    EXPECT_EQ(image.rows, 2 * chart_width * 3);
    const cv::Mat raw = bench.device().side_image(1, 0);
    // Without a clear unevenness in the raw page, the limit of 4.0 at the end would prove nothing.
    EXPECT_GT(worst_spread(raw), 15) << "the chart is not flat before the correction";

    // The first scan used up the only sheet.
    bench.device().load_sheets(1);
    ASSERT_EQ(s->start(), 0u);
    const auto second = read_all_images(*s, end);
    ASSERT_EQ(second.size(), 2u);
    for (size_t i = 0; i < second.size(); ++i) {
        const cv::Mat got = second[i].mat();
        // The stripes are measured for this width, so a side of another size stops the test here.
        ASSERT_EQ(got.cols, chart_width) << i;
        // Each side is held to the limit on its own, so a table that is right for just one of them
        // fails.
        EXPECT_LE(worst_spread(got), 4.0) << "side " << i;
    }
    set_correction_config_path("");
}
