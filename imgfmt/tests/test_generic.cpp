// The generic calls: type from a file name, detection by content (renamed files included), and
// round trips through the generic writer and reader for every image type each format holds,
// checked by other programs reading the files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "imgfmt_test_support.h"
#include "registry.h"

using namespace qarn::imgfmt::test;

namespace {

// Runs the generic calls against real files in a temporary folder and checks return codes, output
// values and pixels. Each row of the case table goes through the whole path: a pattern is written
// through a writer handle, its type is detected from the bytes, it is read back and compared, and
// an outside program then inspects it. The other tests cover the extension lookup, renamed files,
// rejected arguments, what a save carries into the file, and the probe order. Return codes are
// compared as plain numbers: 0 is success, 3 an invalid argument, 1 a type not recognised or not
// possible, 9 a missing file.
struct FormatCase {
    // Also selects the format to write, because the round trip opens the writer with format 0 and
    // leaves the choice to the file name.
    const char* extension;
    // Only the expected answer of the detection; it is not passed to the writer or reader, so a
    // wrong choice from the extension shows up as a mismatch.
    LumoUInt format;
    LumoUInt imageType;
    int tolerance;  // largest byte difference after the round trip
    // When false the round trip leaves the resolution unchecked; it does not assert that it is
    // lost.
    bool keepsDpi;
    const char* tool;  // checker program, its arguments built below
};

// Every image type each format can hold: 1-bit, gray and colour (and alpha where it exists).
const FormatCase kCases[] = {
    {".bmp", LUMO_IMGFMT_BMP, LUMO_IMAGE_BINARY, 0, true, "/usr/bin/identify"},
    {".bmp", LUMO_IMGFMT_BMP, LUMO_IMAGE_GRAY, 0, true, "/usr/bin/identify"},
    {".bmp", LUMO_IMGFMT_BMP, LUMO_IMAGE_RGB, 0, true, "/usr/bin/identify"},
    {".bmp", LUMO_IMGFMT_BMP, LUMO_IMAGE_RGBA, 0, true, "/usr/bin/identify"},
    {".jpg", LUMO_IMGFMT_JPEG, LUMO_IMAGE_GRAY, 4, true, "/usr/bin/djpeg"},
    {".jpg", LUMO_IMGFMT_JPEG, LUMO_IMAGE_RGB, 12, true, "/usr/bin/djpeg"},
    {".png", LUMO_IMGFMT_PNG, LUMO_IMAGE_BINARY, 0, true, "/usr/bin/pngcheck"},
    {".png", LUMO_IMGFMT_PNG, LUMO_IMAGE_GRAY, 0, true, "/usr/bin/pngcheck"},
    {".png", LUMO_IMGFMT_PNG, LUMO_IMAGE_RGB, 0, true, "/usr/bin/pngcheck"},
    {".png", LUMO_IMGFMT_PNG, LUMO_IMAGE_RGBA, 0, true, "/usr/bin/pngcheck"},
    {".tif", LUMO_IMGFMT_TIFF, LUMO_IMAGE_BINARY, 0, true, "/usr/bin/tiffinfo"},
    {".tif", LUMO_IMGFMT_TIFF, LUMO_IMAGE_GRAY, 0, true, "/usr/bin/tiffinfo"},
    {".tif", LUMO_IMGFMT_TIFF, LUMO_IMAGE_RGB, 0, true, "/usr/bin/tiffinfo"},
    {".tif", LUMO_IMGFMT_TIFF, LUMO_IMAGE_RGBA, 0, true, "/usr/bin/tiffinfo"},
    {".pbm", LUMO_IMGFMT_PNM, LUMO_IMAGE_BINARY, 0, false, "/usr/bin/identify"},
    {".pgm", LUMO_IMGFMT_PNM, LUMO_IMAGE_GRAY, 0, false, "/usr/bin/identify"},
    {".ppm", LUMO_IMGFMT_PNM, LUMO_IMAGE_RGB, 0, false, "/usr/bin/identify"},
    {".jp2", LUMO_IMGFMT_JP2, LUMO_IMAGE_RGB, 24, false, "/usr/bin/identify"},
    {".gif", LUMO_IMGFMT_GIF, LUMO_IMAGE_RGB, 48, false, "/usr/bin/identify"},
    {".tga", LUMO_IMGFMT_TGA, LUMO_IMAGE_GRAY, 0, false, "/usr/bin/identify"},
    {".tga", LUMO_IMGFMT_TGA, LUMO_IMAGE_RGB, 0, false, "/usr/bin/identify"},
    {".tga", LUMO_IMGFMT_TGA, LUMO_IMAGE_RGBA, 0, false, "/usr/bin/identify"},
    {".pcx", LUMO_IMGFMT_PCX, LUMO_IMAGE_BINARY, 0, true, "/usr/bin/identify"},
    {".pcx", LUMO_IMGFMT_PCX, LUMO_IMAGE_GRAY, 0, true, "/usr/bin/identify"},
    {".ras", LUMO_IMGFMT_RAS, LUMO_IMAGE_GRAY, 0, false, "/usr/bin/identify"},
    {".ras", LUMO_IMGFMT_RAS, LUMO_IMAGE_RGB, 0, false, "/usr/bin/identify"},
    {".ras", LUMO_IMGFMT_RAS, LUMO_IMAGE_RGBA, 0, false, "/usr/bin/identify"},
};

// Labels failures by extension and image type, since several rows share an extension and the line
// number alone would not tell them apart.
std::string case_name(const FormatCase& c) {
    return std::string(c.extension) + " type " + std::to_string(c.imageType);
}

// What the other program must say about a file of 37 x 23 pixels at 200 x 300 DPI.
void expect_tool_accepts(const FormatCase& c, const std::string& path) {
    // GTEST_SKIP returns from this helper only, so the loop that called it goes on with the
    // remaining rows. The macro also needs the helper to return void.
    if (!program_exists(c.tool)) GTEST_SKIP() << c.tool << " missing";
    std::string tool = c.tool;
    if (tool == "/usr/bin/identify") {
        // The format is printed once per image in the file, so comparing the whole output also
        // proves that the file holds a single image.
        RunResult r = run_program(tool, {"-format", "%w %h\n", path});
        EXPECT_EQ(r.status, 0) << case_name(c);
        EXPECT_EQ(r.output, "37 23\n") << case_name(c);
    } else if (tool == "/usr/bin/djpeg") {
        // The decoded picture arrives on standard output. Only the size in its PNM header is
        // searched for, because the pixels are lossy and are compared elsewhere.
        RunResult r = run_program(tool, {"-pnm", path});
        EXPECT_EQ(r.status, 0) << case_name(c);
        EXPECT_NE(r.output.find("37 23"), std::string::npos) << case_name(c);
    } else if (tool == "/usr/bin/pngcheck") {
        RunResult r = run_program(tool, {"-v", path});
        EXPECT_EQ(r.status, 0) << case_name(c) << r.output;
        // PNG stores pixels per metre: 200 / 0.0254 gives 7874 and 300 / 0.0254 gives 11811, both
        // rounded.
        EXPECT_NE(r.output.find("7874x11811 pixels/meter"), std::string::npos) << r.output;
    } else {
        // Reached by any tool that is not named above, so a new checker in the table needs its own
        // branch or it will be held to the TIFF wording below.
        RunResult r = run_program(tool, {path});
        EXPECT_EQ(r.status, 0) << case_name(c);
        EXPECT_NE(r.output.find("Image Width: 37 Image Length: 23"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Resolution: 200, 300 pixels/inch"), std::string::npos) << r.output;
        // Applies to every TIFF row, 1-bit images included: the generic writer is expected to use
        // LZW for all of them.
        EXPECT_NE(r.output.find("Compression Scheme: LZW"), std::string::npos) << r.output;
    }
}

}  // namespace

// The rows cover letter case, several dots in a name, a dot in a folder name and backslash paths.
// A name without an extension gives 3, while an unknown extension gives 1.
TEST(GenericTypes, TypeFromFileNameFollowsTheExtensionTable) {
    struct {
        const char* path;
        LumoUInt rc;
        LumoUInt type;
    } cases[] = {
        {"/x/a.JPEG", 0, 1},    {"/x/a.b.Tif", 0, 4}, {"/x/v1.2/scan.PPM", 0, 8},
        {"c:\\x\\p.dib", 0, 2}, {"a.jp2", 0, 12},     {"a.ras", 0, 11},
        {"noext", 3, 99},       {"a.webp", 1, 99},
    };
    for (const auto& c : cases) {
        // Reset for each row to a value that is no type, so an expected 99 proves that a failing
        // call left the output alone.
        LumoUInt type = 99;
        EXPECT_EQ(LumoImgFmt_GetImgFmtTypeFromFileName(c.path, &type), c.rc) << c.path;
        EXPECT_EQ(type, c.type) << c.path;
    }
    EXPECT_EQ(LumoImgFmt_GetImgFmtTypeFromFileName(nullptr, nullptr), 3u);
}

TEST(GenericTypes, OnlyTiffPdfOfdAndGifAreMultiPage) {
    for (LumoUInt t = 1; t <= 12; ++t) {
        // 7 is neither of the valid answers, so a call that returns success without writing its
        // output fails the comparison below.
        LumoUInt multi = 7;
        ASSERT_EQ(LumoImgFmt_IsMultiImgFmtType(t, &multi), 0u);
        EXPECT_EQ(multi, (t >= 4 && t <= 7) ? 1u : 0u) << t;
    }
    LumoUInt multi = 7;
    // 0 and 13 lie just outside the valid types 1 to 12. Both must be refused without touching the
    // output, which is why it still holds 7 at the end.
    EXPECT_EQ(LumoImgFmt_IsMultiImgFmtType(0, &multi), 3u);
    EXPECT_EQ(LumoImgFmt_IsMultiImgFmtType(13, &multi), 3u);
    EXPECT_EQ(multi, 7u);
}

TEST(GenericRoundTrip, WriterAndReaderKeepPixelsAndDpiAndOtherProgramsReadTheFile) {
    TempDir dir;
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(case_name(c));
        ImagePtr picture = make_pattern(37, 23, c.imageType, LUMO_ORIGIN_TOP_LEFT, 200);
        // Each direction keeps its own resolution.
        LumoBase_SetImageDpi(picture.get(), 200, 300);
        // The image type is part of the name so that rows with the same extension get separate
        // files.
        std::string path = dir.file("page" + std::to_string(c.imageType) + c.extension);

        LumoImageWriter writer = nullptr;
        // Format 0 means that the type follows from the file name.
        ASSERT_EQ(LumoImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0u);
        // The first value is the JPEG quality; 100 keeps the loss within the 4 and 12 allowed in
        // the table.
        LumoImgFmtSaveInfo save{100, 5, 90, 10.0f};
        ASSERT_EQ(LumoImgFmt_SaveImageToWriter(writer, picture.get(), &save), 0u);
        // A format with one page per file must refuse a second image with 1. TIFF and GIF are left
        // out because they hold several pages, and a second save would upset the page count of 1
        // expected below.
        if (c.format != LUMO_IMGFMT_TIFF && c.format != LUMO_IMGFMT_GIF) {
            EXPECT_EQ(LumoImgFmt_SaveImageToWriter(writer, picture.get(), &save), 1u);
        }
        // The refused second image must not spoil the file: closing still succeeds and everything
        // after this reads the result.
        EXPECT_EQ(LumoImgFmt_CloseImageWriter(writer), 0u);

        LumoUInt detected = 0;
        ASSERT_EQ(LumoImgFmt_GetImgFmtType(path.c_str(), &detected), 0u);
        EXPECT_EQ(detected, c.format);

        LumoImageReader reader = nullptr;
        ASSERT_EQ(LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader), 0u);
        LumoUInt pages = 0;
        EXPECT_EQ(LumoImgFmt_GetImagePageCount(reader, &pages), 0u);
        EXPECT_EQ(pages, 1u);
        LumoImgFmtLoadInfo info{};
        LumoImage loaded = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadImageFromReader(reader, 0, &info, 0, 0, &loaded), 0u);
        // Takes over the raw handle, so the image is released at the end of the iteration even
        // when a later check fails.
        ImagePtr back(loaded);
        LumoImage extra = nullptr;
        if (c.format != LUMO_IMGFMT_TIFF && c.format != LUMO_IMGFMT_GIF) {
            // Pages count from 0, so index 1 is the first one past the end of a single-page file.
            EXPECT_EQ(LumoImgFmt_LoadImageFromReader(reader, 1, nullptr, 0, 0, &extra), 3u);
        }
        EXPECT_EQ(LumoImgFmt_CloseImageReader(reader), 0u);

