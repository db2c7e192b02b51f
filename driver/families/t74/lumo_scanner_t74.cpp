// The t74 family: the register protocol, firmware features, option changes and the object's life.
// Scanning is in t74_scan.cpp, board files and device information in t74_device_info.cpp, the
// maintenance commands in t74_maintenance.cpp.
#include "families/t74/lumo_scanner_t74.h"

#include <algorithm>
#include <cstring>

#include "QarnYuYanBao.h"
#include "api/usb/usb_io.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "families/bulk_in_pipe.h"
#include "families/t74/t74_internal.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/scanner_option_set.h"

namespace qarn {

namespace w = t74_3399;
namespace reg = t74_register;

namespace {

// Release codes compare as texts; a shorter code that is a prefix counts as smaller.
bool at_least(const std::string& code, const char* threshold) {
    return code.compare(threshold) >= 0;
}

// The guard is needed because substr throws once first lies past the end. A version text that is
// too short gives an empty part instead, and an empty part is below every threshold.
std::string part(const std::string& text, size_t first, size_t count) {
    return first < text.size() ? text.substr(first, count) : std::string();
}

}  // namespace

// Characters 0-1 of the version select the family and characters 4-9 hold the release code. For a
// version "T6xx3C1021" the family is T6 and the release 3C1021: wake is on because 3C1021 is not
// below 3B0830, double_img is on because its first two characters reach 3C, and front_back_page
// stays off below 3E0507. A family other than T6 or T7, including a missing one, takes the second
// threshold of each pair.
t74_firmware_features t74_features_of(const std::string& version) {
    const std::string family = part(version, 0, 2);
    const std::string release = part(version, 4, 6);
    const std::string release2 = part(version, 4, 2);
    const std::string release5 = part(version, 5, 5);
    const bool t6_t7 = family == "T6" || family == "T7";
    t74_firmware_features f;
    f.wait_paper = at_least(release, t6_t7 ? "3B0431" : "3B0629");
    f.pick_strength = t6_t7 && at_least(release, "3B0830");
    f.log_export = !t6_t7 || at_least(release, "3B0429");
    f.color_corr = at_least(release2, "3C");
    f.wake = at_least(release, t6_t7 ? "3B0830" : "3C0518");
    f.double_img = t6_t7 ? at_least(release2, "3C") : at_least(release, "3C1021");
    f.dpi_300 = false;
    // release5 leaves out the first character of the release, so for T6 and T7 the letter decides
    // first: 3B0101 is compared as B0101, which is above A1227. The other families have this flag
    // whatever their release.
    f.dpi_600 = !t6_t7 || at_least(release5, "A1227");
    f.auto_speed = t6_t7 ? at_least(release, "3B0318") : at_least(release2, "3C");
    f.morr = at_least(release, "3C0518");
    f.color_fill = at_least(release2, "3C");
    f.double_check = at_least(release, "3C1027");
    f.dirty_check = at_least(release, "3C1027");
    f.backup_restore = at_least(release, "3C1021");
    f.board_time = at_least(release, "3C1021");
    f.permeate = at_least(release, "3C1206");
    f.maxsize_collect_height = at_least(release, "3D1001");
    f.firmware_language = t6_t7 && at_least(release, "3C1229");
    f.blank_edge_width = at_least(release, t6_t7 ? "3D0426" : "3D0325");
    f.cpu_model = f.memory_size = f.disk_size = at_least(release, "3B0630");
    f.size_check = true;
    f.front_back_page = at_least(release, t6_t7 ? "3E0507" : "3E0331");
    return f;
}

// The first row is also the fallback that on_paper_changed takes for an unknown paper, so it must
// stay first. The lookup stops at the first match, so a repeated option value further down would
// never be reached.
const t74_paper_row t74_paper_table[23] = {
    {0, 11, 0},  {7, 129, 0}, {1, 1, 1},    {10, 1, 2},   {8, 130, 0},   {15, 130, 0},
    {2, 5, 3},   {11, 5, 4},  {3, 13, 5},   {12, 13, 6},  {4, 6, 7},     {5, 2, 8},
    {13, 2, 9},  {6, 7, 10},  {14, 7, 11},  {9, 3, 14},   {16, 3, 15},   {17, 9, 12},
    {18, 4, 13}, {19, 0, 0},  {21, 52, 16}, {20, 54, 16}, {22, 131, 16},
};

lumo_scanner_t74::lumo_scanner_t74(const char* name, usb_io* io, uint32_t model_code)
    : lumo_scanner(5, name, io, model_code) {
    params_3399_ = 0;
}

lumo_scanner_t74::~lumo_scanner_t74() {
    driver_log(log_level::info, "lumo_scanner_t74(%s) destroyed.",
               hex_pointer_string(reinterpret_cast<uintptr_t>(this)).c_str());
    // Done here rather than left to the base destructor: once this body returns, the members of
    // this class are destroyed and virtual calls no longer reach its overrides, so a thread still
    // using them would work on a dead object.
    shutdown_threads();
}

// Register transfers.

void lumo_scanner_t74::set_timeout(uint32_t ms) {
    if (io_) io_->set_timeout(ms);
}

// Takes no lock itself. Use locked_write for a single access, or hold io_lock_ around a group of
// accesses that belong together. A failed transfer is recorded in status_, and a later success
// does not clear it.
uint32_t lumo_scanner_t74::write_register(uint16_t r, uint32_t value) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    // A bulk read that broke off may have left bytes in the pipe, and the answer to the next
    // command would then start with them. They are dropped before the write that could ask for new
    // data. The flag is cleared first, so one failed read causes one drop.
    if (in_pipe_unsettled_) {
        in_pipe_unsettled_ = false;
        drop_waiting_bulk_in(*io_, uint64_t(t74_max_image_bytes));
    }
    uint8_t data[4];
    t74_detail::put_u32(data, value);
    int length = sizeof data;
    uint32_t result = uint32_t(io_->control_io(0x40, reg::write_request, r, 0, data, &length));
    // A register is exactly four bytes wide, so a transfer that reports success with another
    // length counts as an I/O error.
    if (result == 0 && length != int(sizeof data)) result = SCANNER_ERR_IO;
    if (result != 0) status_ = result;
    return result;
}

