// GIF: the writer's frames (delays, centring on the screen, the loop block) and the reader's
// canvas (frame order, restarts, transparency, frames beyond the screen or the page cap).
#include <gif_lib.h>

#include <algorithm>
#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// Checks GIF writing and reading from both sides. Files made by the library's writer are read back
// and shown to another program, while files built directly with giflib or by ImageMagick give the
// reader layouts that are awkward to compose. The giflib helper turns a list of frames into a
// file; two small helpers then load a composed frame and sample its colour. What a reader returns
// is the whole screen after the requested frame, not the frame's own rectangle, and most pixel
// checks rest on that.
struct Frame {
    int left, top, width, height;
    int transparent;  // -1 none
    // One colour index per pixel, row by row. There must be width x height of them, since giflib
    // reads that many when it writes the frame.
    std::vector<GifByteType> pixels;
};

// A file written straight with giflib: a 16 x 8 screen, a global map of black, white, red and
// green, and the given frames.
void write_gif(const std::string& path, const std::vector<Frame>& frames) {
    int error = 0;
    // The false switches off giflib's test for an existing file, so a file of that name is
    // replaced.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colours[4] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
    gif->SWidth = 16, gif->SHeight = 8, gif->SColorResolution = 8, gif->SBackGroundColor = 0;
    gif->SColorMap = GifMakeMapObject(4, colours);
    for (const Frame& f : frames) {
        // Grows the frame array, which may move it, so this pointer is good only until the next
        // round.
        SavedImage* s = GifMakeSavedImage(gif, nullptr);
        // With no map of its own, the frame takes its colours from the global map: 0 black, 1
        // white, 2 red, 3 green.
        s->ImageDesc = GifImageDesc{f.left, f.top, f.width, f.height, false, nullptr};
        // Has to come from malloc because giflib releases it with free.
        s->RasterBits = static_cast<GifByteType*>(malloc(f.pixels.size()));
        memcpy(s->RasterBits, f.pixels.data(), f.pixels.size());
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 7, f.transparent};
        // Attaches the block to the frame just added, which is the last one. Without it the
        // transparent index would not reach the file.
        EGifGCBToSavedExtension(&gcb, gif, gif->ImageCount - 1);
    }
    // The write frees the file record but not its frames and global map.
    GifFileType written{};
    // Copies the pointers before the write, because the record they hang on no longer exists
    // afterwards.
    written.SavedImages = gif->SavedImages;
    written.ImageCount = gif->ImageCount;
    ColorMapObject* map = gif->SColorMap;
    const int result = EGifSpew(gif);
    GifFreeSavedImages(&written);
    GifFreeMapObject(map);
    // Checked last, as a failing assertion returns at once and would skip the two releases above.
    ASSERT_EQ(result, GIF_OK);
}

std::vector<unsigned char> rgb_at(LumoImage image, LumoUInt x, LumoUInt y) {
    // Leaves room for a fourth channel, which is dropped from the result.
    unsigned char p[4];
    LumoBase_GetImagePixel(image, x, y, p);
    return {p[0], p[1], p[2]};
}

ImagePtr frame_of(LumoGifReader reader, LumoUInt frame, LumoUInt* delay = nullptr) {
    LumoImage image = nullptr;
    // A failed load is recorded but does not stop the test, so the returned pointer can be empty.
    EXPECT_EQ(LumoImgFmt_LoadImageFromGifReader(reader, frame, delay, 0, 0, &image), 0u);
    return ImagePtr(image);
}

}  // namespace

