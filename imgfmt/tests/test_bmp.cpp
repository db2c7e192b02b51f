// The BMP decoder on hand-made files (old and new headers, palettes, bit fields, run-length
// data) and the writer's file layout.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bmp_codec.h"
#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;
using namespace qarn::imgfmt;

namespace {

void put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    put16(b, at, v), put16(b, at + 2, v >> 16);
}

// A file with a 40-byte header (or 12 bytes when old), a palette and the given pixel bytes.
std::vector<unsigned char> bitmap(int32_t width, int32_t height, uint16_t bits,
                                  uint32_t compression, const std::vector<uint32_t>& palette,
                                  const std::vector<unsigned char>& pixels, bool old = false) {
    size_t header = old ? 12 : 40, entry = old ? 3 : 4;
    size_t offset = 14 + header + entry * palette.size();
    std::vector<unsigned char> b(offset, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, uint32_t(offset + pixels.size()));
    put32(b, 10, uint32_t(offset));
    put32(b, 14, uint32_t(header));
    if (old) {
        put16(b, 18, uint32_t(width)), put16(b, 20, uint32_t(height)), put16(b, 22, 1);
        put16(b, 24, bits);
    } else {
        put32(b, 18, uint32_t(width)), put32(b, 22, uint32_t(height)), put16(b, 26, 1);
        put16(b, 28, bits), put32(b, 30, compression), put32(b, 38, 11811);
        put32(b, 42, 11811), put32(b, 46, uint32_t(palette.size()));
    }
    for (size_t i = 0; i < palette.size(); ++i)  // palette values are 0xRRGGBB
        for (size_t k = 0; k < 3; ++k)
            b[14 + header + entry * i + k] = uint8_t(palette[i] >> (8 * k));
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

struct Loaded {
    LumoUInt rc;
    ImagePtr image;
};

Loaded load(const TempDir& dir, const std::vector<unsigned char>& bytes, LumoUInt imgType = 0) {
    std::string path = dir.file("t.bmp");
    write_bytes(path, bytes);
    LumoImage image = nullptr;
    LumoUInt rc = LumoImgFmt_LoadBmpImage(path.c_str(), nullptr, imgType, 0, &image);
    return {rc, ImagePtr(image)};
}

// Red, green, blue and, for images with alpha, alpha (else 255).
std::vector<unsigned char> pixel(LumoImage image, LumoUInt x, LumoUInt y) {
    unsigned char p[4];
    EXPECT_EQ(LumoBase_GetImagePixel(image, x, y, p), 0u);
    LumoUInt type = info_of(image).type;
    bool alpha = type == LUMO_IMAGE_BGRA || type == LUMO_IMAGE_RGBA;
    return {p[0], p[1], p[2], alpha ? p[3] : (unsigned char)255};
}

}  // namespace

TEST(BmpDecoder, PalettesGiveTheirNaturalType) {
    TempDir dir;
    std::vector<uint32_t> gray(256), bw = {0x000000, 0xFFFFFF}, colours(16, 0x102030);
    for (uint32_t i = 0; i < 256; ++i) gray[i] = i * 0x010101;
    struct {
        std::vector<unsigned char> file;
        LumoUInt type;
    } cases[] = {
        {bitmap(4, 1, 8, 0, gray, {0, 50, 100, 255}), LUMO_IMAGE_GRAY},
        {bitmap(4, 1, 1, 0, bw, {0xA0, 0, 0, 0}), LUMO_IMAGE_BINARY},
        {bitmap(4, 1, 4, 0, colours, {0x01, 0x23, 0, 0}), LUMO_IMAGE_RGB},
        {bitmap(1, 1, 32, 0, {}, {1, 2, 3, 0}), LUMO_IMAGE_RGBA},
        {bitmap(2, 1, 1, 0, bw, {0x40, 0, 0, 0}, true), LUMO_IMAGE_BINARY},
    };
    for (auto& c : cases) {
        Loaded l = load(dir, c.file);
        ASSERT_EQ(l.rc, 0u);
        EXPECT_EQ(info_of(l.image.get()).type, c.type);
        bool old = c.file[14] == 12;  // the old header has no resolution
        EXPECT_EQ(dpi_of(l.image.get()), old ? 0u : 300u);
    }
    Loaded bits = load(dir, cases[1].file);
    EXPECT_EQ(pixel(bits.image.get(), 0, 0)[0], 255);  // 0xA0: white, black, white, black
    EXPECT_EQ(pixel(bits.image.get(), 1, 0)[0], 0);
    Loaded rgba = load(dir, cases[3].file);
    EXPECT_EQ(pixel(rgba.image.get(), 0, 0), (std::vector<unsigned char>{3, 2, 1, 255}));
    Loaded asRgb = load(dir, cases[3].file, LUMO_IMAGE_RGB);
    EXPECT_EQ(info_of(asRgb.image.get()).type, LumoUInt(LUMO_IMAGE_RGB));
}

