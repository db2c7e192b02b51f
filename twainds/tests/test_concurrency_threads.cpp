// Triplets from several threads at once (an application's GUI thread and image thread, other
// applications opening and closing) and state changes from the source's own threads; an
// operation that waits while another thread calls the same instance.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/scripted_source.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

TEST(Concurrency, TripletsFromSeveralThreadsAndStateChangesFromTheSourcesThreads) {
    reset_entry();
    scripted_instances made;
    ds_app gui(1), other(2);
    ASSERT_EQ(gui.open(), TWRC_SUCCESS);
    std::shared_ptr<veyra_ds> instance = find_instance(1);
    std::atomic<bool> stop{false};
    std::thread image([&] {
        for (int i = 0; i < 2000; ++i) {
            TW_IMAGEINFO info{};
            gui.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
            TW_STATUS status{};
            gui.call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        }
    });
    std::thread notifier([&] {
        while (!stop.load()) {
            instance->set_state(6);
            instance->pending_error.store(3);
            instance->set_state(5);
            std::this_thread::yield();
        }
    });
    std::thread neighbour([&] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(other.open(), TWRC_SUCCESS);
            ASSERT_EQ(other.close(), TWRC_SUCCESS);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        TW_CAPABILITY cap{};
        gui.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
        TW_IDENTITY id{};
        gui.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
    }
    image.join();
    neighbour.join();
    stop.store(true);
    notifier.join();
    instance->set_state(4);
    EXPECT_EQ(gui.close(), TWRC_SUCCESS);
}

TEST(Concurrency, AnOperationThatWaitsLeavesTheInstanceToOtherCalls) {
    reset_entry();
    scripted_instances made;
    ds_app app(3);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    bool in_time = false;
    made.last()->during = [&](const std::string& name) {
        if (name != "userInterfaceEnable") return;
        // As an enable that pumps the caller's messages: another thread's triplet for the same
        // instance must get through meanwhile.
        std::thread([&] {
            TW_CAPABILITY cap{};
            app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
            std::lock_guard<std::mutex> lock(mutex);
            answered = true;
            changed.notify_all();
        }).detach();
        std::unique_lock<std::mutex> lock(mutex);
        in_time = changed.wait_for(lock, std::chrono::seconds(10), [&] { return answered; });
    };
    TW_USERINTERFACE ui{};
    EXPECT_EQ(app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_TRUE(in_time);
    made.last()->during = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(answered);
}
