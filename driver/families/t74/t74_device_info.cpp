// The t74 family's board files and device information: identity texts by register, values kept
// in board files, counters, paper, sleep, language, the board log and the board's clock.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "api/usb/usb_io.h"
#include "api/util/driver_log.h"
#include "families/board_files.h"
#include "families/t74/lumo_scanner_t74.h"
#include "families/t74/t74_internal.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/scanner_option_set.h"

namespace qarn {

namespace reg = t74_register;
using t74_detail::description_of;
using t74_detail::name_of;

namespace {

// Board-side paths, not paths on the PC. They are sent as text through SET_JSON_PATH, so changing
// one changes which file the board opens.
const char* const sysinfo_file = "/usr/local/veyro/sysinfo.json";
const char* const scannerinfo_file = "/usr/local/veyro/scannerinfo.json";
const char* const cameraparam_file = "/usr/local/veyro/cameraparam.json";
const char* const boot_time_file = "/usr/local/veyro/PC_TIMES.txt";
const char* const device_model_file = "/home/linaro/tervana_sn";
const char* const syslog_file = "/var/log/syslog";

// For log lines only: an empty text prints as NULL. This is unrelated to the literal "NULL" text
// stored in the boot time file.
const char* or_null(const std::string& text) { return text.empty() ? "NULL" : text.c_str(); }

// The PC's local time as the board keeps it.
std::string local_time_text() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[32];
    // The format gives 19 characters, which with the terminator fits the 32-byte buffer. strftime
    // returns 0 when the result does not fit and leaves the buffer unspecified, so it must not be
    // used then.
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t) == 0) return std::string();
    return text;
}

}  // namespace

// Board-file transactions.

uint32_t lumo_scanner_t74::read_control_device_files(const std::string& path,
                                                     std::string& content) {
    // Checked before the lock is taken and before anything is sent, so an empty path costs no
    // device traffic.
    if (path.empty()) {
        driver_log(log_level::warning, "read_control_device_files is fail path is %s", "NULL");
        return SCANNER_ERR_NO_DATA;
    }
    // Held for the whole exchange: the path, the length and the content belong together, and
    // another command in between would break the sequence. io_lock_ is a plain std::mutex, so a
    // caller already holding it must not call this method.
    std::lock_guard<std::mutex> lock(io_lock_);
    set_timeout(3000);
    uint32_t length = 0;
    // The register write announces how many bytes follow, then the path itself goes over the bulk
    // pipe without a terminator. Only then does GET_FILE_LENGTH refer to this path.
    uint32_t r = write_register(reg::SET_JSON_PATH, uint32_t(path.size()));
    if (r == 0) r = write_bytes(path.data(), uint32_t(path.size()));
    if (r == 0) r = read_register(reg::GET_FILE_LENGTH, length);
    // Any failure up to this point, a length of 0 and a length with the top bit set all become
    // SCANNER_ERR_NO_DATA. The caller therefore cannot tell an absent or empty file from a failed
    // transfer; get_initial_boot_time relies on this status to decide that a time has to be
    // written.
    if (r != 0 || length == 0 || int32_t(length) < 0) {
        driver_log(log_level::warning, "Read bulk failed, path is %s, length is %d.", path.c_str(),
                   int(length));
        return SCANNER_ERR_NO_DATA;
    }
    // The refusal comes before SET_FILE_READ_LENGTH, so the content has not been requested yet.
    // The limit is 64 MiB: 67108864 bytes pass and 67108865 are refused.
    if (length > t74_max_file_bytes) {
        driver_log(log_level::error, "Board file %s announced %u bytes: refused.", path.c_str(),
                   unsigned(length));
        return t74_length_refused;
    }
    // The length requested here and the length read below must be the same, otherwise bytes would
    // stay on the pipe in front of the next answer.
    r = write_register(reg::SET_FILE_READ_LENGTH, length);
    if (r != 0) return r;
    std::string text(length, '\0');
    r = read_bytes(&text[0], length);
    // The caller's string is replaced only after a complete read; on every failure it keeps its
    // former value.
    if (r == 0) content.swap(text);
    return r;
}

