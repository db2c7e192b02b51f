/*
 * Works out where sources may lie and collects the files found there. source_folders picks the
 * folder list from the first setting that yields one, and find_source_files walks those folders
 * through the recursive search. One set of file keys is shared by the whole walk, so overlapping
 * folders do not produce duplicates.
 */
#include "source_folders.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

#include "dsm_log.h"
#include "qarnbase_core/registry.h"

namespace qarn::twain {
namespace {

namespace fs = std::filesystem;

// Deeper trees than this are not searched: a sources folder holds one folder per source.
constexpr int kMaxDepth = 16;

std::string setting_folders() {
    std::string why;
    std::optional<std::string> value = base::registry_value("TWAIN", "SourceFolders", &why);
    if (!why.empty()) dsm_log_warn("%s", why.c_str());
    return value.value_or("");
}

// Sources are code the manager loads: a folder or file that others may change is skipped. A
// folder that is not there holds no source.
bool trusted(const fs::path& path, const char* what) {
    const auto refused = [](const std::string& line) { dsm_log_warn("%s", line.c_str()); };
    return base::judge_path(path.string(), what, refused) == base::path_verdict::usable;
}

// The folder "twain" beside the library holding this code (the build's lib/twain).
std::string folder_beside_library() {
    Dl_info info{};
    // Looking up this function's own address yields the file that contains it, wherever that was
    // installed.
    if (!dladdr(reinterpret_cast<void*>(&folder_beside_library), &info) || !info.dli_fname)
        return {};
    fs::path library(info.dli_fname);
    if (!library.has_parent_path()) return {};
    return (library.parent_path() / "twain").string();
}

using FileKey = std::pair<dev_t, ino_t>;

// Starts at depth 0. A folder at depth 16 is still read, but its subfolders are not.
void search(const fs::path& folder, int depth, std::set<FileKey>& seen,
            std::vector<std::string>& found) {
    if (!trusted(folder, "sources folder")) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        entries.push_back(it->path());
    }
    // Directory iteration has no fixed order; sorting keeps the listing, and with it the default
    // source, the same from run to run.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        struct stat st {};
        // lstat describes a link itself rather than its target, so a link matches neither branch
        // below.
        if (lstat(entry.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth < kMaxDepth) search(entry, depth + 1, seen, found);
        } else if (S_ISREG(st.st_mode) &&
                   entry.filename().string().find(".ds") != std::string::npos &&
                   trusted(entry, "source")) {
            // Device and inode identify the file whatever its path, so a second hard link is left
            // out too.
            if (seen.insert({st.st_dev, st.st_ino}).second) found.push_back(entry.string());
        }
    }
}

}  // namespace

std::vector<std::string> split_folder_list(const std::string& list) {
    std::vector<std::string> folders;
    size_t start = 0;
    // For "a::b" the pieces are "a", an empty one that is dropped, and "b"; start then becomes 5,
    // past the size of 4, and the loop ends.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::vector<std::string> source_folders() {
    if (const char* env = std::getenv("QARN_TWAIN_DS_PATH"); env && *env) {
        std::vector<std::string> folders = split_folder_list(env);
        // A value of colons alone gives no folder, so the search moves on to the registry setting.
        if (!folders.empty()) return folders;
    }
    std::vector<std::string> folders = split_folder_list(setting_folders());
    if (!folders.empty()) return folders;
    folders.push_back("/usr/local/lib/twain");
    if (std::string beside = folder_beside_library(); !beside.empty()) folders.push_back(beside);
    return folders;
}

std::vector<std::string> find_source_files(const std::vector<std::string>& folders) {
    std::set<FileKey> seen;
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        dsm_log_debug("searching sources folder '%s'", folder.c_str());
        search(folder, 0, seen, found);
    }
    return found;
}

}  // namespace qarn::twain
