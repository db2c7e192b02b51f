// Libraries loaded at run time, by full path.
#include <dlfcn.h>

#include <cerrno>
#include <new>
#include <string>

#include "library_log.h"
#include "path_internal.h"
#include "qarnbase/path.h"
#include "qarnbase_core/registry.h"

struct LumoDllRecord {
    void* module = nullptr;
};

LumoUInt LumoBase_CreateDll(const char* path, LumoDll* dll) {
    if (!path || !*path || !dll) return LUMO_ERR_INVALID_ARG;
    const std::string file = qarn::base::system_path(path);
    // Only full paths: a bare name would be looked for along the system's library path. The
    // library's own folder is searched for its dependencies through its $ORIGIN run path.
    // Loading runs the library's code: one that another user may change or swap is refused.
    // A missing one is not there to load, and fails as any library that does not load.
    const auto refused = [](const std::string& line) {
        qarn::base::log_error("LumoBase_CreateDll: %s", line.c_str());
    };
    const qarn::base::path_verdict verdict = file[0] == '/'
                                                 ? qarn::base::judge_path(file, nullptr, refused)
                                                 : qarn::base::path_verdict::absent;
    if (verdict == qarn::base::path_verdict::refused) return LUMO_ERR_LOAD_LIBRARY;
    errno = ENOENT;
    void* module = verdict == qarn::base::path_verdict::usable
                       ? dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)
                       : nullptr;
    auto* record = module ? new (std::nothrow) LumoDllRecord : nullptr;
    if (!record) {
        unsigned error = module ? static_cast<unsigned>(ENOMEM) : static_cast<unsigned>(errno);
        if (module) dlclose(module);
        qarn::base::log_error("LumoBase_CreateDll: LoadLibraryExA fail, %s GetLastError=%u", path,
                              error);
        return LUMO_ERR_LOAD_LIBRARY;
    }
    record->module = module;
    *dll = record;
    return LUMO_OK;
}

LumoUInt LumoBase_GetDllProcAddress(LumoDll dll, const char* name, void** proc) {
    if (!dll || !name || !proc) return LUMO_ERR_INVALID_ARG;
    *proc = dll->module ? dlsym(dll->module, name) : nullptr;
    return *proc ? LUMO_OK : LUMO_ERR_FAIL;
}

LumoUInt LumoBase_DestroyDll(LumoDll dll) {
    if (!dll) return LUMO_ERR_INVALID_ARG;
    if (dll->module) dlclose(dll->module);
    delete dll;
    return LUMO_OK;
}
