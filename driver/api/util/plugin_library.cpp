#include "api/util/plugin_library.h"

#include <dlfcn.h>

namespace qarn {

plugin_library::plugin_library(const char* file) {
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
