// Lines of many threads and handles are written one at a time: none is torn or mixed with
// another, also while files rotate, are exported and handles come and go.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <regex>
#include <thread>

#include "QarnCommonLog.h"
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
