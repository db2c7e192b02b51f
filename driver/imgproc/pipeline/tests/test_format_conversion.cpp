// Format conversion for the control interface: BMP files and memory into TIFF (plain and
// group 4), JPEG and PNG, read back with libtiff and OpenCV; damaged BMPs refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/driver_utils.h"
#include "imgproc/pipeline/format_conversion.h"
#include "imgproc/pipeline_api.h"

using namespace qarn;

namespace {

// Builds small BMP files in memory, passes them to convert_image_format and reads the results back
// with libtiff and OpenCV. page draws the picture, bmp_of wraps it in a BMP, request points the
// conversion parameters at those bytes, and temp_path names the files written. The target either
// names a file (is_file set, data holding the path) or is left null, in which case the converter
// hands back a buffer that the test frees with free_conversion_buffer. The pixel checks sample (5,
// 5) inside the dark block and (35, 50) outside it, so a flipped or inverted picture shows up.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A bottom-up BMP file of the image (1 bit: pixels above 127 set; 8 or 24 bits as they are).
std::vector<uint8_t> bmp_of(const cv::Mat& image, int bits) {
    // BMP rows are padded to a multiple of 4 bytes: 60 pixels of 1 bit need 8 bytes and stay at 8,
    // while 60 pixels of 24 bits take 180.
    const size_t row = ((size_t(image.cols) * size_t(bits) + 7) / 8 + 3) / 4 * 4;
    // The pixels start after the 54 header bytes and, up to 8 bits, a palette of 4 bytes per
    // entry: 62 for 1 bit, 1078 for 8 bits and 54 for 24 bits. The palette entries stay zero.
    const size_t offset = 54 + (bits <= 8 ? (size_t(1) << bits) * 4 : 0);
    std::vector<uint8_t> b(offset + row * size_t(image.rows), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(offset));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(image.cols));
    put32(b, 22, uint32_t(image.rows));
    b[26] = 1;
    b[28] = uint8_t(bits);
    put32(b, 38, 11811);  // 300 dpi
    put32(b, 42, 11811);
    for (int y = 0; y < image.rows; ++y) {
        // Image row 0 goes into the last row of the file. With 40 rows, y = 0 lands in file row
        // 39, which is what makes the file bottom-up.
        uint8_t* dst = b.data() + offset + size_t(image.rows - 1 - y) * row;
        const uint8_t* src = image.ptr<uint8_t>(y);
        if (bits == 1) {
            for (int x = 0; x < image.cols; ++x)
                if (src[x] > 127) dst[x / 8] |= uint8_t(0x80u >> (x % 8));
        } else {
            std::memcpy(dst, src, size_t(image.cols) * size_t(bits / 8));
        }
    }
    return b;
}

// The parameters borrow the vector's memory, so the vector must outlive the request and must not
// be resized after it. Value-initialisation leaves target.is_file at 0 and target.data null, which
// asks for a result in memory; tests that want a file set both afterwards.
image_convert_params request(std::vector<uint8_t>& bmp, int32_t format, int32_t compression) {
    image_convert_params p{};
    p.source.format = 2;
    p.source.data = bmp.data();
    p.source.length = uint32_t(bmp.size());
    p.target.format = format;
    p.target.compression = compression;
    return p;
}

// The process id keeps test processes that run side by side from sharing a file; within one
// process the caller must choose distinct names.
std::string temp_path(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/conv_" + std::to_string(::getpid()) + "_" + name;
}

// A page with a dark block in its top-left quarter.
cv::Mat page(int type = CV_8UC1) {
    // Scalar::all fills each channel, so the same page serves the grey and the three-channel
    // cases. The block covers columns 0 to 29 and rows 0 to 19.
    cv::Mat m(40, 60, type, cv::Scalar::all(255));
    m(cv::Rect(0, 0, 30, 20)).setTo(cv::Scalar::all(0));
    return m;
}

// Returns the stored samples without applying the photometric tag: 1-bit files give 0 or 1 per
// pixel, others are taken as one byte per pixel. If the file does not open, the result is an empty
// Mat and compression keeps its former value, so callers check the size before they read pixels.
cv::Mat read_tiff_grey(const std::string& path, uint16_t& compression) {
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return cv::Mat();
    uint32_t w = 0, h = 0;
    uint16_t bits = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    cv::Mat out(int(h), int(w), CV_8UC1);
    // One buffer serves all rows; libtiff reports the decoded row size, which for 1 bit is the
    // packed size, 8 bytes for 60 pixels.
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(t)));
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(t, line.data(), y, 0);
        for (uint32_t x = 0; x < w; ++x)
            out.at<uint8_t>(int(y), int(x)) =
                bits == 1 ? ((line[x / 8] & (0x80u >> (x % 8))) ? 1 : 0) : line[x];
    }
    TIFFClose(t);
    return out;
}