TEST(BmpDecoder, TopDownAndBottomUpFilesLoadAlike) {
    TempDir dir;
    std::vector<unsigned char> rows = {0, 0, 255, 0, 0, 255, 0, 0};  // red row, green row
    Loaded bottomUp = load(dir, bitmap(1, 2, 24, 0, {}, rows));
    std::vector<unsigned char> swapped = {0, 255, 0, 0, 0, 0, 255, 0};  // green row first
    Loaded topDown = load(dir, bitmap(1, -2, 24, 0, {}, swapped));
    ASSERT_EQ(bottomUp.rc, 0u);
    ASSERT_EQ(topDown.rc, 0u);
    EXPECT_EQ(max_difference(bottomUp.image.get(), topDown.image.get()), 0);
    EXPECT_EQ(pixel(topDown.image.get(), 0, 0)[1], 255);  // green on top
}

TEST(BmpDecoder, SixteenBitPixelsAndBitFields) {
    TempDir dir;
    Loaded plain = load(dir, bitmap(2, 1, 16, 0, {}, {0xFF, 0x7F, 0, 0}));
    ASSERT_EQ(plain.rc, 0u);
    EXPECT_EQ(pixel(plain.image.get(), 0, 0), (std::vector<unsigned char>{248, 248, 248, 255}));
    // 5-6-5 bit fields: the masks follow the 40-byte header.
    std::vector<unsigned char> file = bitmap(2, 1, 16, 3, {}, {});
    std::vector<unsigned char> masks(12);
    put32(masks, 0, 0xF800), put32(masks, 4, 0x07E0), put32(masks, 8, 0x001F);
    file.insert(file.end(), masks.begin(), masks.end());
    put32(file, 10, uint32_t(file.size()));
    for (unsigned char c : {0x00, 0xF8, 0xE0, 0x07}) file.push_back(c);  // red, green
    Loaded fields = load(dir, file);
    ASSERT_EQ(fields.rc, 0u);
    EXPECT_EQ(pixel(fields.image.get(), 0, 0), (std::vector<unsigned char>{248, 0, 0, 255}));
    EXPECT_EQ(pixel(fields.image.get(), 1, 0), (std::vector<unsigned char>{0, 252, 0, 255}));
}

TEST(BmpDecoder, RunLengthData) {
    TempDir dir;
    std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00};
    struct {
        std::vector<unsigned char> data;
        uint16_t bits;
        LumoUInt rc;
    } cases[] = {
        // RLE8 4 x 2: run of 4 red, end of line, literal (2 1 2 1) with no padding, end.
        {{4, 1, 0, 0, 0, 4, 2, 1, 2, 1, 0, 1}, 8, 0},
        // A delta skips two rows: past the last row.
        {{0, 2, 0, 2}, 8, 0x2001},
        // An index outside the palette.
        {{2, 7, 0, 1}, 8, 0x2001},
        // End of line after the last row, as other writers close every row.
        {{4, 1, 0, 0, 4, 1, 0, 0, 0, 1}, 8, 0},
        // A run past the row's end is cut there: the second row starts with the literal.
        {{6, 1, 0, 0, 0, 4, 2, 1, 2, 1, 0, 1}, 8, 0},
        // Past the last row.
        {{4, 1, 0, 0, 4, 1, 0, 0, 1, 1}, 8, 0x2001},
        // A literal of 3 needs a zero padding byte.
        {{0, 3, 1, 1, 1, 9, 0, 1}, 8, 0x2001},
        // RLE4: a run of 4 alternating 1 and 2, then a literal of 4 nibbles.
        {{4, 0x12, 0, 0, 0, 4, 0x21, 0x21, 0, 1}, 4, 0},
    };
    for (auto& c : cases) {
        Loaded l = load(dir, bitmap(4, 2, c.bits, c.bits == 8 ? 1 : 2, pal, c.data));
        EXPECT_EQ(l.rc, c.rc);
        if (c.rc) continue;
        // The first file row is the bottom row.
        EXPECT_EQ(pixel(l.image.get(), 0, 1)[0], 255);
        if (c.data[4] == 0 && c.data[5] == 4) {
            EXPECT_EQ(pixel(l.image.get(), 0, 0)[1], 255);
        }
    }
}

