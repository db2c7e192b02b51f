// Packed DIBs written as bitmap files and streams, their decoding back into images (types,
// regions, origins, resolutions), and the refusal of truncated or inconsistent bitmaps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../src/image_exchange_bmp.h"
#include "qarnbase/image.h"
#include "qarnbase/image_exchange.h"
#include "temp_folders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bitmap fields are little-endian. Writing byte by byte gives the same file on any host and has no
// alignment demands; the caller makes sure that the field lies inside the buffer.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// What goes into a test DIB. Pixel values: a palette index for 1, 4 and 8 bits, 0xRRGGBB for
// 24 bits, the raw 16- or 32-bit word otherwise.
struct DibSpec {
    int32_t width = 16;
    int32_t height = 8;  // negative: top-down
    uint16_t bits = 24;
    uint32_t compression = 0;
    // Zero means the full table for the depth: 2, 16 or 256 entries at 1, 4 or 8 bits. build_dib()
    // writes this number as given and does not compare it with the palette, so tests can make the
    // two disagree.
    uint32_t clrUsed = 0;
    std::vector<std::array<uint8_t, 3>> palette;  // B, G, R; as many entries as the table holds
    std::vector<uint32_t> masks;                  // written after the 40-byte header
    // 3779 pixels per metre are 96 dots per inch after rounding (3779 * 0.0254 = 95.99).
    int32_t xPpm = 3779, yPpm = 3779;
    // Has to be set before build_dib() runs; calling an empty std::function throws.
    std::function<uint32_t(int x, int y)> pixel;  // y is the picture row, 0 at the top
};

// Lays out a bitmap in memory as header, masks, colour table and rows, without the 14-byte file
// header. It writes what the spec says and checks nothing, so the spec has to be consistent
// wherever a valid bitmap is wanted.
Bytes build_dib(const DibSpec& s) {
    uint32_t rows = uint32_t(s.height < 0 ? -s.height : s.height);
    // Rows are padded to whole 32-bit words: 37 pixels at 24 bits are 111 bytes, padded to 112.
    // The 64-bit type keeps the product from overflowing.
    uint64_t stride = (uint64_t(s.width) * s.bits + 31) / 32 * 4;
    size_t tableBytes = s.palette.size() * 4 + s.masks.size() * 4;
    // The zero fill matters: the 1-bit and 4-bit cases below OR their pixels into the row, and
    // header fields that are not written must read as 0.
    Bytes b(40 + tableBytes + stride * rows, 0);
    put32(b, 0, 40);
    put32(b, 4, uint32_t(s.width));
    put32(b, 8, uint32_t(s.height));
    put16(b, 12, 1);
    put16(b, 14, s.bits);
    put32(b, 16, s.compression);
    put32(b, 24, uint32_t(s.xPpm));
    put32(b, 28, uint32_t(s.yPpm));
    put32(b, 32, s.clrUsed);
    size_t at = 40;
    for (uint32_t m : s.masks) put32(b, at, m), at += 4;
    for (auto& e : s.palette) {
        b[at] = e[0], b[at + 1] = e[1], b[at + 2] = e[2];
        at += 4;
    }
    for (uint32_t y = 0; y < rows; ++y) {
        // Positive heights store the bottom row first. With 8 rows, picture row 0 lands in file
        // row 7; with a height of -8 it lands in file row 0.
        size_t fileRow = s.height < 0 ? y : rows - 1 - y;
        uint8_t* row = b.data() + at + fileRow * stride;
        for (int x = 0; x < s.width; ++x) {
            uint32_t v = s.pixel(x, int(y));
            switch (s.bits) {
                case 1:
                    // The leftmost pixel takes the highest bit: pixel 10 goes to byte 1, shifted
                    // left by 5.
                    row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
                    break;
                case 4:
                    // Two pixels share a byte, the even column in the upper half.
                    row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    row[x] = uint8_t(v);
                    break;
                case 16:
                    row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8);
                    break;
                case 24:
                    // The low byte of 0xRRGGBB is blue, so writing the low byte first gives the B,
                    // G, R order of the file.
                    row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8);
                    row[3 * x + 2] = uint8_t(v >> 16);
                    break;
                default:
                    for (int k = 0; k < 4; ++k) row[4 * x + k] = uint8_t(v >> (8 * k));
            }
        }
    }
    return b;
}

std::vector<std::array<uint8_t, 3>> gray_palette(int n) {
    std::vector<std::array<uint8_t, 3>> p;
    for (int i = 0; i < n; ++i) {
        // Spreads n levels evenly from 0 to 255: 16 entries step by 17, and with 256 entries the
        // index is the level itself. A single entry is handled apart because the formula would
        // divide by zero.
        uint8_t g = uint8_t(n == 1 ? 0 : i * 255 / (n - 1));
        p.push_back({g, g, g});
    }
    return p;
}