uint32_t lumo_scanner_t74::Write_control_device_files(const std::string& path,
                                                      const std::string& content) {
    // Empty content is refused as well as an empty path, so this method cannot be used to empty a
    // board file.
    if (path.empty() || content.empty()) {
        driver_log(log_level::warning, " Write_control_device_files is fail path is %s str is %s",
                   or_null(path), or_null(content));
        return SCANNER_ERR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> lock(io_lock_);
    set_timeout(2000);
    // The exchange as a table, in the order it is sent: path length, path, content length,
    // content. Each register row announces the byte count of the bulk row after it, so the rows
    // must stay in pairs and in this order.
    const struct {
        bool is_register;
        uint16_t reg;
        const std::string* text;
        const char* failure;
    } steps[] = {
        {true, reg::SET_JSON_PATH, &path,
         "Write_control_device_files write_register [SR_SET_JSON_PATH] is fail "},
        {false, 0, &path, "Write_control_device_files write_bulk path is fail "},
        {true, reg::SET_JSON, &content,
         "Write_control_device_files write_register [SR_SET_JSON] is fail "},
        {false, 0, &content, "Write_control_device_files write_bulk str is fail "},
    };
    // The first failing step ends the exchange and its status goes back to the caller; later steps
    // are not sent, since they would follow an announcement that was not completed.
    for (const auto& s : steps) {
        const uint32_t r = s.is_register ? write_register(s.reg, uint32_t(s.text->size()))
                                         : write_bytes(s.text->data(), uint32_t(s.text->size()));
        if (r != 0) {
            driver_log(log_level::critical, "%s", s.failure);
            return r;
        }
    }
    return 0;
}

// Identity texts.

std::string lumo_scanner_t74::fetch_identity(uint16_t length_register, uint16_t text_register) {
    std::lock_guard<std::mutex> lock(io_lock_);
    uint32_t announced = 0;
    // A failed length read is treated like an announced length of 0: the caller gets an empty text
    // and no status.
    if (read_register(length_register, announced) != 0) announced = 0;
    if (announced == 0) return std::string();
    // The text is kept to 30 bytes. A longer one that is still a sensible text is read whole,
    // so that its rest does not stay on the pipe in front of the next answer; a length beyond
    // any text is not believed at all.
    const uint32_t read = announced <= t74_max_text_bytes ? announced : t74_max_identity_bytes;
    std::string text = control_fetch(text_register, 0, read);
    if (text.size() > t74_max_identity_bytes) text.resize(t74_max_identity_bytes);
    return text;
}

std::string lumo_scanner_t74::get_firmware_version() {
    std::lock_guard<std::mutex> lock(io_lock_);
    return control_fetch(reg::GET_FW_VERSION, 0, 20);
}

std::string lumo_scanner_t74::get_serial_number() {
    return fetch_identity(reg::GET_SERIAL_LENGTH, reg::GET_SERIAL);
}

std::string lumo_scanner_t74::get_ip_address() {
    std::lock_guard<std::mutex> lock(io_lock_);
    return control_fetch(reg::GET_IP, 0, 20);
}

std::string lumo_scanner_t74::get_motor_version() {
    return fetch_identity(reg::GET_MOTOR_VERSION_LENGTH, reg::GET_MOTOR_VERSION);
}

std::string lumo_scanner_t74::get_device_model() {
    std::string text;
    // The status is dropped. Since the read leaves its output alone on failure, a failed read
    // gives an empty model text.
    read_control_device_files(device_model_file, text);
    return text;
}

uint32_t lumo_scanner_t74::set_device_model(const std::string& model) {
    if (model.empty()) return SCANNER_ERR_NO_DATA;
    return Write_control_device_files(device_model_file, model);
}

uint32_t lumo_scanner_t74::get_button_count(int& count) {
    // Answered from the options' global object without asking the device. A missing object, a
    // missing key or a value that is not a number gives 0 buttons, still with success.
    count = 0;
    const nlohmann::json* global = options().global_object();
    if (!global) return 0;
    auto it = global->find("button_count");
    if (it != global->end() && it->is_number()) count = it->get<int>();
    return 0;
}

uint32_t lumo_scanner_t74::send_device_text(const void* data, unsigned* length) {
    if (!data || !length) return SCANNER_ERR_INVALID_PARAMETER;
    // One lock covers both the announcement and the text, so no other command can take the place
    // of the bytes the board now expects.
    std::lock_guard<std::mutex> lock(io_lock_);
    const uint32_t r = write_register(reg::SET_TEXT, *length);
    if (r != 0) return r;
    return write_bytes(data, *length);
}

uint32_t lumo_scanner_t74::set_device_code(const std::string& code) {
    // Base 0 lets the prefix choose the number system: "0x10" is sent as 16, "010" as 8 and "10"
    // as 10. Text that does not start with a number is sent as 0. get_device_code returns decimal
    // text, so the spelling is not preserved.
    return locked_write(reg::SET_DEVICE_CODE, uint32_t(std::strtoul(code.c_str(), nullptr, 0)));
}

uint32_t lumo_scanner_t74::get_device_code(std::string& code) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_DEVICE_CODE, value);
    if (r == 0) code = std::to_string(value);
    return r;
}

