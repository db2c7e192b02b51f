// JPEG loads and saves to files and buffers: natural types, densities, region of interest,
// argument rules and errors.
#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// Patches the JFIF density of a file written by the library.
void set_density(std::vector<unsigned char>& jpeg, unsigned char unit, unsigned density) {
    // The ASSERT macros return from the enclosing function, which is why the helper returns void.
    // A failure here leaves the helper only, and the calling test runs on with the bytes
    // unpatched.
    ASSERT_GT(jpeg.size(), 20u);
    // In a JFIF file the start marker, the APP0 marker and the segment length take two bytes each,
    // so the identifier starts at byte 6. After its five bytes and two version bytes comes the
    // unit at 13, then the two densities at 14 and 16.
    ASSERT_EQ(jpeg[6], 'J');
    jpeg[13] = unit;
    // Densities are stored high byte first: 300 is 0x012C and goes in as 0x01, 0x2C. Both
    // directions get the same value.
    jpeg[14] = uint8_t(density >> 8), jpeg[15] = uint8_t(density);
    jpeg[16] = uint8_t(density >> 8), jpeg[17] = uint8_t(density);
}

}  // namespace

// Type 0 asks for the file's natural type, gray for one component and RGB for three. Any other
// value asks for a conversion while loading.
TEST(JpegFiles, NaturalTypesAndConversions) {
    TempDir dir;
    ImagePtr gray = make_pattern(40, 30, LUMO_IMAGE_GRAY);
    ImagePtr colour = make_pattern(40, 30, LUMO_IMAGE_RGB);
    std::string g = dir.file("g.jpg"), c = dir.file("c.jpg");
    ASSERT_EQ(LumoImgFmt_SaveJpegImage(gray.get(), nullptr, g.c_str()), 0u);
    ASSERT_EQ(LumoImgFmt_SaveJpegImage(colour.get(), nullptr, c.c_str()), 0u);
    struct {
        const std::string* path;
        LumoUInt imgType;
        LumoUInt expected;
    } cases[] = {{&g, 0, LUMO_IMAGE_GRAY},
                 {&g, 4, LUMO_IMAGE_RGB},
                 {&c, 0, LUMO_IMAGE_RGB},
                 {&c, 1, LUMO_IMAGE_BINARY},
                 {&c, 5, LUMO_IMAGE_BGRA}};
    for (auto& k : cases) {
        LumoImage image = nullptr;
        LumoJpegLoadInfo info{};
        // The fourth argument is 2 here and 0 in the other tests; with it the image must come back
        // with its origin at the bottom left.
        ASSERT_EQ(LumoImgFmt_LoadJpegImage(k.path->c_str(), &info, k.imgType, 2, &image), 0u);
        ImagePtr held(image);
        EXPECT_EQ(info_of(image).type, k.expected);
        EXPECT_EQ(info_of(image).origin, LumoUInt(LUMO_ORIGIN_BOTTOM_LEFT));
        // The component count describes the file, not the image handed back: the gray file loaded
        // as RGB still reports 1.
        EXPECT_EQ(info.components, k.path == &g ? 1u : 3u);
        // Gray widened to RGB must have three equal channels, so one pixel is enough to show that
        // no tint crept in.
        if (k.path == &g && k.imgType == 4) {
            unsigned char p[4];
            LumoBase_GetImagePixel(image, 5, 5, p);
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
        }
    }
}

// Unit 1 counts dots per inch and unit 2 per centimetre, so 118 becomes 118 * 2.54 = 299.72,
// rounded to 300. Unit 0 gives only an aspect ratio: the JPEG loader then falls back to 96, while
// the general loader reports 0 for unknown.
TEST(JpegFiles, DensityUnitsGiveTheResolution) {
    TempDir dir;
    ImagePtr picture = make_pattern(16, 16, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, 300);
    std::string path = dir.file("d.jpg");
    ASSERT_EQ(LumoImgFmt_SaveJpegImage(picture.get(), nullptr, path.c_str()), 0u);
    std::vector<unsigned char> bytes = read_bytes(path);
    struct {
        unsigned char unit;
        unsigned density;
        LumoUInt dpi;
        LumoUInt genericDpi;
    } cases[] = {{1, 300, 300, 300}, {2, 118, 300, 300}, {0, 1, 96, 0}};
    for (auto& c : cases) {
        // The same bytes are patched again for each case. That works because every call overwrites
        // the unit and both densities, so nothing carries over from the case before.
        set_density(bytes, c.unit, c.density);
        write_bytes(path, bytes);
        LumoImage image = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadJpegImage(path.c_str(), nullptr, 0, 0, &image), 0u);
        EXPECT_EQ(dpi_of(image), c.dpi);
        LumoBase_DestroyImage(image);
        LumoImgFmtLoadInfo info{};
        // With a null image pointer the general loader fills in the information only, so there is
        // no image to destroy afterwards.
        ASSERT_EQ(LumoImgFmt_LoadImage(path.c_str(), 1, &info, 0, 0, nullptr), 0u);
        EXPECT_EQ(info.xDpi, c.genericDpi);
        EXPECT_EQ(info.bpp, 24u);
    }
}