// A global memory block holding `bytes`, freed with the test.
struct GlobalBlock {
    // The block is filled between lock and unlock and left unlocked, as a caller would hand it
    // over. EXPECT is used since a constructor cannot return from a fatal assertion.
    explicit GlobalBlock(const Bytes& bytes) {
        EXPECT_EQ(LumoBase_GlobalAlloc(bytes.size(), &handle), LUMO_OK);
        void* p = nullptr;
        EXPECT_EQ(LumoBase_GlobalLock(handle, &p), LUMO_OK);
        std::memcpy(p, bytes.data(), bytes.size());
        EXPECT_EQ(LumoBase_GlobalUnlock(handle), LUMO_OK);
    }
    // Freeing must succeed. Since a second free of the same handle is an error, this also reveals
    // a tested call that wrongly took the block over and freed it.
    ~GlobalBlock() { EXPECT_EQ(LumoBase_GlobalFree(handle), LUMO_OK); }
    LumoHGlobal handle = nullptr;
};

// Owns one image for the length of a scope. The null test in the destructor is needed because many
// tests expect no image at all and LumoBase_DestroyImage reports null as an error.
struct ImageHolder {
    LumoImage image = nullptr;
    ~ImageHolder() {
        if (image != nullptr) LumoBase_DestroyImage(image);
    }
    LumoImageInfo info() const {
        LumoImageInfo i{};
        EXPECT_EQ(LumoBase_GetImageInfo(image, &i), LUMO_OK);
        return i;
    }
    // Logical pixel (row 0 at the top) as its bytes in the image's own order.
    const uint8_t* at(LumoUInt x, LumoUInt y) const {
        // Hides the row order from the tests by mirroring the row for bottom-left images. Binary
        // images do not fit here, as their pixels are smaller than a byte; use bit() for them. The
        // pointer refers to the image's own memory and ends with the holder.
        LumoImageInfo i = info();
        unsigned char* data = nullptr;
        EXPECT_EQ(LumoBase_GetImageData(image, &data), LUMO_OK);
        size_t row = i.origin == LUMO_ORIGIN_BOTTOM_LEFT ? i.height - 1 - y : y;
        size_t bpp = i.type == LUMO_IMAGE_GRAY ? 1 : i.type <= LUMO_IMAGE_RGB ? 3 : 4;
        // Relies on the order of the type constants: gray has one byte, the other types up to RGB
        // three, and the ones above it four.
        return data + row * i.widthStep + x * bpp;
    }
    bool bit(LumoUInt x, LumoUInt y) const {
        LumoImageInfo i = info();
        unsigned char* data = nullptr;
        EXPECT_EQ(LumoBase_GetImageData(image, &data), LUMO_OK);
        size_t row = i.origin == LUMO_ORIGIN_BOTTOM_LEFT ? i.height - 1 - y : y;
        return (data[row * i.widthStep + x / 8] >> (7 - x % 8)) & 1;
    }
};

class ImageExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder of its own, so the fixed file names used below cannot collide
        // between tests.
        dir_ = qarn::test::make_temp_folder("qarn-exchange");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0); }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    static Bytes read(const std::string& p) {
        // A file that cannot be opened yields an empty buffer, which the size checks of the
        // callers then report.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        return Bytes(s.begin(), s.end());
    }
    static void write(const std::string& p, const Bytes& b) {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the next call opens it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // A bitmap file made from the DIB by the stream call, as bytes.
    static Bytes file_bytes(const Bytes& dib) {
        // The header is put together by hand. The pixel offset at byte 10 stays 0, which the
        // decoder refuses, so a caller who wants a decodable file has to fill it in.
        Bytes file(14 + dib.size(), 0);
        file[0] = 'B', file[1] = 'M';
        put32(file, 2, uint32_t(dib.size() + 14));
        std::copy(dib.begin(), dib.end(), file.begin() + 14);
        return file;
    }
    // Decodes `dib` through a stream; the result of the call.
    static LumoUInt decode(const Bytes& dib, const LumoImageRoi* roi, LumoUInt type,
                           LumoUInt origin, ImageHolder& out) {
        // The stream is destroyed before this block is freed at the end of the function. Pass an
        // empty holder, because its image pointer is overwritten without destroying an earlier
        // image.
        GlobalBlock block(dib);
        LumoStream stream = nullptr;
        EXPECT_EQ(LumoBase_CreateDIBStream(block.handle, &stream), LUMO_OK);
        LumoUInt rc = LumoBase_CreateImageFromStream(stream, roi, type, origin, &out.image);
        EXPECT_EQ(LumoBase_DestroyStream(stream), LUMO_OK);
        return rc;
    }
    std::string dir_;
};

// Each channel mixes x and y differently, so swapped channels, shifted rows and mirrored columns
// tend to show. Pixel (5, 2) gives red 67, green 49 and blue 63.
uint32_t colour_pattern(int x, int y) {
    return uint32_t((x * 13 + y) & 255) << 16 | uint32_t((x ^ y) * 7 & 255) << 8 |
           uint32_t((x + y * 29) & 255);
}

