// Timers: one service thread posts kTimer to the windows whose time has come, on the monotonic
// clock or, in tests, on a clock moved by hand.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "qarnbase_core/library_thread.h"
#include "state.h"

namespace qarn::dialogkit {

namespace {

using clock_point = std::chrono::steady_clock::time_point;

// m guards every other field. The thread in run() lets go of it only while waiting on cv, so a new
// deadline or a moved clock needs a notify, or the thread sleeps on towards its old wake-up time.
struct timer_service {
    std::mutex m;
    std::condition_variable cv;
    // Keyed by window and timer id, holding the next due time and the period; setting the same
    // pair again replaces both.
    std::map<std::pair<window_handle, std::uintptr_t>,
             std::pair<clock_point, std::chrono::milliseconds>>
        timers;
    bool manual = false;
    clock_point manual_now{};
    bool started = false;

    clock_point now() const { return manual ? manual_now : std::chrono::steady_clock::now(); }

    // Call with m held: it guards started, and the new thread blocks in run() until the caller
    // lets go.
    void start() {
        if (started) return;
        started = true;
        // Lives for the process: timers may be set until the very end.
        qarn::base::library_thread([this] { run(); }).detach();
    }

    void run() {
        std::unique_lock<std::mutex> g(m);
        for (;;) {
            clock_point next = clock_point::max();
            const clock_point t = now();
            for (auto it = timers.begin(); it != timers.end();) {
                if (it->second.first <= t) {
                    // A failed post alone drops nothing: while the window lives, the timer skips
                    // this tick and tries again one period later.
                    if (!winmsg::post_message(it->first.first, kTimer, it->first.second, 0) &&
                        !winmsg::is_window(it->first.first)) {
                        it = timers.erase(it);
                        continue;
                    }
                    // Counted from now, not from the missed time, so a late thread posts one tick
                    // instead of a burst: due at 3000 with period 3000 and seen at 10000, it is
                    // next due at 13000.
                    it->second.first = t + it->second.second;
                }
                next = std::min(next, it->second.first);
                ++it;
            }
            if (manual || next == clock_point::max())
                cv.wait(g);
            else
                cv.wait_until(g, next);
        }
    }
};

timer_service& service() {
    // Never deleted, so the detached thread cannot outlive the mutex it waits on.
    static auto* s = new timer_service;
    return *s;
}

}  // namespace

bool set_timer(window_handle window, std::uintptr_t id, std::uint32_t ms) {
    if (!winmsg::is_window(window)) return false;
    timer_service& s = service();
    std::lock_guard<std::mutex> g(s.m);
    s.start();
    const std::chrono::milliseconds period(ms);
    s.timers[{window, id}] = {s.now() + period, period};
    s.cv.notify_all();
    return true;
}

bool kill_timer(window_handle window, std::uintptr_t id) {
    timer_service& s = service();
    std::lock_guard<std::mutex> g(s.m);
    return s.timers.erase({window, id}) > 0;
}

void use_manual_clock(bool manual) {
    timer_service& s = service();
    std::lock_guard<std::mutex> g(s.m);
    // Starting from the real time keeps what is left of timers already set; a repeated call does
    // not reset a clock already moved by hand.
    if (manual && !s.manual) s.manual_now = std::chrono::steady_clock::now();
    s.manual = manual;
    s.cv.notify_all();
}

void advance_clock(std::chrono::milliseconds by) {
    timer_service& s = service();
    std::lock_guard<std::mutex> g(s.m);
    s.manual_now += by;
    s.cv.notify_all();
}

namespace detail {

void forget_timers(window_handle window) {
    timer_service& s = service();
    std::lock_guard<std::mutex> g(s.m);
    for (auto it = s.timers.begin(); it != s.timers.end();)
        it = it->first.first == window ? s.timers.erase(it) : std::next(it);
}

}  // namespace detail

}  // namespace qarn::dialogkit
