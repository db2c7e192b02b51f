// TIFF: pages written one by one read back one by one, the compression rules per image type,
// resolutions in both units, and what tiffinfo reads from the files.
#include <tiffio.h>

#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

std::string tiffinfo(const std::string& path) {
    return run_program("/usr/bin/tiffinfo", {path}).output;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(TiffPages, ThreePagesWrittenPageByPageReadBackWithTheirSizesAndDpi) {
    TempDir dir;
    std::string path = dir.file("three.tif");
    // The arrays run in parallel, one place per page. No two pages share a size, a resolution or a
    // type, so a mixed-up page cannot pass for the right one.
    const LumoUInt widths[] = {40, 25, 60}, heights[] = {30, 50, 20}, dpis[] = {150, 200, 300};
    const LumoUInt yDpis[] = {150, 100, 600};  // the height's resolution is a value of its own
    const LumoUInt types[] = {LUMO_IMAGE_BINARY, LUMO_IMAGE_GRAY, LUMO_IMAGE_BGR};
    std::vector<ImagePtr> pictures;
    LumoImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0u);
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(
            make_pattern(widths[i], heights[i], types[i], LUMO_ORIGIN_TOP_LEFT, dpis[i]));
        // Replaces the single value given to make_pattern by one for each axis, so that swapped
        // axes show on the second and third page.
        LumoBase_SetImageDpi(pictures.back().get(), dpis[i], yDpis[i]);
        ASSERT_EQ(LumoImgFmt_SaveImageToWriter(writer, pictures.back().get(), nullptr), 0u);
    }
    ASSERT_EQ(LumoImgFmt_CloseImageWriter(writer), 0u);

    LumoImageReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader), 0u);
    LumoUInt count = 0;
    ASSERT_EQ(LumoImgFmt_GetImagePageCount(reader, &count), 0u);
    EXPECT_EQ(count, 3u);
    // Starting with the last page shows that pages can be reached in any order from one open
    // reader.
    for (int i : {2, 0, 1}) {
        LumoImgFmtLoadInfo info{};
        LumoImage page = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadImageFromReader(reader, LumoUInt(i), &info, 0, 0, &page), 0u);
        ImagePtr held(page);
        EXPECT_EQ(info.width, widths[i]);
        EXPECT_EQ(info.height, heights[i]);
        EXPECT_EQ(info.xDpi, dpis[i]);
        EXPECT_EQ(info.yDpi, yDpis[i]);
        LumoUInt y = 0;
        EXPECT_EQ(dpi_of(page, &y), dpis[i]);
        EXPECT_EQ(y, yDpis[i]);
        // Blue-first pixels are stored as RGB in the file, and nothing there records the former
        // order, so that page loads as RGB.
        LumoUInt natural = types[i] == LUMO_IMAGE_BGR ? LumoUInt(LUMO_IMAGE_RGB) : types[i];
        EXPECT_EQ(info_of(page).type, natural);
        EXPECT_EQ(max_difference(page, pictures[i].get()), 0);
    }
    LumoImage none = nullptr;
    // Page numbers start at 0, so 3 is the first number past the end.
    EXPECT_EQ(LumoImgFmt_LoadImageFromReader(reader, 3, nullptr, 0, 0, &none), 0x2001u);
    LumoImgFmt_CloseImageReader(reader);

    // Everything above has run by now, and its failures still count; only the outside reading of
    // the file is left out.
    if (!program_exists("/usr/bin/tiffinfo")) GTEST_SKIP() << "tiffinfo missing";
    std::string out = tiffinfo(path);
    EXPECT_EQ(count_of(out, "TIFF Directory at offset"), 3u) << out;
    // With no save settings each page gets LZW, the black-and-white one too.
    EXPECT_EQ(count_of(out, "Compression Scheme: LZW"), 3u) << out;
    EXPECT_NE(out.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << out;
    EXPECT_NE(out.find("Resolution: 200, 100 pixels/inch"), std::string::npos) << out;
    EXPECT_NE(out.find("Resolution: 300, 600 pixels/inch"), std::string::npos) << out;
}

