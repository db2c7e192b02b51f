// Locating the stripes of a correction chart and robust patch values inside their masks.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "devsim_pages/stripe_chart.h"
#include "imgproc/pipeline/stripe_location.h"

using namespace qarn;
namespace pages = qarn::usbsim::pages;

namespace {

// A gray image of `width` columns on white (250) with dark stripes of the given row spans.
cv::Mat stripes_image(int rows, int width, const std::vector<std::pair<int, int>>& spans,
                      int level = 60) {
    // Spans are half-open, as cv::Mat::rowRange takes them, so {60, 90} darkens rows 60 to 89 and
    // leaves row 90 white.
    cv::Mat image(rows, width, CV_8UC1, cv::Scalar(250));
    for (const auto& s : spans) image.rowRange(s.first, s.second).setTo(level);
    return image;
}

// Stripes of 30 rows at a pitch of 45 rows (as on the chart, the gaps are narrower than the
// stripes), the first at row `top`.
constexpr int pitch = 45;
// With top 60 the first span is {60, 90} and the thirteenth {600, 630}, leaving 15 white rows
// between neighbours.
std::vector<std::pair<int, int>> regular_spans(int top, int n = 13) {
    std::vector<std::pair<int, int>> s;
    for (int i = 0; i < n; ++i) s.emplace_back(top + i * pitch, top + i * pitch + 30);
    return s;
}
// Rows top to top + 29 have their mean at top + 14.5, so stripe 12 of a chart starting at row 60
// is centred at 614.5.
float centre_of(int top, int i) { return float(top + i * pitch) + 14.5f; }

}  // namespace

TEST(StripeLocation, SyntheticChartGivesOneBandPerStripe) {
    for (const bool colour : {true, false}) {
        pages::stripe_chart_options o;
        o.colour = colour;
        o.width = 2448;
        o.levels = pages::default_chart_levels();
        const cv::Mat chart = pages::make_stripe_chart(o);
        std::vector<cv::Rect> bands;
        std::vector<cv::Mat> masks;
        // The vectors are declared outside the loop over stripes but inside the one over colours,
        // so each chart starts with empty outputs. A count mismatch must end the test, since the
        // loop below indexes bands and masks by stripe.
        ASSERT_EQ(locate_stripes(chart, bands, masks, int(o.levels.size())), 0) << colour;
        ASSERT_EQ(bands.size(), o.levels.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            const cv::Rect truth = pages::chart_stripe_rows(o, int(i));
            const cv::Rect b = bands[i];
            EXPECT_EQ(b.width, 2448);
            // Both centres are taken the same way, as start plus half the height, so a band
            // trimmed equally at top and bottom still matches.
            EXPECT_NEAR(b.y + b.height / 2.0, truth.y + truth.height / 2.0, 3) << i;
            EXPECT_GE(b.y, truth.y - 2) << "the band stays inside the stripe " << i;
            EXPECT_LE(b.y + b.height, truth.y + truth.height + 2) << i;
            EXPECT_EQ(masks[i].size(), b.size());
            EXPECT_GT(cv::countNonZero(masks[i]), b.area() / 2);
        }
        // The vectors still hold the bands of the successful call, so the empty check shows that a
        // failed search clears its output rather than leaving old results.
        EXPECT_EQ(locate_stripes(chart, bands, masks, 30), -2);
        EXPECT_TRUE(bands.empty());
    }
}

