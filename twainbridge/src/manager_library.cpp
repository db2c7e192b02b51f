// Which TWAIN manager library the bridge loads.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bridge.h"
#include "qarnbase/profile.h"

namespace qarn::twainbridge {
namespace {

// Where a conforming Linux manager installs itself.
const char* const kSystemManagers[] = {
    "/usr/local/lib/libtwaindsm.so",
    "/usr/lib/x86_64-linux-gnu/libtwaindsm.so",
    "/usr/lib/libtwaindsm.so",
    "/usr/lib64/libtwaindsm.so",
};

std::string registry_file() {
    const char* path = std::getenv("QARN_REGISTRY");
    return path && *path ? path : "/etc/qarn/registry.ini";
}

// A file that names code to load counts only when nobody but its owner (root or this user)
// may change it.
bool trusted_file(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_uid != 0 && st.st_uid != getuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool regular_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string setting() {
    const std::string file = registry_file();
    if (!trusted_file(file)) return {};
    char value[4096] = {};
    LumoBase_GetProfileString(file.c_str(), "TWAIN", "ManagerLibrary", "", value, sizeof value);
    std::string path = value;
    return !path.empty() && path[0] == '/' ? path : std::string();
}

std::string ours_beside_this_library() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ours_beside_this_library), &info) || !info.dli_fname)
        return {};
    std::string self = info.dli_fname;
    const std::size_t slash = self.find_last_of('/');
    if (slash == std::string::npos) return {};
    return self.substr(0, slash + 1) + "libQarnTwainDsm.so";
}

}  // namespace

std::string manager_library_path() {
    if (std::string named = setting(); !named.empty()) return named;
    for (const char* system : kSystemManagers)
        if (regular_file(system)) return system;
    return ours_beside_this_library();
}

}  // namespace qarn::twainbridge