// On failure value keeps what the caller put in it, so the result must be checked before value is
// used. The locking rule is the same as for write_register.
uint32_t lumo_scanner_t74::read_register(uint16_t r, uint32_t& value) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    uint8_t data[4] = {};
    int length = sizeof data;
    uint32_t result = uint32_t(io_->control_io(0xC0, reg::read_request, r, 0, data, &length));
    if (result == 0 && length != int(sizeof data)) result = SCANNER_ERR_IO;
    if (result != 0) {
        status_ = result;
        return result;
    }
    value = t74_detail::get_u32(data);
    return 0;
}

// io_lock_ is a plain mutex and cannot be taken twice by one thread: code that already holds it
// must call write_register or read_register, not these wrappers.
uint32_t lumo_scanner_t74::locked_write(uint16_t r, uint32_t value) {
    std::lock_guard<std::mutex> lock(io_lock_);
    return write_register(r, value);
}

uint32_t lumo_scanner_t74::locked_read(uint16_t r, uint32_t& value) {
    std::lock_guard<std::mutex> lock(io_lock_);
    return read_register(r, value);
}

uint32_t lumo_scanner_t74::write_bytes(const void* data, uint32_t length) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    // A zero length succeeds without touching the bus.
    if (length == 0) return 0;
    int n = int(length);
    const uint32_t r = uint32_t(io_->write_bulk(const_cast<void*>(data), &n));
    if (r != 0) status_ = r;
    return r;
}

// Returns 0 only when all length bytes have arrived. The request is cut into pieces of at most
// read_piece, and offset moves by what each transfer really delivered, so a short piece only means
// another round. After a failure the front of the buffer may already be overwritten.
uint32_t lumo_scanner_t74::read_bytes(void* data, uint32_t length) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    uint8_t* p = static_cast<uint8_t*>(data);
    uint32_t offset = 0;
    while (offset < length) {
        int n = int(std::min<uint32_t>(length - offset, t74_detail::read_piece));
        const uint32_t r = read_bulk_waiting(*io_, p + offset, n);
        if (r != 0) {
            status_ = r;
            // The rest of the answer may still be on its way, so the next write_register is told
            // to empty the pipe first.
            in_pipe_unsettled_ = true;
            return r;
        }
        // A transfer that succeeds without data would leave offset where it is and repeat this
        // loop forever, so it ends the read as an error.
        if (n <= 0) {
            in_pipe_unsettled_ = true;
            return SCANNER_ERR_IO;
        }
        offset += uint32_t(n);
    }
    return 0;
}

