// Scanned images: the BMP layout of the copy, storage in memory or in a mapped file, windowed
// reads, transfer preparation and the refusal of inconsistent driver data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "invoker/scanned_img.h"

using qarn::sane::scanned_img;

namespace {

uint32_t u32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::vector<unsigned char> read_all(scanned_img* img) {
    std::vector<unsigned char> out(img->bytes());
    unsigned long long len = out.size();
    EXPECT_EQ(img->read(out.data(), &len, 0), 0);
    EXPECT_EQ(len, out.size());
    return out;
}

SANE_Parameters params(SANE_Frame f, int bpl, int ppl, int lines, int depth) {
    SANE_Parameters p;
    p.format = f;
    p.last_frame = SANE_TRUE;
    p.bytes_per_line = bpl;
    p.pixels_per_line = ppl;
    p.lines = lines;
    p.depth = depth;
    return p;
}

TEST(ScannedImage, OneBitImageOnePixelWide) {
    std::vector<unsigned char> rows = {0x80, 0x00, 0x80};
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_GRAY, 1, 1, 3, 1), rows.data(),
                                       rows.size(), 300, nullptr, nullptr);
    EXPECT_EQ(img->line_bytes(), 4);
    EXPECT_EQ(img->bmp_file_size(), 62u);
    EXPECT_EQ(img->bytes(), 4u * 3 + 62);
    std::vector<unsigned char> d = read_all(img);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(u32(&d[2]), 4u * 3 + 62);
    EXPECT_EQ(u32(&d[10]), 62u);
    EXPECT_EQ(u32(&d[38]), 11811u);  // 300 dpi
    EXPECT_EQ(u32(&d[46]), 2u);
    EXPECT_EQ(d[58], 255);       // second palette entry white
    EXPECT_EQ(d[62 + 8], 0x80);  // the first row sent is the last row stored
    EXPECT_EQ(d[62 + 4], 0x00);
    EXPECT_STREQ(img->file(), "");
    img->release();
}

TEST(ScannedImage, ColourRowsSwapOnceForNativeTransfer) {
    std::vector<unsigned char> rows = {1, 2, 3, 4, 5, 6, 9, 9, 10, 11, 12, 13, 14, 15, 9, 9};
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_RGB, 8, 2, 2, 8), rows.data(),
                                       rows.size(), 200, nullptr, nullptr);
    EXPECT_EQ(img->depth(), 24);
    EXPECT_EQ(img->channels(), 3);
    std::vector<unsigned char> d = read_all(img);
    EXPECT_EQ(u32(&d[38]), 7874u);  // 200 dpi
    EXPECT_EQ(u32(&d[46]), 0u);
    // Rows are copied with the shorter of the driver's 8 and the padded 8 bytes.
    EXPECT_EQ(d[54 + 8], 1);
    img->begin_transfer(scanned_img::transfer_native);
    img->begin_transfer(scanned_img::transfer_native);
    d = read_all(img);
    EXPECT_EQ(d[54 + 8], 3);
    EXPECT_EQ(d[54 + 10], 1);
    EXPECT_EQ(d[54 + 14], 9);  // padding untouched
    img->release();
}

TEST(ScannedImage, MemoryTransferPutsTheTopRowFirst) {
    std::vector<unsigned char> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_GRAY, 4, 4, 3, 8), rows.data(),
                                       rows.size(), 200, nullptr, nullptr);
    img->begin_transfer(scanned_img::transfer_memory);
    std::vector<unsigned char> d = read_all(img);
    EXPECT_EQ(u32(&d[22]), 3u);  // the header still says bottom-up
    EXPECT_EQ(d[1078], 1);
    EXPECT_EQ(d[1078 + 8], 3);
    img->release();
}

// An image laid out for its transfer when it is copied hands the transfer the same bytes as one
// turned around when the transfer begins, for any transfer it gets.
TEST(ScannedImage, LaidOutForItsTransferItHandsTheSameBytes) {
    struct layout_case {
        const char* what;
        SANE_Frame frame;
        int bpl, ppl;
        int laid_for, transfer;
    };
    const int native = scanned_img::transfer_native, memory = scanned_img::transfer_memory,
              file = scanned_img::transfer_file;
    const layout_case cases[] = {
        {"colour, native", SANE_FRAME_RGB, 9, 3, native, native},
        {"colour, memory", SANE_FRAME_RGB, 9, 3, memory, memory},
        {"colour, file", SANE_FRAME_RGB, 9, 3, file, file},
        {"colour laid for memory, native", SANE_FRAME_RGB, 9, 3, memory, native},
        {"colour laid for native, memory", SANE_FRAME_RGB, 9, 3, native, memory},
        {"wide colour rows, native", SANE_FRAME_RGB, 14, 3, native, native},
        {"grey, memory", SANE_FRAME_GRAY, 5, 5, memory, memory},
        {"grey laid for native, memory", SANE_FRAME_GRAY, 5, 5, native, memory},
    };
    for (const layout_case& c : cases) {
        const int lines = 3;
        std::vector<unsigned char> rows(size_t(c.bpl) * lines);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i + 1);
        const SANE_Parameters p = params(c.frame, c.bpl, c.ppl, lines, 8);
        scanned_img* later = new scanned_img(1, p, rows.data(), rows.size(), 200, nullptr, nullptr);
        scanned_img* laid = new scanned_img(1, p, rows.data(), rows.size(), 200, nullptr, nullptr,
                                            nullptr, c.laid_for);
        later->begin_transfer(c.transfer);
        laid->begin_transfer(c.transfer);
        EXPECT_EQ(read_all(laid), read_all(later)) << c.what;
        later->release();
        laid->release();
    }
}

