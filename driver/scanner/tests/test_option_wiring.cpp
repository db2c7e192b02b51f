// The scanner with its schema-backed option set: a family that loads the t72 schema opens with
// it, options set by name reach the settings a scan starts with, io-control writes survive that
// copy, a damaged schema fails the open, and the option host converts between the option set's
// calls and the family's operations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "scanner/options/option_values.h"
#include "scanner/options/scanner_option_set.h"
#include "scanner/scanner_option_host.h"
#include "support/scanner_test_support.h"
#include "test_support/passthrough_pipeline.h"

using namespace qarn;

namespace {

using namespace qarn::test;

namespace sw = settings_word;

std::atomic<int> g_text_direction_inits{0};
std::atomic<int> g_ocr_releases{0};

// The pass-through pipeline, counting the text-direction calls.
const pipeline_calls& counting_calls() {
    static const pipeline_calls table = [] {
        pipeline_calls t = passthrough_pipeline::calls();
        t.init_text_direction = [](imgproc*) {
            ++g_text_direction_inits;
            return uint32_t(0);
        };
        t.destroy_ocr = [](imgproc*) {
            ++g_ocr_releases;
            return uint32_t(0);
        };
        return t;
    }();
    return table;
}

// A family whose initialisation loads an option schema (the t72's unless a loader is given),
// recording what the option set asks of it.
class schema_family : public fake_family {
public:
    explicit schema_family(std::function<uint32_t(scanner_option_set&)> loader = nullptr)
        : fake_family(0, PID_T72_A), loader_(std::move(loader)) {
        set_pipeline_calls(counting_calls());
        paper_on = true;
    }
    // The most derived class stops the scanner's threads, before its own members go.
    ~schema_family() override { shutdown_threads(); }

    uint32_t initialize() override {
        return loader_ ? load_options(loader_) : load_options(option_family::t72);
    }
    uint32_t on_resolution_changed(int& dpi) override {
        last_dpi = dpi;
        return 0;
    }
    uint32_t on_color_mode_changed(int& mode) override {
        last_mode = mode;
        return 0;
    }
    uint32_t get_memory_size(std::string& text) override {
        text = memory_text;
        return memory_status;
    }
    uint32_t on_wait_scan_changed(bool& on, int& timeout_seconds) override {
        wait_on = on;
        wait_timeout = timeout_seconds;
        timeout_seconds = 15;
        return 0;
    }

    int last_dpi = -1;
    int last_mode = -1;
    std::string memory_text;
    uint32_t memory_status = 0;
    bool wait_on = false;
    int wait_timeout = 0;

    // Starts a scan without pages (it ends with "no paper") and waits until it ended; true
    // when the family's start was reached.
    bool scan_nothing() {
        const int before = starts();
        start();
        for (int i = 0; i < 2000 && run_state() != 0; ++i) wait_ms(1);
        return starts() == before + 1;
    }
    using lumo_scanner::device_traits_;

private:
    static void wait_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::function<uint32_t(scanner_option_set&)> loader_;
};

// Set, possibly with other options to be read again.
bool accepted(uint32_t status) {
    return status == 0 || status == uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM) ||
           status == uint32_t(SCANNER_ERR_RELOAD_IMAGE_PARAM);
}

class OptionWiring : public ::testing::Test {
protected:
    void SetUp() override { write_debug_cfg(""); }
};

TEST_F(OptionWiring, AFamilyOpensWithTheRealSchema) {
    schema_family s;
    EXPECT_EQ(s.options().setting_values(), nullptr);
    ASSERT_EQ(s.open_device(), 0u);
    ASSERT_NE(s.options().setting_values(), nullptr);
    EXPECT_TRUE(s.options().settings_ready());
    nlohmann::json value;
    ASSERT_TRUE(s.options().get("resolution", value));
    EXPECT_EQ(value, 200);
    ASSERT_TRUE(s.options().get("mode", value));
    EXPECT_EQ(value, option_values::current_text("24位彩色"));
    // The defaults went through the handlers to the family.
    EXPECT_EQ(s.last_dpi, 200);
    EXPECT_EQ(s.last_mode, 2);
}

TEST_F(OptionWiring, OptionsSetByNameAreWhatTheNextScanUses) {
    schema_family s;
    ASSERT_EQ(s.open_device(), 0u);
    EXPECT_TRUE(accepted(s.options().set("resolution", 300)));
    EXPECT_EQ(s.last_dpi, 300);
    const std::string grey = option_values::current_text("256级灰度");
    EXPECT_TRUE(accepted(s.options().set("mode", grey)));
    EXPECT_EQ(s.last_mode, 1);
    nlohmann::json value;
    ASSERT_TRUE(s.options().get("mode", value));
    EXPECT_EQ(value, grey);

    EXPECT_TRUE(s.scan_nothing());
    EXPECT_EQ(sw::get(s.settings_word(), sw::mode), uint32_t(sw::color_mode_gray));
    EXPECT_EQ(s.settings_word(), s.options().setting_values()->image_prc_param);
    scanner_image_record record{};
    ASSERT_EQ(s.get_image_info(&record, sizeof record), 0u);
    EXPECT_EQ(record.flags, 300u << 4);
    EXPECT_EQ(record.depth, 8u);
    EXPECT_EQ(record.bytes_per_line, record.pixels_per_line);  // one byte per grey pixel

    // A change after the start waits for the next scan.
    EXPECT_TRUE(accepted(s.options().set("resolution", 150)));
    ASSERT_EQ(s.get_image_info(&record, sizeof record), 0u);
    EXPECT_EQ(record.flags, 300u << 4);
    EXPECT_TRUE(s.scan_nothing());
    ASSERT_EQ(s.get_image_info(&record, sizeof record), 0u);
    EXPECT_EQ(record.flags, 150u << 4);
}

