// The pipeline's tone and colour steps: when each runs and what it builds its step with,
// checked against the step objects on generated pages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/steps/adjust_colors.h"
#include "imgproc/steps/auto_tone.h"
#include "imgproc/steps/bw_binarize.h"
#include "imgproc/steps/channel.h"
#include "imgproc/steps/color_cast_correct.h"
#include "imgproc/steps/filter.h"

using namespace qarn;

namespace {

// Calls single tone and colour steps and compares their output with that of a step object built by
// hand. The parameters start neutral, so a test switches on just what it examines. Messages are
// collected in log through a sink that holds this, which is why TearDown() must put the previous
// sink back.
struct tone_fixture : testing::Test {
    void SetUp() override {
        reset();
        previous = set_driver_log_sink(
            [this](log_level, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { set_driver_log_sink(previous); }
    // A colour scan with neutral tone settings.
    void reset() {
        // Whole structs are assigned here, so a switch set earlier in the same test cannot survive
        // a call. The log is left untouched.
        params = image_process_params{};
        params.pixtype = 2;
        params.filter = 3;
        params.brightness = 128;
        params.contrast = 4;
        params.gamma = 1;
        params.resolution_dst = 200;
        params.resolution_native = 200;
        settings = pipeline_settings{};
    }

    // The object works with the values set up to this call; later changes to settings need
    // set_params() or a new object.
    std::unique_ptr<imgproc> make(product_type type = product_type::other) {
        auto p = make_imgproc(type, true);
        p->set_params(params, settings, 128);
        return p;
    }
    // A colour page with text-like marks: a grey ramp, a red and a blue block, dark specks.
    static cv::Mat page() {
        cv::Mat m(120, 160, CV_8UC3, cv::Scalar(235, 240, 245));
        // The ramp spans the full range over 160 columns: column 0 gets 0, column 80 gets 80 × 255
        // / 159 = 128 and column 159 gets 255.
        for (int x = 0; x < 160; ++x)
            m.col(x).rowRange(0, 20).setTo(cv::Scalar::all(x * 255 / 159));
        // Channels are in blue, green, red order, so this block is pure red and the next one
        // mostly blue.
        m(cv::Rect(20, 40, 40, 30)).setTo(cv::Scalar(0, 0, 255));
        m(cv::Rect(90, 40, 40, 30)).setTo(cv::Scalar(200, 60, 20));
        m(cv::Rect(30, 90, 2, 2)).setTo(cv::Scalar(0, 0, 0));
        m(cv::Rect(60, 85, 80, 3)).setTo(cv::Scalar(20, 20, 20));
        return m;
    }
    // Calls one step through its member pointer, outside the run, so neighbouring steps cannot
    // affect the result. cv::Mat copies share their pixels, so tests that need the input
    // afterwards pass a clone.
    std::vector<cv::Mat> run_step(imgproc& p, imgproc::step_fn fn, std::vector<cv::Mat> in,
                                  uint32_t* status = nullptr) {
        p.set_images(in, params, nullptr);
        uint32_t size = 0;
        const uint32_t s = (p.*fn)(nullptr, &size, 0);
        if (status) *status = s;
        return p.images();
    }
    bool logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }

    image_process_params params;
    pipeline_settings settings;
    std::vector<std::string> log;
    driver_log_sink previous;
};

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Works on a clone, so one original can serve for several expected images.
cv::Mat applied(CImageApply& step, const cv::Mat& image) {
    cv::Mat m = image.clone();
    step.apply(m, 0);
    return m;
}

TEST_F(tone_fixture, BrightnessContrastGammaRunOnlyOffTheNeutralSettings) {
    struct row {
        float brightness, contrast, gamma;
        bool runs;
        int b, c;
    };
    // The expected arguments follow from the distance to neutral: 200 - 128 = 72 and 100 - 128 =
    // -28 for brightness, (6 - 4) × 12 = 24 and (2 - 4) × 12 = -24 for contrast. A gamma of 1.005
    // still counts as neutral, 1.02 does not.
    const row rows[] = {{128, 4, 1.005f, false, 0, 0},
                        {128, 4, 1.02f, true, 0, 0},
                        {200, 6, 1.0f, true, 72, 24},
                        {100, 2, 1.5f, true, -28, -24}};
    const cv::Mat original = page();
    for (const row& r : rows) {
        params.brightness = r.brightness;
        params.contrast = r.contrast;
        params.gamma = r.gamma;
        auto p = make();
        const auto out = run_step(*p, &imgproc::brightness_contrast_gamma, {original.clone()});
        ASSERT_EQ(out.size(), 1u);
        CImageApplyAdjustColors expected(r.b, r.c, r.gamma);
        EXPECT_TRUE(same(out[0], r.runs ? applied(expected, original) : original)) << r.brightness;
        // Guards against an expected step that changes nothing: where the step runs, the page must
        // really differ from the original.
        EXPECT_EQ(r.runs, !same(out[0], original)) << r.brightness << " " << r.gamma;
    }
}

TEST_F(tone_fixture, AHeldGammaTableIsAppliedOnce) {
    params.pixtype = 1;
    uint8_t table[256];
    // The table maps i to 255 - i, so applying it must equal bitwise_not, and applying it twice
    // would bring the input back.
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
    auto p = make();
    p->set_gamma_table(table, 256);
    cv::Mat grey;
    cv::cvtColor(page(), grey, cv::COLOR_BGR2GRAY);
    cv::Mat inverted;
    cv::bitwise_not(grey, inverted);
    auto out = run_step(*p, &imgproc::custom_gamma, {grey.clone()});
    EXPECT_TRUE(same(out[0], inverted));
    // The first use empties the table, so the second call finds none and leaves the page alone.
    EXPECT_TRUE(p->gamma_table().empty());
    out = run_step(*p, &imgproc::custom_gamma, {grey.clone()});
    EXPECT_TRUE(same(out[0], grey));
    // With the table used up, brightness runs again on the next sheet.
    params.brightness = 138;
    p->set_params(params, settings, 128);
    out = run_step(*p, &imgproc::brightness_contrast_gamma, {grey.clone()});
    // 138 - 128 gives a brightness of 10, with contrast and gamma neutral.
    CImageApplyAdjustColors brighter(10, 0, 1.0f);
    EXPECT_TRUE(same(out[0], applied(brighter, grey)));
    // A held table keeps brightness away.
    p->set_gamma_table(table, 256);
    // Brightness is still 138 here, so the unchanged page is due to the held table alone.
    out = run_step(*p, &imgproc::brightness_contrast_gamma, {grey.clone()});
    EXPECT_TRUE(same(out[0], grey));
}

TEST_F(tone_fixture, BinarisationMethodAndThresholdFollowTheSettings) {
    struct row {
        int32_t error_extension;
        uint8_t auto_threshold;
        int kind, threshold;
    };
    // errorExtention chooses between kinds 0 and 4 at threshold 128. auto_threshold overrules it:
    // both rows with it on expect kind 0 and threshold 40.
    const row rows[] = {{0, 0, 0, 128}, {1, 0, 4, 128}, {1, 1, 0, 40}, {0, 1, 0, 40}};
    params.pixtype = 0;
    const cv::Mat original = page();
    for (const row& r : rows) {
        params.errorExtention = r.error_extension;
        settings.auto_threshold = r.auto_threshold;
        auto p = make();
        // Starts at a value other than 0, so the check below proves that the step returned
        // success.
        uint32_t status = 1;
        const auto out = run_step(*p, &imgproc::binarize, {original.clone()}, &status);
        EXPECT_EQ(status, 0u);
        CImageApplyBWBinaray expected(r.kind, r.threshold, 51, 41);
        ASSERT_EQ(out[0].channels(), 1);
        EXPECT_TRUE(same(out[0], applied(expected, original))) << r.kind << " " << r.threshold;
    }
    // With pixtype 1 the step must leave even a three-channel page untouched.
    params.pixtype = 1;
    auto grey = make();
    EXPECT_TRUE(same(run_step(*grey, &imgproc::binarize, {original.clone()})[0], original));
}

TEST_F(tone_fixture, SwitchedStepsBuildTheirStepObjects) {
    const cv::Mat original = page();
    struct row {
        const char* name;
        std::function<void(image_process_params&, pipeline_settings&)> set;
        imgproc::step_fn fn;
        std::function<cv::Mat(const cv::Mat&)> expected;
    };
    // Each row names a switch, the step it controls and the object that step should build. Filter
    // is off at 3, the fixture's value, and 0 selects a channel. The switch auto_contrast leads to
    // CImageApplyAutoBrightness, while CImageApplyAutoContrast belongs to reserved120.
    const row rows[] = {
        {"filter", [](image_process_params& p, pipeline_settings&) { p.filter = 0; },
         &imgproc::filter_channel,
         [](const cv::Mat& m) {
             CImageApplyChannel s(0);
             return applied(s, m);
         }},
        {"sharpen", [](image_process_params& p, pipeline_settings&) { p.sharpen = 2; },
         &imgproc::sharpen,
         [](const cv::Mat& m) {
             CImageApplyFilter s(2, 30);
             return applied(s, m);
         }},
        {"moire", [](image_process_params& p, pipeline_settings&) { p.removeMorr = 1; },
         &imgproc::remove_moire,
         [](const cv::Mat& m) {
             CImageApplyFilter s(5, 30);
             return applied(s, m);
         }},
        {"colour correction",
         [](image_process_params& p, pipeline_settings&) { p.reserved120 = 1; },
         &imgproc::color_correction,
         [](const cv::Mat& m) {
             CImageApplyAutoContrast s;
             return applied(s, m);
         }},
        {"auto contrast", [](image_process_params&, pipeline_settings& s) { s.auto_contrast = 1; },
         &imgproc::auto_contrast,
         [](const cv::Mat& m) {
             CImageApplyAutoBrightness s(2.0, cv::Size(8, 8));
             return applied(s, m);
         }},
        {"auto threshold",
         [](image_process_params&, pipeline_settings& s) { s.auto_threshold = 1; },
         &imgproc::auto_threshold,
         [](const cv::Mat& m) {
             CImageApplyBWBinaray s(0, 40, 51, 41);
             return applied(s, m);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Clears the switch of the previous row; without it the off case would no longer start
        // from neutral settings.
        reset();
        auto off = make();
        EXPECT_TRUE(same(run_step(*off, r.fn, {original.clone()})[0], original));
        r.set(params, settings);
        auto on = make();
        const cv::Mat out = run_step(*on, r.fn, {original.clone()})[0];
        EXPECT_TRUE(same(out, r.expected(original)));
        // Matching the expected object proves little if that object does nothing, so the page must
        // also have changed.
        EXPECT_FALSE(same(out, original));
    }
}

TEST_F(tone_fixture, NoiseRemovalCleansTheBinarisedPage) {
    params.pixtype = 0;
    params.is_detachnoise = 1;
    params.detachnoise = 3;
    auto p = make();
    cv::Mat bw(50, 50, CV_8UC1, cv::Scalar(255));
    // The 2 × 2 speck is below the detachnoise size of 3 and must turn white, while the 10 × 10
    // block must stay black.
    bw(cv::Rect(5, 5, 2, 2)).setTo(0);
    bw(cv::Rect(20, 20, 10, 10)).setTo(0);
    const auto out = run_step(*p, &imgproc::remove_noise, {bw});
    EXPECT_EQ(out[0].at<uint8_t>(5, 5), 255);
    EXPECT_EQ(out[0].at<uint8_t>(25, 25), 0);
    // The step was called directly, so this line comes from the step and not from the run around
    // it.
    EXPECT_TRUE(logged("Finish algorithm -- Remove noise."));
}

TEST_F(tone_fixture, ColourCastKindFollowsTheProduct) {
    params.is_colorcast = 1;
    const cv::Mat original = page();
    // Pairs each product type with the number its correction object is built with. The comparison
    // is with the output of that object, so a wrong pairing shows as soon as two kinds treat the
    // page differently.
    const std::pair<product_type, int> kinds[] = {{product_type::T81, 2}, {product_type::T82, 6},
                                                  {product_type::T96, 3}, {product_type::T91, 5},
                                                  {product_type::T92, 4}, {product_type::T72, 255}};
    for (const auto& k : kinds) {
        auto p = make(k.first);
        const auto out = run_step(*p, &imgproc::color_cast_correction, {original.clone()});
        CImageApplyColorCastCorrect expected(k.second);
        EXPECT_TRUE(same(out[0], applied(expected, original))) << k.second;
    }
    // An empty list is reported as an error for the general type as well.
    auto p = make();
    uint32_t status = 0;
    run_step(*p, &imgproc::color_cast_correction, {}, &status);
    EXPECT_EQ(status, uint32_t(SCANNER_ERR_NO_DATA));
}

TEST_F(tone_fixture, AnswerSheetRedTurnsWhiteAndZynqIsTold) {
    params.hsvcorrect = 1;
    auto p = make(product_type::T86);
    std::vector<std::pair<std::string, uint32_t>> told;
    p->set_callback([&](const char* name, uint32_t value) { told.emplace_back(name, value); });
    cv::Mat sheet(40, 40, CV_8UC3, cv::Scalar(0, 0, 255));
    // The left half is a dark red of 100, the right half keeps the full 255. Just the bright red
    // may turn white, so dark marks survive; at() takes the row first, which puts column 30 in the
    // right half.
    sheet(cv::Rect(0, 0, 20, 40)).setTo(cv::Scalar(0, 0, 100));
    const auto out = run_step(*p, &imgproc::remove_answer_sheet_red, {sheet});
    EXPECT_EQ(out[0].at<cv::Vec3b>(10, 30), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(out[0].at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 100));
    // The callback must be called exactly once for the sheet, with the name checked below.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "is-rid-answer-sheet-red");
}

TEST_F(tone_fixture, FadingAndEmptySheets) {
    params.fadeback = 1;
    params.fadeback_range = 10;
    auto p = make();
    cv::Mat sheet(200, 200, CV_8UC3, cv::Scalar(200, 210, 220));
    sheet(cv::Rect(50, 50, 30, 30)).setTo(cv::Scalar(10, 10, 10));
    uint32_t status = 1;
    auto out = run_step(*p, &imgproc::fade_background, {sheet}, &status);
    EXPECT_EQ(status, 0u);
    // The paper at (5, 5) fades to pure white, while the dark block keeps its exact values.
    EXPECT_EQ(out[0].at<cv::Vec3b>(5, 5), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(out[0].at<cv::Vec3b>(60, 60), cv::Vec3b(10, 10, 10));
    run_step(*p, &imgproc::fade_background, {}, &status);
    EXPECT_EQ(status, uint32_t(SCANNER_ERR_NO_DATA));
    // For paper code 54 an empty list is no error. The status still holds the error of the call
    // before, so 0 can come just from this call.
    params.papertype = 54;
    auto max_size = make();
    run_step(*max_size, &imgproc::fade_background, {}, &status);
    EXPECT_EQ(status, 0u);
}

TEST_F(tone_fixture, MultiOutputAppendsTheVersionsOfEveryPage) {
    settings.multiout = 1;
    settings.threshold = 128;
    params.multi_output_type = 1;  // colour and grey
    auto p = make(product_type::T88);
    std::vector<std::pair<std::string, uint32_t>> told;
    p->set_callback([&](const char* name, uint32_t value) { told.emplace_back(name, value); });
    const cv::Mat front = page(), back = page();
    uint32_t status = 1;
    const auto out = run_step(*p, &imgproc::multi_out, {front, back}, &status);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(out.size(), 4u);
    // The versions of one page stay together: colour and grey of the front, then colour and grey
    // of the back.
    const int channels[] = {3, 1, 3, 1};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out[i].channels(), channels[i]) << i;
    // The notice goes out once for the call, although two pages were processed.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "is-multiout");
    // A list holding an empty image counts as no data, even though the list itself has an entry.
    run_step(*p, &imgproc::multi_out, {cv::Mat()}, &status);
    EXPECT_EQ(status, uint32_t(SCANNER_ERR_NO_DATA));

    params.multi_output_red = 1;
    auto red = make();
    const auto red_out = run_step(*red, &imgproc::multi_out_red, {front}, &status);
    ASSERT_EQ(red_out.size(), 2u);
    // Row 50, column 30 lies in the red block, which covers columns 20 to 59 and rows 40 to 69.
    EXPECT_EQ(red_out[1].at<uint8_t>(50, 30), 255);  // the red block is white
}

TEST_F(tone_fixture, ColourRecognitionTurnsAGreyBackGrey) {
    params.automaticcolor = 1;
    params.is_duplex = 1;
    auto p = make();
    // Equal values in all three channels make this page grey in content though it is stored as
    // colour, so the decision must rest on the pixels and not on the channel count.
    const cv::Mat grey_content(60, 60, CV_8UC3, cv::Scalar::all(120));
    const auto out = run_step(*p, &imgproc::auto_color, {page(), grey_content});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].channels(), 3);
    EXPECT_EQ(out[1].channels(), 1);
    EXPECT_TRUE(logged("Finish algorithm -- Auto recognize color."));
}

TEST_F(tone_fixture, LineRemovalScalesWithTheResolution) {
    // At 300 dpi lines must be longer than 75 pixels: one of 100 goes, one of 70 stays. What
    // is measured is the line eroded by 11 pixels and grown by 5 (the three lengths scale from
    // 50, 7 and 3 and round): one of 82 goes, one of 81 stays.
    settings.remove_line = 1;
    params.resolution_dst = 300;
    cv::Mat sheet(200, 300, CV_8UC1, cv::Scalar(240));
    sheet(cv::Rect(20, 40, 100, 3)).setTo(0);
    sheet(cv::Rect(20, 120, 70, 3)).setTo(0);
    // Eroding by 11 takes 10 pixels off the length and growing by 5 adds 4. A line of 82 measures
    // 82 - 10 + 4 = 76, above the limit of 75; one of 81 measures exactly 75 and stays.
    sheet(cv::Rect(150, 140, 82, 3)).setTo(0);
    sheet(cv::Rect(150, 170, 81, 3)).setTo(0);
    auto p = make();
    const auto out = run_step(*p, &imgproc::remove_line, {sheet});
    EXPECT_EQ(out[0].at<uint8_t>(41, 60), 255);
    EXPECT_EQ(out[0].at<uint8_t>(121, 60), 0);
    EXPECT_EQ(out[0].at<uint8_t>(141, 190), 255);
    EXPECT_EQ(out[0].at<uint8_t>(171, 190), 0);
    params.resolution_dst = 200;
    auto at200 = make();
    const auto out200 = run_step(*at200, &imgproc::remove_line, {sheet});
    // At 200 dpi the lengths are 50, 7 and 3, so the line of 70 measures 70 - 6 + 2 = 66. That is
    // above 50, and the line that stayed at 300 dpi now goes.
    EXPECT_EQ(out200[0].at<uint8_t>(121, 60), 255);
    settings.remove_line = 0;
    auto none = make();
    EXPECT_TRUE(same(run_step(*none, &imgproc::remove_line, {sheet})[0], sheet));
}

}  // namespace
