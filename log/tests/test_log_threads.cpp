// Lines of many threads and handles are written one at a time: none is torn or mixed with
// another, also while files rotate, are exported and handles come and go. A signal's handler
// that logs on a thread inside a call of the service never waits for that thread, and a handle
// it opens there is its own for good.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <regex>
#include <thread>

#include "QarnCommonLog.h"
#include "log_manager.h"
#include "support/log_test_support.h"

namespace {

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 150;

// The message of thread t, line n: a header and a long run of one letter, so a torn or
// interleaved line cannot pass for a whole one.
std::string Message(int t, int n) {
    return "t" + std::to_string(t) + " n" + std::to_string(n) + " " +
           std::string(300, static_cast<char>('a' + t));
}

// Checks that every line is whole and returns how many came from each thread.
std::map<int, int> CheckLines(const std::vector<std::string>& lines) {
    static const std::regex layout(R"(\[[TDIWEC]\] t(\d+) n(\d+) ([a-z])\3{299})");
    std::map<int, int> perThread;
    for (const std::string& line : lines) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, layout)) << line.substr(0, 80);
        if (!match.empty()) ++perThread[std::stoi(match[1])];
    }
    return perThread;
}

void Writer(int t, LumoLogHandle shared, std::atomic<int>* failures) {
    for (int n = 0; n < kLinesPerThread; ++n) {
        // Every few lines the thread writes through a handle of its own on the same file.
        bool own = n % 10 == 0;
        LumoLogHandle log = own ? EnableLog(nullptr, "TervanaScan", "app") : shared;
        std::string text = Message(t, n);
        int result = (n % 2) ? InfoLog(log, "%s", text.c_str()) : WarnLog(log, "%s", text.c_str());
        if (result != 1) ++*failures;
        if (own && DisableLog(log) != 1) ++*failures;
    }
}

}  // namespace

TEST(LogThreads, LinesOfManyThreadsNeverInterleave) {
    qarn::commonlog::test::TempRoot root;
    root.WriteSettings("TervanaScan", "[file]\nshowTime=0\nshowProcThreadId=0\n");
    LumoLogHandle shared = EnableLog(nullptr, "TervanaScan", "app");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(Writer, t, shared, &failures);
    for (auto& thread : threads) thread.join();
    DisableLog(shared);

    EXPECT_EQ(failures.load(), 0);
    std::map<int, int> perThread =
        CheckLines(qarn::commonlog::test::ReadLines(root.LogFolder("TervanaScan") + "app.log"));
    ASSERT_EQ(perThread.size(), static_cast<size_t>(kThreads));
    for (const auto& entry : perThread) EXPECT_EQ(entry.second, kLinesPerThread);
}

TEST(LogThreads, RotationAndExportDuringWritingKeepLinesWhole) {
    qarn::commonlog::test::TempRoot root;
    root.WriteSettings("TervanaScan", "[file]\nshowTime=0\nshowProcThreadId=0\nmaxSize=16\n");
    LumoLogHandle shared = EnableLog(nullptr, "TervanaScan", "app");
    std::atomic<int> failures{0};
    std::atomic<bool> writing{true};
    std::string exported = root.path() + "export.txt";
    std::thread exporter([&] {
        while (writing) {
            if (ExportLogFile(nullptr, "TervanaScan", "app", exported.c_str()) != 1) ++failures;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(Writer, t, shared, &failures);
    for (auto& thread : threads) thread.join();
    writing = false;
    exporter.join();
    ASSERT_EQ(ExportLogFile(nullptr, "TervanaScan", "app", exported.c_str()), 1);
    DisableLog(shared);

    EXPECT_EQ(failures.load(), 0);
    std::vector<std::string> lines = qarn::commonlog::test::ReadLines(exported);
    // Rotation at 16 KiB keeps the last 16 to 32 KiB of lines of about 320 bytes each.
    EXPECT_GT(lines.size(), 40u);
    EXPECT_LT(lines.size(), 110u);
    CheckLines(lines);
    std::string folder = root.LogFolder("TervanaScan");
    EXPECT_FALSE(qarn::commonlog::test::FileExists(folder + "app.2.log"));
}

// The handler stands for a host's that logs, which the log service must survive; its allocation
// inside a signal is the host's own risk, not what ThreadSanitizer should report here.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "signal:LogAndOpenFromHandler\n";
}

namespace {

// Where the lock's test hook raises a signal on the thread that takes or leaves the lock.
std::atomic<int> g_raiseAt{-1};
LumoLogHandle g_lineLog = nullptr;
LumoLogHandle g_openedInHandler = nullptr;

void RaiseAt(int point) {
    if (g_raiseAt.load() != point) return;
    g_raiseAt = -1;
    raise(SIGUSR1);
}

void LogAndOpenFromHandler(int) {
    const int saved = errno;
    InfoLog(g_lineLog, "from the handler");
    g_openedInHandler = EnableLog(nullptr, "Other", "app");
    errno = saved;
}

// In a child of its own: a line written while a signal comes at the point given of the lock's
// taking or leaving, its handler writing a line and opening a handle. 0 when the line was
// written and the handler's handle writes once the lock is free again.
int SignalInsideTheLock(int point) {
    struct sigaction action {};
    action.sa_handler = LogAndOpenFromHandler;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGUSR1, &action, nullptr) != 0) return 2;
    g_lineLog = EnableLog(nullptr, "TervanaScan", "app");
    if (!g_lineLog) return 3;
    qarn::commonlog::g_lockTestHook = RaiseAt;
    g_raiseAt = point;
    if (InfoLog(g_lineLog, "from the thread") != 1) return 4;
    if (g_raiseAt.load() != -1) return 5;
    if (!g_openedInHandler) return 6;
    if (InfoLog(g_openedInHandler, "through the handler's handle") != 1) return 7;
    return 0;
}

TEST(LogThreads, AHandlerOnAThreadTakingOrLeavingTheLockNeitherWaitsNorLosesItsHandle) {
    const std::map<int, std::string> outcomes = {{2, "no handler"},
                                                 {3, "no handle"},
                                                 {4, "the line was lost"},
                                                 {5, "the signal never came"},
                                                 {6, "the handler's handle was lost"},
                                                 {7, "the handler's handle does not write"}};
    for (const int point : {qarn::commonlog::kLockTaken, qarn::commonlog::kLockLeaving}) {
        qarn::commonlog::test::TempRoot root;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(SignalInsideTheLock(point));
        // The child ends at once; one that waits for itself never does.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        int status = 0;
        pid_t got = 0;
        while ((got = waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (got == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "point " << point
                          << ": the thread and its handler waited for each other";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << "point " << point << ": signal " << WTERMSIG(status);
        if (WEXITSTATUS(status) != 0)
            ADD_FAILURE() << "point " << point << ": " << outcomes.at(WEXITSTATUS(status));
        const std::string lines =
            qarn::commonlog::test::ReadFile(root.LogFolder("TervanaScan") + "app.log");
        EXPECT_NE(lines.find("from the thread"), std::string::npos) << "point " << point;
        EXPECT_NE(qarn::commonlog::test::ReadFile(root.LogFolder("Other") + "app.log")
                      .find("through the handler's handle"),
                  std::string::npos)
            << "point " << point;
    }
}

}  // namespace