TEST_F(ImageExchange, DibFileHeaderCountsTheTableTheDibHolds) {
    struct Case {
        const char* what;
        uint16_t bits;
        uint32_t compression;
        uint32_t clrUsed;
        size_t paletteEntries;
        size_t masks;
        // Where the pixels start in the file: 14 bytes of file header, 40 of DIB header and four
        // for each table entry or mask. Eight bits with a full table give 54 + 1024 = 1078; three
        // masks give 54 + 12 = 66; even the optional two entries at 24 bits count, giving 62.
        uint32_t offset;
    } cases[] = {
        {"1 bit", 1, 0, 0, 2, 0, 62},
        {"4 bits", 4, 0, 0, 16, 0, 118},
        {"8 bits", 8, 0, 0, 256, 0, 1078},
        {"8 bits, 16 colours used", 8, 0, 16, 16, 0, 54 + 64},
        {"24 bits", 24, 0, 0, 0, 0, 54},
        {"32 bits", 32, 0, 0, 0, 0, 54},
        {"32 bits with masks", 32, 3, 0, 0, 3, 66},
        {"16 bits with masks", 16, 3, 0, 0, 3, 66},
        {"24 bits with an optional table", 24, 0, 2, 2, 0, 62},
    };
    for (const Case& c : cases) {
        DibSpec s;
        s.bits = c.bits;
        s.compression = c.compression;
        s.clrUsed = c.clrUsed;
        s.palette = gray_palette(int(c.paletteEntries));
        if (c.masks) s.masks = {0xFF0000, 0xFF00, 0xFF};
        // The sums reach 22, more than 1-bit and 4-bit pixels can hold; build_dib() keeps the low
        // bits, so these cases still have valid indices.
        s.pixel = [](int x, int y) { return uint32_t(x + y); };
        Bytes dib = build_dib(s);
        GlobalBlock block(dib);
        std::string file = path("dib.bmp");
        ASSERT_EQ(LumoBase_CreateDIBFile(block.handle, file.c_str()), LUMO_OK) << c.what;
        Bytes out = read(file);
        ASSERT_EQ(out.size(), dib.size() + 14) << c.what;
        EXPECT_EQ(out[0], 'B');
        EXPECT_EQ(out[1], 'M');
        EXPECT_EQ(get32(out, 2), dib.size() + 14) << c.what;
        // The two reserved 16-bit fields, read together as one word, have to be zero.
        EXPECT_EQ(get32(out, 6), 0u) << c.what;
        EXPECT_EQ(get32(out, 10), c.offset) << c.what;
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), out.begin() + 14)) << c.what;

        // The stream holds the same bytes: its decoding equals that of the file.
        ImageHolder fromStream, fromFile;
        ASSERT_EQ(decode(dib, nullptr, LUMO_IMAGE_BGR, 0, fromStream), LUMO_OK) << c.what;
        ASSERT_EQ(
            LumoBase_CreateImageFromFile(file.c_str(), nullptr, LUMO_IMAGE_BGR, 0, &fromFile.image),
            LUMO_OK)
            << c.what;
        for (LumoUInt y = 0; y < 8; ++y)
            for (LumoUInt x = 0; x < 16; ++x)
                ASSERT_EQ(std::memcmp(fromStream.at(x, y), fromFile.at(x, y), 3), 0) << c.what;
    }
}

TEST_F(ImageExchange, BlockLargerThanTheDibKeepsItsWholeSize) {
    DibSpec s;
    s.pixel = colour_pattern;
    Bytes dib = build_dib(s);
    // The file size must follow the size of the block, not the size worked out from the header, so
    // the surplus bytes are counted too.
    dib.resize(dib.size() + 100, 0xEE);  // a block rounded up by its allocator
    GlobalBlock block(dib);
    std::string file = path("big.bmp");
    ASSERT_EQ(LumoBase_CreateDIBFile(block.handle, file.c_str()), LUMO_OK);
    EXPECT_EQ(get32(read(file), 2), dib.size() + 14);
}