// Every pixel of a colour row goes blue, green, red for a native transfer, whether the copy laid
// it so or the transfer turned it where it lay, at every width (rows of a few pixels and rows
// long enough for the fast path with its rest).
TEST(ScannedImage, ColourRowsOfAnyWidthTurnToBlueGreenRed) {
    const int lines = 2;
    for (int width = 1; width <= 21; ++width) {
        const int bpl = 3 * width;
        const int line = (bpl + 3) / 4 * 4;
        std::vector<unsigned char> rows(size_t(bpl) * lines);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i * 7 + 1);
        std::vector<unsigned char> expected(size_t(line) * lines, 0);
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    expected[size_t((lines - 1 - y) * line + 3 * x + c)] =
                        rows[size_t(y * bpl + 3 * x + 2 - c)];
        const SANE_Parameters p = params(SANE_FRAME_RGB, bpl, width, lines, 8);
        for (int laid_for : {scanned_img::transfer_native, scanned_img::transfer_memory}) {
            scanned_img* img = new scanned_img(1, p, rows.data(), rows.size(), 200, nullptr,
                                               nullptr, nullptr, laid_for);
            img->begin_transfer(scanned_img::transfer_native);
            const std::vector<unsigned char> d = read_all(img);
            EXPECT_EQ(std::vector<unsigned char>(d.begin() + 54, d.end()), expected)
                << width << " pixels, laid out for " << laid_for;
            img->release();
        }
    }
}

TEST(ScannedImage, WideDriverRowsAreCutToThePaddedLine) {
    // The driver's bytes per line (10) exceed the padded line (4): only 4 bytes per row move.
    std::vector<unsigned char> rows(20, 0xAB);
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_GRAY, 10, 3, 2, 8), rows.data(),
                                       rows.size(), 200, nullptr, nullptr);
    EXPECT_EQ(img->bytes(), 1078u + 8);
    std::vector<unsigned char> d = read_all(img);
    EXPECT_EQ(d[1078 + 3], 0xAB);
    img->release();
}

TEST(ScannedImage, DataShorterThanItsRowsIsRefused) {
    std::vector<unsigned char> rows(10, 1);
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_GRAY, 4, 4, 3, 8), rows.data(),
                                       rows.size(), 200, nullptr, nullptr);
    EXPECT_EQ(img->bytes(), 0u);
    unsigned long long len = 4;
    unsigned char b[4];
    EXPECT_EQ(img->read(b, &len, 0), 266);
    img->release();
    for (auto p : {params(SANE_FRAME_GRAY, 4, -4, 3, 8), params(SANE_FRAME_GRAY, 4, 4, 0, 8),
                   params(SANE_FRAME_GRAY, 0, 4, 3, 8), params(SANE_FRAME_GRAY, 4, 4, 3, 99)}) {
        img = new scanned_img(1, p, rows.data(), rows.size(), 200, nullptr, nullptr);
        EXPECT_EQ(img->bytes(), 0u);
        img->release();
    }
}

TEST(ScannedImage, ReadErrors) {
    std::vector<unsigned char> rows(12, 1);
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_GRAY, 4, 4, 3, 8), rows.data(),
                                       rows.size(), 200, nullptr, nullptr);
    unsigned char b[64];
    EXPECT_EQ(img->read(b, nullptr, 0), 256);
    unsigned long long len = 64;
    EXPECT_EQ(img->read(b, &len, img->bytes() - 10), 268);
    EXPECT_EQ(len, 10u);
    unsigned int l = 100;
    EXPECT_EQ(img->data(img->bytes(), &l), nullptr);
    img->release();
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qarnsane-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
    }
    void TearDown() override {
        std::string cmd = dir;
        for (const char* f : {"/big.bmp", "/copy.bmp", "/small.bmp"}) ::unlink((dir + f).c_str());
        ::rmdir(dir.c_str());
    }
    std::string dir;
};

