// Another local user (nobody) exchanging two names in a folder of his, over and over, while a
// test runs the road he attacks many times: a forked child that drops to his ids and calls
// renameat2(RENAME_EXCHANGE) until it is stopped. The folder is opened before the ids drop, so
// that he need not reach it by its path. Root only; a test without root skips. The child dies with
// the thread that made it, so a test that crashes leaves no swapper running.
// Header only: the trust tests of several libraries include it.
#ifndef QARN_TEST_SUPPORT_NAME_SWAPPER_H
#define QARN_TEST_SUPPORT_NAME_SWAPPER_H

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace qarn::test {

constexpr uid_t other_user = 65534;  // nobody

class name_swapper {
public:
    // Starts exchanging folder/first and folder/second; returns once the first exchange is
    // done (started() then says so) or failed.
    name_swapper(const std::string& folder, const std::string& first, const std::string& second) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const pid_t parent = getpid();
        pid_ = dir >= 0 ? fork() : -1;
        if (pid_ == 0) {
            close(ready[0]);
            char done = 0;
            // The parent's death signal is set after the ids change (a change of ids clears
            // it); a parent gone before it was set is seen in getppid.
            if (setgroups(0, nullptr) == 0 && setresgid(other_user, other_user, other_user) == 0 &&
                setresuid(other_user, other_user, other_user) == 0 &&
                prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent &&
                exchange(dir, first, second))
                done = 1;
            if (write(ready[1], &done, 1) != 1 || !done) _exit(1);
            close(ready[1]);
            for (;;) exchange(dir, first, second);
        }
        if (dir >= 0) close(dir);
        close(ready[1]);
        char done = 0;
        while (pid_ > 0 && read(ready[0], &done, 1) < 0 && errno == EINTR) {
        }
        close(ready[0]);
        started_ = done == 1;
    }
    ~name_swapper() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    name_swapper(const name_swapper&) = delete;
    name_swapper& operator=(const name_swapper&) = delete;

    bool started() const { return started_; }

private:
    static bool exchange(int dir, const std::string& first, const std::string& second) {
        return syscall(SYS_renameat2, dir, first.c_str(), dir, second.c_str(), RENAME_EXCHANGE) ==
               0;
    }

    pid_t pid_ = -1;
    bool started_ = false;
};

}  // namespace qarn::test

#endif
