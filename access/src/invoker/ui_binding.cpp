#include "invoker/ui_binding.h"

#include <dlfcn.h>

#include <cerrno>
#include <mutex>

#include "common/layer_log.h"
#include "qarnbase_core/registry.h"

namespace qarn::sane {

const char ui_library_file[] = "libQarnTwainUI.so";

namespace {

std::mutex& binding_lock() {
    static std::mutex m;
    return m;
}

template <typename F>
void bind_entry(void* module, const char* name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(module, name));
    if (!entry) QS_LOG(InfoLog, "settings library lacks '%s'", name);
}

void bind_entries(ui_library& lib) {
    void* m = lib.module;
    bind_entry(m, "choose_scanner", lib.choose_scanner);
    bind_entry(m, "apply_current_config", lib.apply_current_config);
    bind_entry(m, "show_setting_ui", lib.show_setting_ui);
    bind_entry(m, "show_progress_ui", lib.show_progress_ui);
    bind_entry(m, "show_messagebox_ui", lib.show_messagebox_ui);
    bind_entry(m, "close_ui", lib.close_ui);
    bind_entry(m, "twain_ui_free", lib.twain_ui_free);
    bind_entry(m, "apply_given_config", lib.apply_given_config);
    bind_entry(m, "get_config_content", lib.get_config_content);
    bind_entry(m, "pump_ui_message", lib.pump_ui_message);
    bind_entry(m, "abnormal_image", lib.abnormal_image);
    bind_entry(m, "get_ui_handle", lib.get_ui_handle);
}

void unbind_locked() {
    ui_library& lib = ui_lib();
    void* module = lib.module;
    lib = ui_library();
    if (module) dlclose(module);
}

}  // namespace

ui_library& ui_lib() {
    static ui_library lib;
    return lib;
}

int load_dll_in_own_folder(const std::string& path, void** module) {
    QS_LOG(DebugLog, "[TWAIN]Load: %s = %d", path.c_str(), 0);
    void* handle = nullptr;
    int error = 0;
    // Loading runs the library's code: one that another user may change or swap is not.
    const auto refused = [](const std::string& line) { QS_LOG(ErrorLog, "%s", line.c_str()); };
    if (path.empty() || path[0] != '/') {
        // A bare or relative name would be looked for along the system's library path.
        error = EINVAL;
    } else if (const qarn::base::path_verdict verdict =
                   qarn::base::judge_path(path, nullptr, refused);
               verdict != qarn::base::path_verdict::usable) {
        error = verdict == qarn::base::path_verdict::absent ? ENOENT : EACCES;
    } else {
        // Its own dependencies are found beside it through the library's $ORIGIN run path.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            QS_LOG(ErrorLog, "dlopen '%s': %s", path.c_str(), why ? why : "unknown error");
            error = ENOEXEC;
        }
    }
    if (!handle)
        QS_LOG(ErrorLog, "scanner load_dll: LoadLibraryExA fail, %s GetLastError=%u", path.c_str(),
               unsigned(error));
    QS_LOG(DebugLog, "[TWAIN]Load: %s = %d", path.c_str(), error);
    if (module) *module = handle;
    return error;
}

void bind_ui_library(const std::string& folder) {
    std::lock_guard<std::mutex> g(binding_lock());
    unbind_locked();
    std::string dir = folder.empty() ? module_folder() : folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string path = dir + ui_library_file;
    void* module = nullptr;
    int error = load_dll_in_own_folder(path, &module);
    if (!module) {
        QS_LOG(InfoLog, "Load %s failed, GetLastError: %d", path.c_str(), error);
        return;
    }
    ui_library& lib = ui_lib();
    lib.module = module;
    bind_entries(lib);
}

void unbind_ui_library() {
    std::lock_guard<std::mutex> g(binding_lock());
    unbind_locked();
}

}  // namespace qarn::sane
