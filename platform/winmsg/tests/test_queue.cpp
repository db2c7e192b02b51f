// The calling thread's own queue: posting, peeking with filters, getting, dispatching, the
// eventfd, the hooks and the pump, all on one thread.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "qarn_winmsg/winmsg.h"
#include "support/hang_guard.h"

namespace qarn::winmsg {
namespace {

// Takes every message left in the calling thread's queue.
std::vector<message> drain(window_handle filter = nullptr, message_id first = 0,
                           message_id last = 0) {
    std::vector<message> taken;
    message msg{};
    while (peek_message(msg, filter, first, last, peek_mode::remove)) {
        taken.push_back(msg);
    }
    return taken;
}

std::vector<message_id> ids_of(const std::vector<message>& messages) {
    std::vector<message_id> ids;
    for (const message& m : messages) {
        ids.push_back(m.id);
    }
    return ids;
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        drain();
        window_ = create_window();
    }
    void TearDown() override {
        destroy_window(window_);
        drain();
    }
    // A get_message or pump that waits for a message that never comes ends the program.
    test::hang_guard guard_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    window_handle window_ = nullptr;
};

TEST_F(Queue, PostedMessagesComeOutInOrderWithTheirFields) {
    ASSERT_TRUE(post_message(window_, kUserMessage + 1, 11, -1));
    ASSERT_TRUE(post_message(window_, kUserMessage + 2, 22, -2));
    ASSERT_TRUE(post_message(window_, kNullMessage, 0, 0));
    const std::vector<message> taken = drain();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].window, window_);
    EXPECT_EQ(taken[0].id, kUserMessage + 1);
    EXPECT_EQ(taken[0].wparam, 11u);
    EXPECT_EQ(taken[0].lparam, -1);
    EXPECT_EQ(taken[1].wparam, 22u);
    EXPECT_EQ(taken[1].lparam, -2);
    EXPECT_EQ(taken[2].id, kNullMessage);
    EXPECT_EQ(taken[2].pt.x, 0);
    EXPECT_LE(taken[0].time, taken[2].time);
}

TEST_F(Queue, PeekWithoutRemovalLeavesTheMessage) {
    post_message(window_, kUserMessage, 1, 0);
    message msg{};
    ASSERT_TRUE(peek_message(msg, nullptr, 0, 0, peek_mode::keep));
    EXPECT_EQ(msg.wparam, 1u);
    ASSERT_TRUE(peek_message(msg, nullptr, 0, 0, peek_mode::keep));
    ASSERT_TRUE(peek_message(msg, nullptr, 0, 0, peek_mode::remove));
    EXPECT_EQ(msg.wparam, 1u);
    EXPECT_FALSE(peek_message(msg, nullptr, 0, 0, peek_mode::keep));
}

TEST_F(Queue, RangeFilterTakesOnlyIdsInsideTheRange) {
    const std::vector<message_id> posted = {0x0010, kUserMessage, kUserMessage + 1, kAppMessage,
                                            kFirstRegisteredMessage};
    struct range_case {
        message_id first, last;
        std::vector<message_id> taken;
    };
    const std::vector<range_case> cases = {
        {0, 0, posted},
        {kUserMessage, kUserMessage + 1, {kUserMessage, kUserMessage + 1}},
        {kUserMessage + 1, kUserMessage + 1, {kUserMessage + 1}},
        {0, 0x0010, {0x0010}},
        {kAppMessage, kLastRegisteredMessage, {kAppMessage, kFirstRegisteredMessage}},
        {kUserMessage + 2, kAppMessage - 1, {}},
        {kUserMessage + 1, kUserMessage, {}},  // inverted
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        for (message_id id : posted) {
            ASSERT_TRUE(post_message(window_, id, 0, 0));
        }
        EXPECT_EQ(ids_of(drain(nullptr, c.first, c.last)), c.taken);
        std::vector<message_id> rest;
        for (message_id id : posted) {
            if (std::find(c.taken.begin(), c.taken.end(), id) == c.taken.end()) {
                rest.push_back(id);
            }
        }
        EXPECT_EQ(ids_of(drain()), rest) << "what the filter skips stays queued, in order";
    }
}

TEST_F(Queue, WindowFilterTakesOnlyThatWindowsMessages) {
    window_handle other = create_window();
    post_message(window_, kUserMessage, 1, 0);
    post_message(other, kUserMessage, 2, 0);
    post_message(nullptr, kUserMessage, 3, 0);
    post_message(window_, kUserMessage, 4, 0);
    std::vector<message> mine = drain(window_);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].wparam, 1u);
    EXPECT_EQ(mine[1].wparam, 4u);
    std::vector<message> rest = drain();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].window, other);
    EXPECT_EQ(rest[1].window, nullptr);
    destroy_window(other);
}

