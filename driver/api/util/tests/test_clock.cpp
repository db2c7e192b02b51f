/*
 * Checks that manual_clock lets waits and polls of minutes end in little real time and still
 * notices a flag set by another thread. The first test installs the clock for the whole process
 * and puts the previous one back; the others use a local one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "api/util/clock.h"

using namespace qarn;

TEST(ManualClock, LongTimeoutPassesQuicklyAndReportsNotDone) {
    auto manual = std::make_shared<manual_clock>();
    auto previous = set_clock(manual);
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(m);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(current_clock().wait_for(cv, lock, 130000, [] { return false; }));
    EXPECT_GE(manual->now_ms(), 130000u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    set_clock(previous);
}

TEST(ManualClock, WaitEndsWhenAnotherThreadSignals) {
    manual_clock c;
    std::mutex m;
    std::condition_variable cv;
    bool flag = false;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Set under the mutex the waiter tests it with, so the wake-up cannot be lost.
        std::lock_guard<std::mutex> g(m);
        flag = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    EXPECT_TRUE(c.wait_for(cv, lock, 10'000'000, [&] { return flag; }));
    // Had the wait given up early, the thread would still need this mutex, and joining with it
    // held would deadlock.
    lock.unlock();
    t.join();
}

TEST(ManualClock, SleepAdvances) {
    manual_clock c;
    c.sleep_ms(500);
    c.advance(20);
    EXPECT_EQ(c.now_ms(), 520u);
}

// A poll of the driver's (a scan's two-minute wait in 1 ms steps) passes in slices of its limit:
// step by step it took 120000 yields, many real minutes on a loaded machine.
TEST(ManualClock, ALongPollAsksInSlicesOfTheLimit) {
    manual_clock c;
    int asked = 0;
    // The condition never holds, so only the limit ends the poll: 200 questions over 120000 ms
    // means slices of 600 ms on average.
    EXPECT_FALSE(c.poll_until([&] { return ++asked < 0; }, 1, 120000));
    EXPECT_GE(c.now_ms(), 120000u);
    EXPECT_LE(asked, 200);
}

TEST(ManualClock, APollEndsWhenAnotherThreadMakesItDone) {
    manual_clock c;
    std::atomic<bool> flag{false};
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flag = true;
    });
    EXPECT_TRUE(c.poll_until([&] { return flag.load(); }, 5, 10'000'000));
    t.join();
}
