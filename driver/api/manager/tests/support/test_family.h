// A device family for the manager's tests: it works over the device the manager opened (the
// simulator's echo device), sending each scripted page out and reading it back on the scanner's
// USB thread, so images travel the real USB path. Also: private folders for the program, a
// simulator served from the test process, and a recorder of the driver's events.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"

namespace usbsim {
class server;
}

// A grey image file (PGM) of the given size whose every pixel is `value`.
std::vector<uint8_t> grey_pgm(int width, int height, uint8_t value);

class test_family : public lumo_scanner {
public:
    test_family(const char* name, uint32_t code, usb_io* io);
    ~test_family() override;

    // Pages of the next scan of every test family (set before start).
    static std::vector<std::vector<uint8_t>>& pages();
    // The scanners made by the factory, newest last.
    static std::vector<test_family*>& made();
    static lumo_scanner* make(qarn::devices::family kind, const char* name, uint32_t code,
                              usb_io* io);

    // Test access to the scanner's state.
    void set_online_flag(bool on) { online_ = on; }
    void set_status_word(uint32_t s) { status_ = s; }
    std::vector<uint8_t>& gamma() { return gamma_table_; }
    uint64_t word() const { return image_prc_param_; }
    void set_word(uint64_t w) { image_prc_param_ = w; }
    void set_distortion(double w, double h, double v) {
        distortion_w_ = w;
        distortion_h_ = h;
        distortion_value_ = v;
    }
    std::string correction_folder() const { return correction_folder_; }
    uint8_t wait_scan() const { return wait_scan_; }
    bool has_io() {
        std::lock_guard<std::mutex> lock(io_lock_);
        return io_ != nullptr;
    }

    // Answers of the device-information getters.
    std::string serial = "SN-0001";
    std::string firmware = "FW-1.2";
    std::string device_log_path;  // empty: device logs not supported
    int roller_count = 123;
    bool paper_on = true;

    uint32_t initialize() override { return 0; }
    uint32_t start_scan() override;
    uint32_t stop_scan() override;
    uint32_t usb_read_loop() override;
    std::string get_serial_number() override { return serial; }
    std::string get_firmware_version() override { return firmware; }

    uint32_t on_color_mode_changed(int&) override { return 0; }
    uint32_t on_paper_changed(int&) override { return 0; }
    uint32_t on_paper_check_changed(bool&) override { return 0; }
    uint32_t on_resolution_changed(int&) override { return 0; }
    uint32_t on_ultrasonic_check_changed(bool&) override { return 0; }
    uint32_t on_staple_check_changed(bool&) override { return 0; }
    uint32_t on_skew_check_changed(bool&) override { return 0; }
    uint32_t on_skew_check_level_changed(int&) override { return 0; }
    uint32_t get_feed_mode(int&) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t set_feed_mode(int) override { return 0; }
    uint32_t on_photo_mode_changed(bool&) override { return 0; }
    uint32_t on_auto_strength_changed(bool&) override { return 0; }
    uint32_t set_feed_strength_value(float&) override { return 0; }
    uint32_t on_wait_scan_changed(bool&, int&) override { return 0; }
    uint32_t on_original_image_changed(bool) override { return 0; }
    uint32_t on_double_feed_changed(int&) override { return 0; }
    uint32_t send_device_text(const void*, unsigned*) override { return 0; }
    uint32_t set_device_code(const std::string&) override { return 0; }
    uint32_t get_device_code(std::string& code) override {
        code = "42";
        return 0;
    }
    uint32_t clear_roller_count() override {
        roller_count = 0;
        return 0;
    }
    uint32_t clear_scan_count() override { return 0; }
    uint32_t get_paper_on(bool& on) override {
        on = paper_on;
        return 0;
    }
    uint32_t get_is_sleep(bool& sleeping) override {
        sleeping = false;
        return 0;
    }
    uint32_t get_sleep_time(int& seconds) override {
        seconds = 600;
        return 0;
    }
    uint32_t set_sleep_time(int seconds) override {
        last_sleep_time = seconds;
        return 0;
    }
    uint32_t get_scan_count(int& count) override {
        count = 77;
        return 0;
    }
    uint32_t get_roller_count(int& count) override {
        count = roller_count;
        return 0;
    }
    uint32_t get_device_log(std::string& path) override;
    uint32_t sleep_level_action_10(void*, unsigned*) override { return 0; }
    uint32_t sleep_level_action_9(void*, unsigned*) override { return 0; }
    uint32_t upgrade_firmware(const char*) override { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    uint32_t set_device_value_39(void*, unsigned*) override { return 0; }
    uint32_t get_device_value_40(void*, unsigned*) override { return 0; }
    uint32_t set_distortion_value(void*, unsigned*) override { return 0; }
    uint32_t get_distortion_value(void*, unsigned*) override { return 0; }
    uint32_t set_auto_flat(void*, unsigned*) override { return 0; }

    int last_sleep_time = -2;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_requested_ = false;
};

// One program-wide set of private folders (local data, config, runtime), made before main.
const std::string& test_root();
std::string make_private_dir(const std::string& stem);
void remove_tree(const std::string& path);

// The simulator, serving from this process into a fresh folder that QARN_USBSIM_DIR names.
class simulator {
public:
    simulator();
    ~simulator();
    // Plugs an echo device with the ids of a device-table row; the serial names the unit.
    void plug(const std::string& name, uint16_t pid, const std::string& serial);
    void unplug(const std::string& name);
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::unique_ptr<usbsim::server> server_;
};

struct recorded_event {
    scanner_handle handle;
    unsigned code;
    std::string name;  // events 4/5: the record's name; 6/7/8/12: the text
    std::string vid, pid, model;
    int reconnected = 0;
    unsigned value = 0;  // the length or status value
    scanner_image_record image{};
    std::vector<uint8_t> pixels;
};

// Records every event; answers event 1 with `async_answer` and event 10 with `image_answer`.
class event_recorder {
public:
    static event_recorder& get();
    static int callback(scanner_handle handle, unsigned code, void* data, unsigned* length,
                        void* param);
    void reset(int async_answer = 1, int image_answer = 0, int service_answer = 0);
    // Waits (real time, up to `ms`) until an event of `code` was recorded `count` times.
    bool wait_for(unsigned code, size_t count = 1, int ms = 10000);
    std::vector<recorded_event> events();
    std::vector<unsigned> codes();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<recorded_event> events_;
    int async_answer_ = 1;
    int image_answer_ = 0;
    int service_answer_ = 0;
};

// Threads of this process.
int thread_count();