TEST(TiffCompression, EachImageTypeGetsACompressionItCanHold) {
    // The asked values are TIFF's own compression numbers: 1 none, 4 Group 4 fax, 5 LZW, 7 JPEG. A
    // codec that cannot hold the image type gives way to LZW, as JPEG does for one bit and Group 4
    // for gray. JPEG stores three-channel pages as YCbCr but leaves pages with alpha in RGB. The
    // tolerance is 0 wherever the codec in use is lossless.
    struct {
        LumoUInt imageType;
        LumoUInt asked;
        const char* scheme;
        const char* photometric;
        int tolerance;
    } cases[] = {
        {LUMO_IMAGE_BINARY, 7, "Compression Scheme: LZW", "min-is-black", 0},
        {LUMO_IMAGE_BINARY, 4, "Compression Scheme: CCITT Group 4", "min-is-black", 0},
        {LUMO_IMAGE_GRAY, 4, "Compression Scheme: LZW", "min-is-black", 0},
        {LUMO_IMAGE_GRAY, 1, "Compression Scheme: None", "min-is-black", 0},
        {LUMO_IMAGE_RGB, 7, "Compression Scheme: JPEG", "YCbCr", 16},
        {LUMO_IMAGE_RGBA, 5, "Compression Scheme: LZW", "RGB color", 0},
        {LUMO_IMAGE_RGBA, 7, "Compression Scheme: JPEG", "RGB color", 16},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        ImagePtr picture = make_pattern(48, 32, c.imageType);
        std::string path = dir.file("c.tif");
        // 118.11 pixels per centimetre * 2.54 = 299.9994, which must come back as 300 dpi.
        LumoTiffSaveInfo save{c.asked, 90, RESUNIT_CENTIMETER, 118.11f, 118.11f};
        ASSERT_EQ(LumoImgFmt_SaveTiffImage(picture.get(), &save, path.c_str()), 0u);
        LumoTiffLoadInfo info{};
        LumoImage loaded = nullptr;
        // Asks for the type that was saved, so both sides of the comparison have the same
        // channels.
        ASSERT_EQ(LumoImgFmt_LoadTiffImage(path.c_str(), &info, c.imageType, 0, &loaded), 0u);
        ImagePtr held(loaded);
        // The info keeps the unit stored in the file, while the image itself carries dots per
        // inch.
        EXPECT_EQ(info.resolutionUnit, RESUNIT_CENTIMETER);
        EXPECT_EQ(dpi_of(loaded), 300u);
        EXPECT_LE(max_difference(loaded, picture.get()), c.tolerance);
        if (program_exists("/usr/bin/tiffinfo")) {
            std::string out = tiffinfo(path);
            EXPECT_NE(out.find(c.scheme), std::string::npos) << out;
            EXPECT_NE(out.find(c.photometric), std::string::npos) << out;
        }
    }
}

TEST(TiffCalls, ChecksAndArgumentsFollowTheLoadShape) {
    TempDir dir;
    ImagePtr picture = make_pattern(8, 8, LUMO_IMAGE_RGB);
    std::string jpg = dir.file("a.jpg"), tif = dir.file("a.tif");
    ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, jpg.c_str()), 0u);
    ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, tif.c_str()), 0u);
    // Neither 0 nor 1, so the check after the two failing calls can tell an untouched flag from
    // one that was written.
    LumoUInt flag = 5;
    EXPECT_EQ(LumoImgFmt_CheckTiffFile(jpg.c_str(), &flag), 11u);
    EXPECT_EQ(LumoImgFmt_CheckTiffFile(dir.file("none.tif").c_str(), &flag), 9u);
    EXPECT_EQ(flag, 5u);
    EXPECT_EQ(LumoImgFmt_CheckTiffFile(tif.c_str(), &flag), 0u);
    EXPECT_EQ(flag, 1u);
    LumoTiffReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenTiffReader(tif.c_str(), &reader), 0u);
    // The reader and the page are good, so 3 is the answer to the arguments; the page number 0 is
    // valid.
    EXPECT_EQ(LumoImgFmt_LoadImageFromTiffReader(reader, 0, nullptr, 1, 0, nullptr), 3u);
    EXPECT_EQ(LumoImgFmt_CloseTiffWriter(reader), 0u);  // one close serves both
    EXPECT_EQ(LumoImgFmt_CloseTiffReader(nullptr), 3u);
    LumoTiffWriter writer = nullptr;
    // The missing folder is reported on opening, before any page is drawn up, and not only when
    // the writer is closed.
    EXPECT_EQ(LumoImgFmt_OpenTiffWriter(dir.file("no/such/folder.tif").c_str(), &writer), 4u);
}

