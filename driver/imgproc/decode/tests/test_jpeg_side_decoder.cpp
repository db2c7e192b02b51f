// JPEG sides through the TurboJPEG decoder object into the buffers kept for the sides.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/decode/jpeg_side_decoder.h"

using namespace qarn;

namespace {

using bytes = std::vector<uint8_t>;
using outcome = jpeg_side_decoder::outcome;

cv::Mat page(int width, int height, int seed, int type = CV_8UC3) {
    cv::Mat image(height, width, type);
    cv::RNG rng{uint64_t(seed)};
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(image, image, cv::Size(5, 5), 0);
    cv::rectangle(image, cv::Rect(width / 4, height / 4, width / 3, height / 3),
                  cv::Scalar(20, 120, 220), cv::FILLED);
    return image;
}

bytes jpeg(const cv::Mat& image, int quality = 90) {
    bytes out;
    cv::imencode(".jpg", image, out, {cv::IMWRITE_JPEG_QUALITY, quality});
    return out;
}

outcome decode(jpeg_side_decoder& decoder, const bytes& data, bool colour, size_t side,
               cv::Mat& image) {
    return decoder.decode(data.data(), data.size(), colour, side, image);
}

}  // namespace

// The pixels are OpenCV's own decoder's, colour and grey, from colour and grey files.
TEST(JpegSideDecoder, GivesThePixelsOpenCvsDecoderGives) {
    struct file_case {
        const char* name;
        cv::Mat image;
    };
    const file_case files[] = {
        {"colour", page(320, 200, 1)},
        {"odd size", page(201, 117, 2)},
        {"grey file", page(160, 90, 3, CV_8UC1)},
        {"one pixel", page(1, 1, 4)},
    };
    jpeg_side_decoder decoder;
    for (const file_case& f : files) {
        const bytes data = jpeg(f.image);
        for (bool colour : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (colour ? " to colour" : " to grey"));
            cv::Mat image;
            ASSERT_EQ(decode(decoder, data, colour, 0, image), outcome::decoded);
            const cv::Mat expected =
                cv::imdecode(data, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
            ASSERT_EQ(image.type(), expected.type());
            ASSERT_EQ(image.size(), expected.size());
            EXPECT_TRUE(image.isContinuous());
            EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
        }
    }
}

// Once the image of a side is let go, the next sheet's side is decoded into the same memory,
// even when other memory was allocated in between.
TEST(JpegSideDecoder, ReusesASidesBufferOnceItsImageIsReleased) {
    const bytes first = jpeg(page(400, 300, 1));
    const bytes second = jpeg(page(400, 300, 2));
    jpeg_side_decoder decoder;
    cv::Mat image;
    ASSERT_EQ(decode(decoder, first, true, 0, image), outcome::decoded);
    const uint8_t* front_memory = image.data;
    image.release();
    const cv::Mat in_between(300, 400, CV_8UC3, cv::Scalar::all(1));
    ASSERT_EQ(decode(decoder, second, true, 0, image), outcome::decoded);
    EXPECT_EQ(image.data, front_memory);
    EXPECT_EQ(cv::norm(image, cv::imdecode(second, cv::IMREAD_COLOR), cv::NORM_INF), 0);
    // A smaller side fits into the same buffer; the back has a buffer of its own.
    cv::Mat back;
    ASSERT_EQ(decode(decoder, jpeg(page(300, 250, 3)), true, 1, back), outcome::decoded);
    EXPECT_NE(back.data, front_memory);
    image.release();
    ASSERT_EQ(decode(decoder, jpeg(page(390, 290, 4)), true, 0, image), outcome::decoded);
    EXPECT_EQ(image.data, front_memory);
    EXPECT_EQ(image.size(), cv::Size(390, 290));
    EXPECT_TRUE(image.isContinuous());
}

// The kept buffers go when the scan ends; an image still held keeps its pixels.
TEST(JpegSideDecoder, LetsItsBuffersGoWhenTold) {
    const bytes front = jpeg(page(400, 300, 1));
    jpeg_side_decoder decoder;
    cv::Mat image;
    ASSERT_EQ(decode(decoder, front, true, 0, image), outcome::decoded);
    ASSERT_EQ(decode(decoder, jpeg(page(100, 80, 2, CV_8UC1)), false, 1, image), outcome::decoded);
    EXPECT_EQ(decoder.kept_bytes(), 400u * 300u * 3u + 100u * 80u);
    decoder.release_buffers();
    EXPECT_EQ(decoder.kept_bytes(), 0u);
    EXPECT_EQ(cv::norm(image, cv::imdecode(jpeg(page(100, 80, 2, CV_8UC1)), cv::IMREAD_GRAYSCALE),
                       cv::NORM_INF),
              0);
    ASSERT_EQ(decode(decoder, front, true, 0, image), outcome::decoded);
    EXPECT_EQ(decoder.kept_bytes(), 400u * 300u * 3u);
}

// An image someone still holds is never written over by the next decode of its side.
TEST(JpegSideDecoder, NeverWritesOverAnImageStillHeld) {
    const bytes first = jpeg(page(400, 300, 1));
    const bytes second = jpeg(page(400, 300, 2));
    jpeg_side_decoder decoder;
    cv::Mat held;
    ASSERT_EQ(decode(decoder, first, true, 0, held), outcome::decoded);
    const cv::Mat view = held(cv::Rect(10, 10, 50, 50));  // a view holds it too
    held.release();
    cv::Mat next;
    ASSERT_EQ(decode(decoder, second, true, 0, next), outcome::decoded);
    EXPECT_EQ(cv::norm(view, cv::imdecode(first, cv::IMREAD_COLOR)(cv::Rect(10, 10, 50, 50)),
                       cv::NORM_INF),
              0);
    EXPECT_EQ(cv::norm(next, cv::imdecode(second, cv::IMREAD_COLOR), cv::NORM_INF), 0);
}

// What TurboJPEG does not decode cleanly is refused and left to the caller; a header asking for
// more pixels than a side may have is refused before any memory is taken.
TEST(JpegSideDecoder, RefusesWhatItCannotDecodeCleanly) {
    const bytes good = jpeg(page(120, 90, 1));
    bytes png;
    cv::imencode(".png", page(20, 20, 1), png);
    bytes not_jpeg_after_marker = {0xFF, 0xD8, 0xFF};
    not_jpeg_after_marker.resize(4000, 0x5A);
    bytes huge = good;
    // The start-of-frame segment: FF C0, length, precision, height, width.
    for (size_t i = 2; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xFD;
            huge[i + 6] = huge[i + 8] = 0xE8;  // 65000 x 65000
            break;
        }
    struct refusal {
        const char* name;
        bytes data;
        outcome expected;
    };
    const refusal cases[] = {
        {"empty", {}, outcome::refused},
        {"png", png, outcome::refused},
        {"garbage after the marker", not_jpeg_after_marker, outcome::refused},
        {"cut after the header", bytes(good.begin(), good.begin() + 200), outcome::refused},
        {"half a stream", bytes(good.begin(), good.begin() + good.size() / 2), outcome::refused},
        {"65000 x 65000", huge, outcome::too_large},
    };
    jpeg_side_decoder decoder;
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat image(4, 4, CV_8UC1);
        EXPECT_EQ(decode(decoder, c.data, true, 0, image), c.expected);
        EXPECT_TRUE(image.empty());
        // A damaged side leaves the decoder good for the next one.
        EXPECT_EQ(decode(decoder, good, true, 0, image), outcome::decoded);
    }
    cv::Mat image;
    EXPECT_EQ(decoder.decode(nullptr, 0, true, 0, image), outcome::refused);
}
