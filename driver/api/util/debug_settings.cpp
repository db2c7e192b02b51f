#include "api/util/debug_settings.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "api/util/config_files.h"
#include "api/util/driver_log.h"

namespace qarn {

int64_t decimal_prefix(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::optional<int64_t> strict_integer(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
    return static_cast<int64_t>(v);
}

namespace {

bool is_one(const std::string& section, const std::string& key) {
    return read_debug_cfg(section, key) == "1";
}

bool not_zero(const std::string& section, const std::string& key) {
    return read_debug_cfg(section, key) != "0";
}

// A number that must be whole: missing or empty gives the default, a non-number none.
std::optional<int64_t> integer_or(const std::string& section, const std::string& key,
                                  int64_t fallback) {
    const std::string v = read_debug_cfg(section, key);
    if (v.empty()) return fallback;
    return strict_integer(v);
}

}  // namespace

std::optional<int> cfg_language_code_page() {
    const std::string v = read_debug_cfg("language", "code-page");
    if (v.empty()) return std::nullopt;
    return static_cast<int>(decimal_prefix(v));
}

int cfg_language_host_code_page(const std::string& executable) {
    const std::string v = read_debug_cfg("language", executable);
    return v.empty() ? 20127 : static_cast<int>(decimal_prefix(v));
}

bool cfg_time_adjust() { return read_debug_cfg("time", "adjust") != "no"; }

std::string cfg_devs_name() { return read_debug_cfg("devs_name", "name"); }

uint32_t cfg_thread_start_timeout_ms() {
    const int64_t v = decimal_prefix(read_debug_cfg("run", "thread-to"));
    return v < 1000 || v > 0xFFFFFFFFll ? 2000u : static_cast<uint32_t>(v);
}

bool cfg_no_paper_check() { return is_one("func", "no-paper-chk"); }

bool cfg_extra_eof() {
    const bool on = not_zero("func", "extra-eof");
    if (!on)
        driver_log(log_level::debug, "EOF of image retruned with last data (func/extra-eof=%d).",
                   0);
    return on;
}

uint32_t cfg_wait_paper_freq_ms() {
    const int64_t v = decimal_prefix(read_debug_cfg("func", "wait-paper-freq"));
    return v < 500 || v > 0xFFFFFFFFll ? 1000u : static_cast<uint32_t>(v);
}

uint32_t cfg_wait_paper_recheck_ms() {
    const int64_t v = decimal_prefix(read_debug_cfg("func", "wait-paper-recheck"));
    return v < 1000 || v > 0xFFFFFFFFll ? 2000u : static_cast<uint32_t>(v);
}

bool cfg_discard_image_on_cancel(const std::string& executable) {
    if (executable == "xsane") return true;
    if (!is_one("cancel", "discard_img")) return false;
    driver_log(log_level::info,
               "Current process is not xsane, but discard image like xsane after cancel scan.");
    return true;
}

namespace {

// The value of [section] key (the default when missing or empty) kept within [low, high]:
// outside, the default (logged); none when not a number (logged as the construction's error).
std::optional<int64_t> in_range(const char* section, const char* key, std::optional<int64_t> v,
                                int64_t fallback, int64_t low, int64_t high) {
    if (!v) {
        driver_log(log_level::error, "debug.cfg [%s] %s is not a number: %s", section, key,
                   read_debug_cfg(section, key).c_str());
        return v;
    }
    if (*v >= low && *v <= high) return v;
    driver_log(log_level::warning, "debug.cfg [%s] %s = %lld is outside %lld..%lld: %lld is taken",
               section, key, static_cast<long long>(*v), static_cast<long long>(low),
               static_cast<long long>(high), static_cast<long long>(fallback));
    return fallback;
}

}  // namespace

std::optional<int64_t> cfg_max_image_memory_mb() {
    auto v = in_range("mem", "max_img", integer_or("mem", "max_img", 600), 600, 1, UINT32_MAX);
    if (v)
        driver_log(log_level::debug, "Get the config file --->memory_size_ set is :%lld",
                   static_cast<long long>(*v));
    return v;
}

std::optional<int64_t> cfg_memory_wait_seconds() {
    auto v = in_range("mem", "wait", integer_or("mem", "wait", 60), 60, 0, UINT32_MAX);
    if (v)
        driver_log(log_level::debug, "Get the config file --->wait_mem_seconds_ set is :%d",
                   static_cast<int>(*v));
    return v;
}

std::optional<int64_t> cfg_upgrade_max_packet() {
    // 0 or less is ignored for the default; a packet size must fit its 16-bit member.
    return in_range("upgrade", "max-packet", integer_or("upgrade", "max-packet", 400), 400, 1,
                    INT16_MAX);
}

std::optional<int64_t> cfg_line_align() {
    auto v = integer_or("image", "line-align", 1);
    if (v && *v < 1) v = 1;
    v = in_range("image", "line-align", v, 1, 1, max_line_align);
    if (v) driver_log(log_level::debug, "BMP line align to %d bytes", static_cast<int>(*v));
    return v;
}

std::string cfg_schema_dump_path() { return read_debug_cfg("debug", "jsonof"); }

bool cfg_low_power_pc() { return is_one("low_config_pc", "low_pc"); }

bool cfg_cpu_advanced() {
    const bool on = not_zero("cpu", "advanced");
    driver_log(log_level::debug, "Get the config file --->isx86_Advan_ set is :%d", on ? 1 : 0);
    return on;
}

std::string cfg_temp_image_folder() {
    std::string folder = read_debug_cfg("path", "final_img");
    if (folder.empty()) folder = local_data_folder() + "/imgs";
    for (char& c : folder)
        if (c == '\\') c = '/';
    driver_log(log_level::info, "Temporary image folder: %s", folder.c_str());
    return folder;
}

bool cfg_test_packets_error() { return is_one("test", "packets-err"); }

bool cfg_opencv_speed_first() { return is_one("opencv", "speed-first"); }

}  // namespace qarn