// Every depth, both row orders: the pixels come back where the DIB had them.
TEST_F(ImageExchange, DibsRoundTripThroughStreamAndFile) {
    std::vector<std::array<uint8_t, 3>> colours;
    // Blue rises while green falls, so the table is not a gray ramp and the picture cannot be
    // reduced to a gray image.
    for (int i = 0; i < 256; ++i) colours.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    struct Case {
        const char* what;
        uint16_t bits;
        std::vector<std::array<uint8_t, 3>> palette;
        // The type chosen when the caller asks for type 0. It depends on the colours as well as
        // the depth: one bit in black and white stays binary, while one bit in two other colours
        // has to become BGR to keep them.
        LumoUInt naturalType;
    } cases[] = {
        {"1 bit black and white", 1, {{0, 0, 0}, {255, 255, 255}}, LUMO_IMAGE_BINARY},
        {"1 bit two colours", 1, {{10, 20, 30}, {200, 100, 50}}, LUMO_IMAGE_BGR},
        {"4 bits gray", 4, gray_palette(16), LUMO_IMAGE_GRAY},
        {"8 bits gray", 8, gray_palette(256), LUMO_IMAGE_GRAY},
        {"8 bits colour", 8, colours, LUMO_IMAGE_BGR},
        {"24 bits", 24, {}, LUMO_IMAGE_BGR},
        {"32 bits", 32, {}, LUMO_IMAGE_BGR},
    };
    for (const Case& c : cases) {
        for (int32_t height : {23, -23}) {
            SCOPED_TRACE(std::string(c.what) + (height < 0 ? " top-down" : " bottom-up"));
            DibSpec s;
            s.width = 37;  // rows with padding
            s.height = height;
            s.bits = c.bits;
            s.palette = c.palette;
            uint32_t entries = uint32_t(c.palette.size());
            s.pixel = [&](int x, int y) {
                if (entries) return uint32_t(x * 7 + y * 3) % entries;
                // The top byte of uncompressed 32-bit pixels is filled with a non-zero value to
                // show that it is not taken for alpha: the natural type stays BGR.
                return colour_pattern(x, y) | (c.bits == 32 ? 0x5A000000u : 0);
            };
            // Looks the colour up the way a viewer would, through the palette or straight from the
            // pixel word, and returns it as B, G, R like the decoded image.
            auto expected = [&](int x, int y) {
                uint32_t v = s.pixel(x, y);
                if (entries) return std::array<uint8_t, 3>(c.palette[v]);
                return std::array<uint8_t, 3>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
            };
            Bytes dib = build_dib(s);

            ImageHolder natural;
            ASSERT_EQ(decode(dib, nullptr, 0, 0, natural), LUMO_OK);
            LumoImageInfo info = natural.info();
            EXPECT_EQ(info.width, 37u);
            EXPECT_EQ(info.height, 23u);
            EXPECT_EQ(info.type, c.naturalType);
            // Both row orders decode to a top-left image when no origin is asked for; the order
            // inside the DIB does not leak into the result.
            EXPECT_EQ(info.origin, LumoUInt(LUMO_ORIGIN_TOP_LEFT));

            GlobalBlock block(dib);
            std::string file = path("round.bmp");
            ASSERT_EQ(LumoBase_CreateDIBFile(block.handle, file.c_str()), LUMO_OK);
            ImageHolder bgr;
            // The second decoding differs on purpose: through a file, with a fixed type and the
            // opposite origin. The holder's at() evens out the origin, so one comparison serves
            // both.
            ASSERT_EQ(LumoBase_CreateImageFromFile(file.c_str(), nullptr, LUMO_IMAGE_BGR,
                                                   LUMO_ORIGIN_BOTTOM_LEFT, &bgr.image),
                      LUMO_OK);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x) {
                    auto e = expected(x, y);
                    const uint8_t* p = bgr.at(LumoUInt(x), LumoUInt(y));
                    ASSERT_TRUE(p[0] == e[0] && p[1] == e[1] && p[2] == e[2]) << x << "," << y;
                    if (info.type == LUMO_IMAGE_BINARY) {
                        // The white entry is index 1 in the black and white palette, so a set bit
                        // must mean white.
                        ASSERT_EQ(natural.bit(LumoUInt(x), LumoUInt(y)), e[0] == 255);
                    } else if (info.type == LUMO_IMAGE_GRAY) {
                        ASSERT_EQ(*natural.at(LumoUInt(x), LumoUInt(y)), e[0]);
                    }
                }
        }
    }
}

