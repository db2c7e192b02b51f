#include "qarnbase_core/user_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "qarnbase_core/registry.h"

namespace qarn::base {

namespace {

std::optional<std::string> env_folder(const char* name) { return usable_folder(std::getenv(name)); }

// The first usable variable, else the given folder under the home folder.
std::optional<std::string> user_folder(std::initializer_list<const char*> variables,
                                       const char* under_home) {
    for (const char* variable : variables)
        if (auto folder = env_folder(variable)) return folder;
    if (auto home = home_folder()) return *home + "/" + under_home;
    return std::nullopt;
}

// A folder only this user can enter: a real folder (no link) owned by the user, closed to
// others when it was open, on a path no other user may change.
bool make_private_folder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
    return distrust_reason(folder).empty();
}

// The fresh folders this process made, removed when it ends. Kept in fixed storage and read
// at exit without a lock or an allocation: exit may come from any thread, from a signal
// handler's exit too, while another thread holds a lock or the allocator's.
struct fresh_folders {
    static constexpr int slots = 8;
    char paths[slots][PATH_MAX] = {};
    pid_t makers[slots] = {};  // a forked child's exit leaves its parent's folders
    std::atomic<int> count{0};
};

fresh_folders& made_folders() {
    static fresh_folders* folders = new fresh_folders;  // never freed: read at exit
    return *folders;
}

// Removes what the open folder holds, links as links, folders below to a bounded depth.
void empty_folder(int folder, int depth) {
    alignas(dirent64) char buffer[4096];
    for (bool removed = true; removed;) {
        removed = false;
        if (lseek(folder, 0, SEEK_SET) != 0) return;
        for (ssize_t n; (n = getdents64(folder, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
                if (unlinkat(folder, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                const int below =
                    depth < 16
                        ? openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                        : -1;
                if (below < 0) continue;
                empty_folder(below, depth + 1);
                close(below);
                if (unlinkat(folder, name, AT_REMOVEDIR) == 0) removed = true;
            }
        }
    }
}

// At the end of the process that made them.
void remove_fresh_folders() {
    fresh_folders& folders = made_folders();
    const int count = folders.count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (folders.makers[i] != getpid()) continue;
        const char* path = folders.paths[i];
        const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        struct stat info;
        const bool ours = fstat(folder, &info) == 0 && info.st_uid == geteuid();
        if (ours) empty_folder(folder, 0);
        close(folder);
        if (ours) rmdir(path);
    }
}

// Remembers a fresh folder for its removal at exit; false when there is no room left.
bool remember_fresh_folder(const std::string& path) {
    fresh_folders& folders = made_folders();
    const int count = folders.count.load(std::memory_order_relaxed);
    if (count == fresh_folders::slots || path.size() >= PATH_MAX) return false;
    if (count == 0 && std::atexit(remove_fresh_folders) != 0) return false;
    std::memcpy(folders.paths[count], path.c_str(), path.size() + 1);
    folders.makers[count] = getpid();
    folders.count.store(count + 1, std::memory_order_release);
    return true;
}

// The fresh folder of this process, made on the first fall-back and removed when the process
// ends.
std::optional<std::string> fresh_private_folder(const std::string& root) {
    static std::mutex making;
    static std::string made;
    std::lock_guard<std::mutex> lock(making);
    const std::string prefix = root + "/qarn-" + std::to_string(geteuid()) + "-";
    struct stat info;
    // Made again when gone, changed, or under another root ($TMPDIR changed).
    if (made.rfind(prefix, 0) != 0 || lstat(made.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        std::string pattern = prefix + "XXXXXX";
        if (!mkdtemp(pattern.data())) return std::nullopt;
        // One this process could not remember would be left behind: it is not used.
        if (!make_private_folder(pattern) || !remember_fresh_folder(pattern)) {
            rmdir(pattern.c_str());
            return std::nullopt;
        }
        made = pattern;
    }
    return made;
}

}  // namespace

std::optional<std::string> usable_folder(const char* text) {
    if (!text || text[0] != '/') return std::nullopt;
    std::string folder(text);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::optional<std::string> home_folder() {
    if (auto home = env_folder("HOME")) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return usable_folder(found->pw_dir);
}

std::optional<std::string> roaming_app_data_folder() {
    return user_folder({"XDG_CONFIG_HOME"}, ".config");
}

std::optional<std::string> local_app_data_folder() {
    return user_folder({"LOCALAPPDATA", "XDG_DATA_HOME"}, ".local/share");
}

std::optional<std::string> documents_folder() {
    return user_folder({"XDG_DOCUMENTS_DIR"}, "Documents");
}

std::optional<std::string> user_temp_folder(std::string* note) {
    const std::string root = env_folder("TMPDIR").value_or("/tmp");
    const std::string folder = root + "/qarn-" + std::to_string(geteuid());
    if (make_private_folder(folder)) return folder;
    std::optional<std::string> other;
    if (auto runtime = env_folder("XDG_RUNTIME_DIR");
        runtime && make_private_folder(*runtime + "/qarn"))
        other = *runtime + "/qarn";
    else
        other = fresh_private_folder(root);
    static std::atomic<bool> said{false};
    if (note && !said.exchange(true))
        *note = folder + " is not this user's private folder (another user or a link holds it): " +
                (other ? "using " + *other : "no temporary folder");
    return other;
}

}  // namespace qarn::base
