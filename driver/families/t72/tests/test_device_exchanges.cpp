// The t72 family's exchanges with the simulated t72: the settings word of the option changes
// and of a start, the device information and counters, and the shared command-block
// operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "support/t72_sim.h"

using namespace qarn;
using namespace qarn::test;

namespace {

namespace dsp = t72_dsp;

// One small sheet keeps a scan short; duplex, it still yields two images.
qarn::usbsim::t72_options few_sheets() {
    qarn::usbsim::t72_options o;
    o.sheets = 1;
    o.width = 160;
    o.height = 220;
    return o;
}

// The clock mode is a member, so it is in force before a test body builds its bench and ends after
// the bench is gone.
class T72Exchanges : public ::testing::Test {
protected:
    clock_mode clock_{test_clock::skipping};
};

TEST_F(T72Exchanges, PaperTableGivesDeviceAndSizeCodes) {
    t72_bench bench(few_sheets());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // The device code is not unique: options 20 and 22 share 16 and differ in the size code.
    // Options 23 and -1 lie just outside the accepted range; they are answered as inexact and
    // rewritten to option 0 with size code 11.
    const struct {
        int option;
        uint32_t result;
        int option_after;
        uint16_t size_code;
        uint32_t device_code;
    } cases[] = {
        {1, 0, 1, 1, 1},
        {9, 0, 9, 3, 14},
        {20, 0, 20, 54, 16},
        {22, 0, 22, 131, 16},
        {10, 0, 10, 1, 2},
        {19, 0, 19, 0, 0},
        {23, SCANNER_ERR_NOT_EXACT, 0, 11, 0},
        {-1, SCANNER_ERR_NOT_EXACT, 0, 11, 0},
    };
    // One scanner takes the cases in turn, which also shows that the field is replaced and not
    // merged: going from 16 to 2 without clearing the old bits would read back 18.
    for (const auto& c : cases) {
        int paper = c.option;
        EXPECT_EQ(s->on_paper_changed(paper), c.result) << c.option;
        EXPECT_EQ(paper, c.option_after) << c.option;
        EXPECT_EQ(s->paper_size_code(), c.size_code) << c.option;
        EXPECT_EQ(dsp::get(s->params_dsp(), dsp::paper), c.device_code) << c.option;
    }
}

TEST_F(T72Exchanges, OptionChangesSetTheirFieldsAndSkewLevelIsClamped) {
    t72_bench bench(few_sheets());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // Mode 2 sets the colour bit and mode 1 clears it again, so both directions are seen on the
    // same word.
    int mode = 2;
    s->on_color_mode_changed(mode);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::color), 1u);
    mode = 1;
    s->on_color_mode_changed(mode);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::color), 0u);
    // The field is two bits wide and holds a code, not the resolution: 600 dpi is stored as 1.
    int dpi = 600;
    EXPECT_EQ(s->on_resolution_changed(dpi), 0u);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::dpi), 1u);
    bool on = true;
    s->on_ultrasonic_check_changed(on);
    s->on_staple_check_changed(on);
    s->on_skew_check_changed(on);
    s->on_paper_check_changed(on);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::double_feed_enbale), 1u);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::stable_enbale), 1u);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::screw_detect_enable), 1u);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::enable_sizecheck), 1u);
    // The sense is inverted: asking for the original image turns the device's correction off.
    s->on_original_image_changed(false);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::correct_enable), 1u);
    s->on_original_image_changed(true);
    EXPECT_EQ(dsp::get(s->params_dsp(), dsp::correct_enable), 0u);

    // The field has three bits, so levels run from 0 to 7. Masking alone would turn 9 into 1;
    // clamping gives 7, and -2 becomes 0. In both cases the caller's variable receives the stored
    // level along with the inexact result.
    const struct {
        int level, stored, result;
    } levels[] = {{3, 3, 0}, {9, 7, SCANNER_ERR_NOT_EXACT}, {-2, 0, SCANNER_ERR_NOT_EXACT}};
    for (const auto& l : levels) {
        int level = l.level;
        EXPECT_EQ(s->on_skew_check_level_changed(level), uint32_t(l.result)) << l.level;
        EXPECT_EQ(level, l.stored);
        EXPECT_EQ(dsp::get(s->params_dsp(), dsp::screw_detect_level), uint32_t(l.stored));
    }
    // Operations this family lacks answer with an error code, but the automatic strength change is
    // accepted with 0, so a caller cannot take that 0 as proof of an effect.
    int any = 0;
    float strength = 1;
    bool flag = false;
    EXPECT_EQ(s->get_feed_mode(any), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(s->set_feed_strength_value(strength), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(s->on_photo_mode_changed(flag), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(s->on_auto_strength_changed(flag), 0u);
    EXPECT_EQ(s->clear_scan_count(), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(s->get_roller_life(), 450000);
}

// Adjustments for a start are made on a copy of the settings word. If they leaked into the stored
// word, a size check switched off for one large paper would stay off after the user chose a
// smaller one.
TEST_F(T72Exchanges, TheStartWordCarriesTheStartAdjustmentsAndTheStoredWordNot) {
    t72_bench bench(few_sheets());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    bool on = true;
    s->on_paper_check_changed(on);
    int paper = 20;  // the largest scan size: no size check at the device
    s->on_paper_changed(paper);
    s->set_colour_mode(settings_word::color_mode_color);
    s->set_multiout(true, 3);  // grey and black-and-white: the device scans grey
    int mode = 1;
    s->on_color_mode_changed(mode);
    // Taken after the last option change and before the start, so a later difference could come
    // only from the scan.
    const uint32_t stored = s->params_dsp();
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    // Reading up to the end lets the scan finish before the device's record of it is examined.
    read_all_images(*s, end);
    const uint32_t sent = bench.device().config_word();
    EXPECT_EQ(dsp::get(sent, dsp::enable_sizecheck), 0u);
    EXPECT_EQ(dsp::get(sent, dsp::color), 0u);
    // Option 20 maps to device code 16, which has to survive the adjustments made to the other
    // fields.
    EXPECT_EQ(dsp::get(sent, dsp::paper), 16u);
    EXPECT_EQ(s->params_dsp(), stored);
    EXPECT_EQ(dsp::get(stored, dsp::enable_sizecheck), 1u);
    EXPECT_EQ(bench.device().start_count(), 0xFFFFu);  // every sheet of the feeder

    // Another multi-output type scans in colour; so does grey with a colour filter.
    s->set_multiout(true, 0);
    // Mode 1 left the stored colour bit at 0, so the 1 here is worked out from the multi-output
    // setting when the word is built.
    EXPECT_EQ(dsp::get(s->configuration_to_send(), dsp::color), 1u);
    // Multi-output goes off first, so that the colour mode and the filter decide the bit in the
    // checks below.
    s->set_multiout(false, 0);
    s->set_colour_mode(settings_word::color_mode_gray);
    s->set_filter(2);
    EXPECT_EQ(dsp::get(s->configuration_to_send(), dsp::color), 1u);
    s->set_filter(0);
    EXPECT_EQ(dsp::get(s->configuration_to_send(), dsp::color), 0u);
}

TEST_F(T72Exchanges, DeviceTextsCountersAndSleep) {
    qarn::usbsim::t72_options o = few_sheets();
    o.firmware = "T72D0203";
    t72_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get_firmware_version(), "T72D0203");
    // The driver reports at most 12 characters: "T72T1234-1" comes back whole, while
    // "T72T1234-1234" would lose its last digit.
    EXPECT_EQ(s->get_serial_number(), bench.options().serial.substr(0, 12));
    EXPECT_EQ(s->get_batch_number(), "P1");
    EXPECT_EQ(s->get_device_type(), "t72");  // from the family's built-in schema
    // Starting values here differ from the expected answers, so a call that returned 0 without
    // writing its result would be noticed.
    int buttons = -1;
    EXPECT_EQ(s->get_button_count(buttons), 0u);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(s->get_ip_address(), "");
    int count = -1;
    EXPECT_EQ(s->get_scan_count(count), 0u);
    EXPECT_EQ(count, 0);
    bool paper = false;
    EXPECT_EQ(s->get_paper_on(paper), 0u);
    EXPECT_TRUE(paper);
    EXPECT_EQ(s->set_sleep_time(30), 0u);
    int minutes = 0;
    EXPECT_EQ(s->get_sleep_time(minutes), 0u);
    EXPECT_EQ(minutes, 30);
    bool sleeping = true;
    EXPECT_EQ(s->get_is_sleep(sleeping), 0u);
    EXPECT_FALSE(sleeping);  // the simulated t72 answers 16: awake
    EXPECT_EQ(s->set_device_code("77"), 0u);
    std::string code;
    EXPECT_EQ(s->get_device_code(code), 0u);
    EXPECT_EQ(code, "77");
    const char text[] = "hello device";
    // The length leaves out the terminating zero: 12 characters are sent, not 13.
    unsigned length = sizeof text - 1;
    EXPECT_EQ(s->send_device_text(text, &length), 0u);

    // One sheet scanned: both counters moved; clearing the roller count sends {31, 0, 4}.
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    // Two images come from one sheet, and the counters below go up by 1: they count sheets, not
    // sides.
    EXPECT_EQ(read_all_images(*s, end).size(), 2u);
    EXPECT_EQ(s->get_scan_count(count), 0u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s->get_roller_count(count), 0u);
    EXPECT_EQ(count, 1);
    const size_t before = bench.device().commands().size();
    EXPECT_EQ(s->clear_roller_count(), 0u);
    // Copied before the roller count is read again, since that exchange would add a command and 31
    // would no longer be the last.
    const auto commands = bench.device().commands();
    ASSERT_EQ(commands.size(), before + 1);
    EXPECT_EQ(commands.back(), 31u);
    EXPECT_EQ(s->get_roller_count(count), 0u);
    EXPECT_EQ(count, 0);
    // The single sheet has been fed, so the same query that found paper before the scan now finds
    // none.
    EXPECT_EQ(s->get_paper_on(paper), 0u);
    EXPECT_FALSE(paper);
}

TEST_F(T72Exchanges, TheSleepTimeGoesToTheLogAndNothingIsPrinted) {
    t72_bench bench(few_sheets());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // Set before the sink is installed, so the "= 45" line looked for below has to come from
    // reading the time back.
    ASSERT_EQ(s->set_sleep_time(45), 0u);
    std::mutex mutex;
    std::vector<std::string> debug_lines;
    // The sink captures locals by reference, so the previous one must be put back before they go
    // out of scope.
    const driver_log_sink previous =
        set_driver_log_sink([&](log_level level, const std::string& line) {
            // Driver threads may log as well, so the list is guarded here and again when it is
            // searched.
            std::lock_guard<std::mutex> lock(mutex);
            if (level == log_level::debug) debug_lines.push_back(line);
        });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int minutes = 0;
    const uint32_t r = s->get_sleep_time(minutes);
    // Both captures end before the first expectation, because a failure message printed during a
    // capture would be swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    set_driver_log_sink(previous);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(minutes, 45);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_NE(
        std::find_if(debug_lines.begin(), debug_lines.end(),
                     [](const std::string& l) { return l.find("= 45") != std::string::npos; }),
        debug_lines.end());
}

TEST_F(T72Exchanges, AStartWithAnEmptyFeederAnswersNoPaper) {
    t72_bench bench(few_sheets());
    // Emptied before the start, which has to find out about the missing paper by asking the
    // device.
    bench.device().load_sheets(0);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), uint32_t(SCANNER_ERR_DEVICE_NO_PAPER));
    const auto commands = bench.device().commands();
    // The list also holds the exchanges made while opening, so the test counts command 4 and does
    // not expect an empty list.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 4u), 0);  // no start command
}

TEST_F(T72Exchanges, ExchangesWithAGoneDeviceFailAndAreRecorded) {
    t72_bench bench(few_sheets());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // Unplugged after a successful open, so the scanner still holds its handle and the failures
    // come from the exchanges themselves.
    bench.unplug();
    int count = 5;
    EXPECT_NE(s->get_scan_count(count), 0u);
    EXPECT_EQ(count, 5);  // untouched
    // This call returns a text and no error code, so failure shows as an empty string.
    EXPECT_EQ(s->get_firmware_version(), "");
    const uint32_t r = s->clear_roller_count();
    EXPECT_NE(r, 0u);
    // The status word is compared right after the failing call, before another exchange could
    // replace it; it holds the same code the caller got.
    EXPECT_EQ(s->status_word(), r);
}

}  // namespace
