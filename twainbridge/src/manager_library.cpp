// Which TWAIN manager library the bridge loads.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bridge.h"
#include "qarnbase_core/registry.h"

namespace qarn::twainbridge {
namespace {

// Where a conforming Linux manager installs itself.
const char* const kSystemManagers[] = {
    "/usr/local/lib/libtwaindsm.so",
    "/usr/lib/x86_64-linux-gnu/libtwaindsm.so",
    "/usr/lib/libtwaindsm.so",
    "/usr/lib64/libtwaindsm.so",
};

bool regular_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The named library, when it is an absolute path that only its owner (root or this user) may
// change, in a folder likewise: the manager runs in the caller's process. A missing one stays
// named, and fails to load as before.
std::string setting() {
    const std::string path = base::registry_value("TWAIN", "ManagerLibrary").value_or("");
    if (path.empty() || path[0] != '/') return std::string();
    const auto refused = [](const std::string& line) { log_warn("%s", line.c_str()); };
    if (base::judge_path(path, "ManagerLibrary", refused) == base::path_verdict::refused)
        return std::string();
    return path;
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
