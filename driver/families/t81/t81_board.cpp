// The t81 board as a small computer: its files, clock, log and system information, the
// distortion values and automatic flat-field, and its firmware upgrade, backup and recovery.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "families/board_files.h"
#include "families/t81/lumo_scanner_t81.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace cmd = usbcb_command;

namespace {

const char* const device_log_board_path = "/var/log/syslog";
const char* const model_board_path = "/home/linaro/tervana_sn";
const char* const upload_board_folder = "/usr/local/veyro/";
const char* const upgrade_date_code = "230303";

constexpr uint32_t upgrade_chunk = 1u << 20;
constexpr uint64_t upgrade_wait_ms = 60000;
constexpr uint64_t backup_limit_ms = 5000;
constexpr uint64_t recovery_limit_ms = 8000;
constexpr uint32_t board_state_done = 2;
constexpr uint32_t upgrade_failed = 0xDE14;

const char* name_of(uint32_t status) { return lumo_scanner_err_name(int(status)); }

// The bits of a float as the board's 32-bit field carries them, and back.
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float bits_float(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A number the device sent as a 64-bit integer: fractions are cut; a value outside the range
// (1e300, 2^64 - 1) or not a number at all is refused before any conversion.
bool device_integer(const nlohmann::json& v, int64_t& out) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        out = int64_t(u);
        return true;
    }
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    // 2^63 is exact as a double; every double below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    if (!(d > -limit && d < limit)) return false;
    out = int64_t(d);
    return true;
}

}  // namespace

// Device information.

std::string lumo_scanner_t81::get_device_model() {
    if (!features_.device_model) return not_supported_text();
    std::vector<uint8_t> content;
    if (board_file_read(model_board_path, content) != 0) return std::string();
    std::string text(content.begin(), content.end());
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

uint32_t lumo_scanner_t81::set_device_model(const std::string& model) {
    if (!features_.device_model) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    if (model.empty()) return SCANNER_ERR_NO_DATA;
    return board_file_write(model_board_path, std::vector<uint8_t>(model.begin(), model.end()));
}

uint32_t lumo_scanner_t81::read_sysinfo_object(nlohmann::json& object) {
    std::string text;
    const uint32_t r = read_sysinfo(text);
    if (r != 0) return r;
    try {
        object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        driver_log(log_level::error, "System information of the device is not JSON: %s", e.what());
        return SCANNER_ERR_DATA_DAMAGED;
    }
    if (!object.is_object()) {
        driver_log(log_level::error, "System information of the device is not a JSON object.");
        return SCANNER_ERR_DATA_DAMAGED;
    }
    return 0;
}

uint32_t lumo_scanner_t81::get_cpu_model(std::string& text) {
    if (!features_.cpu_memory_disk) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    nlohmann::json info;
    const uint32_t r = read_sysinfo_object(info);
    if (r != 0) return r;
    auto it = info.find("CPU");
    if (int64_t cpu = 0; it != info.end() && it->is_number_integer() && device_integer(*it, cpu)) {
        if (cpu == 1) text = "RK_3288";
        if (cpu == 2) text = "RK_3399";
    }
    return 0;
}

uint32_t lumo_scanner_t81::read_sysinfo_number(const char* key, int64_t divisor,
                                               std::string& text) {
    if (!features_.cpu_memory_disk) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    nlohmann::json info;
    const uint32_t r = read_sysinfo_object(info);
    if (r != 0) return r;
    auto it = info.find(key);
    if (it == info.end()) {
        text = "0";
    } else if (int64_t value = 0; device_integer(*it, value)) {
        text = std::to_string(value / divisor);
    } else {
        driver_log(log_level::error, "System information: %s is not a number.", key);
        return SCANNER_ERR_DATA_DAMAGED;
    }
    return 0;
}

uint32_t lumo_scanner_t81::get_memory_size(std::string& text) {
    return read_sysinfo_number("MemTotal", 1024, text);
}

uint32_t lumo_scanner_t81::get_disk_size(std::string& text) {
    return read_sysinfo_number("DiskTotal", 1, text);
}

uint32_t lumo_scanner_t81::upload_file(const char* local_path, const char*) {
    if (!local_path || !*local_path) return SCANNER_ERR_NO_DATA;
    // Callers may separate folders with "\" too.
    std::string path = local_path;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<uint8_t> content;
    if (!read_whole_file(path, content, usbcb_max_file_bytes)) return SCANNER_ERR_OPEN_FILE_FAILED;
    return board_file_write(upload_board_folder + file_name_of(path), content);
}

uint32_t lumo_scanner_t81::get_device_status(void*, unsigned*) {
    usbcb block{cmd::GET_PAPER_ON, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r != 0) return r;
    const bool paper = block.u32_Data != 0;
    driver_log(log_level::info, "Get scanner devs status, is paper on: %s",
               paper ? "paper on" : lumo_scanner_err_description(int(SCANNER_ERR_DEVICE_NO_PAPER)));
    return paper ? 0 : uint32_t(SCANNER_ERR_DEVICE_NO_PAPER);
}

uint32_t lumo_scanner_t81::get_device_log(std::string& path) {
    std::vector<uint8_t> log;
    const uint32_t r =
        features_.log_file ? board_file_read(device_log_board_path, log) : read_device_log(log);
    if (r != 0) return r;
    return save_device_log(log, path);
}

// Distortion values and automatic flat-field.

uint32_t lumo_scanner_t81::distortion_dpi_code() const {
    return resolution_ == 200 ? 1 : resolution_ == 300 ? 2 : 3;
}

uint32_t lumo_scanner_t81::set_distortion_value(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(float)) return SCANNER_ERR_INVALID_PARAMETER;
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    const uint32_t code = distortion_dpi_code();
    driver_log(log_level::info,
               "Set device distortion check value dpi is: %d, config dpi = %d, distortion check "
               "val is %f)",
               int(resolution_), int(code), double(value));
    std::lock_guard<std::mutex> lock(io_lock_);
    set_timeout(5000);
    usbcb block{cmd::SET_DISTORTION, float_bits(value), code};
    return write_block(block);
}

