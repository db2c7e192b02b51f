// Threads, events, recursive locks and the clocks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "qarnbase/thread.h"
#include "test_thread_log_sandbox.h"

namespace {

// Holds one event for the length of a test. The constructor checks with EXPECT because gtest's
// ASSERT macros return from the function and cannot be used in a constructor. A thread that uses
// the event must be joined before the guard leaves scope, since the destructor destroys it.
struct EventGuard {
    LumoEvent event = nullptr;
    EventGuard(int manual, int initial) {
        EXPECT_EQ(LumoBase_CreateEvent(manual, initial, &event), 0u);
    }
    ~EventGuard() { LumoBase_DestroyEvent(event); }
};

// Status 3 is the answer to a missing handle, callback or output pointer, and 0 is success
// throughout these tests.
TEST(BaseThread, NullArgumentsGiveInvalidArgument) {
    LumoThread thread = nullptr;
    LumoEvent event = nullptr;
    LumoLock lock = nullptr;
    double seconds = 0;
    EXPECT_EQ(LumoBase_OpenThread(nullptr, nullptr, &thread), 3u);
    // A real callback is given here, so the refusal cannot come from the missing callback of the
    // call above.
    EXPECT_EQ(LumoBase_OpenThread([](LumoThread, void*) {}, nullptr, nullptr), 3u);
    EXPECT_EQ(LumoBase_CloseThread(nullptr), 3u);
    EXPECT_EQ(LumoBase_CreateEvent(0, 0, nullptr), 3u);
    EXPECT_EQ(LumoBase_DestroyEvent(event), 3u);
    EXPECT_EQ(LumoBase_SetEvent(event), 3u);
    EXPECT_EQ(LumoBase_ResetEvent(event), 3u);
    EXPECT_EQ(LumoBase_WaitEvent(event), 3u);
    // A null event must be told apart from an unsignalled one, which gives 8 at zero timeout.
    EXPECT_EQ(LumoBase_WaitEventTimeout(event, 0), 3u);
    EXPECT_EQ(LumoBase_CreateLock(nullptr), 3u);
    EXPECT_EQ(LumoBase_DestroyLock(lock), 3u);
    EXPECT_EQ(LumoBase_EnterLock(lock), 3u);
    EXPECT_EQ(LumoBase_LeaveLock(lock), 3u);
    EXPECT_EQ(LumoBase_GetTickCount(nullptr), 3u);
    // The ticks are in rising order because a reversed pair also gives 3, which would hide whether
    // the null output was noticed.
    EXPECT_EQ(LumoBase_GetIntervalSeconds(1, 2, nullptr), 3u);
    EXPECT_EQ(LumoBase_GetLocalTime(nullptr), 3u);
    (void)seconds;
}

TEST(BaseThread, ThreadGetsItsOwnHandleAndParameter) {
    struct Seen {
        std::atomic<LumoThread> handle{nullptr};
        std::atomic<void*> param{nullptr};
    } seen;
    LumoThread thread = nullptr;
    // The callback captures nothing, so it reaches the test's locals only through the parameter
    // pointer.
    ASSERT_EQ(LumoBase_OpenThread(
                  [](LumoThread self, void* param) {
                      auto* s = static_cast<Seen*>(param);
                      s->handle = self;
                      s->param = param;
                  },
                  &seen, &thread),
              0u);
    ASSERT_NE(thread, nullptr);
    // The join must come before the checks below: it ensures both fields are written and that the
    // thread no longer uses seen, which lives on this stack.
    EXPECT_EQ(LumoBase_CloseThread(thread), 0u);  // joins
    EXPECT_EQ(seen.handle.load(), thread);
    EXPECT_EQ(seen.param.load(), &seen);
}

TEST(BaseThread, CloseOfAnEndedThreadReturnsAtOnce) {
    LumoEvent ended = nullptr;
    ASSERT_EQ(LumoBase_CreateEvent(1, 0, &ended), 0u);
    LumoThread thread = nullptr;
    ASSERT_EQ(LumoBase_OpenThread(
                  [](LumoThread, void* e) { LumoBase_SetEvent(static_cast<LumoEvent>(e)); }, ended,
                  &thread),
              0u);
    // Setting the event is the last thing the callback does, so after this wait the close has next
    // to nothing to wait for.
    ASSERT_EQ(LumoBase_WaitEvent(ended), 0u);
    EXPECT_EQ(LumoBase_CloseThread(thread), 0u);
    // Destroyed only after the close has joined the thread, which may still be inside its set call
    // when the wait above returns.
    LumoBase_DestroyEvent(ended);
}

TEST(BaseThread, ZeroTimeoutTestsTheStateWithoutWaiting) {
    EventGuard unsignalled(0, 0);
    EXPECT_EQ(LumoBase_WaitEventTimeout(unsignalled.event, 0), 8u);

    // Automatic and signalled from the start: the first wait takes the signal and the second finds
    // none.
    EventGuard automatic(0, 1);
    EXPECT_EQ(LumoBase_WaitEventTimeout(automatic.event, 0), 0u);
    EXPECT_EQ(LumoBase_WaitEventTimeout(automatic.event, 0), 8u);  // the wait reset it

    EventGuard manual(1, 1);
    EXPECT_EQ(LumoBase_WaitEventTimeout(manual.event, 0), 0u);
    EXPECT_EQ(LumoBase_WaitEvent(manual.event), 0u);
    EXPECT_EQ(LumoBase_WaitEventTimeout(manual.event, 0), 0u);  // stays signalled
    EXPECT_EQ(LumoBase_ResetEvent(manual.event), 0u);
    EXPECT_EQ(LumoBase_WaitEventTimeout(manual.event, 0), 8u);
}

TEST(BaseThread, TimedWaitTimesOutWithEight) {
    EventGuard event(1, 0);
    EXPECT_EQ(LumoBase_WaitEventTimeout(event.event, 20), 8u);
}

// The setter may run before or after the wait begins. Both orders pass, because an automatic event
// keeps its signal until a wait takes it.
TEST(BaseThread, InfiniteTimeoutWaitsUntilSignalled) {
    EventGuard event(0, 0);
    std::thread setter([&] { LumoBase_SetEvent(event.event); });
    EXPECT_EQ(LumoBase_WaitEventTimeout(event.event, LUMO_WAIT_INFINITE), 0u);
    setter.join();
}

// Signals are not counted: the second set finds the event already signalled and adds nothing. One
// waiter takes the signal, the other gets 8 after its timeout, so released ends at 1. The timeout
// is what lets the losing thread finish and be joined.
TEST(BaseThread, AutomaticEventSetTwiceReleasesOneWaiter) {
    EventGuard event(0, 0);
    LumoBase_SetEvent(event.event);
    LumoBase_SetEvent(event.event);
    std::atomic<int> released{0};
    auto waiter = [&] {
        if (LumoBase_WaitEventTimeout(event.event, 200) == 0) ++released;
    };
    std::thread a(waiter), b(waiter);
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 1);
}