// Counters, paper and sleep.

uint32_t lumo_scanner_t74::clear_roller_count() {
    uint32_t value = 0;
    // The clear is carried by a register read, not a write; the value that comes back has no use
    // here.
    return locked_read(reg::CLEAR_ROLLER_COUNT, value);
}

uint32_t lumo_scanner_t74::clear_scan_count() {
    // Puts the "NULL" marker in the boot time file, so that the next get_initial_boot_time records
    // a new first-use time. It must run before any lock is taken here, because the write locks
    // io_lock_ itself.
    set_boot_time_file("NULL");
    // Models other than PID_T74_B clear the counter through a register. For PID_T74_B the count is
    // the TotalScanned entry in scannerinfo.json, which is read, changed and written back.
    if (model_code_ != PID_T74_B) {
        uint32_t value = 0;
        return locked_read(reg::CLEAR_SCAN_COUNT, value);
    }
    std::string text;
    const uint32_t r = read_control_device_files(scannerinfo_file, text);
    if (r != 0) return r;
    // With exceptions switched off, bad JSON gives a discarded document instead of a throw. The
    // object check is needed too, since assigning by key below would throw on an array or a plain
    // value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return SCANNER_ERR_DATA_DAMAGED;
    std::string content;
    if (doc.contains("TotalScanned")) {
        // Only this entry changes; the rest of the parsed document is written back with it.
        doc["TotalScanned"] = 0;
        content = doc.dump();
    }
    return Write_control_device_files(scannerinfo_file, content);
}

uint32_t lumo_scanner_t74::get_paper_on(bool& on) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_PAPER_ON, value);
    // A failed read also sets the output to false, so callers must look at the status to tell "no
    // paper" from "not known".
    on = r == 0 && value != 0;
    driver_log(log_level::info, "get_scanner_paperon is (%s)",
               on ? "paper on" : description_of(SCANNER_ERR_DEVICE_NO_PAPER));
    return r;
}

uint32_t lumo_scanner_t74::get_is_sleep(bool& sleeping) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_AWAKE, value);
    if (r != 0) return r;
    // Exactly 1 means awake; 0 and every other value count as sleeping. On a failed read the
    // output is left as it was.
    sleeping = value != 1;
    driver_log(log_level::info, "get_scan_is_sleep is (%s)",
               description_of(sleeping ? SCANNER_ERR_DEVICE_SLEEPING : 0));
    return 0;
}

uint32_t lumo_scanner_t74::get_sleep_time(int& seconds) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_SLEEP_TIME, value);
    if (r == 0) seconds = int(value);
    driver_log(log_level::info, "get_sleep_time = %d with %s", seconds, name_of(r));
    return r;
}

uint32_t lumo_scanner_t74::set_sleep_time(int seconds) {
    const uint32_t r = locked_write(reg::SET_SLEEP_TIME, uint32_t(seconds));
    driver_log(log_level::info, "set sleep time to %d = %s", seconds, name_of(r));
    return r;
}

uint32_t lumo_scanner_t74::get_scan_count(int& count) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_SCAN_COUNT, value);
    if (r == 0) count = int(value);
    return r;
}

uint32_t lumo_scanner_t74::get_roller_count(int& count) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_ROLLER_COUNT, value);
    if (r == 0) count = int(value);
    return r;
}

uint32_t lumo_scanner_t74::sleep_level_action_10(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int value = 0;
    std::memcpy(&value, data, sizeof value);
    // The value 10 is sent as level 0, while others go through unchanged: 3 is sent as 3. The
    // bytes are copied with memcpy because the caller's buffer need not be aligned for an int.
    return locked_write(reg::SET_SLEEP_LEVEL, value == 10 ? 0u : uint32_t(value));
}