TEST(FormatConversion, DamagedOrUnsupportedSourcesAreRefused) {
    std::vector<uint8_t> good = bmp_of(page(), 8);
    struct row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each entry spoils one property of a valid 8-bit file of 3478 bytes (1078 before the pixels,
    // then 40 rows of 60). The two huge sizes also check the arithmetic: 60 × 0x7FFFFFFF and 40 ×
    // 0x40000000 do not fit in 32 bits.
    const row rows[] = {
        {"54 bytes", [](std::vector<uint8_t>& b) { b.resize(54); }},
        {"rows cut off",
         [](std::vector<uint8_t>& b) {
             // The size field is rewritten to match the shorter file, so the missing pixel bytes
             // are the only thing left to detect.
             b.resize(b.size() - 10);
             put32(b, 2, uint32_t(b.size()));
         }},
        {"file size past the end",
         [](std::vector<uint8_t>& b) { put32(b, 2, uint32_t(b.size() + 1)); }},
        {"offset past the end",
         [](std::vector<uint8_t>& b) { put32(b, 10, uint32_t(b.size() + 4)); }},
        {"4 bits", [](std::vector<uint8_t>& b) { b[28] = 4; }},
        {"32 bits", [](std::vector<uint8_t>& b) { b[28] = 32; }},
        {"huge height", [](std::vector<uint8_t>& b) { put32(b, 22, 0x7FFFFFFFu); }},
        {"huge width", [](std::vector<uint8_t>& b) { put32(b, 18, 0x40000000u); }},
        {"compressed", [](std::vector<uint8_t>& b) { b[30] = 1; }},
        {"not a BMP", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
    };
    for (const row& r : rows) {
        // A fresh copy per case keeps one damage from hiding the next.
        std::vector<uint8_t> b = good;
        r.damage(b);
        image_convert_params p = request(b, 4, 0);
        EXPECT_EQ(convert_image_format(&p, nullptr, 128), uint32_t(SCANNER_ERR_DATA_DAMAGED))
            << r.name;
        // A refusal must leave no buffer behind, because the caller would have no reason to free
        // one.
        EXPECT_EQ(static_cast<void*>(p.target.data), nullptr) << r.name;
    }
    // An intact BMP labelled with another source format gets a different status from a damaged
    // one, and so does the format and compression pair 7 and 6 below.
    image_convert_params jpeg_source = request(good, 4, 0);
    jpeg_source.source.format = 4;
    EXPECT_EQ(convert_image_format(&jpeg_source, nullptr, 128),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    image_convert_params png_jpeg = request(good, 7, 6);
    EXPECT_EQ(convert_image_format(&png_jpeg, nullptr, 128),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    image_convert_params missing = request(good, 4, 0);
    const std::string nowhere = temp_path("missing.bmp");
    // With is_file set, data is read as a path instead of as BMP bytes.
    missing.source.is_file = 1;
    missing.source.data = const_cast<char*>(nowhere.c_str());
    EXPECT_EQ(convert_image_format(&missing, nullptr, 128), uint32_t(SCANNER_ERR_OPEN_FILE_FAILED));
}

TEST(FormatConversion, OneBitToTiffFilesGroupFourAndPlain) {
    std::vector<uint8_t> bmp = bmp_of(page(), 1);
    // Group 4: black (bit 0) pixels become set bits below the threshold.
    const std::string g4 = temp_path("g4.tif");
    image_convert_params p = request(bmp, 0, 5);
    p.target.is_file = 1;
    p.target.data = const_cast<char*>(g4.c_str());
    // An arbitrary marker, there to show that the field holds the same value after the call.
    p.target.compression_detail = 77;
    ASSERT_EQ(convert_image_format(&p, nullptr, 128), 0u);
    EXPECT_EQ(p.target.compression_detail, 77);  // the caller's value is back
    uint16_t compression = 0;
    cv::Mat bits = read_tiff_grey(g4, compression);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    ASSERT_EQ(bits.size(), cv::Size(60, 40));
    EXPECT_EQ(bits.at<uint8_t>(5, 5), 1);  // the dark block, upright
    EXPECT_EQ(bits.at<uint8_t>(35, 50), 0);
    ::unlink(g4.c_str());
    // Plain: the bits expanded with inversion (a set bit is 0).
    const std::string plain = temp_path("plain.tif");
    // Assigning a new request drops the file target and the marker of the first conversion, so
    // both target fields are set again.
    p = request(bmp, 0, 0);
    p.target.is_file = 1;
    p.target.data = const_cast<char*>(plain.c_str());
    ASSERT_EQ(convert_image_format(&p, nullptr, 128), 0u);
    cv::Mat grey = read_tiff_grey(plain, compression);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    ASSERT_EQ(grey.size(), cv::Size(60, 40));
    // The dark block has bit 0 in the BMP and comes out as 255, while the white area has bit 1 and
    // comes out as 0.
    EXPECT_EQ(grey.at<uint8_t>(5, 5), 255);
    EXPECT_EQ(grey.at<uint8_t>(35, 50), 0);
    ::unlink(plain.c_str());
}

TEST(FormatConversion, GroupFourInMemoryIsTheStripOfTheFile) {
    std::vector<uint8_t> bmp = bmp_of(page(), 8);
    image_convert_params p = request(bmp, 2, 5);
    ASSERT_EQ(convert_image_format(&p, nullptr, 128), 0u);
    ASSERT_NE(static_cast<void*>(p.target.data), nullptr);
    ASSERT_GT(p.target.length, 0u);
    const std::string file = temp_path("strip.tif");
    // The same picture and settings go to a file this time, so its raw strip can be compared with
    // the bytes returned in memory.
    image_convert_params f = request(bmp, 2, 5);
    f.target.is_file = 1;
    f.target.data = const_cast<char*>(file.c_str());
    ASSERT_EQ(convert_image_format(&f, nullptr, 128), 0u);
    TIFF* t = TIFFOpen(file.c_str(), "r");
    ASSERT_NE(t, nullptr);
    // The 16 spare bytes let a longer strip show: with an exact buffer the read would stop at the
    // expected length and the sizes would agree.
    std::vector<uint8_t> strip(p.target.length + 16);
    const tmsize_t n = TIFFReadRawStrip(t, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(t);
    ::unlink(file.c_str());
    ASSERT_EQ(size_t(n), size_t(p.target.length));
    EXPECT_EQ(std::memcmp(strip.data(), p.target.data, size_t(n)), 0);
    free_conversion_buffer(p.target.data);
}

TEST(FormatConversion, JpegInMemoryLeavesSharedFilesAlone) {
    // A file of another user's at the old fixed name is neither written nor removed.
    const std::string shared = "/tmp/imgtrans.jpg";
    struct stat st {};
    // The file is planted only if nothing exists under that name, and only a planted file is
    // checked and removed at the end.
    const bool planted = ::stat(shared.c_str(), &st) != 0;
    if (planted) std::ofstream(shared) << "keep";
    std::vector<uint8_t> bmp = bmp_of(page(CV_8UC3), 24);
    image_convert_params p = request(bmp, 4, 0);
    p.target.format_detail = 90;
    ASSERT_EQ(convert_image_format(&p, nullptr, 128), 0u);
    ASSERT_NE(static_cast<void*>(p.target.data), nullptr);
    // The inner Mat is a one-row header over the returned buffer. imdecode allocates its own
    // pixels, so the buffer can be freed straight afterwards.
    const cv::Mat decoded =
        cv::imdecode(cv::Mat(1, int(p.target.length), CV_8UC1, p.target.data), cv::IMREAD_COLOR);
    free_conversion_buffer(p.target.data);
    ASSERT_EQ(decoded.size(), cv::Size(60, 40));
    // JPEG is lossy, so black and white are checked with a margin of 40 levels instead of exactly.
    EXPECT_LT(decoded.at<cv::Vec3b>(5, 5)[0], 40);  // upright: the block at the top left
    EXPECT_GT(decoded.at<cv::Vec3b>(35, 50)[0], 215);
    if (planted) {
        std::ifstream in(shared);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "keep");
        ::unlink(shared.c_str());
    }
}

TEST(FormatConversion, PngAndJpegFilesShowThePageUpright) {
    for (const int format : {7, 4}) {
        std::vector<uint8_t> bmp = bmp_of(page(CV_8UC3), 24);
        const std::string path = temp_path(format == 7 ? "page.png" : "page.jpg");
        image_convert_params p = request(bmp, format, 0);
        p.target.is_file = 1;
        p.target.format_detail = 95;
        p.target.data = const_cast<char*>(path.c_str());
        ASSERT_EQ(convert_image_format(&p, nullptr, 128), 0u);
        const cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
        ::unlink(path.c_str());
        ASSERT_EQ(read.size(), cv::Size(60, 40)) << format;
        EXPECT_LT(read.at<cv::Vec3b>(5, 5)[0], 40) << format;
        EXPECT_GT(read.at<cv::Vec3b>(35, 50)[0], 215) << format;
    }
}

// A file that cannot be written is a write failure, never success: TIFF (1-bit plain and
// group 4, 8- and 24-bit), PNG and JPEG into a folder that does not exist.
TEST(FormatConversion, AFileThatCannotBeWrittenIsAWriteFailure) {
    // The parent folder is not created, so opening any path below it for writing fails.
    const std::string folder = temp_path("no-such-folder") + "/page";
    const struct {
        int bits, format, compression;
    } cases[] = {{1, 0, 0}, {1, 0, 5}, {8, 0, 0}, {24, 0, 0}, {24, 7, 0}, {24, 4, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bmp = bmp_of(page(c.bits == 24 ? CV_8UC3 : CV_8UC1), c.bits);
        image_convert_params p = request(bmp, c.format, c.compression);
        p.target.is_file = 1;
        p.target.format_detail = 95;
        // The path is a named variable because target.data only points into it; it has to live
        // until the conversion returns.
        const std::string path = folder + (c.format == 7   ? ".png"
                                           : c.format == 4 ? ".jpg"
                                                           : ".tif");
        p.target.data = const_cast<char*>(path.c_str());
        // Any nonzero status passes; the exact code is left open.
        EXPECT_NE(convert_image_format(&p, nullptr, 128), 0u)
            << c.bits << " bits, format " << c.format << ", compression " << c.compression;
    }
}

}  // namespace
