// Queues across threads: posts wake a waiting thread and its eventfd, hooks run on the thread that
// installed them, other threads' windows are refused where only the owner may act, windows end
// with their thread, and the pump wakes for messages and for wake_thread.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "qarn_winmsg/winmsg.h"
#include "support/hang_guard.h"
#include "support/loop_thread.h"

namespace qarn::winmsg {
namespace {

using test::hang_guard;
using test::loop_thread;
using test::state_of;

// A second thread works against the calling one, and promises hand over window handles and thread
// ids before they are used. Messages carry numbers in wparam; logging_proc runs on the window's
// thread and records each number with the id of the thread it ran on. One lock covers both lists,
// so entry i of one belongs to entry i of the other. Tests that read the log first stop the loop
// or join the posters.
struct log_state {
    std::mutex mutex;
    std::vector<std::uintptr_t> seen;
    std::vector<thread_id> threads;
};

std::intptr_t logging_proc(window_handle window, message_id id, std::uintptr_t wparam,
                           std::intptr_t) {
    if (id == kUserMessage) {
        log_state& state = state_of<log_state>(window);
        std::lock_guard<std::mutex> lock(state.mutex);
        state.seen.push_back(wparam);
        state.threads.push_back(current_thread_id());
    }
    return 0;
}

TEST(QueueThreads, PostsFromAnotherThreadReachTheWaitingLoopInOrder) {
    hang_guard guard("PostsFromAnotherThreadReachTheWaitingLoopInOrder");
    log_state state;
    loop_thread owner(logging_proc, &state);
    for (std::uintptr_t i = 0; i < 200; ++i) {
        ASSERT_TRUE(post_message(owner.window(), kUserMessage, i, 0));
    }
    // Stop follows straight after the last post, so messages may still be queued; all 200 must be
    // dispatched before it returns, since the checks below read the log without its lock.
    owner.stop();
    ASSERT_EQ(state.seen.size(), 200u);
    for (std::uintptr_t i = 0; i < 200; ++i) {
        EXPECT_EQ(state.seen[i], i);
        EXPECT_EQ(state.threads[i], owner.id());
    }
}

TEST(QueueThreads, ThreadMessagesReachTheThreadById) {
    hang_guard guard("ThreadMessagesReachTheThreadById");
    std::promise<thread_id> started;
    std::promise<message> got;
    std::thread receiver([&] {
        started.set_value(current_thread_id());
        message msg{};
        get_message(msg);
        got.set_value(msg);
    });
    const thread_id id = started.get_future().get();
    // This post may come before the receiver has reached get_message, so the queue has to hold it
    // until then.
    ASSERT_TRUE(post_thread_message(id, kAppMessage, 77, -7));
    const message msg = got.get_future().get();
    EXPECT_EQ(msg.window, nullptr);
    EXPECT_EQ(msg.id, kAppMessage);
    EXPECT_EQ(msg.wparam, 77u);
    EXPECT_EQ(msg.lparam, -7);
    receiver.join();
}

TEST(QueueThreads, TheEventFdWakesAPollWhenAnotherThreadPosts) {
    message msg{};
    // Tests may share this thread's queue; a leftover message would make poll return early or be
    // taken in place of the posted one.
    while (peek_message(msg)) {
    }
    const int fd = thread_event_fd();
    const thread_id me = current_thread_id();
    std::thread poster([me] {
        // The pause makes it likely that poll is already sleeping; if the post comes first, the
        // descriptor is already readable and poll still returns 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        post_thread_message(me, kAppMessage, 1, 0);
    });
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 10000), 1);
    poster.join();
    ASSERT_TRUE(peek_message(msg));
    EXPECT_EQ(msg.wparam, 1u);
    p.revents = 0;
    // With a timeout of 0 poll only reports the present state: 0 means that taking the last
    // message made the descriptor unreadable again.
    EXPECT_EQ(poll(&p, 1, 0), 0);
}