TEST_F(ImageExchange, RegionTypesAndOrigins) {
    DibSpec s;
    s.width = 200;
    s.height = 100;
    s.pixel = colour_pattern;
    Bytes dib = build_dib(s);

    LumoImageRoi roi{10, 10, 110, 60};
    ImageHolder part;
    ASSERT_EQ(decode(dib, &roi, 0, 0, part), LUMO_OK);
    EXPECT_EQ(part.info().width, 100u);
    EXPECT_EQ(part.info().height, 50u);
    // The first and last pixel of the 100 x 50 region and one in between; region pixel (0, 0) is
    // picture pixel (10, 10). ROI rows count from the top although this DIB stores its bottom row
    // first.
    for (auto xy : {std::array<int, 2>{0, 0}, {99, 49}, {50, 7}}) {
        uint32_t v = colour_pattern(xy[0] + 10, xy[1] + 10);
        const uint8_t* p = part.at(LumoUInt(xy[0]), LumoUInt(xy[1]));
        EXPECT_EQ(p[0], uint8_t(v));
        EXPECT_EQ(p[2], uint8_t(v >> 16));
    }

    ImageHolder rgba;
    ASSERT_EQ(decode(dib, &roi, LUMO_IMAGE_RGBA, LUMO_ORIGIN_BOTTOM_LEFT, rgba), LUMO_OK);
    EXPECT_EQ(rgba.info().origin, LumoUInt(LUMO_ORIGIN_BOTTOM_LEFT));
    const uint8_t* p = rgba.at(3, 4);
    uint32_t v = colour_pattern(13, 14);
    EXPECT_EQ(p[0], uint8_t(v >> 16));  // red first
    EXPECT_EQ(p[2], uint8_t(v));
    EXPECT_EQ(p[3], 255);

    // Empty in width, empty in height, one column beyond 200 and one row beyond 100. The bitmap is
    // sound, so the code is LUMO_ERR_INVALID_ARG and not the LUMO_ERR_FAIL of broken data.
    for (LumoImageRoi bad : {LumoImageRoi{10, 10, 10, 60}, LumoImageRoi{0, 20, 5, 20},
                             LumoImageRoi{0, 0, 201, 10}, LumoImageRoi{0, 0, 10, 101}}) {
        ImageHolder none;
        EXPECT_EQ(decode(dib, &bad, 0, 0, none), LUMO_ERR_INVALID_ARG);
        EXPECT_EQ(none.image, nullptr);
    }
    ImageHolder none;
    EXPECT_EQ(decode(dib, nullptr, 7, 0, none), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(decode(dib, nullptr, 0, 3, none), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(none.image, nullptr);
}

TEST_F(ImageExchange, ResolutionIsRoundedFromPixelsPerMetre) {
    struct Case {
        int32_t ppm;
        LumoUInt dpi;
    } cases[] = {{11795, 300}, {3779, 96}, {3780, 96}, {7874, 200}, {0, 96}};
    for (const Case& c : cases) {
        DibSpec s;
        s.xPpm = c.ppm;
        // The vertical value is double the usual one, so each case also shows that the axes are
        // converted separately: 7558 * 0.0254 = 191.97, rounded to 192.
        s.yPpm = 2 * 3779;
        s.pixel = colour_pattern;
        ImageHolder img;
        ASSERT_EQ(decode(build_dib(s), nullptr, 0, 0, img), LUMO_OK);
        LumoUInt x = 0, y = 0;
        ASSERT_EQ(LumoBase_GetImageDpi(img.image, &x, &y), LUMO_OK);
        EXPECT_EQ(x, c.dpi) << c.ppm;
        EXPECT_EQ(y, 192u);
    }
}

TEST_F(ImageExchange, ColourMasksAndAlpha) {
    // 32 bits with an alpha mask in the 40-byte header's masks (alpha bitfields).
    DibSpec s;
    s.bits = 32;
    s.compression = 6;
    // Red, green, blue and alpha, in that order. The presence of the alpha mask is what turns the
    // natural type into BGRA.
    s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Alpha grows by 16 per column, up to 240 at column 15, so it fits its byte; column 5 gives
    // the 80 checked below.
    s.pixel = [](int x, int y) { return uint32_t(x * 16) << 24 | colour_pattern(x, y); };
    ImageHolder img;
    ASSERT_EQ(decode(build_dib(s), nullptr, 0, 0, img), LUMO_OK);
    EXPECT_EQ(img.info().type, LumoUInt(LUMO_IMAGE_BGRA));
    EXPECT_EQ(img.at(5, 2)[3], 80);
    EXPECT_EQ(img.at(5, 2)[0], uint8_t(colour_pattern(5, 2)));

    // 16 bits, 5-6-5.
    DibSpec h;
    h.bits = 16;
    h.compression = 3;
    h.masks = {0xF800, 0x07E0, 0x001F};
    // Odd columns are pure red, even ones full green and blue. The 5-bit maximum 31 must widen to
    // 255; a plain shift by three would stop at 248.
    h.pixel = [](int x, int) { return x % 2 ? 0xF800u : 0x07FFu; };
    ImageHolder img16;
    ASSERT_EQ(decode(build_dib(h), nullptr, 0, 0, img16), LUMO_OK);
    EXPECT_EQ(img16.info().type, LumoUInt(LUMO_IMAGE_BGR));
    const uint8_t* red = img16.at(1, 0);
    const uint8_t* cyan = img16.at(0, 0);
    EXPECT_TRUE(red[0] == 0 && red[1] == 0 && red[2] == 255);
    EXPECT_TRUE(cyan[0] == 255 && cyan[1] == 255 && cyan[2] == 0);
}

// Blocks and files whose header, table or rows do not fit are refused; nothing is read past
// their end (the sanitizer build checks that).
TEST_F(ImageExchange, TruncatedAndInconsistentBitmapsAreRefused) {
    DibSpec s;
    s.width = 9;
    s.height = 5;
    s.bits = 8;
    s.palette = gray_palette(256);
    s.pixel = [](int x, int y) { return uint32_t(x * y); };
    // The rows are padded to 12 bytes, so the whole DIB is 40 + 1024 + 5 * 12 = 1124 bytes.
    const Bytes good = build_dib(s);

    // Tries every length through the header and table and into the rows, then every seventh up to
    // the end. Each of these prefixes lacks something that the header promises.
    for (size_t len = 1; len < good.size(); len += (len < 1100 ? 1 : 7)) {
        Bytes cut(good.begin(), good.begin() + long(len));
        GlobalBlock block(cut);
        LumoStream stream = nullptr;
        ASSERT_EQ(LumoBase_CreateDIBStream(block.handle, &stream), LUMO_ERR_FAIL) << len;
        ASSERT_EQ(LumoBase_CreateDIBFile(block.handle, path("cut.bmp").c_str()), LUMO_ERR_FAIL);

        Bytes file = file_bytes(good);
        file.resize(len + 14);
        // The correct pixel offset is filled in so that the missing bytes, and not a zero offset,
        // are the reason for the refusal.
        put32(file, 10, 1078);
        ImageHolder img;
        // The decoder is called directly on memory, which spares a real file for each of more than
        // a thousand lengths.
        ASSERT_EQ(qarn::base::bmp_decode(file.data(), file.size(), nullptr, 0, 0, &img.image),
                  LUMO_ERR_FAIL)
            << len;
        ASSERT_EQ(img.image, nullptr);
        if (len % 97 == 0) {  // now and then through a real file
            write(path("cut.bmp"), file);
            ASSERT_EQ(
                LumoBase_CreateImageFromFile(path("cut.bmp").c_str(), nullptr, 0, 0, &img.image),
                LUMO_ERR_FAIL);
        }
    }

    // Each case overwrites one header field of the good DIB. The offsets are 0 for the header
    // size, 4 and 8 for width and height, 14 for the bit count, 16 for the compression and 32 for
    // the colour count. The height 0x80000000 is special because its positive counterpart does not
    // fit a signed 32-bit number.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int width;  // 2 or 4 bytes
    } cases[] = {
        {"header size beyond the block", 0, 0x10000, 4},
        {"unknown header size", 0, 64, 4},
        {"zero width", 4, 0, 4},
        {"negative width", 4, 0xFFFFFFFF, 4},
        {"huge width", 4, 0x7FFFFFFF, 4},
        {"zero height", 8, 0, 4},
        {"most negative height", 8, 0x80000000, 4},
        {"huge height", 8, 0x7FFFFFFF, 4},
        {"bit count 7", 14, 7, 2},
        {"bit count 0", 14, 0, 2},
        {"more colours than the depth holds", 32, 257, 4},
        {"huge colour count", 32, 0xFFFFFFFF, 4},
        {"bitfields on 8 bits", 16, 3, 4},
        {"embedded JPEG", 16, 4, 4},
    };
    for (const Case& c : cases) {
        Bytes dib = good;
        if (c.width == 2)
            put16(dib, c.at, c.value);
        else
            put32(dib, c.at, c.value);
        GlobalBlock block(dib);
        LumoStream stream = nullptr;
        EXPECT_EQ(LumoBase_CreateDIBStream(block.handle, &stream), LUMO_ERR_FAIL) << c.what;
        Bytes file = file_bytes(dib);
        put32(file, 10, 1078);
        write(path("bad.bmp"), file);
        ImageHolder img;
        EXPECT_EQ(LumoBase_CreateImageFromFile(path("bad.bmp").c_str(), nullptr, 0, 0, &img.image),
                  LUMO_ERR_FAIL)
            << c.what;
    }

    // Pixel offsets of the file header that point into the table or past the rows.
    for (uint32_t offset : {0u, 14u, 54u, 1077u, 1079u, 0xFFFFFFF0u}) {
        // The right offset is 14 + 40 + 1024 = 1078. At 1077 the rows would start inside the
        // table, and at 1079 the last row would end one byte past the file; the largest value
        // would wrap if the row bytes were added in 32 bits.
        Bytes file = file_bytes(good);
        put32(file, 10, offset);
        write(path("offset.bmp"), file);
        ImageHolder img;
        EXPECT_EQ(
            LumoBase_CreateImageFromFile(path("offset.bmp").c_str(), nullptr, 0, 0, &img.image),
            LUMO_ERR_FAIL)
            << offset;
    }
}

TEST_F(ImageExchange, MangledHeadersNeverCrashTheDecoder) {
    std::vector<Bytes> seeds;
    for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        DibSpec s;
        s.width = 12;
        // Only 24 bits gives a remainder of 0, so that seed is bottom-up and the other five are
        // top-down.
        s.height = bits % 3 ? -6 : 6;
        s.bits = bits;
        if (bits <= 8) s.palette = gray_palette(1 << bits);
        if (bits == 16) s.compression = 3, s.masks = {0xF800, 0x07E0, 0x001F};
        if (bits == 32) s.compression = 6, s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        s.pixel = [](int x, int y) { return uint32_t(x + y); };
        Bytes file = file_bytes(build_dib(s));
        put32(file, 10, uint32_t(14 + 40 + 4 * (s.masks.size() + s.palette.size())));
        ImageHolder check;
        // A seed has to decode before it is mangled. Otherwise the rounds below would exercise
        // nothing but the first checks.
        ASSERT_EQ(qarn::base::bmp_decode(file.data(), file.size(), nullptr, 0, 0, &check.image),
                  LUMO_OK)
            << bits;
        seeds.push_back(file);
    }
    uint32_t seed = 12345;
    // A fixed start value and unsigned wrap-around give the same sequence in every run, so a
    // failing round can be repeated. Callers take the upper bits, as the low bits of such a
    // generator repeat quickly.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    int decoded = 0;
    for (int round = 0; round < 30000; ++round) {
        Bytes file = seeds[size_t(round) % seeds.size()];
        int changes = 1 + int(next() >> 28) % 4;
        // One to four bytes are changed within the first 70: the file header, the DIB header and
        // the start of what follows. The smallest seed has 86 bytes, so the index stays inside the
        // file.
        for (int k = 0; k < changes; ++k) file[(next() >> 16) % 70] = uint8_t(next() >> 20);
        // Cuts off up to seven bytes, so that some rounds also have a short last row.
        file.resize(file.size() - (next() >> 16) % 8);
        ImageHolder img;
        LumoUInt rc = qarn::base::bmp_decode(file.data(), file.size(), nullptr, 0, 0, &img.image);
        ASSERT_TRUE(rc == LUMO_OK || rc == LUMO_ERR_FAIL || rc == LUMO_ERR_INVALID_ARG) << rc;
        // Success and a non-null image must go together; a failure that still hands out an image
        // would leave the caller unaware that it has to be destroyed.
        ASSERT_EQ(rc == LUMO_OK, img.image != nullptr);
        decoded += rc == LUMO_OK;
    }
    EXPECT_GT(decoded, 300);  // the mangling reaches the pixel paths, not only the first checks
}

