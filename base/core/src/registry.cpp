#include "qarnbase_core/registry.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>

#include "qarnbase_core/ini_text.h"

namespace qarn::base {

namespace {

// Registry names are compared without regard to case, as the system it stands in for does;
// sections end at the first "]", keys and values are trimmed, ";" starts a comment line.
constexpr ini::dialect registry_format{
    4095, " \t\r\n", {";", ""}, ini::section_rule::to_first_bracket, ini::pair_rule::trimmed, "="};

// Links followed on one path before it counts as a loop, as the kernel does.
constexpr int max_links = 40;

bool ours(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

bool others_may_write(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::string joined(const std::vector<std::string>& names) {
    if (names.empty()) return "/";
    std::string path;
    for (const std::string& name : names) path += "/" + name;
    return path;
}

// The names of the path, in order; "" and "." dropped, ".." kept for the walk to apply.
void push_names(const std::string& path, std::deque<std::string>& pending) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        start = end + 1;
    }
    pending.insert(pending.begin(), names.begin(), names.end());
}

// A folder a name is looked up in on the way: root's or ours, and writable by nobody else
// unless sticky.
std::string folder_reason(const std::string& folder, const struct stat& st) {
    if (!ours(st.st_uid)) return "folder owned by another user: " + folder;
    if (others_may_write(st) && !(st.st_mode & S_ISVTX))
        return "folder writable by others: " + folder;
    return {};
}

// The path is judged as the kernel resolves it: every folder a name is looked up in, through
// every link, must be one where no other user may add, remove or exchange a name. Then the
// name resolves to the same file for as long as the caller holds it, and opening the path again
// after this check opens what was checked (there is no window for a swap). A sticky folder open
// to all (/tmp) counts on the way because there only an entry's owner (or the folder's, or
// root) may remove or rename it: the entry looked up in it must then be root's or ours, link or
// not, and a name missing there does not stay missing. The file reached is root's or ours and
// writable by nobody else, a folder too (a sticky one lets others add names the reader takes);
// a file's own folder is writable by nobody else, sticky or not, as a library's dependencies
// and a model's companions are looked up beside it.
std::string walk_reason(const std::string& path) {
    if (path.empty()) return "missing";
    std::deque<std::string> pending;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return "missing";
        push_names(cwd, pending);
    }
    std::deque<std::string> given;
    push_names(path, given);
    pending.insert(pending.end(), given.begin(), given.end());

    std::vector<std::string> names;  // the folders walked so far, below "/"
    std::vector<struct stat> folders;
    struct stat st {};
    if (::stat("/", &st) != 0) return "missing";
    folders.push_back(st);
    std::string on_the_way = folder_reason("/", st);  // the first fault above the end
    const auto fault = [&on_the_way](std::string why) {
        if (on_the_way.empty()) on_the_way = std::move(why);
    };
    int links = 0;
    bool file = false;
    while (!pending.empty()) {
        std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == "..") {
            if (!names.empty()) names.pop_back(), folders.pop_back();
            continue;
        }
        const struct stat above = folders.back();
        const std::string entry = joined(names) + (names.empty() ? "" : "/") + name;
        const bool shared = (above.st_mode & S_ISVTX) && others_may_write(above);
        // Missing counts only where no other user may make the name: then it stays missing.
        if (::lstat(entry.c_str(), &st) != 0) {
            if (!on_the_way.empty()) return on_the_way;
            return shared ? "missing in a shared folder: " + entry : "missing";
        }
        if (shared && !ours(st.st_uid) && (S_ISLNK(st.st_mode) || !pending.empty()))
            fault("owned by another user in a shared folder: " + entry);
        if (S_ISLNK(st.st_mode)) {
            if (++links > max_links) return on_the_way.empty() ? "too many links" : on_the_way;
            std::string target(PATH_MAX, '\0');
            const ssize_t length = ::readlink(entry.c_str(), target.data(), target.size());
            if (length <= 0 || std::size_t(length) >= target.size())
                return on_the_way.empty() ? "missing" : on_the_way;
            target.resize(std::size_t(length));
            if (target[0] == '/') names.clear(), folders.resize(1);
            push_names(target, pending);
            continue;
        }
        if (!S_ISDIR(st.st_mode) && !pending.empty())  // a file named as a folder
            return on_the_way.empty() ? "missing" : on_the_way;
        if (S_ISDIR(st.st_mode) && !pending.empty()) fault(folder_reason(entry, st));
        file = !S_ISDIR(st.st_mode);
        names.push_back(std::move(name));
        folders.push_back(st);
    }
    const struct stat& reached = folders.back();
    if (!ours(reached.st_uid)) return "owned by another user";
    if (others_may_write(reached)) return "writable by others";
    if (file) {
        const struct stat& holder = folders[folders.size() - 2];
        if (!ours(holder.st_uid)) return "folder owned by another user";
        if (others_may_write(holder)) return "folder writable by others";
    }
    return on_the_way;
}

}  // namespace

std::string distrust_reason(const std::string& path) { return walk_reason(path); }

path_verdict judge_path(const std::string& path, const char* what, const refusal_log& log,
                        std::string* why) {
    std::string reason = walk_reason(path);
    if (reason.empty()) return path_verdict::usable;
    // Said only where no other user may make the name: it stays missing, nothing is refused.
    if (reason == "missing") return path_verdict::absent;
    if (log)
        log((what && *what ? std::string(what) + " " : std::string()) + path +
            " not loaded: " + reason);
    if (why) *why = std::move(reason);
    return path_verdict::refused;
}

std::string data_distrust_reason(const std::string& folder, const std::vector<std::string>& files) {
    if (std::string reason = distrust_reason(folder); !reason.empty())
        return "folder " + folder + " " + reason;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : files) {
        if (std::string reason = distrust_reason(base + name); !reason.empty())
            return name + " " + reason;
    }
    return {};
}

std::string registry_file() {
    const char* path = std::getenv("QARN_REGISTRY");
    return path && *path ? path : "/etc/qarn/registry.ini";
}

std::optional<std::string> registry_value(std::string_view section, std::string_view key,
                                          std::string* why) {
    const std::string file = registry_file();
    const refusal_log said = [why](const std::string& line) {
        if (why) *why = line;
    };
    if (judge_path(file, "registry file", said) != path_verdict::usable) return std::nullopt;
    ini::document doc;
    if (ini::read_file(file.c_str(), registry_format, doc) != ini::read_result::ok)
        return std::nullopt;
    const ini::section* s = ini::find_section(doc, section, ini::match::ignore_ascii_case);
    if (!s) return std::nullopt;
    const std::string* value = ini::find_value(*s, key, ini::match::ignore_ascii_case);
    if (!value) return std::nullopt;
    return *value;
}

}  // namespace qarn::base