TEST(QueueThreads, HooksRunOnlyOnTheThreadThatInstalledThem) {
    hang_guard guard("HooksRunOnlyOnTheThreadThatInstalledThem");
    // The hook captures nothing, so it reports through statics; they are reset because a repeated
    // run in the same process keeps the old values.
    static std::atomic<thread_id> hooked_on{0};
    static std::atomic<int> hook_calls{0};
    hooked_on = 0;
    hook_calls = 0;
    std::promise<std::pair<window_handle, hook_handle>> made;
    std::promise<void> may_run;
    auto run = may_run.get_future();
    std::thread owner([&] {
        window_handle window = create_window();
        hook_handle hook = install_message_hook(
            [](hook_handle self, message& msg, bool removed, void*) {
                hooked_on = current_thread_id();
                ++hook_calls;
                call_next_hook(self, msg, removed);
            },
            nullptr);
        made.set_value({window, hook});
        // Keeps the owner from its queue until the other thread has finished its checks, so a
        // count above 0 before then would come from the wrong thread.
        run.wait();
        message msg{};
        get_message(msg);
        EXPECT_EQ(hooked_on.load(), current_thread_id());
        EXPECT_TRUE(remove_message_hook(hook));
    });
    auto [window, hook] = made.get_future().get();
    EXPECT_FALSE(remove_message_hook(hook)) << "another thread's hook";
    post_thread_message(current_thread_id(), kAppMessage, 1, 0);
    message msg{};
    ASSERT_TRUE(peek_message(msg));
    EXPECT_EQ(hook_calls.load(), 0) << "this thread's messages do not pass the other's hooks";
    message fake{window, kUserMessage, 0, 0, 0, {0, 0}};
    call_next_hook(hook, fake, true);
    EXPECT_EQ(hook_calls.load(), 0);
    post_message(window, kUserMessage, 1, 0);
    may_run.set_value();
    owner.join();
    EXPECT_EQ(hook_calls.load(), 1);
}

TEST(QueueThreads, OnlyTheOwnerDestroysFiltersOrDispatchesItsWindow) {
    log_state state;
    loop_thread owner(logging_proc, &state);
    const window_handle window = owner.window();
    EXPECT_FALSE(destroy_window(window));
    EXPECT_TRUE(is_window(window));
    message msg{};
    EXPECT_FALSE(peek_message(msg, window));
    EXPECT_EQ(get_message(msg, window), get_result::failed);
    // logging_proc would answer 0 as well, so this result alone proves nothing; the empty log
    // checked after stop shows that it did not run.
    EXPECT_EQ(dispatch_message(message{window, kUserMessage, 1, 0, 0, {0, 0}}), 0);
    // Properties and visibility may be read and written from any thread.
    EXPECT_TRUE(set_property(window, "seen", 3));
    EXPECT_EQ(get_property(window, "seen"), 3u);
    owner.stop();
    EXPECT_TRUE(state.seen.empty()) << "the procedure never ran on a thread not its owner";
    EXPECT_FALSE(is_window(window)) << "the window ended with its thread";
}

TEST(QueueThreads, PumpReturnsWhenAnotherThreadSetsTheConditionAndWakesIt) {
    hang_guard guard("PumpReturnsWhenAnotherThreadSetsTheConditionAndWakesIt");
    std::atomic<bool> flag{false};
    const thread_id me = current_thread_id();
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The flag is set before the wake: in the other order the pump could wake, still read
        // false and go back to sleep with nothing left to wake it.
        flag = true;
        wake_thread(me);
    });
    EXPECT_EQ(pump_until([&] { return flag.load(); }), pump_result::done);
    setter.join();
}

// Several threads post to one window of the pumping thread; every message is dispatched and each
// poster's messages keep their order.
TEST(QueueThreads, PumpDispatchesPostsFromManyThreadsInEachPostersOrder) {
    constexpr int kPosters = 4;
    constexpr int kEach = 500;
    log_state state;
    window_handle window = create_window(logging_proc);
    set_property(window, "state", reinterpret_cast<std::uintptr_t>(&state));
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([window, p] {
            for (int i = 0; i < kEach; ++i) {
                // The poster sits above bit 15 and its counter below: poster 2, message 5 is
                // 0x20005, so kEach must not exceed 65536. A refused post is retried with the same
                // i, which keeps the order.
                while (!post_message(window, kUserMessage, (std::uintptr_t(p) << 16) | i, 0)) {
                    std::this_thread::yield();  // queue full: the pump catches up
                }
            }
        });
    }
    auto all_seen = [&] {
        std::lock_guard<std::mutex> lock(state.mutex);
        return state.seen.size() == kPosters * kEach;
    };
    EXPECT_EQ(pump_until(all_seen, std::chrono::seconds(60)), pump_result::done);
    for (auto& t : posters) {
        t.join();
    }
    // next[p] is the number expected from poster p, however the posters interleave. After a
    // mismatch it resumes from the value seen, so 0, 1, 3, 4 is reported once, at 3.
    std::vector<int> next(kPosters, 0);
    for (std::uintptr_t value : state.seen) {
        const int p = static_cast<int>(value >> 16);
        EXPECT_EQ(static_cast<int>(value & 0xFFFF), next[p]) << "poster " << p;
        next[p] = static_cast<int>(value & 0xFFFF) + 1;
    }
    destroy_window(window);
}

}  // namespace
}  // namespace qarn::winmsg