TEST(GifWriter, DelaysAreStoredInHundredthsAndReadBackInMilliseconds) {
    TempDir dir;
    std::string path = dir.file("anim.gif");
    LumoGifWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenGifWriter(path.c_str(), nullptr, &writer), 0u);
    // GIF counts in hundredths of a second and the remainder is cut off: 100 is stored as 10, 55
    // as 5 and read back as 50, and 9 becomes 0.
    const LumoUInt delays[] = {100, 55, 9};
    for (LumoUInt d : delays) {
        ImagePtr picture = make_pattern(20, 10, LUMO_IMAGE_RGB);
        ASSERT_EQ(LumoImgFmt_SaveImageToGifWriter(writer, d, 0xFFFFFFFFu, picture.get()), 0u);
    }
    ASSERT_EQ(LumoImgFmt_CloseGifWriter(writer), 0u);
    LumoGifLoadInfo info{};
    LumoGifReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenGifReader(path.c_str(), &info, &reader), 0u);
    EXPECT_EQ(info.frameCount, 3u);
    EXPECT_EQ(info.width, 20u);
    const LumoUInt back[] = {100, 50, 0};
    for (LumoUInt i = 0; i < 3; ++i) {
        LumoUInt delay = 99;
        ImagePtr image = frame_of(reader, i, &delay);
        EXPECT_EQ(delay, back[i]) << i;
    }
    EXPECT_EQ(LumoImgFmt_CloseGifReader(reader), 0u);
    if (program_exists("/usr/bin/identify")) {
        // Prints the stored hundredths directly, which confirms the cut-off happens when writing
        // and not when reading.
        RunResult r = run_program("/usr/bin/identify", {"-format", "%T ", path});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "10 5 0 ");
    }
    std::vector<unsigned char> bytes = read_bytes(path);
    // Built from a range, so zero bytes inside the file do not end the string early.
    std::string text(bytes.begin(), bytes.end());
    // The loop block: looping for ever, on the first frame only.
    const std::string loop = std::string("NETSCAPE2.0\x03\x01", 13) + std::string(2, '\0');
    EXPECT_NE(text.find(loop), std::string::npos);
    // The first and the last occurrence are the same position, so the block appears exactly once.
    EXPECT_EQ(text.find("NETSCAPE2.0"), text.rfind("NETSCAPE2.0"));
}

TEST(GifWriter, FramesAreCentredOnTheScreenOrCroppedToIt) {
    TempDir dir;
    std::string path = dir.file("centred.gif");
    LumoGifSaveInfo screen{200, 200};
    LumoGifWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenGifWriter(path.c_str(), &screen, &writer), 0u);
    ImagePtr small = make_pattern(100, 50, LUMO_IMAGE_GRAY);
    // Larger than the screen and stored from the bottom row up, so this frame exercises the
    // cropping and the row order together.
    ImagePtr large = make_pattern(300, 300, LUMO_IMAGE_GRAY, LUMO_ORIGIN_BOTTOM_LEFT);
    // The background colour has red in its lowest byte: 0x0000FF fills the border with red, not
    // blue.
    ASSERT_EQ(LumoImgFmt_SaveImageToGifWriter(writer, 0, 0x0000FF, small.get()), 0u);
    ASSERT_EQ(LumoImgFmt_SaveImageToGifWriter(writer, 0, 0x0000FF, large.get()), 0u);
    ASSERT_EQ(LumoImgFmt_CloseGifWriter(writer), 0u);
    LumoGifReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenGifReader(path.c_str(), nullptr, &reader), 0u);
    ImagePtr first = frame_of(reader, 0);
    // The quantiser keeps 5 bits of each channel.
    EXPECT_EQ(rgb_at(first.get(), 49, 75), (std::vector<unsigned char>{248, 0, 0}));
    // The small picture starts at (200 - 100) / 2 = 50 across and (200 - 50) / 2 = 75 down. The
    // points just left of and just above that corner must therefore still be background.
    EXPECT_EQ(rgb_at(first.get(), 50, 74), (std::vector<unsigned char>{248, 0, 0}));
    unsigned char p[4], q[4];
    LumoBase_GetImagePixel(small.get(), 0, 0, q);
    LumoBase_GetImagePixel(first.get(), 50, 75, p);
    // Dropping the low three bits of a channel changes it by up to 7, which 8 leaves room for.
    EXPECT_NEAR(p[0], q[0], 8);
    ImagePtr second = frame_of(reader, 1);
    // (300 - 200) / 2 = 50 pixels are cropped on each side, so the screen's corner shows the
    // picture's pixel (50, 50).
    LumoBase_GetImagePixel(large.get(), 50, 50, q);
    LumoBase_GetImagePixel(second.get(), 0, 0, p);
    EXPECT_NEAR(p[0], q[0], 8);
    LumoImgFmt_CloseGifReader(reader);
}

