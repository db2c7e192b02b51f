// The text-direction step with the OCR library's real engine, as a pipeline gets it by default:
// sideways pages drawn with known words come out upright.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imgproc/pipeline/imgproc_extra_api.h"
#include "imgproc/pipeline/imgproc_variants.h"
#include "support/pipeline_fixture.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// A 300-dpi page with lines of text, upright.
cv::Mat text_page() {
    cv::Mat page(1400, 1240, CV_8UC3, cv::Scalar(255, 255, 255));
    const char* lines[] = {
        "The quick brown fox jumps over the lazy dog.",
        "Scanned pages are turned upright",
        "by the driver before they reach the user.",
        "Invoices, letters and contracts",
        "all keep their text readable.",
        "Seven lanterns lit the old market.",
    };
    // Baselines run from row 200 to row 750 in steps of 110, so the lower part of the page stays
    // blank.
    int y = 200;
    for (const char* line : lines) {
        cv::putText(page, line, cv::Point(80, y), cv::FONT_HERSHEY_DUPLEX, 1.4, cv::Scalar(0, 0, 0),
                    2, cv::LINE_AA);
        y += 110;
    }
    return page;
}

TEST(TextDirectionEngine, TheDefaultEngineTurnsSidewaysPagesUpright) {
    log_capture log;
    auto p = make_imgproc(product_type::T81, true);
    imgproc_init_text_direction(p.get());
    // The rest of the test depends on a working engine, so a failed start ends it here.
    ASSERT_TRUE(p->has_ocr());
    EXPECT_TRUE(log.contains("Init auto text handle, result is: 0"));

    const cv::Mat upright = text_page();
    cv::Mat grey_upright;
    cv::cvtColor(upright, grey_upright, cv::COLOR_BGR2GRAY);
    cv::Mat clockwise, counter;
    cv::rotate(upright, clockwise, cv::ROTATE_90_CLOCKWISE);
    // The second page is grey and turned the other way, so one call has to handle both channel
    // counts and needs a different turn for each page.
    cv::rotate(grey_upright, counter, cv::ROTATE_90_COUNTERCLOCKWISE);

    image_process_params params = colour_duplex_params();
    params.is_autotext = 1;
    p->set_params(params, colour_settings(), 128);
    // The pages go in without a file or packet, and the step is then called directly, so no other
    // step alters the pixels compared below.
    p->set_images({clockwise, counter}, params, nullptr);
    EXPECT_EQ(p->text_direction(nullptr, nullptr, 0), 0u);
    ASSERT_EQ(p->images().size(), 2u);
    // A page left sideways would be 1400 wide and 1240 high, which the size shows. An upside-down
    // page keeps the right size and is caught by the pixel comparison alone.
    EXPECT_EQ(p->images()[0].size(), upright.size());
    // A quarter turn moves pixels without interpolating, so undoing it must restore each value
    // exactly and the largest difference is 0.
    EXPECT_EQ(cv::norm(p->images()[0], upright, cv::NORM_INF), 0.0);
    EXPECT_EQ(p->images()[1].size(), grey_upright.size());
    EXPECT_EQ(cv::norm(p->images()[1], grey_upright, cv::NORM_INF), 0.0);
    imgproc_destroy_ocr(p.get());
    EXPECT_FALSE(p->has_ocr());
}

}  // namespace
