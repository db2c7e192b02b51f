// Starting processes without a shell, splitting command lines, finding running programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../src/path_internal.h"
#include "../src/process_command_line.h"
#include "qarnbase/path.h"
#include "temp_folders.h"
#include "test_thread_log_sandbox.h"

namespace {

// Acts as the switch between the two roles of this binary: the RunProcess fixture sets it, and the
// processes it starts inherit it.
constexpr const char* kArgsOut = "QARN_TEST_ARGS_OUT";

// When started by a test below, this program only writes the arguments it received, one per
// line with their lengths, to the file named by QARN_TEST_ARGS_OUT and ends with code 7. The C
// library hands argc and argv to initialisers, so this runs before the test framework starts.
__attribute__((constructor)) void write_arguments_and_exit(int argc, char** argv, char**) {
    // Unset or empty means an ordinary test run, so the program carries on to the test framework.
    const char* out = std::getenv(kArgsOut);
    if (!out || !*out) return;
    std::string partial = std::string(out) + ".part";
    FILE* file = std::fopen(partial.c_str(), "w");
    if (!file) _exit(2);
    // Starts at 1 to leave out the program name. The argument say "hi" is written as 8:say "hi".
    for (int i = 1; i < argc; ++i) std::fprintf(file, "%zu:%s\n", std::strlen(argv[i]), argv[i]);
    std::fclose(file);
    std::rename(partial.c_str(), out);  // the test sees the file only once it is complete
    // Ends the process without running the tests or any exit handlers. It does not flush open
    // streams either, so the file has to be closed before this.
    _exit(7);
}

std::vector<std::string> read_arguments(const std::string& path) {
    std::vector<std::string> arguments;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // The first colon ends the length, so colons inside the argument itself are kept.
        size_t colon = line.find(':');
        size_t length = std::stoul(line.substr(0, colon));
        // An argument of a, line break, b is stored as 3:a followed by a line b; the 1 character
        // read here is short of 3, so the loop below adds the break and the b.
        std::string argument = line.substr(colon + 1);
        // An argument holding a line break continues on the next lines.
        while (argument.size() < length && std::getline(file, line)) argument += "\n" + line;
        arguments.push_back(argument);
    }
    return arguments;
}

// Polls up to 1000 times with 10 ms pauses, so a program that never writes its file fails the test
// after about ten seconds instead of hanging it.
bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct SplitCase {
    const char* commandLine;
    std::vector<std::string> arguments;
};

