// Dog-ear and size checks on generated sheets, the lens-dirt row test and the TIFF helper.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "imgproc/steps/dogear_detection.h"
#include "imgproc/steps/lens_dirty.h"
#include "imgproc/steps/size_detection.h"
#include "imgproc/steps/tiff_file.h"
#include "test_support/log_capture.h"
#include "test_support/stderr_capture.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// A white sheet (a polygon) on the black background of the scanner.
cv::Mat sheet(cv::Size size, const std::vector<cv::Point>& outline) {
    cv::Mat m(size, CV_8UC1, cv::Scalar(0));
    // fillPoly clips to the image, so an outline may have corners outside it, as the cut-off sheet
    // below does.
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(230));
    return m;
}

// Runs the check on a clone and returns its verdict: 0 for a sheet that passes, 1 for a folded
// corner or no sheet at all, 2 for a sheet running too far off the image.
int dog_ear(const cv::Mat& image, double distance, double zoom_x = 1, double zoom_y = 1,
            double overflow = 10) {
    CImageApplyDogEarDetection d(40, zoom_x, zoom_y, distance, overflow);
    cv::Mat m = image.clone();
    d.apply(m, 0);
    EXPECT_EQ(cv::norm(m, image, cv::NORM_INF), 0.0);  // never changed
    return d.result();
}

TEST(DogEar, CleanFoldedAbsentAndCutOffSheets) {
    const cv::Size size(400, 500);
    const cv::Mat clean = sheet(size, {{50, 50}, {350, 50}, {350, 450}, {50, 450}});
    EXPECT_EQ(dog_ear(clean, 30), 0);
    // The top-left corner folded away: it lies about 42 pixels outside the outline.
    const cv::Mat folded = sheet(size, {{110, 50}, {350, 50}, {350, 450}, {50, 450}, {50, 110}});
    // The fold runs from (110, 50) to (50, 110), so the missing corner (50, 50) is 60 / sqrt(2) =
    // 42.4 away: beyond a distance of 30, but within 50 in the next check.
    EXPECT_EQ(dog_ear(folded, 30), 1);
    EXPECT_EQ(dog_ear(folded, 50), 0);
    // Zoom 2 by 1 searches unscaled but halves the distance: 50 / 2 = 25 finds it.
    EXPECT_EQ(dog_ear(folded, 50, 2, 1), 1);
    // An all-black image holds no sheet, and that counts as a dog ear too.
    EXPECT_EQ(dog_ear(cv::Mat(size, CV_8UC1, cv::Scalar(0)), 30), 1);
    // A tilted sheet whose left corner runs 30 pixels off the image.
    const cv::Mat cut = sheet(size, {{-30, 250}, {170, 50}, {370, 250}, {170, 450}});
    // The corner is 30 pixels outside: more than the permitted overflow of 10, but less than the
    // 50 allowed in the next check.
    EXPECT_EQ(dog_ear(cut, 60, 1, 1, 10), 2);
    EXPECT_EQ(dog_ear(cut, 60, 1, 1, 50), 0);
}

TEST(SizeDetection, SheetsAgainstTheirPaper) {
    // A4 at 300 dpi: 2480 x 3507 measures 1653.3 x 2338 at 200 dpi.
    const int w = 2480, h = 3507;
    const cv::Mat a4 =
        sheet({w + 60, h + 60}, {{30, 30}, {30 + w, 30}, {30 + w, 30 + h}, {30, 30 + h}});
    EXPECT_EQ(CImageApplySizeDetection(1, 70, 300).apply(a4), 0);
    // A5 measures about 1165 x 1654 at 200 dpi, so the sheet's width of 1653 misses it by far more
    // than 70.
    EXPECT_EQ(CImageApplySizeDetection(3, 70, 300).apply(a4), 1);   // A5
    EXPECT_EQ(CImageApplySizeDetection(18, 70, 300).apply(a4), 0);  // no size: never a mismatch
    EXPECT_EQ(CImageApplySizeDetection(1, 70, 300).apply(cv::Mat()), 0);
    // At 200 dpi the tolerance ends at 1653 + 70 = 1723.
    for (const int measured : {1723, 1724}) {
        // The height stays at the nominal 2338, so the width alone decides the result.
        const cv::Mat m =
            sheet({1800, 2400},
                  {{20, 20}, {20 + measured, 20}, {20 + measured, 20 + 2338}, {20, 20 + 2338}});
        EXPECT_EQ(CImageApplySizeDetection(1, 70, 200).apply(m), measured > 1723 ? 1 : 0)
            << measured;
    }
}

