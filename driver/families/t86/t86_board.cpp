// The ZYNQ board as a small computer: its system information, the device log, files sent to its
// flash disk, the upgrade from the package beside the driver, backup and recovery, the numbered
// device values and the registers of its vendor requests.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "api/usb/usb_io.h"
#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "families/board_files.h"
#include "families/t86/lumo_scanner_t86.h"

namespace qarn {

namespace cmd = usbcb_command;
namespace zc = t86_command;

namespace {

// get_cpu_model reads this file itself with board_file_read, while the memory and disk sizes go
// through read_sysinfo.
const char* const sysinfo_file = "/mnt/flash-disk/veyro/sysinfo.json";
const char* const upload_folder = "/mnt/flash-disk/veyro/";
// Matched against characters 4 to 9 of the firmware version, directly after the four-character
// family.
const char* const upgrade_date_code = "230303";
constexpr int64_t china_part_cpu = 999;
constexpr uint8_t register_read_request = 99;
constexpr uint8_t register_write_request = 100;

const char* name_of(uint32_t status) { return lumo_scanner_err_name(int(status)); }

// A JSON number as a whole number; false for other types and values no 64-bit integer holds.
bool whole_number(const nlohmann::json& value, int64_t& out) {
    // A boolean counts as 1 or 0 here, so a caller that wants to refuse one must test for it
    // first, as get_memory_size does. On every false return `out` keeps its old value.
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1 : 0;
        return true;
    }
    if (value.is_number_integer()) {
        // The JSON library keeps non-negative integers as unsigned; one above INT64_MAX would turn
        // negative in the conversion, so it is capped instead.
        out = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)
                  ? INT64_MAX
                  : value.get<int64_t>();
        return true;
    }
    if (!value.is_number_float()) return false;
    const double d = value.get<double>();
    // Converting a double that int64_t cannot hold is undefined behaviour, so the bounds sit just
    // inside the type's limit of about 9.22e18. NaN passes both comparisons and needs the isfinite
    // test. The cast below drops the fraction: 2.9 becomes 2, -2.9 becomes -2.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return false;
    out = int64_t(d);
    return true;
}

}  // namespace

// System information.

uint32_t lumo_scanner_t86::read_sysinfo_object(nlohmann::json& object) {
    std::string text;
    const uint32_t r = read_sysinfo(text);
    // With exceptions turned off, bad text yields a discarded value instead of a throw. The caller
    // therefore always gets an object it can search, and the read status is returned separately.
    object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) object = nlohmann::json::object();
    return r;
}

// The model is worked out even when the read fails: content that does not parse becomes an empty
// object, the name then comes from the firmware version, and `text` is set while the read's error
// is still returned.
uint32_t lumo_scanner_t86::get_cpu_model(std::string& text) {
    std::vector<uint8_t> content;
    const uint32_t r = board_file_read(sysinfo_file, content);
    nlohmann::json info = nlohmann::json::parse(content.begin(), content.end(), nullptr, false);
    if (info.is_discarded() || !info.is_object()) info = nlohmann::json::object();
    std::string model;
    auto cpu = info.find("CPU");
    int64_t number = 0;
    // is_number is false for booleans and strings, so those fall through to the name taken from
    // the firmware version.
    if (cpu != info.end() && cpu->is_number() && whole_number(*cpu, number) &&
        number == china_part_cpu) {
        model = "ZYNQ_7010_CHINA_PART";
        auto date = info.find("Date");
        // A string is appended bare, since dump() would put quotes around it; another type is
        // appended as its JSON text, so the number 230303 gives "ZYNQ_7010_CHINA_PART_230303".
        if (date != info.end())
            model += "_" + (date->is_string() ? date->get<std::string>() : date->dump());
    } else {
        // The character after the four-character family decides; the size test keeps a short or
        // empty version from being indexed past its end.
        model =
            firmware_version_.size() >= 5 && firmware_version_[4] == 'D' ? "DR1M90" : "ZYNQ_7010";
    }
    auto note = info.find("Note");
    if (note != info.end()) {
        // Extracting a string from another JSON type would throw. This return comes before `text`
        // is assigned, so the caller's string stays as it was.
        if (!note->is_string()) {
            driver_log(log_level::error, "Get CPU model: the note is a %s, not a text.",
                       note->type_name());
            return SCANNER_ERR_DATA_DAMAGED;
        }
        driver_log(log_level::info, "Get CPU model: %s, Note: %s.", model.c_str(),
                   note->get<std::string>().c_str());
    }
    text = model;
    return r;
}