        EXPECT_EQ(info.width, 37u);
        EXPECT_EQ(info.height, 23u);
        EXPECT_EQ(info_of(back.get()).type, c.imageType);
        // A 32-bit BMP's fourth byte is not read back as alpha.
        bool alpha = c.imageType == LUMO_IMAGE_RGBA && c.format != LUMO_IMGFMT_BMP;
        // A tolerance of 0 demands identical bytes; only the lossy JPEG and JP2 rows and the GIF
        // row, with its reduced colours, allow a difference.
        EXPECT_LE(max_difference(picture.get(), back.get(), alpha), c.tolerance);
        if (c.keepsDpi) {
            LumoUInt y = 0;
            // The two axes were given different values on purpose: with equal ones, a swap of x
            // and y would pass. The image and the load info must agree.
            EXPECT_EQ(dpi_of(back.get(), &y), 200u);
            EXPECT_EQ(y, 300u);
            EXPECT_EQ(info.xDpi, 200u);
            EXPECT_EQ(info.yDpi, 300u);
        }
        expect_tool_accepts(c, path);
    }
}

TEST(GenericDetection, FilesAreDetectedByContentWhateverTheirName) {
    TempDir dir;
    ImagePtr colour = make_pattern(16, 8, LUMO_IMAGE_RGB);
    // The three arrays run in parallel: entry i gives the name saved under, the type that results
    // and the misleading name. The first file, for example, is a JPEG (type 1) that ends up being
    // called .png.
    const char* saved[] = {"a.jpg", "a.bmp", "a.png", "a.tif", "a.ppm"};
    const LumoUInt types[] = {1, 2, 3, 4, 8};
    const char* wrongNames[] = {"a.png", "a.tif", "a.bmp", "a.jpg", "noext"};
    for (int i = 0; i < 5; ++i) {
        std::string real = dir.file(saved[i]);
        ASSERT_EQ(LumoImgFmt_SaveImage(colour.get(), 0, nullptr, real.c_str()), 0u) << saved[i];
        // The prefix keeps a renamed file from landing on a name that another round saves under.
        std::string renamed = dir.file(std::string("renamed-") + wrongNames[i]);
        ASSERT_EQ(::rename(real.c_str(), renamed.c_str()), 0);
        LumoUInt type = 0;
        EXPECT_EQ(LumoImgFmt_GetImgFmtType(renamed.c_str(), &type), 0u) << saved[i];
        EXPECT_EQ(type, types[i]) << saved[i];
        LumoImage image = nullptr;
        EXPECT_EQ(LumoImgFmt_LoadImage(renamed.c_str(), 0, nullptr, 0, 0, &image), 0u);
        ImagePtr held(image);
        LumoImageReader reader = nullptr;
        ASSERT_EQ(LumoImgFmt_OpenImageReader(renamed.c_str(), 0, &reader), 0u);
        LumoImgFmtLoadInfo info{};
        // With no image pointer the call only fills in the info, so the size can be asked for
        // without receiving a picture.
        EXPECT_EQ(LumoImgFmt_LoadImageFromReader(reader, 0, &info, 0, 0, nullptr), 0u);
        EXPECT_EQ(info.width, 16u);
        LumoImgFmt_CloseImageReader(reader);
    }
}

