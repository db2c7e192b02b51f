// PNG through libpng (bit depths, palettes, transparency, pHYs) and the PNM formats in their
// plain and raw forms.
#include <png.h>

#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// A PNG written straight with libpng, so that the reader meets layouts the writer never makes.
void write_png(const std::string& path, int width, int height, int depth, int colourType,
               const std::vector<unsigned char>& rows, const std::vector<png_color>& palette = {},
               const std::vector<unsigned char>& alphas = {}, bool phys = false) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this helper only; the calling test goes on and meets whatever
    // the path holds.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS are set only when given, and before png_write_info, which writes them ahead of
    // the pixels. tRNS may hold fewer entries than the palette; libpng's readers take the missing
    // ones as opaque.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    // 11811 pixels per metre is 300 dpi: 11811 * 0.0254 = 299.9994.
    if (phys) png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The row length comes from the data, not from depth and width, so rows must hold exactly
    // height packed rows. Two 16-bit gray pixels a row: 8 bytes / 2 rows = 4. Two 1-bit pixels a
    // row still take a whole byte: 2 / 2 = 1.
    size_t rowBytes = rows.size() / size_t(height);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<unsigned char*>(rows.data() + rowBytes * size_t(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The order is red, green, blue, alpha whatever the image's own layout, so one expected vector
// serves gray, palette and colour files. For the types without alpha the tests here expect 0 in
// the last place.
std::vector<unsigned char> rgba_at(LumoImage image, LumoUInt x, LumoUInt y) {
    unsigned char p[4];
    LumoBase_GetImagePixel(image, x, y, p);
    return {p[0], p[1], p[2], p[3]};
}

std::string file_text(const std::string& path) {
    std::vector<unsigned char> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST(PngFiles, LayoutsLoadAsTheirNaturalTypes) {
    TempDir dir;
    std::string path = dir.file("p.png");
    std::vector<png_color> two = {{255, 0, 0}, {0, 0, 255}};
    // Samples are packed from the high bit down: 0x80 holds 1 then 0, so the 1-bit gray file
    // starts white, while 0x40 holds 0 then 1, so the 1-bit palette file starts with entry 0, red.
    // A palette loads as RGB even at one bit, and as RGBA once tRNS is there: index 1 then brings
    // its alpha of 10. The 16-bit sample 0x8000 comes down to 128.
    struct {
        int depth, colourType;
        std::vector<unsigned char> rows;
        std::vector<png_color> palette;
        std::vector<unsigned char> alphas;
        LumoUInt type;
        std::vector<unsigned char> first;  // the pixel at (0, 0) as red, green, blue, alpha
    } cases[] = {
        {1, PNG_COLOR_TYPE_GRAY, {0x80, 0x40}, {}, {}, LUMO_IMAGE_BINARY, {255, 255, 255, 0}},
        {1, PNG_COLOR_TYPE_PALETTE, {0x40, 0x80}, two, {}, LUMO_IMAGE_RGB, {255, 0, 0, 0}},
        {8, PNG_COLOR_TYPE_PALETTE, {1, 0, 0, 1}, two, {}, LUMO_IMAGE_RGB, {0, 0, 255, 0}},
        {8, PNG_COLOR_TYPE_PALETTE, {1, 0, 0, 1}, two, {255, 10}, LUMO_IMAGE_RGBA, {0, 0, 255, 10}},
        {16,
         PNG_COLOR_TYPE_GRAY,
         {0x80, 0x00, 0, 0, 0, 0, 0, 0},
         {},
         {},
         LUMO_IMAGE_GRAY,
         {128, 128, 128, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + "/" + std::to_string(c.colourType));
        write_png(path, c.depth == 16 ? 2 : 2, 2, c.depth, c.colourType, c.rows, c.palette,
                  c.alphas);
        LumoImage image = nullptr;
        LumoPngLoadInfo info{};
        ASSERT_EQ(LumoImgFmt_LoadPngImage(path.c_str(), &info, 0, 0, &image), 0u);
        ImagePtr held(image);
        // The info describes the file and not the loaded picture: the 16-bit case reports 16
        // although its image is plain gray.
        EXPECT_EQ(info.bitDepth, c.depth);
        // None of these files has a pHYs chunk, so the unit stays 0 and the image gets the
        // fallback of 96 dpi.
        EXPECT_EQ(info.physUnit, 0);
        EXPECT_EQ(dpi_of(image), 96u);
        EXPECT_EQ(info_of(image).type, c.type);
        EXPECT_EQ(rgba_at(image, 0, 0), c.first);
    }
    // The 1-bit palette file: index 0 then 1 on the first row, 1 then 0 on the second.
    write_png(path, 2, 2, 1, PNG_COLOR_TYPE_PALETTE, {0x40, 0x80}, two);
    LumoImage image = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadPngImage(path.c_str(), nullptr, 0, 0, &image), 0u);
    // The loop looks at (0, 0) alone. These three pixels would show a wrong bit order or a second
    // row read from the first row's byte.
    EXPECT_EQ(rgba_at(image, 1, 0), (std::vector<unsigned char>{0, 0, 255, 0}));
    EXPECT_EQ(rgba_at(image, 0, 1), (std::vector<unsigned char>{0, 0, 255, 0}));
    EXPECT_EQ(rgba_at(image, 1, 1), (std::vector<unsigned char>{255, 0, 0, 0}));
    LumoBase_DestroyImage(image);
}

TEST(PngFiles, PhysChunkAndSaveLayout) {
    TempDir dir;
    std::string path = dir.file("r.png");
    write_png(path, 1, 1, 8, PNG_COLOR_TYPE_GRAY, {7}, {}, {}, true);
    LumoImage image = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadPngImage(path.c_str(), nullptr, 0, 0, &image), 0u);
    // The conversion has to round: 299.9994 cut down to a whole number would give 299.
    EXPECT_EQ(dpi_of(image), 300u);
    // The same raw handle takes every load in this test, so each picture is destroyed before the
    // next load overwrites the handle.
    LumoBase_DestroyImage(image);
    EXPECT_EQ(LumoImgFmt_LoadPngImage(path.c_str(), nullptr, 0, 1, nullptr), 3u);

    ImagePtr bgr = make_pattern(10, 10, LUMO_IMAGE_BGR);
    ImagePtr binary = make_pattern(10, 10, LUMO_IMAGE_BINARY);
    LumoPngLoadInfo info{};
    ASSERT_EQ(LumoImgFmt_SavePngImage(bgr.get(), nullptr, path.c_str()), 0u);
    ASSERT_EQ(LumoImgFmt_LoadPngImage(path.c_str(), &info, 0, 0, &image), 0u);
    // PNG has no blue-first layout, so a BGR picture is stored as RGB. The comparison below goes
    // by colour, not by byte position, and so must still find no difference.
    EXPECT_EQ(info.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(info.physUnit, 1);
    // Without save settings the file still gets a pHYs chunk, in pixels per metre: 200 dpi /
    // 0.0254 = 7874.02, stored as 7874.
    EXPECT_EQ(info.xPixelsPerUnit, 7874u);
    EXPECT_EQ(max_difference(image, bgr.get()), 0);
    LumoBase_DestroyImage(image);
    ASSERT_EQ(LumoImgFmt_SavePngImage(binary.get(), nullptr, path.c_str()), 0u);
    // info still holds the RGB file's values here, so the checks that follow also show that a load
    // overwrites them.
    ASSERT_EQ(LumoImgFmt_LoadPngImage(path.c_str(), &info, 0, 0, &image), 0u);
    EXPECT_EQ(info.bitDepth, 1);
    EXPECT_EQ(info.colorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(max_difference(image, binary.get()), 0);
    LumoBase_DestroyImage(image);

    std::string shortFile = dir.file("s.png");
    write_bytes(shortFile, {0x89, 'P', 'N'});
    // Three bytes cannot hold the eight-byte PNG signature, which gives 1; ten bytes with another
    // signature give 11. The null image pointer does not hide either answer, so the file is judged
    // first.
    EXPECT_EQ(LumoImgFmt_LoadPngImage(shortFile.c_str(), nullptr, 0, 0, nullptr), 1u);
    write_bytes(shortFile, {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
    EXPECT_EQ(LumoImgFmt_LoadPngImage(shortFile.c_str(), nullptr, 0, 0, nullptr), 11u);
}

TEST(PnmFiles, HeadersAndSamples) {
    TempDir dir;
    std::string path = dir.file("t.pnm");
    // Code 11 covers an unknown magic, a maximum of 65535, a sample above the maximum (300 over
    // 255), a zero width, a letter among the digits and missing data: P4 at 8 x 2 needs two bytes
    // and has one. In "12 #x" the comment swallows the place of the second sample. A comment after
    // the magic and a last sample without a line end are both accepted.
    struct {
        std::string text;
        LumoUInt rc;
    } cases[] = {
        {"P7\n1 1\n255\n", 11},           {"P5\n1 1\n65535\n\x01\x02", 11},
        {"P5 # comment\n2 1 255\nab", 0}, {"P2\n2 1\n255\n12 300\n", 11},
        {"P2\n2 1\n255\n12 #x\n", 11},    {"P3\n1 1\n255\n1 2 3", 0},
        {"P6\n0 1\n255\n", 11},           {"P4\n8 2\n\xff", 11},
        {"P1\n3 1\n1 x 0\n", 11},
    };
    for (auto& c : cases) {
        write_bytes(path, std::vector<unsigned char>(c.text.begin(), c.text.end()));
        // Set back to null for each case, so that a refused file cannot leave the handle destroyed
        // in the round before.
        LumoImage image = nullptr;
        EXPECT_EQ(LumoImgFmt_LoadPnmImage(path.c_str(), nullptr, 0, 0, &image), c.rc) << c.text;
        LumoBase_DestroyImage(image);
    }
    // 640 x 480 raw pixel map with single spaces in the header.
    std::string header = "P6 640 480 255\n";
    std::vector<unsigned char> big(header.begin(), header.end());
    // The raster is 640 * 480 * 3 = 921600 bytes. The fill value 9 is also the tab character, so a
    // reader that skipped more than the one whitespace byte after 255 would eat samples and run
    // short.
    big.resize(big.size() + 640 * 480 * 3, 9);
    write_bytes(path, big);
    LumoImage image = nullptr;
    LumoPnmLoadInfo info{};
    ASSERT_EQ(LumoImgFmt_LoadPnmImage(path.c_str(), &info, 0, 0, &image), 0u);
    EXPECT_EQ(info.subType, 6u);
    EXPECT_EQ(info_of(image).width, 640u);
    EXPECT_EQ(info_of(image).type, LumoUInt(LUMO_IMAGE_RGB));
    LumoBase_DestroyImage(image);
}

TEST(PnmFiles, PlainBitmapsReadAndWriteBlackAsOne) {
    TempDir dir;
    std::string path = dir.file("b.pbm");
    write_bytes(path, {'P', '1', '\n', '2', ' ', '1', '\n', '1', ' ', '0', '\n'});
    LumoImage image = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadPnmImage(path.c_str(), nullptr, 0, 0, &image), 0u);
    EXPECT_EQ(rgba_at(image, 0, 0)[0], 0);
    EXPECT_EQ(rgba_at(image, 1, 0)[0], 255);
    // Sub-type 1 asks for the plain bitmap, P1.
    LumoUInt plain = 1;
    std::string out = dir.file("o.pbm");
    ASSERT_EQ(LumoImgFmt_SavePnmImage(image, &plain, out.c_str()), 0u);
    // The sample 1 became a black pixel on loading and must turn back into 1. The writer puts
    // width and height on lines of their own, unlike the file read above, so the whole text is
    // compared, not only the samples.
    EXPECT_EQ(file_text(out), "P1\n2\n1\n1 0\n");
    LumoBase_DestroyImage(image);

    // A row of 100 samples needs at least 199 characters with its separators, so the writer is
    // forced to break lines inside a row to stay within the 70 characters the plain formats allow.
    ImagePtr wide = make_pattern(100, 2, LUMO_IMAGE_GRAY);
    LumoUInt plainGray = 3;
    ASSERT_EQ(LumoImgFmt_SavePnmImage(wide.get(), &plainGray, out.c_str()), 0u);
    std::string text = file_text(out);
    size_t start = 0, longest = 0;
    // start moves to just past each line feed, and the next search begins there, so lf - start is
    // the line's length without its line feed.
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        longest = std::max(longest, lf - start);
        start = lf + 1;
    }
    EXPECT_LE(longest, 70u);
    // Reading the file back shows that the breaks inside rows neither split a number nor lose one.
    ASSERT_EQ(LumoImgFmt_LoadPnmImage(out.c_str(), nullptr, 0, 0, &image), 0u);
    EXPECT_EQ(max_difference(image, wide.get()), 0);
    LumoBase_DestroyImage(image);
}

// A plain bitmap's samples are single digits: separators between them are optional.
TEST(PnmFiles, PlainBitmapDigitsNeedNoSeparators) {
    TempDir dir;
    std::string path = dir.file("d.pbm");
    // The accepted texts all carry the digits 0 1 0 1 1 1 0 0, so one table of black pixels serves
    // them all. The comment in the third stands between two samples of the second row.
    struct {
        std::string text;
        LumoUInt rc;
    } cases[] = {
        {"P1\n4 2\n0101\n1100\n", 0},
        {"P1\n4 2\n01011100", 0},
        {"P1\n4 2\n0 1 01\n1 # a comment\n100", 0},
        {"P1\n4 2\n0101\n110", 11},     // a sample missing
        {"P1\n4 2\n0102\n1100\n", 11},  // 2 is no bitmap sample
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_bytes(path, std::vector<unsigned char>(c.text.begin(), c.text.end()));
        LumoImage image = nullptr;
        // ASSERT, because the pixel reads below need a picture that really loaded.
        ASSERT_EQ(LumoImgFmt_LoadPnmImage(path.c_str(), nullptr, 0, 0, &image), c.rc);
        if (c.rc) continue;
        ImagePtr held(image);
        const int black[2][4] = {{0, 1, 0, 1}, {1, 1, 0, 0}};
        for (LumoUInt y = 0; y < 2; ++y)
            for (LumoUInt x = 0; x < 4; ++x)
                EXPECT_EQ(rgba_at(image, x, y)[0], black[y][x] ? 0 : 255) << x << "," << y;
    }
}

TEST(PnmFiles, SubTypeFromImageTypeAndExtension) {
    TempDir dir;
    ImagePtr gray = make_pattern(3, 2, LUMO_IMAGE_GRAY);
    // A gray picture follows the extension where that names a format: .ppm makes it P6, .PBM makes
    // it P4 whatever the letter case. The .pnm extension leaves the choice to the image type,
    // which gives P5.
    struct {
        const char* name;
        const char* magic;
    } cases[] = {{"a.ppm", "P6"}, {"a.pgm", "P5"}, {"a.pnm", "P5"}, {"a.PBM", "P4"}};
    for (auto& c : cases) {
        std::string path = dir.file(c.name);
        ASSERT_EQ(LumoImgFmt_SavePnmImage(gray.get(), nullptr, path.c_str()), 0u);
        EXPECT_EQ(file_text(path).substr(0, 2), c.magic) << c.name;
    }
    LumoUInt sub = 0;
    EXPECT_EQ(LumoImgFmt_GetPnmTypeFromFileName("x.PBM", &sub), 0u);
    // Sub-type numbers are not the digits of the magic: .PBM stands for 2, while the file saved
    // under that extension above starts with P4.
    EXPECT_EQ(sub, 2u);
    // An extension of another format gives 1, a name with no extension at all gives 3.
    EXPECT_EQ(LumoImgFmt_GetPnmTypeFromFileName("x.png", &sub), 1u);
    EXPECT_EQ(LumoImgFmt_GetPnmTypeFromFileName("x", &sub), 3u);
    // 7 is no sub-type, so the save is refused with 3 although the extension alone would have been
    // enough.
    LumoUInt bad = 7;
    EXPECT_EQ(LumoImgFmt_SavePnmImage(gray.get(), &bad, dir.file("z.ppm").c_str()), 3u);
    LumoUInt flag = 0;
    std::string text = dir.file("t.txt");
    write_bytes(text, {'P', '7'});
    EXPECT_EQ(LumoImgFmt_CheckPnmFile(text.c_str(), &flag), 11u);
    EXPECT_EQ(flag, 0u);
}