uint32_t lumo_scanner_t81::get_distortion_value(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(float)) return SCANNER_ERR_INVALID_PARAMETER;
    const uint32_t code = distortion_dpi_code();
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{cmd::GET_DISTORTION, 0, code};
    uint32_t r = write_block(block);
    if (r != 0) return r;
    set_timeout(3000);
    r = read_block(block);
    if (r != 0) return r;
    const float value = bits_float(block.u32_Data);
    std::memcpy(data, &value, sizeof value);
    driver_log(log_level::info,
               "Get device distortion check value dpi is: %d, config dpi = %d, distortion check "
               "val is %f",
               int(resolution_), int(code), double(value));
    return 0;
}

uint32_t lumo_scanner_t81::set_auto_flat(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int value = 0;
    std::memcpy(&value, data, sizeof value);
    usbcb block{cmd::SET_AUTO_FLAT, uint32_t(value), 0};
    uint32_t r = exchange(block, false, true);
    if (r == 0) {
        if (usb_event_.is_waiting()) {
            // The USB loop collects the calibration's progress texts and its final text.
            usb_event_.trigger();
            qarn::current_clock().sleep_ms(300);
            r = start_result_hook(this, 0);
        } else {
            status_ = 0;
        }
    }
    driver_log(log_level::info, "Set_auto_flat ret: %s", name_of(r));
    return r;
}

// Board time.

