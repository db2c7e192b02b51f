#include "log_manager.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "log_logger.h"
#include "log_paths.h"

namespace qarn::commonlog {

namespace {

constexpr size_t kCopyBlockSize = 2048;

bool HasAllTexts(const LogHandleRecord& record) {
    return !record.root.empty() && !record.app.empty() && !record.module.empty();
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A log file that another writer holds open cannot be removed, as with a file opened with
// other writers denied.
bool RemoveLogFile(const std::string& path) {
    if (LogFileIsHeld(path)) return false;
    return unlink(path.c_str()) == 0;
}

// Appends the whole file to the destination; false when it cannot be opened. Write errors
// on the destination are not reported.
bool AppendFileTo(const std::string& path, std::FILE* destination) {
    std::FILE* source = std::fopen(path.c_str(), "rb");
    if (!source) return false;
    char block[kCopyBlockSize];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, source)) > 0) {
        (void)std::fwrite(block, 1, count, destination);
    }
    std::fclose(source);
    return true;
}

bool SameFile(const char* a, const std::string& b) {
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Creates or empties the destination with other writers denied; null when that fails.
std::FILE* OpenExportDestination(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

}  // namespace

namespace {

// Set while the manager exists. A library whose own unload runs after the log service's at
// process exit then gets 0 from its last calls instead of touching a destroyed list.
bool g_managerAlive = false;

struct LogManagerInstance {
    LogManagerInstance() { g_managerAlive = true; }
    ~LogManagerInstance() { g_managerAlive = false; }
    LogManager manager;
};

// Made when the library loads, before the objects of the libraries that log through it: exit
// destroys the newest first, and their unload work logs while it stops their threads.
LogManagerInstance g_instance;

}  // namespace

LogManager* TheLogManager() { return g_managerAlive ? &g_instance.manager : nullptr; }

bool LogResolveNames(const char* root, const char* app, const char* module, std::string* rootOut,
                     std::string* appOut, std::string* moduleOut) {
    *rootOut = LogGetRootDir(root);
    *appOut = LogAppName(app);
    *moduleOut = LogModuleName(module);
    return !rootOut->empty() && !appOut->empty() && !moduleOut->empty();
}

namespace {

constexpr uint32_t kLockWaiters = 0x80000000u;

}  // namespace

void (*g_lockTestHook)(int point) = nullptr;

namespace {

uint32_t ThisThread() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

void WaitWhile(std::atomic<uint32_t>& word, uint32_t value) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
            nullptr, 0);
}

void WakeOne(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
}

}  // namespace

LogManager::Hold::Hold(LogManager& manager) {
    const uint32_t self = ThisThread();
    uint32_t seen = 0;
    if (!manager.lock_.compare_exchange_strong(seen, self, std::memory_order_acquire)) {
        for (;;) {
            if ((seen & ~kLockWaiters) == self) return;
            // Marked as waited for before the wait, so that the holder's leaving wakes it.
            if (seen != 0 && !(seen & kLockWaiters) &&
                !manager.lock_.compare_exchange_strong(seen, seen | kLockWaiters,
                                                       std::memory_order_relaxed))
                continue;
            if (seen != 0) WaitWhile(manager.lock_, seen | kLockWaiters);
            // Taken with the mark kept: other threads may wait still.
            seen = 0;
            if (manager.lock_.compare_exchange_strong(seen, self | kLockWaiters,
                                                      std::memory_order_acquire))
                break;
        }
    }
    if (g_lockTestHook) g_lockTestHook(kLockTaken);
    manager_ = &manager;
    manager.AdoptWaitingHandles();
}

LogManager::Hold::~Hold() {
    if (!manager_) return;
    if (g_lockTestHook) g_lockTestHook(kLockLeaving);
    if (manager_->lock_.exchange(0, std::memory_order_release) & kLockWaiters)
        WakeOne(manager_->lock_);
}

LogManager::~LogManager() {
    LogHandleRecord* record = waiting_.exchange(nullptr);
    while (record) {
        LogHandleRecord* next = record->nextWaiting;
        delete record;
        record = next;
    }
}

void LogManager::AdoptWaitingHandles() {
    LogHandleRecord* record = waiting_.exchange(nullptr, std::memory_order_acquire);
    // Newest first on the stack; the list keeps them in their order of opening.
    std::list<std::unique_ptr<LogHandleRecord>> adopted;
    while (record) {
        LogHandleRecord* next = record->nextWaiting;
        record->nextWaiting = nullptr;
        adopted.emplace_front(record);
        record = next;
    }
    for (auto& r : adopted) r->logger = LogCreateLogger(r->root, r->app, r->module);
    handles_.splice(handles_.end(), adopted);
}

