// PNG images through libpng: OpenCV's decoder's pixels, and damaged files refused with the
// reason in the log and nothing on standard error.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imgproc/decode/png_decoder.h"
#include "test_support/log_capture.h"
#include "test_support/stderr_capture.h"

using namespace qarn;
using namespace qarn::test;

namespace {

using bytes = std::vector<uint8_t>;

// Plain noise from a seeded generator, so the same seed gives the same pixels on every run. The
// upper bound of the fill is exclusive: 256 reaches 255 and 65536 reaches 65535. CV_MAT_DEPTH
// drops the channel count, so CV_16UC3 gets the 16-bit range just as CV_16UC1 does.
cv::Mat page(int width, int height, int type, int seed) {
    cv::Mat image(height, width, type);
    cv::RNG rng{uint64_t(seed)};
    rng.fill(image, cv::RNG::UNIFORM, 0, CV_MAT_DEPTH(type) == CV_16U ? 65536 : 256);
    return image;
}

bytes png(const cv::Mat& image, const std::vector<int>& params = {}) {
    bytes out;
    cv::imencode(".png", image, out, params);
    return out;
}

}  // namespace

TEST(PngDecoder, GivesThePixelsOpenCvsDecoderGives) {
    struct file_case {
        const char* name;
        bytes data;
    };
    // The last case compares noise with 128, which gives a mask of 0 and 255, and the bilevel flag
    // stores that at one bit per pixel.
    const file_case files[] = {
        {"grey", png(page(61, 37, CV_8UC1, 1))},
        {"colour", png(page(61, 37, CV_8UC3, 2))},
        {"colour with alpha", png(page(40, 30, CV_8UC4, 3))},
        {"16-bit grey", png(page(40, 30, CV_16UC1, 4))},
        {"16-bit colour", png(page(40, 30, CV_16UC3, 5))},
        {"one bit", png(page(45, 20, CV_8UC1, 6) > 128, {cv::IMWRITE_PNG_BILEVEL, 1})},
    };
    for (const file_case& f : files) {
        for (bool colour : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (colour ? " to colour" : " to grey"));
            const cv::Mat expected =
                cv::imdecode(f.data, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
            ASSERT_FALSE(expected.empty());
            // Opened after the reference decode, so the lines it holds come from decode_png alone.
            log_capture log;
            const cv::Mat image = decode_png(f.data.data(), f.data.size(), colour);
            EXPECT_TRUE(log.lines().empty());  // a sound file gives no warning
            // Type and size must match before the norm is taken, as cv::norm throws on images that
            // differ in either.
            ASSERT_EQ(image.type(), expected.type());
            ASSERT_EQ(image.size(), expected.size());
            EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
        }
    }
}

// A file libpng gives up on gives no image; its reason goes to the log, once.
TEST(PngDecoder, RefusesADamagedFileQuietly) {
    const bytes good = png(page(64, 64, CV_8UC1, 7));
    bytes broken_data = good;
    // XOR with a non-zero value changes the byte whatever it was, while the file keeps its length.
    // Noise hardly compresses, so the middle of the file is well inside the image data.
    broken_data[good.size() / 2] ^= 0x55;
    struct damage {
        const char* name;
        bytes data;
    };
    // Twenty bytes hold the 8-byte signature, the length and type of the first chunk (4 each) and
    // the 4-byte width, so the header ends before the height.
    const damage cases[] = {
        {"cut", bytes(good.begin(), good.begin() + long(good.size() / 2))},
        {"broken image data", broken_data},
        {"cut in the header", bytes(good.begin(), good.begin() + 20)},
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.name);
        log_capture log;
        stderr_capture err;
        const cv::Mat image = decode_png(d.data.data(), d.data.size(), false);
        EXPECT_EQ(err.text(), "");
        EXPECT_TRUE(image.empty());
        int lines = 0;
        for (const std::string& line : log.lines())
            if (line.find("PNG decoder: ") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1);
    }
    EXPECT_TRUE(decode_png(nullptr, 0, true).empty());
    // Seven bytes are one short of the PNG signature, so even a matching start is not enough.
    EXPECT_FALSE(looks_like_png(good.data(), 7));
    EXPECT_TRUE(looks_like_png(good.data(), good.size()));
}
