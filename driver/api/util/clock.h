// The driver's clock. Every wait and time-out of the driver goes through it, so tests can put a
// manual clock in its place and run a two-minute time-out in milliseconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qarn {

class driver_clock {
public:
    virtual ~driver_clock() = default;
    // Milliseconds on a monotonic scale.
    virtual uint64_t now_ms() = 0;
    virtual void sleep_ms(uint64_t ms) = 0;
    // Waits on `cv` until `done()` holds or `ms` have passed on this clock; true when done.
    virtual bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          uint64_t ms, const std::function<bool()>& done) = 0;
    // Asks `done()` every `step_ms` until it holds or `limit_ms` have passed on this clock; true
    // when done.
    virtual bool poll_until(const std::function<bool()>& done, uint64_t step_ms, uint64_t limit_ms);
};

// The clock in force for the whole driver (the steady clock unless a test installed another).
driver_clock& current_clock();
// Installs `c` as the driver's clock (null restores the steady clock); returns the previous one.
std::shared_ptr<driver_clock> set_clock(std::shared_ptr<driver_clock> c);

// A clock for tests: time moves only when someone sleeps or waits on it (or advance() is called),
// and then at once by the full amount asked for.
class manual_clock : public driver_clock {
public:
    uint64_t now_ms() override;
    void sleep_ms(uint64_t ms) override;
    bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t ms,
                  const std::function<bool()>& done) override;
    bool poll_until(const std::function<bool()>& done, uint64_t step_ms,
                    uint64_t limit_ms) override;
    void advance(uint64_t ms);

private:
    std::mutex mutex_;
    uint64_t now_ = 0;
};

}  // namespace qarn
