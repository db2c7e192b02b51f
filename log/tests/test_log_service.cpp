// Opening handles, writing lines and closing them: where the lines go, what they look like,
// which levels pass, how handles share a file, rotation and the console copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "QarnCommonLog.h"
#include "support/log_test_support.h"

using qarn::commonlog::test::ReadFile;
using qarn::commonlog::test::ReadLines;

namespace {

// The message part of a file line in the default layout; empty when the line has another
// layout.
std::string MessageOf(const std::string& line) {
    // Compiled once and shared by later calls. The message group uses [\s\S] because a dot in this
    // regex grammar stops at line breaks.
    static const std::regex layout(
        R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[ *\d+: *\d+\] \[[TDIWEC]\] ([\s\S]*))");
    std::smatch match;
    return std::regex_match(line, match, layout) ? match[1].str() : std::string();
}

// gtest builds a new fixture for each test, so every test starts with its own root_. Most tests
// pass a null root to EnableLog and then look for the files under root_.
class LogService : public ::testing::Test {
protected:
    std::string AppFile(const std::string& app = "TervanaScan",
                        const std::string& module = "app") const {
        return root_.LogFolder(app) + module + ".log";
    }
    qarn::commonlog::test::TempRoot root_;
};

}  // namespace

TEST_F(LogService, DefaultApplicationAndRoot) {
    LumoLogHandle log = EnableLog(nullptr, nullptr, "app");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(InfoLog(log, "hello"), 1);
    EXPECT_EQ(DisableLog(log), 1);
    EXPECT_EQ(MessageOf(ReadLines(AppFile("VeyroScan"))[0]), "hello");
}

TEST_F(LogService, GivenRootIsNormalised) {
    std::string root = root_.path() + "x//y\\";
    LumoLogHandle log = EnableLog(root.c_str(), "TervanaScan", "app");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(InfoLog(log, "in x/y"), 1);
    DisableLog(log);
    std::string file =
        root_.path() + "x/y/TervanaScan/log/" + qarn::commonlog::test::ProgramName() + "/app.log";
    EXPECT_EQ(MessageOf(ReadLines(file).at(0)), "in x/y");
}

TEST_F(LogService, InvalidNamesGiveNoHandleAndCreateNothing) {
    // A space or an underscore is refused in either name, and a module name must be given. A null
    // application is not in the table because it selects the default name.
    const char* cases[][2] = {{"Tervana Scan", "app"},
                              {"Tervana_Scan", "app"},
                              {"TervanaScan", ""},
                              {"TervanaScan", nullptr},
                              {"TervanaScan", "my_app"}};
    for (const auto& c : cases) {
        EXPECT_EQ(EnableLog(nullptr, c[0], c[1]), nullptr) << c[0];
    }
    // The last three cases have a valid application name, so its folder would appear here if
    // folders were made before the module name was checked.
    EXPECT_FALSE(qarn::commonlog::test::FileExists(root_.path() + "TervanaScan"));
}

TEST_F(LogService, DefaultLevelsKeepInfoAndAbove) {
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    // A line dropped by its level still returns 1, so the result tells that the handle was
    // accepted, not that something was written.
    EXPECT_EQ(TraceLog(log, "t"), 1);
    EXPECT_EQ(DebugLog(log, "d"), 1);
    EXPECT_EQ(InfoLog(log, "i"), 1);
    EXPECT_EQ(WarnLog(log, "w"), 1);
    EXPECT_EQ(ErrorLog(log, "e"), 1);
    EXPECT_EQ(CriticalLog(log, "c"), 1);
    DisableLog(log);
    std::vector<std::string> lines = ReadLines(AppFile());
    ASSERT_EQ(lines.size(), 4u);
    // Level letter and message are searched together, which checks the tag, the order and the
    // absence of the trace and debug lines in one go.
    const char* letters[] = {"[I] i", "[W] w", "[E] e", "[C] c"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(lines[i].find(letters[i]), std::string::npos) << lines[i];
    }
}

TEST_F(LogService, SettingsChooseLevelAndLayout) {
    // Switches are given as 1, no and false on purpose, so that each spelling is covered. Level 0
    // lets trace lines through.
    root_.WriteSettings("TervanaScan",
                        "[file]\nlogLevel = 0\nshowModuleName = 1\nshowTime = no\n"
                        "showProcThreadId = false\n");
    LumoLogHandle app = EnableLog(nullptr, "TervanaScan", "app");
    LumoLogHandle longName = EnableLog(nullptr, "TervanaScan", "verylongname");
    EXPECT_EQ(TraceLog(app, "trace"), 1);
    EXPECT_EQ(DebugLog(longName, "debug"), 1);
    DisableLog(app);
    DisableLog(longName);
    // The module field is eight characters wide: app gets five spaces in front, while verylongname
    // is cut to verylong. The file name keeps the full module name.
    EXPECT_EQ(ReadFile(AppFile()), "[     app] [T] trace\r\n");
    EXPECT_EQ(ReadFile(AppFile("TervanaScan", "verylongname")), "[verylong] [D] debug\r\n");
}

