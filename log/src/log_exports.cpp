// The exported calls of the log service. No exception leaves them.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QarnCommonLog.h"
#include "log_files.h"
#include "log_manager.h"
#include "log_paths.h"

using namespace qarn::commonlog;

namespace {

// Longest message of one line, without the terminator.
constexpr size_t kMessageBufferSize = 1024;

// Shared body of the six level calls: the text is formatted here, before the manager's lock is
// taken, so a slow format holds up no other thread. The caller owns args and must end it; it is
// spent after the one pass below.
int WriteFormatted(LumoLogHandle handle, spdlog::level::level_enum level, const char* format,
                   va_list args) {
    // A call without a format has no line to write.
    if (!format) return 0;
    char message[kMessageBufferSize] = {0};
    // Longer texts are cut, not refused: a 2000-character message keeps its first 1023 characters
    // and the terminator.
    std::vsnprintf(message, sizeof message, format, args);
    if (!handle) return 0;
    try {
        LogManager* manager = TheLogManager();
        // The manager is null once it has been destroyed at process exit, so a late call gets 0.
        // The handle is only compared with the open ones before use, so an unknown value also ends
        // in 0.
        return manager ? manager->WriteLine(handle, level, message) : 0;
    } catch (...) {
        return 0;
    }
}

// Shared by the calls that need a folder but no module. An empty root or application text means it
// could not be resolved; folder is then left untouched.
bool ResolveFolder(const char* rootDir, const char* appName, std::string* folder) {
    std::string root = LogGetRootDir(rootDir);
    std::string app = LogAppName(appName);
    if (root.empty() || app.empty()) return false;
    *folder = LogFolderPath(root, app);
    return true;
}

}  // namespace

// A variadic function cannot pass its "..." on, so every level call needs its own va_start and
// va_end pair around WriteFormatted, which takes the va_list.
#define QARNLOG_LEVEL_CALL(Name, level)                                   \
    QARNLOG_API int Name(LumoLogHandle handle, const char* format, ...) { \
        va_list args;                                                     \
        va_start(args, format);                                           \
        int result = WriteFormatted(handle, level, format, args);         \
        va_end(args);                                                     \
        return result;                                                    \
    }

QARNLOG_LEVEL_CALL(TraceLog, spdlog::level::trace)
QARNLOG_LEVEL_CALL(DebugLog, spdlog::level::debug)
QARNLOG_LEVEL_CALL(InfoLog, spdlog::level::info)
QARNLOG_LEVEL_CALL(WarnLog, spdlog::level::warn)
QARNLOG_LEVEL_CALL(ErrorLog, spdlog::level::err)
QARNLOG_LEVEL_CALL(CriticalLog, spdlog::level::critical)

QARNLOG_API LumoLogHandle EnableLog(const char* rootDir, const char* appName,
                                    const char* moduleName) {
    // Callers may be C code, which cannot handle a C++ exception, so a failed allocation, for
    // example, has to become a null handle here.
    try {
        LogManager* manager = TheLogManager();
        return manager ? manager->EnableLog(rootDir, appName, moduleName) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

QARNLOG_API int DisableLog(LumoLogHandle handle) {
    try {
        LogManager* manager = TheLogManager();
        // Also 0 when this thread is already inside a manager call; the handle then stays open.
        return manager ? manager->DisableLog(handle) : 0;
    } catch (...) {
        return 0;
    }
}

QARNLOG_API int GetLogFileDir(const char* rootDir, const char* appName, char* buffer,
                              unsigned int size) {
    if (!buffer || size == 0) return 0;
    try {
        std::string folder;
        if (!ResolveFolder(rootDir, appName, &folder)) return 0;
        // The terminator needs room too: a folder text of 30 bytes fits from size 31 on. Checking
        // before the copy keeps the buffer unchanged on failure.
        if (size < folder.size() + 1) return 0;
        std::memcpy(buffer, folder.c_str(), folder.size() + 1);
        return 1;
    } catch (...) {
        return 0;
    }
}

QARNLOG_API char** GetLogFileModuleList(const char* rootDir, const char* appName) {
    try {
        std::string folder;
        if (!ResolveFolder(rootDir, appName, &folder)) return nullptr;
        // Works on the folder directly, without the manager or its lock, so the list is a snapshot
        // that another thread's delete can outdate. A missing folder and one without log files
        // both give null.
        return LogMakeStringList(LogListModules(folder));
    } catch (...) {
        return nullptr;
    }
}

QARNLOG_API char** GetLogFileNameList(const char* rootDir, const char* appName,
                                      const char* moduleName) {
    try {
        std::string root, app, module;
        if (!LogResolveNames(rootDir, appName, moduleName, &root, &app, &module)) return nullptr;
        std::vector<std::string> files;
        // The order of this list is the order of the result: older lines lie in the backup, so it
        // comes first.
        for (const std::string& path :
             {LogBackupFilePath(root, app, module), LogCurrentFilePath(root, app, module)}) {
            if (access(path.c_str(), F_OK) == 0) files.push_back(path);
        }
        return LogMakeStringList(files);
    } catch (...) {
        return nullptr;
    }
}

// Needs no try block, as it only frees memory. The list must not be used or released again
// afterwards.
QARNLOG_API int ReleaseStringList(char** list) {
    if (!list) return 0;
    LogFreeStringList(list);
    return 1;
}

QARNLOG_API int DeleteLogFile(const char* rootDir, const char* appName, const char* moduleName) {
    try {
        LogManager* manager = TheLogManager();
        // The manager closes the module's loggers before removing the files and reopens them
        // afterwards. With neither file present the result is still 1.
        return manager ? manager->DeleteLogFile(rootDir, appName, moduleName) : 0;
    } catch (...) {
        return 0;
    }
}

QARNLOG_API int ExportLogFile(const char* rootDir, const char* appName, const char* moduleName,
                              const char* destFile) {
    try {
        LogManager* manager = TheLogManager();
        // A null or empty destFile gives 0. So does a destination that is the module's own backup
        // or current file.
        return manager ? manager->ExportLogFile(rootDir, appName, moduleName, destFile) : 0;
    } catch (...) {
        return 0;
    }
}
