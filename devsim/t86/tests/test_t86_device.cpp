// The simulated t86's chart setting: read from the settings text, and every sheet is then the
// flat-field correction chart.
#include <gtest/gtest.h>

#include "devsim_pages/stripe_chart.h"
#include "usbsim/t86_device.h"

using namespace qarn::usbsim;

// Each row pairs a settings value with whether it parses and what layout.chart holds afterwards;
// the second half compares a whole sheet with a chart built directly.
TEST(T86Settings, ChartIsReadAsZeroOrOneAndMakesEverySheetTheChart) {
    const struct {
        const char* value;
        bool ok;
        bool chart;
    } cases[] = {{"1", true, true}, {"0", true, false}, {"2", false, false}, {"x", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh t86_options for each row keeps the true left by "1" out of the refused rows,
        // which expect chart to be false.
        t86_options o;
        std::string error;
        EXPECT_EQ(parse_t86_options({{"chart", c.value}}, o, error), c.ok) << error;
        EXPECT_EQ(o.layout.chart, c.chart);
        EXPECT_EQ(error.empty(), c.ok);
    }

    t86_options o;
    std::string error;
    ASSERT_TRUE(
        parse_t86_options({{"chart", "1"}, {"width", "1224"}, {"height", "900"}}, o, error));
    const t86_device device("t86", o);
    pages::stripe_chart_options chart;
    // Only the width and the levels are set here; the height is left to stripe_chart_options, so
    // the size check also ties it to the height setting of 900.
    chart.width = 1224;
    chart.levels = pages::default_chart_levels();
    const cv::Mat side = device.side_image(2, 0);
    const cv::Mat expected = pages::make_stripe_chart(chart);
    // The pixel comparison needs equal sizes, so a mismatch stops the test here. NORM_INF is the
    // largest single difference, so 0.0 means identical images.
    ASSERT_EQ(side.size(), expected.size());
    EXPECT_EQ(cv::norm(side, expected, cv::NORM_INF), 0.0);
}