TEST_F(OptionWiring, IoControlSettingsOutliveTheCopyAtTheStart) {
    schema_family s;
    ASSERT_EQ(s.open_device(), 0u);
    uint8_t off = 0;
    unsigned length = 1;
    // The schema turns the skew correction on; io-control turns it off.
    ASSERT_TRUE(sw::get(s.options().setting_values()->image_prc_param, sw::anti_skew));
    ASSERT_EQ(s.device_io_control(0x0C0DE148, &off, &length), 0u);

    std::vector<uint8_t> gamma(1312);
    for (size_t i = 0; i < gamma.size(); ++i) gamma[i] = uint8_t(255 - i % 256);
    length = unsigned(gamma.size());
    ASSERT_EQ(s.device_io_control(0x0C0DE121, gamma.data(), &length), 0u);

    EXPECT_TRUE(s.scan_nothing());
    EXPECT_EQ(sw::get(s.settings_word(), sw::anti_skew), 0u);
    std::vector<uint8_t> back(1312);
    length = unsigned(back.size());
    ASSERT_EQ(s.device_io_control(0x0C0DE120, back.data(), &length), 0u);
    EXPECT_EQ(back, gamma);
}

TEST_F(OptionWiring, ADamagedSchemaFailsTheOpen) {
    for (const char* text : {"", "{ not json", "[1, 2, 3]"}) {
        schema_family s([text](scanner_option_set& set) { return set.init_settings(text); });
        EXPECT_EQ(s.open_device(), uint32_t(SCANNER_ERR_DATA_DAMAGED)) << "'" << text << "'";
        EXPECT_EQ(s.options().setting_values(), nullptr);
    }
}

TEST_F(OptionWiring, AutomaticTextDirectionStartsAndReleasesTheDetection) {
    schema_family s;
    ASSERT_EQ(s.open_device(), 0u);
    const int inits = g_text_direction_inits, releases = g_ocr_releases;
    s.options().set("direction", option_values::current_text("自动文本方向识别"));
    EXPECT_EQ(g_text_direction_inits, inits + 1);
    s.options().set("direction", option_values::current_text("90°"));
    EXPECT_EQ(g_ocr_releases, releases + 1);
}

TEST_F(OptionWiring, TheHostConvertsBetweenOptionSetAndFamily) {
    schema_family s;
    scanner_option_host host(s);
    EXPECT_EQ(host.option_product_id(), uint32_t(PID_T72_A));
    s.device_traits_.double_img = true;
    s.device_traits_.single_is_front = true;
    EXPECT_TRUE(host.option_traits().double_img);
    EXPECT_TRUE(host.option_traits().single_is_front);
    EXPECT_FALSE(host.option_traits().sleep);

    // Seconds to minutes; never stays never.
    EXPECT_EQ(host.set_sleep_time(600), 0u);
    EXPECT_EQ(s.last_sleep_time, 10);
    EXPECT_EQ(host.set_sleep_time(-1), 0u);
    EXPECT_EQ(s.last_sleep_time, -1);

    // Sizes as numbers.
    int n = 0;
    s.memory_text = "8192 MB";
    EXPECT_EQ(host.get_memory_size(n), 0u);
    EXPECT_EQ(n, 8192);
    s.memory_status = SCANNER_ERR_DEVICE_NOT_SUPPORT;
    n = 7;
    EXPECT_EQ(host.get_memory_size(n), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(host.get_disk_size(n), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));

    int paper = -1;
    EXPECT_EQ(host.get_paper_on(paper), 0u);
    EXPECT_EQ(paper, 1);

    // No device: no USB ids.
    uint16_t vid = 0, pid = 0;
    EXPECT_FALSE(host.usb_ids(vid, pid));

    // The wait for paper: the family's time-out change reaches the option set.
    ASSERT_EQ(s.open_device(), 0u);
    scanner_option_host& own = host;
    const int before = s.options().setting_values()->wait_scan_exit_seconds;
    EXPECT_EQ(own.on_wait_scan_changed(true), 0u);
    EXPECT_TRUE(s.wait_on);
    EXPECT_EQ(s.wait_timeout, before);
    EXPECT_EQ(s.options().setting_values()->wait_scan_exit_seconds, 15);
}

}  // namespace