uint32_t lumo_scanner_t86::get_memory_size(std::string& text) {
    nlohmann::json info;
    const uint32_t r = read_sysinfo_object(info);
    auto it = info.find("MemTotal");
    int64_t total = 0;
    // A missing entry is no error and leaves the total at 0, but a boolean is refused although
    // whole_number would take it.
    if (it != info.end() && (it->is_boolean() || !whole_number(*it, total))) {
        driver_log(log_level::error, "System information: MemTotal is a %s, not a number.",
                   it->type_name());
        return SCANNER_ERR_DATA_DAMAGED;
    }
    // Integer division rounds down: 2047 gives "1", and a missing entry gives "0".
    text = std::to_string(total / 1024);
    return r;
}

uint32_t lumo_scanner_t86::get_disk_size(std::string& text) {
    nlohmann::json info;
    const uint32_t r = read_sysinfo_object(info);
    auto it = info.find("DiskTotal");
    int64_t total = 0;
    // Here a boolean passes as 1 or 0, and the number is reported without the division used for
    // the memory size.
    if (it != info.end() && !whole_number(*it, total)) {
        driver_log(log_level::error, "System information: DiskTotal is a %s, not a number.",
                   it->type_name());
        return SCANNER_ERR_DATA_DAMAGED;
    }
    text = std::to_string(int32_t(total));
    return r;
}

// Files.

uint32_t lumo_scanner_t86::upload_file(const char* local_path, const char*) {
    // The second parameter, the remote path, is unnamed and ignored; the target is built from the
    // local file's name alone.
    if (!local_path || !*local_path) return SCANNER_ERR_NO_DATA;
    const std::string name = file_name_of(local_path);
    // The board keeps the file under its own name in one folder, never elsewhere.
    if (name.empty() || name == "." || name == "..") return SCANNER_ERR_OPEN_FILE_FAILED;
    std::string path = local_path;
    // The path is tried with forward slashes first, then as given, because a backslash is a legal
    // character in a POSIX file name.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<uint8_t> content;
    if (!read_whole_file(path, content, usbcb_max_file_bytes) &&
        !read_whole_file(local_path, content, usbcb_max_file_bytes))
        return SCANNER_ERR_OPEN_FILE_FAILED;
    return board_file_write(upload_folder + name, content);
}

uint32_t lumo_scanner_t86::get_device_log(std::string& path) {
    std::vector<uint8_t> log;
    const uint32_t r = read_device_log(log);
    if (r != 0) return r;
    return save_device_log(log, path);
}

// Upgrade from the package beside the driver.

uint32_t lumo_scanner_t86::check_upgrade_package(const std::string& path,
                                                 std::vector<uint8_t>& content) {
    // substr would quietly return fewer than four characters for a shorter version, and the
    // package would be checked against an incomplete family name.
    if (firmware_version_.size() < 4) {
        driver_log(log_level::error, "Firmware package refused: the board's family is unknown.");
        return SCANNER_ERR_DATA_DAMAGED;
    }
    return check_firmware_package(path, firmware_version_.substr(0, 4), content);
}

uint32_t lumo_scanner_t86::upgrade_from_zip(const char* path) {
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    // An unknown version, like a different date code below, ends with 0: no upgrade was needed, so
    // 0 does not prove that one ran.
    if (firmware_version_.empty()) return 0;
    // "ABCD230303" is the shortest form that passes. The size test must come first, as compare
    // throws when the start position lies beyond the end of the string.
    if (firmware_version_.size() < 10 || firmware_version_.compare(4, 6, upgrade_date_code) != 0)
        return 0;  // the package is only for boards of that date code
    const std::string package = path && *path ? std::string(path) : driver_folder() + "/update.zip";
    std::vector<uint8_t> content;
    // Nothing is sent for the upgrade until the package has passed; a refusal is returned as it
    // is.
    const uint32_t checked = check_upgrade_package(package, content);
    if (checked != 0) return checked;
    driver_log(log_level::warning, "Firmware %s: upgrading from '%s'.", firmware_version_.c_str(),
               package.c_str());
    const uint32_t r = upgrade_firmware(package.c_str());
    if (r != 0)
        driver_log(log_level::warning, "Upgrade from '%s': %s", package.c_str(), name_of(r));
    return r;
}