// A page of more than 100 MiB lives in a mapped file and reads back identically, whatever
// windows the reads cross.
TEST_F(TempFolder, LargeImageInAMappedFileReadsBackAcrossWindows) {
    const int ppl = 6000, lines = 6000;  // 8-bit RGB: 108 MB of rows
    const int bpl = ppl * 3;
    std::vector<unsigned char> rows(size_t(bpl) * lines);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = (unsigned char)(i * 2654435761u >> 24);
    std::string path = dir + "/big.bmp";
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_RGB, bpl, ppl, lines, 8), rows.data(),
                                       rows.size(), 300, path.c_str(), nullptr);
    ASSERT_GT(img->bytes(), 104857599u);
    EXPECT_STREQ(img->file(), path.c_str());
    img->holder()->set_window_cap(3 << 20);  // windows of 3 MiB from now on
    img->holder()->release_window();
    // Row n of the driver is stored at the end minus (n + 1) lines.
    const uint64_t size = img->bytes();
    std::vector<unsigned char> row(bpl);
    for (int n : {0, 1, 173, lines / 2, lines - 1}) {
        unsigned long long len = bpl;
        ASSERT_EQ(img->read(row.data(), &len, size - uint64_t(bpl) * (n + 1)), 0);
        ASSERT_EQ(std::memcmp(row.data(), &rows[size_t(n) * bpl], bpl), 0) << n;
    }
    // A span across several windows in one read.
    std::vector<unsigned char> span(10 << 20);
    unsigned long long len = span.size();
    const uint64_t at = size - uint64_t(bpl) * 3000 + 17;
    ASSERT_EQ(img->read(span.data(), &len, at), 0);
    for (size_t i = 0; i < span.size(); i += 4099) {
        uint64_t off = at + i - 54;  // offset inside the pixel rows
        uint64_t line = off / bpl, col = off % bpl;
        ASSERT_EQ(span[i], rows[size_t(lines - 1 - line) * bpl + col]) << i;
    }
    unsigned int wl = 1 << 30;
    unsigned char* p = img->data(at, &wl);
    ASSERT_NE(p, nullptr);
    EXPECT_LE(wl, 3u << 20);
    EXPECT_EQ(p[0], span[0]);
    // Saving writes every window.
    std::string copy = dir + "/copy.bmp";
    ASSERT_EQ(img->save_2_file(copy.c_str()), 0);
    struct stat st;
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(uint64_t(st.st_size), size);
    ::unlink(copy.c_str());
    img->release();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);  // the data file goes with the image
}

TEST_F(TempFolder, KeptFilesSurviveTheLastRelease) {
    std::string path = dir + "/small.bmp";
    {
        FILE* f = std::fopen(path.c_str(), "wb");  // an existing file forces file storage
        std::fclose(f);
    }
    std::vector<unsigned char> rows(12, 5);
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_GRAY, 4, 4, 3, 8), rows.data(),
                                       rows.size(), 200, path.c_str(), nullptr);
    EXPECT_STREQ(img->file(), path.c_str());
    img->keep_file(true);
    img->release();
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1078 + 12);
}

TEST_F(TempFolder, SaveReportsWriteErrors) {
    std::vector<unsigned char> rows(12, 5);
    scanned_img* img = new scanned_img(1, params(SANE_FRAME_GRAY, 4, 4, 3, 8), rows.data(),
                                       rows.size(), 200, nullptr, nullptr);
    EXPECT_NE(img->save_2_file((dir + "/missing/x.bmp").c_str()), 0);
    if (::access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(img->save_2_file("/dev/full"), ENOSPC);
    }
    img->release();
}

TEST(ScannedImage, RowPaddingIsZeroInAReusedBuffer) {
    // A grey image of white rows leaves its buffer; a colour image of about its size comes next,
    // with one byte of padding a row (341 pixels: 1,023 bytes in a line of 1,024).
    std::vector<unsigned char> white(1024 * 1024, 0xFF);
    scanned_img* grey = new scanned_img(1, params(SANE_FRAME_GRAY, 1024, 1024, 1024, 8),
                                        white.data(), white.size(), 200, nullptr, nullptr);
    ASSERT_GT(grey->bytes(), 0u);
    grey->release();
    std::vector<unsigned char> rows(1023 * 1024, 0x11);
    scanned_img* colour = new scanned_img(1, params(SANE_FRAME_RGB, 1023, 341, 1024, 8),
                                          rows.data(), rows.size(), 200, nullptr, nullptr);
    ASSERT_EQ(colour->bytes(), 1024u * 1024 + 54);
    std::vector<unsigned char> d = read_all(colour);
    for (size_t y = 0; y < 1024; ++y) {
        ASSERT_EQ(d[54 + y * 1024 + 1022], 0x11) << "row " << y;
        ASSERT_EQ(d[54 + y * 1024 + 1023], 0) << "padding of row " << y;
    }
    colour->release();
}

TEST(ImageDataHolder, StorageChoiceAtTheMemoryLimit) {
    qarn::sane::image_data_holder h;
    ASSERT_NE(h.allocate("", 104857599, false), nullptr);
    EXPECT_TRUE(h.in_memory());
    ASSERT_NE(h.allocate("", 104857600, false), nullptr);
    EXPECT_FALSE(h.in_memory());
    std::string file = h.file_path();
    EXPECT_FALSE(file.empty());
    h.reset();
    EXPECT_NE(::access(file.c_str(), F_OK), 0);
}

}  // namespace
