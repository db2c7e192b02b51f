/*
 * Blocks a fixed set of signals in the calling thread while a host_signals_blocked object lives;
 * threads started meanwhile inherit the mask.
 */
#include "qarnbase_core/library_thread.h"

#include <pthread.h>

namespace qarn::base {

sigset_t host_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD, SIGWINCH})
        sigaddset(&set, sig);
    return set;
}

host_signals_blocked::host_signals_blocked() {
    const sigset_t held = host_signals();
    pthread_sigmask(SIG_BLOCK, &held, &before_);
}

// Restores the saved mask instead of unblocking the set, so signals blocked earlier stay blocked
// and nested guards work. It must run on the thread that made the object.
host_signals_blocked::~host_signals_blocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace qarn::base
