// The handle list of the log service and the one lock of the process that guards it, the
// loggers and every write to their sinks.
#ifndef QARNLOG_LOG_MANAGER_H
#define QARNLOG_LOG_MANAGER_H

#include <spdlog/logger.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace qarn::commonlog {

// One open handle. The texts are empty for a handle whose file could not be opened, so no
// sharing, close or reopen ever matches it.
struct LogHandleRecord {
    std::string root;
    std::string app;
    std::string module;
    std::shared_ptr<spdlog::logger> logger;
    LogHandleRecord* nextWaiting = nullptr;
};

class LogManager {
public:
    LogManager() = default;
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // Null when a name is invalid or the root folder is unknown.
    void* EnableLog(const char* root, const char* app, const char* module);
    int DisableLog(void* handle);
    // Hands the message unchanged to the handle's logger: 1; 0 for an unknown handle.
    int WriteLine(void* handle, spdlog::level::level_enum level, const char* message);
    int DeleteLogFile(const char* root, const char* app, const char* module);
    int ExportLogFile(const char* root, const char* app, const char* module,
                      const char* destination);

private:
    // The one lock, taken by every call. A call on a thread that holds it already (a signal's
    // handler that interrupted a call, and exit() or the unload work of a library it runs)
    // does nothing rather than wait for itself. The lock word holds its holder's thread id, so
    // that taking and leaving it are each one atomic step: a handler on the same thread finds it
    // either free or its own, never held by its thread without knowing it.
    class Hold {
    public:
        explicit Hold(LogManager& manager);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool taken() const { return manager_ != nullptr; }

    private:
        LogManager* manager_ = nullptr;
    };

    LogHandleRecord* Find(void* handle);
    // The logger shared by handles of the same file, or a new one; may empty the texts.
    std::shared_ptr<spdlog::logger> LogCreateLogger(std::string& root, std::string& app,
                                                    std::string& module);
    void LogCloseLoggers(const std::string& currentFile);
    void LogReopenLoggers(const std::string& currentFile);

    // Handles opened by a call made while its own thread held the lock: kept here until the
    // next call that takes it puts them in the list.
    void AdoptWaitingHandles();

    // 0 when free, else the holder's thread id with kLockWaiters set once a thread waits.
    std::atomic<uint32_t> lock_{0};
    std::atomic<LogHandleRecord*> waiting_{nullptr};
    std::list<std::unique_ptr<LogHandleRecord>> handles_;
};

// For tests: called on the thread that has just taken the lock (kLockTaken) and that is about to
// leave it (kLockLeaving), where a signal's handler may interrupt it.
constexpr int kLockTaken = 0;
constexpr int kLockLeaving = 1;
extern void (*g_lockTestHook)(int point);

// The one manager of the process; null once the library is being unloaded.
LogManager* TheLogManager();

// Root folder, application and module by the rules of EnableLog; false when any is empty.
bool LogResolveNames(const char* root, const char* app, const char* module, std::string* rootOut,
                     std::string* appOut, std::string* moduleOut);

}  // namespace qarn::commonlog

#endif