TEST_F(Queue, ThreadMessagesHaveNoWindow) {
    ASSERT_TRUE(post_message(nullptr, kAppMessage, 1, 0));
    ASSERT_TRUE(post_thread_message(current_thread_id(), kAppMessage, 2, 0));
    EXPECT_FALSE(post_thread_message(0, kAppMessage, 3, 0));
    EXPECT_FALSE(post_thread_message(~thread_id{0}, kAppMessage, 3, 0));
    std::vector<message> taken = drain();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].window, nullptr);
    EXPECT_EQ(taken[1].window, nullptr);
    EXPECT_EQ(taken[1].wparam, 2u);
    EXPECT_EQ(dispatch_message(taken[0]), 0);
}

TEST_F(Queue, GetMessageReportsQuitAfterTheMessagesBeforeIt) {
    post_message(window_, kUserMessage, 1, 0);
    post_quit_message(7);
    post_message(window_, kUserMessage, 2, 0);
    message msg{};
    ASSERT_EQ(get_message(msg), get_result::message);
    EXPECT_EQ(msg.wparam, 1u);
    ASSERT_EQ(get_message(msg), get_result::quit);
    EXPECT_EQ(msg.id, kQuitMessage);
    EXPECT_EQ(msg.wparam, 7u);
    ASSERT_EQ(get_message(msg, window_, kUserMessage, kUserMessage), get_result::message);
    EXPECT_EQ(msg.wparam, 2u);
}

TEST_F(Queue, DispatchCallsTheProcedureOfTheMessagesWindow) {
    static std::vector<std::uintptr_t> seen;
    seen.clear();
    window_handle recorder = create_window(
        [](window_handle, message_id, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
            seen.push_back(wparam);
            return 99;
        });
    post_message(recorder, kUserMessage, 5, 0);
    post_message(window_, kUserMessage, 6, 0);
    message msg{};
    ASSERT_TRUE(peek_message(msg));
    EXPECT_EQ(dispatch_message(msg), 99);
    ASSERT_TRUE(peek_message(msg));
    EXPECT_EQ(dispatch_message(msg), 0);
    EXPECT_EQ(seen, std::vector<std::uintptr_t>{5});
    destroy_window(recorder);
}

TEST_F(Queue, DestroyingAWindowDropsTheMessagesPostedToIt) {
    window_handle doomed = create_window();
    post_message(doomed, kUserMessage, 1, 0);
    post_message(window_, kUserMessage, 2, 0);
    post_message(doomed, kUserMessage, 3, 0);
    destroy_window(doomed);
    std::vector<message> taken = drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].wparam, 2u);
}

TEST_F(Queue, AFullQueueRefusesPostsUntilMessagesAreTaken) {
    for (std::size_t i = 0; i < kPostedMessageLimit; ++i) {
        ASSERT_TRUE(post_message(window_, kUserMessage, i, 0)) << i;
    }
    EXPECT_FALSE(post_message(window_, kUserMessage, 0, 0));
    EXPECT_FALSE(post_thread_message(current_thread_id(), kUserMessage, 0, 0));
    message msg{};
    ASSERT_TRUE(peek_message(msg));
    EXPECT_EQ(msg.wparam, 0u);
    EXPECT_TRUE(post_message(window_, kUserMessage, 1, 0));
    EXPECT_EQ(drain().size(), kPostedMessageLimit);
}

TEST_F(Queue, EventFdIsReadableExactlyWhileMessagesWait) {
    const int fd = thread_event_fd();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(thread_event_fd(), fd);
    EXPECT_FALSE(readable(fd));
    post_message(window_, kUserMessage, 1, 0);
    post_message(window_, kUserMessage, 2, 0);
    EXPECT_TRUE(readable(fd));
    message msg{};
    peek_message(msg, nullptr, 0, 0, peek_mode::keep);
    EXPECT_TRUE(readable(fd)) << "a message left in the queue keeps it readable";
    peek_message(msg);
    EXPECT_TRUE(readable(fd));
    peek_message(msg);
    EXPECT_FALSE(readable(fd));
    post_message(window_, kUserMessage, 3, 0);
    destroy_window(window_);
    window_ = create_window();
    EXPECT_FALSE(readable(fd)) << "messages dropped with their window no longer wait";
}

// Hooks record what they see in one shared log.
std::vector<std::string> hook_log;

template <char Name>
void recording_hook(hook_handle self, message& msg, bool removed, void*) {
    hook_log.push_back(std::string(1, Name) + (removed ? "+" : "-") + std::to_string(msg.wparam));
    call_next_hook(self, msg, removed);
}