uint32_t lumo_scanner_t81::read_board_time(std::string& text) {
    usbcb block{cmd::GET_DATETIME, 0, 0};
    uint32_t r = write_block(block);
    if (r == 0) r = read_block(block);
    if (r != 0) {
        driver_log(log_level::critical, "GET_DATETIME  usb communication failed");
        return SCANNER_ERR_ACCESS_DENIED;
    }
    if (block.u32_Length == 0 || block.u32_Length == 512 ||
        block.u32_Length > usbcb_max_text_bytes) {
        driver_log(log_level::critical, "GET_DATETIME  error data lenght");
        return SCANNER_ERR_ACCESS_DENIED;
    }
    if (read_text(block.u32_Length, text, true) != 0) {
        driver_log(log_level::critical, "GET_DATETIME  usb communication failed");
        return SCANNER_ERR_ACCESS_DENIED;
    }
    return 0;
}

uint32_t lumo_scanner_t81::sync_board_time() {
    if (!features_.board_time) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    std::lock_guard<std::mutex> lock(io_lock_);
    std::string board;
    uint32_t r = read_board_time(board);
    if (r != 0) return r;
    driver_log(log_level::critical, "Boardtime : %s ", board.c_str());
    char now_text[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const size_t n = std::strftime(now_text, sizeof now_text, "%Y-%m-%d %H:%M:%S", &local);
    usbcb block{cmd::SET_DATETIME, 0, uint32_t(n)};
    r = write_block(block);
    if (r == 0) r = write_bytes(now_text, uint32_t(n));
    if (r != 0) {
        driver_log(log_level::critical, "GET_DATETIME failed ");
        return SCANNER_ERR_ACCESS_DENIED;
    }
    r = read_board_time(board);
    if (r != 0) return r;
    driver_log(log_level::critical, "After update board time : %s ", board.c_str());
    return 0;
}

// Firmware upgrade.

uint32_t lumo_scanner_t81::read_upgrade_package(const std::string& path,
                                                std::vector<uint8_t>& content) {
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    if (firmware_version_.size() < 4) {
        driver_log(log_level::error, "Firmware package refused: the board's family is unknown.");
        return SCANNER_ERR_DATA_DAMAGED;
    }
    return check_firmware_package(path, firmware_version_.substr(0, 4), content);
}

uint32_t lumo_scanner_t81::upgrade_firmware(const char* path) {
    std::vector<uint8_t> package;
    uint32_t r = read_upgrade_package(path ? path : "", package);
    if (r != 0) return r;
    driver_log(log_level::warning, "Upgrading the firmware of %s with '%s' (%u bytes).",
               firmware_version_.c_str(), path, unsigned(package.size()));
    qarn::driver_clock& clock = qarn::current_clock();
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{cmd::PRE_UPGRADE, 0, uint32_t(package.size())};
    r = write_block(block);
    if (r != 0) {
        driver_log(log_level::critical, "Upgrade firmware (PRE_UPGRADE) failed: %s", name_of(r));
        return r;
    }
    for (size_t sent = 0; sent < package.size();) {
        const uint32_t chunk = uint32_t(std::min<size_t>(package.size() - sent, upgrade_chunk));
        block.u32_Command = cmd::START_UPGRADE;
        block.u32_Length = chunk;
        r = write_block(block);
        if (r == 0) r = write_bytes(package.data() + sent, chunk);
        if (r == 0) r = read_block(block);
        if (r != 0) {
            driver_log(log_level::warning, "Upgrade firmware (START_UPGRADE) failed: %s",
                       name_of(r));
            return r;
        }
        sent += chunk;
        clock.sleep_ms(10);
    }
    block = {cmd::UPDATE_FINISHED, 0, 0};
    r = write_block(block);
    if (r != 0) {
        driver_log(log_level::warning, "Upgrade firmware (UPDATE_FINISHED) failed: %s", name_of(r));
        return r;
    }
    // The board installs the package; a final state must come within the wait, else the
    // upgrade is reported as timed out (never as done).
    const uint64_t t0 = clock.now_ms();
    clock.sleep_ms(2000);
    while (clock.now_ms() - t0 < upgrade_wait_ms) {
        clock.sleep_ms(1000);
        set_timeout(3000);
        block = {cmd::GET_UPDATE_RESULT, 0, 0};
        r = write_block(block);
        if (r != 0)
            driver_log(log_level::warning, "Upgrade firmware (GET_UPDATE_RESULT) failed: %s",
                       name_of(r));
        if (r == 0) r = read_block(block);
        if (r != 0) {
            driver_log(log_level::warning, "Upgrade firmware read_bulk failed: %s", name_of(r));
            if (r == SCANNER_ERR_DEVICE_NOT_FOUND || r == SCANNER_ERR_NOT_OPEN) return r;
            continue;
        }
        const uint32_t state = block.u32_Data;
        if (state == 2 || state == 3) {
            driver_log(log_level::warning, "Upgrade firmware, Data is: %d", int(state));
            return 0;
        }
        if (state == 1) {
            driver_log(log_level::warning, "Upgrade firmware, GET_UPDATE_RESULT---Failed : %d",
                       int(state));
            return upgrade_failed;
        }
        driver_log(log_level::warning, "Upgrade firmware, GET_UPDATE_RESULT---u32_Data:%d",
                   int(state));
    }
    driver_log(log_level::error, "Upgrade firmware: no result from the device within %d s.",
               int(upgrade_wait_ms / 1000));
    return SCANNER_ERR_TIMEOUT;
}

uint32_t lumo_scanner_t81::upgrade_from_zip(const char* path) {
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    if (firmware_version_.empty()) return 0;
    if (firmware_version_.size() < 10 || firmware_version_.compare(4, 6, upgrade_date_code) != 0)
        return 0;  // the vendor's package is only for boards of that date code
    const std::string package = path && *path ? std::string(path) : driver_folder() + "/update.zip";
    driver_log(log_level::warning, "Firmware %s: upgrading from '%s' as asked.",
               firmware_version_.c_str(), package.c_str());
    return upgrade_firmware(package.c_str());
}

// Backup and recovery.

uint32_t lumo_scanner_t81::poll_board_state(uint32_t start, uint32_t poll, uint64_t limit_ms,
                                            uint32_t& last) {
    qarn::driver_clock& clock = qarn::current_clock();
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{start, 0, 0};
    const uint32_t r = write_block(block);
    if (r != 0) return r;
    const uint64_t t0 = clock.now_ms();
    block = {poll, 0, 0};
    last = 0;
    while (clock.now_ms() - t0 < limit_ms) {
        if (write_block(block) == 0 && read_block(block) == 0) last = block.u32_Data;
        if (last == board_state_done) return 0;
        clock.sleep_ms(5);
    }
    return SCANNER_ERR_TIMEOUT;
}

uint32_t lumo_scanner_t81::backup() {
    if (!features_.backup_restore) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    uint32_t last = 0;
    const uint32_t r =
        poll_board_state(cmd::START_BACKUP, cmd::GET_BACKUP_STATE, backup_limit_ms, last);
    if (r == 0) {
        driver_log(log_level::critical, "Back up success ");
        return 0;
    }
    driver_log(log_level::critical, " Backup failed %u", unsigned(last));
    return r == SCANNER_ERR_TIMEOUT ? uint32_t(SCANNER_ERR_INVALID_PARAMETER) : r;
}

uint32_t lumo_scanner_t81::recovery() {
    if (!features_.backup_restore) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    uint32_t last = 0;
    const uint32_t r =
        poll_board_state(cmd::START_RECOVERY, cmd::GET_RECOVERY_STATE, recovery_limit_ms, last);
    if (r == 0) {
        driver_log(log_level::critical, "RECOVERY  success ");
        return 0;
    }
    driver_log(log_level::critical, " RECOVERY failed %u", unsigned(last));
    return r == SCANNER_ERR_TIMEOUT ? uint32_t(SCANNER_ERR_ACCESS_DENIED) : r;
}

}  // namespace qarn
