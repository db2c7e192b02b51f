#include "source_library.h"

#include <dlfcn.h>

#include "dsm_log.h"
#include "qarnbase_core/registry.h"

namespace qarn::twain {

std::shared_ptr<SourceLibrary> SourceLibrary::load(const std::string& path) {
    // Loading runs the source's code: one that another user may change or swap is not.
    if (const std::string why = base::code_distrust_reason(path); !why.empty()) {
        dsm_log_warn("source '%s' not loaded: %s", path.c_str(), why.c_str());
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        dsm_log_warn("cannot load source '%s': %s", path.c_str(), why ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<DsEntryProc>(dlsym(handle, "DS_Entry"));
    if (!entry) {
        dsm_log_warn("source '%s' has no DS_Entry", path.c_str());
        dlclose(handle);
        return nullptr;
    }
    return std::shared_ptr<SourceLibrary>(new SourceLibrary(path, handle, entry));
}

SourceLibrary::~SourceLibrary() {
    if (!keep_loaded_) dlclose(handle_);
}

}  // namespace qarn::twain
