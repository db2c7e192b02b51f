/*
 * Checks the geometry steps of an imgproc object on generated pages: cropping, splitting, turning,
 * hole filling, blank discarding, folding and scaling. A test sets the shared params and settings,
 * builds the object with make(), and then either sends a raw side-by-side sheet through the whole
 * run or loads images and calls one step directly. Results are read from images(), from the
 * returned status and from the driver log, which the fixture collects line by line. Settings must
 * be in place before make(), or be handed over again with set_params().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "devsim_pages/page_generator.h"
#include "imgproc/pipeline/imgproc.h"
#include "test_support/geometry_test_util.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::test::geometry;
namespace pages = qarn::usbsim::pages;

namespace {

constexpr uint8_t paper_a4 = 1;
// With this code and autocrop off, the run leaves a page at its scanned size, which lets the
// rotation test compare pixels exactly.
constexpr uint8_t paper_max_size = 54;

// Both resolutions start at 200, so nothing is scaled unless a test changes one of them. The log
// gathers the lines of all objects a test makes and is not cleared in between.
struct pipeline_fixture : testing::Test {
    void SetUp() override {
        params = image_process_params{};
        settings = pipeline_settings{};
        params.papertype = paper_max_size;
        params.resolution_native = 200;
        params.resolution_dst = 200;
        params.AutoCrop_threshold = 40;
        // A grey scan with neutral tone settings: only the geometry steps change the pages.
        params.pixtype = 1;
        params.filter = 3;
        params.brightness = 128;
        params.contrast = 4;
        params.gamma = 1;
        // The sink captures this, so it must be replaced before the fixture is destroyed. The sink
        // it displaces is kept for TearDown().
        previous_sink = set_driver_log_sink(
            [this](log_level, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { set_driver_log_sink(previous_sink); }

    // Hands over params and settings as they are at this moment. Loops that change a value
    // therefore make a new object for each row or call set_params() again.
    std::unique_ptr<imgproc> make(product_type type = product_type::other) {
        std::unique_ptr<imgproc> p = make_imgproc(type, true);
        p->set_params(params, settings, 128);
        return p;
    }
    // A raw side-by-side image of the simulated sheet: back on the left, front on the right.
    static cv::Mat raw_sheet(const cv::Mat& front, const cv::Mat& back) {
        // hconcat needs both sides to have the same height and pixel type. Two sides of 200 × 300
        // give a sheet of 400 × 300.
        cv::Mat raw;
        cv::hconcat(back, front, raw);
        return raw;
    }
    // Passes no packet header, so the sheet is split into plain left and right halves. The result
    // is the status of the run: 0 when pages remain, a code such as 283 when the page was
    // discarded.
    uint32_t run(imgproc& p, std::vector<cv::Mat> images) {
        p.set_images(images, params, nullptr);
        uint32_t size = 0;
        return p.run_image_steps(nullptr, &size, 0);
    }
    // Compares complete lines, so the "Fold." and "Fold, empty." endings count as different
    // messages.
    bool logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }

    image_process_params params;
    pipeline_settings settings;
    std::vector<std::string> log;
    driver_log_sink previous_sink;
};

// Neighbouring pixels get different values, so a shift, turn or mirroring shows in a comparison:
// column 1 of row 0 holds 1, column 0 of row 1 holds 3. The remainder by 251 keeps values at 250
// or below, which leaves room for the variants with 1 or 5 added.
cv::Mat numbered(int width, int height) {
    cv::Mat image(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.at<uint8_t>(y, x) = uint8_t((x + 3 * y) % 251);
    return image;
}

// Size and type come first because cv::norm throws when they differ. A largest difference of 0
// then means that every pixel is equal.
bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

TEST_F(pipeline_fixture, AutoCropStraightensTheTiltedFrontInTheRun) {
    params.papertype = paper_a4;
    params.is_autocrop = 1;
    params.autodescrew = 1;
    params.fillbackground = 1;
    settings.bkg_fill_color = 1;
    auto p = make();
    const cv::Mat front = pages::make_sheet(pages::text_page(3.0)).image;
    const cv::Mat back = pages::make_sheet(pages::blank_page()).image;
    ASSERT_EQ(run(*p, {raw_sheet(front, back)}), 0u);
    ASSERT_EQ(p->images().size(), 1u);
    const cv::Mat& out = p->images()[0];
    // The crop follows edges found in the image, so the size gets a play of 4 pixels. The fixed
    // paper cut in the next test is compared exactly.
    EXPECT_NEAR(out.cols, 1000, 4);
    EXPECT_NEAR(out.rows, 1400, 4);
    // The right size alone would not prove a straight page, so the angle left in the square marks
    // is measured too: below 0.2, from 3.0 going in.
    EXPECT_LT(std::abs(mark_angle(square_marks(out, 30))), 0.2);
    EXPECT_TRUE(logged("Start algorithm -- Auto crop."));
    EXPECT_TRUE(logged("Finish algorithm -- Auto crop."));
}

TEST_F(pipeline_fixture, AutoCropOffCutsTheFixedPaperSize) {
    params.papertype = paper_a4;
    auto p = make();
    const cv::Mat front = pages::make_sheet(pages::text_page(0)).image;
    ASSERT_EQ(run(*p, {raw_sheet(front, front)}), 0u);
    ASSERT_EQ(p->images().size(), 1u);
    // A4 is 210 × 297 mm. At 200 dpi that is 210 / 25.4 × 200 = 1653.5 and 297 / 25.4 × 200 =
    // 2338.6, both cut down to whole pixels.
    EXPECT_EQ(p->images()[0].size(), cv::Size(1653, 2338));
}

TEST_F(pipeline_fixture, BlankPagesAreDiscardedWithTheirStatus) {
    settings.discard_blank = 1;
    params.discardblank_percent = 20;
    const cv::Mat blank = pages::make_sheet(pages::blank_page()).image;
    const cv::Mat text = pages::make_sheet(pages::one_line_page()).image;
    struct row {
        bool duplex;
        cv::Mat front, back;
        uint32_t status;
        size_t kept;
    };
    // Without duplex the front alone decides: a blank front gives 283 and no image, a blank back
    // changes nothing. With duplex one blank side is dropped and the other is delivered with
    // status 0; 285 appears when both sides are blank.
    const row rows[] = {
        {false, blank, text, 283, 0}, {false, text, blank, 0, 1}, {true, blank, blank, 285, 0},
        {true, blank, text, 0, 1},    {true, text, text, 0, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "duplex " << r.duplex << " status " << r.status);
        params.is_duplex = r.duplex;
        auto p = make();
        EXPECT_EQ(run(*p, {raw_sheet(r.front, r.back)}), r.status);
        EXPECT_EQ(p->images().size(), r.kept);
    }
    // One emptied sheet anywhere in the loop is enough for this line, since the log spans all
    // rows.
    EXPECT_TRUE(logged("Finish algorithm -- Discard blank, empty."));
}

TEST_F(pipeline_fixture, InvoiceModeWidensTheBlankTest) {
    // With the deviation of 20 × 1.5 the faint page with a soft smudge passes as blank.
    settings.discard_blank = 1;
    params.discardblank_percent = 20;
    pages::sheet_options options = pages::blank_page(2.0);
    options.text_lines = 1;
    options.line_length = 200;
    options.margin = 400;
    options.ink = cv::Scalar(190, 194, 198);
    const cv::Mat smudged = pages::make_sheet(options).image;
    // Without is_autodiscradblank_vince the smudge counts as content, so the same page that is
    // discarded below is kept here.
    auto strict = make();
    EXPECT_EQ(run(*strict, {raw_sheet(smudged, smudged)}), 0u);
    params.is_autodiscradblank_vince = 1;
    params.resolution_dst = 300;
    params.resolution_native = 300;
    auto wide = make();
    EXPECT_EQ(run(*wide, {raw_sheet(smudged, smudged)}), 283u);

    // A grey page whose darkest part lies 29 levels below the paper: inside 20 × 1.5, not
    // inside 20 × 1.4.
    cv::Mat marked(2300, 1700, CV_8UC3, cv::Scalar::all(0));
    // The paper keeps a black rim of 50 pixels on all four sides, so the blank test must measure
    // the paper and not the whole image.
    marked(cv::Rect(50, 50, 1600, 2200)).setTo(cv::Scalar::all(230));
    marked(cv::Rect(700, 1000, 300, 300)).setTo(cv::Scalar::all(230 - 29));
    auto marked_wide = make();
    EXPECT_EQ(run(*marked_wide, {raw_sheet(marked, marked)}), 283u);
    // Just the percentage changes between the two runs, which pins the factor from both sides: 20
    // × 1.5 = 30 lets a difference of 29 pass, 19 × 1.5 = 28.5 does not.
    params.discardblank_percent = 19;
    auto narrower = make();
    EXPECT_EQ(run(*narrower, {raw_sheet(marked, marked)}), 0u) << "19 × 1.5 is below 29";
}

TEST_F(pipeline_fixture, RotationTurnsFrontAndBackInTheRun) {
    params.is_duplex = 1;
    params.imageRotateDegree = 1;
    params.is_backrotate180 = 1;
    auto p = make();
    const cv::Mat front = numbered(200, 300);
    // The back is one level brighter than the front in every pixel, so exchanged sides would fail
    // the comparison.
    const cv::Mat back = numbered(200, 300) + 1;
    ASSERT_EQ(run(*p, {raw_sheet(front, back)}), 0u);
    ASSERT_EQ(p->images().size(), 2u);
    cv::Mat clockwise, counter;
    cv::rotate(front, clockwise, cv::ROTATE_90_CLOCKWISE);
    // The back gets the quarter turn and the half turn of is_backrotate180: 90 + 180 = 270 degrees
    // clockwise, which equals 90 counterclockwise.
    cv::rotate(back, counter, cv::ROTATE_90_COUNTERCLOCKWISE);
    EXPECT_TRUE(same(p->images()[0], clockwise));
    EXPECT_TRUE(same(p->images()[1], counter));
    EXPECT_TRUE(logged("Finish algorithm -- Rotate image."));

    // Automatic text direction leaves the turn to its own step.
    params.is_autotext = 1;
    auto automatic = make();
    ASSERT_EQ(run(*automatic, {raw_sheet(front, back)}), 0u);
    EXPECT_TRUE(same(automatic->images()[0], front));
}

TEST_F(pipeline_fixture, HolesAreFilledInTheRun) {
    params.is_duplex = 1;
    params.fillhole_left = 10;
    params.fillhole_right = 10;
    pages::sheet_options front_options = pages::text_page(0);
    front_options.holes = pages::left_edge_holes(front_options.page);
    pages::sheet_options back_options = front_options;
    // The holes go through the sheet, so the back shows them mirrored across the page.
    back_options.holes = pages::mirrored(front_options.holes, front_options.page);
    back_options.seed = 9;
    auto p = make();
    ASSERT_EQ(run(*p, {raw_sheet(pages::make_sheet(front_options).image,
                                 pages::make_sheet(back_options).image)}),
              0u);
    ASSERT_EQ(p->images().size(), 2u);
    // Hole centres are relative to the page; the 150 pixels added to both coordinates give the
    // place in the scan.
    const cv::Point2d at(front_options.holes[1].centre.x + 150,
                         front_options.holes[1].centre.y + 150);
    // The 16 × 16 patch is centred on the hole, so its mean tells whether the middle was filled
    // and not just the rim.
    EXPECT_GT(mean_grey(p->images()[0], cv::Rect(int(at.x) - 8, int(at.y) - 8, 16, 16)), 225);
    EXPECT_TRUE(logged("Finish algorithm -- Remove holes."));
}

TEST_F(pipeline_fixture, HoleRemovalWithoutRangesDoesNothingAndLogsNothing) {
    auto p = make();
    const cv::Mat image = numbered(300, 200);
    p->set_images({image}, params, nullptr);
    // Calling the step directly keeps the messages of other steps out, so the empty log below
    // speaks for this step alone.
    EXPECT_EQ(p->fill_hole(nullptr, nullptr, 0), 0u);
    EXPECT_TRUE(same(p->images()[0], image));
    EXPECT_TRUE(log.empty());
}

TEST_F(pipeline_fixture, SplitOriginalGivesTheRightHalfFirst) {
    auto p = make();
    // The odd width shows the rounding: 1001 / 2 = 500, so both halves have 500 columns and the
    // last column, number 1000, is left out.
    const cv::Mat raw = numbered(1001, 40);
    p->set_images({raw}, params, nullptr);
    ASSERT_EQ(p->split_original(nullptr, nullptr, 0), 0u);
    ASSERT_EQ(p->images().size(), 2u);
    EXPECT_EQ(p->images()[0].cols, 500);
    EXPECT_EQ(p->images()[1].cols, 500);
    EXPECT_TRUE(same(p->images()[0], raw.colRange(500, 1000)));
    EXPECT_TRUE(same(p->images()[1], raw.colRange(0, 500)));
    p->set_images({}, params, nullptr);
    EXPECT_EQ(p->split_original(nullptr, nullptr, 0), uint32_t(SCANNER_ERR_NO_DATA));
}

// On this type the format in the header decides where the sheet is cut, which half comes first and
// whether that half is turned or mirrored.
TEST_F(pipeline_fixture, SplitOriginalFollowsThePacketHeaderOnT87) {
    auto p = make(product_type::T87);
    const cv::Mat raw = numbered(400, 60);
    struct row {
        uint32_t format;
        cv::Mat first, second;
    };
    cv::Mat right_turned;
    // Flip code -1 mirrors both axes, which is a half turn. Code 1, used for the bottom half,
    // mirrors left to right.
    cv::flip(raw.colRange(200, 400), right_turned, -1);
    cv::Mat bottom_mirrored;
    cv::flip(raw.rowRange(30, 60), bottom_mirrored, 1);
    // In these rows 8 and 10 cut the 400 × 60 sheet into left and right, 4 and 6 into top and
    // bottom. With 10 and 6 the later half moves to the front, and the top byte goes with its
    // change: 3 with the half turn, 2 with the mirroring.
    const row rows[] = {
        {8, raw.colRange(0, 200), raw.colRange(200, 400)},
        {10 | (3u << 24), right_turned, raw.colRange(0, 200)},
        {6 | (2u << 24), bottom_mirrored, raw.rowRange(0, 30)},
        {4, raw.rowRange(0, 30), raw.rowRange(30, 60)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.format);
        packet_header header{};
        header.format = r.format;
        p->set_images({raw}, params, &header);
        ASSERT_EQ(p->split_original(nullptr, nullptr, 0), 0u);
        ASSERT_EQ(p->images().size(), 2u);
        EXPECT_TRUE(same(p->images()[0], r.first));
        EXPECT_TRUE(same(p->images()[1], r.second));
    }
    // Two images already: nothing to split.
    p->set_images({raw, raw}, params, nullptr);
    ASSERT_EQ(p->split_original(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(p->images()[0].cols, 400);
}

TEST_F(pipeline_fixture, FrontBackSwapAndSingleSide) {
    // The largest value in b is 250 + 5 = 255, just short of saturation, so a and b differ in
    // every pixel.
    const cv::Mat a = numbered(100, 80), b = numbered(100, 80) + 5;
    params.is_duplex = 1;
    params.is_switchfrontback = 1;
    params.imageRotateDegree = 1;
    auto p = make();
    p->set_params(params, settings, 0);
    // The steps turn the images in place: give them copies.
    p->set_images({a.clone(), b.clone()}, params, nullptr);
    // After the swap b leads, and the former front is second and turned by 180 degrees.
    p->change_front_back(nullptr, nullptr, 0);
    cv::Mat a_half;
    cv::rotate(a, a_half, cv::ROTATE_180);
    EXPECT_TRUE(same(p->images()[0], b));
    EXPECT_TRUE(same(p->images()[1], a_half));
    // A lone page has no partner to change places with and stays as it is, although the switch is
    // still on.
    p->set_images({a}, params, nullptr);
    p->change_front_back(nullptr, nullptr, 0);
    EXPECT_TRUE(same(p->images()[0], a));

    struct row {
        bool duplex;
        int page;
        std::vector<cv::Mat> images;
        std::vector<cv::Mat> kept;
    };
    // Without duplex, page 0 keeps the first image and page 6 the second. If page 6 finds a single
    // image, that one is kept rather than nothing, and with duplex on both images stay.
    const row rows[] = {
        {false, 0, {a, b}, {a}},
        {false, 6, {a, b}, {b}},
        {false, 6, {a}, {a}},
        {true, 6, {a, b}, {a, b}},
    };
    for (const row& r : rows) {
        params.is_duplex = r.duplex;
        settings.page = r.page;
        p->set_params(params, settings, 0);
        p->set_images(r.images, params, nullptr);
        EXPECT_EQ(p->output_single(nullptr, nullptr, 0), 0u);
        ASSERT_EQ(p->images().size(), r.kept.size());
        for (size_t i = 0; i < r.kept.size(); ++i) EXPECT_TRUE(same(p->images()[i], r.kept[i]));
    }
}

TEST_F(pipeline_fixture, ResolutionChangeScalesOrCutsToThePaper) {
    struct row {
        float native, target;
        bool autocrop;
        cv::Size result;
    };
    // Autocropped pages are scaled: 600 × 200 / 300 = 400 and 300 × 200 / 300 = 200. Without
    // autocrop the result has the A4 size at the target resolution instead, and equal resolutions
    // leave the page alone even though A4 is set.
    const row rows[] = {
        {300, 200, true, {400, 200}},
        {300, 200, false, {1653, 2338}},
        {200, 200, false, {600, 300}},
    };
    for (const row& r : rows) {
        params.papertype = paper_a4;
        params.resolution_native = r.native;
        params.resolution_dst = r.target;
        params.is_autocrop = r.autocrop;
        auto p = make();
        p->set_images({numbered(600, 300)}, params, nullptr);
        EXPECT_EQ(p->resolution_change(nullptr, nullptr, 0), 0u);
        EXPECT_EQ(p->images()[0].size(), r.result);
    }
}

TEST_F(pipeline_fixture, QualityResizeAndCustomCrop) {
    params.resolution_native = 300;
    params.resolution_dst = 200;
    params.papertype = paper_a4;
    auto p = make(product_type::T74);
    p->set_images({numbered(400, 200)}, params, nullptr);
    EXPECT_EQ(p->resize_quality(nullptr, nullptr, 0), 0u);
    // This step scales by native over target, the reverse of resolution_change: 300 / 200 = 1.5
    // takes 400 × 200 to 600 × 300.
    EXPECT_EQ(p->images()[0].size(), cv::Size(600, 300));
    // quality_first turns the enlargement off. The object already exists, so the change has to go
    // through set_params().
    settings.quality_first = 1;
    p->set_params(params, settings, 0);
    p->set_images({numbered(400, 200)}, params, nullptr);
    EXPECT_EQ(p->resize_quality(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(p->images()[0].size(), cv::Size(400, 200));

    params.crop_enable = 1;
    params.crop_x = 350;
    params.crop_y = 10;
    params.crop_width = 100;
    params.crop_height = 50;
    auto q = make();
    q->set_images({numbered(400, 200)}, params, nullptr);
    EXPECT_EQ(q->custom_crop(nullptr, nullptr, 0), 0u);
    // The crop is clipped to the page: from column 350 just 50 of the 100 wanted columns remain in
    // a width of 400, while rows 10 to 59 fit.
    EXPECT_EQ(q->images()[0].size(), cv::Size(50, 50));
    // Column 500 lies beyond the 400 columns, so nothing is left to cut out. The new value reaches
    // q with the params given to set_images().
    params.crop_x = 500;
    q->set_images({numbered(400, 200)}, params, nullptr);
    // The page is dropped; the list keeps its place until the final images are made.
    EXPECT_EQ(q->custom_crop(nullptr, nullptr, 0), 0u);
    ASSERT_EQ(q->images().size(), 1u);
    EXPECT_TRUE(q->images()[0].empty());
}

TEST_F(pipeline_fixture, SplitImageGivesHalvesTurnedByFamily) {
    struct row {
        product_type type;
        bool duplex;
        size_t pieces;
        cv::Size piece;
    };
    // Without duplex one of the two images is cut, giving 2 pieces; with duplex both are, giving
    // 4. A half is 300 / 2 = 150 wide and 100 high, and the quarter turn of T81 and T61 exchanges
    // the two.
    const row rows[] = {
        {product_type::other, false, 2, {150, 100}},
        {product_type::T81, false, 2, {100, 150}},
        {product_type::T61, false, 2, {100, 150}},
        {product_type::other, true, 4, {150, 100}},
    };
    const cv::Mat image = numbered(300, 100);
    params.papertype = paper_a4;
    for (const row& r : rows) {
        SCOPED_TRACE(product_type_name(r.type));
        params.is_split = 1;
        params.is_duplex = r.duplex;
        auto p = make(r.type);
        p->set_images({image, image}, params, nullptr);
        EXPECT_EQ(p->split_image(nullptr, nullptr, 0), 0u);
        ASSERT_EQ(p->images().size(), r.pieces);
        for (const cv::Mat& piece : p->images()) EXPECT_EQ(piece.size(), r.piece);
    }
    // The general family keeps the halves as they are: left first.
    auto p = make();
    p->set_images({image}, params, nullptr);
    p->split_image(nullptr, nullptr, 0);
    EXPECT_TRUE(same(p->images()[0], image.colRange(0, 150)));
}

// settings.paper decides whether the step runs, not params.papertype, which stays at 54 throughout
// the test.
TEST_F(pipeline_fixture, LongPageCropRunsOnlyForTheMaximumPaperCode) {
    params.is_autocrop = 1;
    pages::sheet_options options = pages::text_page(0);
    const cv::Mat scan = pages::make_sheet(options).image;
    auto p = make();
    p->set_images({scan}, params, nullptr);
    EXPECT_EQ(p->auto_crop_long(nullptr, nullptr, 0), 0u);
    // Status 0 with an unchanged size means that the step was skipped, not that it failed.
    EXPECT_EQ(p->images()[0].size(), scan.size());
    settings.paper = 20;
    p->set_params(params, settings, 0);
    p->set_images({scan}, params, nullptr);
    EXPECT_EQ(p->auto_crop_long(nullptr, nullptr, 0), 0u);
    EXPECT_NEAR(p->images()[0].cols, 1000, 4);
    p->set_images({}, params, nullptr);
    EXPECT_EQ(p->auto_crop_long(nullptr, nullptr, 0), uint32_t(SCANNER_ERR_NO_DATA));
}

TEST_F(pipeline_fixture, FoldJoinsTheSidesInTheRun) {
    params.is_duplex = 1;
    params.en_fold = 1;
    params.papertype = paper_a4;
    params.fold_concatmode = 0;
    params.is_autocrop = 1;
    auto p = make();
    const cv::Mat front = pages::make_sheet(pages::text_page(0)).image;
    ASSERT_EQ(run(*p, {raw_sheet(front, front)}), 0u);
    ASSERT_EQ(p->images().size(), 1u);
    // Two cropped sides of about 1000 columns stand next to each other, so the width doubles and
    // its play with it, from 4 to 8. The height stays that of one side.
    EXPECT_NEAR(p->images()[0].cols, 2000, 8);
    EXPECT_NEAR(p->images()[0].rows, 1400, 4);
    EXPECT_TRUE(logged("Finish algorithm -- Fold."));

    // One side only: nothing left to join, the run ends with no data.
    params.is_duplex = 0;
    auto single = make();
    EXPECT_EQ(run(*single, {raw_sheet(front, front)}), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_TRUE(logged("Finish algorithm -- Fold, empty."));
}

TEST_F(pipeline_fixture, StretchHeightFollowsTheDistortionFactor) {
    struct row {
        uint8_t on;
        float factor;
        int rows;
    };
    // The new height is 100 × factor: 1.5 gives 150, 0.5 gives 50. A factor of 0 would leave no
    // rows and counts as no stretch, just like a switch at 0.
    const row rows[] = {{0, 1.5f, 100}, {1, 1.5f, 150}, {1, 0.5f, 50}, {1, 0.0f, 100}};
    for (const row& r : rows) {
        settings.zero = r.on;
        settings.one = r.factor;
        auto p = make();
        p->set_images({numbered(80, 100)}, params, nullptr);
        EXPECT_EQ(p->stretch_height(nullptr, nullptr, 0), 0u);
        EXPECT_EQ(p->images()[0].size(), cv::Size(80, r.rows));
    }
}

TEST_F(pipeline_fixture, SplitImageTurnsEvenDuplexSheetsOfTheRegisterFamily) {
    params.papertype = paper_a4;
    params.is_split = 1;
    params.is_duplex = 1;
    const cv::Mat image = numbered(300, 100);
    for (uint32_t number : {2u, 3u}) {
        SCOPED_TRACE(number);
        auto p = make(product_type::T74);
        // The last argument is the sheet number, whose parity selects the turn.
        p->set_dump_info(0, "", number);
        p->set_images({image, image}, params, nullptr);
        EXPECT_EQ(p->split_image(nullptr, nullptr, 0), 0u);
        ASSERT_EQ(p->images().size(), 4u);
        // Every piece gets the family's quarter turn; even sheets are turned by half first.
        cv::Mat expected;
        // A half turn and a clockwise quarter make 270 degrees, so even sheets end up
        // counterclockwise. The left half comes first for both parities: the half turn does not
        // exchange the halves.
        cv::rotate(image.colRange(0, 150), expected,
                   number % 2 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
        EXPECT_TRUE(same(p->images()[0], expected));
    }
}

TEST_F(pipeline_fixture, SplitOriginalTrimsTestModeSheetsOnT87) {
    params.is_duplex = 1;
    auto p = make(product_type::T87);
    packet_header header{};
    header.format = 8;
    // Format 8 cuts left from right, so each side starts with all 1200 rows and must come out with
    // 800. Duplex is on so that both sides outlast the run.
    p->set_images({numbered(400, 1200)}, params, &header);
    uint32_t size = 0;
    // The walk keeps the test-mode byte for the steps.
    p->run_image_steps(nullptr, &size, 1);
    ASSERT_EQ(p->images().size(), 2u);
    EXPECT_EQ(p->images()[0].rows, 800);
    EXPECT_EQ(p->images()[1].rows, 800);
}
