#include "api/util/config_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "api/util/driver_log.h"
#include "api/util/driver_status.h"
#include "api/util/driver_utils.h"
#include "qarnbase_core/base64.h"
#include "qarnbase_core/ini_text.h"
#include "qarnbase_core/user_folders.h"

namespace qarn {

namespace {

// The settings text format: lines of up to 254 bytes (a longer line continues as the next
// line), "//" and "#" comments, section names up to the first "]", keys and values trimmed.
constexpr qarn::base::ini::dialect k_settings_format{
    254,
    " \t\r\n",
    {"//", "#"},
    qarn::base::ini::section_rule::to_first_bracket,
    qarn::base::ini::pair_rule::trimmed,
    "="};

// Keys before the first section go to section ""; a repeated section is merged into the
// first, and a key met twice in one section keeps its first value.
settings_sections merged(const qarn::base::ini::document& file) {
    settings_sections sections;
    for (const qarn::base::ini::section& s : file)
        for (const qarn::base::ini::pair& p : s.pairs)
            sections[s.name.value_or(std::string())].emplace(p.key, p.value);
    return sections;
}

}  // namespace

settings_sections parse_settings_text(const std::string& text) {
    return merged(qarn::base::ini::parse(text, k_settings_format));
}

settings_sections read_settings_file(const std::string& path) {
    qarn::base::ini::document file;
    qarn::base::ini::read_file(path.c_str(), k_settings_format, file);
    return merged(file);
}

std::string read_settings_value(const std::string& path, const std::string& section,
                                const std::string& key) {
    const settings_sections sections = read_settings_file(path);
    auto s = sections.find(section);
    if (s == sections.end()) return std::string();
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

std::string read_first_cfg(const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    return read_settings_value(base + "first.cfg", "constraints", "local_data_path");
}

namespace {

std::string with_slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The folder the product folder goes into, ending with "/". Neither a configured folder nor a
// variable is taken when it is relative or the file-system root; without a usable one the
// user's private temporary folder holds the data. Empty when not even that is there.
std::string data_parent(const std::string& local_data_path) {
    const std::string configured = with_slashes(local_data_path);
    // No separator is added after a configured folder: it is expected to end with one.
    if (qarn::base::usable_folder(configured.c_str())) return configured;
    if (auto local = qarn::base::local_app_data_folder()) return *local + "/";
    std::string note;
    auto temp = qarn::base::user_temp_folder(&note);
    if (!note.empty()) driver_log(log_level::error, "%s", note.c_str());
    return temp ? *temp + "/" : std::string();
}

}  // namespace

std::string local_data_folder_for(const std::string& local_data_path) {
    const std::string parent = data_parent(local_data_path);
    return parent.empty() ? std::string() : parent + "TervanaScan";
}

namespace {

// When the library is loaded, the product folder under the local application data folder is
// made (a failure is ignored).
[[maybe_unused]] const bool g_product_folder_at_load = [] {
    if (auto local = qarn::base::local_app_data_folder()) make_folder(*local + "/TervanaScan");
    return true;
}();

}  // namespace

std::string local_data_folder() {
    static std::once_flag once;
    // Never destroyed, as the settings below: the driver's threads read the debug settings
    // until the unload work has stopped them.
    static std::string* configured = new std::string;
    std::call_once(once, [] { *configured = read_first_cfg(driver_folder()); });
    const std::string folder = local_data_folder_for(*configured);
    if (!folder.empty()) make_folder(folder);
    return folder;
}

std::string debug_cfg_path() {
    const std::string folder = local_data_folder();
    return folder.empty() ? std::string() : folder + "/config/debug.cfg";
}

std::string read_debug_cfg(const std::string& section, const std::string& key) {
    return read_settings_value(debug_cfg_path(), section, key);
}

namespace {

struct process_settings {
    std::mutex mutex;
    std::string folder;
    std::string executable;
    bool read_eof = true;
};

process_settings& process() {
    static process_settings* p = new process_settings;
    return *p;
}

}  // namespace

void init_process_settings(const std::string& folder, const std::string& executable) {
    const std::string version = caller_app_version();
    driver_log(log_level::info, "Host application version: '%s', executable: %s", version.c_str(),
               executable.empty() ? "NULL" : executable.c_str());
    bool read_eof;
    if (!executable.empty()) {
        const std::string v = read_debug_cfg("read_eof", executable);
        if (!v.empty()) {
            driver_log(log_level::info, "In the ini file, get image scan read_eof is: %s",
                       v.c_str());
            read_eof = v != "0";
        } else {
            // Hosts from version 1.0.27 on expect the end-of-file read; a plain text comparison.
            read_eof = version >= "1.0.27";
        }
    } else {
        const std::string v = read_debug_cfg("read_eof", "first");
        read_eof = v.empty() || v != "0";
    }
    driver_log(log_level::info, "Read image data end with EOF: %s", read_eof ? "true" : "false");
    std::lock_guard<std::mutex> lock(process().mutex);
    process().folder = folder;
    process().executable = executable;
    process().read_eof = read_eof;
}

std::string process_host_folder() {
    std::lock_guard<std::mutex> lock(process().mutex);
    return process().folder;
}

std::string process_executable_name() {
    std::lock_guard<std::mutex> lock(process().mutex);
    return process().executable;
}

bool process_read_eof() {
    std::lock_guard<std::mutex> lock(process().mutex);
    return process().read_eof;
}

bool base64_set_alphabet(base64_table& table, const char* alphabet) {
    return qarn::base::base64::choose_alphabet(table, alphabet);
}

std::string base64_decode(const base64_table& table, const char* text, size_t count) {
    return qarn::base::base64::decode(text, count, table, qarn::base::base64::stream_rules);
}

uint32_t hsc_checksum(const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t x = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        x ^= uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
             uint32_t(p[i + 3]) << 24;
    uint32_t tail = 0;
    for (size_t k = 0; i + k < count; ++k) tail |= uint32_t(p[i + k]) << (8 * k);
    if (i < count) x ^= tail;
    return x;
}

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

int read_hsc_file(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return errno;
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return static_cast<int>(drv_status::bad_file);
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    uint8_t header[14];
    if (size < sizeof header || std::fread(header, 1, sizeof header, f) != sizeof header ||
        header[0] != 1 || header[1] != 0 || le32(header + 2) != size) {
        std::fclose(f);
        return static_cast<int>(drv_status::bad_file);
    }
    std::vector<uint8_t> payload(size - sizeof header);
    const bool read = std::fread(payload.data(), 1, payload.size(), f) == payload.size();
    std::fclose(f);
    if (!read ||
        hsc_checksum(payload.data(), payload.size()) != (le32(header + 6) ^ le32(header + 10)))
        return static_cast<int>(drv_status::bad_file);
    base64_table table;
    base64_set_alphabet(table, nullptr);
    out = base64_decode(table, reinterpret_cast<const char*>(payload.data()), payload.size());
    return 0;
}

}  // namespace qarn
