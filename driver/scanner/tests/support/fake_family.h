// A device family for the scanner core's tests: its USB loop feeds scripted packets (encoded
// images) on the scanner's USB thread, its start wakes that thread, its stop ends the loop.
// Also: a private data folder with its own debug.cfg, and a capture of driver log lines.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"

// The local data folder of this test program (a fresh temporary folder set up before main).
const std::string& test_data_folder();
// Replaces debug.cfg with `text` (read by scanners constructed afterwards).
void write_debug_cfg(const std::string& text);

// A grey image file (PGM) of the given size whose every pixel is `value`.
std::vector<uint8_t> grey_pgm(int width, int height, uint8_t value);

class log_lines {
public:
    log_lines();
    ~log_lines();
    bool contains(const std::string& text);
    // Waits (real time, up to `limit_ms`) until a line containing `text` was logged.
    bool wait_for(const std::string& text, int limit_ms);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
};

struct fake_packet {
    std::vector<uint8_t> bytes;
    uint32_t result = 0;
};

// Selects a fake device scanning at the pages' own size, so the pipeline cuts each page to its
// own outline and its pixels come out as they went in. It is a constructor of fake_family, not a
// subclass: a scan may still be ending on the scanner's threads when a test's scanner goes out of
// scope, and only the most derived class may be the one whose destructor stops those threads.
struct original_size_t {};
inline constexpr original_size_t original_size{};

class fake_family : public lumo_scanner {
public:
    explicit fake_family(uint32_t family_code = 0, uint32_t model = PID_T81_A);
    explicit fake_family(original_size_t, uint32_t family_code = 0, uint32_t model = PID_T81_A)
        : fake_family(family_code, model) {
        set_original_size();
    }
    ~fake_family() override;

    // Script of the next scan.
    std::vector<fake_packet> packets;
    uint32_t loop_result = 0;          // the loop's result when every packet went out
    bool hold_after_first = false;     // after the first packet, wait for stop
    bool transfer_under_lock = false;  // each packet is read holding the USB lock for a while
    uint32_t start_result = 0;
    bool pace_by_images = false;      // each page waits until the previous one became an image
    std::vector<bool> paper_answers;  // answers of the paper sensor, then no paper
    int paper_polls() const { return paper_polls_; }
    void set_wait_scan(bool on) { wait_scan_ = on; }
    bool hang = false;  // the loop hangs before its first page, deaf to stop, until release()
    void release();

    int starts() const { return starts_; }
    int fed() const { return fed_; }
    int stops() const { return stops_; }
    void set_online(bool on) { online_ = on; }
    void set_thread_entry_hook(std::function<void(const char*)> hook) {
        thread_entry_hook_ = std::move(hook);
    }
    uint32_t status_word() const { return status_; }

    // Setting values the tests change.
    void set_paper_size_code(uint16_t code) { paper_size_code_ = code; }
    // The "match original size" paper: the pipeline cuts each page to its own outline instead
    // of to a paper size.
    void set_original_size();
    void set_double_feed(uint32_t v) { double_feed_ = v; }
    void set_negative(bool on) { negative_ = on; }
    void set_line_align(int32_t v) { bmp_line_align_ = v; }
    void set_custom_area(bool on, double tlx, double tly, double brx, double bry) {
        custom_area_ = on;
        area_tl_x_ = tlx;
        area_tl_y_ = tly;
        area_br_x_ = brx;
        area_br_y_ = bry;
    }
    void set_rid_hole_left(bool on, double range) {
        rid_hole_l_ = on;
        search_range_l_ = range;
    }
    void set_anti_noise_level(int32_t v) { anti_noise_level_ = v; }
    void set_auto_contrast(bool on) { auto_contrast_ = on; }
    void set_custom_gamma(bool on) { custom_gamma_ = on; }
    bool custom_gamma() const { return custom_gamma_ != 0; }
    void set_multiout(bool on) { multiout_ = on; }
    uint32_t memory_limit_mb() const { return memory_size_; }

    // Family operations.
    uint32_t initialize() override { return 0; }
    uint32_t start_scan() override;
    uint32_t stop_scan() override;
    uint32_t usb_read_loop() override;
    uint32_t get_roller_count(int& count) override;
    void after_image() override;

    uint32_t on_color_mode_changed(int&) override { return 0; }
    uint32_t on_paper_changed(int&) override { return 0; }
    uint32_t on_paper_check_changed(bool&) override { return 0; }
    uint32_t on_resolution_changed(int&) override { return 0; }
    uint32_t on_ultrasonic_check_changed(bool&) override { return 0; }
    uint32_t on_staple_check_changed(bool&) override { return 0; }
    uint32_t on_skew_check_changed(bool&) override { return 0; }
    uint32_t on_skew_check_level_changed(int&) override { return 0; }
    uint32_t get_feed_mode(int&) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t set_feed_mode(int) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t on_photo_mode_changed(bool&) override { return 0; }
    uint32_t on_auto_strength_changed(bool&) override { return 0; }
    uint32_t set_feed_strength_value(float&) override { return 0; }
    uint32_t on_wait_scan_changed(bool&, int&) override { return 0; }
    uint32_t on_original_image_changed(bool) override { return 0; }
    uint32_t on_double_feed_changed(int&) override { return 0; }
    uint32_t send_device_text(const void*, unsigned*) override { return 0; }
    uint32_t set_device_code(const std::string&) override { return 0; }
    uint32_t get_device_code(std::string&) override { return 0; }
    uint32_t clear_roller_count() override { return 0; }
    uint32_t clear_scan_count() override { return 0; }
    uint32_t get_paper_on(bool& on) override {
        const size_t n = size_t(paper_polls_++);
        on = n < paper_answers.size() && paper_answers[n];
        return 0;
    }
    uint32_t get_is_sleep(bool& sleeping) override {
        sleeping = false;
        return 0;
    }
    uint32_t get_sleep_time(int& minutes) override {
        minutes = -1;
        return 0;
    }
    uint32_t set_sleep_time(int) override { return 0; }
    uint32_t get_scan_count(int& count) override {
        count = 0;
        return 0;
    }
    uint32_t get_device_log(std::string&) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t sleep_level_action_10(void*, unsigned*) override { return 0; }
    uint32_t sleep_level_action_9(void*, unsigned*) override { return 0; }
    uint32_t upgrade_firmware(const char*) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t set_device_value_39(void*, unsigned*) override { return 0; }
    uint32_t get_device_value_40(void*, unsigned*) override { return 0; }
    uint32_t set_distortion_value(void*, unsigned*) override { return 0; }
    uint32_t get_distortion_value(void*, unsigned*) override { return 0; }
    uint32_t set_auto_flat(void*, unsigned*) override { return 0; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_requested_ = false;
    int processed_ = 0;
    bool released_ = false;
    std::atomic<int> starts_{0};
    std::atomic<int> fed_{0};
    std::atomic<int> stops_{0};
    std::atomic<int> paper_polls_{0};
};