// Run-length files as ImageMagick writes them (every row padded with a run of its own and closed
// by an end-of-line, the last one too) read as ImageMagick itself reads them.
TEST(BmpDecoder, RunLengthFilesOfOtherWritersReadAsTheyMeantThem) {
    const std::string convert = "/usr/bin/convert";
    if (!program_exists(convert)) GTEST_SKIP() << "ImageMagick missing";
    TempDir dir;
    const char* sizes[] = {"13x5", "9x3", "16x7", "1x1", "37x11"};
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        std::string bmp = dir.file(std::string("rle-") + size + ".bmp");
        std::string ppm = dir.file(std::string("rle-") + size + ".ppm");
        ASSERT_EQ(run_program(convert, {"-size", size, "gradient:red-blue", "-colors", "16",
                                        "-compress", "RLE", "bmp3:" + bmp})
                      .status,
                  0);
        ASSERT_EQ(run_program(convert, {bmp, ppm}).status, 0);
        std::vector<unsigned char> file = read_bytes(bmp);
        ASSERT_GT(file.size(), 34u);
        ASSERT_EQ(file[30], 1) << "not RLE8";
        LumoImage ours = nullptr, theirs = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadBmpImage(bmp.c_str(), nullptr, LUMO_IMAGE_RGB, 0, &ours), 0u);
        ImagePtr heldOurs(ours);
        ASSERT_EQ(LumoImgFmt_LoadImage(ppm.c_str(), 0, nullptr, LUMO_IMAGE_RGB, 0, &theirs), 0u);
        ImagePtr heldTheirs(theirs);
        EXPECT_EQ(max_difference(ours, theirs), 0);
    }
}

// The file header and the info header's size field take 18 bytes: a shorter file is refused
// without a read past its end, by the decoder and by type detection.
TEST(BmpDecoder, FilesShorterThanTheHeadersAreRefusedWithoutReadingPastTheirEnd) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    void* area =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(::mprotect(static_cast<char*>(area) + page, page, PROT_NONE), 0);
    for (size_t length : {2, 13, 14, 17}) {
        // The bytes end right before a page that may not be read.
        unsigned char* data = static_cast<unsigned char*>(area) + page - length;
        std::memset(data, 0, length);
        data[0] = 'B', data[1] = 'M';
        bmp::decoded_bitmap bm;
        EXPECT_EQ(bmp::analyse_headers(data, length, &bm), bmp::kInsufficientData) << length;
    }
    ::munmap(area, 2 * page);
    TempDir dir;
    std::string path = dir.file("short.bmp");
    write_bytes(path, {'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0});
    LumoUInt type = 0;
    EXPECT_NE(LumoImgFmt_GetImgFmtType(path.c_str(), &type), 0u);
    EXPECT_EQ(type, 0u);
    LumoImage image = nullptr;
    EXPECT_EQ(LumoImgFmt_LoadBmpImage(path.c_str(), nullptr, 0, 0, &image), 0x2001u);
}

TEST(BmpDecoder, RowsMustBePresentExceptTheLastPadding) {
    TempDir dir;
    Loaded whole = load(dir, bitmap(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6}));
    EXPECT_EQ(whole.rc, 0u);
    Loaded missing = load(dir, bitmap(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5}));
    EXPECT_EQ(missing.rc, 0x2001u);
    EXPECT_EQ(missing.image, nullptr);
}