LogHandleRecord* LogManager::Find(void* handle) {
    for (auto& record : handles_) {
        if (record.get() == handle) return record.get();
    }
    return nullptr;
}

std::shared_ptr<spdlog::logger> LogManager::LogCreateLogger(std::string& root, std::string& app,
                                                            std::string& module) {
    std::string path = LogCurrentFilePath(root, app, module);
    for (auto& record : handles_) {
        if (!HasAllTexts(*record) || !record->logger) continue;
        if (LogPathsEqual(LogCurrentFilePath(record->root, record->app, record->module), path)) {
            return record->logger;
        }
    }
    return LogBuildLogger(root, app, module);
}

void* LogManager::EnableLog(const char* root, const char* app, const char* module) {
    auto record = std::make_unique<LogHandleRecord>();
    if (!LogResolveNames(root, app, module, &record->root, &record->app, &record->module)) {
        return nullptr;
    }
    Hold hold(*this);
    if (!hold.taken()) {
        // Asked while this thread holds the lock (a handler's call inside another): the handle
        // is the caller's now and opens its file at the next call that takes the lock.
        LogHandleRecord* waiting = record.release();
        waiting->nextWaiting = waiting_.load(std::memory_order_relaxed);
        while (!waiting_.compare_exchange_weak(waiting->nextWaiting, waiting,
                                               std::memory_order_release)) {
        }
        return waiting;
    }
    record->logger = LogCreateLogger(record->root, record->app, record->module);
    handles_.push_back(std::move(record));
    return handles_.back().get();
}

int LogManager::DisableLog(void* handle) {
    if (!handle) return 0;
    Hold hold(*this);
    if (!hold.taken()) return 0;
    for (auto it = handles_.begin(); it != handles_.end(); ++it) {
        if (it->get() == handle) {
            handles_.erase(it);
            return 1;
        }
    }
    return 0;
}

int LogManager::WriteLine(void* handle, spdlog::level::level_enum level, const char* message) {
    if (!handle) return 0;
    Hold hold(*this);
    if (!hold.taken()) return 0;
    LogHandleRecord* record = Find(handle);
    if (!record) return 0;
    if (record->logger) record->logger->log(level, spdlog::string_view_t(message));
    return 1;
}

void LogManager::LogCloseLoggers(const std::string& currentFile) {
    for (auto& record : handles_) {
        if (!HasAllTexts(*record)) continue;
        if (LogPathsEqual(LogCurrentFilePath(record->root, record->app, record->module),
                          currentFile)) {
            record->logger.reset();
        }
    }
}

void LogManager::LogReopenLoggers(const std::string& currentFile) {
    for (auto& record : handles_) {
        if (!HasAllTexts(*record) || record->logger) continue;
        if (LogPathsEqual(LogCurrentFilePath(record->root, record->app, record->module),
                          currentFile)) {
            record->logger = LogCreateLogger(record->root, record->app, record->module);
        }
    }
}

int LogManager::DeleteLogFile(const char* root, const char* app, const char* module) {
    std::string rootDir, appName, moduleName;
    if (!LogResolveNames(root, app, module, &rootDir, &appName, &moduleName)) return 0;
    std::string current = LogCurrentFilePath(rootDir, appName, moduleName);
    std::string backup = LogBackupFilePath(rootDir, appName, moduleName);

    Hold hold(*this);
    if (!hold.taken()) return 0;
    LogCloseLoggers(current);
    int result = 1;
    if (FileExists(backup) && !RemoveLogFile(backup)) result = 0;
    if (result == 1 && FileExists(current)) result = RemoveLogFile(current) ? 1 : 0;
    LogReopenLoggers(current);
    return result;
}

int LogManager::ExportLogFile(const char* root, const char* app, const char* module,
                              const char* destination) {
    std::string rootDir, appName, moduleName;
    if (!LogResolveNames(root, app, module, &rootDir, &appName, &moduleName)) return 0;
    if (!destination || !*destination) return 0;
    std::string current = LogCurrentFilePath(rootDir, appName, moduleName);
    std::string backup = LogBackupFilePath(rootDir, appName, moduleName);

    // Emptying one of the module's own files as the destination would lose its lines.
    if (SameFile(destination, current) || SameFile(destination, backup)) return 0;
    std::FILE* out = OpenExportDestination(destination);
    if (!out) return 0;

    Hold hold(*this);
    if (!hold.taken()) return 0;
    LogCloseLoggers(current);
    int result = 1;
    if (FileExists(backup) && !AppendFileTo(backup, out)) result = 0;
    if (result == 1 && FileExists(current)) result = AppendFileTo(current, out) ? 1 : 0;
    std::fclose(out);
    LogReopenLoggers(current);
    return result;
}

}  // namespace qarn::commonlog
