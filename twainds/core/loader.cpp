#include "loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <qarn_twain/memory.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "debug_cfg.h"
#include "qarn_dialogkit/dialogkit.h"
#include "qarnbase_core/registry.h"
#include "qarnbase_core/user_folders.h"
#include "tables.h"

namespace qarn::twain {

namespace {

constexpr const char* k_access_layer = "libQarnSaneXY.so";
constexpr const char* k_log_service = "libQarnCommonLog.so";
// The registry stand-in's key of the product line and the 64-bit build's value.
constexpr const char* k_registry_key = "Software\\TERVANAScan";
constexpr const char* k_driver_path_value = "DriverPath64";
constexpr std::uint32_t k_caller_tag = 0x4E575400;
constexpr std::int32_t k_already_initialised = 3;

using enable_log_fn = void* (*)(const char*, const char*, const char*);
using disable_log_fn = int (*)(void*);
using info_log_fn = int (*)(void*, const char*, ...);
using from_default_language_fn = const char* (*)(const char*, bool*);

struct libraries {
    void* access = nullptr;
    sane::ds_exports::initialize initialize = nullptr;
    sane::ds_exports::open_scanner open_scanner = nullptr;
    sane::ds_exports::is_scanner_online is_scanner_online = nullptr;
    sane::ds_exports::uninitialize uninitialize = nullptr;
    // This module's initialize succeeded: it holds one of the access layer's counted users,
    // which its unload gives back (the sources of a process share the one layer).
    bool started = false;
    // The language pack the access layer shows its option values in (a library it links).
    from_default_language_fn from_default_language = nullptr;
    void* log = nullptr;
    enable_log_fn enable_log = nullptr;
    disable_log_fn disable_log = nullptr;
    info_log_fn info_log = nullptr;
    void* log_handle = nullptr;
};

// Log calls hold the lock shared for as long as they run, so the service is never freed under
// them; loading and unloading hold it alone but never while calling into the libraries.
struct loader_state {
    std::shared_mutex mutex;
    libraries libs;
    // Lines noted before the log service was there (the folder rules run before it loads).
    std::vector<std::string> pending_lines;
    // Open instances that use the libraries.
    int holders = 0;
};
// Made at first use, so that it outlives the module's unload work.
loader_state& loader() {
    static loader_state state;
    return state;
}

// The 16-byte start-up record of the access layer.
struct start_record {
    std::uint32_t caller_tag;
    std::uint32_t reserved[2];
    std::uint32_t code_page;
};
static_assert(sizeof(start_record) == 16, "the access layer's start record is 16 bytes");

std::string with_slash(std::string folder) {
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string real_path(const char* path) {
    char resolved[PATH_MAX];
    return path && realpath(path, resolved) ? std::string(resolved) : std::string();
}

void note(const std::string& line) {
    std::unique_lock<std::shared_mutex> lock(loader().mutex);
    if (loader().libs.info_log) {
        lock.unlock();
        ds_log_info("%s", line.c_str());
        return;
    }
    loader().pending_lines.push_back(line);
}

// Whether others than the owner (root or this user) may change the file or folder: such a
// file must not choose which code the host runs. A missing one chooses nothing.
bool writable_by_others(const std::string& path, std::string* why) {
    return base::judge_path(path, nullptr, nullptr, why) == base::path_verdict::refused;
}

// Judges the library there by the trust rule: a refusal's line goes to *refusal.
base::path_verdict judge_library(const std::string& path, std::string* refusal) {
    return base::judge_path(path, nullptr, [refusal](const std::string& line) { *refusal = line; });
}

bool bind_all(void* library, std::initializer_list<std::pair<const char*, void**>> symbols) {
    bool all = true;
    for (const auto& [name, slot] : symbols) {
        *slot = dlsym(library, name);
        all = all && *slot;
    }
    return all;
}

// The folder of the libraries the module was built with (its run path found the TWAIN kit
// there).
std::string libraries_folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&QarnTwain_MemAllocate), &info)) return {};
    return folder_of(real_path(info.dli_fname));
}

// A default-language option value as the access layer shows it: the text of the same string in
// the language the access layer was started with, through its own language pack. The text
// itself when no access layer is loaded or it has no pack (it then speaks the default language).
std::string in_access_language(const char* default_text) {
    if (!default_text) return {};
    std::shared_lock<std::shared_mutex> lock(loader().mutex);
    const char* shown = loader().libs.from_default_language
                            ? loader().libs.from_default_language(default_text, nullptr)
                            : nullptr;
    return shown ? shown : default_text;
}

}  // namespace

std::string host_executable() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

std::string host_name() {
    std::string host = host_executable();
    return host.substr(host.find_last_of('/') + 1);
}

std::string module_folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&module_folder), &info)) return {};
    return folder_of(real_path(info.dli_fname));
}

