// The message pump: order, stop message, refusals, posting from the handler and from other threads.
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

#include "qarnbase/pump.h"
#include "qarnbase/thread.h"
#include "test_thread_log_sandbox.h"

namespace {

static_assert(offsetof(LumoMsg, data) == 4, "the data follows the id directly");

// The data of a packed message is read through a copy: a reference to it may be misaligned.
uint64_t data_of(const LumoMsg& msg) { return msg.data; }

LumoMsg message(LumoUInt id, uint64_t data) {
    LumoMsg msg;
    msg.id = id;
    msg.data = data;
    return msg;
}

struct Recorder {
    std::vector<LumoMsg> seen;
    static void handle(LumoMsgPump, LumoMsg* msg, void* param) {
        static_cast<Recorder*>(param)->seen.push_back(*msg);
    }
};

class BasePump : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LumoBase_CreateMsgPump(&pump_), 0u); }
    void TearDown() override { EXPECT_EQ(LumoBase_DestroyMsgPump(pump_), 0u); }
    LumoMsgPump pump_ = nullptr;
};

TEST_F(BasePump, NullArgumentsAndStopIdAreRefused) {
    LumoMsg msg = message(0, 5);
    EXPECT_EQ(LumoBase_CreateMsgPump(nullptr), 3u);
    EXPECT_EQ(LumoBase_PostPumpMessage(nullptr, &msg), 3u);
    EXPECT_EQ(LumoBase_PostPumpMessage(pump_, nullptr), 3u);
    EXPECT_EQ(LumoBase_PostPumpMessage(pump_, &msg), 3u);  // id 0 is the stop message
    EXPECT_EQ(LumoBase_ExitMsgPump(nullptr), 3u);
    EXPECT_EQ(LumoBase_RunMsgPump(nullptr, Recorder::handle, nullptr), 3u);
    EXPECT_EQ(LumoBase_RunMsgPump(pump_, nullptr, nullptr), 3u);
    EXPECT_EQ(LumoBase_DestroyMsgPump(nullptr), 3u);
}

TEST_F(BasePump, MessagesBeforeTheExitAreHandledInOrder) {
    LumoMsg first = message(7, 0x1122334455667788ull);
    LumoMsg second = message(9, 2);
    ASSERT_EQ(LumoBase_PostPumpMessage(pump_, &first), 0u);
    ASSERT_EQ(LumoBase_PostPumpMessage(pump_, &second), 0u);
    ASSERT_EQ(LumoBase_ExitMsgPump(pump_), 0u);
    Recorder recorder;
    EXPECT_EQ(LumoBase_RunMsgPump(pump_, Recorder::handle, &recorder), 0u);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].id, 7u);
    EXPECT_EQ(data_of(recorder.seen[0]), 0x1122334455667788ull);
    EXPECT_EQ(recorder.seen[1].id, 9u);
    EXPECT_EQ(data_of(recorder.seen[1]), 2u);
}

TEST_F(BasePump, SecondExitAndLatePostsAreRefused) {
    EXPECT_EQ(LumoBase_ExitMsgPump(pump_), 0u);
    EXPECT_EQ(LumoBase_ExitMsgPump(pump_), 1u);
    LumoMsg late = message(3, 3);
    EXPECT_EQ(LumoBase_PostPumpMessage(pump_, &late), 1u);
    Recorder recorder;
    EXPECT_EQ(LumoBase_RunMsgPump(pump_, Recorder::handle, &recorder), 0u);
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(BasePump, MessagePostedByTheHandlerComesAfterThoseQueuedBefore) {
    struct Context {
        std::vector<LumoUInt> ids;
    } context;
    auto handler = [](LumoMsgPump pump, LumoMsg* msg, void* param) {
        auto* c = static_cast<Context*>(param);
        c->ids.push_back(msg->id);
        if (msg->id == 1) {
            LumoMsg echo = message(100, 0);
            LumoBase_PostPumpMessage(pump, &echo);
        }
        if (msg->id == 100) LumoBase_ExitMsgPump(pump);
    };
    for (LumoUInt id = 1; id <= 3; ++id) {
        LumoMsg msg = message(id, id);
        ASSERT_EQ(LumoBase_PostPumpMessage(pump_, &msg), 0u);
    }
    EXPECT_EQ(LumoBase_RunMsgPump(pump_, handler, &context), 0u);
    EXPECT_EQ(context.ids, (std::vector<LumoUInt>{1, 2, 3, 100}));
}

TEST_F(BasePump, DestroyFreesQueuedMessagesWithoutHandlingThem) {
    for (LumoUInt id = 1; id <= 5; ++id) {
        LumoMsg msg = message(id, id);
        ASSERT_EQ(LumoBase_PostPumpMessage(pump_, &msg), 0u);
    }
    // TearDown destroys the pump; the sanitizer build checks that nothing leaks.
}

TEST_F(BasePump, MessagesFromOtherThreadsKeepEachPostersOrder) {
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 500;
    Recorder recorder;
    std::thread runner(
        [&] { EXPECT_EQ(LumoBase_RunMsgPump(pump_, Recorder::handle, &recorder), 0u); });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([this, p] {
            for (int i = 0; i < kPerPoster; ++i) {
                LumoMsg msg = message(static_cast<LumoUInt>(p + 1), static_cast<uint64_t>(i));
                EXPECT_EQ(LumoBase_PostPumpMessage(pump_, &msg), 0u);
            }
        });
    }
    for (auto& poster : posters) poster.join();
    ASSERT_EQ(LumoBase_ExitMsgPump(pump_), 0u);
    runner.join();
    ASSERT_EQ(recorder.seen.size(), static_cast<size_t>(kPosters * kPerPoster));
    std::vector<uint64_t> next(kPosters + 1, 0);
    for (const LumoMsg& msg : recorder.seen) {
        ASSERT_GE(msg.id, 1u);
        ASSERT_LE(msg.id, static_cast<LumoUInt>(kPosters));
        EXPECT_EQ(data_of(msg), next[msg.id]++);
    }
}

}  // namespace
