/*
 * Computes the driver's time from the steady clock and a pair of bases, the virtual and the real
 * time of the last mode change. A mutex guards the bases and the mode, and is released before any
 * real waiting.
 */
#include "test_support/test_clock.h"

#include <chrono>
#include <memory>
#include <thread>

namespace qarn::test {

namespace {
uint64_t real_us() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

test_clock& test_clock::instance() {
    static std::shared_ptr<test_clock> clock = [] {
        auto c = std::make_shared<test_clock>();
        c->base_real_us_ = real_us();
        qarn::set_clock(c);
        return c;
    }();
    return *clock;
}

// Call with mutex_ held. After 5000 real microseconds, racing adds 5000 ms and the other modes 5.
uint64_t test_clock::now_locked(uint64_t now_us) {
    const uint64_t elapsed_us = now_us - base_real_us_;
    return base_virtual_ms_ + (mode_ == racing ? elapsed_us : elapsed_us / 1000);
}

void test_clock::set_mode(mode m) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t now_us = real_us();
    // Settles the time so far at the old rate; changing mode_ first would rescale it.
    base_virtual_ms_ = now_locked(now_us);
    base_real_us_ = now_us;
    mode_ = m;
}

test_clock::mode test_clock::current_mode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_;
}

uint64_t test_clock::now_ms() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_locked(real_us());
}

void test_clock::sleep_ms(uint64_t ms) {
    mode m;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        m = mode_;
        if (m == skipping && ms >= 100) {
            // Moves the time on, so that now_ms() shows the skipped sleep as passed.
            base_virtual_ms_ += ms;
            return;
        }
    }
    if (m == racing)
        std::this_thread::sleep_for(std::chrono::microseconds(ms));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool test_clock::wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          uint64_t ms, const std::function<bool()>& done) {
    // Skipping shortens sleeps only; its waits here take real milliseconds.
    const bool fast = current_mode() == racing;
    return fast ? cv.wait_for(lock, std::chrono::microseconds(ms), done)
                : cv.wait_for(lock, std::chrono::milliseconds(ms), done);
}

}  // namespace qarn::test