TEST_F(ImageExchange, OtherFilesAreRefused) {
    write(path("x.png"),
          Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    write(path("empty.bmp"), Bytes{});
    ImageHolder img;
    // The empty name yields the path of the test folder itself, so a directory is tried as well as
    // a missing file.
    for (const char* name : {"x.png", "empty.bmp", "missing.bmp", ""})
        EXPECT_EQ(LumoBase_CreateImageFromFile(path(name).c_str(), nullptr, 0, 0, &img.image),
                  LUMO_ERR_FAIL)
            << name;
    EXPECT_EQ(img.image, nullptr);
}

TEST_F(ImageExchange, AFileIsRefusedByItsFirstBytesBeforeItIsRead) {
    // A terabyte of anything but a bitmap (a sparse file): refused after two bytes, never
    // loaded whole.
    const std::string big = path("huge.raw");
    write(big, Bytes{'P', 'K'});
    // Growing the file this way leaves a hole that takes almost no disk space. The file system has
    // to allow files of this size, otherwise the test stops here.
    ASSERT_EQ(truncate(big.c_str(), off_t(1) << 40), 0);
    ImageHolder img;
    EXPECT_EQ(LumoBase_CreateImageFromFile(big.c_str(), nullptr, 0, 0, &img.image), LUMO_ERR_FAIL);
    EXPECT_EQ(img.image, nullptr);
    unlink(big.c_str());
}

TEST_F(ImageExchange, HandlesAndArguments) {
    LumoImage img = nullptr;
    int notABitmap = 0;
    EXPECT_EQ(LumoBase_CreateImageFromHBITMAP(nullptr, nullptr, 0, 1, &img), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageFromHBITMAP(&notABitmap, nullptr, 0, 1, nullptr),
              LUMO_ERR_INVALID_ARG);
    // Any non-null pointer that is not a known bitmap gives LUMO_ERR_MISMATCH, while null handles
    // and null outputs are argument errors.
    EXPECT_EQ(LumoBase_CreateImageFromHBITMAP(&notABitmap, nullptr, 0, 1, &img), LUMO_ERR_MISMATCH);
    LumoHBitmap bitmap = nullptr;
    LumoHGlobal dib = nullptr;
    // These two calls report that they are not implemented even for a null image, so that answer
    // comes before any check of the arguments.
    EXPECT_EQ(LumoBase_CreateHBITMAPFromImage(nullptr, &bitmap), LUMO_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LumoBase_CreateDIBFromImage(nullptr, &dib), LUMO_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(img, nullptr);

    LumoStream stream = nullptr;
    EXPECT_EQ(LumoBase_CreateDIBStream(nullptr, &stream), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateDIBFile(nullptr, "x"), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_DestroyStream(nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageFromStream(nullptr, nullptr, 0, 0, &img), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageFromFile(nullptr, nullptr, 0, 0, &img), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageFromFile("x.bmp", nullptr, 0, 0, nullptr), LUMO_ERR_INVALID_ARG);

    // Global memory: only live blocks are locked.
    LumoHGlobal block = nullptr;
    EXPECT_EQ(LumoBase_GlobalAlloc(0, &block), LUMO_ERR_INVALID_ARG);
    ASSERT_EQ(LumoBase_GlobalAlloc(64, &block), LUMO_OK);
    LumoUInt64 size = 0;
    EXPECT_EQ(LumoBase_GlobalSize(block, &size), LUMO_OK);
    EXPECT_EQ(size, 64u);
    void* p = nullptr;
    ASSERT_EQ(LumoBase_GlobalLock(block, &p), LUMO_OK);
    EXPECT_EQ(static_cast<unsigned char*>(p)[63], 0);  // zero-filled
    EXPECT_EQ(LumoBase_GlobalUnlock(block), LUMO_OK);
    // Locks are counted: the one lock was already released, so a second unlock is an error and not
    // a silent success.
    EXPECT_EQ(LumoBase_GlobalUnlock(block), LUMO_ERR_FAIL);  // not locked
    // A zero-filled block is no DIB: its header size is 0.
    EXPECT_EQ(LumoBase_CreateDIBStream(block, &stream), LUMO_ERR_FAIL);
    EXPECT_EQ(LumoBase_GlobalFree(block), LUMO_OK);
    // The variable still holds the old handle value after the free. Lock, stream creation and a
    // second free must all recognise it as no longer live.
    EXPECT_EQ(LumoBase_GlobalLock(block, &p), LUMO_ERR_FAIL);
    EXPECT_EQ(LumoBase_CreateDIBStream(block, &stream), LUMO_ERR_FAIL);
    EXPECT_EQ(LumoBase_GlobalFree(block), LUMO_ERR_FAIL);
    // The largest 64-bit size must end in LUMO_ERR_NO_MEMORY; adding any bookkeeping bytes to it
    // would wrap round to a tiny request.
    EXPECT_EQ(LumoBase_GlobalAlloc(~LumoUInt64(0), &block), LUMO_ERR_NO_MEMORY);
}

// Output of a shell command line built only from fixed texts and the test's own temporary paths.
std::string run(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    // A command that cannot be started gives an empty string. The exit status is not reported, so
    // callers judge by the text or size they get back.
    if (f == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

bool have_imagemagick() {
    // Both tools must be present: one test asks identify for the size, and both use convert for
    // the pixels.
    return system("command -v identify >/dev/null && command -v convert >/dev/null") == 0;
}

// The bitmap files written from DIBs are read by another program as the same pictures.
TEST_F(ImageExchange, WrittenFilesReadBackInImageMagick) {
    if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick not installed";
    for (uint16_t bits : {1, 8, 24, 32}) {
        DibSpec s;
        s.width = 21;
        s.height = 10;
        s.bits = bits;
        if (bits == 1) s.palette = {{0, 0, 0}, {255, 255, 255}};
        if (bits == 8) s.palette = gray_palette(256);
        s.pixel = [&](int x, int y) {
            // Palette depths return an index within the table, the others a colour. At 8 bits the
            // largest index is 20 * 9 + 9 = 189.
            return bits <= 8 ? uint32_t(x * 9 + y) % (bits == 1 ? 2 : 256) : colour_pattern(x, y);
        };
        GlobalBlock block(build_dib(s));
        std::string file = path("im.bmp");
        ASSERT_EQ(LumoBase_CreateDIBFile(block.handle, file.c_str()), LUMO_OK);
        // Error text is merged into the output here so that a failure shows it. For the raw pixels
        // below it is discarded, since it would mix with the picture data.
        EXPECT_EQ(run("identify -format '%w %h' '" + file + "' 2>&1"), "21 10") << bits;
        std::string rgb = run("convert '" + file + "' -depth 8 rgb:- 2>/dev/null");
        ASSERT_EQ(rgb.size(), 21u * 10 * 3) << bits;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 21; ++x) {
                uint32_t v = s.pixel(x, y);
                uint8_t r, g, b;
                if (bits <= 8) {
                    // With the gray table the index equals the level, and with one bit index 1 is
                    // white, so the expected colour needs no palette lookup.
                    r = g = b = bits == 1 ? uint8_t(v * 255) : uint8_t(v);
                } else {
                    r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
                }
                // Raw RGB has no header and no row padding: pixel (x, y) starts at byte (y * 21 +
                // x) * 3.
                const char* p = &rgb[size_t(y * 21 + x) * 3];
                ASSERT_TRUE(uint8_t(p[0]) == r && uint8_t(p[1]) == g && uint8_t(p[2]) == b)
                    << bits << " bits at " << x << "," << y;
            }
    }
}

// Bitmaps written by another program (40-byte headers with short colour tables, an extended
// header with colour masks and alpha) decode to the pixels that program reads in them.
TEST_F(ImageExchange, FilesFromImageMagickDecode) {
    if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick not installed";
    struct Case {
        // Arguments for convert. Each ends in a format prefix, to which the quoted file name is
        // joined directly, so nothing may follow the colon.
        const char* make;
        LumoUInt naturalType;
    } cases[] = {
        {"-size 21x10 pattern:checkerboard -type Bilevel BMP3:", LUMO_IMAGE_BINARY},
        {"-size 21x10 gradient:black-white -type Grayscale -colors 200 BMP3:", LUMO_IMAGE_GRAY},
        {"-size 21x10 gradient:red-blue -type TrueColor BMP3:", LUMO_IMAGE_BGR},
        {"-size 21x10 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel BMP:",
         LUMO_IMAGE_BGRA},
    };
    for (const Case& c : cases) {
        std::string file = path("from-im.bmp");
        ASSERT_EQ(system(("convert " + std::string(c.make) + "'" + file + "'").c_str()), 0)
            << c.make;
        // ImageMagick's own reading of the file serves as the reference, which leaves any rounding
        // it did while making the gradient out of the comparison.
        std::string rgba = run("convert '" + file + "' -depth 8 rgba:- 2>/dev/null");
        ASSERT_EQ(rgba.size(), 21u * 10 * 4) << c.make;
        ImageHolder natural, img;
        ASSERT_EQ(LumoBase_CreateImageFromFile(file.c_str(), nullptr, 0, 0, &natural.image),
                  LUMO_OK)
            << c.make;
        EXPECT_EQ(natural.info().type, c.naturalType) << c.make;
        ASSERT_EQ(
            LumoBase_CreateImageFromFile(file.c_str(), nullptr, LUMO_IMAGE_RGBA, 0, &img.image),
            LUMO_OK);
        for (LumoUInt y = 0; y < 10; ++y)
            for (LumoUInt x = 0; x < 21; ++x) {
                const uint8_t* want = reinterpret_cast<const uint8_t*>(&rgba[(y * 21 + x) * 4]);
                const uint8_t* got = img.at(x, y);
                // Alpha is compared just for the file that carries it; for the other files the
                // test is about the colours.
                bool alpha = c.naturalType == LUMO_IMAGE_BGRA;
                ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2] &&
                            (!alpha || got[3] == want[3]))
                    << c.make << " at " << x << "," << y;
            }
    }
}

}  // namespace
