// A named wake-up event owned by one thread, with a way for another thread to learn that the
// owner has reached its wait (the start handshake of worker threads).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace qarn {

class platform_event {
public:
    // The time-out value that waits without limit.
    static constexpr uint32_t infinite = 0xFFFFFFFFu;

    platform_event() = default;
    platform_event(const platform_event&) = delete;
    platform_event& operator=(const platform_event&) = delete;

    void set_name(const char* name);
    const std::string& name() const { return name_; }

    // Called by the owning thread. True when the event was triggered, false on time-out. The
    // waiter resets the event itself, so a trigger that came while nobody waited satisfies the
    // next wait at once; several such triggers count as one.
    bool wait(uint32_t timeout_ms = infinite);
    void trigger();

    // Blocks until the owner has entered a wait at least once, then tells whether it is inside
    // a wait now. With a limit, gives false when the owner has not entered a wait within
    // `limit_ms` (a thread that died before its first wait cannot hang its starter).
    bool is_waiting(uint32_t limit_ms = infinite);

private:
    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
    std::atomic<bool> waiting_{false};
    // Set on every entry into a wait and never reset.
    std::mutex entered_mutex_;
    std::condition_variable entered_cv_;
    bool entered_ = false;
};

}  // namespace qarn