TEST(GifReader, FramesComeInOrderAndEarlierOnesAreRenderedAgain) {
    TempDir dir;
    std::string path = dir.file("three.gif");
    std::vector<GifByteType> white(16 * 8, 1);
    // Frame 1 paints a red square, frame 2 is green where it is not transparent (index 0).
    std::vector<GifByteType> green(4 * 4, 3);
    green[0] = 0;
    write_gif(path, {{0, 0, 16, 8, -1, white},
                     {2, 2, 4, 4, -1, std::vector<GifByteType>(16, 2)},
                     {2, 2, 4, 4, 0, green}});
    LumoGifReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenGifReader(path.c_str(), nullptr, &reader), 0u);
    LumoUInt order[6] = {};
    // The retrieving call reports the index it delivered. Six calls on three frames show that it
    // starts again at 0 after the last one.
    for (LumoUInt& i : order) {
        LumoImage image = nullptr;
        ASSERT_EQ(LumoImgFmt_RetrieveImageFromGifReader(reader, &i, nullptr, 0, 0, &image), 0u);
        LumoBase_DestroyImage(image);
    }
    EXPECT_EQ(std::vector<LumoUInt>(order, order + 6), (std::vector<LumoUInt>{0, 1, 2, 0, 1, 2}));
    ImagePtr last = frame_of(reader, 2);
    EXPECT_EQ(rgb_at(last.get(), 2, 2), (std::vector<unsigned char>{255, 0, 0}));  // see-through
    EXPECT_EQ(rgb_at(last.get(), 3, 2), (std::vector<unsigned char>{0, 255, 0}));
    EXPECT_EQ(rgb_at(last.get(), 0, 0), (std::vector<unsigned char>{255, 255, 255}));
    // Going back from frame 2 to frame 1 needs a fresh canvas: the green already painted at (3, 2)
    // has to be gone and red visible again.
    ImagePtr again = frame_of(reader, 1);
    EXPECT_EQ(rgb_at(again.get(), 3, 2), (std::vector<unsigned char>{255, 0, 0}));
    LumoImage image = nullptr;
    EXPECT_EQ(LumoImgFmt_LoadImageFromGifReader(reader, 3, nullptr, 0, 0, &image), 3u);
    LumoImgFmt_CloseGifReader(reader);

    LumoImageReader generic = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenImageReader(path.c_str(), 0, &generic), 0u);
    LumoUInt pages = 0;
    EXPECT_EQ(LumoImgFmt_GetImagePageCount(generic, &pages), 0u);
    EXPECT_EQ(pages, 3u);
    EXPECT_EQ(LumoImgFmt_LoadImageFromReader(generic, 3, nullptr, 0, 0, &image), 3u);
    LumoImgFmt_CloseImageReader(generic);
}

