// JPEG sides through the TurboJPEG decoder object into the buffers kept for the sides, and what
// it does not decode cleanly through libjpeg with its messages in the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

// clang-format off
#include <jpeglib.h>  // needs <cstdio> first
// clang-format on

#include "imgproc/decode/jpeg_side_decoder.h"
#include "imgproc/steps/side_buffers.h"
#include "test_support/log_capture.h"
#include "test_support/stderr_capture.h"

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

// A JPEG written by libjpeg from `image`'s channels taken as `space`, stored as `stored` (the
// library's choice when JCS_UNKNOWN), with the sampling factors given per component (h, v).
bytes libjpeg_file(const cv::Mat& image, J_COLOR_SPACE space,
                   const std::vector<std::pair<int, int>>& sampling,
                   J_COLOR_SPACE stored = JCS_UNKNOWN) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* block = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &block, &size);
    info.image_width = JDIMENSION(image.cols);
    info.image_height = JDIMENSION(image.rows);
    info.input_components = image.channels();
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, stored);
    for (size_t c = 0; c < sampling.size(); ++c) {
        info.comp_info[c].h_samp_factor = sampling[c].first;
        info.comp_info[c].v_samp_factor = sampling[c].second;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image.ptr<uint8_t>(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bytes out(block, block + size);
    std::free(block);
    return out;
}

// The entropy-coded data of `data` from its middle on replaced by `tail`.
bytes cut_in_the_scan(const bytes& data, const bytes& tail) {
    bytes out(data.begin(), data.begin() + long(data.size() / 2));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// A restart marker the stream does not use, in the middle of its entropy-coded data.
bytes with_stray_marker(bytes data) {
    data[data.size() / 2] = 0xFF;
    data[data.size() / 2 + 1] = 0xD0;
    return data;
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

// What libjpeg gives up on is refused; a header asking for more pixels than a side may have is
// refused before any memory is taken.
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

// A stream damaged in its scan data gives an image as OpenCV's decoder gives one, the damaged
// part filled; libjpeg's warning goes to the log, once, and nothing to standard error.
TEST(JpegSideDecoder, DecodesADamagedStreamQuietlyWithOneLogLine) {
    const bytes good = jpeg(page(240, 160, 1));
    struct damage {
        const char* name;
        bytes data;
        const char* warning;
    };
    const damage cases[] = {
        {"cut, then its end marker", cut_in_the_scan(good, {0xFF, 0xD9}),
         "Corrupt JPEG data: premature end of data segment"},
        {"a stray marker", with_stray_marker(good), "Corrupt JPEG data"},
        {"cut", cut_in_the_scan(good, {}), "Premature end of JPEG file"},
    };
    for (const damage& d : cases) {
        for (bool colour : {true, false}) {
            SCOPED_TRACE(std::string(d.name) + (colour ? " to colour" : " to grey"));
            cv::Mat opencv;
            {
                qarn::test::stderr_capture its_warning;
                opencv = cv::imdecode(d.data, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
            }
            ASSERT_FALSE(opencv.empty());
            jpeg_side_decoder decoder;
            cv::Mat image;
            qarn::test::log_capture log;
            qarn::test::stderr_capture err;
            const outcome got = decode(decoder, d.data, colour, 0, image);
            EXPECT_EQ(err.text(), "");
            ASSERT_EQ(got, outcome::decoded);
            EXPECT_EQ(image.type(), opencv.type());
            EXPECT_EQ(image.size(), opencv.size());
            // The rows before the damage are OpenCV's own.
            EXPECT_EQ(cv::norm(image.rowRange(0, 16), opencv.rowRange(0, 16), cv::NORM_INF), 0);
            int lines = 0;
            for (const std::string& line : log.lines())
                if (line.find("JPEG decoder: ") != std::string::npos) ++lines;
            EXPECT_EQ(lines, 1);
            if (d.warning) {
                EXPECT_TRUE(log.contains(log_level::warning, d.warning));
            }
            // The decoder is good for the next side.
            ASSERT_EQ(decode(decoder, good, colour, 0, image), outcome::decoded);
        }
    }
}

// Four-component files and sampling factors TurboJPEG has no name for decode as OpenCV decodes
// them.
TEST(JpegSideDecoder, DecodesWhatTurboJpegDoesNotAsOpenCvDoes) {
    const cv::Mat colour = page(96, 64, 5);
    cv::Mat cmyk_pixels(64, 96, CV_8UC4);
    cv::RNG rng{7};
    rng.fill(cmyk_pixels, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(cmyk_pixels, cmyk_pixels, cv::Size(5, 5), 0);
    struct file_case {
        const char* name;
        bytes data;
    };
    const file_case files[] = {
        {"cmyk", libjpeg_file(cmyk_pixels, JCS_CMYK, {})},
        {"ycck", libjpeg_file(cmyk_pixels, JCS_CMYK, {}, JCS_YCCK)},
        {"3x1 sampling", libjpeg_file(colour, JCS_RGB, {{3, 1}, {1, 1}, {1, 1}})},
        {"1x4, 2x1, 1x1 sampling", libjpeg_file(colour, JCS_RGB, {{1, 4}, {2, 1}, {1, 1}})},
    };
    jpeg_side_decoder decoder;
    for (const file_case& f : files) {
        for (bool to_colour : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (to_colour ? " to colour" : " to grey"));
            const cv::Mat expected =
                cv::imdecode(f.data, to_colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
            ASSERT_FALSE(expected.empty());
            cv::Mat image;
            ASSERT_EQ(decode(decoder, f.data, to_colour, 1, image), outcome::decoded);
            ASSERT_EQ(image.type(), expected.type());
            ASSERT_EQ(image.size(), expected.size());
            EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
        }
    }
}

// A sheet with both sides side by side decodes into two images of their own memory, each with
// the pixels of its half of the whole decode (an odd last column belongs to neither).
TEST(JpegSideDecoder, CutsASideBySideSheetIntoTwoImagesOfTheirOwn) {
    const struct {
        int width;
        bool colour;
        int type;
    } cases[] = {{320, true, CV_8UC3}, {333, false, CV_8UC1}, {90, true, CV_8UC1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const bytes file = jpeg(page(c.width, 210, c.width, c.type));
        jpeg_side_decoder decoder;
        cv::Mat whole;
        ASSERT_EQ(decode(decoder, file, c.colour, 0, whole), outcome::decoded);
        cv::Mat left, right;
        ASSERT_EQ(decoder.decode_halves(file.data(), file.size(), c.colour, nullptr, left, right),
                  outcome::decoded);
        const int half = c.width / 2;
        ASSERT_EQ(left.size(), cv::Size(half, 210));
        ASSERT_EQ(right.size(), cv::Size(half, 210));
        EXPECT_EQ(cv::norm(left, whole.colRange(0, half), cv::NORM_INF), 0);
        EXPECT_EQ(cv::norm(right, whole.colRange(half, 2 * half), cv::NORM_INF), 0);
        // Neither is a view of a whole sheet: letting one go frees its pixels.
        EXPECT_TRUE(left.isContinuous());
        EXPECT_TRUE(right.isContinuous());
        EXPECT_NE(left.u, right.u);
    }
    cv::Mat left, right;
    const bytes broken(40, 0xFF);
    EXPECT_NE(
        jpeg_side_decoder().decode_halves(broken.data(), broken.size(), true, nullptr, left, right),
        outcome::decoded);
    EXPECT_TRUE(left.empty() && right.empty());
}

// A side drawn from the side buffers lies in a block sized for the page it grows into: once
// the side is let go, an image of that size takes the same block instead of fresh memory.
TEST(JpegSideDecoder, DrawsASideFromTheSideBuffersInABlockForItsLargerPage) {
    release_side_buffers();
    const bytes file = jpeg(page(1400, 1100, 5));
    jpeg_side_decoder decoder;
    decoder.draw_from(side_buffer_allocator(), 2.25);
    cv::Mat side;
    ASSERT_EQ(decode(decoder, file, true, 0, side), outcome::decoded);
    EXPECT_EQ(decoder.kept_bytes(), 0u);
    const size_t side_bytes = side.total() * side.elemSize();
    ASSERT_GE(side_bytes, size_t(4u << 20));
    const uchar* block = side.datastart;
    side.release();
    cv::Mat scaled;
    scaled.allocator = side_buffer_allocator();
    scaled.create(int(1100 * 1.5), int(1400 * 1.5), CV_8UC3);
    EXPECT_EQ(scaled.data, block);
    scaled.release();
    release_side_buffers();
}
