// The pipeline's detection steps: when they run, the status that ends the scan, the image they
// name and the notifications of the products that get them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"

using namespace qarn;

namespace {

// Runs single detection steps of imgproc on drawn pages and checks the returned status, the log
// lines and the notifications. A test first edits params and settings, then calls make, which
// hands them to a new imgproc and attaches a callback; run loads the images and calls one step
// through a member pointer. The log sink and the callback append to log and told, which keep
// growing during a test, so they are cleared where a later check needs them empty. The distortion
// test and the full run call imgproc directly, because they need their own output buffer or the
// whole chain of steps.
struct detection_fixture : testing::Test {
    void SetUp() override {
        params.resolution_native = 200;
        params.resolution_dst = 200;
        params.AutoCrop_threshold = 40;
        // The sink is global and its lambda holds this fixture's address, so the former sink is
        // kept here and put back in TearDown; otherwise later log lines would reach a destroyed
        // object.
        previous = set_driver_log_sink(
            [this](log_level, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { set_driver_log_sink(previous); }

    std::unique_ptr<imgproc> make(product_type type = product_type::other) {
        auto p = make_imgproc(type, true);
        p->set_params(params, settings, 128);
        // The callback captures the fixture as well, so the imgproc must not outlive the test.
        p->set_callback(
            [this](const char* name, uint32_t value) { told.emplace_back(name, value); });
        return p;
    }
    // Passes no output buffer and a size of 0, so only steps that report through their status fit
    // here. Images are replaced on each call, which lets one imgproc be run several times.
    uint32_t run(imgproc& p, imgproc::step_fn fn, std::vector<cv::Mat> images) {
        p.set_images(images, params, nullptr);
        uint32_t size = 0;
        return (p.*fn)(nullptr, &size, 0);
    }
    // Compares whole lines, so a changed word or number in a message fails the test.
    bool logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }

    image_process_params params{};
    pipeline_settings settings{};
    std::vector<std::string> log;
    std::vector<std::pair<std::string, uint32_t>> told;
    driver_log_sink previous;
};

// fillPoly paints the outline too, so both end coordinates belong to the sheet: x from 30 to 856
// is 827 pixels wide.
cv::Mat sheet_on_black(cv::Size size, const std::vector<cv::Point>& outline) {
    cv::Mat m(size, CV_8UC1, cv::Scalar(0));
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(230));
    return m;
}

TEST_F(detection_fixture, LensDirtStopsTheScanAndZynqIsTold) {
    params.en_contaminationdetection = 1;
    cv::Mat clean(10, 20, CV_8UC3, cv::Scalar::all(30));
    cv::Mat dirty = clean.clone();
    // Three pixels of 50 in all channels: nine bytes above the lower limit.
    dirty.row(0).colRange(4, 7).setTo(cv::Scalar::all(50));
    // The same three columns are bright in the first and the last row, against a background of 30.
    dirty.row(9).colRange(4, 7).setTo(cv::Scalar::all(50));
    auto p = make(product_type::T86);
    // The first image is clean, so the status has to come from the second.
    EXPECT_EQ(run(*p, &imgproc::lens_dirty_detection, {clean, dirty}),
              uint32_t(SCANNER_ERR_DEVICE_LENS_DIRTY));
    EXPECT_TRUE(logged("Start algorithm -- Lens dirty detection, detected."));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(std::string("is-lens-dirty"), 0xDE1Bu));
    // Without this the earlier notification would still be there when the next product is checked.
    told.clear();
    auto other = make(product_type::T72);
    EXPECT_EQ(run(*other, &imgproc::lens_dirty_detection, {clean, clean}), 0u);
    EXPECT_TRUE(told.empty());
    // With the switch off, even the dirty image returns 0. The flag is changed before make, since
    // that is where the parameters are handed over.
    params.en_contaminationdetection = 0;
    auto off = make(product_type::T86);
    EXPECT_EQ(run(*off, &imgproc::lens_dirty_detection, {dirty}), 0u);
}

TEST_F(detection_fixture, ADogEarOnTheBackNamesImageOne) {
    params.is_dogeardetection = 1;
    params.dogeardistabce = 30;
    const cv::Size size(400, 500);
    // Both sheets share the same 300 × 400 outline; the folded one lacks its top-left corner, cut
    // from (110, 50) to (50, 110). That makes 60 pixels along each edge against the configured
    // distance of 30.
    const cv::Mat clean = sheet_on_black(size, {{50, 50}, {350, 50}, {350, 450}, {50, 450}});
    const cv::Mat folded =
        sheet_on_black(size, {{110, 50}, {350, 50}, {350, 450}, {50, 450}, {50, 110}});
    auto p = make(product_type::T87);
    // The image number in the log counts from 0, so the folded second image is reported as 1.
    EXPECT_EQ(run(*p, &imgproc::dogear_detection, {clean, folded}),
              uint32_t(SCANNER_ERR_DEVICE_DOGEAR));
    EXPECT_TRUE(logged("Detected dogear at 1 paper, result is 1"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "is-check-dog-ear");
    // The same imgproc returns 0 for clean pages, so the earlier detection does not stick.
    EXPECT_EQ(run(*p, &imgproc::dogear_detection, {clean, clean}), 0u);
}

TEST_F(detection_fixture, SizeCheckUsesThePaperOfTheDevice) {
    params.en_sizecheck = 1;
    // A6 at 200 dpi on its device code 3; A5 is device code 2.
    const cv::Mat a6 = sheet_on_black({900, 1250}, {{30, 30}, {856, 30}, {856, 1195}, {30, 1195}});
    settings.paper = 3;
    auto p = make();
    EXPECT_EQ(run(*p, &imgproc::size_detection, {a6, a6}), 0u);
    EXPECT_TRUE(logged("Finish algorithm -- Size detection, not detected."));
    // The same A6 page is now held against A5, so only the setting makes it fail.
    settings.paper = 2;
    auto a5 = make(product_type::T96);
    EXPECT_EQ(run(*a5, &imgproc::size_detection, {a6}), uint32_t(SCANNER_ERR_DEVICE_SIZE_CHECK));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(std::string("is-size-check"), 0xDE0Du));
    // Match original size has no size of its own.
    settings.paper = 19;
    auto original = make();
    EXPECT_EQ(run(*original, &imgproc::size_detection, {a6}), 0u);
}

TEST_F(detection_fixture, EachDevicePaperIsCheckedAgainstItsOwnSize) {
    // Every paper code of the settings block with the sheet size (pixels at 200 dpi) the check
    // holds it to; 0 × 0 for the papers without a size of their own.
    params.en_sizecheck = 1;
    const struct {
        int32_t code;
        const char* paper;
        int width, height;
    } rows[] = {
        {0, "A3", 2338, 3307},
        {1, "A4", 1653, 2338},
        {2, "A5", 1165, 1653},
        {3, "A6", 826, 1165},
        {4, "B4", 1969, 2780},
        {5, "B5", 1385, 1968},
        {6, "B6", 1007, 1433},
        {7, "8K", 2338, 3307},
        {8, "16K", 1653, 2338},
        {9, "Letter", 1700, 2198},
        {10, "A4 landscape", 2338, 1653},
        {11, "A5 landscape", 1653, 1165},
        {12, "A6 landscape", 1165, 826},
        {13, "B5 landscape", 1968, 1385},
        {14, "B6 landscape", 1433, 1007},
        {15, "16K landscape", 2338, 1653},
        {16, "Letter landscape", 2198, 1700},
        {17, "Double Letter", 2200, 3400},
        {18, "Legal", 1700, 2800},
        {19, "match the original", 0, 0},
        {20, "largest scan size", 2338, 6614},
        {21, "largest, cropped", 0, 0},
        {22, "three-part sheet", 2040, 2640},
    };
    // Guards the table: a row added or dropped without updating the count fails here.
    ASSERT_EQ(std::size(rows), 23u);
    // Draws a sheet of exactly the given size with 30 dark pixels on each side. The -1 is needed
    // because both end points are painted: 30 to 30 + width - 1 covers width pixels.
    const auto page = [](int width, int height) {
        return sheet_on_black({width + 60, height + 60}, {{30, 30},
                                                          {30 + width - 1, 30},
                                                          {30 + width - 1, 30 + height - 1},
                                                          {30, 30 + height - 1}});
    };
    for (const auto& r : rows) {
        // Adds the paper name to any failure inside the loop, which would otherwise not tell which
        // row broke.
        SCOPED_TRACE(r.paper);
        // The code has to be set before make, which passes the settings on; hence a new imgproc
        // for each row.
        settings.paper = r.code;
        auto p = make();
        // Papers without a size of their own must accept any sheet, here 500 × 700.
        if (r.width == 0) {
            EXPECT_EQ(run(*p, &imgproc::size_detection, {page(500, 700)}), 0u);
            continue;
        }
        EXPECT_EQ(run(*p, &imgproc::size_detection, {page(r.width, r.height)}), 0u);
        // Each axis is tested alone and in opposite directions: 100 pixels too narrow, then 100
        // too tall. At 200 dpi that is half an inch, 12.7 mm.
        EXPECT_EQ(run(*p, &imgproc::size_detection, {page(r.width - 100, r.height)}),
                  uint32_t(SCANNER_ERR_DEVICE_SIZE_CHECK));
        EXPECT_EQ(run(*p, &imgproc::size_detection, {page(r.width, r.height + 100)}),
                  uint32_t(SCANNER_ERR_DEVICE_SIZE_CHECK));
    }
}

// The scanner core's record: three f64 (frame width, height, value), the shaking and the failure
// flag.
struct core_record {
    // The doubles lie at bytes 0, 8 and 16, and the two flags at 24 and 25.
    double width, height, value;
    uint8_t shaking, failed;
};

// Copies field by field from fixed offsets, so the result does not depend on the alignment of the
// byte buffer. The buffer must hold at least 26 bytes.
core_record read_record(const std::vector<uint8_t>& bytes) {
    core_record r{};
    std::memcpy(&r.width, bytes.data(), 8);
    std::memcpy(&r.height, bytes.data() + 8, 8);
    std::memcpy(&r.value, bytes.data() + 16, 8);
    r.shaking = bytes[24];
    r.failed = bytes[25];
    return r;
}

TEST_F(detection_fixture, DistortionOfAChartIsHandedToTheCore) {
    // A dark frame whose box is 700 x 700 on a white colour page.
    cv::Mat chart(1000, 760, CV_8UC3, cv::Scalar::all(255));
    // Filling black and then white leaves a band 19 pixels thick: 40 - 21 on the left and 719 -
    // 700 on the right. The outer edge, 698 × 698, is what the record reports.
    cv::rectangle(chart, cv::Rect(21, 151, 698, 698), cv::Scalar::all(0), cv::FILLED);
    cv::rectangle(chart, cv::Rect(40, 170, 660, 660), cv::Scalar::all(255), cv::FILLED);
    // A deep copy, because a Mat handed to the pipeline shares its pixels with chart; comparing
    // with chart itself could miss a change made in place.
    const cv::Mat before = chart.clone();
    settings.distortion_test = 1;
    auto p = make();
    p->set_images({chart}, params, nullptr);
    std::vector<uint8_t> record(64, 0);
    // size goes in as the capacity of the buffer, 64, and comes back as the length of the record,
    // 56.
    uint32_t size = uint32_t(record.size());
    // Status 283 also comes back for the blank sides and the short buffer below, so it does not
    // mean that a frame was found; the failed flag in the record tells that.
    EXPECT_EQ(p->get_distortion_value(record.data(), &size, 0), 283u);
    EXPECT_EQ(size, 56u);
    const core_record r = read_record(record);
    EXPECT_EQ(r.width, 698);
    EXPECT_EQ(r.height, 698);
    EXPECT_EQ(r.value, 1.0);
    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(p->images().size(), 1u);
    EXPECT_EQ(cv::norm(p->images()[0], before, cv::NORM_INF), 0.0);
    EXPECT_TRUE(logged("Finish algorithm -- Get distortion value."));

    // Two blank sides are no chart: the failure reaches the core.
    const cv::Mat blank(1000, 760, CV_8UC1, cv::Scalar(255));
    p->set_images({blank, blank}, params, nullptr);
    std::vector<uint8_t> failed(64, 0);
    // The previous call changed size to 56, so the full capacity is set again.
    size = 64;
    EXPECT_EQ(p->get_distortion_value(failed.data(), &size, 0), 283u);
    EXPECT_EQ(read_record(failed).failed, 1);

    // A record too small for the measurement is not written.
    std::vector<uint8_t> small(16, 0);
    size = uint32_t(small.size());
    p->set_images({chart}, params, nullptr);
    EXPECT_EQ(p->get_distortion_value(small.data(), &size, 0), 283u);
    // The buffer still holds only zeros: nothing is written in part when 16 bytes are too few.
    EXPECT_EQ(small, std::vector<uint8_t>(16, 0));

    p->set_images({}, params, nullptr);
    // With the test switched on, an empty image list is an error, unlike the switched-off case
    // below, which returns 0.
    EXPECT_EQ(p->get_distortion_value(record.data(), &size, 0), uint32_t(SCANNER_ERR_NO_DATA));

    settings.distortion_test = 0;
    auto off = make();
    std::vector<uint8_t> untouched(64, 0);
    size = 64;
    off->set_images({chart}, params, nullptr);
    EXPECT_EQ(off->get_distortion_value(untouched.data(), &size, 0), 0u);
    // When switched off, the step leaves the caller's buffer as it was.
    EXPECT_EQ(untouched, std::vector<uint8_t>(64, 0));
}

TEST_F(detection_fixture, DetectionsEndTheWholeRun) {
    params.en_contaminationdetection = 1;
    params.pixtype = 1;
    params.filter = 3;
    params.brightness = 128;
    params.contrast = 4;
    params.gamma = 1;
    params.papertype = 54;
    cv::Mat dirty(10, 20, CV_8UC1, cv::Scalar(200));
    auto p = make(product_type::T87);
    p->set_images({dirty}, params, nullptr);
    uint32_t size = 0;
    // The lens status comes back from the complete run, so the detection's result is not replaced
    // by that of another step.
    EXPECT_EQ(p->run_image_steps(nullptr, &size, 0), uint32_t(SCANNER_ERR_DEVICE_LENS_DIRTY));
}

}  // namespace
