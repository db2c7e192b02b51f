// Building a logger for one log file from log.ini: a rotating file sink with one backup and a
// console sink on standard output, each with its own level and line layout.
#ifndef QARNLOG_LOG_LOGGER_H
#define QARNLOG_LOG_LOGGER_H

#include <spdlog/logger.h>

#include <cstddef>
#include <memory>
#include <string>

namespace qarn::commonlog {

// The values of log.ini after defaults and limits.
struct LogSettings {
    int consoleLevel = 6;
    int fileLevel = 2;
    size_t maxSizeBytes = 10240u * 1024u;
    bool consoleTime = true;
    bool consoleProcThread = true;
    bool consoleModule = true;
    bool consoleLevelLetter = true;
    bool fileTime = true;
    bool fileProcThread = true;
    bool fileModule = false;
    bool fileLevelLetter = true;
};

// Reads the eleven settings from the file (missing file or keys: the defaults).
LogSettings LogReadSettings(const std::string& settingsPath);

// The line pattern of the console (fileLayout false) or the file sink.
std::string LogLinePattern(bool fileLayout, bool time, bool procThread, bool module, bool level);

// Builds a new logger for the module's current file. When the file sink cannot be built the
// logger writes to the console alone and the three texts are emptied.
std::shared_ptr<spdlog::logger> LogBuildLogger(std::string& root, std::string& app,
                                               std::string& module);

// Whether another open file description holds the file's write lock (".<file name>.lock"
// beside it, which only this user may open), as the writer of a running logger does.
bool LogFileIsHeld(const std::string& path);

}  // namespace qarn::commonlog

#endif