TEST(StripeLocation, GapsFillAndBordersLimitTheExtension) {
    struct rect_case {
        const char* name;
        cv::Mat image;
        int expected;
        size_t found;
        int checked;  // index whose centre must match `centre`, or -1
        float centre;
    };
    std::vector<std::pair<int, int>> light = regular_spans(60);
    cv::Mat light_image = stripes_image(900, 2000, light);
    // Stripes 5 and 6 cover rows 285 to 314 and 330 to 359 and differ from the paper by just 5
    // levels. Eleven dark stripes remain: an expected count of 13 needs both gaps filled, while 12
    // is reached after one.
    light_image.rowRange(light[5].first, light[5].second).setTo(245);
    light_image.rowRange(light[6].first, light[6].second).setTo(245);
    std::vector<std::pair<int, int>> tall = regular_spans(60);
    // Stripe 7 now spans rows 375 to 416, centred at 395.5, and leaves 3 white rows before the
    // next. The expected centre stays 389.5 with a tolerance of 3, so keeping the tall stripe as
    // found would fail.
    tall[7].second += 12;
    std::vector<std::pair<int, int>> top = regular_spans(100, 12);
    top.insert(top.begin(), {0, 71});  // touches the top; an extension would overlap it
    // In the blocked case a stripe one pitch above row 100 would cover rows 55 to 84 and run into
    // the dark block of rows 0 to 70, and one below would start at 640 in an image of 635 rows,
    // hence 12 of 13. In the last case ten stripes end at row 454 and the thirteenth fits at rows
    // 560 to 589, centre 574.5.
    const rect_case cases[] = {
        {"regular", stripes_image(900, 2000, regular_spans(60)), 13, 13, 12, centre_of(60, 12)},
        {"two light stripes", light_image, 13, 13, 6, centre_of(60, 6)},
        {"gap filling stops at the expected count", light_image, 12, 12, -1, 0},
        {"a stripe too tall is replaced", stripes_image(900, 2000, tall), 13, 13, 7,
         centre_of(60, 7)},
        // The image ends below the last stripe, so nothing can be added there either.
        {"the dropped top stripe blocks the extension", stripes_image(635, 2000, top), 13, 12, 0,
         centre_of(100, 0)},
        {"missing stripes are added below", stripes_image(900, 2000, regular_spans(20, 10)), 13, 13,
         12, centre_of(20, 12)},
    };
    for (const auto& c : cases) {
        const auto rects = find_stripe_rects(c.image, c.expected, 1.0f, 1.0f);
        EXPECT_EQ(rects.size(), c.found) << c.name;
        // A wrong count does not stop the loop, so the size is tested before indexing.
        if (c.checked >= 0 && rects.size() > size_t(c.checked)) {
            EXPECT_NEAR(rects[size_t(c.checked)].center.y, c.centre, 3) << c.name;
        }
    }
}

TEST(StripeLocation, BrightRowsOfADarkImageAreTheWholeImage) {
    const cv::Mat dark(50, 20, CV_8UC1, cv::Scalar(30));
    EXPECT_EQ(find_bright_rows(dark, 100), cv::Rect(0, 0, 20, 50));
    cv::Mat sheet = dark.clone();
    sheet.rowRange(10, 30).setTo(200);
    // Rows 10 to 29 are bright and the result covers rows 5 to 34: the span is widened by 5 rows
    // on each side.
    EXPECT_EQ(find_bright_rows(sheet, 100), cv::Rect(0, 5, 20, 30));
}

TEST(StripeLocation, RobustValueIsTheMeanAroundThePeak) {
    cv::Mat plane(10, 10, CV_8UC1, cv::Scalar(100));
    plane.row(0).setTo(0);  // outliers fall outside the 60 % nearest the peak
    plane.row(1).setTo(102);
    // The plane holds ten pixels of 0, ten of 102 and eighty of 100. Sixty pixels are wanted and
    // the peak alone supplies eighty, so the 102s stay out.
    EXPECT_NEAR(robust_channel_value(plane, 0.6f, cv::Mat()), 100, 0.01);
    // Now 85 pixels are wanted and the peak has 80, so the 102s join whole: 90 pixels with a mean
    // of about 100.22. The zeros lie much further from the peak.
    EXPECT_NEAR(robust_channel_value(plane, 0.85f, cv::Mat()), 100.0 * 80 / 90 + 102.0 * 10 / 90,
                0.01);
    const cv::Mat white(4, 4, CV_8UC1, cv::Scalar(255));
    EXPECT_EQ(robust_channel_value(white, 0.6f, cv::Mat()), 0);
    // An empty Mat means no mask, as in the calls above, whereas a mask of zeros selects no pixel
    // and gives 0.
    EXPECT_EQ(robust_channel_value(plane, 0.6f, cv::Mat::zeros(10, 10, CV_8UC1)), 0);
    cv::Mat mask = cv::Mat::zeros(10, 10, CV_8UC1);
    mask.rowRange(0, 2).setTo(255);
    // The mask leaves ten pixels of 0 and ten of 102. On this tie the lower level is the peak, and
    // its ten pixels cover the 8 wanted.
    EXPECT_NEAR(robust_channel_value(plane, 0.4f, mask), 0, 0.01);
    const cv::Mat colour(3, 3, CV_8UC3, cv::Scalar(10, 20, 30));
    const auto v = patch_value(colour, 0.6f, cv::Mat());
    EXPECT_EQ(v, (std::array<float, 3>{10, 20, 30}));
    // A single-channel patch fills the first value and leaves the other two at 0.
    EXPECT_EQ(patch_value(plane.rowRange(2, 10), 0.6f, cv::Mat()),
              (std::array<float, 3>{100, 0, 0}));
}
