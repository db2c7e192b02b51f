// Parameters and control codes the manager answers itself (driver version, the maker's contact
// texts, image count, roller life, the log files behind the maintenance login, three control
// codes), and how everything else is handed to the opened scanner.
#include <openssl/crypto.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "QarnCommonLog.h"
#include "api/manager/lumo_scanner_mgr.h"
#include "api/manager/scanner_calls.h"
#include "api/usb/usb_manager.h"
#include "api/util/caller_text.h"
#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/password_hash.h"
#include "api/util/text_services.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

namespace {

std::atomic<uint64_t> g_version{(uint64_t(1) << 48) | 1};

const char* const k_log_app = "TervanaScan";
const char* const k_log_module = "driver";

// The factory maintenance login, used when first.cfg names none: the user, and the salted hash
// of the factory password (the password itself is not kept).
const char* const k_default_user = "user";
const char* const k_default_password_hash =
    "pbkdf2-sha256$600000$ed8a9887c67915a022292734bc6784c5$"
    "1b8bbdd96bd276a4895ec6f03b5f8ad14f34f7d3cb7355ffb3146f0a7a8918e2";

constexpr unsigned k_log_folder_size = 260;

// The maker's contact texts (UTF-8, default language). The words are answered in the caller's
// language from the language tables; numbers and addresses on the net stand as they are.
struct contact_text {
    const char* name;
    const char* text;
    bool translated;
};
const contact_text k_contacts[] = {
    {"company", "Tervana 影像科技有限公司", true},
    {"copyright", "版权所有 © Tervana", true},
    {"co-url", "https://www.tervana.example", true},
    {"co-tel", "+86 000 0000 0000", false},
    {"co-addr", "Tervana 示例路 1 号", true},
    {"co-gps", "https://maps.tervana.example/office", false},
};

// Device-information names the scanner's setting dispatch answers.
const char* const k_device_info_names[] = {
    "dev-vid",           "dev-pid",          "dev-name",     "dev-model",   "dev-sn",
    "fmw-ver",           "ip-addr",          "roll-cnt",     "total-cnt",   "motor-ver",
    "cpu-model",         "cpu-size",         "disk-size",    "dev-status",  "paper-on",
    "initial-boot-time", "json-device-type", "button-count", "upload-file", "original-image",
    "born-date",         "batch-number",
};

bool is_option_id(const char* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

const contact_text* find_contact(const char* name) {
    for (const auto& c : k_contacts)
        if (std::strcmp(name, c.name) == 0) return &c;
    return nullptr;
}

int write_u32(uint32_t value, void* data, unsigned* length) {
    if (*length < sizeof(uint32_t)) {
        *length = sizeof(uint32_t);
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    if (!data) return SCANNER_ERR_INVALID_PARAMETER;
    std::memcpy(data, &value, sizeof value);
    *length = sizeof(uint32_t);
    return 0;
}

// A text of at most `limit` bytes from a caller's buffer (up to its terminator).
std::string bounded_text(const void* data, size_t limit) {
    const char* p = static_cast<const char*>(data);
    return std::string(p, strnlen(p, limit));
}

// A destination path from the caller: terminated within its buffer (the length, when not 0,
// or the platform's path limit). False for a text that runs on, which is never cut short into
// the name of another file.
bool path_text(const void* data, unsigned length, std::string& out) {
    const size_t limit = length ? std::min<size_t>(length, 4096) : 4096;
    const char* p = static_cast<const char*>(data);
    const size_t n = strnlen(p, limit);
    if (n == limit || n == 0) return false;
    out.assign(p, n);
    return true;
}

bool copy_file(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char block[65536];
    while (ok) {
        const size_t n = std::fread(block, 1, sizeof block, in);
        if (n == 0) break;
        ok = std::fwrite(block, 1, n, out) == n;
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

// A log the scanner left in a file of its own goes into the caller's file; its own is removed.
int move_log(const std::string& from, const std::string& to) {
    const bool copied = copy_file(from, to);
    std::remove(from.c_str());
    return copied ? 0 : SCANNER_ERR_WRITE_FILE_FAILED;
}

// The record a read of an unknown name hands to the scanner's control action.
struct control_read_record {
    void* data;
    uint32_t size;
    uint32_t length;
};

int result_from_flags(unsigned flags) {
    if (flags & 3) return SCANNER_ERR_RELOAD_OPT_PARAM;
    if (flags & 4) return SCANNER_ERR_RELOAD_IMAGE_PARAM;
    return 0;
}

}  // namespace

void set_driver_version(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    g_version = (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | d;
}

std::string driver_version_text() {
    const uint64_t v = g_version;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(v >> 48), int((v >> 32) & 0xFFFF),
                  int((v >> 16) & 0xFFFF), int(v & 0xFFFF));
    return text;
}

maintenance_credentials read_maintenance_credentials(const std::string& first_cfg_path) {
    maintenance_credentials c;
    c.user = read_settings_value(first_cfg_path, "maintenance", "user");
    if (c.user.empty()) c.user = k_default_user;
    std::string stored = read_settings_value(first_cfg_path, "maintenance", "password");
    if (stored.empty()) {
        c.password_hash = k_default_password_hash;
    } else if (is_password_hash(stored)) {
        c.password_hash = stored;
    } else {
        // A plain password of an older first.cfg is hashed as soon as it is read; only the
        // hash is kept. The driver never writes first.cfg (it belongs to the installation), so
        // the file keeps the plain form until it is replaced.
        driver_log(log_level::warning,
                   "first.cfg [maintenance] password is not stored as a salted hash.");
        c.password_hash = password_hash_create(stored);
        OPENSSL_cleanse(&stored[0], stored.size());
    }
    return c;
}

bool maintenance_login_matches(const maintenance_credentials& expected, const std::string& user,
                               const std::string& password) {
    // Both comparisons always run, so the time taken says nothing about which one failed.
    const bool user_ok = texts_equal_constant_time(user, expected.user);
    const bool password_ok = password_hash_matches(expected.password_hash, password);
    return user_ok & password_ok;
}

bool texts_equal_constant_time(const std::string& a, const std::string& b) {
    const size_t n = std::max(a.size(), b.size());
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

// ---------------------------------------------------------------------------------------------
// Login

bool lumo_scanner_mgr::maintenance_login(scanner_handle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = logins_.find(handle);
    return it != logins_.end() && it->second;
}

void lumo_scanner_mgr::set_login(scanner_handle handle, const scanner_login_record* record) {
    const std::string user = bounded_text(record->user, sizeof record->user);
    std::string password = bounded_text(record->password, sizeof record->password);
    // first.cfg is read once per process, so a plain password there is read only once.
    static const maintenance_credentials expected =
        read_maintenance_credentials(driver_folder() + "first.cfg");
    const bool ok = maintenance_login_matches(expected, user, password);
    OPENSSL_cleanse(&password[0], password.size());
    std::lock_guard<std::mutex> lock(mutex_);
    logins_[handle] = ok;
}

void lumo_scanner_mgr::clear_login(scanner_handle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    logins_.erase(handle);
}

int lumo_scanner_mgr::login_with_scanner(scanner_handle handle, const char* name, void* data) {
    unsigned flags = 0x20;
    const int ret = control_option(handle, name, 1, data, &flags, 1000);
    if (ret != 0) return ret;
    return flags == 0 ? 0 : result_from_flags(flags);
}

// ---------------------------------------------------------------------------------------------
// The names the manager answers itself: one handler per name, in a table for reading and one
// for writing. A handler that needs the scanner is reached only with the scanner of the handle.

struct lumo_scanner_mgr::parameter_handlers {
    struct call {
        lumo_scanner_mgr& mgr;
        scanner_handle handle;
        lumo_scanner* scanner;  // null for a handle without an opened scanner
        const char* name;
        void* data;
        unsigned* length;
    };
    using handler = int (*)(const call& c);
    struct entry {
        bool needs_scanner;
        handler run;
    };
    using table = std::map<std::string, entry>;

    static const entry* find(const table& names, const char* name) {
        auto it = names.find(name);
        return it != names.end() ? &it->second : nullptr;
    }
    static const table& readers();
    static const table& writers();

    static int not_supported(const call&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }

    // Reading.

    static int driver_version(const call& c) {
        return int(copy_text_to_caller(driver_version_text(), c.data, c.length));
    }
    static int contact(const call& c) {
        const contact_text* t = find_contact(c.name);
        const std::string text = t->translated ? from_default_language(t->text) : t->text;
        return int(copy_text_to_caller(text, c.data, c.length));
    }
    static int export_driver_log(const call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        if (!c.mgr.maintenance_login(c.handle)) return SCANNER_ERR_ACCESS_DENIED;
        std::string to;
        if (!path_text(c.data, *c.length, to)) return SCANNER_ERR_INVALID_PARAMETER;
        return ExportLogFile(nullptr, k_log_app, k_log_module, to.c_str())
                   ? 0
                   : SCANNER_ERR_WRITE_FILE_FAILED;
    }
    static int image_count(const call& c) {
        return write_u32(c.scanner->image_count(), c.data, c.length);
    }
    static int roller_life(const call& c) {
        return write_u32(uint32_t(c.scanner->get_roller_life()), c.data, c.length);
    }
    // Served by the scanner's setting dispatch.
    static int device_information(const call& c) {
        return int(scanner_setting_dispatch(*c.scanner, c.name, c.data, c.length));
    }
    static int export_device_log(const call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        if (!c.mgr.maintenance_login(c.handle)) return SCANNER_ERR_ACCESS_DENIED;
        return c.mgr.read_device_log(c.scanner, c.handle, c.data, c.length);
    }
    static int read_custom_gamma(const call& c) {
        return int(c.scanner->device_io_control(0x0C0DE120, c.data, c.length));
    }

    // Writing.

    static int login(const call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        if (c.length && *c.length < sizeof(scanner_login_record)) {
            *c.length = sizeof(scanner_login_record);
            return SCANNER_ERR_INSUFFICIENT_MEMORY;
        }
        if (c.handle && !c.scanner) return SCANNER_ERR_INVALID_PARAMETER;
        c.mgr.set_login(c.scanner, static_cast<const scanner_login_record*>(c.data));
        return c.scanner ? c.mgr.login_with_scanner(c.scanner, c.name, c.data) : 0;
    }
    static int logout(const call& c) {
        if (c.handle && !c.scanner) return SCANNER_ERR_INVALID_PARAMETER;
        c.mgr.clear_login(c.scanner);
        return c.scanner ? c.mgr.login_with_scanner(c.scanner, c.name, c.data) : 0;
    }
    static int delete_driver_log(const call& c) {
        if (!c.mgr.maintenance_login(c.handle)) return SCANNER_ERR_ACCESS_DENIED;
        DeleteLogFile(nullptr, k_log_app, k_log_module);
        return 0;
    }
    static int delete_device_log(const call& c) {
        if (!c.mgr.maintenance_login(c.handle)) return SCANNER_ERR_ACCESS_DENIED;
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    static int clear_roller_count(const call& c) {
        if (!c.mgr.maintenance_login(c.handle)) return SCANNER_ERR_ACCESS_DENIED;
        return int(c.scanner->device_io_control(0x0C0DE11A, c.data, c.length));
    }
    static int write_custom_gamma(const call& c) {
        return int(c.scanner->device_io_control(0x0C0DE121, c.data, c.length));
    }
    static int convert_image(const call& c) {
        return int(c.scanner->device_io_control(0x0C0DE125, c.data, c.length));
    }
    // The data holds the pointer to the conversion buffer; it is cleared after the release.
    static int free_buffer(const call& c) {
        void* buffer = c.data ? *static_cast<void**>(c.data) : nullptr;
        const int ret = int(c.scanner->device_io_control(0x0C0DE126, buffer, c.length));
        if (c.data) *static_cast<void**>(c.data) = nullptr;
        return ret;
    }
};

const lumo_scanner_mgr::parameter_handlers::table& lumo_scanner_mgr::parameter_handlers::readers() {
    using h = parameter_handlers;
    static const table names = [] {
        table t = {
            {"drv-ver", {false, &h::driver_version}},
            {"login", {false, &h::not_supported}},
            {"logout", {false, &h::not_supported}},
            {"trans-img-fmt", {false, &h::not_supported}},
            {"free-buf", {false, &h::not_supported}},
            {"drv-log", {false, &h::export_driver_log}},
            {"usb-imgs", {true, &h::image_count}},
            {"roller-life", {true, &h::roller_life}},
            {"devs-log", {true, &h::export_device_log}},
            {"custom-gamma", {true, &h::read_custom_gamma}},
        };
        for (const auto& c : k_contacts) t.emplace(c.name, entry{false, &h::contact});
        for (const char* n : k_device_info_names) t.emplace(n, entry{true, &h::device_information});
        return t;
    }();
    return names;
}

const lumo_scanner_mgr::parameter_handlers::table& lumo_scanner_mgr::parameter_handlers::writers() {
    using h = parameter_handlers;
    static const table names = [] {
        table t = {
            {"drv-ver", {false, &h::not_supported}},
            {"login", {false, &h::login}},
            {"logout", {false, &h::logout}},
            {"drv-log", {false, &h::delete_driver_log}},
            {"devs-log", {false, &h::delete_device_log}},
            {"roll-cnt", {true, &h::clear_roller_count}},
            {"custom-gamma", {true, &h::write_custom_gamma}},
            {"trans-img-fmt", {true, &h::convert_image}},
            {"free-buf", {true, &h::free_buffer}},
        };
        for (const auto& c : k_contacts) t.emplace(c.name, entry{false, &h::not_supported});
        return t;
    }();
    return names;
}

// ---------------------------------------------------------------------------------------------
// Reading

int lumo_scanner_mgr::get_parameter(scanner_handle handle, const char* name, void* data,
                                    unsigned* length, unsigned* option_index) {
    if (!length) return SCANNER_ERR_INVALID_PARAMETER;
    lumo_scanner* scanner = scanner_of(handle);
    if (is_option_id(name)) {
        if (!scanner) return SCANNER_ERR_INVALID_PARAMETER;
        unsigned n = *length;
        const int ret = int(scanner_get_option(*scanner, name, data, &n, option_index));
        *length = n;
        return ret;
    }
    const parameter_handlers::entry* e =
        parameter_handlers::find(parameter_handlers::readers(), name);
    const parameter_handlers::call c{*this, handle, scanner, name, data, length};
    if (e && !e->needs_scanner) return e->run(c);
    if (!scanner) return SCANNER_ERR_INVALID_PARAMETER;
    if (e) return e->run(c);
    return read_unknown_name(scanner, name, data, length, option_index);
}

int lumo_scanner_mgr::read_unknown_name(lumo_scanner* scanner, const char* name, void* data,
                                        unsigned* length, unsigned* option_index) {
    unsigned n = *length;
    int ret = int(scanner_get_option(*scanner, name, data, &n, option_index));
    if (ret != SCANNER_ERR_OUT_OF_RANGE) {
        *length = n;
        return ret;
    }
    control_read_record record{data, *length, *length};
    unsigned flags = 0;
    ret = control_option(scanner, name, 0, &record, &flags, 1000);
    *length = record.length;
    if (ret != 0) return ret;
    return result_from_flags(flags);
}

int lumo_scanner_mgr::read_device_log(lumo_scanner* scanner, scanner_handle handle, void* data,
                                      unsigned* length) {
    std::string destination;
    if (!path_text(data, *length, destination)) return SCANNER_ERR_INVALID_PARAMETER;
    if (scanner->get_pid() == qarn::devices::self_logging_product) {
        // This scanner writes its log itself; one that names a file of its own has it moved
        // into the destination like the others below.
        std::string path = destination;
        const int ret = int(scanner->get_device_log(path));
        if (ret != 0 || path == destination) return ret;
        return move_log(path, destination);
    }
    char temporary[300] = {};
    unsigned mode = 0;
    const int ret = control(handle, LUMO_IOCTL_DEVICE_LOG, temporary, &mode);
    if (ret != 0) return ret;
    return move_log(bounded_text(temporary, sizeof temporary), destination);
}

// ---------------------------------------------------------------------------------------------
// Writing

int lumo_scanner_mgr::set_parameter(scanner_handle handle, const char* name, void* data,
                                    unsigned* length) {
    lumo_scanner* scanner = scanner_of(handle);
    if (is_option_id(name)) {
        if (!scanner) return SCANNER_ERR_INVALID_PARAMETER;
        return int(scanner_setting_dispatch(*scanner, name, data, length));
    }
    const parameter_handlers::entry* e =
        parameter_handlers::find(parameter_handlers::writers(), name);
    const parameter_handlers::call c{*this, handle, scanner, name, data, length};
    if (e && !e->needs_scanner) return e->run(c);
    if (!scanner) return SCANNER_ERR_INVALID_PARAMETER;
    if (e) return e->run(c);
    return int(scanner_setting_dispatch(*scanner, name, data, length));
}

// ---------------------------------------------------------------------------------------------
// Control codes

int lumo_scanner_mgr::control(scanner_handle handle, unsigned code, void* data, unsigned* length) {
    if (code == LUMO_IOCTL_DEVICE_CHANGE) {
        if (!length || !data) return SCANNER_ERR_INVALID_PARAMETER;
        qarn::usb::usb_manager::instance()->on_device_change(*length,
                                                             static_cast<const char*>(data));
        return 0;
    }
    if (code == LUMO_IOCTL_NOTHING) return 0;
    if (code == LUMO_IOCTL_DEVICE_LOG && length && *length == 1) {
        // The driver's log folder; by contract the data holds 260 bytes.
        if (!data) return SCANNER_ERR_INVALID_PARAMETER;
        char folder[k_log_folder_size] = {};
        if (!GetLogFileDir(nullptr, k_log_app, folder, sizeof folder)) folder[0] = '\0';
        std::memcpy(data, folder, std::strlen(folder) + 1);
        return 0;
    }
    lumo_scanner* scanner = scanner_of(handle);
    if (!scanner) return SCANNER_ERR_INVALID_PARAMETER;
    return int(scanner->device_io_control(code, data, length));
}

}  // namespace qarn