TEST_F(Queue, HooksSeeTakenMessagesNewestFirst) {
    hook_log.clear();
    hook_handle a = install_message_hook(recording_hook<'a'>, nullptr);
    hook_handle b = install_message_hook(recording_hook<'b'>, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    post_message(window_, kUserMessage, 1, 0);
    message msg{};
    peek_message(msg, nullptr, 0, 0, peek_mode::keep);
    get_message(msg);
    EXPECT_EQ(hook_log, (std::vector<std::string>{"b-1", "a-1", "b+1", "a+1"}));

    hook_log.clear();
    EXPECT_TRUE(remove_message_hook(b));
    EXPECT_FALSE(remove_message_hook(b));
    post_message(window_, kUserMessage, 2, 0);
    drain();
    EXPECT_EQ(hook_log, std::vector<std::string>{"a+2"});
    EXPECT_TRUE(remove_message_hook(a));

    hook_log.clear();
    post_message(window_, kUserMessage, 3, 0);
    drain();
    EXPECT_TRUE(hook_log.empty());
    EXPECT_EQ(install_message_hook(nullptr, nullptr), nullptr);
}

TEST_F(Queue, AHookMayChangeTheMessageOrStopTheChain) {
    hook_log.clear();
    hook_handle a = install_message_hook(recording_hook<'a'>, nullptr);
    int calls = 0;
    hook_handle changer = install_message_hook(
        [](hook_handle self, message& msg, bool removed, void* user) {
            ++*static_cast<int*>(user);
            msg.wparam += 100;
            if (msg.lparam == 0) {
                call_next_hook(self, msg, removed);
            }
        },
        &calls);
    post_message(window_, kUserMessage, 1, 0);
    post_message(window_, kUserMessage, 2, 1);
    std::vector<message> taken = drain();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].wparam, 101u) << "the caller gets the changed message";
    EXPECT_EQ(taken[1].wparam, 102u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(hook_log, std::vector<std::string>{"a+101"}) << "the second stopped at the head";
    remove_message_hook(changer);
    remove_message_hook(a);
}

TEST_F(Queue, AHookMayRemoveItselfAndForgedHooksAreRefused) {
    hook_log.clear();
    hook_handle a = install_message_hook(recording_hook<'a'>, nullptr);
    static hook_handle once = nullptr;
    once = install_message_hook(
        [](hook_handle self, message& msg, bool removed, void*) {
            call_next_hook(self, msg, removed);
            remove_message_hook(self);
        },
        nullptr);
    post_message(window_, kUserMessage, 1, 0);
    post_message(window_, kUserMessage, 2, 0);
    drain();
    EXPECT_EQ(hook_log, (std::vector<std::string>{"a+1", "a+2"}));
    EXPECT_FALSE(remove_message_hook(once));

    hook_log.clear();
    message msg{window_, kUserMessage, 3, 0, 0, {0, 0}};
    call_next_hook(reinterpret_cast<hook_handle>(std::uintptr_t{0x7fff'ffff'ffff}), msg, true);
    call_next_hook(once, msg, true);
    EXPECT_TRUE(hook_log.empty()) << "a handle not installed on this thread calls nothing";
    EXPECT_FALSE(remove_message_hook(reinterpret_cast<hook_handle>(&msg)));
    EXPECT_FALSE(remove_message_hook(reinterpret_cast<hook_handle>(window_)));
    remove_message_hook(a);
}

TEST_F(Queue, PumpDispatchesUntilTheConditionHolds) {
    static int counted = 0;
    counted = 0;
    hook_log.clear();
    hook_handle a = install_message_hook(recording_hook<'a'>, nullptr);
    window_handle counter = create_window(
        [](window_handle, message_id, std::uintptr_t, std::intptr_t) -> std::intptr_t {
            ++counted;
            return 0;
        });
    for (int i = 0; i < 3; ++i) {
        post_message(counter, kUserMessage, 1, 0);
    }
    EXPECT_EQ(pump_until([] { return counted == 3; }), pump_result::done);
    EXPECT_EQ(hook_log.size(), 3u) << "pumped messages pass the hooks";
    remove_message_hook(a);
    destroy_window(counter);
}

TEST_F(Queue, PumpTimesOutOnTheMonotonicClockAfterDispatching) {
    static int counted = 0;
    counted = 0;
    window_handle counter = create_window(
        [](window_handle, message_id, std::uintptr_t, std::intptr_t) -> std::intptr_t {
            ++counted;
            return 0;
        });
    post_message(counter, kUserMessage, 1, 0);
    EXPECT_EQ(pump_until([] { return false; }, std::chrono::milliseconds(0)),
              pump_result::timed_out);
    EXPECT_EQ(counted, 1) << "a zero time-out still dispatches what waits";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pump_until([] { return false; }, std::chrono::milliseconds(30)),
              pump_result::timed_out);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    destroy_window(counter);
}

TEST_F(Queue, PumpRunsTheOtherEventsWhileItWaits) {
    int rounds = 0;
    pump_options options;
    options.run_other_events = [&rounds] { ++rounds; };
    options.other_events_interval = std::chrono::milliseconds(1);
    EXPECT_EQ(pump_until([&rounds] { return rounds >= 5; }, std::nullopt, options),
              pump_result::done);
    EXPECT_EQ(rounds, 5) << "the other events get their turn without any message arriving";
}

TEST_F(Queue, PumpStopsAtAQuitMessageAndLeavesItForTheOuterLoop) {
    post_message(window_, kUserMessage, 1, 0);
    post_quit_message(3);
    post_message(window_, kUserMessage, 2, 0);
    EXPECT_EQ(pump_until([] { return false; }), pump_result::quit);
    message msg{};
    ASSERT_EQ(get_message(msg), get_result::message);
    EXPECT_EQ(msg.wparam, 2u);
    ASSERT_EQ(get_message(msg), get_result::quit);
    EXPECT_EQ(msg.wparam, 3u);
}

}  // namespace
}  // namespace qarn::winmsg
