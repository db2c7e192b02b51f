/*
 * Derives module names from the file names in a log folder and builds the string arrays handed to
 * callers. LogListModules skips subfolders and passes the other names through LogModuleOfFileName,
 * where an empty result means no log file. The arrays end in a null pointer, which
 * LogFreeStringList needs to find their end.
 */
#include "log_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qarn::commonlog {

namespace {

// The part before the suffix when the suffix's first occurrence ends the name.
bool CutSuffix(const std::string& name, const char* suffix, std::string* stem) {
    size_t length = std::strlen(suffix);
    // For ".log", "app.log.log" is refused: the first match is at 3, and 3 + 4 is not 11. The lock
    // file ".app.log.lock" fails likewise.
    size_t at = name.find(suffix);
    if (at == std::string::npos || at + length != name.size()) return false;
    *stem = name.substr(0, at);
    return true;
}

// Some file systems report no entry type, and a link must be followed, so both need stat. The
// folder text must end with "/".
bool IsFolder(const std::string& folder, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat info;
    std::string path = folder + entry->d_name;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string LogModuleOfFileName(const std::string& fileName) {
    std::string module;
    // The longer suffix goes first; ".log" alone would turn "app.1.log" into module "app.1".
    if (CutSuffix(fileName, ".1.log", &module)) return module;
    if (CutSuffix(fileName, ".log", &module)) return module;
    return std::string();
}

std::vector<std::string> LogListModules(const std::string& folder) {
    std::vector<std::string> modules;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return modules;
    while (dirent* entry = readdir(dir)) {
        if (IsFolder(folder, entry)) continue;
        std::string module = LogModuleOfFileName(entry->d_name);
        if (module.empty()) continue;
        if (std::find(modules.begin(), modules.end(), module) != modules.end()) continue;
        modules.push_back(module);
    }
    closedir(dir);
    return modules;
}

char** LogMakeStringList(const std::vector<std::string>& texts) {
    if (texts.empty()) return nullptr;
    // Zeroed memory keeps the list terminated after each copy, so a half-filled one can be freed.
    char** list = static_cast<char**>(std::calloc(texts.size() + 1, sizeof(char*)));
    if (!list) return nullptr;
    for (size_t i = 0; i < texts.size(); ++i) {
        list[i] = strdup(texts[i].c_str());
        if (!list[i]) {
            LogFreeStringList(list);
            return nullptr;
        }
    }
    return list;
}

void LogFreeStringList(char** list) {
    if (!list) return;
    for (char** p = list; *p; ++p) std::free(*p);
    std::free(list);
}

}  // namespace qarn::commonlog