TEST(GifReader, FramesBeyondTheScreenAreClippedToIt) {
    TempDir dir;
    std::string path = dir.file("outside.gif");
    // A frame reaching 8 pixels past the right edge and 4 past the bottom, and one placed
    // wholly outside.
    write_gif(path, {{12, 6, 12, 6, -1, std::vector<GifByteType>(72, 2)},
                     {40, 40, 2, 2, -1, std::vector<GifByteType>(4, 3)}});
    LumoGifReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenGifReader(path.c_str(), nullptr, &reader), 0u);
    // Loading the frame that lies wholly outside must succeed and leave the first frame's visible
    // part, x 12 to 15 and y 6 to 7, in place.
    ImagePtr image = frame_of(reader, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(info_of(image.get()).width, 16u);
    EXPECT_EQ(rgb_at(image.get(), 15, 7), (std::vector<unsigned char>{255, 0, 0}));
    EXPECT_EQ(rgb_at(image.get(), 11, 7), (std::vector<unsigned char>{0, 0, 0}));
    // Guards against rows running over: a pixel at x 16 of row 6, written without clipping, would
    // land at x 0 of row 7.
    EXPECT_EQ(rgb_at(image.get(), 0, 7), (std::vector<unsigned char>{0, 0, 0}));
    LumoImgFmt_CloseGifReader(reader);
}

TEST(GifReader, AFrameBeyondThePageCapIsCountedButNotShown) {
    TempDir dir;
    std::string path = dir.file("huge.gif");
    write_gif(path, {{0, 0, 16, 8, -1, std::vector<GifByteType>(128, 1)}});
    // A second image descriptor of 65535 x 65535 pixels with no data behind it.
    std::vector<unsigned char> bytes = read_bytes(path);
    // Taken off so that the new frame comes before the end of the file; the inserted bytes finish
    // with a trailer again.
    bytes.pop_back();  // the trailer
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0, 0x3B});
    write_bytes(path, bytes);
    LumoGifLoadInfo info{};
    LumoGifReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenGifReader(path.c_str(), &info, &reader), 0u);
    EXPECT_EQ(info.frameCount, 2u);
    ImagePtr first = frame_of(reader, 0);
    EXPECT_EQ(rgb_at(first.get(), 0, 0), (std::vector<unsigned char>{255, 255, 255}));
    LumoImage image = nullptr;
    // Such a frame would need 4,294,836,225 pixels. Only loading it fails: opening the file and
    // reading frame 0 still work, and the image handle stays null.
    EXPECT_EQ(LumoImgFmt_LoadImageFromGifReader(reader, 1, nullptr, 0, 0, &image), 0x2001u);
    EXPECT_EQ(image, nullptr);
    LumoImgFmt_CloseGifReader(reader);
}

TEST(GifFiles, ArgumentsAndFilesThatAreNoGif) {
    TempDir dir;
    std::string text = dir.file("a.gif");
    // Four bytes are fewer than the six of a GIF signature, so the file ends before it can be
    // identified.
    write_bytes(text, {'G', 'I', 'F', '8'});
    LumoUInt found = 0;
    EXPECT_EQ(LumoImgFmt_CheckGifFile(text.c_str(), &found), 11u);
    EXPECT_EQ(LumoImgFmt_CheckGifFile(dir.file("none.gif").c_str(), &found), 9u);
    EXPECT_EQ(found, 0u);
    LumoUInt delay = 0;
    // Asking for the delay alone is not enough. The missing info and image are reported as an
    // invalid argument, although the same file gives 11 when it is checked.
    EXPECT_EQ(LumoImgFmt_LoadGifImage(text.c_str(), nullptr, &delay, 0, 0, nullptr), 3u);
    EXPECT_EQ(LumoImgFmt_CloseGifReader(nullptr), 3u);
    ImagePtr picture = make_pattern(8, 8, LUMO_IMAGE_BINARY);
    std::string saved = dir.file("one.gif");
    ASSERT_EQ(LumoImgFmt_SaveGifImage(picture.get(), nullptr, 50, 0xFFFFFFFFu, saved.c_str()), 0u);
    LumoImage image = nullptr;
    LumoGifLoadInfo info{};
    ASSERT_EQ(LumoImgFmt_LoadGifImage(saved.c_str(), &info, &delay, 0, 0, &image), 0u);
    ImagePtr back(image);
    EXPECT_EQ(info.frameCount, 1u);
    EXPECT_EQ(delay, 50u);
    // Binary white comes back as 248 instead of 255, since five bits per channel survive.
    EXPECT_LE(max_difference(picture.get(), back.get()), 7);
    // The folder "no" does not exist, so the file cannot be created.
    EXPECT_EQ(LumoImgFmt_SaveGifImage(picture.get(), nullptr, 50, 0, dir.file("no/x.gif").c_str()),
              4u);
}