uint32_t lumo_scanner_t74::sleep_level_action_9(void*, unsigned*) {
    return locked_write(reg::COMMAND_261, 0);
}

// The board log.

uint32_t lumo_scanner_t74::get_device_log(std::string& path) {
    // Support depends on the firmware features, so the answer is refused before any transfer.
    if (!features_.log_export) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    std::string content;
    {
        // The same exchange as read_control_device_files, but kept apart because the outcomes
        // differ: a failed transfer keeps its own status and an empty log is a success. The block
        // ends the lock before the local file is written, so slow disk work does not hold up the
        // device.
        std::lock_guard<std::mutex> lock(io_lock_);
        set_timeout(3000);
        const std::string board_path = syslog_file;
        uint32_t length = 0;
        uint32_t r = write_register(reg::SET_JSON_PATH, uint32_t(board_path.size()));
        if (r == 0) r = write_bytes(board_path.data(), uint32_t(board_path.size()));
        if (r == 0) r = read_register(reg::GET_FILE_LENGTH, length);
        if (r != 0) return r;
        // Success with nothing saved: `path` stays as the caller passed it, so a status of 0 alone
        // does not mean that a log file exists.
        if (length == 0) return 0;
        if (length > t74_max_file_bytes) {
            driver_log(log_level::error, "Board log announced %u bytes: refused.",
                       unsigned(length));
            return t74_length_refused;
        }
        r = write_register(reg::SET_FILE_READ_LENGTH, length);
        if (r != 0) return r;
        content.assign(length, '\0');
        r = read_bytes(&content[0], length);
        if (r != 0) return r;
    }
    // A new private file of the user's, as the other families write theirs.
    std::vector<uint8_t> log(content.begin(), content.end());
    // The saved file is one byte longer than the content; the size logged below does not count
    // this newline.
    log.push_back('\n');
    const uint32_t saved = save_device_log(log, path);
    if (saved != 0) return saved;
    driver_log(log_level::info, "log path:%s ret:%s buffersize: %d", path.c_str(), name_of(0),
               int(content.size()));
    return 0;
}

// First-use time and the board's clock.

uint32_t lumo_scanner_t74::set_boot_time_file(const char* text) {
    return Write_control_device_files(boot_time_file, text ? text : "");
}

uint32_t lumo_scanner_t74::get_initial_boot_time(std::string& text) {
    std::string content;
    uint32_t r = read_control_device_files(boot_time_file, content);
    // Both a NO_DATA read and the "NULL" marker left by clear_scan_count mean that no first-use
    // time is recorded, so the PC's current time is written. Other failures skip this step, and a
    // time already stored is never replaced here.
    if (r == SCANNER_ERR_NO_DATA || (r == 0 && content == "NULL")) {
        const uint32_t written = set_boot_time_file(local_time_text().c_str());
        if (written != 0) {
            text.clear();
            return written;
        }
        // Read back rather than reusing the local text, so the caller receives what the board
        // actually holds, and a failure of this read is reported.
        r = read_control_device_files(boot_time_file, content);
    }
    if (r != 0)
        text.clear();
    else
        text = content;
    return r;
}

void lumo_scanner_t74::init_boot_time_file() {
    // Called for its side effect: a time is stored if none is there yet. Both the text and the
    // status are dropped.
    std::string ignored;
    get_initial_boot_time(ignored);
}

uint32_t lumo_scanner_t74::set_board_time() {
    uint32_t expected = 0;
    std::lock_guard<std::mutex> lock(io_lock_);
    // The expected length comes from the board and must be known before the text is announced.
    uint32_t r = read_register(reg::GET_DATETIME_LENGTH, expected);
    if (r != 0) return r;
    const std::string now = local_time_text();
    // The board names its length; the text is never sent beyond its own 19 characters.
    const uint32_t length =
        std::min<uint32_t>(expected, uint32_t(std::min(now.size(), t74_clock_text_length)));
    // The shorter of the two lengths is used for both the announcement and the bytes, so they
    // agree: 24 expected sends 19 characters, 10 expected sends the first 10.
    r = write_register(reg::SET_ARM_DATETIME, length);
    if (r != 0) {
        driver_log(log_level::warning,
                   "Write_control_device_files write_register [SR_SET_ARM_DATETIME] is fail ");
        return r;
    }
    r = write_bytes(now.data(), length);
    if (r != 0)
        driver_log(log_level::warning, "Write_control_device_files write_bulk str is fail ");
    return r;
}

