// The caller's half of a request to the UI thread: the slot marks the request done, the caller
// waits for that while its own window messages (and Qt events, on a Qt thread) keep moving.
#pragma once

#include <atomic>

#include "qarn_winmsg/winmsg.h"

namespace qarn::twainui {

// One request in flight; its address travels with the create signal as the event handle.
class call_event {
public:
    call_event();
    // Called by the slot as its last step (on the UI thread).
    void signal();
    // Waits until signal() was called, dispatching the calling thread's messages meanwhile.
    void wait();

private:
    std::atomic<bool> done_{false};
    winmsg::thread_id caller_;
};

// Signals a request's event when there is one (a null event: the caller ran the slot itself).
inline void signal_event(void* event) {
    if (event) static_cast<call_event*>(event)->signal();
}

// Runs the pending Qt events of the calling thread when it has a Qt event dispatcher.
void run_qt_events_of_this_thread();

}  // namespace qarn::twainui
