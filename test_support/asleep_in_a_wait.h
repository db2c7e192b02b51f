// Whether a thread of this process sleeps in one of the kernel's waits (a futex, a poll, a timed
// sleep): a moment at which a signal's handler that ends the process finds no lock of the C
// library's or another library's held by the thread it interrupted (the allocator's, say, in
// the middle of a malloc), which any exit work, the C library's own included, would wait on for
// ever. Exits from a handler are tested at such moments; the others are the host's risk.
// Header only: the exit tests of several layers include it. Reads /proc with plain system
// calls, so that the asking thread holds no allocator lock either. x86-64 call numbers.
#ifndef QARN_TEST_SUPPORT_ASLEEP_IN_A_WAIT_H
#define QARN_TEST_SUPPORT_ASLEEP_IN_A_WAIT_H

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace qarn::test {

inline bool asleep_in_a_wait(pid_t tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[32] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0 || text[0] < '0' || text[0] > '9') return false;  // "running"
    const long call = std::strtol(text, nullptr, 10);
    for (long wait : {202L /* futex */, 7L /* poll */, 271L /* ppoll */, 35L /* nanosleep */,
                      230L /* clock_nanosleep */, 23L /* select */, 270L /* pselect6 */,
                      232L /* epoll_wait */, 281L /* epoll_pwait */, 34L /* pause */})
        if (call == wait) return true;
    return false;
}

// Waits until the thread sleeps in a wait; false when it did not within `limit`.
inline bool wait_until_asleep(pid_t tid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!asleep_in_a_wait(tid)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

}  // namespace qarn::test

#endif
