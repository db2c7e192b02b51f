// build/bin/QarnFWUpgradeApp itself: asked for help it prints its usage and starts nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string runForOutput(const std::string& command, int* status) {
    FILE* out = popen(command.c_str(), "r");
    if (!out) return std::string();
    std::string text;
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    *status = pclose(out);
    return text;
}

}  // namespace

TEST(Program, HelpPrintsTheUsageAndStartsNothing) {
    const char* program = std::getenv("QARN_FWTOOL");
    ASSERT_NE(program, nullptr);
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        // Without a display: a program that makes its window instead fails, and the bound ends
        // one that waits at its sign-in.
        const std::string command =
            std::string("env -u DISPLAY QT_QPA_PLATFORM=xcb timeout 120 '") + program + "' " +
            option + " 2>/dev/null";
        int status = -1;
        const std::string text = runForOutput(command, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(text.rfind("Usage: QarnFWUpgradeApp", 0), 0u) << text;
        EXPECT_NE(text.find("--help"), std::string::npos) << text;
    }
}
