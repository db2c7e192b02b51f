// A thread that owns one window and runs the usual message loop (get, dispatch) until it takes a
// quit message. The window carries the test's state pointer as its property "state".
#ifndef QARN_WINMSG_TESTS_LOOP_THREAD_H
#define QARN_WINMSG_TESTS_LOOP_THREAD_H

#include <future>
#include <thread>

#include "qarn_winmsg/winmsg.h"

namespace qarn::winmsg::test {

template <typename State>
State& state_of(window_handle window) {
    return *reinterpret_cast<State*>(get_property(window, "state"));
}

class loop_thread {
public:
    explicit loop_thread(window_proc proc, void* state = nullptr) {
        std::promise<void> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, proc, state, &ready] {
            window_ = create_window(proc);
            set_property(window_, "state", reinterpret_cast<std::uintptr_t>(state));
            id_ = current_thread_id();
            ready.set_value();
            message msg{};
            while (get_message(msg) == get_result::message) {
                dispatch_message(msg);
            }
        });
        started.wait();
    }
    ~loop_thread() { stop(); }
    loop_thread(const loop_thread&) = delete;
    loop_thread& operator=(const loop_thread&) = delete;

    // Asks the loop to end after the messages already queued, and waits for the thread.
    void stop() {
        if (thread_.joinable()) {
            post_thread_message(id_, kQuitMessage, 0, 0);
            thread_.join();
        }
    }

    window_handle window() const { return window_; }
    thread_id id() const { return id_; }

private:
    std::thread thread_;
    window_handle window_ = nullptr;
    thread_id id_ = 0;
};

}  // namespace qarn::winmsg::test

#endif  // QARN_WINMSG_TESTS_LOOP_THREAD_H
