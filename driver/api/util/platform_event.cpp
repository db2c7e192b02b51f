/*
 * Lets one thread sleep until another triggers it, and lets a starter learn that the sleeper has
 * reached its wait. The wake-up flag and the entered flag have separate mutexes and condition
 * variables, so the two conversations do not disturb each other.
 */
#include "api/util/platform_event.h"

#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"

namespace qarn {

void platform_event::set_name(const char* name) { name_ = name ? name : ""; }

bool platform_event::wait(uint32_t timeout_ms) {
    const std::string self = hex_pointer_string(reinterpret_cast<uintptr_t>(this));
    driver_log(log_level::info, "platform_event(%s - %s) --> waiting...", self.c_str(),
               name_.c_str());
    // Set before entered_, so a starter released by entered_ does not read a false left from
    // before this wait.
    waiting_ = true;
    {
        std::lock_guard<std::mutex> lock(entered_mutex_);
        entered_ = true;
    }
    entered_cv_.notify_all();

    bool triggered;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (timeout_ms == infinite) {
            wake_.wait(lock, [this] { return signalled_; });
            triggered = true;
        } else {
            triggered = qarn::current_clock().wait_for(wake_, lock, timeout_ms,
                                                       [this] { return signalled_; });
        }
        // Cleared under the same mutex trigger() uses, so a trigger arriving after this point is
        // kept for the next wait.
        if (triggered) signalled_ = false;
    }
    waiting_ = false;
    driver_log(log_level::info, "platform_event(%s - %s) --> %s.", self.c_str(), name_.c_str(),
               triggered ? "waited" : "wait timeout");
    return triggered;
}

void platform_event::trigger() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    wake_.notify_all();
}

bool platform_event::is_waiting(uint32_t limit_ms) {
    std::unique_lock<std::mutex> lock(entered_mutex_);
    if (limit_ms == infinite) {
        entered_cv_.wait(lock, [this] { return entered_; });
    } else if (!qarn::current_clock().wait_for(entered_cv_, lock, limit_ms,
                                               [this] { return entered_; })) {
        return false;
    }
    // A momentary answer: false here can also mean that the wait has already ended.
    return waiting_;
}

}  // namespace qarn