// A single set must free all three, including a waiter that only starts waiting afterwards, as
// nothing resets the event. The waits have no timeout, so a waiter left behind would hang its join
// instead of failing the count.
TEST(BaseThread, ManualEventReleasesEveryWaiter) {
    EventGuard event(1, 0);
    std::atomic<int> released{0};
    auto waiter = [&] {
        if (LumoBase_WaitEvent(event.event) == 0) ++released;
    };
    std::thread a(waiter), b(waiter), c(waiter);
    LumoBase_SetEvent(event.event);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(BaseThread, LockIsRecursiveAndFreeOnlyAfterEveryLeave) {
    LumoLock lock = nullptr;
    ASSERT_EQ(LumoBase_CreateLock(&lock), 0u);
    EventGuard entered(1, 0);
    std::atomic<bool> otherHolds{false};
    ASSERT_EQ(LumoBase_EnterLock(lock), 0u);
    ASSERT_EQ(LumoBase_EnterLock(lock), 0u);
    // Started only after both enters, so this thread cannot get the lock first. The main thread's
    // hold count goes 2, 1, 0, and only the last step lets it in.
    std::thread other([&] {
        LumoBase_EnterLock(lock);
        otherHolds = true;
        // Signalled after the flag is set and while the lock is still held, so seeing the event
        // means the lock was really obtained.
        LumoBase_SetEvent(entered.event);
        LumoBase_LeaveLock(lock);
    });
    EXPECT_EQ(LumoBase_LeaveLock(lock), 0u);
    EXPECT_EQ(LumoBase_WaitEventTimeout(entered.event, 50), 8u);  // still held once
    EXPECT_FALSE(otherHolds.load());
    EXPECT_EQ(LumoBase_LeaveLock(lock), 0u);
    EXPECT_EQ(LumoBase_WaitEvent(entered.event), 0u);
    // The other thread may still be leaving the lock after it signals, so it is joined before the
    // lock is destroyed.
    other.join();
    EXPECT_TRUE(otherHolds.load());
    EXPECT_EQ(LumoBase_DestroyLock(lock), 0u);
}

TEST(BaseThread, LockKeepsACounterConsistent) {
    LumoLock lock = nullptr;
    ASSERT_EQ(LumoBase_CreateLock(&lock), 0u);
    // Deliberately a plain long: only the lock keeps the three threads from losing increments, and
    // 3 x 10000 must give exactly 30000.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            LumoBase_EnterLock(lock);
            ++counter;
            LumoBase_LeaveLock(lock);
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 30000);
    LumoBase_DestroyLock(lock);
}

