// The scanner's side of its option set: forwards what the option handlers ask of the device
// family to the scanner's virtual operations, converting where the two differ (sleep time in
// seconds, device numbers instead of texts, single flags instead of in-place pairs).
#pragma once

#include "scanner/options/option_host.h"

namespace qarn {

class lumo_scanner;

class scanner_option_host : public option_host {
public:
    explicit scanner_option_host(lumo_scanner& scanner) : scanner_(scanner) {}

    uint32_t option_product_id() override;
    option_device_traits option_traits() override;

    uint32_t on_source_changed(int& source) override;
    uint32_t on_color_mode_changed(int& mode) override;
    uint32_t on_paper_changed(int& paper) override;
    uint32_t on_paper_check_changed(bool& check) override;
    uint32_t on_resolution_changed(int& dpi) override;
    uint32_t on_page_changed(int& page) override;
    uint32_t on_ultrasonic_check_changed(bool& check) override;
    uint32_t on_staple_check_changed(bool& check) override;
    uint32_t on_skew_check_changed(bool& check) override;
    uint32_t on_skew_check_level_changed(int& level) override;
    uint32_t get_feed_mode(int& mode) override;
    uint32_t set_feed_mode(int mode) override;
    uint32_t on_photo_mode_changed(bool& on) override;
    uint32_t on_auto_strength_changed(bool on) override;
    uint32_t set_feed_strength_value(double value) override;
    uint32_t on_wait_scan_changed(bool on) override;
    uint32_t on_original_image_changed(bool on) override;
    uint32_t on_double_feed_changed(bool go_on) override;
    uint32_t on_lens_dirty_check_changed(bool& on) override;
    uint32_t on_period_changed(int value) override;
    uint32_t on_out_boundary_changed(bool& on) override;
    void on_restore_defaults() override;
    uint32_t set_family_option(const char* name, void* data, unsigned* length) override;
    uint32_t get_family_option(const char* name, void* data, unsigned* length) override;
    uint32_t set_sleep_time(int seconds) override;
    uint32_t upload_file(const char* path) override;
    void set_text_direction_detection(bool on) override;

    std::string help_manual_path() override;

    bool usb_ids(uint16_t& vid, uint16_t& pid) override;
    std::string device_model_text() override;
    std::string device_name_text() override;
    std::string get_serial_number() override;
    std::string get_firmware_version() override;
    std::string get_ip_address() override;
    std::string get_device_type() override;
    std::string get_motor_version() override;
    std::string get_born_date() override;
    std::string get_batch_number() override;
    uint32_t get_device_log(std::string& text) override;
    uint32_t get_cpu_model(std::string& text) override;
    uint32_t get_initial_boot_time(std::string& text) override;
    uint32_t get_button_count(int& n) override;
    uint32_t get_scan_count(int& n) override;
    uint32_t get_roller_count(int& n) override;
    uint32_t get_memory_size(int& n) override;
    uint32_t get_disk_size(int& n) override;
    uint32_t get_device_status(void* data, unsigned* length) override;
    uint32_t get_paper_on(int& on) override;

private:
    lumo_scanner& scanner_;
};

}  // namespace qarn