namespace {

uint32_t le16(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    // le16 returns an unsigned 32-bit value, so shifting the upper half by 16 cannot run into a
    // sign bit.
    return le16(b, at) | le16(b, at + 2) << 16;
}

// Shrinks the one strip's byte count of a little-endian file to the given share: the codec then
// runs out of data inside the page, as in a file cut short.
void shorten_strip(std::vector<unsigned char>& b, double share) {
    // The offsets and byte order below hold only for files marked II, low byte first.
    ASSERT_EQ(b[0], 'I');
    // Bytes 4 to 7 of the file give the offset of the first page directory, which starts with a
    // two-byte entry count.
    size_t ifd = le32(b, 4);
    for (uint32_t e = 0, n = le16(b, ifd); e < n; ++e) {
        // Entries are 12 bytes each: tag at 0, type at 2, number of values at 4, value at 8. The
        // second entry thus starts at ifd + 14.
        size_t at = ifd + 2 + 12 * e;
        if (le16(b, at) != TIFFTAG_STRIPBYTECOUNTS) continue;
        // With a single strip the count sits inside the entry itself. With several, those four
        // bytes would be an offset to a table, and the write below would damage the offset instead
        // of shortening the data.
        ASSERT_EQ(le32(b, at + 4), 1u) << "one strip";
        // The count may be stored in two bytes or in four, so both the read and the write must
        // follow the entry's type.
        bool wide = le16(b, at + 2) == TIFF_LONG;
        uint32_t count = wide ? le32(b, at + 8) : le16(b, at + 8);
        uint32_t shorter = uint32_t(count * share);
        // Written back in place, low byte first: the file keeps its length and all its offsets,
        // and only the amount of data promised to the codec shrinks. With a share of 0.6, 1000
        // becomes 600.
        for (int i = 0; i < (wide ? 4 : 2); ++i) b[at + 8 + i] = uint8_t(shorter >> (8 * i));
        return;
    }
    FAIL() << "no strip byte count";
}

// A 2 x 1 RGBA page written by libtiff itself with the given alpha kind, depth and layout.
void write_alpha_page(const std::string& path, uint16_t alphaKind, int bits, bool planar,
                      const unsigned (&pixels)[2][4]) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // One row per strip gives one strip for interleaved pages and one per plane for planar ones,
    // which the strip numbers below count on.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    const uint16_t extra[] = {alphaKind};
    // RGB accounts for three of the four samples. This tag says what the fourth is, and it is the
    // one thing that tells the two kinds of alpha apart.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    // 257 spreads 8 bits over 16 without loss: 255 * 257 = 65535 and 55 * 257 = 0x3737, whose high
    // byte is 55 again.
    const unsigned scale = bits == 16 ? 257 : 1;
    std::vector<uint16_t> wide(8);
    std::vector<unsigned char> narrow(8);
    for (int s = 0; s < 4; ++s) {
        for (int x = 0; x < 2; ++x) {
            // Interleaved pages keep a pixel's samples together, planar ones keep a channel
            // together: the alpha of pixel 0 goes to place 3 in the first and to place 6 in the
            // second.
            size_t at = planar ? size_t(s * 2 + x) : size_t(x * 4 + s);
            wide[at] = uint16_t(pixels[x][s] * scale);
            narrow[at] = uint8_t(pixels[x][s]);
        }
    }
    void* data = bits == 16 ? static_cast<void*>(wide.data()) : narrow.data();
    // Bytes in one channel of the page: two pixels of one byte, or of two bytes at 16 bits. The
    // interleaved strip holds four times that.
    const tmsize_t plane = bits == 16 ? 4 : 2;
    if (planar) {
        for (int s = 0; s < 4; ++s)
            TIFFWriteEncodedStrip(tif, uint32_t(s), static_cast<char*>(data) + s * plane, plane);
    } else {
        TIFFWriteEncodedStrip(tif, 0, data, plane * 4);
    }
    // Closing also writes the page directory; without it the file would have samples but no page.
    TIFFClose(tif);
}

