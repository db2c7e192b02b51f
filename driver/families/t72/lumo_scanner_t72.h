// The t72 family: a sheet feeder whose DSP board speaks command blocks. One 32-bit settings
// word, `params_dsp`, goes to the device at every start; the USB thread polls the device
// state, reads each announced sheet, pops it and queues it for the image thread.
#pragma once

#include <cstdint>
#include <string>

#include "families/command_block.h"

namespace qarn {

// Fields of the settings word (first bit, bit count).
namespace t72_dsp {
struct field {
    unsigned first;
    unsigned count;
};
constexpr field paper{0, 5};
constexpr field color{5, 1};
constexpr field dpi{6, 2};
constexpr field double_feed_enbale{8, 1};
constexpr field stable_enbale{9, 1};
constexpr field screw_detect_enable{10, 1};
constexpr field screw_detect_level{11, 3};
constexpr field correct_enable{14, 1};
constexpr field unused_one{15, 5};
constexpr field pc_correct{20, 1};
constexpr field enable_sizecheck{21, 1};
constexpr field unused_two{22, 10};

constexpr uint32_t get(uint32_t word, field f) {
    return (word >> f.first) & ((uint32_t(1) << f.count) - 1);
}
constexpr uint32_t set(uint32_t word, field f, uint32_t value) {
    const uint32_t mask = ((uint32_t(1) << f.count) - 1) << f.first;
    return (word & ~mask) | ((value << f.first) & mask);
}
}  // namespace t72_dsp

// One row of the paper table: the "paper" option's code, the size code, the device code.
struct t72_paper_row {
    int option_value;
    uint16_t size_code;
    uint32_t device_code;
};
extern const t72_paper_row t72_paper_table[23];

// The driver status of a GET_STATUS state code.
uint32_t t72_status_of_state(uint32_t state);

class lumo_scanner_t72 : public command_block_scanner {
public:
    lumo_scanner_t72(const char* name, usb_io* io, uint32_t model_code);
    ~lumo_scanner_t72() override;

    uint32_t params_dsp() const { return params_dsp_; }

    // Option changes.
    uint32_t on_color_mode_changed(int& mode) override;
    uint32_t on_paper_changed(int& paper) override;
    uint32_t on_paper_check_changed(bool& check) override;
    uint32_t on_resolution_changed(int& dpi) override;
    uint32_t on_ultrasonic_check_changed(bool& check) override;
    uint32_t on_staple_check_changed(bool& check) override;
    uint32_t on_skew_check_changed(bool& check) override;
    uint32_t on_skew_check_level_changed(int& level) override;
    uint32_t get_feed_mode(int& mode) override;
    uint32_t set_feed_mode(int mode) override;
    uint32_t on_photo_mode_changed(bool& on) override;
    uint32_t on_auto_strength_changed(bool& on) override;
    uint32_t set_feed_strength_value(float& value) override;
    uint32_t on_wait_scan_changed(bool& on, int& timeout_seconds) override;
    uint32_t on_original_image_changed(bool on) override;
    uint32_t on_double_feed_changed(int& setting) override;

    // Scan control.
    uint32_t usb_read_loop() override;
    uint32_t initialize() override;
    uint32_t start_scan() override;
    uint32_t stop_scan() override;
    uint32_t discard_previous_scan() override;
    int get_roller_life() override;

    // Device information.
    std::string get_firmware_version() override;
    std::string get_serial_number() override;
    uint32_t get_device_code(std::string& code) override;
    uint32_t clear_scan_count() override;
    uint32_t get_paper_on(bool& on) override;
    uint32_t get_is_sleep(bool& sleeping) override;
    uint32_t get_sleep_time(int& minutes) override;
    uint32_t set_sleep_time(int minutes) override;
    uint32_t get_device_log(std::string& path) override;
    uint32_t sleep_level_action_10(void* data, unsigned* length) override;
    uint32_t sleep_level_action_9(void* data, unsigned* length) override;
    uint32_t upgrade_firmware(const char* path) override;
    uint32_t set_device_value_39(void* data, unsigned* length) override;
    uint32_t get_device_value_40(void* data, unsigned* length) override;
    uint32_t set_distortion_value(void* data, unsigned* length) override;
    uint32_t get_distortion_value(void* data, unsigned* length) override;
    uint32_t set_auto_flat(void* data, unsigned* length) override;

    // Internal operations, public for the family's tests.
    uint32_t writedown_device_configuration(bool send, uint32_t* word = nullptr);
    void log_device_configuration(const uint32_t* word = nullptr);
    uint32_t get_scanner_status(usbcb& block);
    uint32_t read_one_image(uint32_t size, uint32_t packet_status);
    uint32_t pop_image();
    // The settings word as `start` sends it.
    uint32_t configuration_to_send();
    uint32_t adjusted_for_start(uint32_t word);
    // A packet carries a whole duplex sheet: two of them are the two sheets the road holds.
    size_t raw_packets_in_flight() const override { return 2; }
    // The pipeline copies a packet in: the packet need not stay while its sides are worked on.
    bool releases_raw_after_intake() const override { return true; }

private:
    uint32_t params_dsp_ = 0;
};

}  // namespace qarn
