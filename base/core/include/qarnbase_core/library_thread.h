// Threads that a library starts in someone else's process: they take none of the host's
// asynchronous signals (a front end's Ctrl-C, a SIGTERM whose handler calls exit, a SIGCHLD), so
// that these are handled on the host's own threads, never on one of ours that the library's end
// joins or that sits in the middle of a device call. The mask is set on the creating thread only
// for the creation itself (the new thread takes it from there, with no moment unmasked) and put
// back at once: the caller's own mask is never held over a call.
#ifndef QARNBASE_CORE_LIBRARY_THREAD_H
#define QARNBASE_CORE_LIBRARY_THREAD_H

#include <signal.h>

#include <thread>
#include <utility>

namespace qarn::base {

// The host's usual asynchronous signals.
sigset_t host_signals();

// The host's signals blocked on this thread while it lives; the mask before is put back after.
class host_signals_blocked {
public:
    host_signals_blocked();
    ~host_signals_blocked();
    host_signals_blocked(const host_signals_blocked&) = delete;
    host_signals_blocked& operator=(const host_signals_blocked&) = delete;

private:
    sigset_t before_;
};

// A std::thread made with the host's signals blocked on it.
template <typename... Args>
std::thread library_thread(Args&&... args) {
    const host_signals_blocked blocked;
    return std::thread(std::forward<Args>(args)...);
}

}  // namespace qarn::base

#endif
