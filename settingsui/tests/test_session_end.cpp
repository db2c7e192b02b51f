// The end of a process that used the library's own UI thread: a progress dialog whose scan
// reports its last texts just before the source closes and main returns, many times over, each
// in a process of its own (support/session_end_child.cpp). Every one ends cleanly: the source's
// close has ended the UI thread's work before anything it uses is destroyed, and a host that
// never closes the source still has the thread stopped before Qt goes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int rounds = 24;
constexpr int at_once = 6;

// Runs the child `count` times, `at_once` of them together; the exit statuses that were not a
// clean 0, as text.
std::vector<std::string> unclean_ends(const std::vector<std::string>& args, int count) {
    const char* child = std::getenv("QARN_SESSION_END_CHILD");
    std::vector<std::string> failures;
    if (!child) return {"QARN_SESSION_END_CHILD not set"};
    std::vector<char*> argv;
    std::string program = child;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (int done = 0; done < count;) {
        std::vector<pid_t> running;
        for (int i = 0; i < at_once && done + int(running.size()) < count; ++i) {
            pid_t pid = -1;
            if (posix_spawn(&pid, child, nullptr, nullptr, argv.data(), environ) != 0)
                return {"the child did not start"};
            running.push_back(pid);
        }
        for (pid_t pid : running) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (WIFSIGNALED(status))
                failures.push_back("signal " + std::to_string(WTERMSIG(status)));
            else if (WEXITSTATUS(status) != 0)
                failures.push_back("exit " + std::to_string(WEXITSTATUS(status)));
        }
        done += int(running.size());
    }
    return failures;
}

TEST(SessionEnd, TheSourcesCloseEndsTheUiWorkBeforeTheProcessEnds) {
    EXPECT_EQ(unclean_ends({}, rounds), std::vector<std::string>{});
}

TEST(SessionEnd, AHostThatNeverClosesTheSourceStillEndsCleanly) {
    EXPECT_EQ(unclean_ends({"--no-close"}, rounds), std::vector<std::string>{});
}

// An exit from another thread while the UI thread is still setting itself up, the first call
// into the library waiting for it: the exit waits for the set-up to get out of Qt, which stops
// there; nothing of Qt is torn down under it, and no event loop is entered that nobody ends.
TEST(SessionEnd, AnExitWhileTheUiThreadSetsItselfUpEndsCleanly) {
    const char* tmp = std::getenv("TMPDIR");
    EXPECT_EQ(unclean_ends({"--exit-while-starting", tmp && *tmp ? tmp : "/tmp"}, rounds),
              std::vector<std::string>{});
}

// An exit while the UI thread is held inside work of its loop that never returns: the exit waits
// for the thread a while only, then the process ends.
TEST(SessionEnd, AnExitWhileTheUiThreadIsHeldInItsLoopEndsAfterAWhile) {
    EXPECT_EQ(unclean_ends({"--exit-while-held"}, at_once), std::vector<std::string>{});
}

}  // namespace
