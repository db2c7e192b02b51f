// The image object: creation, row lengths, defaults, ROI, wrapping, cloning, copying and the
// size limits on what callers and files ask for.
#include "test_image_util.h"

using namespace qarn::base::test;

namespace {

// Right and bottom are exclusive edges: a fresh 7 x 9 image reports {0, 0, 7, 9}, and {2, 3, 7, 9}
// covers 5 x 6 pixels.
bool same_roi(const LumoImageRoi& a, const LumoImageRoi& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each case breaks one argument and keeps the others valid: zero width, zero height, origin 0 and
// 3, type 0 and 7. Zero is refused here, while the clone calls below accept type 0 and origin 0 as
// "keep the source's".
TEST(ImageCreate, RefusesBadArgumentsAndLeavesOutputUntouched) {
    struct Case {
        LumoUInt w, h, type, origin;
    } cases[] = {{0, 5, 2, 1}, {5, 0, 2, 1}, {5, 5, 2, 0},
                 {5, 5, 2, 3}, {5, 5, 0, 1}, {5, 5, 7, 1}};
    for (const auto& c : cases) {
        // A recognisable non-null handle shows that a refused call leaves the output alone.
        // Starting from nullptr would not reveal a call that clears the output on failure. The
        // value is compared and never used as an image.
        LumoImage img = reinterpret_cast<LumoImage>(0x1234);
        EXPECT_EQ(LumoBase_CreateImage(c.w, c.h, c.type, c.origin, &img), LUMO_ERR_INVALID_ARG);
        EXPECT_EQ(img, reinterpret_cast<LumoImage>(0x1234));
    }
    EXPECT_EQ(LumoBase_CreateImage(5, 5, 2, 1, nullptr), LUMO_ERR_INVALID_ARG);
}

// The expected step is the row's bit count rounded up to whole 32-bit words. 33 binary pixels need
// 33 bits, hence two words or 8 bytes; 101 pixels of three bytes need 303 bytes, hence 304; 100
// such pixels need 300, which is already a multiple of four.
TEST(ImageCreate, RowsArePaddedToFourBytes) {
    struct Case {
        LumoUInt w, type, step;
    } cases[] = {{1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {5, 2, 8},  {4, 2, 4},     {3, 3, 12},
                 {1, 3, 4}, {5, 4, 16}, {3, 5, 12}, {7, 6, 28}, {100, 3, 300}, {101, 3, 304}};
    for (const auto& c : cases) {
        auto img = make(c.w, 3, c.type);
        LumoImageInfo info = info_of(img.get());
        EXPECT_EQ(info.widthStep, c.step) << "width " << c.w << " type " << c.type;
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, 3u);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.origin, 1u);
    }
}

// The output variables start at 1, and the bitmap handle at a non-null value, so a getter that
// returns LUMO_OK without writing its output fails the checks against 0 and nullptr.
TEST(ImageCreate, NewImageHasDefaults) {
    auto img = make(7, 9, LUMO_IMAGE_BGR, LUMO_ORIGIN_BOTTOM_LEFT);
    LumoUInt x = 1, y = 1, batch = 1, paper = 1, props = 1;
    ASSERT_EQ(LumoBase_GetImageDpi(img.get(), &x, &y), LUMO_OK);
    EXPECT_EQ(x, 96u);
    EXPECT_EQ(y, 96u);
    ASSERT_EQ(LumoBase_GetImageBatchId(img.get(), &batch), LUMO_OK);
    ASSERT_EQ(LumoBase_GetImagePaperId(img.get(), &paper), LUMO_OK);
    ASSERT_EQ(LumoBase_GetImageProperties(img.get(), &props), LUMO_OK);
    EXPECT_EQ(batch, 0u);
    EXPECT_EQ(paper, 0u);
    EXPECT_EQ(props, 0u);
    // The default ROI is the whole picture, in the same exclusive right and bottom form that the
    // setter takes.
    EXPECT_TRUE(same_roi(roi_of(img.get()), LumoImageRoi{0, 0, 7, 9}));
    LumoHBitmap bmp = reinterpret_cast<LumoHBitmap>(1);
    ASSERT_EQ(LumoBase_GetHBITMAPOfImage(img.get(), &bmp), LUMO_OK);
    EXPECT_EQ(bmp, nullptr);
}

TEST(ImageCreate, OversizedImagesAreRefusedNotWrapped) {
    LumoImage img = nullptr;
    // Row lengths that do not fit 32 bits, and totals that would wrap or exceed the cap.
    EXPECT_EQ(LumoBase_CreateImage(0x40000000u, 1, LUMO_IMAGE_BGRA, 1, &img), LUMO_ERR_INVALID_ARG);
    // Three bytes for each of 0xFFFFFFFF pixels make 0x2FFFFFFFD bytes, far beyond what the 32-bit
    // widthStep can hold.
    EXPECT_EQ(LumoBase_CreateImage(0xFFFFFFFFu, 1, LUMO_IMAGE_BGR, 1, &img), LUMO_ERR_INVALID_ARG);
    // Here the row length fits (65536 * 4 = 262144 bytes), but 65536 such rows make 16 GiB. That
    // total is a multiple of 2^32, so a 32-bit product would come out as 0 and pass a simple upper
    // limit.
    EXPECT_EQ(LumoBase_CreateImage(0x10000u, 0x10000u, LUMO_IMAGE_BGRA, 1, &img),
              LUMO_ERR_INVALID_ARG);
    // A binary row of this width takes 2^29 bytes, which fits 32 bits, so the refusal has to come
    // from the total of nearly 2^61 bytes.
    EXPECT_EQ(LumoBase_CreateImage(0xFFFFFFFFu, 0xFFFFFFFFu, LUMO_IMAGE_BINARY, 1, &img),
              LUMO_ERR_INVALID_ARG);
    // 65536 * 65537 is 4 GiB plus 65536 bytes. Cut to 32 bits it would look like a harmless
    // 65536-byte image.
    EXPECT_EQ(LumoBase_CreateImage(65536, 65537, LUMO_IMAGE_GRAY, 1, &img), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(img, nullptr);
}

TEST(ImageClone, ConversionThatWouldExceedTheSizeCapIsRefused) {
    // A 65536 x 65536 binary picture is 512 MiB; as BGRA it would be 16 GiB. The clone must be
    // refused before any pixel is read, so the wrapped memory here is only a token.
    unsigned char token[16] = {};
    // The step of 8192 bytes is exactly 65536 pixels at eight to a byte, so the wrap itself is
    // accepted. Wrapping looks at the description and not at how much memory stands behind the
    // pointer, which is why the caller must vouch for the size.
    LumoImageInfo info{65536, 65536, LUMO_IMAGE_BINARY, 8192, LUMO_ORIGIN_TOP_LEFT};
    LumoImage wrapped = nullptr;
    ASSERT_EQ(LumoBase_CreateImageWithData(token, &info, &wrapped), LUMO_OK);
    ImagePtr w(wrapped);
    LumoImage out = nullptr;
    EXPECT_EQ(LumoBase_CloneImage(wrapped, LUMO_IMAGE_BGRA, 0, &out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
}

// Every call here has one null argument and otherwise usable ones, so the null alone explains the
// refusal. The output variables may stay uninitialised because nothing reads them afterwards.
TEST(ImageAccessors, NullArgumentsGiveInvalidArgument) {
    auto img = make(4, 4, LUMO_IMAGE_GRAY);
    LumoImageInfo info;
    LumoImageRoi roi{0, 0, 1, 1};
    unsigned char* data;
    LumoHBitmap bmp;
    LumoUInt v;
    EXPECT_EQ(LumoBase_GetImageInfo(nullptr, &info), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImageInfo(img.get(), nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImageData(img.get(), nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImageData(nullptr, &data), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetHBITMAPOfImage(nullptr, &bmp), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImageROI(img.get(), nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetImageROI(nullptr, &roi), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetImageROI(img.get(), nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_ResetImageROI(nullptr), LUMO_ERR_INVALID_ARG);
    // Both resolution outputs are required; a caller interested in one axis still has to pass two
    // pointers.
    EXPECT_EQ(LumoBase_GetImageDpi(img.get(), &v, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImageDpi(img.get(), nullptr, &v), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetImageDpi(nullptr, 1, 1), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImageBatchId(img.get(), nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetImagePaperId(nullptr, 1), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImageProperties(nullptr, &v), LUMO_ERR_INVALID_ARG);
    // Destroying a null handle is reported as an error, unlike free or delete, so owners of a
    // handle have to test it first.
    EXPECT_EQ(LumoBase_DestroyImage(nullptr), LUMO_ERR_INVALID_ARG);
}

// The setters store what they are given without judging it: a resolution of 0 and a property word
// with all 32 bits set both come back unchanged. The two resolutions differ so that swapped axes
// would show.
TEST(ImageAccessors, SettersStoreValues) {
    auto img = make(4, 4, LUMO_IMAGE_GRAY);
    ASSERT_EQ(LumoBase_SetImageDpi(img.get(), 0, 600), LUMO_OK);
    ASSERT_EQ(LumoBase_SetImageBatchId(img.get(), 7), LUMO_OK);
    ASSERT_EQ(LumoBase_SetImagePaperId(img.get(), 8), LUMO_OK);
    ASSERT_EQ(LumoBase_SetImageProperties(img.get(), 0xFFFFFFFFu), LUMO_OK);
    LumoUInt x, y, batch, paper, props;
    LumoBase_GetImageDpi(img.get(), &x, &y);
    LumoBase_GetImageBatchId(img.get(), &batch);
    LumoBase_GetImagePaperId(img.get(), &paper);
    LumoBase_GetImageProperties(img.get(), &props);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 600u);
    EXPECT_EQ(batch, 7u);
    EXPECT_EQ(paper, 8u);
    EXPECT_EQ(props, 0xFFFFFFFFu);
}

TEST(ImageRoi, BoundsAreChecked) {
    auto img = make(10, 8, LUMO_IMAGE_BGR);
    LumoImageRoi full{0, 0, 10, 8};
    EXPECT_EQ(LumoBase_SetImageROI(img.get(), &full), LUMO_OK);
    // In order: empty in width (3 to 3), empty in height (4 to 4), one column too wide, one row
    // too tall, and reversed edges (5 to 4). With unsigned edges a reversed region must be caught
    // by comparison, since 4 - 5 would wrap to a huge width.
    LumoImageRoi bad[] = {{3, 0, 3, 8}, {0, 4, 10, 4}, {0, 0, 11, 8}, {0, 0, 10, 9}, {5, 0, 4, 8}};
    // A partial ROI is set before the refused calls. If the full picture were still selected, a
    // failing call that reset the ROI would go unnoticed.
    LumoImageRoi part{1, 2, 5, 6};
    ASSERT_EQ(LumoBase_SetImageROI(img.get(), &part), LUMO_OK);
    for (const auto& r : bad) {
        EXPECT_EQ(LumoBase_SetImageROI(img.get(), &r), LUMO_ERR_INVALID_ARG);
        EXPECT_TRUE(same_roi(roi_of(img.get()), part));
    }
    ASSERT_EQ(LumoBase_ResetImageROI(img.get()), LUMO_OK);
    EXPECT_TRUE(same_roi(roi_of(img.get()), full));
}

TEST(ImageData, BottomLeftDataIsTheBottomRow) {
    auto img = make(2, 3, LUMO_IMAGE_GRAY, LUMO_ORIGIN_BOTTOM_LEFT);
    unsigned char* data = nullptr;
    ASSERT_EQ(LumoBase_GetImageData(img.get(), &data), LUMO_OK);
    // Two gray pixels are padded to a step of 4, so three rows take 12 bytes.
    std::memset(data, 0, 4 * 3);
    data[0] = 200;  // memory row 0: the bottom row of the picture
    // Four bytes hold a pixel of the largest type; a gray pixel is read back from the first one.
    unsigned char px[4];
    // Pixel coordinates count rows from the top of the picture whatever the origin. In this
    // bottom-left image of height 3, picture row 2 is therefore memory row 0.
    ASSERT_EQ(LumoBase_GetImagePixel(img.get(), 0, 2, px), LUMO_OK);
    EXPECT_EQ(px[0], 200);
}

TEST(ImageClone, ClonesTheRoiWithItsAttributes) {
    auto src = make(10, 10, LUMO_IMAGE_GRAY);
    unsigned char* data;
    LumoBase_GetImageData(src.get(), &data);
    LumoImageInfo info = info_of(src.get());
    // Each value spells its own position, row in the tens and column in the units, and the
    // largest, 99, fits a byte. A wrongly shifted clone is then readable from the failure message.
    for (LumoUInt y = 0; y < 10; ++y)
        for (LumoUInt x = 0; x < 10; ++x)
            data[y * info.widthStep + x] = static_cast<unsigned char>(y * 10 + x);
    LumoImageRoi roi{2, 3, 7, 9};
    LumoBase_SetImageROI(src.get(), &roi);
    LumoBase_SetImageDpi(src.get(), 300, 200);
    LumoBase_SetImageBatchId(src.get(), 4);
    LumoBase_SetImagePaperId(src.get(), 5);
    LumoBase_SetImageProperties(src.get(), 6);

    LumoImage out = nullptr;
    // Type 0 and origin 0 keep those of the source, so this clone tests the ROI and attributes
    // without any conversion.
    ASSERT_EQ(LumoBase_CloneImage(src.get(), 0, 0, &out), LUMO_OK);
    ImagePtr clone(out);
    LumoImageInfo ci = info_of(out);
    EXPECT_EQ(ci.width, 5u);
    EXPECT_EQ(ci.height, 6u);
    EXPECT_EQ(ci.type, LUMO_IMAGE_GRAY);
    EXPECT_EQ(ci.origin, 1u);
    // The clone is just the cut-out region, so its ROI starts afresh as its own full size and does
    // not carry over the source's coordinates.
    EXPECT_TRUE(same_roi(roi_of(out), LumoImageRoi{0, 0, 5, 6}));
    LumoUInt x, y, v;
    LumoBase_GetImageDpi(out, &x, &y);
    EXPECT_EQ(x, 300u);
    EXPECT_EQ(y, 200u);
    LumoBase_GetImageBatchId(out, &v);
    EXPECT_EQ(v, 4u);
    LumoBase_GetImagePaperId(out, &v);
    EXPECT_EQ(v, 5u);
    LumoBase_GetImageProperties(out, &v);
    EXPECT_EQ(v, 6u);
    unsigned char* cd;
    LumoBase_GetImageData(out, &cd);
    // Clone pixel (0, 0) is source pixel (2, 3), value 32, and the last one, (4, 5), is source
    // pixel (6, 8), value 86.
    for (LumoUInt yy = 0; yy < 6; ++yy)
        for (LumoUInt xx = 0; xx < 5; ++xx)
            EXPECT_EQ(cd[yy * ci.widthStep + xx], (yy + 3) * 10 + xx + 2);
}

TEST(ImageClone, OriginChangeKeepsThePictureAndReversesMemoryRows) {
    auto src = make(3, 4, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT);
    unsigned char* data;
    LumoBase_GetImageData(src.get(), &data);
    // Three gray pixels have a step of 4; the fourth byte of each row is padding and is left
    // unset.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) data[y * 4 + x] = static_cast<unsigned char>(y * 3 + x);
    LumoImage out = nullptr;
    ASSERT_EQ(LumoBase_CloneImage(src.get(), 0, LUMO_ORIGIN_BOTTOM_LEFT, &out), LUMO_OK);
    ImagePtr clone(out);
    EXPECT_EQ(info_of(out).origin, 2u);
    unsigned char* cd;
    LumoBase_GetImageData(out, &cd);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            // The same picture row sits at the mirrored memory row: value 1 at (1, 0) moves from
            // byte 1 to byte 3 * 4 + 1 = 13. The pixel getter below hides that difference, so both
            // views are checked.
            EXPECT_EQ(cd[(3 - y) * 4 + x], y * 3 + x);
            unsigned char px[4];
            LumoBase_GetImagePixel(out, x, y, px);
            EXPECT_EQ(px[0], y * 3 + x);
        }
}

TEST(ImageClone, RefusesBadArguments) {
    auto src = make(3, 3, LUMO_IMAGE_GRAY);
    LumoImage out = reinterpret_cast<LumoImage>(0x1234);
    EXPECT_EQ(LumoBase_CloneImage(nullptr, 0, 0, &out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CloneImage(src.get(), 0, 0, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CloneImage(src.get(), 7, 0, &out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CloneImage(src.get(), 0, 3, &out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(out, reinterpret_cast<LumoImage>(0x1234));
}

TEST(ImageCopy, RefusesSameImageAndMismatchedRois) {
    auto a = make(10, 10, LUMO_IMAGE_BGR);
    auto b = make(10, 10, LUMO_IMAGE_GRAY);
    // Source and destination must be different images; a copy onto itself is an argument error
    // even though the ROIs match.
    EXPECT_EQ(LumoBase_CopyImage(a.get(), a.get()), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CopyImage(nullptr, b.get()), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CopyImage(a.get(), nullptr), LUMO_ERR_INVALID_ARG);
    // Both regions hold 20 pixels, but 4 x 5 is not 5 x 4. Width and height each have to agree;
    // the result is LUMO_ERR_MISMATCH, distinct from the argument error, because each ROI is valid
    // by itself.
    LumoImageRoi r45{0, 0, 4, 5}, r54{0, 0, 5, 4};
    LumoBase_SetImageROI(a.get(), &r45);
    LumoBase_SetImageROI(b.get(), &r54);
    EXPECT_EQ(LumoBase_CopyImage(a.get(), b.get()), LUMO_ERR_MISMATCH);
}

TEST(ImageCopy, WritesOnlyTheDestinationRoiAndKeepsItsAttributes) {
    auto src = make(2, 2, LUMO_IMAGE_GRAY);
    auto dst = make(6, 5, LUMO_IMAGE_GRAY, LUMO_ORIGIN_BOTTOM_LEFT);
    unsigned char *s, *d;
    LumoBase_GetImageData(src.get(), &s);
    LumoBase_GetImageData(dst.get(), &d);
    // The source rows are 4 bytes apart, so its second row starts at s[4]. The values 1 to 4 run
    // in reading order.
    s[0] = 1, s[1] = 2, s[4] = 3, s[5] = 4;
    // Six gray pixels have a step of 8. The background value 9 does not occur in the source, so
    // any stray write inside the picture is visible.
    std::memset(d, 9, 8 * 5);
    LumoBase_SetImageDpi(dst.get(), 150, 150);
    LumoImageRoi roi{3, 1, 5, 3};
    LumoBase_SetImageROI(dst.get(), &roi);
    ASSERT_EQ(LumoBase_CopyImage(src.get(), dst.get()), LUMO_OK);
    for (LumoUInt y = 0; y < 5; ++y)
        for (LumoUInt x = 0; x < 6; ++x) {
            unsigned char px[4];
            LumoBase_GetImagePixel(dst.get(), x, y, px);
            bool inside = x >= 3 && x < 5 && y >= 1 && y < 3;
            // Pixel (4, 2) should hold 1 + 1 * 2 + 1 = 4. The conditional evaluates the
            // subtraction just for inside pixels, where the unsigned differences cannot wrap.
            EXPECT_EQ(px[0], inside ? 1 + (y - 1) * 2 + (x - 3) : 9) << x << "," << y;
        }
    LumoUInt xd, yd;
    LumoBase_GetImageDpi(dst.get(), &xd, &yd);
    // The source still has the default 96, so 150 shows that a copy transfers pixels and leaves
    // the destination's resolution in place, in contrast to a clone.
    EXPECT_EQ(xd, 150u);
}

TEST(ImageWrap, WrapsCallerMemoryWithoutCopying) {
    // The vector is declared before the image that wraps it and is therefore destroyed after it.
    // The wrapped memory has to outlive the image in this way.
    std::vector<unsigned char> mem(7 * 3, 0);
    LumoImageInfo info{5, 3, LUMO_IMAGE_GRAY, 7, LUMO_ORIGIN_TOP_LEFT};  // unaligned step is fine
    LumoImage out = nullptr;
    ASSERT_EQ(LumoBase_CreateImageWithData(mem.data(), &info, &out), LUMO_OK);
    ImagePtr img(out);
    unsigned char* data;
    LumoBase_GetImageData(out, &data);
    EXPECT_EQ(data, mem.data());
    LumoImageInfo got = info_of(out);
    EXPECT_EQ(got.widthStep, 7u);
    // The byte is changed through the vector after wrapping, at row 1, column 2 with a step of 7.
    // Seeing 77 through the image proves that both share the memory.
    mem[7 + 2] = 77;
    unsigned char px[4];
    LumoBase_GetImagePixel(out, 2, 1, px);
    EXPECT_EQ(px[0], 77);
    LumoHBitmap bmp = reinterpret_cast<LumoHBitmap>(1);
    LumoBase_GetHBITMAPOfImage(out, &bmp);
    EXPECT_EQ(bmp, nullptr);
}

TEST(ImageWrap, RefusesBadInfo) {
    std::vector<unsigned char> mem(64);
    struct Case {
        // The fields are width, height, type, widthStep and origin. The step must cover the packed
        // row without padding, and a step of 0 does not mean "choose one": 0x40000000 pixels of
        // four bytes make 2^32, which would look like 0 if cut to 32 bits.
        LumoImageInfo info;
    } cases[] = {
        {{0, 3, 2, 8, 1}},
        {{5, 0, 2, 8, 1}},
        {{5, 3, 0, 8, 1}},
        {{5, 3, 7, 8, 1}},
        {{5, 3, 2, 8, 0}},
        {{5, 3, 2, 8, 3}},
        {{5, 3, 2, 4, 1}},                      // step one short of 5
        {{9, 1, 1, 1, 1}},                      // binary: 9 px need 2 bytes
        {{5, 3, 3, 14, 1}},                     // BGR: 5 px need 15
        {{0x40000000u, 1, 5, 0, 1}},            // packed row wraps 32 bits
        {{0x40000000u, 8, 2, 0x40000000u, 1}},  // 8 GiB of rows
    };
    for (const auto& c : cases) {
        LumoImage out = nullptr;
        EXPECT_EQ(LumoBase_CreateImageWithData(mem.data(), &c.info, &out), LUMO_ERR_INVALID_ARG)
            << c.info.width << " " << c.info.type << " " << c.info.widthStep;
        EXPECT_EQ(out, nullptr);
    }
    // A step of 5 for five gray pixels is the smallest valid one, so the refusals below come from
    // the null pointers alone.
    LumoImageInfo ok{5, 3, 2, 5, 1};
    LumoImage out = nullptr;
    EXPECT_EQ(LumoBase_CreateImageWithData(nullptr, &ok, &out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageWithData(mem.data(), nullptr, &out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageWithData(mem.data(), &ok, nullptr), LUMO_ERR_INVALID_ARG);
}

TEST(ImageFromData, CopiesAndConvertsTheGivenRegion) {
    // 4 x 2 BGR, packed rows of 12 bytes.
    std::vector<unsigned char> mem = {0, 0, 255, 255, 255, 255, 1,  2,  3,  4,  5,  6,
                                      7, 8, 9,   10,  11,  12,  13, 14, 15, 16, 17, 18};
    LumoImageInfo info{4, 2, LUMO_IMAGE_BGR, 12, LUMO_ORIGIN_TOP_LEFT};
    // The region takes columns 1 and 2 of both rows. Column 2 of row 0 is stored as 1, 2, 3 in BGR
    // order and comes out as 3, 2, 1 in RGB.
    LumoImageRoi roi{1, 0, 3, 2};
    LumoImage out = nullptr;
    ASSERT_EQ(LumoBase_CreateImageFromData(mem.data(), &info, &roi, LUMO_IMAGE_RGB, 0, &out),
              LUMO_OK);
    ImagePtr img(out);
    LumoImageInfo got = info_of(out);
    EXPECT_EQ(got.width, 2u);
    EXPECT_EQ(got.height, 2u);
    EXPECT_EQ(got.type, LUMO_IMAGE_RGB);
    EXPECT_EQ(got.origin, 1u);
    EXPECT_EQ(got.widthStep, 8u);
    unsigned char* d;
    LumoBase_GetImageData(out, &d);
    const unsigned char want[2][6] = {{255, 255, 255, 3, 2, 1}, {12, 11, 10, 15, 14, 13}};
    // Six bytes of each row are compared although the step is 8; the last two are padding with no
    // promised content.
    for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(d + y * 8, want[y], 6), 0) << y;
    mem.assign(mem.size(), 0);  // the image owns its own copy
    EXPECT_EQ(d[0], 255);

    // Without a ROI the whole picture; type 0 keeps the info's.
    ASSERT_EQ(LumoBase_CreateImageFromData(mem.data(), &info, nullptr, 0, 2, &out), LUMO_OK);
    // The output variable can be reused because the first image's handle was already handed to its
    // own holder.
    ImagePtr whole(out);
    EXPECT_EQ(info_of(out).width, 4u);
    EXPECT_EQ(info_of(out).type, LUMO_IMAGE_BGR);
    EXPECT_EQ(info_of(out).origin, 2u);
}

TEST(ImageFromData, RefusesShortRowsAndBadRegions) {
    std::vector<unsigned char> mem(64);
    LumoImageInfo shortStep{5, 2, LUMO_IMAGE_BGR, 14, 1};
    LumoImage out = nullptr;
    EXPECT_EQ(LumoBase_CreateImageFromData(mem.data(), &shortStep, nullptr, 0, 0, &out),
              LUMO_ERR_INVALID_ARG);
    // Five BGR pixels need exactly 15 bytes, so this info is valid and the refusals that follow
    // are due to the region, the type or the null memory. The 14-byte step above misses by one.
    LumoImageInfo info{5, 2, LUMO_IMAGE_BGR, 15, 1};
    LumoImageRoi wide{0, 0, 6, 2}, empty{2, 0, 2, 2};
    EXPECT_EQ(LumoBase_CreateImageFromData(mem.data(), &info, &wide, 0, 0, &out),
              LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageFromData(mem.data(), &info, &empty, 0, 0, &out),
              LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageFromData(mem.data(), &info, nullptr, 9, 0, &out),
              LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateImageFromData(nullptr, &info, nullptr, 0, 0, &out),
              LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
