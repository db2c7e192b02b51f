/*
 * Checks the two primitives that threads use to wait for each other: an event that one thread
 * triggers and another waits on, and a queue that hands over buffers and keeps a total of their
 * bytes. Tests with long time-outs install a manual clock so that they finish at once. Where order
 * between threads matters, flags and is_waiting are polled with yield instead of sleeping for a
 * guessed time. Results written by a worker are read after its join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "api/util/blocking_queue.h"
#include "api/util/clock.h"
#include "api/util/platform_event.h"
#include "api/util/tiny_buffer.h"
#include "support/util_test_support.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// Installs a manual clock for one test, so long time-outs pass at once.
struct manual_time {
    // Must stay declared before previous: members are initialised in the order of declaration, and
    // set_clock below needs this clock.
    std::shared_ptr<qarn::manual_clock> clock = std::make_shared<qarn::manual_clock>();
    // set_clock returns the clock it replaces, which the destructor puts back even when an
    // assertion leaves the test early.
    std::shared_ptr<qarn::driver_clock> previous = qarn::set_clock(clock);
    ~manual_time() { qarn::set_clock(previous); }
};

TEST(PlatformEvent, TriggerBeforeWaitIsKeptOnce) {
    platform_event e;
    e.set_name("USB");
    e.trigger();
    e.trigger();
    EXPECT_TRUE(e.wait(0));
    log_capture log;
    EXPECT_FALSE(e.wait(0));  // several triggers counted as one; the waiter reset it
    // Guards against an empty log, where front() would be undefined; the check of the prefix then
    // fails normally.
    const std::string self = log.lines().empty() ? "" : log.lines().front();
    EXPECT_TRUE(log.contains("--> waiting..."));
    EXPECT_TRUE(log.contains(" - USB) --> wait timeout."));
    EXPECT_EQ(self.rfind("platform_event(0x", 0), 0u) << self;
}

TEST(PlatformEvent, NullNameCountsAsEmpty) {
    platform_event e;
    e.set_name("x");
    e.set_name(nullptr);
    EXPECT_EQ(e.name(), "");
}

TEST(PlatformEvent, StartHandshakeParksTheThreadThenWakesIt) {
    platform_event e;
    e.set_name("Image");
    std::atomic<int> woken{0};
    // Waits exactly twice, so the test must give two triggers that are not merged, or the join
    // below would hang.
    std::thread worker([&] {
        for (int i = 0; i < 2; ++i) {
            e.wait();
            ++woken;
        }
    });
    // Returns only once the worker sits in its wait.
    while (!e.is_waiting()) std::this_thread::yield();
    e.trigger();
    while (woken < 1) std::this_thread::yield();
    while (!e.is_waiting()) std::this_thread::yield();
    // Comes only after the first wake-up was counted and the worker waits again. Triggers given in
    // a row before a wait count as one, which would leave the second wait without any.
    e.trigger();
    worker.join();
    EXPECT_EQ(woken, 2);
    EXPECT_FALSE(e.is_waiting());  // after the owner's waits, at once
}

TEST(PlatformEvent, OwnerThatNeverWaitsDoesNotHangItsStarter) {
    manual_time time;
    platform_event e;
    std::thread dies_early([] {});
    dies_early.join();
    // No thread will ever wait on this event, so is_waiting must give up after its 2000 ms and
    // return false. The clock check below shows that this time passed on the driver's clock.
    EXPECT_FALSE(e.is_waiting(2000));
    EXPECT_GE(time.clock->now_ms(), 2000u);
}

TEST(PlatformEvent, LongTimedWaitsRunOnTheDriverClock) {
    manual_time time;
    platform_event e;
    EXPECT_FALSE(e.wait(120000));
    EXPECT_GE(time.clock->now_ms(), 120000u);
    std::thread trigger([&] {
        while (!e.is_waiting()) std::this_thread::yield();
        e.trigger();
    });
    // The other thread triggers only once this wait has begun, so the result true means that a
    // running wait was woken before its time-out.
    EXPECT_TRUE(e.wait(600000));
    trigger.join();
}

TEST(BlockingQueue, TakerReceivesItemsInOrderWithByteTotals) {
    blocking_queue q;
    std::atomic<bool> taking{false};
    blocking_queue::item first;
    std::thread taker([&] {
        // Set just before take, so it shows that the thread runs, not that it is already waiting.
        taking = true;
        first = q.take();
    });
    while (!taking) std::this_thread::yield();
    auto packet = std::make_shared<tiny_buffer>(16, "", "usb", "jpg", 1);
    EXPECT_TRUE(q.put(16, 1, packet));
    taker.join();
    // A taker woken by the put either got the item or, had the put come first, took it at once.
    ASSERT_EQ(first.buffer, packet);
    EXPECT_EQ(first.bytes, 16u);
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(q.total_bytes(), 0u);

    // Items without a buffer are accepted and their bytes still count: 10 + 20 = 30, and 20 after
    // the first is taken.
    q.put(10, 2, nullptr);
    q.put(20, 3, nullptr);
    EXPECT_EQ(q.total_bytes(), 30u);
    EXPECT_EQ(q.take().index, 2);
    EXPECT_EQ(q.total_bytes(), 20u);
    q.clear();
    EXPECT_EQ(q.total_bytes(), 0u);
    EXPECT_EQ(q.size(), 0u);
}

TEST(BlockingQueue, TimedTakeOnEmptyQueueGivesEmptyItem) {
    manual_time time;
    blocking_queue q;
    // A time-out is reported as an item with a null buffer and 0 bytes, so callers must test the
    // buffer.
    const auto item = q.take(5000);
    EXPECT_EQ(item.buffer, nullptr);
    EXPECT_EQ(item.bytes, 0u);
}

TEST(BlockingQueue, ClearAndQuitWakeAWaitingTaker) {
    for (bool quit : {false, true}) {
        blocking_queue q;
        std::atomic<bool> taking{false};
        std::atomic<bool> done{false};
        // Written by the taker alone and read after the join, so it needs no lock.
        blocking_queue::item got;
        std::thread taker([&] {
            taking = true;
            got = q.take();
            done = true;
        });
        while (!taking) std::this_thread::yield();
        // Keep waking until the taker has surely entered its wait and left it.
        while (!done) {
            if (quit)
                q.quit();
            else
                q.clear();
            std::this_thread::yield();
        }
        taker.join();
        // Clear and quit both end a wait without a time-out by giving an empty item; an empty
        // result therefore does not tell the taker which of them happened.
        EXPECT_EQ(got.buffer, nullptr);
    }
}

TEST(BlockingQueue, QuitDropsItemsAndLaterPuts) {
    blocking_queue q;
    auto packet = std::make_shared<tiny_buffer>(8, "", "usb", "jpg", 1);
    // Watches the buffer without keeping it alive. As the packet is moved into the queue, the
    // queue holds the only reference, and expired shows that quit released it.
    std::weak_ptr<tiny_buffer> watch = packet;
    q.put(8, 1, std::move(packet));
    log_capture log;
    q.quit();
    EXPECT_TRUE(log.contains("blocking queue release"));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(q.total_bytes(), 0u);
    EXPECT_FALSE(q.put(4, 2, nullptr));
    EXPECT_EQ(q.size(), 0u);
    // After quit, a take without a time-out returns an empty item at once instead of waiting for
    // ever.
    EXPECT_EQ(q.take().buffer, nullptr);
    EXPECT_TRUE(q.quitting());
}

// The release line is logged even when there is nothing to drop, and the total does not run below
// zero.
TEST(BlockingQueue, QuitOnEmptyQueueLogsAndKeepsZero) {
    blocking_queue q;
    log_capture log;
    q.quit();
    EXPECT_TRUE(log.contains("blocking queue release"));
    EXPECT_EQ(q.total_bytes(), 0u);
}

TEST(BlockingQueue, ByteTotalStaysRightUnderConcurrentPutAndTake) {
    blocking_queue q;
    const int packets = 2000;
    std::atomic<uint64_t> taken_bytes{0};
    std::thread taker([&] {
        int received = 0;
        while (received < packets) {
            auto item = q.take(1000);
            // An empty item here is only a time-out, since each packet put below has a buffer; it
            // is skipped and not counted.
            if (!item.buffer) continue;
            taken_bytes += item.bytes;
            ++received;
        }
    });
    uint64_t put_bytes = 0;
    for (int i = 0; i < packets; ++i) {
        // Sizes run from 1 to 97 and start again: packet 96 has 97 bytes and packet 97 has 1.
        // Varying sizes make a mix-up of items more likely to change the sum.
        const uint64_t n = 1 + i % 97;
        q.put(n, i, std::make_shared<tiny_buffer>(n, "", "usb", "jpg", i));
        put_bytes += n;
    }
    taker.join();
    EXPECT_EQ(taken_bytes, put_bytes);
    EXPECT_EQ(q.total_bytes(), 0u);
}

}  // namespace
