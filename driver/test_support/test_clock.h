// The driver's clock for a whole test program that scans from the simulator: sleeps of the
// driver's waits pass at once or time races, so that long time-outs run in milliseconds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "api/util/clock.h"

namespace qarn::test {

// The driver's clock for the whole test program, installed once (threads of the USB layer
// outlive single tests and keep using it). Skipping: the real clock, except that sleeps of
// 100 ms and more pass at once (the simulated device needs no settling time). Racing: a
// second passes in a real millisecond, for every thread alike. Real: the real clock, for a
// wait on what other threads bring in real time (a device's departure, say). Time runs on
// without a jump when the mode changes.
class test_clock : public qarn::driver_clock {
public:
    enum mode { skipping, racing, real };
    static test_clock& instance();
    void set_mode(mode m);
    mode current_mode();

    uint64_t now_ms() override;
    void sleep_ms(uint64_t ms) override;
    bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t ms,
                  const std::function<bool()>& done) override;

private:
    uint64_t now_locked(uint64_t real_us);
    std::mutex mutex_;
    mode mode_ = skipping;
    uint64_t base_virtual_ms_ = 0;
    uint64_t base_real_us_ = 0;
};

// Puts the program's clock in a mode for the lifetime of the object.
class clock_mode {
public:
    explicit clock_mode(test_clock::mode m) : previous_(test_clock::instance().current_mode()) {
        test_clock::instance().set_mode(m);
    }
    ~clock_mode() { test_clock::instance().set_mode(previous_); }

private:
    test_clock::mode previous_;
};

}  // namespace qarn::test
