// Runs a piece of a test as another local user: a forked child that drops to his ids, runs the
// piece and hands back the text it gave. Root only (a test without root runs it as itself).
// Header only: the trust tests of several libraries include it.
#ifndef QARN_TEST_SUPPORT_RUN_AS_USER_H
#define QARN_TEST_SUPPORT_RUN_AS_USER_H

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace qarn::test {

// What the piece gave when run as the user (as this process's user when he is that one); none
// when the child could not take his ids or did not end well.
template <typename Piece>
std::optional<std::string> run_as_user(uid_t user, Piece piece) {
    int said[2];
    if (pipe(said) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(said[0]);
        if (user != geteuid() && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                                  setresuid(user, user, user) != 0))
            _exit(1);
        const std::string text = piece();
        _exit(write(said[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 2);
    }
    close(said[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(said[0]);
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}  // namespace qarn::test

#endif