TEST(BaseThread, IntervalSecondsFollowTheMonotonicClock) {
    uint64_t begin = 0, end = 0;
    ASSERT_EQ(LumoBase_GetTickCount(&begin), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(LumoBase_GetTickCount(&end), 0u);
    // Starts negative so that a call that reports success without writing the result fails the
    // lower bound.
    double seconds = -1;
    ASSERT_EQ(LumoBase_GetIntervalSeconds(begin, end, &seconds), 0u);
    // The lower bound leaves some slack under the 20 ms sleep, and the upper one is wide enough
    // for a loaded machine. A result in microseconds, about 20000, would still fail.
    EXPECT_GE(seconds, 0.015);
    EXPECT_LT(seconds, 60.0);

    EXPECT_EQ(LumoBase_GetIntervalSeconds(end, end, &seconds), 0u);
    EXPECT_EQ(seconds, 0.0);

    // A marker value shows that a reversed interval is refused without touching the output.
    seconds = 42.0;
    EXPECT_EQ(LumoBase_GetIntervalSeconds(end, begin, &seconds), 3u);
    EXPECT_EQ(seconds, 42.0);  // unchanged
}

TEST(BaseThread, LocalTimeMatchesTheSystemClock) {
    // time() reads the coarse clock, which may still show the last second when the fine one the
    // call reads has passed it: both ends read the fine clock.
    auto seconds_now = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    time_t before = seconds_now();
    LumoTimeInfo now{};
    ASSERT_EQ(LumoBase_GetLocalTime(&now), 0u);
    time_t after = seconds_now();
    struct tm local;
    localtime_r(&before, &local);
    // The fields are compared only if the same second was read on both sides of the call. If the
    // second changed in between, either value could be right, so only the range checks below
    // remain.
    if (before == after) {
        // struct tm counts years from 1900 and months from 0, while the call gives calendar
        // values: tm_year 124 and tm_mon 0 must match 2024 and 1.
        EXPECT_EQ(now.year, local.tm_year + 1900);
        EXPECT_EQ(now.month, local.tm_mon + 1);
        EXPECT_EQ(now.day, local.tm_mday);
        EXPECT_EQ(now.dayOfWeek, local.tm_wday);
        EXPECT_EQ(now.hour, local.tm_hour);
        EXPECT_EQ(now.minute, local.tm_min);
        EXPECT_EQ(now.second, local.tm_sec);
    }
    EXPECT_LT(now.millisecond, 1000);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

}  // namespace
