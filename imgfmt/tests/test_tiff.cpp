// TIFF: pages written one by one read back one by one, the compression rules per image type,
// resolutions in both units, and what tiffinfo reads from the files.
#include <tiffio.h>

#include <string>

#include "imgfmt_test_support.h"

using namespace fmttest;

namespace {

std::string tiffinfo(const std::string& path) {
    return run_program("/usr/bin/tiffinfo", {path}).output;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(TiffPages, ThreePagesWrittenPageByPageReadBackWithTheirSizesAndDpi) {
    TempDir dir;
    std::string path = dir.file("three.tif");
    const LumoUInt widths[] = {40, 25, 60}, heights[] = {30, 50, 20}, dpis[] = {150, 200, 300};
    const LumoUInt types[] = {LUMO_IMAGE_BINARY, LUMO_IMAGE_GRAY, LUMO_IMAGE_BGR};
    std::vector<ImagePtr> pictures;
    LumoImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0u);
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(
            make_pattern(widths[i], heights[i], types[i], LUMO_ORIGIN_TOP_LEFT, dpis[i]));
        ASSERT_EQ(LumoImgFmt_SaveImageToWriter(writer, pictures.back().get(), nullptr), 0u);
    }
    ASSERT_EQ(LumoImgFmt_CloseImageWriter(writer), 0u);

    LumoImageReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader), 0u);
    LumoUInt count = 0;
    ASSERT_EQ(LumoImgFmt_GetImagePageCount(reader, &count), 0u);
    EXPECT_EQ(count, 3u);
    for (int i : {2, 0, 1}) {
        LumoImgFmtLoadInfo info{};
        LumoImage page = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadImageFromReader(reader, LumoUInt(i), &info, 0, 0, &page), 0u);
        ImagePtr held(page);
        EXPECT_EQ(info.width, widths[i]);
        EXPECT_EQ(info.height, heights[i]);
        EXPECT_EQ(info.xDpi, dpis[i]);
        EXPECT_EQ(dpi_of(page), dpis[i]);
        LumoUInt natural = types[i] == LUMO_IMAGE_BGR ? LumoUInt(LUMO_IMAGE_RGB) : types[i];
        EXPECT_EQ(info_of(page).type, natural);
        EXPECT_EQ(max_difference(page, pictures[i].get()), 0);
    }
    LumoImage none = nullptr;
    EXPECT_EQ(LumoImgFmt_LoadImageFromReader(reader, 3, nullptr, 0, 0, &none), 0x2001u);
    LumoImgFmt_CloseImageReader(reader);

    if (!program_exists("/usr/bin/tiffinfo")) GTEST_SKIP() << "tiffinfo missing";
    std::string out = tiffinfo(path);
    EXPECT_EQ(count_of(out, "TIFF Directory at offset"), 3u) << out;
    EXPECT_EQ(count_of(out, "Compression Scheme: LZW"), 3u) << out;
    EXPECT_NE(out.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << out;
    EXPECT_NE(out.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << out;
}

TEST(TiffCompression, EachImageTypeGetsACompressionItCanHold) {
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
        LumoTiffSaveInfo save{c.asked, 90, RESUNIT_CENTIMETER, 118.11f, 118.11f};
        ASSERT_EQ(LumoImgFmt_SaveTiffImage(picture.get(), &save, path.c_str()), 0u);
        LumoTiffLoadInfo info{};
        LumoImage loaded = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadTiffImage(path.c_str(), &info, c.imageType, 0, &loaded), 0u);
        ImagePtr held(loaded);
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
    LumoUInt flag = 5;
    EXPECT_EQ(LumoImgFmt_CheckTiffFile(jpg.c_str(), &flag), 11u);
    EXPECT_EQ(LumoImgFmt_CheckTiffFile(dir.file("none.tif").c_str(), &flag), 9u);
    EXPECT_EQ(flag, 5u);
    EXPECT_EQ(LumoImgFmt_CheckTiffFile(tif.c_str(), &flag), 0u);
    EXPECT_EQ(flag, 1u);
    LumoTiffReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenTiffReader(tif.c_str(), &reader), 0u);
    EXPECT_EQ(LumoImgFmt_LoadImageFromTiffReader(reader, 0, nullptr, 1, 0, nullptr), 3u);
    EXPECT_EQ(LumoImgFmt_CloseTiffWriter(reader), 0u);  // one close serves both
    EXPECT_EQ(LumoImgFmt_CloseTiffReader(nullptr), 3u);
    LumoTiffWriter writer = nullptr;
    EXPECT_EQ(LumoImgFmt_OpenTiffWriter(dir.file("no/such/folder.tif").c_str(), &writer), 4u);
}