std::string driver_dir_lookup() {
    std::string host_folder = folder_of(host_executable());
    std::string local_txt = host_folder + "local.txt";
    if (!host_folder.empty() && cfg_int(local_txt, "config", "run-here", 0) == 1) {
        std::string why;
        if (writable_by_others(local_txt, &why) || writable_by_others(host_folder, &why))
            note("driver_dir_lookup: 'run-here' of " + local_txt + " ignored: " + why);
        else
            return host_folder;
    }
    std::string why;
    std::string folder = with_slash(base::registry_value(k_registry_key, k_driver_path_value, &why)
                                        .value_or("")
                                        .substr(0, 259));
    if (!why.empty()) note("driver_dir_lookup: " + why);
    // The access layer and the log service are loaded from the folder: when others may change
    // the folder or either file, it is not used.
    if (!folder.empty() &&
        (writable_by_others(folder, &why) || writable_by_others(folder + k_access_layer, &why) ||
         writable_by_others(folder + k_log_service, &why))) {
        note("driver_dir_lookup: DriverPath64 " + folder + " ignored: " + why);
        return {};
    }
    return folder;
}

std::uint32_t locale_code_page(const std::string& locale) {
    // "language[_territory][.codeset][@modifier]"
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "vi") return 1258;
    if (language != "zh") return 20127;
    const std::size_t underscore = locale.find('_');
    const std::string territory =
        underscore == std::string::npos
            ? std::string()
            : locale.substr(underscore + 1,
                            locale.find_first_of(".@", underscore) - underscore - 1);
    return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
}

std::uint32_t user_locale_code_page() {
    // The locale that chooses the language of messages, as the C library resolves it.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return locale_code_page(value);
    }
    return locale_code_page("C");
}

std::uint32_t interface_code_page() {
    std::optional<std::string> roaming = base::roaming_app_data_folder();
    std::optional<std::string> chosen;
    if (roaming) chosen = cfg_text(*roaming + "/TervanaScan/Cfg/config.ini", "global", "language");
    // No language chosen in our application (a TWAIN host of others on a machine where ours
    // never ran): the user's locale says which of the shipped languages to show.
    if (!chosen || chosen->empty()) return user_locale_code_page();
    const std::string language = chosen->substr(0, 255);
    if (language == "english") return 20127;
    if (language == "chinese-trad") return 950;
    if (language == "vietnam") return 1258;
    return 936;
}

bool load_sane_util_initialize() {
    std::string folder = driver_dir_lookup();
    if (folder.empty()) {
        folder = module_folder();
        if (base::judge_path(folder + k_access_layer, nullptr, nullptr) ==
            base::path_verdict::absent) {
            std::string built_with = libraries_folder();
            if (!built_with.empty()) folder = built_with;
        }
    }
    folder = with_slash(folder);
    std::string path = folder + k_access_layer;

    void* before = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    bool was_loaded = before != nullptr;
    if (before) dlclose(before);

    libraries libs;
    std::int32_t error = 0;
    std::string load_error;
    bool initialised = false;
    const base::path_verdict verdict = judge_library(path, &load_error);
    libs.access = verdict == base::path_verdict::usable
                      ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)
                      : nullptr;
    if (verdict == base::path_verdict::refused) {
        error = EACCES;
    } else if (verdict == base::path_verdict::absent) {
        load_error = "missing";
        error = ENOENT;
    } else if (!libs.access) {
        const char* text = dlerror();
        load_error = text ? text : "";
        error = ENOEXEC;
    } else if (!bind_all(libs.access,
                         {{"initialize", reinterpret_cast<void**>(&libs.initialize)},
                          {"open_scanner", reinterpret_cast<void**>(&libs.open_scanner)},
                          {"is_scanner_online", reinterpret_cast<void**>(&libs.is_scanner_online)},
                          {"uninitialize", reinterpret_cast<void**>(&libs.uninitialize)}})) {
        error = ENOSYS;
        load_error = "missing entry points";
    } else {
        start_record record{k_caller_tag, {0, 0}, interface_code_page()};
        error = libs.initialize(&record);
        initialised = error == 0;
        libs.started = initialised;
        // Searched among the libraries the access layer loaded: the pack it speaks, not a copy.
        libs.from_default_language =
            reinterpret_cast<from_default_language_fn>(dlsym(libs.access, "from_default_language"));
    }

    std::string log_path = folder + k_log_service;
    std::string log_refused;
    const bool log_usable = judge_library(log_path, &log_refused) == base::path_verdict::usable;
    if (!log_refused.empty()) note("load_sane_util: " + log_refused);
    libs.log = log_usable ? dlopen(log_path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (libs.log && bind_all(libs.log, {{"EnableLog", reinterpret_cast<void**>(&libs.enable_log)},
                                        {"DisableLog", reinterpret_cast<void**>(&libs.disable_log)},
                                        {"InfoLog", reinterpret_cast<void**>(&libs.info_log)}})) {
        libs.log_handle = libs.enable_log(nullptr, "TervanaScan", "twain");
    } else {
        libs.enable_log = nullptr, libs.disable_log = nullptr, libs.info_log = nullptr;
    }

    std::vector<std::string> pending;
    {
        std::unique_lock<std::shared_mutex> lock(loader().mutex);
        loader().libs = libs;
        pending.swap(loader().pending_lines);
    }
    ds_log_info("load_sane_util: %s = %d%s%s", path.c_str(), error, load_error.empty() ? "" : ": ",
                load_error.c_str());
    for (const std::string& line : pending) ds_log_info("%s", line.c_str());

    if (!initialised) {
        // Another source of the process started the layer only counts this one in; "already
        // initialised" comes from a start through the SANE calls that nobody ended.
        if (error == k_already_initialised && was_loaded && libs.uninitialize) {
            libs.uninitialize(nullptr);
            start_record record{k_caller_tag, {0, 0}, interface_code_page()};
            std::int32_t again = libs.initialize(&record);
            if (again == 0) {
                std::unique_lock<std::shared_mutex> lock(loader().mutex);
                loader().libs.started = true;
            }
            ds_log_info(
                "ReInitialized sane! maybe previous unload failed and we omit this error: %d. "
                "reinit error = %d",
                error, again);
        } else {
            ds_log_info("Load sane failed, error = %d, handle = %p", error, libs.access);
            char caption[64];
            std::snprintf(caption, sizeof caption, "Load scanner driver failed (%d):", error);
            ds_message_box(caption, path);
        }
    }
    // The option tables in the language the layer was just started with.
    if (load_sane_util_is_loaded()) translate_tables(&in_access_language);
    return load_sane_util_is_loaded();
}

