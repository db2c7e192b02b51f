// Waiting for a condition while the calling thread's messages keep being dispatched.
#include <algorithm>
#include <thread>

#include "state.h"

namespace qarn::winmsg {

namespace {

using clock = std::chrono::steady_clock;

// Dispatches every message waiting for the thread. False when a quit message was taken; it is
// queued again for the thread's outer loop.
bool dispatch_waiting(detail::thread_queue& queue) {
    message msg{};
    while (detail::take_message(queue, msg, 0, 0, 0, true)) {
        if (msg.id == kQuitMessage) {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.push_locked(msg);
            return false;
        }
        dispatch_message(msg);
    }
    return true;
}

}  // namespace

pump_result pump_until(const std::function<bool()>& done,
                       std::optional<std::chrono::milliseconds> timeout,
                       const pump_options& options) {
    auto self = detail::own_queue();
    std::optional<clock::time_point> deadline;
    if (timeout) {
        deadline = clock::now() + std::max(*timeout, std::chrono::milliseconds(0));
    }
    const auto interval = std::max(options.other_events_interval, std::chrono::milliseconds(1));
    for (;;) {
        if (self) {
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->woken = false;
            }
            if (!dispatch_waiting(*self)) {
                return pump_result::quit;
            }
        }
        if (options.run_other_events) {
            options.run_other_events();
        }
        if (done()) {
            return pump_result::done;
        }
        const auto now = clock::now();
        if (deadline && now >= *deadline) {
            return pump_result::timed_out;
        }
        std::optional<clock::time_point> wake_at = deadline;
        if (options.run_other_events) {
            wake_at = std::min(wake_at.value_or(clock::time_point::max()), now + interval);
        }
        if (!self) {
            // A thread being torn down has no queue to wait on: it can only poll.
            const auto until = std::min(wake_at.value_or(clock::time_point::max()), now + interval);
            std::this_thread::sleep_until(until);
            continue;
        }
        std::unique_lock<std::mutex> lock(self->mutex);
        auto woken = [&] { return self->woken || !self->sends.empty() || !self->posted.empty(); };
        if (wake_at) {
            self->wakeup.wait_until(lock, *wake_at, woken);
        } else {
            self->wakeup.wait(lock, woken);
        }
    }
}

}  // namespace qarn::winmsg
