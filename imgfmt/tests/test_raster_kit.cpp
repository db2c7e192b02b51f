// TGA, PCX and Sun raster: the header tests, the depths each writer chooses, files made by
// another program, and headers whose sizes the file cannot hold.
#include <string>
#include <thread>

#include "imgfmt_test_support.h"
#include "raster_kit.h"

using namespace qarn::imgfmt::test;

namespace {

const char* const kConvert = "/usr/bin/convert-im6.q16";

std::vector<unsigned char> tga_header(uint8_t mapType, uint8_t imageType, uint16_t width,
                                      uint16_t height, uint8_t depth) {
    // Bytes left at zero mean no identification text, no colour map and, in the descriptor byte
    // 17, rows running from the bottom up. A test that needs a colour map fills in its fields
    // afterwards.
    std::vector<unsigned char> h(18, 0);
    // Width and height are stored low byte first: a width of 0xFFFF fills bytes 12 and 13 with
    // 0xFF, a width of 4 gives 4 and 0.
    h[1] = mapType, h[2] = imageType, h[12] = uint8_t(width), h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height), h[15] = uint8_t(height >> 8), h[16] = depth;
    return h;
}

LumoUInt load_file(const std::string& path, LumoUInt type, ImagePtr* out,
                   LumoImgFmtLoadInfo* info = nullptr) {
    LumoImage image = nullptr;
    LumoUInt rc = LumoImgFmt_LoadImage(path.c_str(), type, info, 0, 0, &image);
    // reset runs on failure too: it drops the picture held before and leaves null when the load
    // produced none, which is what the null checks rely on.
    out->reset(image);
    return rc;
}

std::string identify(const std::string& path, const char* format) {
    return run_program("/usr/bin/identify", {"-format", format, path}).output;
}

}  // namespace

TEST(RasterKitHeaders, RecognitionFollowsTheHeaderTests) {
    TempDir dir;
    // 40 filler bytes, 17 characters and the closing zero make 58 bytes. The filler is no valid
    // TGA header, so only the signature in the last 18 bytes can identify this file. The zero is
    // appended on its own because a literal's terminator would not be copied into the string.
    const std::string tagged = std::string(40, '\xEE') + "TRUEVISION-XFILE." + '\0';
    std::vector<unsigned char> footer(tagged.begin(), tagged.end());
    // Each refused entry differs from its accepted neighbour in one field: width 0 instead of 4,
    // depth 15 instead of 24, 4 bits instead of 8. PCX and Sun raster are recognised from four
    // bytes.
    struct {
        const char* name;
        std::vector<unsigned char> bytes;
        LumoUInt type;  // 0: none of the three
    } cases[] = {
        {"footer", footer, LUMO_IMGFMT_TGA},
        {"tga", tga_header(0, 2, 4, 4, 24), LUMO_IMGFMT_TGA},
        {"tga width 0", tga_header(0, 2, 0, 4, 24), 0},
        {"tga depth 15", tga_header(0, 2, 4, 4, 15), 0},
        {"pcx", {0x0A, 5, 1, 8}, LUMO_IMGFMT_PCX},
        {"pcx 4 bits", {0x0A, 5, 1, 4}, 0},
        {"ras", {0x59, 0xA6, 0x6A, 0x95}, LUMO_IMGFMT_RAS},
    };
    for (const auto& c : cases) {
        std::string path = dir.file(std::string(c.name) + ".bin");
        write_bytes(path, c.bytes);
        for (LumoUInt type : {LUMO_IMGFMT_TGA, LUMO_IMGFMT_PCX, LUMO_IMGFMT_RAS}) {
            // Every one of these files is too short to decode: a recognised one loads with 1
            // too, after its header test passed.
            ImagePtr image;
            EXPECT_EQ(load_file(path, type, &image), 1u) << c.name << " " << type;
            EXPECT_EQ(image, nullptr);
        }
        LumoUInt detected = 0;
        // The .bin extension gives no hint, so the type found can come only from the content.
        LumoUInt rc = LumoImgFmt_GetImgFmtType(path.c_str(), &detected);
        if (c.type) {
            EXPECT_EQ(rc, 0u) << c.name;
            EXPECT_EQ(detected, c.type) << c.name;
        } else {
            EXPECT_EQ(rc, 1u) << c.name;
        }
    }
    ImagePtr image;
    // A missing file answers 9, apart from the 1 of a file that is there but cannot be decoded.
    EXPECT_EQ(load_file(dir.file("missing.tga"), LUMO_IMGFMT_TGA, &image), 9u);
}

