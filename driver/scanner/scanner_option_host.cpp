// The scanner's answers to its option set (see scanner_option_host.h).
#include "scanner/scanner_option_host.h"

#include "api/usb/usb_io.h"
#include "api/util/debug_settings.h"
#include "scanner/lumo_scanner.h"
#include "scanner/options/option_settings.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace {

// A device size the family reports as text ("8192", "8192 MB"): its leading number.
uint32_t leading_number(uint32_t status, const std::string& text, int& n) {
    // On an error the caller's n stays as it was, and the status goes back unchanged.
    if (status != 0) return status;
    // The strict reading of the whole text is preferred; decimal_prefix is used only when that
    // yields no value, as for a number followed by a unit.
    auto v = strict_integer(text);
    n = int(v ? *v : decimal_prefix(text));
    return 0;
}

}  // namespace

uint32_t scanner_option_host::option_product_id() { return scanner_.model_code(); }
option_device_traits scanner_option_host::option_traits() { return scanner_.device_traits_; }

// This and the other change handlers that take a reference hand the option set's own variable on
// to the scanner, so a value the scanner adjusts there is seen by the option set on return.
// Handlers that take their argument by value, such as on_period_changed, can only report back
// through the status.
uint32_t scanner_option_host::on_source_changed(int& source) {
    return scanner_.on_source_changed(source);
}
uint32_t scanner_option_host::on_color_mode_changed(int& mode) {
    return scanner_.on_color_mode_changed(mode);
}
uint32_t scanner_option_host::on_paper_changed(int& paper) {
    return scanner_.on_paper_changed(paper);
}
uint32_t scanner_option_host::on_paper_check_changed(bool& check) {
    return scanner_.on_paper_check_changed(check);
}
uint32_t scanner_option_host::on_resolution_changed(int& dpi) {
    return scanner_.on_resolution_changed(dpi);
}
uint32_t scanner_option_host::on_page_changed(int& page) { return scanner_.on_page_changed(page); }
uint32_t scanner_option_host::on_ultrasonic_check_changed(bool& check) {
    return scanner_.on_ultrasonic_check_changed(check);
}
uint32_t scanner_option_host::on_staple_check_changed(bool& check) {
    return scanner_.on_staple_check_changed(check);
}
uint32_t scanner_option_host::on_skew_check_changed(bool& check) {
    return scanner_.on_skew_check_changed(check);
}
uint32_t scanner_option_host::on_skew_check_level_changed(int& level) {
    return scanner_.on_skew_check_level_changed(level);
}
uint32_t scanner_option_host::get_feed_mode(int& mode) { return scanner_.get_feed_mode(mode); }
uint32_t scanner_option_host::set_feed_mode(int mode) { return scanner_.set_feed_mode(mode); }
uint32_t scanner_option_host::on_photo_mode_changed(bool& on) {
    return scanner_.on_photo_mode_changed(on);
}
uint32_t scanner_option_host::on_auto_strength_changed(bool on) {
    return scanner_.on_auto_strength_changed(on);
}
uint32_t scanner_option_host::set_feed_strength_value(double value) {
    // The scanner is given a float, so the double loses precision here. The call works on this
    // local copy, and the caller's value cannot change.
    float v = float(value);
    return scanner_.set_feed_strength_value(v);
}

uint32_t scanner_option_host::on_wait_scan_changed(bool on) {
    // The family may shorten the time-out of the wait; the option set keeps what it took.
    option_settings* live = scanner_.live_option_settings();
    // Without live option settings the scanner's own stored time-out is the starting value.
    int timeout = live ? live->wait_scan_exit_seconds : int(scanner_.wait_scan_exit_seconds_);
    const uint32_t status = scanner_.on_wait_scan_changed(on, timeout);
    // The time-out is written back whatever the status says, so the setting follows what the call
    // left in the variable. With no live settings the adjusted value is dropped.
    if (live) live->wait_scan_exit_seconds = timeout;
    return status;
}

uint32_t scanner_option_host::on_original_image_changed(bool on) {
    return scanner_.on_original_image_changed(on);
}

uint32_t scanner_option_host::on_double_feed_changed(bool go_on) {
    // The family sees the handling code (0 stop, 2 upload and stop, 3 upload and go on).
    option_settings* live = scanner_.live_option_settings();
    // With live settings their handling code wins and go_on is not looked at, so double_feed must
    // already hold the new choice when this is called. A live code of 2 is passed on as 2 even if
    // go_on is false; without live settings false becomes 0 and true becomes 3. The yes/no
    // argument alone could not express code 2.
    int setting = live ? live->double_feed : (go_on ? 3 : 0);
    const uint32_t status = scanner_.on_double_feed_changed(setting);
    // As with the wait time-out, the code is stored back even when the call reports an error, so
    // the option set shows the value the scanner left.
    if (live) live->double_feed = setting;
    return status;
}

