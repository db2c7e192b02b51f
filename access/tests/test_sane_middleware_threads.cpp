// The middleware used from several threads: its lock serialises the entry points, and no lock
// is held while the driver waits on an event that calls back into the layer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "sane/middleware.h"
#include "support/fake_driver.h"

using namespace qarn::sane;

using qarn::sane::lumo_sane_middleware;

namespace {

// The device that SetUp opens and both tests use; the event callback works with the handle it is
// given instead.
uint64_t g_handle = 0;
// Written on the image thread and read on the test's thread, hence atomic. It starts at -1, which
// is no status, so an event that never arrived cannot pass for SANE_STATUS_GOOD.
std::atomic<int> g_event_status{-1};

int on_event(void* handle, unsigned int code, void*, unsigned int*, void*) {
    if (code == 10) {
        SANE_Int dpi = 0;
        g_event_status = lumo_sane_middleware::instance()->control_option(
            uint64_t(reinterpret_cast<uintptr_t>(handle)),
            int64_t(reinterpret_cast<uintptr_t>("resolution")), SANE_ACTION_GET_VALUE, &dpi,
            nullptr);
    }
    return 0;
}

class MiddlewareThreads : public ::testing::Test {
protected:
    void SetUp() override {
        fake::install();
        qarn::sane::set_event_callback(on_event, 0);
        mw = lumo_sane_middleware::instance();
        ASSERT_EQ(mw->open_device("FAKE-T72", &g_handle), SANE_STATUS_GOOD);
    }
    void TearDown() override {
        // The layer goes first, while the callback and the fake driver it may still call are in
        // place.
        lumo_sane_middleware::destroy();
        qarn::sane::set_event_callback(nullptr, 0);
        fake::uninstall();
    }
    lumo_sane_middleware* mw = nullptr;
};

TEST_F(MiddlewareThreads, StopWaitsForAnEventThatCallsBackIntoTheLayer) {
    // The driver's stop waits for its image thread, which is inside an image event that reads
    // an option through the layer.
    fake::state().on_stop = [] {
        qarn::sane::driver_event_fn cb = fake::state().callback;
        std::thread image_thread([cb] {
            cb(reinterpret_cast<void*>(uintptr_t(fake::device_handle)), 10, nullptr, nullptr,
               nullptr);
        });
        // Makes the stop last until the event has been answered. If stop held the lock that
        // control_option needs, each would wait for the other for ever.
        image_thread.join();
    };
    // Runs on its own thread so that a deadlock shows as a timeout here.
    auto done = std::async(std::launch::async, [this] { mw->stop(g_handle); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "stop held the layer's lock while the driver waited on an event";
    EXPECT_EQ(g_event_status, SANE_STATUS_GOOD);
}

TEST_F(MiddlewareThreads, OptionCallsFromSeveralThreads) {
    const char* names[] = {"resolution", "is-multiout", "background-fill-color", "gamma"};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread starts at another name, so different options are in use at the same
                // moment.
                int64_t key = int64_t(reinterpret_cast<uintptr_t>(names[(t + i) % 4]));
                const SANE_Option_Descriptor* d = mw->get_option_descriptor(g_handle, key);
                if (!d) {
                    ++failures;
                    continue;
                }
                std::vector<char> v(size_t(d->size) + 8, 0);
                if (mw->control_option(g_handle, key, SANE_ACTION_GET_VALUE, v.data(), nullptr))
                    ++failures;
                SANE_Int info = 0;
                // Writes back the value just read, so a refusal cannot be blamed on the value.
                if (mw->control_option(g_handle, key, SANE_ACTION_SET_VALUE, v.data(), &info))
                    ++failures;
            }
        });
    }
    threads.emplace_back([&] {
        // Reloads run while the other threads hold descriptor pointers and read their sizes.
        for (int i = 0; i < 20; ++i) mw->reload_options(0);
    });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