TEST(JpegFiles, SavesWriteTheWholeImageAndKeepItsRegion) {
    TempDir dir;
    ImagePtr picture = make_pattern(50, 40, LUMO_IMAGE_BINARY);
    // The region is 15 pixels wide, so a save that honoured it would give a width of 15 instead of
    // the 50 expected below.
    LumoImageRoi roi{5, 5, 20, 20};
    LumoBase_SetImageROI(picture.get(), &roi);
    std::string path = dir.file("b.jpg");
    LumoJpegSaveInfo save{100, 1, 150, 150};
    ASSERT_EQ(LumoImgFmt_SaveJpegImage(picture.get(), &save, path.c_str()), 0u);
    // The save must leave the caller's region as it was, even though it writes pixels outside it.
    LumoImageRoi after{};
    LumoBase_GetImageROI(picture.get(), &after);
    EXPECT_EQ(after.left, 5u);
    EXPECT_EQ(after.right, 20u);
    LumoJpegLoadInfo info{};
    LumoImage image = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadJpegImage(path.c_str(), &info, 0, 0, &image), 0u);
    ImagePtr held(image);
    EXPECT_EQ(info.width, 50u);
    EXPECT_EQ(info.components, 1u);
    EXPECT_EQ(info.xDensity, 150u);
    // JPEG has no one-bit form, so a binary picture is written as one gray component and comes
    // back as gray, not as binary.
    EXPECT_EQ(info_of(image).type, LumoUInt(LUMO_IMAGE_GRAY));
    // A folder that does not exist makes the save fail with 4, unlike the 9 that reading a missing
    // file gives.
    EXPECT_EQ(LumoImgFmt_SaveJpegImage(picture.get(), nullptr, dir.file("no/x.jpg").c_str()), 4u);
}

TEST(JpegBuffers, ABufferHoldsExactlyTheFileBytes) {
    TempDir dir;
    ImagePtr picture = make_pattern(33, 17, LUMO_IMAGE_BGR);
    LumoBuffer buffer = nullptr;
    ASSERT_EQ(LumoImgFmt_SaveJpegImageToBuffer(picture.get(), nullptr, &buffer), 0u);
    std::string path = dir.file("f.jpg");
    ASSERT_EQ(LumoImgFmt_SaveJpegImage(picture.get(), nullptr, path.c_str()), 0u);
    void* data = nullptr;
    LumoUInt64 size = 0;
    // The pointer leads into the buffer's own memory, so it is used only before the buffer is
    // destroyed further down.
    LumoBase_GetBufferData(buffer, &data);
    LumoBase_GetBufferSize(buffer, &size);
    std::vector<unsigned char> file = read_bytes(path);
    // The sizes are compared first and stop the test if they differ, so the byte comparison below
    // works on equal lengths.
    ASSERT_EQ(size, file.size());
    EXPECT_EQ(std::vector<unsigned char>((unsigned char*)data, (unsigned char*)data + size), file);
    LumoImage image = nullptr;
    LumoJpegLoadInfo info{};
    ASSERT_EQ(LumoImgFmt_LoadJpegImageFromBuffer(buffer, &info, 0, 0, &image), 0u);
    // JPEG is lossy, so the pixels are held to a tolerance of 16 instead of equality.
    EXPECT_LE(max_difference(image, picture.get()), 16);
    LumoBase_DestroyImage(image);
    LumoBase_DestroyBuffer(buffer);
    LumoBuffer junk = nullptr;
    // Sixty-four bytes of 7 contain no JPEG start marker, so the buffer itself is valid and only
    // its content is at fault.
    std::vector<unsigned char> bytes(64, 7);
    ASSERT_EQ(LumoBase_CreateBufferFromData(bytes.data(), bytes.size(), &junk), 0u);
    EXPECT_EQ(LumoImgFmt_LoadJpegImageFromBuffer(junk, &info, 0, 0, &image), 0x2001u);
    LumoBase_DestroyBuffer(junk);
}

