// The device family of the driver's tests. Its USB loop feeds a script of packets (encoded
// images) on the scanner's USB thread, its start wakes that thread, its stop ends the loop.
// Made over no device it feeds the packets as they are; made over a device (the simulator's echo
// device, as the manager opens it) each packet goes out and what comes back is fed, so images
// travel the real USB path. Every other family operation answers from a field a test may set.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"

namespace qarn::test {

// A grey image file (PGM) of the given size whose every pixel is `value`.
std::vector<uint8_t> grey_pgm(int width, int height, uint8_t value);

struct fake_packet {
    std::vector<uint8_t> bytes;
    uint32_t result = 0;
};

// Selects a fake device scanning at the pages' own size, so the pipeline cuts each page to its
// own outline and its pixels come out as they went in. It is a constructor of fake_family, not a
// subclass: a scan may still be ending on the scanner's threads when a test's scanner goes out of
// scope, and only the most derived class may be the one whose destructor stops those threads.
// A test that does derive from fake_family calls shutdown_threads() first in its own destructor.
struct original_size_t {};
inline constexpr original_size_t original_size{};

// Selects a fake device that the manager opened: the pass-through pipeline, each packet echoed
// through the device, and device answers as a unit on the desk gives them (a serial number, a
// firmware version, counters, a paper sensor that sees paper).
struct over_device_t {};
inline constexpr over_device_t over_device{};

class fake_family : public lumo_scanner {
public:
    // Online, on no device, on the driver's own pipeline.
    explicit fake_family(uint32_t family_code = 0, uint32_t model = PID_T81_A);
    explicit fake_family(original_size_t, uint32_t family_code = 0, uint32_t model = PID_T81_A)
        : fake_family(family_code, model) {
        set_original_size();
    }
    fake_family(over_device_t, const char* name, uint32_t model, usb_io* io);
    ~fake_family() override;

    // Script of the next scan.
    std::vector<fake_packet> packets;
    uint32_t loop_result = 0;          // the loop's result when every packet went out
    bool hold_after_first = false;     // after the first packet, wait for stop
    bool transfer_under_lock = false;  // each packet is read holding the USB lock for a while
    uint32_t start_result = 0;
    bool pace_by_images = false;  // each page waits until the previous one became an image
    bool hang = false;  // the loop hangs before its first page, deaf to stop, until release()
    void release();

    // Answers of the device. Unset optionals: the scanner object's own answer (texts) or "not
    // supported" (counters).
    std::optional<std::string> serial;
    std::optional<std::string> firmware;
    std::optional<std::string> device_code;  // unset: the caller's text stays as it is
    std::optional<int> roller_count;         // cleared to 0 by clear_roller_count
    int scan_count = 0;
    std::string device_log_path;      // empty: device logs not supported
    std::vector<bool> paper_answers;  // answers of the paper sensor, then `paper_on`
    bool paper_on = false;
    int sleep_time = -1;       // what get_sleep_time answers
    int last_sleep_time = -2;  // what set_sleep_time was given last
    uint32_t set_feed_mode_result = SCANNER_ERR_DEVICE_NOT_SUPPORT;

    int starts() const { return starts_; }
    int fed() const { return fed_; }
    int stops() const { return stops_; }
    int paper_polls() const { return paper_polls_; }

    // The scanner's state.
    void set_online(bool on) { online_ = on; }
    uint32_t status_word() const { return status_; }
    void set_wait_scan(bool on) { wait_scan_ = on; }
    uint8_t wait_scan() const { return wait_scan_; }
    void set_thread_entry_hook(std::function<void(const char*)> hook) {
        thread_entry_hook_ = std::move(hook);
    }
    std::string correction_folder() const { return correction_folder_; }
    uint32_t memory_limit_mb() const { return memory_size_; }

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
    void set_distortion(double w, double h, double v) {
        distortion_w_ = w;
        distortion_h_ = h;
        distortion_value_ = v;
    }

    // Family operations.
    uint32_t initialize() override { return 0; }
    uint32_t start_scan() override;
    uint32_t stop_scan() override;
    uint32_t usb_read_loop() override;
    void after_image() override;
    std::string get_serial_number() override;
    std::string get_firmware_version() override;

    uint32_t on_color_mode_changed(int&) override { return 0; }
    uint32_t on_paper_changed(int&) override { return 0; }
    uint32_t on_paper_check_changed(bool&) override { return 0; }
    uint32_t on_resolution_changed(int&) override { return 0; }
    uint32_t on_ultrasonic_check_changed(bool&) override { return 0; }
    uint32_t on_staple_check_changed(bool&) override { return 0; }
    uint32_t on_skew_check_changed(bool&) override { return 0; }
    uint32_t on_skew_check_level_changed(int&) override { return 0; }
    uint32_t get_feed_mode(int&) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t set_feed_mode(int) override { return set_feed_mode_result; }
    uint32_t on_photo_mode_changed(bool&) override { return 0; }
    uint32_t on_auto_strength_changed(bool&) override { return 0; }
    uint32_t set_feed_strength_value(float&) override { return 0; }
    uint32_t on_wait_scan_changed(bool&, int&) override { return 0; }
    uint32_t on_original_image_changed(bool) override { return 0; }
    uint32_t on_double_feed_changed(int&) override { return 0; }
    uint32_t send_device_text(const void*, unsigned*) override { return 0; }
    uint32_t set_device_code(const std::string&) override { return 0; }
    uint32_t get_device_code(std::string& code) override;
    uint32_t clear_roller_count() override;
    uint32_t clear_scan_count() override { return 0; }
    uint32_t get_paper_on(bool& on) override;
    uint32_t get_is_sleep(bool& sleeping) override {
        sleeping = false;
        return 0;
    }
    uint32_t get_sleep_time(int& minutes) override {
        minutes = sleep_time;
        return 0;
    }
    uint32_t set_sleep_time(int minutes) override {
        last_sleep_time = minutes;
        return 0;
    }
    uint32_t get_scan_count(int& count) override {
        count = scan_count;
        return 0;
    }
    uint32_t get_roller_count(int& count) override;
    uint32_t get_device_log(std::string& path) override;
    uint32_t sleep_level_action_10(void*, unsigned*) override { return 0; }
    uint32_t sleep_level_action_9(void*, unsigned*) override { return 0; }
    uint32_t upgrade_firmware(const char*) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t set_device_value_39(void*, unsigned*) override { return 0; }
    uint32_t get_device_value_40(void*, unsigned*) override { return 0; }
    uint32_t set_distortion_value(void*, unsigned*) override { return 0; }
    uint32_t get_distortion_value(void*, unsigned*) override { return 0; }
    uint32_t set_auto_flat(void*, unsigned*) override { return 0; }

private:
    // The bytes the device gives back for `packet`: the packet itself without a device, the
    // device's echo with one.
    uint32_t transfer(const fake_packet& packet, std::vector<uint8_t>& back);

    bool echo_ = false;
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

}  // namespace qarn::test
