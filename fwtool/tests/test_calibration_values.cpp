// The values the calibration exchanges: how a scan ended by its status, the distortion-count
// record, the factors the tool sends, and the settings that allow and bound a calibration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "calibration_values.h"
#include "support/tool_test_env.h"
#include "tool_config.h"
#include "tool_settings.h"

using namespace qarn::fwtool;

namespace {

// Lays the three doubles out in the order width, height, factor. The copy goes byte by byte, so
// the record may have any alignment, but it must hold at least three doubles; whatever lies beyond
// them stays zero.
DistortionRecord recordOf(double width, double height, double factor) {
    DistortionRecord record{};
    const double values[3] = {width, height, factor};
    std::memcpy(record.data(), values, sizeof values);
    return record;
}

}  // namespace

TEST(ScanEnd, TheStatusDecidesWhateverTheText) {
    // Only the exact value counts: 0 and 0xDE05 both mean Finished, while 0xDE17 and 0xDE0A, from
    // the same range, are failures. The last row takes a small status outside that range, which
    // must fail as well.
    const struct {
        uint32_t status;
        ScanEnd end;
    } cases[] = {{0, ScanEnd::Finished},
                 {0xDE05, ScanEnd::Finished},
                 {0xDE15, ScanEnd::FlatFieldFinished},
                 {0xDE00, ScanEnd::DeviceGone},
                 {0xDE17, ScanEnd::Failed},
                 {0xDE0A, ScanEnd::Failed},
                 {2, ScanEnd::Failed}};
    for (const auto& c : cases) EXPECT_EQ(scanEndOf(c.status), c.end) << std::hex << c.status;
}

TEST(DistortionCount, MeasuresInRangeAndAFactorNotBelowZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both sizes may run from 0 to 9999. A width of 0 alone passes, and so does a factor of 0, but
    // all three at 0 are refused. The NaN rows matter because every ordered comparison with NaN is
    // false: a check that only asks whether a value is too small or too large would let them
    // through.
    const struct {
        double width, height, factor;
        bool ok;
    } cases[] = {{2480, 3508, 1.0125, true},
                 {2480, 3508, 0, true},
                 {0, 3508, 0.99, true},
                 {9999, 9999, 1, true},
                 {10000, 3508, 1, false},
                 {-1, 3508, 1, false},
                 {2480, 10000, 1, false},
                 {2480, -1, 1, false},
                 {2480, 3508, -0.5, false},
                 {nan, 3508, 1, false},
                 {2480, 3508, nan, false},
                 // A record the device left as it was (no measurement exists).
                 {0, 0, 0, false}};
    for (const auto& c : cases) {
        const DistortionCount count = distortionCountOf(recordOf(c.width, c.height, c.factor));
        EXPECT_EQ(count.ok, c.ok) << c.width << " " << c.height << " " << c.factor;
        if (c.ok) {
            EXPECT_EQ(count.factor, c.factor);
        }
    }
    // Four decimals, rounded and not cut: 1.01256 becomes 1.0126, where cutting would give 1.0125.
    EXPECT_EQ(formatDistortionFactor(0), QString("0.0000"));
    EXPECT_EQ(formatDistortionFactor(1.01256), QString("1.0126"));
}

TEST(DistortionFactorText, OnlyFinitePositiveNumbersAreSent) {
    // Blanks around a number are allowed, trailing characters such as the second point of 1.2.3
    // are not. 1e39 and 1e-50 are ordinary doubles, but as a float the first overflows and the
    // second becomes 0, so the limits must hold for the value as sent.
    const struct {
        const char* text;
        bool ok;
        float value;
    } cases[] = {{"1.25", true, 1.25f}, {" 0.9975 ", true, 0.9975f},
                 {"3", true, 3.0f},     {"0", false, 0},
                 {"-1", false, 0},      {"abc", false, 0},
                 {"", false, 0},        {"1.2.3", false, 0},
                 {"nan", false, 0},     {"inf", false, 0},
                 {"1e39", false, 0},    {"1e-50", false, 0}};
    for (const auto& c : cases) {
        // 7 appears in no row, so finding it afterwards proves that a refused text left the
        // caller's factor untouched.
        DistortionFactor f = 7;
        EXPECT_EQ(parseDistortionFactor(c.text, f), c.ok) << c.text;
        EXPECT_EQ(f, c.ok ? c.value : 7.0f) << c.text;
    }
}

class CalibrationSettings : public ::testing::Test {
protected:
    void SetUp() override { test::useFreshFolders(); }
};

TEST_F(CalibrationSettings, TheT72LineTakesNoCalibrationByDefault) {
    EXPECT_EQ(defaultNoCalibrationProducts(), QString("7200,7210"));
    const QStringList products = noCalibrationProducts();
    EXPECT_EQ(products, QStringList({"7200", "7210"}));
    // The product is the upper 16 bits of the code in hex: 0x7200ABCD gives 7200 and is refused. 0
    // and 0xFFFF both have an upper half of 0, which is not listed, and 0x07200000 gives 720,
    // which must not match 7200.
    const struct {
        uint32_t code;
        bool allowed;
    } cases[] = {{0, true},           {0xFFFF, true},     {0x72000000, false}, {0x7200ABCD, false},
                 {0x72100001, false}, {0x81000000, true}, {0x86400000, true},  {0x07200000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(calibrationAllowed(c.code, products), c.allowed) << std::hex << c.code;
}

TEST_F(CalibrationSettings, TheProductListIsASetting) {
    ASSERT_TRUE(writeConfigValue("fwtool", "noCalibrationProducts", " 8640, A0B "));
    const QStringList products = noCalibrationProducts();
    // Entries lose their blanks and capitals. The entry a0b must match 0x0A0B0000, so the product
    // is compared without its leading zero. The setting replaces the default list, which is why
    // 0x72000000 is allowed here.
    EXPECT_EQ(products, QStringList({"8640", "a0b"}));
    EXPECT_FALSE(calibrationAllowed(0x86400000, products));
    EXPECT_FALSE(calibrationAllowed(0x0A0B0000, products));
    EXPECT_TRUE(calibrationAllowed(0x72000000, products));
}

TEST_F(CalibrationSettings, TheTimeOutIsASettingWithADefault) {
    EXPECT_EQ(calibrationTimeoutSeconds(), 300);
    // Anything but a positive whole number falls back to 300, so a mistyped setting cannot end a
    // calibration at once. Each row overwrites the value of the row before.
    const struct {
        const char* value;
        int seconds;
    } cases[] = {{"45", 45}, {" 2 ", 2}, {"0", 300}, {"-5", 300}, {"soon", 300}, {"", 300}};
    for (const auto& c : cases) {
        ASSERT_TRUE(writeConfigValue("fwtool", "calibrationTimeout", c.value));
        EXPECT_EQ(calibrationTimeoutSeconds(), c.seconds) << c.value;
    }
}