std::vector<unsigned> rgba_pixel(LumoImage image, LumoUInt x, LumoUInt y) {
    unsigned char p[4];
    EXPECT_EQ(LumoBase_GetImagePixel(image, x, y, p), 0u);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

// A page whose codec runs out of data is refused, not handed out with made-up rows; libtiff
// reports some of these (JPEG data, fax data) as warnings only.
TEST(TiffDamage, PagesWhoseDataEndsEarlyAreRefused) {
    struct {
        LumoUInt imageType;
        LumoUInt compression;
        const char* name;
    } cases[] = {
        {LUMO_IMAGE_RGB, COMPRESSION_JPEG, "JPEG"},
        {LUMO_IMAGE_BINARY, COMPRESSION_CCITTFAX4, "G4"},
        {LUMO_IMAGE_GRAY, COMPRESSION_LZW, "LZW"},
        {LUMO_IMAGE_GRAY, COMPRESSION_ADOBE_DEFLATE, "Deflate"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Large enough that the codec is still in the middle of the page when the shortened data
        // ends.
        ImagePtr picture = make_pattern(300, 200, c.imageType);
        std::string path = dir.file("d.tif");
        LumoTiffSaveInfo save{c.compression, 90, RESUNIT_INCH, 200.0f, 200.0f};
        ASSERT_EQ(LumoImgFmt_SaveTiffImage(picture.get(), &save, path.c_str()), 0u);
        LumoImage image = nullptr;
        // The undamaged file must load first, so that the refusal further down can be put down to
        // the shortened strip alone.
        ASSERT_EQ(LumoImgFmt_LoadTiffImage(path.c_str(), nullptr, 0, 0, &image), 0u);
        LumoBase_DestroyImage(image);
        // Back to null after the destroy, so the checks below show that a refused load hands out
        // nothing.
        image = nullptr;
        std::vector<unsigned char> bytes = read_bytes(path);
        shorten_strip(bytes, 0.6);
        write_bytes(path, bytes);
        EXPECT_EQ(LumoImgFmt_LoadTiffImage(path.c_str(), nullptr, 0, 0, &image), 0x2001u);
        EXPECT_EQ(image, nullptr);
        LumoImageReader reader = nullptr;
        // Opening succeeds because the directory is intact; the damage comes to light only when
        // the page is decoded.
        ASSERT_EQ(LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader), 0u);
        EXPECT_NE(LumoImgFmt_LoadImageFromReader(reader, 0, nullptr, 0, 0, &image), 0u);
        EXPECT_EQ(image, nullptr);
        LumoImgFmt_CloseImageReader(reader);
    }
}

// Unassociated alpha comes back with its colours as stored, whatever the depth and layout;
// associated alpha stays as it is too.
TEST(TiffAlpha, UnassociatedAlphaKeepsItsColours) {
    const unsigned pixels[2][4] = {{55, 47, 44, 36}, {200, 100, 50, 255}};
    // The first pixel multiplied by its alpha: 55 * 36 / 255 = 7.8, 47 gives 6.6 and 44 gives 6.2,
    // rounded to 8, 7 and 6. The opaque pixel stays the same.
    const unsigned premultiplied[2][4] = {{8, 7, 6, 36}, {200, 100, 50, 255}};
    struct {
        uint16_t alpha;
        int bits;
        bool planar;
    } cases[] = {
        {EXTRASAMPLE_UNASSALPHA, 8, false}, {EXTRASAMPLE_UNASSALPHA, 16, false},
        {EXTRASAMPLE_UNASSALPHA, 8, true},  {EXTRASAMPLE_UNASSALPHA, 16, true},
        {EXTRASAMPLE_ASSOCALPHA, 8, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + "/" + std::to_string(c.bits) +
                     (c.planar ? "/planar" : ""));
        std::string path = dir.file("a.tif");
        const auto& stored = c.alpha == EXTRASAMPLE_ASSOCALPHA ? premultiplied : pixels;
        write_alpha_page(path, c.alpha, c.bits, c.planar, stored);
        LumoImage image = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadTiffImage(path.c_str(), nullptr, 0, 0, &image), 0u);
        ImagePtr held(image);
        EXPECT_EQ(info_of(image).type, LumoUInt(LUMO_IMAGE_RGBA));
        // A loader that multiplied by alpha and divided again would be caught here: 8 * 255 / 36
        // is 57, not the 55 that was stored.
        for (LumoUInt x = 0; x < 2; ++x)
            EXPECT_EQ(rgba_pixel(image, x, 0), std::vector<unsigned>(stored[x], stored[x] + 4));
    }
    const std::string convert = "/usr/bin/convert";
    if (!program_exists(convert)) GTEST_SKIP() << "ImageMagick missing";
    std::string theirs = dir.file("im.tif");
    // The alpha 0.1411765 is 36 / 255, the same value as in the pages written above.
    ASSERT_EQ(run_program(convert, {"-size", "2x2", "xc:rgba(55,47,44,0.1411765)", "-depth", "8",
                                    "-compress", "lzw", theirs})
                  .status,
              0);
    LumoImage image = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadTiffImage(theirs.c_str(), nullptr, 0, 0, &image), 0u);
    ImagePtr held(image);
    EXPECT_EQ(rgba_pixel(image, 1, 1), (std::vector<unsigned>{55, 47, 44, 36}));
}