TEST(GenericDetection, UnrecognisedAndMissingFilesKeepTheType) {
    TempDir dir;
    std::string text = dir.file("notes.jpg");
    write_bytes(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    // Carried through both failing calls below, so the final check for 42 covers the unrecognised
    // and the missing file alike.
    LumoUInt type = 42;
    EXPECT_EQ(LumoImgFmt_GetImgFmtType(text.c_str(), &type), 1u);
    EXPECT_EQ(LumoImgFmt_GetImgFmtType(dir.file("missing.png").c_str(), &type), 9u);
    EXPECT_EQ(type, 42u);
    LumoImage image = nullptr;
    // The .jpg ending does not help: with format 0 the content decides, so plain text is refused
    // and the handle stays null.
    EXPECT_EQ(LumoImgFmt_LoadImage(text.c_str(), 0, nullptr, 0, 0, &image), 1u);
    EXPECT_EQ(image, nullptr);
    LumoImageReader reader = nullptr;
    EXPECT_EQ(LumoImgFmt_OpenImageReader(text.c_str(), 0, &reader), 1u);
    EXPECT_EQ(reader, nullptr);
    EXPECT_EQ(LumoImgFmt_GetImgFmtType(nullptr, &type), 3u);
}

TEST(GenericCalls, ArgumentsOutsideTheirRangesGiveInvalidArgument) {
    TempDir dir;
    ImagePtr picture = make_pattern(4, 4, LUMO_IMAGE_GRAY);
    std::string path = dir.file("x.png");
    LumoImage image = nullptr;
    EXPECT_EQ(LumoImgFmt_SaveImage(picture.get(), 13, nullptr, path.c_str()), 3u);
    EXPECT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, dir.file("x").c_str()), 3u);
    // An unknown extension is an invalid argument when saving, although the plain lookup by file
    // name answers 1 for it.
    EXPECT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, dir.file("x.webp").c_str()), 3u);
    // Must stay ahead of the first successful save: it proves that the refused calls created no
    // file.
    EXPECT_TRUE(dir.entries().empty());
    ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, path.c_str()), 0u);
    // From here one argument at a time leaves its range while the file itself is valid: first the
    // format, then the fourth and fifth arguments, then a call that asks for neither info nor
    // image.
    EXPECT_EQ(LumoImgFmt_LoadImage(path.c_str(), 13, nullptr, 0, 0, &image), 3u);
    EXPECT_EQ(LumoImgFmt_LoadImage(path.c_str(), 3, nullptr, 7, 0, &image), 3u);
    EXPECT_EQ(LumoImgFmt_LoadImage(path.c_str(), 3, nullptr, 0, 3, &image), 3u);
    EXPECT_EQ(LumoImgFmt_LoadImage(path.c_str(), 3, nullptr, 2, 0, nullptr), 3u);
    LumoImgFmtLoadInfo info{};
    // Info alone is a valid request, in contrast to the call just above that wants nothing back.
    EXPECT_EQ(LumoImgFmt_LoadImage(path.c_str(), 3, &info, 0, 0, nullptr), 0u);
    EXPECT_EQ(info.bpp, 8u);
    LumoImageWriter writer = nullptr;
    EXPECT_EQ(LumoImgFmt_OpenImageWriter(path.c_str(), 13, &writer), 3u);
    EXPECT_EQ(LumoImgFmt_OpenImageWriter(dir.file("y").c_str(), 0, &writer), 3u);
    EXPECT_EQ(LumoImgFmt_SaveImageToWriter(nullptr, picture.get(), nullptr), 3u);
    EXPECT_EQ(LumoImgFmt_CloseImageWriter(nullptr), 3u);
    EXPECT_EQ(LumoImgFmt_CloseImageReader(nullptr), 3u);
    LumoUInt count = 0;
    EXPECT_EQ(LumoImgFmt_GetImagePageCount(nullptr, &count), 3u);
}