TEST(LensDirty, DarkerRowDecides) {
    struct row {
        std::vector<uint8_t> a, b;
        int result;
    };
    std::vector<uint8_t> nine(12, 30), eight(12, 30);
    // Fills indices 1 to 9, nine samples at 50, which lies between the limits 40 and 60; the next
    // line fills one fewer.
    std::fill(nine.begin() + 1, nine.begin() + 10, uint8_t(50));
    std::fill(eight.begin() + 1, eight.begin() + 9, uint8_t(50));
    std::vector<uint8_t> spot_a(12, 30), spot_b(12, 30);
    spot_a[5] = 200;
    spot_b[5] = 200;
    // The upper limit 60 itself is no spot; one level above is.
    std::vector<uint8_t> at_upper(12, 30), above_upper(12, 30);
    at_upper[5] = 60;
    above_upper[5] = 61;
    // The rows are combined by taking the darker sample at each position. A spot in one row alone
    // vanishes, the same spot in both gives 1, and an all-white row leaves the other to decide. A
    // result of 2 needs more than 8 samples above 40, so nine count and eight do not.
    const row rows[] = {{at_upper, at_upper, 0},
                        {above_upper, above_upper, 1},
                        {nine, nine, 2},
                        {eight, eight, 0},
                        {spot_a, eight, 0},
                        {spot_a, spot_b, 1},
                        {std::vector<uint8_t>(12, 255), nine, 2}};
    for (const row& r : rows)
        EXPECT_EQ(check_lens_dirty_rows(r.a.data(), r.b.data(), r.a.size(), 60, 40, 8), r.result);
}

std::string temp_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps test processes running at the same time from sharing a file.
    return std::string(dir ? dir : "/tmp") + "/" + name + std::to_string(::getpid()) + ".tif";
}

TEST(TiffFile, GroupFourRowsAndTheStripReadBack) {
    cv::Mat image(3, 10, CV_8UC1, cv::Scalar(255));
    image.row(1).setTo(0);  // ten black pixels
    const std::string path = temp_path("g4_");
    {
        tiff_file file(image, 0, path, 128, 300, tiff_file::compression_group4);
        ASSERT_TRUE(file.save());
        uint64_t length = 0;
        // The buffers are owned out here so that the pointer returned by the allocator outlives
        // the call. Growing the outer vector moves the inner ones, which leaves their data where
        // it was.
        std::vector<std::vector<uint8_t>> buffers;
        const tiff_allocator allocate = [&](size_t n, const char*) {
            buffers.emplace_back(n);
            return static_cast<void*>(buffers.back().data());
        };
        EXPECT_NE(file.read_encoded(&length, allocate), nullptr);
        EXPECT_GT(length, 0u);
    }
    // The writing object is gone by now, but its file must still exist: mode 0 keeps it, unlike
    // the temporary mode.
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint32_t width = 0, rows = 0;
    // TIFFGetField takes untyped variable arguments, so these widths must match the tags: 32 bits
    // for the dimensions, 16 for bits and compression, float for the resolution.
    uint16_t bits = 0, compression = 0;
    float xres = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &rows);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
    EXPECT_EQ(width, 10u);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(xres, 300.0f);
    // Ten pixels of one bit each need two bytes, the second partly padding.
    EXPECT_EQ(TIFFScanlineSize(t), 2);
    std::vector<uint8_t> line(2);
    // A set bit is black. Ten black pixels fill 0xFF and the top two bits of the next byte, 0xC0;
    // the white rows are zero.
    const uint8_t expected[3][2] = {{0, 0}, {0xFF, 0xC0}, {0, 0}};
    for (uint32_t r = 0; r < 3; ++r) {
        ASSERT_EQ(TIFFReadScanline(t, line.data(), r, 0), 1);
        EXPECT_EQ(line[0], expected[r][0]) << r;
        EXPECT_EQ(line[1], expected[r][1]) << r;
    }
    TIFFClose(t);
    ::unlink(path.c_str());
}

// libtiff's complaint about a file it cannot make goes to the log, not to standard error.
TEST(TiffFile, LibtiffMessagesGoToTheLog) {
    log_capture log;
    // The parent directory does not exist, so opening the file for writing fails.
    tiff_file file(cv::Mat(4, 4, CV_8UC1, cv::Scalar(1)), 0, temp_path("none_") + "/no/page.tif",
                   128, 200, 1);
    stderr_capture err;
    // A file that cannot be created is reported by the return value, whereas an unsuitable image
    // makes save throw.
    EXPECT_FALSE(file.save());
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(log.contains(log_level::warning, "TIFF writing: TIFFOpen: "));
    EXPECT_TRUE(log.contains("no/page.tif"));
}

TEST(TiffFile, ColourForGroupFourAndMissingFiles) {
    const std::string path = temp_path("colour_");
    tiff_file colour(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(9)), 0, path, 128, 200,
                     tiff_file::compression_group4);
    EXPECT_THROW(colour.save(), std::runtime_error);
    // Group 4 codes bilevel images, so the colour page is refused, and no file may be left behind.
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    // Starts at a non-zero value to prove that the failed read sets the length to 0 itself.
    uint64_t length = 7;
    const tiff_allocator allocate = [](size_t, const char*) -> void* { return nullptr; };
    EXPECT_EQ(read_tiff_encoded(path, &length, allocate), nullptr);
    EXPECT_EQ(length, 0u);
    tiff_file empty(cv::Mat(), 0, "", 128, 200, 1);
    EXPECT_THROW(empty.read_encoded(&length, allocate), std::runtime_error);
    // A temporary file lives as long as its object.
    std::string temporary;
    {
        tiff_file temp(cv::Mat(4, 4, CV_8UC1, cv::Scalar(1)), tiff_file::mode_temporary, "", 128,
                       200, 1);
        // The path is copied out because the object, and its file with it, is gone when the second
        // access check runs.
        temporary = temp.path();
        EXPECT_EQ(::access(temporary.c_str(), F_OK), 0);
    }
    EXPECT_NE(::access(temporary.c_str(), F_OK), 0);
}

}  // namespace
