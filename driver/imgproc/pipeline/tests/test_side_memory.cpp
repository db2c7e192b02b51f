// The memory a side goes through: JPEG sides decoded into buffers the pipeline keeps from sheet
// to sheet, and working images that become the final images where they lie when nothing else
// holds them, copied when something does.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "QarnScannerQd.h"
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

pipeline_settings one_by_one(pipeline_settings s) {
    s.sides_one_by_one = 1;
    return s;
}

// A duplex sheet of the product as its raw packet: a t72 sheet of two JPEG sides, else one JPEG
// of both sides side by side.
std::unique_ptr<tiny_buffer> duplex_sheet(product_type type) {
    if (type == product_type::T72)
        return sheet::packet(
            sheet::interleave_t72(sheet::t72_side(sheet::jpeg(sheet::page(320, 200, 1)), "f"),
                                  sheet::t72_side(sheet::jpeg(sheet::page(300, 210, 2)), "b")));
    return sheet::packet(sheet::jpeg(sheet::page(640, 220, 3)));
}

// The final images of the pipeline's current sheet, after the steps.
std::vector<cv::Mat> run_steps(imgproc& p) {
    std::vector<cv::Mat> finals;
    EXPECT_EQ(imgproc_process(&p, nullptr, 0, 0), 0u);
    imgproc_finish(&p);
    for (int n = 0;; ++n) {
        cv::Mat image = final_pixels(&p, n);
        if (image.empty()) break;
        finals.push_back(image);
    }
    return finals;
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

// A duplex sheet goes through the steps one side at a time when the caller takes it so: one
// working image at a time, each side its own memory (not a view into the whole sheet), and the
// same final images, in the same order, as the sheet taken whole.
TEST(SideMemory, ADuplexSheetGoesThroughTheStepsOneSideAtATime) {
    for (product_type type : {product_type::T72, product_type::T81}) {
        SCOPED_TRACE(product_type_name(type));
        auto whole = make_imgproc(type, true);
        whole->set_params(colour_duplex_params(), colour_settings(), 128);
        auto packet = duplex_sheet(type);
        ASSERT_EQ(imgproc_load_buffer(whole.get(), *packet), 0u);
        ASSERT_EQ(imgproc_decode(whole.get()), 0u);
        EXPECT_FALSE(imgproc_has_next_side(whole.get()));
        const std::vector<cv::Mat> expected = run_steps(*whole);
        ASSERT_EQ(expected.size(), 2u);

        auto p = make_imgproc(type, true);
        p->set_params(colour_duplex_params(), one_by_one(colour_settings()), 128);
        ASSERT_EQ(imgproc_load_buffer(p.get(), *packet), 0u);
        ASSERT_EQ(imgproc_decode(p.get()), 0u);
        for (size_t side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            ASSERT_EQ(p->images().size(), 1u);
            EXPECT_TRUE(p->images()[0].isContinuous());
            EXPECT_EQ(imgproc_has_next_side(p.get()), side == 0);
            const std::vector<cv::Mat> finals = run_steps(*p);
            ASSERT_EQ(finals.size(), 1u);
            ASSERT_EQ(finals[0].size(), expected[side].size());
            EXPECT_EQ(cv::norm(finals[0], expected[side], cv::NORM_INF), 0);
            EXPECT_EQ(imgproc_next_side(p.get()), side == 0 ? 0u : uint32_t(SCANNER_ERR_NO_DATA));
        }
    }
}

// A later side that cannot be decoded, when the sides go through one at a time, is damaged
// data when its turn comes, not a sheet that ends after its front.
TEST(SideMemory, AnUndecodableLaterSideIsDamagedData) {
    const sheet::bytes good = sheet::jpeg(sheet::page(300, 210, 2));
    const sheet::bytes damaged(good.begin(), good.begin() + 40);
    auto p = make_imgproc(product_type::T72, true);
    p->set_params(colour_duplex_params(), one_by_one(colour_settings()), 128);
    auto packet = sheet::packet(
        sheet::interleave_t72(sheet::t72_side(sheet::jpeg(sheet::page(320, 200, 1)), "f"),
                              sheet::t72_side(damaged, "b")));
    ASSERT_EQ(imgproc_load_buffer(p.get(), *packet), 0u);
    ASSERT_EQ(imgproc_decode(p.get()), 0u);
    EXPECT_EQ(run_steps(*p).size(), 1u);
    ASSERT_TRUE(imgproc_has_next_side(p.get()));
    EXPECT_EQ(imgproc_next_side(p.get()), uint32_t(SCANNER_ERR_DATA_DAMAGED));
    EXPECT_FALSE(imgproc_has_next_side(p.get()));
}

// A step that swaps, joins, compares or drops the sides, a check that refuses a sheet, and the
// debug dumps keep the sheet whole.
TEST(SideMemory, StepsThatSeeBothSidesKeepTheSheetWhole) {
    const struct {
        const char* name;
        void (*change)(image_process_params&, pipeline_settings&);
    } cases[] = {
        {"front and back swapped",
         [](image_process_params& p, pipeline_settings&) { p.is_switchfrontback = 1; }},
        {"blank pages discarded",
         [](image_process_params&, pipeline_settings& s) { s.discard_blank = 1; }},
        {"holes filled", [](image_process_params& p, pipeline_settings&) { p.fillhole_top = 10; }},
        {"back turned",
         [](image_process_params& p, pipeline_settings&) { p.is_backrotate180 = 1; }},
        {"sides folded", [](image_process_params& p, pipeline_settings&) { p.en_fold = 1; }},
        {"several outputs", [](image_process_params&, pipeline_settings& s) { s.multiout = 1; }},
        {"size checked", [](image_process_params& p, pipeline_settings&) { p.en_sizecheck = 1; }},
        {"simplex", [](image_process_params& p, pipeline_settings&) { p.is_duplex = 0; }},
    };
    for (product_type type : {product_type::T72, product_type::T81}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(product_type_name(type)) + ": " + c.name);
            auto p = make_imgproc(type, true);
            image_process_params params = colour_duplex_params();
            pipeline_settings settings = one_by_one(colour_settings());
            c.change(params, settings);
            p->set_params(params, settings, 128);
            auto packet = duplex_sheet(type);
            ASSERT_EQ(imgproc_load_buffer(p.get(), *packet), 0u);
            ASSERT_EQ(imgproc_decode(p.get()), 0u);
            EXPECT_FALSE(imgproc_has_next_side(p.get()));
            EXPECT_EQ(p->images().size(), type == product_type::T72 ? 2u : 1u);
        }
        auto p = make_imgproc(type, true);
        p->set_params(colour_duplex_params(), one_by_one(colour_settings()), 128);
        p->set_dump_info(0xFFFFFFFFu, "", 1);
        auto packet = duplex_sheet(type);
        ASSERT_EQ(imgproc_load_buffer(p.get(), *packet), 0u);
        ASSERT_EQ(imgproc_decode(p.get()), 0u);
        EXPECT_FALSE(imgproc_has_next_side(p.get()));
    }
}
