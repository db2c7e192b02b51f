/*
 * Turns a path into a shared object that holds an open library handle and its entry function. The
 * path is judged first, then opened, then searched for DS_Entry, and a failure at one of these
 * steps ends in null. Destruction closes the handle unless keep_loaded was called.
 */
#include "source_library.h"

#include <dlfcn.h>

#include "dsm_log.h"
#include "qarnbase_core/registry.h"

namespace qarn::twain {

std::shared_ptr<SourceLibrary> SourceLibrary::load(const std::string& path) {
    // Loading runs the source's code: one that another user may change or swap is not.
    const auto refused = [](const std::string& line) { dsm_log_warn("%s", line.c_str()); };
    switch (base::judge_path(path, "source", refused)) {
        case base::path_verdict::refused:
            return nullptr;
        case base::path_verdict::absent:
            dsm_log_warn("cannot load source '%s': it is gone", path.c_str());
            return nullptr;
        case base::path_verdict::usable:
            break;
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call; RTLD_LOCAL keeps
    // one source's symbols from resolving another's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        dsm_log_warn("cannot load source '%s': %s", path.c_str(), why ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<DsEntryProc>(dlsym(handle, "DS_Entry"));
    if (!entry) {
        dsm_log_warn("source '%s' has no DS_Entry", path.c_str());
        // No SourceLibrary owns the handle yet, so it is closed by hand.
        dlclose(handle);
        return nullptr;
    }
    return std::shared_ptr<SourceLibrary>(new SourceLibrary(path, handle, entry));
}

SourceLibrary::~SourceLibrary() {
    if (!keep_loaded_) dlclose(handle_);
}

}  // namespace qarn::twain