TEST(JpegFiles, ArgumentsAndMissingFiles) {
    TempDir dir;
    ImagePtr picture = make_pattern(8, 8, LUMO_IMAGE_RGB);
    std::string path = dir.file("a.jpg");
    ASSERT_EQ(LumoImgFmt_SaveJpegImage(picture.get(), nullptr, path.c_str()), 0u);
    LumoJpegLoadInfo info{};
    // An unsupported type is refused with 3 although no image is asked for; the next call differs
    // only in the type and succeeds, filling in the information.
    EXPECT_EQ(LumoImgFmt_LoadJpegImage(path.c_str(), &info, 2, 0, nullptr), 3u);
    EXPECT_EQ(LumoImgFmt_LoadJpegImage(path.c_str(), &info, 0, 0, nullptr), 0u);
    EXPECT_EQ(info.width, 8u);
    LumoUInt flag = 0;
    EXPECT_EQ(LumoImgFmt_CheckJpegFile(dir.file("none.jpg").c_str(), &flag), 9u);
    ImagePtr other = make_pattern(8, 8, LUMO_IMAGE_GRAY);
    std::string png = dir.file("a.png");
    ASSERT_EQ(LumoImgFmt_SavePngImage(other.get(), nullptr, png.c_str()), 0u);
    // A readable file of another format gives 0x2001, which keeps it apart from the 9 of a missing
    // file, and the flag stays 0.
    EXPECT_EQ(LumoImgFmt_CheckJpegFile(png.c_str(), &flag), 0x2001u);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(LumoImgFmt_SaveJpegImage(nullptr, nullptr, path.c_str()), 3u);
    EXPECT_EQ(LumoImgFmt_SaveJpegImageToBuffer(picture.get(), nullptr, nullptr), 3u);
}

// A file cut inside its entropy-coded data and closed again with an end-of-image marker: the
// library would fill the missing rows with gray and report success. Both loads refuse it, as
// they refuse the same file cut without the marker.
TEST(JpegFiles, DataCutShortIsRefusedEvenWhenTheFileIsClosedAgain) {
    TempDir dir;
    ImagePtr picture = make_pattern(160, 120, LUMO_IMAGE_RGB);
    std::string whole = dir.file("whole.jpg");
    ASSERT_EQ(LumoImgFmt_SaveJpegImage(picture.get(), nullptr, whole.c_str()), 0u);
    std::vector<unsigned char> bytes = read_bytes(whole);
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed with FFD9" : "cut");
        // Three quarters of the bytes keep the headers at the front intact, so the loader gets as
        // far as decoding rows before the data runs out.
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(bytes.size() * 3 / 4));
        if (closed) cut.insert(cut.end(), {0xFF, 0xD9});
        std::string path = dir.file("cut.jpg");
        write_bytes(path, cut);
        LumoImage image = nullptr;
        EXPECT_EQ(LumoImgFmt_LoadJpegImage(path.c_str(), nullptr, 0, 0, &image), 0x2001u);
        EXPECT_EQ(image, nullptr);
        // The general loader has to detect the format first, so only some failure is required
        // here, not a particular code.
        EXPECT_NE(LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 0, &image), 0u);
        EXPECT_EQ(image, nullptr);
        LumoBuffer buffer = nullptr;
        ASSERT_EQ(LumoBase_CreateBufferFromData(cut.data(), cut.size(), &buffer), 0u);
        EXPECT_EQ(LumoImgFmt_LoadJpegImageFromBuffer(buffer, nullptr, 0, 0, &image), 0x2001u);
        EXPECT_EQ(image, nullptr);
        LumoBase_DestroyBuffer(buffer);
    }
    LumoImage image = nullptr;
    // The uncut file is the control: it shows that the refusals above come from the cut and not
    // from the picture or the way it was saved.
    EXPECT_EQ(LumoImgFmt_LoadJpegImage(whole.c_str(), nullptr, 0, 0, &image), 0u);
    LumoBase_DestroyImage(image);
}
