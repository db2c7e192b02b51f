/*
 * Turns the caller's root, application and module texts into the paths of the log files and of the
 * settings file. LogGetRootDir makes the root end in one slash, so the path builders only join
 * texts; they check nothing and rely on a root and names that went through the functions above
 * them. An empty string is how a root or name reports failure, so it has to be tested before a
 * path is built from it.
 */
#include "log_paths.h"

#include <strings.h>
#include <unistd.h>

#include <climits>

#include "qarnbase_core/user_folders.h"

namespace qarn::commonlog {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool OnlySeparators(const char* text) {
    for (; *text; ++text)
        if (!IsSeparator(*text)) return false;
    return true;
}

}  // namespace

std::string LogLocalAppDataDir() {
    return qarn::base::local_app_data_folder().value_or(std::string());
}

std::string LogGetRootDir(const char* root) {
    // A root of the file-system root itself counts as none given: nothing is written there.
    std::string text = (root && !OnlySeparators(root)) ? std::string(root) : LogLocalAppDataDir();
    // Without this return the empty text would gain a slash below and become the file-system root.
    if (text.empty()) return text;
    std::string normalised;
    normalised.reserve(text.size() + 1);
    for (char c : text) {
        // A run of either separator becomes one slash: "/srv//logs" gives "/srv/logs" here and
        // "/srv/logs/" after the last step.
        if (IsSeparator(c)) {
            if (normalised.empty() || normalised.back() != '/') normalised.push_back('/');
        } else {
            normalised.push_back(c);
        }
    }
    if (normalised.empty() || normalised.back() != '/') normalised.push_back('/');
    return normalised;
}

namespace {

std::string ReadProcessName() {
    char path[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) return std::string();
    // readlink writes no terminating zero, so the length it returned must bound the text.
    std::string name(path, static_cast<size_t>(length));
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The folders are cut off first, so a dot in a folder name is not taken for the extension.
    // Only the last extension goes: "scan.v2.bin" becomes "scan.v2".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

// The running program never changes, so its name is read once.
std::string LogGetProcessName() {
    // A failed read is kept as well: the empty name then stays for the life of the process.
    static const std::string name = ReadProcessName();
    return name;
}

bool LogIsValidName(const char* name) {
    if (!name || !*name) return false;
    // Dots, slashes and blanks fail, so a valid name is one plain path component and the first dot
    // in a log file's name ends the module.
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

std::string LogAppName(const char* app) {
    if (!app || !*app) return kDefaultAppName;
    return LogIsValidName(app) ? std::string(app) : std::string();
}

std::string LogModuleName(const char* module) {
    return LogIsValidName(module) ? std::string(module) : std::string();
}

std::string LogFolderPath(const std::string& root, const std::string& app) {
    return root + app + "/log/" + LogGetProcessName() + "/";
}

std::string LogCurrentFilePath(const std::string& root, const std::string& app,
                               const std::string& module) {
    return LogFolderPath(root, app) + module + ".log";
}

std::string LogBackupFilePath(const std::string& root, const std::string& app,
                              const std::string& module) {
    return LogFolderPath(root, app) + module + ".1.log";
}

std::string LogSettingsFilePath(const std::string& root, const std::string& app) {
    return root + app + "/config/log.ini";
}

bool LogPathsEqual(const std::string& a, const std::string& b) {
    // Comparing the sizes first keeps a path from matching a longer one that begins with it.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace qarn::commonlog