uint32_t scanner_option_host::on_lens_dirty_check_changed(bool& on) {
    return scanner_.on_lens_dirty_check_changed(on);
}
uint32_t scanner_option_host::on_period_changed(int value) {
    return scanner_.on_period_changed(value);
}
uint32_t scanner_option_host::on_out_boundary_changed(bool& on) {
    return scanner_.on_out_boundary_changed(on);
}
void scanner_option_host::on_restore_defaults() { scanner_.on_restore_defaults(); }
uint32_t scanner_option_host::set_family_option(const char* name, void* data, unsigned* length) {
    return scanner_.set_family_option(name, data, length);
}
uint32_t scanner_option_host::get_family_option(const char* name, void* data, unsigned* length) {
    return scanner_.get_family_option(name, data, length);
}

uint32_t scanner_option_host::set_sleep_time(int seconds) {
    // The family takes minutes; -1 stays "never".
    return scanner_.set_sleep_time(seconds < 0 ? -1 : seconds / 60);
}

uint32_t scanner_option_host::upload_file(const char* path) {
    return scanner_.upload_file(path, "");
}

void scanner_option_host::set_text_direction_detection(bool on) {
    scanner_.set_text_direction_detection(on);
}

std::string scanner_option_host::help_manual_path() { return scanner_.help_manual_path(); }

bool scanner_option_host::usb_ids(uint16_t& vid, uint16_t& pid) {
    // The lock covers the null check and both reads, so code that replaces io_ under the same lock
    // cannot do so in between, and the two ids come from one connection.
    std::lock_guard<std::mutex> lock(scanner_.io_lock_);
    // Without a connection the answer is false and vid and pid are left untouched, so the caller
    // must check the result before using them.
    if (!scanner_.io_) return false;
    vid = scanner_.io_->get_vid();
    pid = scanner_.io_->get_pid();
    return true;
}

// A family that cannot tell its model answers with the model the device was opened as, never
// with the driver's "not supported" text.
std::string scanner_option_host::device_model_text() {
    const std::string model = scanner_.get_device_model();
    // The condition groups as (empty or "not supported") before the question mark. The comparison
    // is on the exact text, so both sides have to come from the same language conversion.
    return model.empty() || model == not_supported_text() ? scanner_.device_name() : model;
}
std::string scanner_option_host::device_name_text() { return scanner_.device_name(); }
std::string scanner_option_host::get_serial_number() { return scanner_.get_serial_number(); }
std::string scanner_option_host::get_firmware_version() { return scanner_.get_firmware_version(); }
std::string scanner_option_host::get_ip_address() { return scanner_.get_ip_address(); }
std::string scanner_option_host::get_device_type() { return scanner_.get_device_type(); }
std::string scanner_option_host::get_motor_version() { return scanner_.get_motor_version(); }
std::string scanner_option_host::get_born_date() { return scanner_.get_born_date(); }
std::string scanner_option_host::get_batch_number() { return scanner_.get_batch_number(); }
// Unlike the plain text getters above, this one and the next two report a status and deliver their
// text through the argument.
uint32_t scanner_option_host::get_device_log(std::string& text) {
    return scanner_.get_device_log(text);
}
uint32_t scanner_option_host::get_cpu_model(std::string& text) {
    return scanner_.get_cpu_model(text);
}
uint32_t scanner_option_host::get_initial_boot_time(std::string& text) {
    return scanner_.get_initial_boot_time(text);
}
uint32_t scanner_option_host::get_button_count(int& n) { return scanner_.get_button_count(n); }
uint32_t scanner_option_host::get_scan_count(int& n) { return scanner_.get_scan_count(n); }
uint32_t scanner_option_host::get_roller_count(int& n) { return scanner_.get_roller_count(n); }

uint32_t scanner_option_host::get_memory_size(int& n) {
    std::string text;
    // The getter fills text while the arguments are being evaluated, and leading_number reads it
    // only afterwards through a const reference. Taking the text by value there could copy it
    // while still empty, because the order in which arguments are evaluated is not fixed.
    return leading_number(scanner_.get_memory_size(text), text, n);
}

uint32_t scanner_option_host::get_disk_size(int& n) {
    std::string text;
    // This relies on the same reference passing as get_memory_size: the text is filled before
    // leading_number's body runs, and n is set only when the status is 0.
    return leading_number(scanner_.get_disk_size(text), text, n);
}

uint32_t scanner_option_host::get_device_status(void* data, unsigned* length) {
    return scanner_.get_device_status(data, length);
}

uint32_t scanner_option_host::get_paper_on(int& on) {
    // The scanner answers with a bool while the option set wants an int, hence the local variable.
    bool paper = false;
    const uint32_t status = scanner_.get_paper_on(paper);
    // The caller's value changes only on success, to exactly 1 or 0; after an error it keeps what
    // it held, so the status has to be checked first.
    if (status == 0) on = paper ? 1 : 0;
    return status;
}

}  // namespace qarn
