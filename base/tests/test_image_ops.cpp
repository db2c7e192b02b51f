// Pixel operations: every operation on every type, in place and into destinations of both
// origins, checked against the pixel mappings; argument and shape errors; single pixels.
#include <functional>
#include <string>

#include "test_image_util.h"

using namespace qarn::base::test;

namespace {

using OpFn = LumoUInt (*)(LumoImage, LumoImage);

// Where source pixel (x, y) of a W x H ROI lands, relative to the result ROI.
using Mapping =
    std::function<void(LumoUInt x, LumoUInt y, LumoUInt w, LumoUInt h, LumoUInt& dx, LumoUInt& dy)>;

// An operation whose result ROI keeps the source's w x h, so fn may run in place when its second
// argument is null. The map gives the expected position independently of fn, and the tests compare
// the two.
struct SameShapeOp {
    const char* name;
    OpFn fn;
    Mapping map;
};

// For a 37 x 5 ROI, source pixel (0, 0) lands at (0, 4) under flip, (36, 0) under mirror and (36,
// 4) under rotate180.
const SameShapeOp kSameShape[] = {
    {"flip", LumoBase_ImageFlip,
     [](auto x, auto y, auto, auto h, auto& dx, auto& dy) { dx = x, dy = h - 1 - y; }},
    {"mirror", LumoBase_ImageMirror,
     [](auto x, auto y, auto w, auto, auto& dx, auto& dy) { dx = w - 1 - x, dy = y; }},
    {"rotate180", LumoBase_ImageRotate180,
     [](auto x, auto y, auto w, auto h, auto& dx, auto& dy) { dx = w - 1 - x, dy = h - 1 - y; }},
};

// An operation whose result ROI is h x w, so dx stays below h and dy below w. Kept apart from
// SameShapeOp because these functions are tested only with a separate destination and refuse a
// null one.
struct TurnOp {
    const char* name;
    OpFn fn;
    Mapping map;
};

// For a 3 x 2 ROI, left brings source (2, 0) to (0, 0) and right brings (0, 1) there. Right mirror
// is the plain transpose, (x, y) to (y, x), and left mirror sends (0, 0) to the far corner (1, 2).
const TurnOp kTurns[] = {
    {"left", LumoBase_ImageRotateLeft,
     [](auto x, auto y, auto w, auto, auto& dx, auto& dy) { dx = y, dy = w - 1 - x; }},
    {"right", LumoBase_ImageRotateRight,
     [](auto x, auto y, auto, auto h, auto& dx, auto& dy) { dx = h - 1 - y, dy = x; }},
    {"left mirror", LumoBase_ImageRotateLeftMirror,
     [](auto x, auto y, auto w, auto h, auto& dx, auto& dy) { dx = h - 1 - y, dy = w - 1 - x; }},
    {"right mirror", LumoBase_ImageRotateRightMirror,
     [](auto x, auto y, auto, auto, auto& dx, auto& dy) { dx = y, dy = x; }},
};

// The ROI is half-open: right and bottom are the first column and row outside it. In the first
// shape 40 - 3 gives 37 columns and 6 - 1 gives 5 rows.
struct RoiShape {
    LumoUInt imgW, imgH, left, top, right, bottom;
};
// 37 x 5 (one 32-column strip plus a remainder, odd height, odd bit offset) and 4 x 2.
const RoiShape kShapes[] = {{45, 7, 3, 1, 40, 6}, {9, 5, 2, 2, 6, 4}};

// Text for SCOPED_TRACE, so a failure inside the nested loops names the operation, type, mode,
// origin and ROI size that caused it.
std::string trace(const char* op, LumoUInt type, const char* mode, LumoUInt origin,
                  const RoiShape& s) {
    return std::string(op) + " type " + std::to_string(type) + " " + mode + " origin " +
           std::to_string(origin) + " roi " + std::to_string(s.right - s.left) + "x" +
           std::to_string(s.bottom - s.top);
}

// Snapshot of a target's memory as a wrapped image, to write the expected pixels into.
struct Expected {
    // Backs img, so it must not be resized while img exists. Declared before img, it is built
    // first and destroyed last.
    std::vector<unsigned char> mem;
    ImagePtr img;
    // Copies the target's memory as it is now, including what lies outside the ROI. Build it after
    // the target is filled and before the operation runs, so a stray write outside the ROI shows
    // up as a difference.
    explicit Expected(LumoImage target) : mem(memory_of(target)) {
        LumoImageInfo info = info_of(target);
        LumoImage w = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(LumoBase_CreateImageWithData(mem.data(), &info, &w), LUMO_OK);
        img.reset(w);
    }
};

// Builds the expected memory pixel by pixel from op.map, runs op.fn once, then compares whole
// buffers. The source is always top-left; dstOrigin shapes only a separate destination, though it
// also varies the source fill.
void check_same_shape(const SameShapeOp& op, LumoUInt type, const RoiShape& s, bool inPlace,
                      LumoUInt dstOrigin) {
    auto src = make(s.imgW, s.imgH, type, LUMO_ORIGIN_TOP_LEFT);
    fill_random(src.get(), type * 13 + dstOrigin);
    set_roi(src.get(), s.left, s.top, s.right, s.bottom);
    const LumoUInt w = s.right - s.left, h = s.bottom - s.top;
    // The destination has another size and ROI position, same ROI size.
    ImagePtr dst;
    LumoUInt dl = 1, dt = 2;
    if (!inPlace) {
        // For the 37 x 5 ROI this is a 40 x 9 image with its ROI at (1, 2) to (38, 7), which
        // leaves untouched pixels on all four sides to guard against overruns.
        dst = make(w + 3, h + 4, type, dstOrigin);
        fill_random(dst.get(), 77);
        set_roi(dst.get(), dl, dt, dl + w, dt + h);
    } else {
        // In place, the result goes back into the source's own ROI, so expected positions are
        // offset by that ROI's corner.
        dl = s.left, dt = s.top;
    }
    LumoImage target = inPlace ? src.get() : dst.get();
    Expected want(target);
    // Serves twice: as the pixels behind srcCopy, and as the reference that shows the source was
    // left alone. The loop below only reads through srcCopy, so it stays valid for both.
    std::vector<unsigned char> srcBefore = memory_of(src.get());
    LumoImageInfo sinfo = info_of(src.get());
    LumoImage srcCopy = nullptr;
    ASSERT_EQ(LumoBase_CreateImageWithData(srcBefore.data(), &sinfo, &srcCopy), LUMO_OK);
    // Owns the srcCopy handle. Declared after srcBefore, it is released before the bytes it refers
    // to.
    ImagePtr original(srcCopy);
    for (LumoUInt y = 0; y < h; ++y)
        for (LumoUInt x = 0; x < w; ++x) {
            LumoUInt dx, dy;
            op.map(x, y, w, h, dx, dy);
            // get and put take image coordinates, so each side adds its ROI corner. Flipping the
            // 37 x 5 shape in place sends ROI pixel (0, 0), image pixel (3, 1), to image pixel (3,
            // 5).
            put(want.img.get(), dl + dx, dt + dy, get(srcCopy, s.left + x, s.top + y));
        }
    ASSERT_EQ(op.fn(src.get(), inPlace ? nullptr : dst.get()), LUMO_OK);
    EXPECT_TRUE(memory_of(target) == want.mem);
    if (!inPlace) {
        // Checked only with a separate destination, since in place the source is the target and is
        // meant to change.
        EXPECT_TRUE(memory_of(src.get()) == srcBefore);
    }
}

TEST(ImageOps, FlipMirrorRotate180MoveEveryPixelAsMapped) {
    for (const auto& op : kSameShape)
        for (LumoUInt type = 1; type <= 6; ++type)
            for (const auto& s : kShapes) {
                {
                    // The inner braces end this trace before the origin loop adds its own. The
                    // origin is given as 1 because the source, here also the target, is top-left.
                    SCOPED_TRACE(trace(op.name, type, "in place", 1, s));
                    check_same_shape(op, type, s, true, 1);
                }
                for (LumoUInt origin = 1; origin <= 2; ++origin) {
                    SCOPED_TRACE(trace(op.name, type, "into", origin, s));
                    check_same_shape(op, type, s, false, origin);
                }
            }
}

// Passing the source handle as its own destination must act like passing null. Row 0 of three
// lands in row 2, and the second call then inverts that same pixel.
TEST(ImageOps, SourceAsDestinationWorksInPlace) {
    auto img = make(4, 3, LUMO_IMAGE_GRAY);
    fill_random(img.get(), 1);
    Px top = get(img.get(), 0, 0);
    ASSERT_EQ(LumoBase_ImageFlip(img.get(), img.get()), LUMO_OK);
    EXPECT_TRUE(get(img.get(), 0, 2) == top);
    ASSERT_EQ(LumoBase_ReverseImage(img.get(), img.get()), LUMO_OK);
    EXPECT_EQ(get(img.get(), 0, 2).v[0], 255 - top.v[0]);
}

TEST(ImageOps, RotationsMoveEveryPixelAsMapped) {
    for (const auto& op : kTurns)
        for (LumoUInt type = 1; type <= 6; ++type)
            for (const auto& s : kShapes)
                for (LumoUInt so = 1; so <= 2; ++so)
                    for (LumoUInt dor = 1; dor <= 2; ++dor) {
                        SCOPED_TRACE(trace(op.name, type,
                                           so == 1 ? "from top-left" : "from bottom-left", dor, s));
                        auto src = make(s.imgW, s.imgH, type, so);
                        fill_random(src.get(), type + so * 3 + dor * 5);
                        set_roi(src.get(), s.left, s.top, s.right, s.bottom);
                        const LumoUInt w = s.right - s.left, h = s.bottom - s.top;
                        // Width and height trade places: a 37 x 5 source ROI needs a 5 x 37
                        // result, here at (1, 2) inside a 9 x 40 image.
                        auto dst = make(h + 4, w + 3, type, dor);
                        fill_random(dst.get(), 55);
                        set_roi(dst.get(), 1, 2, 1 + h, 2 + w);
                        Expected want(dst.get());
                        for (LumoUInt y = 0; y < h; ++y)
                            for (LumoUInt x = 0; x < w; ++x) {
                                LumoUInt dx, dy;
                                op.map(x, y, w, h, dx, dy);
                                // Under left, ROI pixel (0, 0) of the 37 x 5 shape maps to (0,
                                // 36), which is image pixel (1, 38) of the destination.
                                put(want.img.get(), 1 + dx, 2 + dy,
                                    get(src.get(), s.left + x, s.top + y));
                            }
                        std::vector<unsigned char> srcBefore = memory_of(src.get());
                        ASSERT_EQ(op.fn(src.get(), dst.get()), LUMO_OK);
                        EXPECT_TRUE(memory_of(dst.get()) == want.mem);
                        EXPECT_TRUE(memory_of(src.get()) == srcBefore);
                    }
}

TEST(ImageOps, RotatingThreeByTwo) {
    auto src = make(3, 2, LUMO_IMAGE_GRAY);
    for (LumoUInt y = 0; y < 2; ++y)
        for (LumoUInt x = 0; x < 3; ++x) {
            Px p;
            // Gives rows 0 1 2 and 10 11 12, so each value names its source position. Turned left
            // they read 2 12, 1 11, 0 10; turned right, 10 0, 11 1, 12 2.
            p.v[0] = static_cast<unsigned char>(10 * y + x);
            put(src.get(), x, y, p);
        }
    auto dst = make(2, 3, LUMO_IMAGE_GRAY);
    ASSERT_EQ(LumoBase_ImageRotateLeft(src.get(), dst.get()), LUMO_OK);
    EXPECT_EQ(get(dst.get(), 0, 0).v[0], 2);   // source (2, 0)
    EXPECT_EQ(get(dst.get(), 1, 2).v[0], 10);  // source (0, 1)
    ASSERT_EQ(LumoBase_ImageRotateRight(src.get(), dst.get()), LUMO_OK);
    EXPECT_EQ(get(dst.get(), 0, 0).v[0], 10);  // source (0, 1)
}

// Expected result of LumoBase_ReverseImage for one pixel. Binary pixels toggle between 0 and 1;
// other types invert every stored byte, alpha included.
Px reversed(LumoUInt type, Px p) {
    if (type == LUMO_IMAGE_BINARY) {
        p.v[0] ^= 1;
    } else {
        for (size_t i = 0; i < bytes_of(type); ++i)
            p.v[i] = static_cast<unsigned char>(255 - p.v[i]);
    }
    return p;
}

// Expected grayscale value of one pixel. Types up to LUMO_IMAGE_GRAY come back unchanged; the rest
// get the same gray in all three colour channels.
Px grayed(LumoUInt type, Px p, const Px& alphaFrom) {
    if (type <= LUMO_IMAGE_GRAY) return p;
    bool redFirst = type == LUMO_IMAGE_RGB || type == LUMO_IMAGE_RGBA;
    int b = redFirst ? p.v[2] : p.v[0], r = redFirst ? p.v[0] : p.v[2];
    // The weights add up to 256, so white stays 255, and the division truncates: blue 10, green
    // 20, red 30 give 5580 / 256 = 21.
    unsigned char g = static_cast<unsigned char>((30 * b + 150 * p.v[1] + 76 * r) / 256);
    Px out;
    out.v[0] = out.v[1] = out.v[2] = g;
    // Alpha is taken from the pixel already in the target, not from the source, so a separate
    // destination keeps its own alpha. In place the two are the same pixel.
    out.v[3] = bytes_of(type) == 4 ? alphaFrom.v[3] : 0;
    return out;
}

// Reverse and grayscale keep every pixel in place and change its value.
void check_tonal(OpFn fn, bool reverse, LumoUInt type, bool inPlace, LumoUInt dstOrigin) {
    const RoiShape s = kShapes[0];
    auto src = make(s.imgW, s.imgH, type, LUMO_ORIGIN_BOTTOM_LEFT);
    fill_random(src.get(), type * 3 + 1);
    set_roi(src.get(), s.left, s.top, s.right, s.bottom);
    const LumoUInt w = s.right - s.left, h = s.bottom - s.top;
    ImagePtr dst;
    LumoUInt dl = s.left, dt = s.top;
    if (!inPlace) {
        // The ROI starts at column 5 here but at column 3 in the source, so the two sides do not
        // share a bit offset.
        dst = make(w + 11, h + 1, type, dstOrigin);
        fill_random(dst.get(), 4);
        dl = 5, dt = 1;
        set_roi(dst.get(), dl, dt, dl + w, dt + h);
    }
    LumoImage target = inPlace ? src.get() : dst.get();
    Expected want(target);
    for (LumoUInt y = 0; y < h; ++y)
        for (LumoUInt x = 0; x < w; ++x) {
            Px p = get(src.get(), s.left + x, s.top + y);
            // Read before the operation runs, while the target still holds its old alpha.
            Px old = get(target, dl + x, dt + y);
            put(want.img.get(), dl + x, dt + y, reverse ? reversed(type, p) : grayed(type, p, old));
        }
    // dst is still empty in the in-place case, so this passes null.
    ASSERT_EQ(fn(src.get(), dst.get()), LUMO_OK);
    EXPECT_TRUE(memory_of(target) == want.mem);
}

TEST(ImageOps, ReverseAndGrayscaleChangeEveryRoiPixel) {
    for (int reverse = 0; reverse < 2; ++reverse)
        for (LumoUInt type = 1; type <= 6; ++type) {
            OpFn fn = reverse ? LumoBase_ReverseImage : LumoBase_ImageGrayscale;
            const char* name = reverse ? "reverse" : "grayscale";
            {
                SCOPED_TRACE(trace(name, type, "in place", 2, kShapes[0]));
                check_tonal(fn, reverse, type, true, 2);
            }
            for (LumoUInt origin = 1; origin <= 2; ++origin) {
                SCOPED_TRACE(trace(name, type, "into", origin, kShapes[0]));
                check_tonal(fn, reverse, type, false, origin);
            }
        }
}

TEST(ImageOps, ReversingABgraPixel) {
    auto img = make(1, 1, LUMO_IMAGE_BGRA);
    Px p;
    p.v[0] = 10, p.v[1] = 20, p.v[2] = 30, p.v[3] = 255;
    put(img.get(), 0, 0, p);
    ASSERT_EQ(LumoBase_ReverseImage(img.get(), nullptr), LUMO_OK);
    Px want;
    want.v[0] = 245, want.v[1] = 235, want.v[2] = 225, want.v[3] = 0;
    EXPECT_TRUE(get(img.get(), 0, 0) == want);
}

// With one row, flip maps y to 1 - 1 - 0 = 0, and with one column mirror does the same to x, so
// the call must succeed without changing a byte.
TEST(ImageOps, DegenerateInPlaceOperationsChangeNothing) {
    auto img = make(6, 4, LUMO_IMAGE_BGR);
    fill_random(img.get(), 2);
    std::vector<unsigned char> before = memory_of(img.get());
    set_roi(img.get(), 1, 2, 5, 3);  // one row
    EXPECT_EQ(LumoBase_ImageFlip(img.get(), nullptr), LUMO_OK);
    set_roi(img.get(), 3, 0, 4, 4);  // one column
    EXPECT_EQ(LumoBase_ImageMirror(img.get(), nullptr), LUMO_OK);
    EXPECT_TRUE(memory_of(img.get()) == before);
}

// A null source gives LUMO_ERR_INVALID_ARG whether or not a destination is supplied.
TEST(ImageOps, NullSourceIsRefused) {
    auto img = make(2, 2, LUMO_IMAGE_GRAY);
    for (OpFn fn : {LumoBase_ImageFlip, LumoBase_ImageMirror, LumoBase_ImageRotate180,
                    LumoBase_ImageGrayscale, LumoBase_ReverseImage, LumoBase_ImageRotateLeft,
                    LumoBase_ImageRotateRight, LumoBase_ImageRotateLeftMirror,
                    LumoBase_ImageRotateRightMirror}) {
        EXPECT_EQ(fn(nullptr, img.get()), LUMO_ERR_INVALID_ARG);
        EXPECT_EQ(fn(nullptr, nullptr), LUMO_ERR_INVALID_ARG);
    }
}

TEST(ImageOps, RotationsNeedADistinctTurnedDestination) {
    auto src = make(5, 3, LUMO_IMAGE_BGR);
    auto same = make(5, 3, LUMO_IMAGE_BGR);
    // The only destination here that fits: a 5 x 3 source turns into 3 x 5 of the same type.
    auto turned = make(3, 5, LUMO_IMAGE_BGR);
    auto otherType = make(3, 5, LUMO_IMAGE_RGB);
    fill_random(same.get(), 1);
    fill_random(otherType.get(), 2);
    std::vector<unsigned char> sameBefore = memory_of(same.get()),
                               otherBefore = memory_of(otherType.get());
    for (OpFn fn : {LumoBase_ImageRotateLeft, LumoBase_ImageRotateRight,
                    LumoBase_ImageRotateLeftMirror, LumoBase_ImageRotateRightMirror}) {
        // A missing destination or the source itself is an argument error, while a real image of
        // the wrong shape or type is a mismatch.
        EXPECT_EQ(fn(src.get(), nullptr), LUMO_ERR_INVALID_ARG);
        EXPECT_EQ(fn(src.get(), src.get()), LUMO_ERR_INVALID_ARG);
        EXPECT_EQ(fn(src.get(), same.get()), LUMO_ERR_MISMATCH);
        EXPECT_EQ(fn(src.get(), otherType.get()), LUMO_ERR_MISMATCH);
        EXPECT_EQ(fn(src.get(), turned.get()), LUMO_OK);
    }
    // Refused calls must not write anything. turned is left out because the successful calls do
    // write to it.
    EXPECT_TRUE(memory_of(same.get()) == sameBefore);
    EXPECT_TRUE(memory_of(otherType.get()) == otherBefore);
}

TEST(ImageOps, IntoDestinationNeedsSameTypeAndRoiSize) {
    auto src = make(5, 3, LUMO_IMAGE_BGRA);
    auto otherType = make(5, 3, LUMO_IMAGE_RGBA);
    auto otherSize = make(5, 4, LUMO_IMAGE_BGRA);
    fill_random(otherType.get(), 1);
    fill_random(otherSize.get(), 2);
    std::vector<unsigned char> a = memory_of(otherType.get()), b = memory_of(otherSize.get());
    for (OpFn fn : {LumoBase_ImageFlip, LumoBase_ImageMirror, LumoBase_ImageRotate180,
                    LumoBase_ImageGrayscale, LumoBase_ReverseImage}) {
        EXPECT_EQ(fn(src.get(), otherType.get()), LUMO_ERR_MISMATCH);
        EXPECT_EQ(fn(src.get(), otherSize.get()), LUMO_ERR_MISMATCH);
    }
    // These comparisons must come before the flip below, which writes into otherSize.
    EXPECT_TRUE(memory_of(otherType.get()) == a);
    EXPECT_TRUE(memory_of(otherSize.get()) == b);
    // Rows 1 to 4 make a 5 x 3 ROI, so the flip is accepted although the images still differ in
    // height: the ROI size is what has to match.
    set_roi(otherSize.get(), 0, 1, 5, 4);  // same ROI size now
    EXPECT_EQ(LumoBase_ImageFlip(src.get(), otherSize.get()), LUMO_OK);
}

TEST(ImagePixel, ReadsEveryTypeAsRedGreenBlueAlpha) {
    struct Case {
        LumoUInt type;
        // Channels in the type's own storage order, while want is in red, green, blue, alpha
        // order. Types without alpha are expected to report 0 for it, and a set binary pixel reads
        // as white.
        Px stored;
        unsigned char want[4];
    } cases[] = {
        {LUMO_IMAGE_BINARY, {{1}}, {255, 255, 255, 0}},
        {LUMO_IMAGE_BINARY, {{0}}, {0, 0, 0, 0}},
        {LUMO_IMAGE_GRAY, {{77}}, {77, 77, 77, 0}},
        {LUMO_IMAGE_BGR, {{10, 20, 30}}, {30, 20, 10, 0}},
        {LUMO_IMAGE_RGB, {{10, 20, 30}}, {10, 20, 30, 0}},
        {LUMO_IMAGE_BGRA, {{10, 20, 30, 40}}, {30, 20, 10, 40}},
        {LUMO_IMAGE_RGBA, {{10, 20, 30, 40}}, {10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        for (LumoUInt origin = 1; origin <= 2; ++origin) {
            auto img = make(11, 3, c.type, origin);
            fill_random(img.get(), 6);
            set_roi(img.get(), 0, 0, 1, 1);  // the ROI plays no part
            // Written after the random fill, which would otherwise overwrite it. Pixel (9, 2) lies
            // well outside the 1 x 1 ROI.
            put(img.get(), 9, 2, c.stored);
            unsigned char out[4];
            ASSERT_EQ(LumoBase_GetImagePixel(img.get(), 9, 2, out), LUMO_OK);
            EXPECT_EQ(std::memcmp(out, c.want, 4), 0) << "type " << c.type << " origin " << origin;
        }
    }
}

TEST(ImagePixel, OutsideTheImageIsRefused) {
    auto img = make(4, 3, LUMO_IMAGE_GRAY);
    unsigned char out[4] = {1, 2, 3, 4};
    // Valid columns are 0 to 3 and valid rows 0 to 2, so 4 and 3 are the first values past each
    // edge.
    EXPECT_EQ(LumoBase_GetImagePixel(img.get(), 4, 0, out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImagePixel(img.get(), 0, 3, out), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImagePixel(img.get(), 0, 0, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetImagePixel(nullptr, 0, 0, out), LUMO_ERR_INVALID_ARG);
    // The first output byte still holds its initial value after all the refused calls.
    EXPECT_EQ(out[0], 1);
}

}  // namespace
