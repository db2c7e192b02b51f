#include "log_logger.h"

#include <fcntl.h>
#include <spdlog/details/os.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "log_ini.h"
#include "log_paths.h"
#include "qarnbase_core/file_rewrite.h"

namespace qarn::commonlog {

namespace {

constexpr int kOpenTries = 5;
constexpr auto kOpenInterval = std::chrono::milliseconds(10);
constexpr const char* kLineEnd = "\r\n";

int LevelOrDefault(int32_t value, int defaultValue) {
    return (value >= 0 && value <= 6) ? static_cast<int>(value) : defaultValue;
}

// The lock of a log file: ".<file name>.lock" beside it, 0600 and this user's. The log file
// itself is readable by others, who could hold a lock taken on it; none can open this one.
std::string LockFilePath(const std::string& logFile) {
    const size_t slash = logFile.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    return logFile.substr(0, name) + "." + logFile.substr(name) + ".lock";
}

// The lock a writer holds for as long as its file sink lives, through every rotation.
struct HeldLock {
    int fd = -1;
    ~HeldLock() {
        if (fd >= 0) close(fd);  // closing releases the lock
    }
};

// The current file stays locked against other writers while it is open: a second process
// writing the same module's file cannot take the lock and falls back to the console. The
// descriptors are not handed to child programs, which would otherwise keep the lock.
void LockOpenedFile(HeldLock& lock, const spdlog::filename_t& name, std::FILE* file) {
    int fd = fileno(file);
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    if (lock.fd >= 0) return;  // a reopening after rotation
    const int lockFd = qarn::base::open_own_lock_file(LockFilePath(name));
    if (lockFd < 0) spdlog::throw_spdlog_ex("Log file " + name + " has no lock of ours", errno);
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kOpenInterval);
        if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
            lock.fd = lockFd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
    }
    const int error = errno;
    close(lockFd);
    spdlog::throw_spdlog_ex("Log file " + name + " is held by another writer", error);
}

std::unique_ptr<spdlog::formatter> MakeFormatter(const std::string& pattern) {
    return std::make_unique<spdlog::pattern_formatter>(pattern, spdlog::pattern_time_type::local,
                                                       kLineEnd);
}

}  // namespace

LogSettings LogReadSettings(const std::string& path) {
    LogSettings s;
    s.consoleLevel = LevelOrDefault(LogIniGetLong("console", "logLevel", 6, path), 6);
    s.fileLevel = LevelOrDefault(LogIniGetLong("file", "logLevel", 2, path), 2);
    int32_t maxSize = LogIniGetLong("file", "maxSize", 10240, path);
    if (maxSize < 1) maxSize = 10240;
    s.maxSizeBytes = static_cast<size_t>(maxSize) * 1024u;
    s.consoleTime = LogIniGetBool("console", "showTime", 1, path) != 0;
    s.consoleProcThread = LogIniGetBool("console", "showProcThreadId", 1, path) != 0;
    s.consoleModule = LogIniGetBool("console", "showModuleName", 1, path) != 0;
    s.consoleLevelLetter = LogIniGetBool("console", "showLevel", 1, path) != 0;
    s.fileTime = LogIniGetBool("file", "showTime", 1, path) != 0;
    s.fileProcThread = LogIniGetBool("file", "showProcThreadId", 1, path) != 0;
    s.fileModule = LogIniGetBool("file", "showModuleName", 0, path) != 0;
    s.fileLevelLetter = LogIniGetBool("file", "showLevel", 1, path) != 0;
    return s;
}

std::string LogLinePattern(bool fileLayout, bool time, bool procThread, bool module, bool level) {
    std::string pattern;
    if (time) pattern += fileLayout ? "[%Y-%m-%d %H:%M:%S.%e] " : "[%H:%M:%S.%e] ";
    if (procThread) pattern += "[%5P:%5t] ";
    if (module) pattern += "[%8!n] ";
    if (level) pattern += "[%L] ";
    pattern += "%v";
    return pattern;
}

std::shared_ptr<spdlog::logger> LogBuildLogger(std::string& root, std::string& app,
                                               std::string& module) {
    LogSettings settings = LogReadSettings(LogSettingsFilePath(root, app));

    std::shared_ptr<spdlog::sinks::sink> console(new spdlog::sinks::stdout_sink_st());
    console->set_level(static_cast<spdlog::level::level_enum>(settings.consoleLevel));
    console->set_formatter(
        MakeFormatter(LogLinePattern(false, settings.consoleTime, settings.consoleProcThread,
                                     settings.consoleModule, settings.consoleLevelLetter)));

    std::string folder = LogFolderPath(root, app);
    std::string current = LogCurrentFilePath(root, app, module);
    spdlog::details::os::create_dir(folder);

    std::shared_ptr<spdlog::sinks::sink> file;
    try {
        spdlog::file_event_handlers handlers;
        std::shared_ptr<HeldLock> lock(new HeldLock);
        handlers.after_open = [lock](const spdlog::filename_t& name, std::FILE* opened) {
            LockOpenedFile(*lock, name, opened);
        };
        file.reset(new spdlog::sinks::rotating_file_sink_st(current, settings.maxSizeBytes, 1,
                                                            false, handlers));
        file->set_level(static_cast<spdlog::level::level_enum>(settings.fileLevel));
        file->set_formatter(
            MakeFormatter(LogLinePattern(true, settings.fileTime, settings.fileProcThread,
                                         settings.fileModule, settings.fileLevelLetter)));
    } catch (const std::exception&) {
        file.reset();
    }

    // Objects are made with new rather than make_shared: make_shared leaves a unique symbol in
    // the library that would keep it from ever being unloaded.
    std::shared_ptr<spdlog::logger> logger;
    if (file) {
        logger.reset(new spdlog::logger(module, spdlog::sinks_init_list{file, console}));
    } else {
        logger.reset(new spdlog::logger(module, console));
        root.clear();
        app.clear();
        module.clear();
    }
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    return logger;
}

bool LogFileIsHeld(const std::string& path) {
    int fd = open(LockFilePath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

}  // namespace qarn::commonlog