TEST(ProcessCommandLine, SplitsByTheWindowsQuotingRules) {
    // Backslashes count as escapes only in front of a quote: a\\b keeps both, a\"b yields a plain
    // quote, and in "a\\" the pair becomes one backslash and the quote closes. A doubled quote
    // inside quotes yields one quote, and an empty pair is an empty argument.
    const SplitCase cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {"\"/opt/my apps/prog\" x", {"/opt/my apps/prog", "x"}},
        {"C:\\dir\\prog.exe \"a b\" c", {"C:\\dir\\prog.exe", "a b", "c"}},
        {"p \"\"", {"p", ""}},
        {"p a\\\\b", {"p", "a\\\\b"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p ab\"c d\"e", {"p", "abc de"}},
        {"p \"unterminated arg", {"p", "unterminated arg"}},
        {"\"prog", {"prog"}},
        {"p ;touch x $(touch y) `z` |w", {"p", ";touch", "x", "$(touch", "y)", "`z`", "|w"}},
        {"", {}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(qarn::base::split_command_line(c.commandLine), c.arguments) << c.commandLine;
}

// A copy of this program (as a link) in a folder whose name holds spaces and quotes.
class RunProcess : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = qarn::test::make_temp_folder("qarn-process");
        ASSERT_FALSE(root_.empty());
        folder_ = root_ + "/my 'odd' dir";
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        program_ = folder_ + "/echo args";
        std::string self;
        ASSERT_TRUE(qarn::base::program_path(&self));
        ASSERT_EQ(symlink(self.c_str(), program_.c_str()), 0);
        output_ = root_ + "/args.txt";
        // This process is already past its own constructor check, so the variable affects only the
        // programs started from now on.
        setenv(kArgsOut, output_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv(kArgsOut);
        unlink(output_.c_str());
        // Removes just the link, not the test binary it points to. Both folders must be empty
        // before rmdir can remove them, hence the order from the inside out.
        unlink(program_.c_str());
        rmdir(folder_.c_str());
        rmdir(root_.c_str());
    }
    // Uses EXPECT because ASSERT needs a function that returns void.
    std::vector<std::string> run(const std::string& commandLine) {
        EXPECT_EQ(LumoBase_RunProcess(commandLine.c_str()), 0u) << commandLine;
        EXPECT_TRUE(wait_for_file(output_)) << commandLine;
        std::vector<std::string> arguments = read_arguments(output_);
        // Without this, a second run in the same test would find the earlier file at once and read
        // old arguments.
        unlink(output_.c_str());
        return arguments;
    }
    std::string root_, folder_, program_, output_;
};

TEST_F(RunProcess, ProgramInAFolderWithSpacesAndQuotesGetsExactlyItsArguments) {
    EXPECT_EQ(run("\"" + program_ + "\" one \"two words\" \"say \\\"hi\\\"\""),
              (std::vector<std::string>{"one", "two words", "say \"hi\""}));
    // The writer skips the program name, so a bare program leaves an empty file and an empty list.
    EXPECT_EQ(run("\"" + program_ + "\""), std::vector<std::string>{});
}

TEST_F(RunProcess, ShellSyntaxInArgumentsRunsNothingElse) {
    // Lies in root_ rather than in the folder with spaces, because the last use below is unquoted
    // and would be split at a blank.
    const std::string marker = root_ + "/touched";
    const std::string commandLine = "\"" + program_ + "\" \";touch " + marker + "\" \"$(touch " +
                                    marker + ")\" \"`touch " + marker + "`\" \"&& touch " + marker +
                                    "\" | touch " + marker;
    // The quoted pieces arrive whole, and the unquoted pipe is merely three more arguments: the
    // bar, touch and the path.
    EXPECT_EQ(run(commandLine),
              (std::vector<std::string>{";touch " + marker, "$(touch " + marker + ")",
                                        "`touch " + marker + "`", "&& touch " + marker, "|",
                                        "touch", marker}));
    // A stray command would run on its own, so the check waits a little to give it time to create
    // the marker.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "something else ran";
}

TEST_F(RunProcess, ShellSyntaxInTheProgramNameRunsNothing) {
    const std::string marker = root_ + "/touched";
    // The quotes make the whole text, semicolon included, one program name, and no such file
    // exists.
    EXPECT_EQ(LumoBase_RunProcess(("\"" + program_ + ";touch " + marker + "\" a").c_str()), 1u);
    EXPECT_EQ(LumoBase_RunProcess(("$(touch " + marker + ")").c_str()), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
    // The real program, whose path is the start of that name, must not have been started either.
    EXPECT_NE(access(output_.c_str(), F_OK), 0);
}

TEST_F(RunProcess, RefusalsAndInvalidCommandLines) {
    EXPECT_EQ(LumoBase_RunProcess(nullptr), 3u);
    EXPECT_EQ(LumoBase_RunProcess(""), 3u);
    // Too long a command line is refused with 3 like a null or empty one; lines that pass these
    // checks but name nothing that can be started give 1.
    EXPECT_EQ(LumoBase_RunProcess(std::string(1024, 'a').c_str()), 3u);
    EXPECT_EQ(LumoBase_RunProcess((root_ + "/no such program").c_str()), 1u);
    EXPECT_EQ(LumoBase_RunProcess("qarn-no-such-program-anywhere"), 1u);
    EXPECT_EQ(LumoBase_RunProcess("   "), 1u);
}

TEST(ProcessIsRun, FindsThisProgramWithoutRegardToCase) {
    std::string self;
    ASSERT_TRUE(qarn::base::program_path(&self));
    // Reset to -1 before each lookup, so a call that left the result unwritten would not pass as 0
    // or 1.
    int running = -1;
    EXPECT_EQ(LumoBase_GetProcessIsRun(self.c_str(), &running), 0u);
    EXPECT_EQ(running, 1);
    std::string upper = self;
    // The cast to unsigned char matters because toupper is undefined for the negative values a
    // plain char may hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    running = -1;
    EXPECT_EQ(LumoBase_GetProcessIsRun(upper.c_str(), &running), 0u);
    EXPECT_EQ(running, 1);
    running = -1;
    // Not finding the program is still a successful call: the code is 0 and the answer is in
    // running.
    EXPECT_EQ(LumoBase_GetProcessIsRun("/nonexistent/program", &running), 0u);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(LumoBase_GetProcessIsRun(nullptr, &running), 3u);
    EXPECT_EQ(LumoBase_GetProcessIsRun("", &running), 3u);
    EXPECT_EQ(LumoBase_GetProcessIsRun("/x", nullptr), 3u);
}

}  // namespace

namespace {

TEST_F(RunProcess, RunningProgramIsFoundThroughALinkToIt) {
    int running = -1;
    // The test process itself is the running program, started under its own path, so comparing the
    // link's path as text would not find it.
    EXPECT_EQ(LumoBase_GetProcessIsRun(program_.c_str(), &running), 0u);
    EXPECT_EQ(running, 1);
}

}  // namespace
