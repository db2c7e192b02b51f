// Which steps run in which order for each pipeline variant, and the rules of the step walk.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <set>
#include <string>

#include "QarnScannerQd.h"
#include "imgproc/pipeline/imgproc_extra_api.h"
#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline_api.h"
#include "qarn_products/product_ids.h"
#include "support/pipeline_fixture.h"

using namespace qarn;
using namespace qarn::test;

namespace {

using order_map = std::map<int32_t, std::string>;

// The keys are order numbers, not positions in the walk: auto_crop has number 13 but is the tenth
// step, position 9. Numbers 1 to 3 and 16 are left out here because only other variants use them.
const order_map general_order = {
    {4, "color_cast_correction"},
    {5, "stretch_height"},
    {6, "split_original"},
    {7, "change_front_back"},
    {8, "dogear_detection"},
    {9, "size_detection"},
    {10, "fill_hole"},
    {11, "output_single"},
    {12, "auto_crop_long"},
    {13, "auto_crop"},
    {14, "remove_dispersion"},
    {15, "get_distortion_value"},
    {17, "discard_blank"},
    {18, "fade_background"},
    {19, "resolution_change"},
    {20, "custom_crop"},
    {21, "filter_channel"},
    {22, "custom_gamma"},
    {23, "brightness_contrast_gamma"},
    {24, "remove_answer_sheet_red"},
    {25, "anti_inflow"},
    {26, "shadow_correction"},
    {27, "color_correction"},
    {28, "rotate"},
    {29, "fold"},
    {31, "sharpen"},
    {32, "binarize"},
    {33, "remove_noise"},
    {34, "multi_out_red"},
    {35, "split_image"},
    {36, "auto_color"},
    {37, "auto_contrast"},
    {38, "remove_line"},
    {39, "text_direction"},
    {40, "multi_out"},
};

// Works on its own copy of the table. Removal comes first, so a number in both lists ends up with
// the added step, and removing a number that is not there does nothing.
order_map with(order_map m, const order_map& added, std::set<int32_t> removed = {}) {
    for (int32_t o : removed) m.erase(o);
    for (const auto& e : added) m[e.first] = e.second;
    return m;
}

// Turns the operations into names, so that a mismatch prints readable steps.
order_map actual_order(const imgproc& p) {
    order_map m;
    for (const auto& e : p.step_order()) m[e.first] = step_op_name(e.second);
    return m;
}

struct order_case {
    const char* name;
    product_type type;
    order_map expected;
    // Written out by hand as a second check on tables put together by with().
    size_t count;
};

class StepOrders : public ::testing::TestWithParam<order_case> {};

TEST_P(StepOrders, MatchTheFamilyTable) {
    const order_case& c = GetParam();
    auto p = make_imgproc(c.type, true);
    EXPECT_EQ(actual_order(*p), c.expected);
    // Taken from step_order() itself: a number listed twice there would merge into one entry of
    // the map compared above, but would still show in this count.
    EXPECT_EQ(p->step_order().size(), c.count);
}

// The counts follow from the 35 general steps: one more for the lens check makes 36, three more
// for Zynq 38. CommandBlock names six numbers to remove, but 1 is not in the general table, so
// five go and 30 remain.
INSTANTIATE_TEST_SUITE_P(
    Variants, StepOrders,
    ::testing::Values(order_case{"General", product_type::T81, general_order, 35},
                      order_case{"GeneralWithLensCheckT87", product_type::T87,
                                 with(general_order, {{1, "lens_dirty_detection"}}), 36},
                      order_case{"GeneralWithLensCheckT98", product_type::T98,
                                 with(general_order, {{1, "lens_dirty_detection"}}), 36},
                      order_case{"Zynq", product_type::T86,
                                 with(general_order, {{1, "lens_dirty_detection"},
                                                      {2, "load_correction"},
                                                      {3, "center_cut"}}),
                                 38},
                      order_case{"RegisterProtocol",
                                 product_type::T74,
                                 {{15, "get_distortion_value"},
                                  {16, "resize_quality"},
                                  {18, "fade_background"},
                                  {22, "custom_gamma"},
                                  {34, "multi_out_red"},
                                  {35, "split_image"},
                                  {36, "auto_color"},
                                  {38, "remove_line"},
                                  {39, "text_direction"},
                                  {40, "multi_out"}},
                                 10},
                      order_case{"CommandBlock", product_type::T72,
                                 with(general_order, {}, {1, 5, 6, 8, 26, 37}), 30}),
    [](const ::testing::TestParamInfo<order_case>& i) { return std::string(i.param.name); });

TEST(StepOrders, ModelsGetTheVariantOfTheirFamily) {
    const struct {
        uint32_t model;
        // At most one flag is set in a row. All three false means the general pipeline, which is
        // also what PID_EXTRA gets.
        bool dsp, t74, t86;
    } rows[] = {{PID_T72_A, true, false, false},  {PID_T72_B, true, false, false},
                {PID_T74_A, false, true, false},  {PID_T74_B, false, true, false},
                {PID_T86_A, false, false, true},  {PID_T86_D, false, false, true},
                {PID_T81_A, false, false, false}, {PID_EXTRA, false, false, false}};
    for (const auto& r : rows) {
        imgproc* p = create_imgproc(r.model, true);
        // Ends the test on null, before there is anything to free. The checks below are EXPECTs,
        // so a mismatch still reaches imgproc_free.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(dynamic_cast<imgproc_dsp*>(p) != nullptr, r.dsp) << std::hex << r.model;
        EXPECT_EQ(dynamic_cast<imgproc_t74*>(p) != nullptr, r.t74) << std::hex << r.model;
        EXPECT_EQ(dynamic_cast<imgproc_t86*>(p) != nullptr, r.t86) << std::hex << r.model;
        imgproc_free(p);  // through the base: the variant's own destructor runs
    }
}

// A pipeline whose every step records its call and answers a set status; the walk's rules are
// seen apart from what the steps do.
template <class base>
struct recording : base {
    // The tests construct this type directly, so the step table is filled here. The `this->` is
    // needed because `base` is a template parameter, and its members are not found by plain name.
    explicit recording(product_type t) : base(t, true) { this->init_step_order(); }
    std::vector<std::pair<std::string, int>> calls;
    // Keyed by step name; a step without an entry answers 0 and the walk goes on. A misspelt name
    // is therefore not noticed here.
    std::map<std::string, uint32_t> answers;
    // Makes auto_crop drop all images, as a step that leaves nothing of the sheet would.
    bool empty_in_auto_crop = false;

