// Without QARN_USBSIM_DIR the transport runs over the real libusb-1.0: it initialises, lists
// no scanners on a machine without any, and shuts down cleanly through the USB manager too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "api/usb/usb_manager.h"
#include "api/usb/usb_monitor.h"
#include "support/usb_test_support.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::usb;

namespace {

// Atomic because callbacks may run on another thread than the test's. Both tests share it, so each
// sets it to 0 before registering.
std::atomic<int> g_events{0};

// Returning 0 keeps a libusb hotplug callback registered; a non-zero result would remove it after
// the first event.
int count_event(libusb_context*, libusb_device*, int, void*) {
    ++g_events;
    return 0;
}

void count_manager_event(int, libusb_device*, int, int, int, int, bool*, void*) { ++g_events; }

TEST(libusb_adapter, initialises_lists_no_scanners_and_shuts_down) {
    // Has to precede libusb_init, or a variable left in the environment could select another
    // device source than the one checked below.
    unsetenv("QARN_USBSIM_DIR");
    libusb_context* ctx = nullptr;
    ASSERT_EQ(libusb_init(&ctx), LIBUSB_SUCCESS);
    ASSERT_NE(ctx, nullptr);
    EXPECT_STREQ(ctx->source_name(), "libusb");
    g_events = 0;
    libusb_hotplug_callback_handle handle = nullptr;
    ASSERT_EQ(
        libusb_hotplug_register_callback(ctx, 3, 1, -1, -1, -1, &count_event, nullptr, &handle), 0);
    std::thread loop([ctx] { libusb_handle_events_timeout(ctx, nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ctx->rescan();
    EXPECT_EQ(g_events.load(), 0);
    EXPECT_EQ(ctx->device_count(), 0u);
    // The context object outlives libusb_exit: the loop thread and the deregistration still use
    // it. Hence the thread is joined first and the delete comes last.
    libusb_exit(ctx);
    loop.join();
    libusb_hotplug_deregister_callback(ctx, handle);
    delete ctx;
}

TEST(libusb_adapter, usb_manager_starts_and_stops_over_it) {
    unsetenv("QARN_USBSIM_DIR");
    g_events = 0;
    usb_manager* m = usb_manager::instance();
    EXPECT_EQ(m->status(), 0);
    EXPECT_EQ(m->register_hotplug(&count_manager_event, nullptr), 0);
    EXPECT_EQ(m->status(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    usb_manager::destroy_instance();
    // Read after the manager is destroyed, so events raised during shutdown would be counted too.
    EXPECT_EQ(g_events.load(), 0);
}

}  // namespace
