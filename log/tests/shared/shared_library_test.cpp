// A program that links libQarnCommonLog.so alone opens the application's log, writes at every
// level and finds the lines in its own log folder, in the default layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "QarnCommonLog.h"
#include "support/log_test_support.h"

// The null root makes the library fall back to $LOCALAPPDATA, which TempRoot has set, so root must
// exist before EnableLog and outlive the reads below.
TEST(SharedLibrary, WritesEveryLevelIntoTheProgramsLogFileInTheDefaultLayout) {
    qarn::commonlog::test::TempRoot root;
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(TraceLog(log, "trace %d", 0), 1);
    EXPECT_EQ(DebugLog(log, "debug %d", 1), 1);
    EXPECT_EQ(InfoLog(log, "info %d", 2), 1);
    EXPECT_EQ(WarnLog(log, "warn %d", 3), 1);
    EXPECT_EQ(ErrorLog(log, "error %d", 4), 1);
    EXPECT_EQ(CriticalLog(log, "critical %s", "5"), 1);
    EXPECT_EQ(DisableLog(log), 1);

    std::string file =
        root.path() + "TervanaScan/log/" + qarn::commonlog::test::ProgramName() + "/app.log";
    std::vector<std::string> lines = qarn::commonlog::test::ReadLines(file);
    // Six calls give four lines: trace and debug lie below the file's default level. Their calls
    // still return 1, so the result does not tell whether a line was written.
    ASSERT_EQ(lines.size(), 4u) << qarn::commonlog::test::ReadFile(file);
    const char* expected[][2] = {
        {"I", "info 2"}, {"W", "warn 3"}, {"E", "error 4"}, {"C", "critical 5"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        // The ids are padded with blanks, hence the " *" before each number. The whole line has to
        // match, so extra text after the message fails too; group 1 is the process id.
        std::regex layout(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[ *(\d+): *(\d+)\] \[)" +
                          std::string(expected[i][0]) + R"(\] )" + expected[i][1]);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, layout)) << lines[i];
        EXPECT_EQ(std::stol(match[1]), static_cast<long>(getpid()));
    }
}

TEST(SharedLibrary, UnknownHandlesAreRefused) {
    // The address of a real object that EnableLog never returned: the library has to tell its own
    // handles from other pointers.
    int dummy = 0;
    EXPECT_EQ(DisableLog(nullptr), 0);
    EXPECT_EQ(DisableLog(&dummy), 0);
    EXPECT_EQ(InfoLog(&dummy, "never written"), 0);
}
