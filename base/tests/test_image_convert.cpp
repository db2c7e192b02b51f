// Type and origin conversion through clone, copy and copy-in: every type into every type and
// origin, the ROI respected, padded rows, and the weighing and threshold values callers rely on.
#include "test_image_util.h"

using namespace qarn::base::test;

namespace {

bool has_alpha(LumoUInt t) { return t == LUMO_IMAGE_BGRA || t == LUMO_IMAGE_RGBA; }
bool red_first(LumoUInt t) { return t == LUMO_IMAGE_RGB || t == LUMO_IMAGE_RGBA; }

// The conversion rules written out plainly: colour as (b, g, r, alpha or -1).
struct Colour {
    // An alpha of -1 marks a source without an alpha channel, which is different from a stored
    // alpha of 0. expected() turns the mark into opaque 255 and passes a real value through.
    int b, g, r, a;
};

// Brings any type to one common form, so that expected() needs one rule per destination and not
// one for each pair of types. Binary and gray pixels spread their single value over all three
// channels.
Colour colour_of(LumoUInt type, const Px& p) {
    switch (type) {
        case LUMO_IMAGE_BINARY: {
            int v = p.v[0] ? 255 : 0;
            return {v, v, v, -1};
        }
        case LUMO_IMAGE_GRAY:
            return {p.v[0], p.v[0], p.v[0], -1};
        default:
            return red_first(type) ? Colour{p.v[2], p.v[1], p.v[0], has_alpha(type) ? p.v[3] : -1}
                                   : Colour{p.v[0], p.v[1], p.v[2], has_alpha(type) ? p.v[3] : -1};
    }
}

// The weights 30, 150 and 76 add up to 256, so white stays exactly 255. The division drops the
// fraction: pure red gives 76 * 255 / 256 = 75.
int gray_of(LumoUInt type, const Px& p) {
    if (type == LUMO_IMAGE_BINARY) return p.v[0] ? 255 : 0;
    if (type == LUMO_IMAGE_GRAY) return p.v[0];
    Colour c = colour_of(type, p);
    return (30 * c.b + 150 * c.g + 76 * c.r) / 256;
}

// An independent, slow model of the conversion that the tests hold the library's output against.
// Changing a weight or the threshold in the library means changing it here as well.
Px expected(LumoUInt from, const Px& p, LumoUInt to) {
    Px out;
    if (to == LUMO_IMAGE_BINARY) {
        // Binary pixels hold 0 or 1, not 0 or 255, and pass through unchanged. Everything else is
        // weighed to gray first, and 128 is the lowest level that becomes 1.
        out.v[0] = from == LUMO_IMAGE_BINARY ? p.v[0] : gray_of(from, p) >= 128;
    } else if (to == LUMO_IMAGE_GRAY) {
        out.v[0] = static_cast<unsigned char>(gray_of(from, p));
    } else {
        Colour c = colour_of(from, p);
        // Colour always holds blue first, so the outer two bytes trade places for the red-first
        // types while green stays in the middle.
        out.v[red_first(to) ? 2 : 0] = static_cast<unsigned char>(c.b);
        out.v[1] = static_cast<unsigned char>(c.g);
        out.v[red_first(to) ? 0 : 2] = static_cast<unsigned char>(c.r);
        if (has_alpha(to)) out.v[3] = static_cast<unsigned char>(c.a < 0 ? 255 : c.a);
    }
    return out;
}

struct Combo {
    LumoUInt srcType, srcOrigin, dstType, dstOrigin;
};

// Six types and two origins on each side give 6 * 2 * 6 * 2 = 144 combinations, including those
// that change nothing.
std::vector<Combo> all_combos() {
    std::vector<Combo> v;
    for (LumoUInt st = 1; st <= 6; ++st)
        for (LumoUInt so = 1; so <= 2; ++so)
            for (LumoUInt dt = 1; dt <= 6; ++dt)
                for (LumoUInt dor = 1; dor <= 2; ++dor) v.push_back({st, so, dt, dor});
    return v;
}

std::string name_of(const Combo& c) {
    return "type " + std::to_string(c.srcType) + "/origin " + std::to_string(c.srcOrigin) +
           " -> type " + std::to_string(c.dstType) + "/origin " + std::to_string(c.dstOrigin);
}

// Expected row length of a created image.
LumoUInt padded_step(LumoUInt w, LumoUInt type) {
    // Indexed by type number, 1 to 6; entry 0 merely fills the place of the invalid type 0.
    static const LumoUInt bits[] = {0, 1, 8, 24, 24, 32, 32};
    // Nine BGR pixels are 216 bits, rounded up to seven words, 28 bytes. Nine binary pixels fit
    // one word, 4 bytes.
    return (w * bits[type] + 31) / 32 * 4;
}

TEST(ImageConversion, CloneConvertsEveryTypeToEveryTypeAndOrigin) {
    for (const Combo& c : all_combos()) {
        SCOPED_TRACE(name_of(c));
        auto src = make(13, 7, c.srcType, c.srcOrigin);
        fill_random(src.get(), c.srcType * 31 + c.srcOrigin);
        // The region is 9 x 5 and starts at column 3, so for a binary source each output byte has
        // to be assembled from bits of two neighbouring source bytes.
        set_roi(src.get(), 3, 1, 12, 6);
        LumoImage out = nullptr;
        ASSERT_EQ(LumoBase_CloneImage(src.get(), c.dstType, c.dstOrigin, &out), LUMO_OK);
        ImagePtr dst(out);
        LumoImageInfo info = info_of(out);
        EXPECT_EQ(info.width, 9u);
        EXPECT_EQ(info.height, 5u);
        EXPECT_EQ(info.type, c.dstType);
        EXPECT_EQ(info.origin, c.dstOrigin);
        // The clone's step follows from its own width and type, not from the step of the source.
        EXPECT_EQ(info.widthStep, padded_step(9, c.dstType));
        EXPECT_EQ(info.widthStep % 4, 0u);
        for (LumoUInt y = 0; y < 5; ++y)
            for (LumoUInt x = 0; x < 9; ++x)
                ASSERT_TRUE(get(out, x, y) ==
                            expected(c.srcType, get(src.get(), x + 3, y + 1), c.dstType))
                    << "at " << x << "," << y;
    }
}

TEST(ImageConversion, CopyWritesOnlyTheDestinationRoi) {
    for (const Combo& c : all_combos()) {
        SCOPED_TRACE(name_of(c));
        auto src = make(13, 7, c.srcType, c.srcOrigin);
        fill_random(src.get(), c.srcType * 7 + c.dstType);
        set_roi(src.get(), 3, 1, 12, 6);  // 9 x 5; odd bit offsets for binary
        auto dst = make(17, 9, c.dstType, c.dstOrigin);
        fill_random(dst.get(), 99);
        // The destination region has the same 9 x 5 shape but starts at column 5, so with binary
        // on both sides the bit offsets differ and the copy cannot move whole bytes.
        set_roi(dst.get(), 5, 2, 14, 7);

        // What the destination memory must look like afterwards: every byte as it was (padding
        // and neighbouring bits included) except the converted ROI pixels.
        std::vector<unsigned char> want = memory_of(dst.get());
        // The snapshot is wrapped with the destination's own step and origin, so put() writes each
        // pixel exactly where the library should. Pixels are placed before the real copy runs.
        LumoImageInfo dinfo = info_of(dst.get());
        LumoImage ref = nullptr;
        ASSERT_EQ(LumoBase_CreateImageWithData(want.data(), &dinfo, &ref), LUMO_OK);
        ImagePtr refImg(ref);
        for (LumoUInt y = 0; y < 5; ++y)
            for (LumoUInt x = 0; x < 9; ++x)
                put(ref, x + 5, y + 2,
                    expected(c.srcType, get(src.get(), x + 3, y + 1), c.dstType));

        ASSERT_EQ(LumoBase_CopyImage(src.get(), dst.get()), LUMO_OK);
        // Whole buffers are compared, not pixels: this also catches changes to row padding and to
        // bits that share a byte with the region's edge.
        EXPECT_TRUE(memory_of(dst.get()) == want);
    }
}

TEST(ImageConversion, CopyInConvertsUnpaddedCallerRows) {
    // 5 x 3 BGR with rows of exactly 15 bytes (no padding), bottom-up.
    std::vector<unsigned char> mem(15 * 3);
    Lcg g(5);
    for (auto& b : mem) b = g.next();
    LumoImageInfo info{5, 3, LUMO_IMAGE_BGR, 15, LUMO_ORIGIN_BOTTOM_LEFT};
    // The same bytes are also wrapped, giving the test a way to read source pixels by picture row
    // without repeating the bottom-up arithmetic.
    LumoImage wrapped = nullptr;
    ASSERT_EQ(LumoBase_CreateImageWithData(mem.data(), &info, &wrapped), LUMO_OK);
    ImagePtr w(wrapped);
    for (LumoUInt t = 1; t <= 6; ++t) {
        LumoImage out = nullptr;
        ASSERT_EQ(
            LumoBase_CreateImageFromData(mem.data(), &info, nullptr, t, LUMO_ORIGIN_TOP_LEFT, &out),
            LUMO_OK);
        ImagePtr img(out);
        EXPECT_EQ(info_of(out).widthStep, padded_step(5, t));
        for (LumoUInt y = 0; y < 3; ++y)
            for (LumoUInt x = 0; x < 5; ++x)
                EXPECT_TRUE(get(out, x, y) == expected(LUMO_IMAGE_BGR, get(wrapped, x, y), t));
    }
}

// Converts one pixel of type `from` into type `to` through a 1 x 1 clone.
Px convert_one(LumoUInt from, Px p, LumoUInt to) {
    auto src = make(1, 1, from);
    put(src.get(), 0, 0, p);
    LumoImage out = nullptr;
    // EXPECT is used because the fatal ASSERT macros return without a value and cannot be used in
    // a function that returns one.
    EXPECT_EQ(LumoBase_CloneImage(src.get(), to, 0, &out), LUMO_OK);
    ImagePtr dst(out);
    return get(out, 0, 0);
}

Px px(unsigned char a, unsigned char b = 0, unsigned char c = 0, unsigned char d = 0) {
    Px p;
    p.v[0] = a, p.v[1] = b, p.v[2] = c, p.v[3] = d;
    return p;
}

TEST(ImageConversion, WeighingAndThresholdValues) {
    EXPECT_EQ(convert_one(LUMO_IMAGE_GRAY, px(127), LUMO_IMAGE_BINARY).v[0], 0);
    EXPECT_EQ(convert_one(LUMO_IMAGE_GRAY, px(128), LUMO_IMAGE_BINARY).v[0], 1);
    EXPECT_EQ(convert_one(LUMO_IMAGE_BGR, px(255, 255, 255), LUMO_IMAGE_GRAY).v[0], 255);
    // Worked by hand: red alone gives 19380 / 256 = 75, below the threshold, so its binary pixel
    // is 0. Blue and green together give 45900 / 256 = 179, hence 1.
    EXPECT_EQ(convert_one(LUMO_IMAGE_BGR, px(0, 0, 255), LUMO_IMAGE_GRAY).v[0], 75);
    EXPECT_EQ(convert_one(LUMO_IMAGE_BGR, px(0, 0, 255), LUMO_IMAGE_BINARY).v[0], 0);
    EXPECT_EQ(convert_one(LUMO_IMAGE_BGR, px(255, 255, 0), LUMO_IMAGE_GRAY).v[0], 179);
    EXPECT_EQ(convert_one(LUMO_IMAGE_BGR, px(255, 255, 0), LUMO_IMAGE_BINARY).v[0], 1);
    // In RGBA the third byte is blue: 30 * 255 / 256 = 29. The alpha of 0 does not darken the
    // result.
    EXPECT_EQ(convert_one(LUMO_IMAGE_RGBA, px(0, 0, 255, 0), LUMO_IMAGE_GRAY).v[0], 29);
    EXPECT_TRUE(convert_one(LUMO_IMAGE_BGR, px(1, 2, 3), LUMO_IMAGE_RGBA) == px(3, 2, 1, 255));
    EXPECT_TRUE(convert_one(LUMO_IMAGE_BGRA, px(1, 2, 3, 40), LUMO_IMAGE_RGBA) == px(3, 2, 1, 40));
    EXPECT_TRUE(convert_one(LUMO_IMAGE_RGBA, px(1, 2, 3, 40), LUMO_IMAGE_RGB) == px(1, 2, 3));
    EXPECT_TRUE(convert_one(LUMO_IMAGE_BINARY, px(1), LUMO_IMAGE_BGRA) == px(255, 255, 255, 255));
    EXPECT_TRUE(convert_one(LUMO_IMAGE_GRAY, px(9), LUMO_IMAGE_RGBA) == px(9, 9, 9, 255));
}

// Holds because 0 and 1 become 0 and 255, well to either side of the threshold. The origin is
// flipped on the way out and back, and the width of 37 leaves a partly used last byte.
TEST(ImageConversion, BinaryThroughGrayRoundTripIsExact) {
    auto bin = make(37, 5, LUMO_IMAGE_BINARY);
    fill_random(bin.get(), 3);
    LumoImage gray = nullptr, back = nullptr;
    ASSERT_EQ(LumoBase_CloneImage(bin.get(), LUMO_IMAGE_GRAY, LUMO_ORIGIN_BOTTOM_LEFT, &gray),
              LUMO_OK);
    ImagePtr g(gray);
    ASSERT_EQ(LumoBase_CloneImage(gray, LUMO_IMAGE_BINARY, LUMO_ORIGIN_TOP_LEFT, &back), LUMO_OK);
    ImagePtr b(back);
    for (LumoUInt y = 0; y < 5; ++y)
        for (LumoUInt x = 0; x < 37; ++x) EXPECT_TRUE(get(back, x, y) == get(bin.get(), x, y));
}

TEST(ImageConversion, WideImagesConvertWithoutOverrun) {
    // A wide row so the whole-byte path of the bit copy and long rows get exercised.
    auto src = make(1000, 3, LUMO_IMAGE_BINARY);
    fill_random(src.get(), 8);
    // Both regions begin on a byte boundary and are 992 pixels, or 124 whole bytes, wide, though
    // they start at different bytes.
    set_roi(src.get(), 8, 0, 1000, 3);
    auto dst = make(1001, 3, LUMO_IMAGE_BINARY, LUMO_ORIGIN_BOTTOM_LEFT);
    fill_random(dst.get(), 9);
    set_roi(dst.get(), 0, 0, 992, 3);
    std::vector<unsigned char> before = memory_of(dst.get());
    ASSERT_EQ(LumoBase_CopyImage(src.get(), dst.get()), LUMO_OK);
    for (LumoUInt y = 0; y < 3; ++y) {
        for (LumoUInt x = 0; x < 992; ++x)
            ASSERT_TRUE(get(dst.get(), x, y) == get(src.get(), x + 8, y));
        // The 9 pixels right of the ROI keep their bits.
        LumoImageInfo info = info_of(dst.get());
        // The destination is bottom-left, so picture row y lies at the mirrored memory row.
        size_t mem = info.height - 1 - y;
        // Byte 124 is the first after the region. 1001 pixels give a step of 128, so the loop
        // covers the nine remaining pixels and the padding bits behind them.
        for (size_t i = 124; i < info.widthStep; ++i)
            EXPECT_EQ(data_of(dst.get())[mem * info.widthStep + i],
                      before[mem * info.widthStep + i]);
    }
}

}  // namespace
