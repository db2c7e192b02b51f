// Creating and deleting folders and files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "library_log.h"
#include "path_internal.h"
#include "qarnbase/path.h"

namespace {

bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates the folder and every missing parent; errno tells why it failed.
bool make_folders(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        errno = EINVAL;  // only full paths
        return false;
    }
    for (size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') continue;
        std::string prefix = path.substr(0, end);
        if (prefix.back() == '/') continue;
        if (mkdir(prefix.c_str(), 0777) == 0) continue;
        if (errno != EEXIST) return false;
        if (!is_folder(prefix)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

}  // namespace

LumoUInt LumoBase_CreateDir(const char* path) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    if (make_folders(qarn::base::system_path(path))) return LUMO_OK;
    qarn::base::log_error("LumoBase_CreateDir: SHCreateDirectoryExA fail, %s GetLastError=%u", path,
                          static_cast<unsigned>(errno));
    return LUMO_ERR_FILE_ACCESS;
}

LumoUInt LumoBase_DeleteDir(const char* path) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    return rmdir(qarn::base::system_path(path).c_str()) == 0 ? LUMO_OK : LUMO_ERR_FAIL;
}

LumoUInt LumoBase_DeleteFile(const char* path) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    return unlink(qarn::base::system_path(path).c_str()) == 0 ? LUMO_OK : LUMO_ERR_FAIL;
}
