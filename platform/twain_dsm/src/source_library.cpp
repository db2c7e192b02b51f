#include "source_library.h"

#include <dlfcn.h>

#include "dsm_log.h"

namespace qarn::twain {

std::shared_ptr<SourceLibrary> SourceLibrary::load(const std::string& path) {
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