TEST(RasterKitSaves, EachFormatWritesTheDepthItHolds) {
    TempDir dir;
    // Only the path differs between the three binary saves, so the extension picks the writer. TGA
    // widens one bit to 8-bit gray, Sun raster to 24-bit colour, PCX keeps the single bit. A
    // colour PCX is written with 8-bit indexes and loads as RGB through its palette.
    struct {
        const char* name;
        LumoUInt imageType;
        // TGA keeps its depth in byte 16 and PCX in byte 3. Sun raster has a four-byte field, high
        // byte first, at 12 to 15, so the value sits in byte 15.
        size_t depthAt;  // the header byte holding the depth
        unsigned char depth;
        LumoUInt loadsAs;
    } cases[] = {
        {"binary.tga", LUMO_IMAGE_BINARY, 16, 8, LUMO_IMAGE_GRAY},
        {"binary.ras", LUMO_IMAGE_BINARY, 15, 24, LUMO_IMAGE_RGB},
        {"binary.pcx", LUMO_IMAGE_BINARY, 3, 1, LUMO_IMAGE_BINARY},
        {"colour.pcx", LUMO_IMAGE_RGB, 3, 8, LUMO_IMAGE_RGB},
    };
    for (const auto& c : cases) {
        ImagePtr picture = make_pattern(40, 30, c.imageType);
        std::string path = dir.file(c.name);
        ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, path.c_str()), 0u) << c.name;
        std::vector<unsigned char> bytes = read_bytes(path);
        // Must hold before the header bytes are indexed below.
        ASSERT_GT(bytes.size(), 128u);
        EXPECT_EQ(bytes[c.depthAt], c.depth) << c.name;
        ImagePtr back;
        ASSERT_EQ(load_file(path, 0, &back), 0u) << c.name;
        EXPECT_EQ(info_of(back.get()).type, c.loadsAs) << c.name;
        // Error diffusion keeps a colour picture close on the average; the others are exact.
        EXPECT_LE(max_difference(picture.get(), back.get()),
                  c.imageType == LUMO_IMAGE_RGB ? 160 : 0)
            << c.name;
        if (program_exists("/usr/bin/identify")) {
            EXPECT_EQ(identify(path, "%w %h"), "40 30") << c.name;
        }
    }
    // A colour PCX carries its palette after the image.
    std::vector<unsigned char> pcx = read_bytes(dir.file("colour.pcx"));
    // The palette is 256 entries of three bytes, 768 in all, with the marker 0x0C just before it:
    // the 769th byte from the end. The file was left in the folder by the loop above.
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
}

TEST(RasterKitLoads, FilesOfAnotherProgramLoadAsItsPixels) {
    if (!program_exists(kConvert)) GTEST_SKIP() << "ImageMagick missing";
    TempDir dir;
    // The odd width makes row padding matter: Sun raster pads rows to an even length, so 33 gray
    // bytes take 34 and 99 colour bytes take 100. A reader that forgot this would slant the
    // picture.
    ImagePtr picture = make_pattern(33, 21, LUMO_IMAGE_RGB);
    std::string png = dir.file("source.png");
    ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, png.c_str()), 0u);
    // The gray cases start from a gray picture, so the expected pixels are known without copying
    // the converter's own formula for turning colour into gray.
    ImagePtr gray = make_pattern(33, 21, LUMO_IMAGE_GRAY);
    std::string grayPng = dir.file("gray.png");
    ASSERT_EQ(LumoImgFmt_SaveImage(gray.get(), 0, nullptr, grayPng.c_str()), 0u);
    struct {
        std::vector<std::string> args;
        const char* out;
        bool grayOnly;
    } cases[] = {
        // This converter writes TGA rows in its own order and only tags the origin, so each
        // file names the origin its rows are in.
        {{"-orient", "TopLeft"}, "top.tga", false},
        {{"-flip", "-orient", "BottomLeft"}, "bottom.tga", false},
        {{"-orient", "TopLeft", "-compress", "RLE"}, "rle.tga", false},
        {{}, "plain.pcx", false},
        {{"-type", "TrueColor"}, "truecolour.pcx", false},
        {{}, "plain.ras", false},
        {{"-compress", "RLE"}, "rle.ras", false},
        {{"-type", "Grayscale"}, "gray.ras", true},
        {{"-orient", "TopLeft", "-type", "Grayscale"}, "gray.tga", true},
    };
    for (const auto& c : cases) {
        // The converter works through its arguments in order: the input has to come first, then
        // the options that act on it, and the output last.
        std::vector<std::string> args = {c.grayOnly ? grayPng : png};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string path = dir.file(c.out);
        args.push_back(path);
        ASSERT_EQ(run_program(kConvert, args).status, 0) << c.out;
        ImagePtr back;
        LumoImgFmtLoadInfo info{};
        ASSERT_EQ(load_file(path, 0, &back, &info), 0u) << c.out;
        EXPECT_EQ(info.width, 33u);
        EXPECT_EQ(info.height, 21u);
        // No tolerance: none of these formats or compressions loses anything, and a wrong origin
        // or channel order would show at once.
        EXPECT_EQ(max_difference(c.grayOnly ? gray.get() : picture.get(), back.get()), 0) << c.out;
    }
}

