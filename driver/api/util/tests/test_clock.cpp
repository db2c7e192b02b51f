#include <gtest/gtest.h>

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
        std::lock_guard<std::mutex> g(m);
        flag = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    EXPECT_TRUE(c.wait_for(cv, lock, 10'000'000, [&] { return flag; }));
    lock.unlock();
    t.join();
}

TEST(ManualClock, SleepAdvances) {
    manual_clock c;
    c.sleep_ms(500);
    c.advance(20);
    EXPECT_EQ(c.now_ms(), 520u);
}
