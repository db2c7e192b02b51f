// Automatic crop and deskew on the pages a scanner really delivers: a whole A4 side at 300 dpi,
// a narrow side of a damaged packet, and a page on a white bed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "devsim_pages/page_generator.h"
#include "imgproc/steps/geometry/auto_crop.h"
#include "test_support/geometry_test_util.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::test::geometry;
namespace pages = qarn::usbsim::pages;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// An A4 side at 300 dpi as the scanner sees it: the page tilted on the dark bed.
pages::sheet_options a4_at_300_dpi(double tilt) {
    pages::sheet_options options;
    options.page = cv::Size(2480, 3508);
    options.canvas = cv::Size(2900, 3900);
    options.tilt_degrees = tilt;
    options.text_lines = 200;
    options.line_height = 30;
    options.line_spacing = 75;
    options.margin = 250;
    options.mark_size = 90;
    options.noise_sigma = 2.0;
    return options;
}

// Crop, deskew and fill as the pipeline builds the step by default (convex fill in white,
// threshold 40, noise 12 at 300 dpi, margin 5).
cv::Mat crop_and_deskew(const cv::Mat& scan) {
    cv::Mat out = scan;
    CImageApplyAutoCrop(true, true, true, cv::Size(2480, 3508), true, cv::Scalar(255, 255, 255, 0),
                        40, 12, 5, false)
        .apply(out, 0);
    return out;
}

// Limits this process's address space to what it maps now plus `extra` bytes (not in
// sanitizer builds, whose allocators reserve address space of their own).
void limit_memory_to_current_plus(size_t extra) {
    if (sanitized) return;
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extra;
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
}

}  // namespace

TEST(AutoCropPageSizes, WholeA4SideAt300DpiComesOutUprightAtItsOwnSize) {
    for (double tilt : {3.0, -3.0}) {
        SCOPED_TRACE(tilt);
        const pages::sheet sheet = pages::make_sheet(a4_at_300_dpi(tilt));
        const cv::Mat out = crop_and_deskew(sheet.image);
        EXPECT_NEAR(out.cols, 2480, 4);
        EXPECT_NEAR(out.rows, 3508, 4);
        const auto marks = square_marks(out, 90);
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_LT(std::abs(mark_angle(marks)), 0.1);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(marks[i].x, sheet.layout.mark_centres[i].x, 4);
            EXPECT_NEAR(marks[i].y, sheet.layout.mark_centres[i].y, 4);
        }
        // The margin of 5 pulls the white fill over the paper's soft edge; the page inside keeps
        // its own colour.
        EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
        EXPECT_NEAR(mean_grey(out, cv::Rect(out.cols / 2, out.rows - 60, 20, 20)), 236, 6);
    }
}

// A narrow decoded side (a damaged or odd packet) is searched at its own size: the work stays
// within its own pixels instead of blowing the search copy up to 1224 pixels wide (8 x 3508
// would make a copy of 1224 x 536724). Each case runs in a child process whose address space
// may grow by 256 MB only.
TEST(AutoCropPageSizes, NarrowSidesAreSearchedAtTheirOwnSize) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct narrow_case {
        const char* name;
        cv::Size size;
        cv::Scalar level;
    };
    const narrow_case cases[] = {
        {"paper", {8, 3508}, cv::Scalar(235, 238, 240)},
        {"bed", {8, 3508}, cv::Scalar(25, 25, 25)},
        {"one column", {1, 3508}, cv::Scalar(235, 238, 240)},
        {"one row", {5000, 1}, cv::Scalar(235, 238, 240)},
        {"a few rows", {3508, 3}, cv::Scalar(235, 238, 240)},
    };
    for (const narrow_case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat side(c.size, CV_8UC3, c.level);
        EXPECT_EXIT(
            {
                limit_memory_to_current_plus(size_t(256) << 20);
                const cv::Mat out = crop_and_deskew(side);
                const bool within =
                    !out.empty() && out.cols <= side.cols + 1 && out.rows <= side.rows + 1;
                std::_Exit(within ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// On a white bed the bed itself passes the threshold (40 on the value channel): the outline is
// the whole scan, so the crop keeps the whole scan, less what the search copy's sampling step
// (1 / s, about 2.4 pixels here) loses at the far edges, and the deskew finds nothing to
// straighten. The page keeps its tilt.
TEST(AutoCropPageSizes, OnAWhiteBedTheWholeScanIsThePage) {
    pages::sheet_options options = a4_at_300_dpi(3.0);
    options.background = cv::Scalar(250, 250, 250);
    const pages::sheet sheet = pages::make_sheet(options);
    const cv::Mat out = crop_and_deskew(sheet.image);
    EXPECT_LE(out.cols, options.canvas.width);
    EXPECT_LE(out.rows, options.canvas.height);
    EXPECT_GE(out.cols, options.canvas.width - 3);
    EXPECT_GE(out.rows, options.canvas.height - 3);
    const auto marks = square_marks(out, 90);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(std::abs(mark_angle(marks)), 3.0, 0.1);
}

TEST(AutoCropSearch, ScaleOnlyEverShrinks) {
    EXPECT_FLOAT_EQ(auto_crop_search_scale(2900), 1224.0f / 2900.0f);
    EXPECT_FLOAT_EQ(auto_crop_search_scale(2448), 0.5f);
    EXPECT_FLOAT_EQ(auto_crop_search_scale(1224), 1.0f);
    EXPECT_FLOAT_EQ(auto_crop_search_scale(8), 1.0f);
    EXPECT_FLOAT_EQ(auto_crop_search_scale(0), 1.0f);
}

// The search copy takes the pixels cv::resize's nearest-neighbour sampling takes, and its value
// form is the value channel of their HSV conversion.
TEST(AutoCropSearch, CopySamplesAsCvResizeDoes) {
    const cv::Size sizes[] = {{2900, 3900}, {1300, 1700}, {1225, 7}, {1224, 50}, {8, 3508}};
    cv::RNG rng(7);
    for (const cv::Size& size : sizes) {
        SCOPED_TRACE(size);
        cv::Mat colour(size, CV_8UC3);
        rng.fill(colour, cv::RNG::UNIFORM, 0, 256);
        const float s = auto_crop_search_scale(size.width);
        cv::Mat expected;
        if (s < 1.0f)
            cv::resize(colour, expected, cv::Size(), s, s, cv::INTER_NEAREST);
        else
            expected = colour;
        const cv::Mat copy = auto_crop_search_copy(colour, s, false);
        ASSERT_EQ(copy.size(), expected.size());
        EXPECT_EQ(cv::norm(copy, expected, cv::NORM_INF), 0);
        cv::Mat hsv, value;
        cv::cvtColor(expected, hsv, cv::COLOR_BGR2HSV_FULL);
        cv::extractChannel(hsv, value, 2);
        EXPECT_EQ(cv::norm(auto_crop_search_copy(colour, s, true), value, cv::NORM_INF), 0);
        cv::Mat grey, grey_expected;
        cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
        cv::cvtColor(expected, grey_expected, cv::COLOR_BGR2GRAY);
        EXPECT_EQ(cv::norm(auto_crop_search_copy(grey, s, true), grey_expected, cv::NORM_INF), 0);
    }
    // Where cv::resize would make no pixel at all, the copy keeps one.
    const cv::Mat row(1, 5000, CV_8UC3, cv::Scalar(1, 2, 3));
    EXPECT_EQ(auto_crop_search_copy(row, auto_crop_search_scale(5000), false).size(),
              cv::Size(1224, 1));
}
