// Sends across threads: the procedure runs on the window's thread, threads that send to each other
// never deadlock, and a send to a window whose thread is gone fails instead of hanging.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "qarn_winmsg/winmsg.h"
#include "support/hang_guard.h"
#include "support/loop_thread.h"

namespace qarn::winmsg {
namespace {

using test::hang_guard;
using test::loop_thread;
using test::state_of;

constexpr message_id kAsk = kUserMessage + 1;
constexpr message_id kThrow = kUserMessage + 2;

struct recorder_state {
    std::atomic<thread_id> ran_on{0};
};

std::intptr_t recording_proc(window_handle window, message_id id, std::uintptr_t wparam,
                             std::intptr_t) {
    if (id == kThrow) {
        throw std::runtime_error("procedure failed");
    }
    if (id == kAsk) {
        state_of<recorder_state>(window).ran_on = current_thread_id();
        return static_cast<std::intptr_t>(wparam) * 2;
    }
    return 0;
}

// Blocks until the calling thread's queue holds something, by its eventfd.
void wait_for_input() {
    pollfd p{thread_event_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1) << "nothing arrived";
}

TEST(Send, RunsTheProcedureOnTheWindowsThreadAndReturnsItsResult) {
    hang_guard guard("RunsTheProcedureOnTheWindowsThreadAndReturnsItsResult");
    recorder_state state;
    loop_thread owner(recording_proc, &state);
    EXPECT_EQ(send_message(owner.window(), kAsk, 21, 0), std::optional<std::intptr_t>(42));
    EXPECT_EQ(state.ran_on.load(), owner.id());
    EXPECT_NE(owner.id(), current_thread_id());
}

// The main thread sends to the worker, whose procedure sends back to a window of the main
// thread while the main thread is still waiting for its own send.
TEST(Send, ANestedSendBackToTheWaitingSenderRuns) {
    hang_guard guard("ANestedSendBackToTheWaitingSenderRuns");
    static window_handle main_window = nullptr;
    main_window = create_window(
        [](window_handle, message_id, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
            return 100 + static_cast<std::intptr_t>(wparam);
        });
    loop_thread worker(
        [](window_handle, message_id id, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
            if (id != kAsk) {
                return 0;
            }
            return send_message(main_window, kAsk, wparam, 0).value_or(-1000) + 1;
        });
    EXPECT_EQ(send_message(worker.window(), kAsk, 5, 0), std::optional<std::intptr_t>(106));
    worker.stop();
    destroy_window(main_window);
}

// Two threads that do nothing but send to each other's windows, at the same time.
TEST(Send, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    hang_guard guard("TwoThreadsSendingToEachOtherDoNotDeadlock");
    constexpr int kRounds = 300;
    struct side {
        std::promise<window_handle> window;
        std::promise<thread_id> id;
        int answered = 0;
    };
    side sides[2];
    std::atomic<int> finished{0};
    auto run = [&](int me) {
        window_handle own = create_window(
            [](window_handle, message_id, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
                return static_cast<std::intptr_t>(wparam) + 1;
            });
        sides[me].window.set_value(own);
        sides[me].id.set_value(current_thread_id());
        window_handle peer = sides[1 - me].window.get_future().get();
        thread_id peer_id = sides[1 - me].id.get_future().get();
        for (int i = 0; i < kRounds; ++i) {
            if (send_message(peer, kAsk, i, 0) == std::optional<std::intptr_t>(i + 1)) {
                ++sides[me].answered;
            }
        }
        // The peer may still be sending: keep answering until both are through.
        ++finished;
        wake_thread(peer_id);
        pump_until([&] { return finished == 2; });
        destroy_window(own);
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(sides[0].answered, kRounds);
    EXPECT_EQ(sides[1].answered, kRounds);
}

TEST(Send, ToAWindowWhoseThreadHasEndedFails) {
    window_handle orphan = nullptr;
    thread_id ended = 0;
    std::thread([&] {
        orphan = create_window(recording_proc);
        set_property(orphan, "kept", 1);
        ended = current_thread_id();
    }).join();
    EXPECT_FALSE(is_window(orphan));
    EXPECT_EQ(send_message(orphan, kAsk, 1, 0), std::nullopt);
    EXPECT_FALSE(post_message(orphan, kAsk, 1, 0));
    EXPECT_EQ(get_property(orphan, "kept"), 0u);
    EXPECT_FALSE(post_thread_message(ended, kAsk, 1, 0));
    EXPECT_FALSE(wake_thread(ended));
}

// The owner takes nothing from its queue: it waits until the send is queued and then ends (or
// destroys the window). The waiting sender gets a failure instead of waiting for ever.
TEST(Send, AWaitingSendFailsWhenTheOwnerEndsOrDestroysTheWindow) {
    hang_guard guard("AWaitingSendFailsWhenTheOwnerEndsOrDestroysTheWindow");
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "window destroyed" : "thread ended");
        std::promise<window_handle> made;
        std::promise<void> answered;
        std::thread owner([&] {
            window_handle window = create_window(recording_proc);
            made.set_value(window);
            wait_for_input();
            if (destroy) {
                EXPECT_TRUE(destroy_window(window));
                // Still alive, and taking nothing: only the destruction may end the send.
                answered.get_future().wait();
            }
        });
        window_handle window = made.get_future().get();
        EXPECT_EQ(send_message(window, kAsk, 1, 0), std::nullopt);
        answered.set_value();
        owner.join();
    }
}

TEST(Send, AThrowingProcedureFailsThatSendAndTheOwnerGoesOn) {
    hang_guard guard("AThrowingProcedureFailsThatSendAndTheOwnerGoesOn");
    recorder_state state;
    loop_thread owner(recording_proc, &state);
    EXPECT_EQ(send_message(owner.window(), kThrow, 1, 0), std::nullopt);
    EXPECT_EQ(send_message(owner.window(), kAsk, 3, 0), std::optional<std::intptr_t>(6));
}

// Sends run before the posted messages of the owner and are served while the owner pumps.
TEST(Send, IsServedWhileTheOwnerWaitsInThePump) {
    hang_guard guard("IsServedWhileTheOwnerWaitsInThePump");
    recorder_state state;
    std::promise<std::pair<window_handle, thread_id>> made;
    std::atomic<bool> release{false};
    std::thread owner([&] {
        window_handle window = create_window(recording_proc);
        set_property(window, "state", reinterpret_cast<std::uintptr_t>(&state));
        made.set_value({window, current_thread_id()});
        pump_until([&] { return release.load(); });
    });
    auto [window, owner_id] = made.get_future().get();
    EXPECT_EQ(send_message(window, kAsk, 8, 0), std::optional<std::intptr_t>(16));
    EXPECT_EQ(state.ran_on.load(), owner_id);
    release = true;
    wake_thread(owner_id);
    owner.join();
}

// The way a Qt thread serves its queue: it sleeps in poll on the eventfd (a QSocketNotifier) and,
// when woken, takes messages until there are none. Sends reach it that way too.
TEST(Send, IsServedByALoopThatWatchesOnlyTheEventFd) {
    hang_guard guard("IsServedByALoopThatWatchesOnlyTheEventFd");
    recorder_state state;
    std::promise<std::pair<window_handle, thread_id>> made;
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        window_handle window = create_window(recording_proc);
        set_property(window, "state", reinterpret_cast<std::uintptr_t>(&state));
        made.set_value({window, current_thread_id()});
        while (!stop) {
            pollfd p{thread_event_fd(), POLLIN, 0};
            poll(&p, 1, -1);
            message msg{};
            while (peek_message(msg)) {
                dispatch_message(msg);
            }
        }
    });
    auto [window, owner_id] = made.get_future().get();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(send_message(window, kAsk, i, 0), std::optional<std::intptr_t>(2 * i));
    }
    EXPECT_EQ(state.ran_on.load(), owner_id);
    stop = true;
    post_thread_message(owner_id, kNullMessage, 0, 0);
    owner.join();
}

}  // namespace
}  // namespace qarn::winmsg