// Pages with alpha are written with their extra sample named, so other readers know it for
// unassociated alpha: tiffinfo and ImageMagick read them without a warning.
TEST(TiffAlpha, AlphaPagesAreWrittenAsUnassociatedAlpha) {
    TempDir dir;
    for (LumoUInt type : {LUMO_IMAGE_RGBA, LUMO_IMAGE_BGRA}) {
        SCOPED_TRACE(type);
        ImagePtr picture = make_pattern(24, 16, type);
        std::string path = dir.file("alpha.tif");
        ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, path.c_str()), 0u);
        LumoImage image = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadTiffImage(path.c_str(), nullptr, 0, 0, &image), 0u);
        ImagePtr held(image);
        EXPECT_EQ(max_difference(image, picture.get(), true), 0);
        if (program_exists("/usr/bin/tiffinfo")) {
            RunResult info = run_program("/usr/bin/tiffinfo", {path}, true);
            EXPECT_EQ(info.status, 0);
            EXPECT_NE(info.output.find("Extra Samples: 1<unassoc-alpha>"), std::string::npos)
                << info.output;
            // Leaving out the first letter finds both "Warning" and "warning".
            EXPECT_EQ(info.output.find("arning"), std::string::npos) << info.output;
        }
        if (program_exists("/usr/bin/identify")) {
            RunResult identify = run_program("/usr/bin/identify", {"-verbose", path}, true);
            EXPECT_EQ(identify.status, 0);
            EXPECT_EQ(identify.output.find("arning"), std::string::npos) << identify.output;
            EXPECT_NE(identify.output.find("Alpha"), std::string::npos);
        }
    }
}