    // The call is noted before the answer is looked up, so a step that ends the walk is itself the
    // last entry of `calls`.
    uint32_t record(const char* name, int position) {
        calls.emplace_back(name, position);
        if (empty_in_auto_crop && calls.back().first == "auto_crop") this->images_.clear();
        auto it = answers.find(name);
        return it == answers.end() ? 0 : it->second;
    }
// Overrides one step so that it only records. `#name` turns the method's name into the recorded
// string, and `override` stops the build if the signature no longer matches the base class.
#define RECORDING_STEP(name) \
    uint32_t name(void*, uint32_t*, int position) override { return record(#name, position); }
    // Expands the macro once for each step operation in the list, so a step added to that list is
    // recorded without a change here.
    IMGPROC_STEP_OPERATIONS(RECORDING_STEP)
#undef RECORDING_STEP
};

// Both sides have three channels, so a conversion to grey shows in the channel count. The pixel
// values do not matter to the recording steps.
void give_colour_sheet(imgproc& p, pipeline_settings settings = colour_settings()) {
    p.set_params(colour_duplex_params(), settings, 128);
    p.set_images({cv::Mat(4, 6, CV_8UC3, cv::Scalar(10, 20, 30)),
                  cv::Mat(4, 6, CV_8UC3, cv::Scalar(30, 20, 10))},
                 colour_duplex_params(), nullptr);
}

TEST(StepWalk, AnEmptySheetRunsNoStepAndSucceeds) {
    log_capture log;
    // Neither parameters nor images are set, so the walk has to return before it needs them.
    recording<imgproc> p(product_type::T81);
    EXPECT_EQ(p.run_image_steps(nullptr, nullptr, 0), 0u);
    EXPECT_TRUE(p.calls.empty());
    EXPECT_TRUE(log.contains("Enter image_process, but mats_ is empty, return ok."));
}

TEST(StepWalk, StepsRunInOrderWithTheirPositions) {
    log_capture log;
    recording<imgproc> p(product_type::T81);
    give_colour_sheet(p);
    EXPECT_EQ(p.run_image_steps(nullptr, nullptr, 0), 0u);
    ASSERT_EQ(p.calls.size(), 35u);
    EXPECT_EQ(p.calls[0], std::make_pair(std::string("color_cast_correction"), 0));
    // The second value is the zero-based place in the walk: order numbers 4 to 13 come to
    // positions 0 to 9.
    EXPECT_EQ(p.calls[9], std::make_pair(std::string("auto_crop"), 9));
    EXPECT_EQ(p.calls[34], std::make_pair(std::string("multi_out"), 34));
    EXPECT_TRUE(log.contains("Start algorithm this time -----"));
    EXPECT_TRUE(log.contains("Finish algorithm this time -----"));
}

TEST(StepWalk, AStepStatusEndsTheWalkUnchanged) {
    // Different statuses go through the same step, to show that the walk hands back the number it
    // was given and does not map it to another.
    for (uint32_t status :
         {uint32_t(SCANNER_ERR_NO_DATA), 283u, 285u, uint32_t(SCANNER_ERR_DEVICE_DOGEAR)}) {
        recording<imgproc> p(product_type::T81);
        give_colour_sheet(p);
        p.answers["auto_crop"] = status;
        // With the no-data status the step also empties the sheet; with the others the images
        // stay. The walk ends the same way in both situations.
        p.empty_in_auto_crop = status == SCANNER_ERR_NO_DATA;
        EXPECT_EQ(p.run_image_steps(nullptr, nullptr, 0), status);
        // Ten calls are positions 0 to 9, so nothing ran after auto_crop.
        ASSERT_EQ(p.calls.size(), 10u);
        EXPECT_EQ(p.calls.back().first, "auto_crop");
    }
}

TEST(StepWalk, OriginalImagesOfAGreyScanComeOutGreyWithoutSteps) {
    // Modes 0 and 1 give one channel and mode 2 keeps three. No step is called in any of them, so
    // the conversion is done by the walk itself.
    for (int mode : {0, 1, 2}) {
        recording<imgproc> p(product_type::T81);
        pipeline_settings s = colour_settings();
        s.original_image = 1;
        s.color_mode = mode;
        give_colour_sheet(p, s);
        EXPECT_EQ(p.run_image_steps(nullptr, nullptr, 0), 0u);
        EXPECT_TRUE(p.calls.empty());
        ASSERT_EQ(p.images().size(), 2u);
        for (const cv::Mat& m : p.images()) EXPECT_EQ(m.channels(), mode == 2 ? 3 : 1);
    }
}

TEST(StepWalk, ZynqStopsAfterTheCorrectionWhenAsked) {
    recording<imgproc_t86> p(product_type::T86);
    pipeline_settings s = colour_settings();
    s.io_150_value = 1;  // stop after correction
    give_colour_sheet(p, s);
    // The correction answers with an error, yet the walk is expected to return 0: when it is told
    // to stop here, the status of this step is not passed on.
    p.answers["load_correction"] = SCANNER_ERR_DEVICE_NOT_SUPPORT;
    EXPECT_EQ(p.run_image_steps(nullptr, nullptr, 0), 0u);
    ASSERT_EQ(p.calls.size(), 2u);  // the lens check, then the correction
    EXPECT_EQ(p.calls.back(), std::make_pair(std::string("load_correction"), 1));

    // The counterpart without the stop setting: the correction answers 0 and all 38 steps run.
    recording<imgproc_t86> going_on(product_type::T86);
    give_colour_sheet(going_on);
    EXPECT_EQ(going_on.run_image_steps(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(going_on.calls.size(), 38u);
}

TEST(StepWalk, AGammaTableOfLengthZeroKeepsTheEarlierOne) {
    auto p = make_imgproc(product_type::T81, true);
    std::vector<uint8_t> table(256);
    // A falling table, 0 to 255 and 255 to 0, cannot be mistaken for one that leaves the values
    // alone.
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(255 - i);
    imgproc_set_gamma_table(p.get(), table.data(), 256);
    // A length of 0 with a valid pointer and a null pointer with a length of 768 are both ignored,
    // so the table from the first call must still be there.
    imgproc_set_gamma_table(p.get(), table.data(), 0);
    imgproc_set_gamma_table(p.get(), nullptr, 768);
    EXPECT_EQ(p->gamma_table(), table);
}

TEST(StepWalk, ToneLimitsArriveAsOneWord) {
    auto p = make_imgproc(product_type::T96, true);
    const float gamma = 1.7f;
    uint32_t bits = 0;
    // Copies the bit pattern of the float; a cast would convert 1.7 to the integer 1.
    std::memcpy(&bits, &gamma, sizeof bits);
    // The brightness goes in the upper 32 bits and the gamma's bits in the lower: 235 is 0xEB and
    // 1.7f is 0x3FD9999A, which gives 0xEB3FD9999A.
    EXPECT_EQ(imgproc_set_tone_limits(p.get(), uint64_t(235) << 32 | bits), 0u);
    EXPECT_FLOAT_EQ(p->zynq_gamma(), 1.7f);
    EXPECT_EQ(p->zynq_max_brightness(), 235u);
}

// An engine that finds every page upside down.
struct upside_down_ocr : text_direction_ocr {
    int32_t detect_direction(const cv::Mat&) override { return 4; }
};

TEST(StepWalk, TextDirectionWithoutAnEngineLeavesPagesAsTheyAre) {
    log_capture log;
    // The factory is shared by all pipelines, so it is cleared first in case another test has left
    // one set.
    set_text_direction_ocr_factory(nullptr);
    auto p = make_imgproc(product_type::T81, true);
    imgproc_init_text_direction(p.get());
    EXPECT_FALSE(p->has_ocr());
    EXPECT_TRUE(log.contains(log_level::warning, "No OCR engine"));
    image_process_params params = colour_duplex_params();
    params.is_autotext = 1;
    cv::Mat page(2, 3, CV_8UC1);
    // Six different values, so a half turn shows: 0 to 5 becomes 5 to 0.
    for (int i = 0; i < 6; ++i) page.data[i] = uint8_t(i);
    p->set_params(params, colour_settings(), 128);
    // The pipeline gets a clone, so `page` keeps its pixels for both comparisons.
    p->set_images({page.clone()}, params, nullptr);
    EXPECT_EQ(p->text_direction(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(cv::norm(p->images()[0], page, cv::NORM_INF), 0.0);
    EXPECT_TRUE(log.contains(log_level::warning, "no OCR engine is available"));

    // Gives an engine only for the tesseract id and null for any other. The return type is spelt
    // out because the lambda would otherwise return a pointer to the derived class.
    set_text_direction_ocr_factory([](int engine) -> std::unique_ptr<text_direction_ocr> {
        return engine == text_direction_engine_tesseract ? std::make_unique<upside_down_ocr>()
                                                         : nullptr;
    });
    imgproc_init_text_direction(p.get());
    // Cleared right after the init, so no later test finds it. The pipeline already owns its
    // engine and goes on using it.
    set_text_direction_ocr_factory(nullptr);
    ASSERT_TRUE(p->has_ocr());
    // The first call left the page as it was, so this one starts from the same pixels, and the
    // engine's answer of 4 must turn them by half.
    EXPECT_EQ(p->text_direction(nullptr, nullptr, 0), 0u);
    cv::Mat turned;
    cv::rotate(page, turned, cv::ROTATE_180);
    EXPECT_EQ(cv::norm(p->images()[0], turned, cv::NORM_INF), 0.0);
    imgproc_destroy_ocr(p.get());
    EXPECT_FALSE(p->has_ocr());
}

}  // namespace
