// What the option set needs of the scanner that owns it: the opened product, the firmware's
// features, and the device family's reactions to a changed setting. lumo_scanner implements it
// by forwarding to its virtual operations; tests implement it with a fake family.
#pragma once

#include <cstdint>
#include <string>

#include "QarnScannerQd.h"

namespace qarn {

// Firmware features and product facts the loader and the handlers consult. The family fills
// them from the device before the schema is loaded.
struct option_device_traits {
    bool double_check = false;            // firmware_sup_double_check
    bool double_img = false;              // firmware_sup_double_img
    bool wait_paper = false;              // firmware_sup_wait_paper_
    bool pick_strength = false;           // firmware_sup_pick_strength_
    bool color_fill = false;              // firmware_sup_color_fill_
    bool color_corr = false;              // firmware_sup_color_corr_
    bool morr = false;                    // firmware_sup_morr_
    bool permeate = false;                // firmware_sup_permeate_
    bool sleep = false;                   // firmware_sup_sleep_
    bool dirty_check = false;             // firmware_sup_dirty_check
    bool maxsize_collect_height = false;  // firmware_sup_maxsize_collect_height_
    bool blank_edge_width = false;        // firmware_sup_blank_edge_width_
    bool size_check = false;              // firmware_sup_size_check_
    bool front_back_page = false;         // firmware_sup_front_back_page_
    bool image_quality_any_dpi = false;   // image_quality_any_dpi_
    bool maxsize_dpi_limited = false;     // maxsize_dpi_limited_
    bool single_is_front = false;         // single_is_front_
};

class option_host {
public:
    virtual ~option_host() = default;

    // The product id of the opened device (PID_* of qarn_products/product_ids.h).
    virtual uint32_t option_product_id() = 0;
    virtual option_device_traits option_traits() = 0;

    // Family reactions; a pointer argument may be changed in place. The defaults are those of
    // the scanner core's base class: accept, or refuse with 0xDE01 where it has no answer.
    virtual uint32_t on_source_changed(int& /*source*/) { return 0; }
    virtual uint32_t on_color_mode_changed(int& /*mode*/) { return 0; }
    virtual uint32_t on_paper_changed(int& /*paper*/) { return 0; }
    virtual uint32_t on_paper_check_changed(bool& /*check*/) { return 0; }
    virtual uint32_t on_resolution_changed(int& /*dpi*/) { return 0; }
    virtual uint32_t on_page_changed(int& /*page*/) { return 0; }
    virtual uint32_t on_ultrasonic_check_changed(bool& /*check*/) { return 0; }
    virtual uint32_t on_staple_check_changed(bool& /*check*/) { return 0; }
    virtual uint32_t on_skew_check_changed(bool& /*check*/) { return 0; }
    virtual uint32_t on_skew_check_level_changed(int& /*level*/) { return 0; }
    virtual uint32_t get_feed_mode(int& /*mode*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    virtual uint32_t set_feed_mode(int /*mode*/) { return 0; }
    virtual uint32_t on_photo_mode_changed(bool& /*on*/) { return 0; }
    virtual uint32_t on_auto_strength_changed(bool /*on*/) { return 0; }
    virtual uint32_t set_feed_strength_value(double /*value*/) { return 0; }
    virtual uint32_t on_wait_scan_changed(bool /*on*/) { return 0; }
    virtual uint32_t on_original_image_changed(bool /*on*/) { return 0; }
    virtual uint32_t on_double_feed_changed(bool /*go_on*/) { return 0; }
    virtual uint32_t on_lens_dirty_check_changed(bool& /*on*/) { return 0; }
    virtual uint32_t on_period_changed(int /*value*/) { return 0; }
    virtual uint32_t on_out_boundary_changed(bool& /*on*/) { return 0; }
    virtual void on_restore_defaults() {}
    // Names without a handler of the option set.
    virtual uint32_t set_family_option(const char* /*name*/, void* /*data*/, unsigned* /*len*/) {
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    virtual uint32_t get_family_option(const char* /*name*/, void* /*data*/, unsigned* /*len*/) {
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    // Seconds, -1 for never.
    virtual uint32_t set_sleep_time(int /*seconds*/) { return 0; }
    virtual uint32_t upload_file(const char* /*path*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    // Automatic text direction on or off: the pipeline's text-direction detection is started
    // (creating the pipeline when there is none) or released.
    virtual void set_text_direction_detection(bool /*on*/) {}

    // The help document and how it is shown (the default asks the desktop to open it).
    virtual std::string help_manual_path() { return std::string(); }
    virtual bool open_document(const std::string& path);

    // Device information served by name.
    virtual bool usb_ids(uint16_t& /*vid*/, uint16_t& /*pid*/) { return false; }
    virtual std::string device_model_text() { return std::string(); }
    virtual std::string device_name_text() { return std::string(); }
    virtual std::string get_serial_number() { return std::string(); }
    virtual std::string get_firmware_version() { return std::string(); }
    virtual std::string get_ip_address() { return std::string(); }
    virtual std::string get_device_type() { return std::string(); }
    virtual std::string get_motor_version() { return std::string(); }
    virtual std::string get_born_date() { return std::string(); }
    virtual std::string get_batch_number() { return std::string(); }
    virtual uint32_t get_device_log(std::string& /*text*/) {
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    virtual uint32_t get_cpu_model(std::string& /*text*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    virtual uint32_t get_initial_boot_time(std::string& /*text*/) {
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    virtual uint32_t get_button_count(int& /*n*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    virtual uint32_t get_scan_count(int& /*n*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    virtual uint32_t get_roller_count(int& /*n*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    virtual uint32_t get_memory_size(int& /*n*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    virtual uint32_t get_disk_size(int& /*n*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
    virtual uint32_t get_device_status(void* /*data*/, unsigned* /*len*/) {
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    virtual uint32_t get_paper_on(int& /*on*/) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
};

// The program that opens documents on the desktop: [programs] open= of the first.cfg at
// `first_cfg_path`, an absolute path; /usr/bin/xdg-open when the setting is missing. Empty (and
// a logged error) for a setting that is not absolute: programs are never looked up on PATH.
std::string desktop_opener_program(const std::string& first_cfg_path);
// Starts `program` (an absolute path) with `path` as its one argument, without a shell; false
// when the program is not absolute or could not be started.
bool open_with_program(const std::string& program, const std::string& path);
// Asks the desktop to open `path` with the opener of first.cfg beside the driver library.
bool open_with_desktop(const std::string& path);

}  // namespace qarn
