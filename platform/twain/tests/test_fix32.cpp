// FIX32 conversions: nearest value with halves away from zero, saturation at both ends, NaN 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qarn_twain/kit.h"

namespace qarn::twain {
namespace {

// Checks Fix32 in both directions between double and its two halves, a signed whole part and an
// unsigned fraction in 1/65536 units, and against the TW_FIX32 record. The tables fix rounding and
// the limits, the loop checks that converting to double and back loses nothing, and the last test
// compares field values with the raw 32-bit number.
struct Fix32Case {
    const char* what;
    double value;
    TW_INT16 whole;
    TW_UINT16 frac;
};

TEST(Fix32, FromDoubleTable) {
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction counts upwards from the whole part, also below zero: -1.25 is -2 + 49152/65536,
    // so frac is 0xC000. For 0.1, 6553.6 units round to 6554, or 0x199A.
    const Fix32Case cases[] = {
        {"1.5", 1.5, 1, 0x8000},
        {"-1.25", -1.25, -2, 0xC000},
        {"0.1 to the nearest 1/65536", 0.1, 0, 0x199A},
        {"-0.00001 to the nearest, -1/65536", -0.00001, -1, 0xFFFF},
        {"128 + 2^-16", 128.0 + 1.0 / 65536.0, 128, 1},
        {"+1/131072, a half, away from zero", 1.0 / 131072.0, 0, 1},
        {"-1/131072, a half, away from zero", -1.0 / 131072.0, -1, 0xFFFF},
        {"just below a half unit", 0.49 / 65536.0, 0, 0},
        {"0", 0.0, 0, 0},
        {"-0", -0.0, 0, 0},
        {"-32768, the lowest", -32768.0, -32768, 0},
        {"the highest", 32767.0 + 65535.0 / 65536.0, 32767, 0xFFFF},
        {"above the highest saturates", 40000.0, 32767, 0xFFFF},
        {"just above the highest saturates", 32767.99999, 32767, 0xFFFF},
        {"below the lowest saturates", -40000.0, -32768, 0},
        {"+inf saturates", inf, 32767, 0xFFFF},
        {"-inf saturates", -inf, -32768, 0},
        {"NaN is 0", std::nan(""), 0, 0},
        {"1e300 saturates", 1e300, 32767, 0xFFFF},
    };
    for (const Fix32Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fix32 f(c.value);
        EXPECT_EQ(f.whole(), c.whole);
        EXPECT_EQ(f.frac(), c.frac);
    }
}

TEST(Fix32, ToDoubleTable) {
    EXPECT_EQ(Fix32(1, 0x8000).toDouble(), 1.5);
    EXPECT_EQ(Fix32(-2, 0xC000).toDouble(), -1.25);
    EXPECT_EQ(Fix32(-1, 0xFFFF).toDouble(), -1.0 / 65536.0);
    EXPECT_EQ(Fix32(128, 1).toDouble(), 128.0 + 1.0 / 65536.0);
    // 0x199A is only the nearest unit to 0.1, so half a unit of error is allowed; the other values
    // are exact in a double.
    EXPECT_NEAR(Fix32(0, 0x199A).toDouble(), 0.1, 0.5 / 65536.0);
    EXPECT_EQ(Fix32(-32768, 0).toDouble(), -32768.0);
    EXPECT_EQ(Fix32(32767, 0xFFFF).toDouble(), 32767.0 + 65535.0 / 65536.0);
    EXPECT_FLOAT_EQ(Fix32(200, 0).toFloat(), 200.0f);
}

TEST(Fix32, EveryUnitRoundTrips) {
    // Steps of 7 from -16.0 towards 16.0 keep the loop short, and being odd they still reach every
    // low-bit pattern.
    for (TW_INT32 raw = -(1 << 20); raw <= (1 << 20); raw += 7) {
        Fix32 f = Fix32::fromRaw(raw);
        ASSERT_EQ(f.raw(), raw);
        ASSERT_EQ(Fix32(f.toDouble()), f) << raw;
    }
}

TEST(Fix32, LayoutIsTwFix32) {
    TW_FIX32 tw;
    tw.Whole = -2;
    tw.Frac = 0xC000;
    Fix32 f(tw);
    EXPECT_EQ(f.toDouble(), -1.25);
    TW_FIX32 back = f.toTw();
    EXPECT_EQ(back.Whole, -2);
    EXPECT_EQ(back.Frac, 0xC000);
    // -2 * 65536 + 49152 = -81920.
    EXPECT_EQ(Fix32(-1.25).raw(), -81920);
}

}  // namespace
}  // namespace qarn::twain
