#include "api/util/clock.h"

#include <algorithm>
#include <thread>

namespace qarn {
namespace {

class steady_clock_impl : public driver_clock {
public:
    uint64_t now_ms() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sleep_ms(uint64_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t ms,
                  const std::function<bool()>& done) override {
        return cv.wait_for(lock, std::chrono::milliseconds(ms), done);
    }
};

// Made at first use and never destroyed: exit() runs the static destructors of every library in
// one order while the driver's threads may still wait on the clock and the unload work of the
// layers above (which stops them) waits on it too.
struct clock_state {
    std::mutex mutex;
    std::shared_ptr<driver_clock> steady = std::make_shared<steady_clock_impl>();
    std::shared_ptr<driver_clock> installed;
};

clock_state& state() {
    static clock_state* s = new clock_state;
    return *s;
}

}  // namespace

bool driver_clock::poll_until(const std::function<bool()>& done, uint64_t step_ms,
                              uint64_t limit_ms) {
    const uint64_t begin = now_ms();
    while (!done()) {
        if (now_ms() - begin >= limit_ms) return done();
        sleep_ms(step_ms);
    }
    return true;
}

driver_clock& current_clock() {
    clock_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The installed clock outlives every use: set_clock keeps the previous one alive for its
    // caller, and tests restore clocks only while the driver is idle.
    return s.installed ? *s.installed : *s.steady;
}

std::shared_ptr<driver_clock> set_clock(std::shared_ptr<driver_clock> c) {
    clock_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto previous = s.installed ? s.installed : s.steady;
    s.installed = std::move(c);
    return previous;
}

uint64_t manual_clock::now_ms() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

void manual_clock::sleep_ms(uint64_t ms) {
    advance(ms);
    std::this_thread::yield();
}

bool manual_clock::wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            uint64_t ms, const std::function<bool()>& done) {
    // Really wait a moment at a time, so another thread can make `done` true; each moment
    // moves this clock by a slice of the whole wait, so a long time-out passes in a few
    // dozen real milliseconds.
    const uint64_t deadline = now_ms() + ms;
    const uint64_t slice = std::max<uint64_t>(1, std::min<uint64_t>(ms / 64, 1000));
    while (!done()) {
        const uint64_t now = now_ms();
        if (now >= deadline) return done();
        cv.wait_for(lock, std::chrono::milliseconds(1));
        advance(std::min(slice, deadline - now));
    }
    return true;
}

bool manual_clock::poll_until(const std::function<bool()>& done, uint64_t step_ms,
                              uint64_t limit_ms) {
    // As a wait: a real moment at a time, each moving this clock by a slice of the whole limit
    // (never less than a step). A poll step by step would take the limit's steps in yields,
    // which on a loaded machine made a two-minute time-out last many real minutes.
    const uint64_t begin = now_ms();
    const uint64_t slice =
        std::max<uint64_t>({1, step_ms, std::min<uint64_t>(limit_ms / 64, 1000)});
    while (!done()) {
        const uint64_t passed = now_ms() - begin;
        if (passed >= limit_ms) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        advance(std::min(slice, limit_ms - passed));
    }
    return true;
}

void manual_clock::advance(uint64_t ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += ms;
}

}  // namespace qarn