TEST_F(LogService, MessagesAreCutAt1023CharactersAndWrittenUnchanged) {
    // With the prefixes off, the file holds the bare messages and can be compared byte for byte.
    root_.WriteSettings("TervanaScan", "[file]\nshowTime=0\nshowProcThreadId=0\nshowLevel=0\n");
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    std::string longText(1500, 'a');
    EXPECT_EQ(InfoLog(log, "%s", longText.c_str()), 1);
    // Braces and percent signs that arrive through an argument must come out untouched, so the
    // finished text may not be used as a format again.
    EXPECT_EQ(InfoLog(log, "%s", "{} {0} %d %s {:>8}"), 1);
    // A newline inside a message stays a single \n; \r\n is added just at the end of the line.
    EXPECT_EQ(InfoLog(log, "100%% %s", "two\nlines"), 1);
    DisableLog(log);
    EXPECT_EQ(ReadFile(AppFile()),
              std::string(1023, 'a') + "\r\n" + "{} {0} %d %s {:>8}\r\n" + "100% two\nlines\r\n");
}

TEST_F(LogService, HandlesOfOneFileShareOneLogger) {
    LumoLogHandle first = EnableLog(nullptr, "TervanaScan", "app");
    LumoLogHandle second = EnableLog(nullptr, "TervanaScan", "app");
    // Module names that differ only in case mean the same file, which keeps the spelling of the
    // handle opened first.
    LumoLogHandle otherCase = EnableLog(nullptr, "TervanaScan", "APP");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(second, otherCase);
    EXPECT_EQ(InfoLog(first, "one"), 1);
    // Closing one handle must not close the file under the two others.
    EXPECT_EQ(DisableLog(first), 1);
    EXPECT_EQ(InfoLog(second, "two"), 1);
    EXPECT_EQ(InfoLog(otherCase, "three"), 1);
    EXPECT_EQ(DisableLog(second), 1);
    EXPECT_EQ(DisableLog(otherCase), 1);
    std::vector<std::string> lines = ReadLines(AppFile());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(MessageOf(lines[0]), "one");
    EXPECT_EQ(MessageOf(lines[1]), "two");
    EXPECT_EQ(MessageOf(lines[2]), "three");
    EXPECT_FALSE(qarn::commonlog::test::FileExists(AppFile("TervanaScan", "APP")));
}

TEST_F(LogService, ClosedOrUnknownHandlesAreRefused) {
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    EXPECT_EQ(InfoLog(log, "before"), 1);
    EXPECT_EQ(DisableLog(log), 1);
    EXPECT_EQ(DisableLog(log), 0);
    EXPECT_EQ(InfoLog(log, "after"), 0);
    EXPECT_EQ(CriticalLog(nullptr, "null"), 0);
    EXPECT_EQ(DisableLog(nullptr), 0);
    // The address of a local variable stands for a pointer that EnableLog never returned; it gets
    // 0 like a null or closed handle.
    int notAHandle = 0;
    EXPECT_EQ(WarnLog(&notAHandle, "bogus"), 0);
    EXPECT_EQ(ReadLines(AppFile()).size(), 1u);
}

