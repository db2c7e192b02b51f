// The memory a side goes through: JPEG sides decoded into buffers the pipeline keeps from sheet
// to sheet, and working images that become the final images where they lie when nothing else
// holds them, copied when something does.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline_api.h"
#include "imgproc/steps/geometry/auto_crop.h"
#include "imgproc/steps/side_buffers.h"
#include "qarn_products/product_ids.h"
#include "support/pipeline_fixture.h"
#include "support/sheet_packets.h"

using namespace qarn;
using namespace qarn::test;

namespace {

struct pipeline_deleter {
    void operator()(imgproc* p) const { imgproc_free(p); }
};
using pipeline_ptr = std::unique_ptr<imgproc, pipeline_deleter>;

cv::Mat final_pixels(imgproc* p, int index) {
    imgproc_final_image info;
    const uint8_t* data = nullptr;
    if (imgproc_get_final_image(p, info, &data, index) != 0) return cv::Mat();
    return cv::Mat(int(info.height), int(info.width), CV_8UC(int(info.channels)),
                   const_cast<uint8_t*>(data))
        .clone();
}

cv::Mat rgb_of(const cv::Mat& bgr) {
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

}  // namespace

// Sheets of changing sizes one after the other through one pipeline: every side comes out as
// its own JPEG decodes, whatever the kept buffers held before.
TEST(SideMemory, ConsecutiveSheetsDecodeAsTheirOwnJpegs) {
    pipeline_ptr p(create_imgproc(PID_T72_A, true));
    imgproc_set_params(p.get(), colour_duplex_params(), original_colour_settings(), 128);
    const cv::Size sizes[][2] = {
        {{320, 200}, {320, 200}}, {{160, 90}, {200, 300}}, {{400, 260}, {33, 17}}};
    int seed = 1;
    for (const auto& sheet_sizes : sizes) {
        const sheet::bytes front =
            sheet::jpeg(sheet::page(sheet_sizes[0].width, sheet_sizes[0].height, seed++));
        const sheet::bytes back =
            sheet::jpeg(sheet::page(sheet_sizes[1].width, sheet_sizes[1].height, seed++));
        SCOPED_TRACE(seed);
        auto packet = sheet::packet(sheet::interleave_t72(sheet::t72_side(front, "side:front"),
                                                          sheet::t72_side(back, "side:back")));
        ASSERT_EQ(imgproc_load_buffer(p.get(), *packet), 0u);
        ASSERT_EQ(imgproc_decode(p.get()), 0u);
        ASSERT_EQ(imgproc_process(p.get(), nullptr, 0, 0), 0u);
        imgproc_finish(p.get());
        EXPECT_EQ(cv::norm(final_pixels(p.get(), 0), rgb_of(cv::imdecode(front, cv::IMREAD_COLOR)),
                           cv::NORM_INF),
                  0);
        EXPECT_EQ(cv::norm(final_pixels(p.get(), 1), rgb_of(cv::imdecode(back, cv::IMREAD_COLOR)),
                           cv::NORM_INF),
                  0);
    }
}

// A working image nothing else shares is turned to red-green-blue where it lies: the final
// image is the working image's memory, not a copy.
TEST(SideMemory, AnUnsharedWorkingImageBecomesTheFinalImageInPlace) {
    auto p = make_imgproc(product_type::T81, true);
    const cv::Mat colour = sheet::page(61, 40, 1);
    const cv::Mat grey = [] {
        cv::Mat g;
        cv::cvtColor(sheet::page(37, 25, 2), g, cv::COLOR_BGR2GRAY);
        return g;
    }();
    p->set_images({colour.clone(), grey.clone()}, colour_duplex_params(), nullptr);
    const uint8_t* working[] = {p->images()[0].data, p->images()[1].data};
    imgproc_finish(p.get());
    for (int i = 0; i < 2; ++i) {
        imgproc_final_image info;
        const uint8_t* data = nullptr;
        ASSERT_EQ(imgproc_get_final_image(p.get(), info, &data, i), 0u);
        EXPECT_EQ(data, working[i]);
    }
    EXPECT_EQ(cv::norm(final_pixels(p.get(), 0), rgb_of(colour), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(final_pixels(p.get(), 1), grey, cv::NORM_INF), 0);
}

// What someone else still holds (the caller's image, a view into a larger image) is copied,
// and the holder's pixels stay as they were.
TEST(SideMemory, ASharedWorkingImageIsCopiedAndLeftAlone) {
    auto p = make_imgproc(product_type::T81, true);
    const cv::Mat held = sheet::page(61, 40, 1);
    const cv::Mat before = held.clone();
    cv::Mat larger = sheet::page(80, 60, 2);
    const cv::Mat larger_before = larger.clone();
    p->set_images({held, larger(cv::Rect(5, 5, 30, 20))}, colour_duplex_params(), nullptr);
    larger.release();  // the view alone keeps the larger image, and is not continuous
    imgproc_finish(p.get());
    EXPECT_EQ(cv::norm(held, before, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(final_pixels(p.get(), 0), rgb_of(before), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(final_pixels(p.get(), 1), rgb_of(larger_before(cv::Rect(5, 5, 30, 20))),
                       cv::NORM_INF),
              0);
    imgproc_final_image info;
    const uint8_t* data = nullptr;
    ASSERT_EQ(imgproc_get_final_image(p.get(), info, &data, 0), 0u);
    EXPECT_NE(data, held.data);
}

// A deskewed page is written into a buffer an earlier side gave back (freed by whoever held it
// last), not into fresh memory; the page comes out the same as into a fresh buffer.
TEST(SideMemory, ADeskewedPageReusesTheBufferAnEarlierSideGaveBack) {
    release_side_buffers();
    cv::Mat bed(1700, 1300, CV_8UC3, cv::Scalar(25, 25, 25));
    cv::Point2f corners[4];
    cv::RotatedRect(cv::Point2f(650, 850), cv::Size2f(1150, 1500), 3).points(corners);
    std::vector<cv::Point> outline(corners, corners + 4);
    cv::fillConvexPoly(bed, outline, cv::Scalar(235, 235, 235));
    for (int y = 200; y < 1500; y += 40)
        cv::line(bed, cv::Point(250, y), cv::Point(1050, y + 40), cv::Scalar(30, 60, 200), 3);
    CImageApplyAutoCrop step(true, true, true, cv::Size(2480, 3508), true,
                             cv::Scalar(255, 255, 255, 0), 40, 12, 5, false);
    cv::Mat first = bed.clone();
    step.apply(first, 0);
    ASSERT_GT(first.total() * first.elemSize(), size_t(4u << 20));
    const cv::Mat fresh = first.clone();
    const uchar* given_back = first.data;
    first.release();
    EXPECT_GE(kept_side_buffer_bytes(), fresh.total() * fresh.elemSize());
    cv::Mat second = bed.clone();
    step.apply(second, 0);
    EXPECT_EQ(second.data, given_back);
    EXPECT_EQ(kept_side_buffer_bytes(), 0u);
    ASSERT_EQ(second.size(), fresh.size());
    EXPECT_EQ(cv::norm(second, fresh, cv::NORM_INF), 0.0);
    second.release();
    release_side_buffers();
    EXPECT_EQ(kept_side_buffer_bytes(), 0u);
}