// Writes value to the register as the request, then fetches the answer with a single bulk read.
// The text keeps the requested length even when fewer bytes arrive: with length 16 and 10 bytes
// received, the last 6 are NULs, so callers must find the real end themselves. An empty text means
// failure, unless length was 0. No lock is taken here.
std::string lumo_scanner_t74::control_fetch(uint16_t r, uint32_t value, uint32_t length) {
    uint32_t result = write_register(r, value);
    if (result != 0) {
        driver_log(log_level::warning, "control_fetch(%d, %d) = %s", int(r), int(value),
                   t74_detail::name_of(result));
        return std::string();
    }
    std::string text(length, '\0');
    // With length 0 the register write has already gone out and no bulk read follows.
    if (length == 0) return text;
    int got = int(length);
    result = io_ ? uint32_t(io_->read_bulk(&text[0], &got)) : uint32_t(SCANNER_ERR_NOT_OPEN);
    if (result == 0 && got <= 0) result = SCANNER_ERR_IO;
    if (result != 0) {
        status_ = result;
        driver_log(log_level::warning, "control_fetch(%d, %d) - read_bulk %d bytes = %s", int(r),
                   int(value), int(length), t74_detail::name_of(result));
        return std::string();
    }
    return text;
}

// Option changes: they edit the settings word, which the next start sends.

void lumo_scanner_t74::on_device_reconnected() {
    { std::lock_guard<std::mutex> lock(io_lock_); }
    // The empty lock block above waits for a register access in progress and releases the lock
    // before this call. Version and serial number already known are kept, not read again; the
    // features are then worked out from them.
    update_firmware_features();
}

uint32_t lumo_scanner_t74::on_color_mode_changed(int& mode) {
    // Modes 0 and 1 share code 0, and every other mode becomes 1, so the settings word alone
    // cannot tell mode 0 from mode 1.
    params_3399_ = w::set(params_3399_, w::color, (mode == 0 || mode == 1) ? 0 : 1);
    return 0;
}

// One row supplies both the code for the pipeline and the code for the device, which keeps the two
// in step. For a value without a row, the caller's paper is changed to the fallback's value and
// SCANNER_ERR_NOT_EXACT is returned, although the fallback has been applied.
uint32_t lumo_scanner_t74::on_paper_changed(int& paper) {
    const t74_paper_row* row = nullptr;
    for (const auto& r : t74_paper_table) {
        if (r.option_value == paper) {
            row = &r;
            break;
        }
    }
    uint32_t result = 0;
    if (!row) {
        row = &t74_paper_table[0];
        paper = row->option_value;
        result = SCANNER_ERR_NOT_EXACT;
    }
    paper_size_code_ = row->pipeline_code;
    params_3399_ = w::set(params_3399_, w::paper, row->device_code);
    return result;
}

uint32_t lumo_scanner_t74::on_paper_check_changed(bool& check) {
    // Kept in a member of its own: unlike the neighbouring checks, this one leaves the settings
    // word alone.
    size_check_ = check ? 1 : 0;
    return 0;
}

uint32_t lumo_scanner_t74::on_resolution_changed(int& dpi) {
    uint32_t code = 1;
    // With dpi_600 the request falls into three bands: 200 gives code 1, 300 to 499 give 2, and
    // 500 or more give 3. Without that feature every request gives code 1. The caller's dpi is not
    // adjusted to the band.
    if (features_.dpi_600) code = dpi >= 500 ? 3 : dpi < 300 ? 1 : 2;
    params_3399_ = w::set(params_3399_, w::dpi, code);
    return 0;
}