// Backup and recovery.

uint32_t lumo_scanner_t86::backup() {
    usbcb block{cmd::START_BACKUP, 0, 0};
    const uint32_t r = write_usb_new(block);
    // The exchange can succeed while the backup does not: the reply comes back in the same block,
    // and data of 3 or 4 means failure.
    if (r == 0 && (block.u32_Data == 3 || block.u32_Data == 4)) {
        driver_log(log_level::error, "Backup failed, data is %d", int(block.u32_Data));
        return SCANNER_ERR_IO;
    }
    return r;
}

uint32_t lumo_scanner_t86::recovery() {
    usbcb block{cmd::START_RECOVERY, 0, 0};
    return write_usb_new(block);
}

// Numbered device values.

uint32_t lumo_scanner_t86::get_device_value_701a(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(uint32_t)) return SCANNER_ERR_INVALID_PARAMETER;
    usbcb block{zc::GET_DEVICE_VALUE_701A, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r != 0) return r;
    // For an unknown command the caller still receives a 4-byte zero and the length, together with
    // the not-supported status, so 0xFFFF is never passed on as a value.
    const bool known = block.u32_Data != zc::unknown;
    const uint32_t value = known ? block.u32_Data : 0;
    std::memcpy(data, &value, sizeof value);
    *length = sizeof value;
    return known ? 0 : uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT);
}

uint32_t lumo_scanner_t86::set_device_value_7019(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(uint32_t)) return SCANNER_ERR_INVALID_PARAMETER;
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    usbcb block{zc::SET_DEVICE_VALUE_7019, value, 0};
    const uint32_t r = exchange(block, true, true);
    if (r != 0) return r;
    // A reply of 0 also counts as not supported here, whereas get_device_value_701a accepts 0 as a
    // value.
    return block.u32_Data == 0 || block.u32_Data == zc::unknown
               ? uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT)
               : 0;
}

uint32_t lumo_scanner_t86::set_device_value_701e(uint32_t value) {
    usbcb block{zc::SET_DEVICE_VALUE_701E, value, 0};
    return write_usb_new(block);
}

// Registers.

uint32_t lumo_scanner_t86::read_device_register(uint16_t reg, uint32_t& value) {
    // The lock spans both the test of `io_` and the transfer that uses it.
    std::lock_guard<std::mutex> lock(io_lock_);
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    uint8_t bytes[4] = {};
    int length = int(sizeof bytes);
    // 0xC0 marks a vendor request to the device with data coming in. `length` holds the room
    // before the call and the transferred count after it.
    int r = io_->control_io(0xC0, register_read_request, reg, 0, bytes, &length);
    // A short transfer is an error, so `value` is assigned only from four received bytes.
    if (r == 0 && length != int(sizeof bytes)) r = SCANNER_ERR_IO;
    if (r != 0) {
        status_ = uint32_t(r);
        return uint32_t(r);
    }
    // Least significant byte first, whatever the host's order: 78 56 34 12 becomes 0x12345678. The
    // casts keep the top byte's shift out of signed int.
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
            uint32_t(bytes[3]) << 24;
    return 0;
}

uint32_t lumo_scanner_t86::write_device_register(uint16_t reg, uint32_t value) {
    std::lock_guard<std::mutex> lock(io_lock_);
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    // The same byte order as the read: 0x12345678 goes out as 78 56 34 12.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                        uint8_t(value >> 24)};
    int length = int(sizeof bytes);
    // 0x40 is the outgoing counterpart of the read's 0xC0.
    int r = io_->control_io(0x40, register_write_request, reg, 0, bytes, &length);
    if (r == 0 && length != int(sizeof bytes)) r = SCANNER_ERR_IO;
    if (r != 0) status_ = uint32_t(r);
    return uint32_t(r);
}

}  // namespace qarn
