#include "api/util/plugin_library.h"

#include <dlfcn.h>
#include <link.h>

#include <vector>

#include "qarnbase_core/registry.h"

namespace qarn {

namespace {

// The object that holds this code: one of the driver's libraries, or the program its objects are
// linked into.
void* own_object() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&own_object), &info) && info.dli_fname) {
        if (void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD)) return self;
    }
    return dlopen(nullptr, RTLD_LAZY);
}

// The folders the loader searches for that object's libraries, in its order: LD_LIBRARY_PATH,
// the object's run path with $ORIGIN expanded, the system's folders. A loader that tells the
// caller by the return address would otherwise search the run path of whoever wraps dlopen (a
// preloaded library, a sanitizer's runtime), not ours.
std::vector<std::string> own_search_folders() {
    std::vector<std::string> folders;
    void* self = own_object();
    if (!self) return folders;
    Dl_serinfo size{};
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
        std::vector<Dl_serinfo> storage((size.dls_size + sizeof(Dl_serinfo) - 1) /
                                        sizeof(Dl_serinfo));
        Dl_serinfo* info = storage.data();
        if (dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 &&
            dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i)
                if (info->dls_serpath[i].dls_name && *info->dls_serpath[i].dls_name)
                    folders.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    dlclose(self);
    return folders;
}

}  // namespace

plugin_library::plugin_library(const char* file) {
    for (const std::string& folder : own_search_folders()) {
        const std::string path = folder + "/" + file;
        // Loading runs the library's code: one that another user may change or swap is not.
        const auto refused = [this](const std::string& line) { error_ = line; };
        const base::path_verdict verdict = base::judge_path(path, nullptr, refused);
        if (verdict == base::path_verdict::absent) continue;
        if (verdict == base::path_verdict::refused) return;
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) return;
        const char* why = dlerror();
        error_ = why ? why : "unknown error";
        return;
    }
    // Not in those folders: the system's library cache.
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "unknown error";
    }
}

void* plugin_library::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace qarn