// Pages read in turn, then back and forth, each the page asked for.
TEST(TiffPages, PagesReadInTurnAndOutOfTurnAreThePagesAsked) {
    TempDir dir;
    std::string path = dir.file("many.tif");
    std::vector<ImagePtr> pictures;
    LumoImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0u);
    for (LumoUInt i = 0; i < 7; ++i) {
        // Sizes run from 10 x 20 to 16 x 14 and the types alternate, so any page handed out in
        // place of another differs in size.
        pictures.push_back(make_pattern(10 + i, 20 - i, i % 2 ? LUMO_IMAGE_GRAY : LUMO_IMAGE_RGB));
        ASSERT_EQ(LumoImgFmt_SaveImageToWriter(writer, pictures.back().get(), nullptr), 0u);
    }
    ASSERT_EQ(LumoImgFmt_CloseImageWriter(writer), 0u);
    LumoImageReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader), 0u);
    // The numbers go through the file in turn, ask for the last page twice, then jump back and
    // forward, so a reader that only knew how to step to the next page would fail.
    for (LumoUInt i : {0, 1, 2, 3, 4, 5, 6, 6, 2, 3, 0, 1, 5}) {
        LumoImage page = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadImageFromReader(reader, i, nullptr, 0, 0, &page), 0u) << i;
        ImagePtr held(page);
        EXPECT_EQ(max_difference(page, pictures[i].get()), 0) << i;
    }
    LumoImage none = nullptr;
    EXPECT_NE(LumoImgFmt_LoadImageFromReader(reader, 7, nullptr, 0, 0, &none), 0u);
    LumoImage again = nullptr;
    // A refused page number must leave the reader usable: page 4 has to load afterwards as if
    // nothing had happened.
    EXPECT_EQ(LumoImgFmt_LoadImageFromReader(reader, 4, nullptr, 0, 0, &again), 0u);
    ImagePtr held(again);
    EXPECT_EQ(max_difference(again, pictures[4].get()), 0);
    LumoImgFmt_CloseImageReader(reader);
}

// Black-and-white pages as ImageMagick writes them (white as zero, fax and other codecs) read as
// ImageMagick itself reads them.
TEST(TiffPages, BlackAndWhitePagesOfOtherWritersReadAsTheyMeantThem) {
    const std::string convert = "/usr/bin/convert";
    if (!program_exists(convert)) GTEST_SKIP() << "ImageMagick missing";
    TempDir dir;
    // The second word is the meaning of a zero bit. LZW and uncompressed pages come in both kinds,
    // so a reader that assumed one of them would return a negative.
    const char* cases[][2] = {{"group4", "min-is-white"}, {"fax", "min-is-white"},
                              {"lzw", "min-is-white"},    {"lzw", "min-is-black"},
                              {"none", "min-is-white"},   {"none", "min-is-black"}};
    for (const auto& c : cases) {
        const std::string name = std::string(c[0]) + "-" + c[1];
        SCOPED_TRACE(name);
        std::string tif = dir.file(name + ".tif");
        std::string pbm = dir.file(name + ".pbm");
        // The fixed seed makes the plasma picture the same for all cases. 67 pixels need 9 bytes a
        // row with 5 bits left over, so padding that leaked into the picture would show.
        ASSERT_EQ(run_program(convert, {"-seed", "5", "-size", "67x41", "plasma:", "-type",
                                        "bilevel", "-depth", "1", "-compress", c[0], "-define",
                                        std::string("quantum:polarity=") + c[1], tif})
                      .status,
                  0);
        // Makes sure that the converter really wrote the polarity asked for; otherwise the case
        // would pass without testing it.
        ASSERT_NE(run_program("/usr/bin/tiffinfo", {tif}).output.find(c[1]), std::string::npos);
        // The converter's own reading of its file, turned into a PBM, is the reference for the
        // comparison below.
        ASSERT_EQ(run_program(convert, {tif, pbm}).status, 0);
        LumoImage ours = nullptr, theirs = nullptr;
        LumoTiffLoadInfo info{};
        ASSERT_EQ(LumoImgFmt_LoadTiffImage(tif.c_str(), &info, 0, 0, &ours), 0u);
        ImagePtr heldOurs(ours);
        EXPECT_EQ(info.bitsPerSample, 1u);
        EXPECT_EQ(info_of(ours).type, LumoUInt(LUMO_IMAGE_BINARY));
        ASSERT_EQ(LumoImgFmt_LoadImage(pbm.c_str(), 0, nullptr, 0, 0, &theirs), 0u);
        ImagePtr heldTheirs(theirs);
        EXPECT_EQ(max_difference(ours, theirs), 0);
        LumoImage asGray = nullptr;
        // The polarity has to be applied on the way to gray as well, so the gray picture is held
        // against the same reference.
        ASSERT_EQ(LumoImgFmt_LoadTiffImage(tif.c_str(), nullptr, LUMO_IMAGE_GRAY, 2, &asGray), 0u);
        ImagePtr heldGray(asGray);
        EXPECT_EQ(max_difference(asGray, theirs), 0);
    }
}