TEST(RasterKitLoads, SizesBeyondTheFileOrThePageCapAreRefusedBeforeAllocation) {
    TempDir dir;
    // Sun raster of 2^31 x 2^31 pixels, PCX of 65536 x 65536 and TGA of 65535 x 65535, each in a
    // few bytes.
    std::vector<unsigned char> ras = {0x59, 0xA6, 0x6A, 0x95, 0x80, 0, 0, 0, 0x80, 0,    0, 0,
                                      0,    0,    0,    24,   0,    0, 0, 0, 0,    0,    0, 2,
                                      0,    0,    0,    0,    0,    0, 0, 0, 0x80, 0xFF, 0};
    // PCX stores the last column and row, not the size: 0xFFFF - 0 + 1 = 65536, which would wrap
    // to 0 in 16 bits. Byte 65 asks for three planes and bytes 66 and 67 give a row length of
    // zero.
    std::vector<unsigned char> pcx(128, 0);
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 0xFF, pcx[9] = 0xFF;
    pcx[10] = 0xFF, pcx[11] = 0xFF, pcx[65] = 3, pcx[66] = 0, pcx[67] = 0;
    // One run: 0xFF repeats the next byte 63 times, far from the size the header claims.
    pcx.insert(pcx.end(), {0xFF, 0});
    // Type 10 is run-length coded true colour. The packet added below, 0xFF and four bytes, stands
    // for 128 equal pixels out of more than four thousand million.
    std::vector<unsigned char> tga = tga_header(0, 10, 0xFFFF, 0xFFFF, 32);
    tga.insert(tga.end(), {0xFF, 1, 2, 3, 4});
    struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {{"big.ras", ras}, {"big.pcx", pcx}, {"big.tga", tga}};
    // The Sun raster case overflows even 64 bits when counted in bits: 2^62 pixels of 24 bits
    // each.
    for (const auto& c : cases) {
        std::string path = dir.file(c.name);
        write_bytes(path, c.bytes);
        ImagePtr image;
        EXPECT_EQ(load_file(path, 0, &image), 1u) << c.name;
    }
    qarn::imgfmt::kit::picture pic;
    // 70000 * 70000 is 4900000000 bytes; held in 32 bits it would wrap to 605032704 and look like
    // a reasonable size.
    EXPECT_FALSE(pic.create(70000, 70000, 8));
    // Cut to 32 bits this width would be 0, so the sizes have to stay 64 bits wide up to the
    // check.
    EXPECT_FALSE(pic.create(uint64_t(1) << 32, 1, 8));
    EXPECT_TRUE(pic.create(16, 1, 1));
}

TEST(RasterKitLoads, ABlackAndWhitePaletteLoadsAsBinary) {
    TempDir dir;
    std::vector<unsigned char> tga = tga_header(1, 1, 2, 1, 8);
    tga[5] = 2, tga[7] = 24;  // two entries of 24 bits
    // Two palette entries, black then white, followed by the pixel indexes 1 and 0: white on the
    // left, black on the right. The entries have equal bytes, so the colour order plays no part.
    tga.insert(tga.end(), {0, 0, 0, 255, 255, 255, 1, 0});
    std::string path = dir.file("bw.tga");
    write_bytes(path, tga);
    ImagePtr image;
    ASSERT_EQ(load_file(path, 0, &image), 0u);
    EXPECT_EQ(info_of(image.get()).type, LUMO_IMAGE_BINARY);
    unsigned char p[4];
    LumoBase_GetImagePixel(image.get(), 0, 0, p);
    EXPECT_EQ(p[0], 255);
    LumoBase_GetImagePixel(image.get(), 1, 0, p);
    EXPECT_EQ(p[0], 0);
}
