// Devices leaving mid-transfer, several clients at once, cancel and close from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/sim_fixture.h"

using namespace qarn::usbsim;
using qarn::usbsim::test::pattern;

namespace {

// Checks what calls return when a device leaves, comes back or is shared, and when waiting calls
// are cancelled or closed. Each test starts with "e1" served and `handle` open on it. Where a call
// has to wait, a second thread makes it while the main thread unplugs, pushes data, cancels or
// closes, then joins before judging the outcome. Waits with time-out 0 have no limit, so the event
// under test has to end them.
class concurrency : public qarn::usbsim::test::echo_fixture {
protected:
    void SetUp() override {
        echo_fixture::SetUp();
        serve(std::make_shared<echo_device>("e1"));
    }
};

TEST_F(concurrency, unplug_fault_mid_transfer_gives_no_device) {
    fault f;
    f.kind = fault_kind::unplug;
    f.endpoint = 0x81;
    // The fault is in place before the read, so the read itself sets off the unplug and no second
    // thread is needed.
    dev->inject(f);
    uint8_t buf[16];
    int n = -1;
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, 16, &n, 5000), error_no_device);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(dev->plugged());
    EXPECT_TRUE(list_devices(dir->path()).empty());
    EXPECT_EQ(handle->bulk_transfer(0x02, buf, 16, &n, 100), error_no_device);
    // The path can still be asked for after the device has gone; opening it reports the missing
    // device.
    device_handle again(srv->socket_path("e1"));
    EXPECT_EQ(again.open(), error_no_device);
}

TEST_F(concurrency, unplug_while_a_read_waits_ends_it_with_no_device) {
    std::atomic<int> result{1};
    std::thread reader([&] {
        uint8_t buf[16];
        int n = 0;
        result = handle->bulk_transfer(0x81, buf, 16, &n, 0);  // no time-out: waits for data
    });
    // The read is in flight once the device sees a request; unplugging before or after that
    // moment must give the same answer.
    ASSERT_TRUE(srv->unplug("e1"));
    reader.join();
    EXPECT_EQ(result.load(), error_no_device);
}

TEST_F(concurrency, replugged_device_needs_a_new_handle) {
    // Taken before the unplug, to be compared with the session of the new plugging. The same
    // device object goes back in, so a different number comes from the plugging and not from a new
    // device.
    uint64_t old_session = handle->info().session;
    ASSERT_TRUE(srv->unplug("e1"));
    ASSERT_EQ(srv->plug(dev), success);
    uint8_t b[1] = {1};
    EXPECT_EQ(handle->bulk_transfer(0x02, b, 1, nullptr, 100), error_no_device);
    device_handle fresh(srv->socket_path("e1"));
    ASSERT_EQ(fresh.open(), success);
    EXPECT_NE(fresh.info().session, old_session);
    EXPECT_EQ(fresh.bulk_transfer(0x02, b, 1, nullptr, 100), success);
}

TEST_F(concurrency, two_clients_share_the_device) {
    device_handle second(srv->socket_path("e1"));
    ASSERT_EQ(second.open(), success);
    constexpr int rounds = 50;
    bytes all = pattern(rounds * 64);
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i)
            ASSERT_EQ(second.bulk_transfer(0x02, all.data() + i * 64, 64, nullptr, 5000), success);
    });
    bytes got;
    // A read may return part of a 64-byte write or several at once, so the loop counts bytes. It
    // stops at 50 * 64 = 3200, before a read could wait for data that never comes.
    while (got.size() < all.size()) {
        uint8_t buf[256];
        int n = 0;
        int r = handle->bulk_transfer(0x81, buf, sizeof(buf), &n, 5000);
        ASSERT_EQ(r, success);
        got.insert(got.end(), buf, buf + n);
    }
    writer.join();
    // One thread does all the writing, so the bytes must arrive in exactly the order sent.
    EXPECT_EQ(got, all);
}

TEST_F(concurrency, interrupt_wait_and_bulk_traffic_on_one_handle) {
    std::atomic<int> result{1};
    // Not atomic: the waiter fills it and this thread reads it only after join().
    bytes packet;
    std::thread waiter([&] {
        uint8_t buf[64];
        int n = 0;
        result = handle->interrupt_transfer(0x83, buf, 64, &n, 0);
        packet.assign(buf, buf + n);
    });
    bytes out = pattern(2000);
    // The interrupt packet is pushed only after this round trip, so a waiting interrupt read must
    // not hold up bulk traffic on the same handle.
    ASSERT_EQ(handle->bulk_transfer(0x02, out.data(), 2000, nullptr, 5000), success);
    bytes in(2000);
    int n = 0;
    ASSERT_EQ(handle->bulk_transfer(0x81, in.data(), 2000, &n, 5000), success);
    EXPECT_EQ(in, out);
    dev->push_interrupt(0x83, {0x55, 0xAA});
    waiter.join();
    EXPECT_EQ(result.load(), success);
    EXPECT_EQ(packet, (bytes{0x55, 0xAA}));
}

TEST_F(concurrency, cancel_and_close_end_waiting_calls) {
    // Cancelling comes first because it leaves the handle open for the second round; after closing
    // there would be nothing to wait on.
    for (bool closing : {false, true}) {
        // Calls end with success or a negative error, so 1 can mark one that has not returned yet;
        // the loop below relies on that.
        std::atomic<int> result{1};
        std::atomic<bool> started{false};
        std::thread waiter([&] {
            uint8_t buf[8];
            int n = 0;
            started = true;
            result = handle->interrupt_transfer(0x83, buf, 8, &n, 0);
        });
        while (!started) std::this_thread::yield();
        // Cancel until the call has ended: a cancel that comes before the request went out
        // does not touch it (as with libusb), so repeat it.
        while (result.load() == 1) {
            if (closing) {
                handle->close();
            } else {
                handle->cancel();
            }
            std::this_thread::yield();
        }
        waiter.join();
        EXPECT_TRUE(result.load() == error_interrupted || result.load() == error_no_device)
            << error_name(result.load());
        if (!closing) {
            EXPECT_TRUE(handle->is_open());
            // A fresh read must succeed here, which shows that the repeated cancels do not carry
            // over to later calls.
            dev->push_bulk_in(0x81, {9});
            uint8_t b[4];
            int n = 0;
            EXPECT_EQ(handle->bulk_transfer(0x81, b, 4, &n, 1000), success);
            EXPECT_EQ(n, 1);
        }
    }
    EXPECT_FALSE(handle->is_open());
    uint8_t b[4];
    // A closed handle refuses the call with the same error as a device that has left.
    EXPECT_EQ(handle->bulk_transfer(0x81, b, 4, nullptr, 10), error_no_device);
    EXPECT_EQ(handle->open(), success);  // a closed handle can be opened again
}

TEST_F(concurrency, client_that_hangs_up_mid_read_leaves_the_data) {
    {
        // The inner scope destroys this client before any data is pushed. If its timed-out read
        // were still pending in the device, it could take the four bytes meant for `handle`.
        device_handle quitter(srv->socket_path("e1"));
        ASSERT_EQ(quitter.open(), success);
        uint8_t b[4];
        EXPECT_EQ(quitter.bulk_transfer(0x81, b, 4, nullptr, 20), error_timeout);
    }
    dev->push_bulk_in(0x81, {1, 2, 3, 4});
    uint8_t b[4];
    int n = 0;
    EXPECT_EQ(handle->bulk_transfer(0x81, b, 4, &n, 1000), success);
    EXPECT_EQ(n, 4);
}

}  // namespace