TEST(BmpDecoder, HeaderChecks) {
    TempDir dir;
    std::vector<unsigned char> good = bitmap(2, 2, 24, 0, {}, std::vector<unsigned char>(16));
    auto with = [&](size_t at, uint32_t v, bool wide = true) {
        std::vector<unsigned char> f = good;
        if (wide)
            put32(f, at, v);
        else
            put16(f, at, v);
        return f;
    };
    EXPECT_EQ(load(dir, with(18, 0)).rc, 0x2001u);            // width 0
    EXPECT_EQ(load(dir, with(22, 0)).rc, 0x2001u);            // height 0
    EXPECT_EQ(load(dir, with(26, 2, false)).rc, 0x2001u);     // two planes
    EXPECT_EQ(load(dir, with(30, 1)).rc, 0x2001u);            // RLE8 with 24 bits
    EXPECT_EQ(load(dir, with(14, 20)).rc, 0x2001u);           // header too short
    EXPECT_EQ(load(dir, with(10, 1000)).rc, 0x2001u);         // pixels beyond the end
    EXPECT_EQ(load(dir, with(22, 0x80000000u)).rc, 0x2001u);  // the smallest height
    std::vector<unsigned char> notBmp = good;
    notBmp[0] = 'X';
    EXPECT_EQ(load(dir, notBmp).rc, 11u);
    LumoUInt flag = 0;
    std::string path = dir.file("t.bmp");
    EXPECT_EQ(LumoImgFmt_CheckBmpFile(path.c_str(), &flag), 11u);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(LumoImgFmt_CheckBmpFile(dir.file("none.bmp").c_str(), &flag), 9u);
}

TEST(BmpWriter, FileLayoutByImageType) {
    TempDir dir;
    struct {
        LumoUInt type;
        uint32_t offset;
        uint16_t bits;
    } cases[] = {{LUMO_IMAGE_BINARY, 62, 1},
                 {LUMO_IMAGE_GRAY, 1078, 8},
                 {LUMO_IMAGE_RGB, 54, 24},
                 {LUMO_IMAGE_RGBA, 54, 32}};
    for (auto& c : cases) {
        ImagePtr top = make_pattern(13, 7, c.type, LUMO_ORIGIN_TOP_LEFT, 300);
        ImagePtr bottom = make_pattern(13, 7, c.type, LUMO_ORIGIN_BOTTOM_LEFT, 300);
        std::string a = dir.file("a.bmp"), b = dir.file("b.bmp");
        ASSERT_EQ(LumoImgFmt_SaveBmpImage(top.get(), nullptr, a.c_str()), 0u);
        ASSERT_EQ(LumoImgFmt_SaveBmpImage(bottom.get(), nullptr, b.c_str()), 0u);
        std::vector<unsigned char> fa = read_bytes(a);
        EXPECT_EQ(fa, read_bytes(b));
        EXPECT_EQ(fa[10] | fa[11] << 8, int(c.offset));
        EXPECT_EQ(fa[28], c.bits);
        EXPECT_EQ(fa[38] | fa[39] << 8, 11811);
        if (c.type == LUMO_IMAGE_BINARY) {
            EXPECT_EQ(std::vector<unsigned char>(fa.begin() + 54, fa.begin() + 62),
                      (std::vector<unsigned char>{0, 0, 0, 0, 255, 255, 255, 0}));
        }
    }
    ImagePtr rgb = make_pattern(9, 5, LUMO_IMAGE_RGB), bgr = make_pattern(9, 5, LUMO_IMAGE_BGR);
    LumoImageRoi roi{1, 1, 4, 4};
    LumoBase_SetImageROI(rgb.get(), &roi);
    LumoBmpSaveInfo save{1000, 2000};
    ASSERT_EQ(LumoImgFmt_SaveBmpImage(rgb.get(), &save, dir.file("rgb.bmp").c_str()), 0u);
    ASSERT_EQ(LumoImgFmt_SaveBmpImage(bgr.get(), &save, dir.file("bgr.bmp").c_str()), 0u);
    EXPECT_EQ(read_bytes(dir.file("rgb.bmp")), read_bytes(dir.file("bgr.bmp")));
    LumoImageRoi after{};
    LumoBase_GetImageROI(rgb.get(), &after);
    EXPECT_EQ(after.right, 4u);
    EXPECT_EQ(LumoImgFmt_SaveBmpImage(rgb.get(), nullptr, dir.file("no/dir.bmp").c_str()), 4u);
}