uint32_t lumo_scanner_t74::on_ultrasonic_check_changed(bool& check) {
    params_3399_ = w::set(params_3399_, w::ultrasonic_enable, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t74::on_staple_check_changed(bool& check) {
    params_3399_ = w::set(params_3399_, w::staple_enbale, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t74::on_skew_check_changed(bool& check) {
    params_3399_ = w::set(params_3399_, w::screw_detect_enable, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t74::on_skew_check_level_changed(int& level) {
    // Levels count from 1 and the device field from 0, so level 1 is stored as 0. The level must
    // be at least 1, since 0 would become 0xFFFFFFFF in the unsigned conversion.
    params_3399_ = w::set(params_3399_, w::screw_detect_level, uint32_t(level - 1));
    return 0;
}

// The feed mode is not part of the settings word: reading and setting it go to the device at once.
// On failure mode is left unchanged.
uint32_t lumo_scanner_t74::get_feed_mode(int& mode) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_FEED_MODE, value);
    if (r == 0) mode = int(value);
    return r;
}

uint32_t lumo_scanner_t74::set_feed_mode(int mode) {
    return locked_write(reg::SET_FEED_MODE, uint32_t(mode));
}

uint32_t lumo_scanner_t74::on_photo_mode_changed(bool& on) {
    params_3399_ = w::set(params_3399_, w::is_textcorrect, on ? 1 : 0);
    return 0;
}

// The write and the read that follows share one lock, so no other locked access comes between
// them. The value read is dropped; only a failure of the read is passed on.
uint32_t lumo_scanner_t74::on_auto_strength_changed(bool& on) {
    std::lock_guard<std::mutex> lock(io_lock_);
    const uint32_t r = write_register(reg::SET_AUTO_STRENGTH, on ? 1u : 0u);
    if (r != 0) return r;
    uint32_t value = 0;
    return read_register(reg::GET_AUTO_STRENGTH, value);
}

// Works as on_auto_strength_changed does. The caller's value is not updated from what the device
// reads back.
uint32_t lumo_scanner_t74::set_feed_strength_value(float& value) {
    std::lock_guard<std::mutex> lock(io_lock_);
    const uint32_t r = write_register(reg::SET_FEED_STRENGTH, t74_detail::float_bits(value));
    if (r != 0) return r;
    uint32_t read = 0;
    return read_register(reg::GET_FEED_STRENGTH, read);
}

// Only the switch reaches the device word; the second argument is ignored.
uint32_t lumo_scanner_t74::on_wait_scan_changed(bool& on, int&) {
    params_3399_ = w::set(params_3399_, w::is_autopaper, on ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t74::on_original_image_changed(bool on) {
    original_image_ = on;
    // Both correction fields follow the same switch as original_image_ and must change together
    // with it.
    params_3399_ = w::set(params_3399_, w::iscorrect_mod, on ? 1 : 0);
    params_3399_ = w::set(params_3399_, w::pc_correct, on ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t74::on_double_feed_changed(int& setting) {
    // Without the feature neither the settings word nor the caller's setting is touched. With it,
    // any nonzero setting turns the field on, so 1 and 2 give the same word.
    if (!features_.double_check) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    params_3399_ = w::set(params_3399_, w::double_out_en, setting != 0 ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t74::on_lens_dirty_check_changed(bool& on) {
    if (!features_.dirty_check) {
        // The caller's switch is turned back off along with the error, so it does not show a check
        // that is not running.
        on = false;
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    lens_dirty_check_ = on;
    return 0;
}

int lumo_scanner_t74::get_roller_life() { return model_code_ == PID_T74_B ? 200000 : 450000; }

// Firmware features and the object's life.

void lumo_scanner_t74::apply_features() {
    features_ = t74_features_of(firmware_version_);
    const t74_firmware_features& f = features_;
    const struct {
        const char* label;
        bool on;
    } lines[] = {
        {"\tFirmware_sup_wait_paper_:%s", f.wait_paper},
        {"\tFirmware_sup_log_export_:%s", f.log_export},
        {"\tFirmware_sup_pick_strength_:%s", f.pick_strength},
        {"\tFirmware_sup_color_corr_:%s", f.color_corr},
        {"\tFirmware_sup_double_img:%s", f.double_img},
        {"\tFirmware_sup_dpi_300:%s", f.dpi_300},
        {"\tFirmware_sup_dpi_600:%s", f.dpi_600},
        {"\tFirmware_sup_auto_speed_:%s", f.auto_speed},
        {"\tFirmware_sup_morr_:%s", f.morr},
        {"\tFirmware_sup_color_fill_:%s", f.color_fill},
        {"\tfirmware_sup_firmware_language_:%s", f.firmware_language},
        {"\tfirmware_sup_maxsize_collect_height_:%s", f.maxsize_collect_height},
        {"\tfirmware_sup_blank_edge_width_:%s", f.blank_edge_width},
        {"\tfirmware_sup_front_back_page_:%s", f.front_back_page},
        {"\tfirmware_sup_double_check:%s", f.double_check},
        {"\tfirmware_sup_dirty_check:%s", f.dirty_check},
        {"\tfirmware_sup_backup_restore:%s", f.backup_restore},
        {"\tfirmware_sup_boardTime:%s", f.board_time},
        {"\tfirmware_sup_cpu_model_:%s", f.cpu_model},
        {"\tfirmware_sup_size_check_:%s", f.size_check},
    };
    // Each label is itself the format string, so a new row needs exactly one %s in it.
    for (const auto& l : lines) driver_log(log_level::info, l.label, l.on ? "enable" : "close");
    // Only some flags are copied. Others, such as dpi_600, board_time and firmware_language, are
    // read from features_ directly by this class. A new flag that must show in the traits needs
    // its own line here.
    device_traits_.double_check = f.double_check;
    device_traits_.double_img = f.double_img;
    device_traits_.wait_paper = f.wait_paper;
    device_traits_.pick_strength = f.pick_strength;
    device_traits_.color_fill = f.color_fill;
    device_traits_.color_corr = f.color_corr;
    device_traits_.morr = f.morr;
    device_traits_.permeate = f.permeate;
    // The sleep trait is driven by the wake flag.
    device_traits_.sleep = f.wake;
    device_traits_.dirty_check = f.dirty_check;
    device_traits_.maxsize_collect_height = f.maxsize_collect_height;
    device_traits_.blank_edge_width = f.blank_edge_width;
    device_traits_.size_check = f.size_check;
    device_traits_.front_back_page = f.front_back_page;
}

// Each text is asked for only while it is still empty, so a call after a failed one retries just
// what is missing.
void lumo_scanner_t74::update_firmware_features() {
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    if (firmware_version_.empty())
        driver_log(log_level::info, "not find devs firmware_version");
    else
        driver_log(log_level::info, "Firmware version: %s", firmware_version_.c_str());
    if (serial_number_.empty()) serial_number_ = get_serial_number();
    if (serial_number_.empty())
        driver_log(log_level::info, "not find devs serial number");
    else
        driver_log(log_level::info, "Serial number: %s", serial_number_.c_str());
    // Without both texts the device did not answer: the flags keep what they were.
    if (firmware_version_.empty() || serial_number_.empty()) return;
    apply_features();
}

uint32_t lumo_scanner_t74::initialize() {
    // Comes first because the steps below, and option handlers such as on_resolution_changed,
    // depend on features_.
    update_firmware_features();
    driver_log(log_level::info, "lumo_scanner_t74(%s) constructing ...",
               hex_pointer_string(reinterpret_cast<uintptr_t>(this)).c_str());
    // Cleared before the options are loaded: clearing it later would wipe fields that option
    // changes had already set.
    params_3399_ = 0;
    if (!options().setting_values()) {
        const uint32_t loaded = load_options(option_family::t74);
        // A failed load ends the initialization here, before the board time, the language and the
        // boot time file are handled.
        if (loaded != 0) return loaded;
    }
    if (features_.board_time) set_board_time();
    if (features_.firmware_language && model_code_ != PID_T74_B) {
        const int page = int(lang_get_cur_code_page());
        // Code page 936 is simplified Chinese and 950 traditional Chinese; any other page selects
        // language 2.
        set_device_language(page == 936 ? 0 : page == 950 ? 1 : 2);
    }
    init_boot_time_file();
    return 0;
}

uint32_t lumo_scanner_t74::device_io_control(unsigned code, void* data, unsigned* length) {
    if (code == 0x0C0DE111) {
        // Set before start(), so that the scan being started can already see it. The result of
        // start() becomes the result of the command.
        test_one_paper_ = true;
        return start();
    }
    // Accepted without doing anything, and not passed to the base class, which gets all remaining
    // codes.
    if (code == 0x10000001) return 0;
    return lumo_scanner::device_io_control(code, data, length);
}

}  // namespace qarn
