// Folder and file names of the log service: the root folder, the program name, the name rule
// and the paths of a module's log files and of the settings file.
#ifndef QARNLOG_LOG_PATHS_H
#define QARNLOG_LOG_PATHS_H

#include <string>

namespace qarn::commonlog {

// Application name used when the caller gives none.
constexpr const char* kDefaultAppName = "VeyroScan";

// The caller's root text, or the local application-data folder when it is null, empty or only
// separators, with "\" turned into "/", runs of separators made one and a "/" at the end.
// Empty when no folder can be found.
std::string LogGetRootDir(const char* root);

// Base name of the running program without its extension; empty when it cannot be read.
std::string LogGetProcessName();

// The local application-data folder of the base library's special-folder rules:
// $LOCALAPPDATA, else $XDG_DATA_HOME, else ~/.local/share, each only when absolute and not the
// file-system root. Empty when none can be found.
std::string LogLocalAppDataDir();

// True when the text is non-empty and holds only ASCII letters and digits.
bool LogIsValidName(const char* name);

// Application name by the name rule: the default for null or empty, "" when invalid.
std::string LogAppName(const char* app);
// Module name by the name rule: "" when null, empty or invalid.
std::string LogModuleName(const char* module);

// root + app + "/log/" + program + "/".
std::string LogFolderPath(const std::string& root, const std::string& app);
// Log folder + module + ".log".
std::string LogCurrentFilePath(const std::string& root, const std::string& app,
                               const std::string& module);
// Log folder + module + ".1.log".
std::string LogBackupFilePath(const std::string& root, const std::string& app,
                              const std::string& module);
// root + app + "/config/log.ini".
std::string LogSettingsFilePath(const std::string& root, const std::string& app);

// Equal without regard to ASCII case.
bool LogPathsEqual(const std::string& a, const std::string& b);

}  // namespace qarn::commonlog

#endif