bool load_sane_util_is_loaded() {
    std::shared_lock<std::shared_mutex> lock(loader().mutex);
    return loader().libs.initialize && loader().libs.open_scanner &&
           loader().libs.is_scanner_online && loader().libs.uninitialize;
}

void load_sane_util_unload() {
    libraries libs;
    {
        std::unique_lock<std::shared_mutex> lock(loader().mutex);
        libs = loader().libs;
        loader().libs = libraries();
        loader().pending_lines.clear();
        loader().holders = 0;
    }
    if (libs.disable_log && libs.log_handle) libs.disable_log(libs.log_handle);
    if (libs.log) dlclose(libs.log);
    if (libs.uninitialize && libs.started) libs.uninitialize(nullptr);
    if (libs.access) dlclose(libs.access);
}

void load_sane_util_hold() {
    std::unique_lock<std::shared_mutex> lock(loader().mutex);
    ++loader().holders;
}

void load_sane_util_let_go() {
    {
        std::unique_lock<std::shared_mutex> lock(loader().mutex);
        if (loader().holders > 0 && --loader().holders > 0) return;
    }
    load_sane_util_unload();
}

bool load_sane_util_held() {
    std::shared_lock<std::shared_mutex> lock(loader().mutex);
    return loader().holders > 0;
}

sane::ISaneInvoker* sane_open_scanner(std::uint32_t scanner_id, std::int32_t* error,
                                      bool show_message) {
    sane::ds_exports::open_scanner open = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(loader().mutex);
        open = loader().libs.open_scanner;
    }
    if (!open) return nullptr;
    sane::ISaneInvoker* invoker = nullptr;
    std::int32_t rc = open(scanner_id, &invoker, show_message);
    if (error) *error = rc;
    return invoker;
}

bool sane_is_scanner_online(std::uint32_t scanner_id) {
    sane::ds_exports::is_scanner_online online = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(loader().mutex);
        online = loader().libs.is_scanner_online;
    }
    return online && online(scanner_id) != 0;
}

void ds_log_info(const char* format, ...) {
    std::shared_lock<std::shared_mutex> lock(loader().mutex);
    if (!loader().libs.info_log) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    loader().libs.info_log(loader().libs.log_handle, "%s", text);
}

void ds_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> body(length > 0 ? static_cast<std::size_t>(length) + 1 : 1);
    std::vsnprintf(body.data(), body.size(), format, args);
    va_end(args);
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "[TWAIN]-%d.%ld ", static_cast<int>(getpid()),
                  static_cast<long>(syscall(SYS_gettid)));
    ds_log_info("%s%s", prefix, body.data());
}

void ds_message_box(const std::string& caption, const std::string& text, void* parent) {
    ds_log_info("message: %s %s", caption.c_str(), text.c_str());
    dialogkit::notice_box(static_cast<winmsg::window_handle>(parent), text, caption,
                          dialogkit::box_icon::none);
}

}  // namespace qarn::twain