TEST(GenericCalls, JpegAndBmpThroughTheGenericSaveCarryQualityAndResolution) {
    TempDir dir;
    ImagePtr picture = make_pattern(64, 48, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, 300);
    std::string jpg = dir.file("q.jpg");
    LumoImgFmtSaveInfo save{95, 5, 80, 10.0f};
    ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), LUMO_IMGFMT_JPEG, &save, jpg.c_str()), 0u);
    if (program_exists("/usr/bin/identify")) {
        RunResult r = run_program("/usr/bin/identify", {"-format", "%Q %x %U", jpg});
        EXPECT_EQ(r.output, "95 300 PixelsPerInch");
        // Overwrites the same file without save settings; the quality read back, 80, is then the
        // default. It sits inside the tool check because only that program reports the quality.
        ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, jpg.c_str()), 0u);
        r = run_program("/usr/bin/identify", {"-format", "%Q", jpg});
        EXPECT_EQ(r.output, "80");
    }
    LumoBase_SetImageDpi(picture.get(), 200, 200);
    std::string bmp = dir.file("r.bmp");
    ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, &save, bmp.c_str()), 0u);
    std::vector<unsigned char> bytes = read_bytes(bmp);
    // Guards the fixed offsets read below, the last of which is 43.
    ASSERT_GT(bytes.size(), 46u);
    // The BMP header keeps pixels per metre as little-endian numbers, x at offset 38 and y at 42.
    // 200 DPI becomes 7874, stored as 0xC2 0x1E, so the two low bytes are enough here.
    EXPECT_EQ(bytes[38] | bytes[39] << 8, 7874);
    EXPECT_EQ(bytes[42] | bytes[43] << 8, 7874);
    LumoImgFmtLoadInfo info{};
    EXPECT_EQ(LumoImgFmt_LoadImage(bmp.c_str(), 0, &info, 0, 0, nullptr), 0u);
    // 7874 pixels per metre is 199.9996 DPI, so the reader has to round rather than cut off to
    // return 200.
    EXPECT_EQ(info.xDpi, 200u);
    EXPECT_EQ(info.bpp, 24u);
}

TEST(GenericDetection, ProbesRunInTheFixedOrder) {
    size_t count = 0;
    const qarn::imgfmt::image_format* const* formats = qarn::imgfmt::probe_order(&count);
    const LumoUInt expected[] = {LUMO_IMGFMT_JPEG, LUMO_IMGFMT_BMP, LUMO_IMGFMT_PNG,
                                 LUMO_IMGFMT_TIFF, LUMO_IMGFMT_PDF, LUMO_IMGFMT_OFD,
                                 LUMO_IMGFMT_GIF,  LUMO_IMGFMT_PNM, LUMO_IMGFMT_TGA,
                                 LUMO_IMGFMT_PCX,  LUMO_IMGFMT_RAS, LUMO_IMGFMT_JP2};
    // Has to stop the test on a mismatch, because the loop below indexes the twelve expected
    // entries by this count.
    ASSERT_EQ(count, 12u);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(formats[i]->type(), expected[i]) << i;
}