// Animated files as another writer makes them: later frames cover part of the screen with their
// own colour maps and dispose as they say. Every frame shows what that writer's coalescing
// shows (where it is transparent, ours is too).
TEST(GifReader, SubFramesComposeAsTheWriterCoalescesThem) {
    const std::string convert = "/usr/bin/convert";
    if (!program_exists(convert)) GTEST_SKIP() << "no ImageMagick";
    TempDir dir;
    // The mode decides what is left of a frame before the next is drawn: it stays, its area is
    // cleared, or the earlier canvas returns. Each mode gives different later frames from the same
    // three pictures.
    for (const char* disposal : {"none", "background", "previous"}) {
        SCOPED_TRACE(disposal);
        const std::string path = dir.file(std::string(disposal) + ".gif");
        ASSERT_EQ(run_program(convert, {"-dispose", disposal, "-size", "40x30", "xc:red", "-page",
                                        "+10+5", "-size", "10x8", "xc:blue", "-page", "+20+10",
                                        "-size", "6x6", "xc:lime", "-loop", "0", path})
                      .status,
                  0);
        // Writes every frame as a full 40 x 30 canvas of raw RGBA bytes, one after the other and
        // without headers.
        RunResult coalesced = run_program(convert, {path, "-coalesce", "-depth", "8", "RGBA:-"});
        ASSERT_EQ(coalesced.status, 0);
        // 3 x 40 x 30 x 4 = 14400 bytes; the comparison below indexes into this output without
        // further checks.
        ASSERT_EQ(coalesced.output.size(), size_t(3) * 40 * 30 * 4);
        LumoGifReader reader = nullptr;
        ASSERT_EQ(LumoImgFmt_OpenGifReader(path.c_str(), nullptr, &reader), 0u);
        for (LumoUInt frame = 0; frame < 3; ++frame) {
            LumoImage image = nullptr;
            // Type and origin are requested explicitly so that bytes and rows lie in the same
            // order as in the other program's output.
            ASSERT_EQ(LumoImgFmt_LoadImageFromGifReader(reader, frame, nullptr, LUMO_IMAGE_RGBA,
                                                        LUMO_ORIGIN_TOP_LEFT, &image),
                      0u);
            ImagePtr held(image);
            unsigned char* ours = nullptr;
            LumoBase_GetImageData(image, &ours);
            const LumoImageInfo info = info_of(image);
            int wrong = 0;
            for (uint32_t y = 0; y < 30; ++y)
                for (uint32_t x = 0; x < 40; ++x) {
                    // Steps by the image's own row size, which may include padding, whereas the
                    // reference rows are packed. Frame 1, y 2, x 3 is at (32 x 40 + 3) x 4 = 5132
                    // there.
                    const unsigned char* p = ours + size_t(y) * info.widthStep + x * 4;
                    const unsigned char* q = reinterpret_cast<const unsigned char*>(
                        coalesced.output.data() + ((size_t(frame) * 30 + y) * 40 + x) * 4);
                    // Where the reference is fully transparent only the alpha counts, because the
                    // colour beneath is invisible and may differ.
                    const bool same = q[3] == 0 ? p[3] == 0 : std::equal(p, p + 4, q);
                    wrong += same ? 0 : 1;
                }
            EXPECT_EQ(wrong, 0) << "frame " << frame;
        }
        LumoImgFmt_CloseGifReader(reader);
    }
}