// System information from the board's sysinfo.json.

uint32_t lumo_scanner_t74::read_json_number(const char* key, std::string& text, bool kilobytes) {
    std::string content;
    const uint32_t r = read_control_device_files(sysinfo_file, content);
    if (r != 0) return r;
    const nlohmann::json doc = nlohmann::json::parse(content, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return SCANNER_ERR_DATA_DAMAGED;
    auto it = doc.find(key);
    // CPU is handled apart because its number is a code, not an amount. A missing key, a value
    // that is not an integer or a code other than 1 and 2 leaves `text` as the caller passed it
    // and still returns 0.
    if (std::strcmp(key, "CPU") == 0) {
        if (it != doc.end() && it->is_number_integer()) {
            const int cpu = it->get<int>();
            if (cpu == 1) text = "RK_3288";
            if (cpu == 2) text = "RK_3399";
        }
        return 0;
    }
    // A missing amount is reported as "0" with success, while an entry of the wrong type below is
    // an error.
    if (it == doc.end()) {
        text = "0";
        return 0;
    }
    if (!it->is_number()) return SCANNER_ERR_DATA_DAMAGED;
    int64_t value = 0;
    if (it->is_number_float()) {
        // Fractions are cut; a value beyond 64 bits (2^63 is exact as a double) is refused.
        const double d = it->get<double>();
        constexpr double limit = 9223372036854775808.0;
        // Checked before the cast, because converting a double outside the 64-bit range is
        // undefined in C++. Written as a negated range test, it would refuse a NaN as well.
        if (!(d > -limit && d < limit)) return SCANNER_ERR_DATA_DAMAGED;
        value = int64_t(d);
    } else {
        value = it->get<int64_t>();
    }
    // Integer division rounds toward zero: with `kilobytes` set, 2048000 gives "2000" and 1536.9,
    // already cut to 1536, gives "1".
    text = std::to_string(kilobytes ? value / 1024 : value);
    return 0;
}

uint32_t lumo_scanner_t74::get_cpu_model(std::string& text) {
    if (!features_.cpu_model) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return read_json_number("CPU", text, false);
}

uint32_t lumo_scanner_t74::get_memory_size(std::string& text) {
    if (!features_.memory_size) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    // Memory is divided by 1024 before it is returned; the disk size below is passed on in the
    // unit the file uses.
    return read_json_number("MemTotal", text, true);
}

uint32_t lumo_scanner_t74::get_disk_size(std::string& text) {
    if (!features_.disk_size) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return read_json_number("DiskTotal", text, false);
}

// Language, status and camera parameters.

uint32_t lumo_scanner_t74::set_device_language(int code) {
    // The same feature guards reading and setting, so firmware without it receives neither
    // register.
    if (!features_.firmware_language) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return locked_write(reg::SET_LANGUAGE, uint32_t(code));
}

uint32_t lumo_scanner_t74::get_device_language(int& code) {
    if (!features_.firmware_language) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_LANGUAGE, value);
    if (r == 0) code = int(value);
    return r;
}

// Neither parameter is used: the answer is the return value alone, 0 with paper and
// SCANNER_ERR_DEVICE_NO_PAPER when the value is 0.
uint32_t lumo_scanner_t74::get_device_status(void*, unsigned*) {
    uint32_t value = 0;
    locked_read(reg::GET_PAPER_ON, value);
    driver_log(log_level::info, "get_scanner_devs_status, is paper on: %s",
               value ? "paper on" : description_of(SCANNER_ERR_DEVICE_NO_PAPER));
    return value == 0 ? uint32_t(SCANNER_ERR_DEVICE_NO_PAPER) : 0u;
}

uint32_t lumo_scanner_t74::get_camera_params(void* data, unsigned* length) {
    std::string text;
    const uint32_t r = read_control_device_files(cameraparam_file, text);
    // The caller's buffer and length are not touched when the board file could not be read.
    if (r != 0) return r;
    if (!copy_text_out(text, data, length)) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    return 0;
}

}  // namespace qarn
