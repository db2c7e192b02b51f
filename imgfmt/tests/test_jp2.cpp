// JPEG 2000: lossless round trips, the components written, files of another program (16-bit
// samples included) and files that are no JP2.
#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// Saves pictures as JPEG 2000 and loads them back unchanged, then tries files made by ImageMagick.
// The named build works with 16 bits per channel, which the deep sample file needs. The tests
// share only this path, and the second one is skipped where the program is absent.
const char* const kConvert = "/usr/bin/convert-im6.q16";

}  // namespace

TEST(Jp2Files, RateOneKeepsEveryPixelAndTheRegionOfInterest) {
    TempDir dir;
    // Two of these types change on the way: BGRA returns as RGB without its alpha, and binary
    // returns as gray.
    for (LumoUInt type : {LUMO_IMAGE_GRAY, LUMO_IMAGE_RGB, LUMO_IMAGE_BGRA, LUMO_IMAGE_BINARY}) {
        ImagePtr picture = make_pattern(40, 36, type);
        // Set before saving to show that the region does not limit what is written: the file still
        // has the full width of 40.
        LumoImageRoi roi{2, 2, 10, 10};
        LumoBase_SetImageROI(picture.get(), &roi);
        std::string path = dir.file("p" + std::to_string(type) + ".jp2");
        LumoJp2SaveInfo save{1.0f, 0, 0};
        ASSERT_EQ(LumoImgFmt_SaveJp2Image(picture.get(), &save, path.c_str()), 0u) << type;
        LumoImageRoi after{};
        LumoBase_GetImageROI(picture.get(), &after);
        EXPECT_EQ(after.right, 10u);
        // Cleared so that the comparison below covers the whole picture.
        LumoBase_ResetImageROI(picture.get());
        LumoJp2LoadInfo info{};
        LumoImage image = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadJp2Image(path.c_str(), &info, 0, 0, &image), 0u) << type;
        ImagePtr back(image);
        const bool gray = type == LUMO_IMAGE_GRAY || type == LUMO_IMAGE_BINARY;
        EXPECT_EQ(info.components, gray ? 1u : 3u);
        EXPECT_EQ(info.width, 40u);
        EXPECT_EQ(info_of(back.get()).type, gray ? LUMO_IMAGE_GRAY : LUMO_IMAGE_RGB);
        EXPECT_EQ(max_difference(picture.get(), back.get()), 0) << type;
        EXPECT_EQ(dpi_of(back.get()), 0u);
    }
}

TEST(Jp2Files, FilesOfAnotherProgramLoad) {
    if (!program_exists(kConvert)) GTEST_SKIP() << "ImageMagick missing";
    TempDir dir;
    std::string white = dir.file("white16.jp2");
    ASSERT_EQ(run_program(kConvert, {"-size", "40x40", "xc:white", "-depth", "16", white}).status,
              0);
    LumoImage image = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadImage(white.c_str(), 0, nullptr, 0, 0, &image), 0u);
    ImagePtr back(image);
    unsigned char p[4];
    LumoBase_GetImagePixel(back.get(), 20, 20, p);
    // Full white in 16 bits, 65535, has to arrive as full white in 8 bits.
    EXPECT_EQ(p[0], 255);
    // A bare codestream is no JP2 file.
    std::string bare = dir.file("bare.j2k");
    ASSERT_EQ(run_program(kConvert, {"-size", "40x40", "xc:red", bare}).status, 0);
    LumoUInt found = 0;
    // A readable file of another kind gives 1, a missing one 9; found stays 0 in both cases.
    EXPECT_EQ(LumoImgFmt_CheckJp2File(bare.c_str(), &found), 1u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(LumoImgFmt_CheckJp2File(dir.file("missing.jp2").c_str(), &found), 9u);
}