TEST_F(LogService, ExistingContentIsKept) {
    // The folder is made by hand because the file has to exist before the service opens it.
    // Opening must append and not truncate.
    qarn::commonlog::test::MakeFolders(root_.LogFolder("TervanaScan"));
    qarn::commonlog::test::WriteFile(AppFile(), "earlier\r\n");
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    InfoLog(log, "later");
    DisableLog(log);
    std::vector<std::string> lines = ReadLines(AppFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_EQ(MessageOf(lines[1]), "later");
}

TEST_F(LogService, RotationKeepsExactlyOneBackup) {
    root_.WriteSettings("TervanaScan",
                        "[file]\nmaxSize=1\nshowTime=0\nshowProcThreadId=0\nshowLevel=0\n");
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    // Lines of 100 bytes with the line end: ten fill the 1024-byte limit.
    auto line = [](int n) {
        char text[128];
        // 4 + 94 digits give 98 characters, and \r\n makes 100 bytes. Ten lines take 1000 bytes;
        // an eleventh would need 1100 and so rotates first.
        std::snprintf(text, sizeof text, "%04d%094d", n, 0);
        return std::string(text);
    };
    for (int n = 0; n < 35; ++n) ASSERT_EQ(InfoLog(log, "%s", line(n).c_str()), 1);
    DisableLog(log);

    std::string folder = root_.LogFolder("TervanaScan");
    EXPECT_FALSE(qarn::commonlog::test::FileExists(folder + "app.2.log"));
    EXPECT_FALSE(qarn::commonlog::test::FileExists(folder + "app.1.1.log"));
    std::vector<std::string> backup = ReadLines(folder + "app.1.log");
    std::vector<std::string> current = ReadLines(folder + "app.log");
    // Lines 20-29 went to the backup at the third rotation; 30-34 started the current file.
    ASSERT_EQ(backup.size(), 10u);
    ASSERT_EQ(current.size(), 5u);
    EXPECT_EQ(backup.front(), line(20));
    EXPECT_EQ(backup.back(), line(29));
    EXPECT_EQ(current.front(), line(30));
    EXPECT_EQ(current.back(), line(34));
}

TEST_F(LogService, ALineLongerThanTheLimitIsWrittenWhole) {
    root_.WriteSettings("TervanaScan", "[file]\nmaxSize=1\nshowTime=0\nshowProcThreadId=0\n");
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    // 1020 characters stay below the message cut of 1023, but "[I] " and \r\n bring the line to
    // 1026 bytes, over the 1024-byte limit even in an empty file. The small line is rotated out
    // first, then the big one is written in one piece.
    std::string big(1020, 'b');
    InfoLog(log, "small");
    InfoLog(log, "%s", big.c_str());
    DisableLog(log);
    std::string folder = root_.LogFolder("TervanaScan");
    EXPECT_EQ(ReadFile(folder + "app.1.log"), "[I] small\r\n");
    EXPECT_EQ(ReadFile(folder + "app.log"), "[I] " + big + "\r\n");
}

TEST_F(LogService, ConsoleCopyFollowsItsOwnSettings) {
    root_.WriteSettings("TervanaScan", "[console]\nlogLevel=3\n");
    std::string capture = root_.path() + "stdout.txt";
    // Output that gtest has buffered must leave before the switch, or it would land in the capture
    // file and add lines to it.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    std::FILE* sink = std::fopen(capture.c_str(), "wb");
    // Redirecting the descriptor and not the stream catches console output whichever way it is
    // written.
    dup2(fileno(sink), STDOUT_FILENO);

    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "driver");
    InfoLog(log, "info only in the file");
    WarnLog(log, "warn on both");
    DisableLog(log);

    // This flush has to come before stdout is restored; text still buffered would otherwise go to
    // the real console and be missing from the capture.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(sink);

    std::vector<std::string> console = ReadLines(capture);
    // Console level 3 passes warnings and drops info, while the file keeps its default level and
    // gets both lines, as the last check shows.
    ASSERT_EQ(console.size(), 1u);
    std::regex layout(
        R"(\[\d\d:\d\d:\d\d\.\d{3}\] \[ *\d+: *\d+\] \[  driver\] \[W\] warn on both)");
    EXPECT_TRUE(std::regex_match(console[0], layout)) << console[0];
    EXPECT_EQ(ReadLines(AppFile("TervanaScan", "driver")).size(), 2u);
}

TEST_F(LogService, AFileThatCannotBeOpenedLeavesAConsoleOnlyHandle) {
    // A plain file where the log folder belongs keeps the log file from being created.
    qarn::commonlog::test::MakeFolders(root_.path() + "TervanaScan");
    qarn::commonlog::test::WriteFile(root_.path() + "TervanaScan/log", "in the way");
    LumoLogHandle blocked = EnableLog(nullptr, "TervanaScan", "app");
    ASSERT_NE(blocked, nullptr);
    // The call succeeds although no file receives the line, so a caller cannot tell a console-only
    // handle by its results.
    EXPECT_EQ(InfoLog(blocked, "to no file"), 1);

    // Once the way is free a new handle gets the file; the console-only one keeps its logger.
    unlink((root_.path() + "TervanaScan/log").c_str());
    LumoLogHandle fresh = EnableLog(nullptr, "TervanaScan", "app");
    EXPECT_EQ(InfoLog(fresh, "to the file"), 1);
    EXPECT_EQ(InfoLog(blocked, "still nowhere"), 1);
    // Deleting works while fresh is open, and fresh goes on in a new file. That is why "to the
    // file" is gone and "after delete" is the single line left.
    EXPECT_EQ(DeleteLogFile(nullptr, "TervanaScan", "app"), 1);
    EXPECT_EQ(InfoLog(fresh, "after delete"), 1);
    EXPECT_EQ(InfoLog(blocked, "still nowhere"), 1);
    EXPECT_EQ(DisableLog(blocked), 1);
    EXPECT_EQ(DisableLog(fresh), 1);
    std::vector<std::string> lines = ReadLines(AppFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "after delete");
}
