// A colour working image that nothing else holds turns into its red-green-blue final image
// where it lies.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline_api.h"
#include "support/pipeline_fixture.h"

using namespace qarn;
using namespace qarn::test;

// Widths whose rows end inside a step of sixteen pixels or on one, a single pixel, and a page.
TEST(FinalRgb, SoleColourImageIsSwappedWhereItLies) {
    const cv::Size sizes[] = {{1, 1}, {5, 3}, {16, 1}, {37, 11}, {2480, 7}};
    for (const cv::Size& size : sizes) {
        SCOPED_TRACE(size);
        cv::Mat page(size, CV_8UC3);
        cv::RNG(uint64_t(size.area())).fill(page, cv::RNG::UNIFORM, 0, 256);
        cv::Mat expected;
        cv::cvtColor(page, expected, cv::COLOR_BGR2RGB);
        const uint8_t* where = page.data;
        auto p = make_imgproc(product_type::T81, true);
        p->set_images({page}, colour_duplex_params(), nullptr);
        page.release();
        imgproc_finish(p.get());
        imgproc_final_image info;
        const uint8_t* data = nullptr;
        ASSERT_EQ(imgproc_get_final_image(p.get(), info, &data, 0), 0u);
        EXPECT_EQ(data, where);
        EXPECT_EQ(
            cv::norm(cv::Mat(size, CV_8UC3, const_cast<uint8_t*>(data)), expected, cv::NORM_INF),
            0);
    }
}
