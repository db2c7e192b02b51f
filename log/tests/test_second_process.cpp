// A second process writing the same module's file cannot take it while the first one holds
// it: it gets a handle whose lines reach no file, and it cannot delete the file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "QarnCommonLog.h"
#include "support/log_test_support.h"

namespace {

// Bits of the child's exit code, one per check that failed.
enum : int {
    kNoHandle = 1,
    kLevelCallFailed = 2,
    kDeleteSucceeded = 4,
    kDisableFailed = 8,
    kPipeFailed = 16,
};

bool WaitFor(int fd) {
    char byte;
    return read(fd, &byte, 1) == 1;
}

void Signal(int fd) {
    char byte = 1;
    ASSERT_EQ(write(fd, &byte, 1), 1);
}

// In the child: writes one line while the parent holds the file, and another after the
// parent has closed it.
[[noreturn]] void RunSecondWriter(int goFd, int doneFd) {
    int failures = 0;
    if (!WaitFor(goFd)) _exit(kPipeFailed);
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    if (!log) failures |= kNoHandle;
    if (InfoLog(log, "second writer while held") != 1) failures |= kLevelCallFailed;
    if (DeleteLogFile(nullptr, "TervanaScan", "app") != 0) failures |= kDeleteSucceeded;
    if (DisableLog(log) != 1) failures |= kDisableFailed;
    char byte = 1;
    if (write(doneFd, &byte, 1) != 1) _exit(kPipeFailed);

    if (!WaitFor(goFd)) _exit(kPipeFailed);
    log = EnableLog(nullptr, "TervanaScan", "app");
    if (InfoLog(log, "second writer after release") != 1) failures |= kLevelCallFailed;
    DisableLog(log);
    _exit(failures);
}

}  // namespace

TEST(SecondProcess, FallsBackToTheConsoleWhileTheFileIsHeld) {
    qarn::commonlog::test::TempRoot root;
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    // The child is forked before this process opens anything, so it starts with no handles.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        close(done[0]);
        RunSecondWriter(go[0], done[1]);
    }
    close(go[0]);
    close(done[1]);

    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(InfoLog(log, "first writer"), 1);
    Signal(go[1]);
    ASSERT_TRUE(WaitFor(done[0]));
    EXPECT_EQ(InfoLog(log, "first writer again"), 1);
    EXPECT_EQ(DisableLog(log), 1);
    Signal(go[1]);

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(go[1]);
    close(done[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::string text = qarn::commonlog::test::ReadFile(root.LogFolder("TervanaScan") + "app.log");
    std::vector<std::string> lines =
        qarn::commonlog::test::ReadLines(root.LogFolder("TervanaScan") + "app.log");
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_NE(lines[0].find("first writer"), std::string::npos);
    EXPECT_NE(lines[1].find("first writer again"), std::string::npos);
    EXPECT_NE(lines[2].find("second writer after release"), std::string::npos);
    EXPECT_EQ(text.find("while held"), std::string::npos);
}

// Another local user who may read our log takes a lock on it: this run's lines still reach the
// file, whose writers' lock is one no other user can open.
TEST(SecondProcess, AnotherUserReadingTheFileCannotFreezeIt) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    qarn::commonlog::test::TempRoot root;
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
    LumoLogHandle first = EnableLog(nullptr, "TervanaScan", "app");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InfoLog(first, "before the reader"), 1);
    EXPECT_EQ(DisableLog(first), 1);
    const std::string file = root.LogFolder("TervanaScan") + "app.log";
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);

    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        close(ready[0]);
        close(release[1]);
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0)
            _exit(1);
        const int fd = open(file.c_str(), O_RDONLY);
        const char took = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0 ? 1 : 0;
        if (write(ready[1], &took, 1) != 1) _exit(1);
        WaitFor(release[0]);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char took = 0;
    ASSERT_EQ(read(ready[0], &took, 1), 1);
    close(ready[0]);
    EXPECT_EQ(took, 1) << "the other user can read and lock the log file";

    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(InfoLog(log, "while another user reads"), 1);
    EXPECT_EQ(DisableLog(log), 1);
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);

    const std::string text = qarn::commonlog::test::ReadFile(file);
    EXPECT_NE(text.find("while another user reads"), std::string::npos) << text;
}
