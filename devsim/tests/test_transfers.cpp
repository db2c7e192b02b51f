// Bulk, interrupt and control transfers through the sockets, byte for byte.
#include <gtest/gtest.h>

#include "support/sim_fixture.h"

using namespace qarn::usbsim;
using qarn::usbsim::test::pattern;

namespace {

// Moves data through a served echo device and checks the bytes, counts and statuses that come
// back. SetUp serves a new "e1" for each test, which acts as client through `handle` and feeds or
// inspects the device through `dev`. Bytes written to endpoint 0x02 queue up for reads on 0x81,
// interrupt packets arrive on 0x83, and control requests are answered from entries the test adds
// first.
class transfers : public qarn::usbsim::test::echo_fixture {
protected:
    void SetUp() override {
        echo_fixture::SetUp();
        serve(std::make_shared<echo_device>("e1"));
    }
};

TEST_F(transfers, bulk_out_comes_back_on_bulk_in_byte_exact) {
    // The sizes sit around packet borders: one short of 512, exactly 512, one past 4096, and 3 MiB
    // for a transfer of many packets.
    for (size_t size : {size_t(1), size_t(511), size_t(512), size_t(4097), size_t(3u << 20)}) {
        bytes out = pattern(size, static_cast<unsigned>(size));
        int n = -1;
        ASSERT_EQ(handle->bulk_transfer(0x02, out.data(), static_cast<int>(size), &n, 2000),
                  success);
        EXPECT_EQ(n, static_cast<int>(size));
        // With 100 bytes of spare room the read has to end when the data does and report the true
        // size, not wait for a full buffer.
        bytes in(size + 100, 0xEE);
        ASSERT_EQ(handle->bulk_transfer(0x81, in.data(), static_cast<int>(in.size()), &n, 2000),
                  success);
        ASSERT_EQ(n, static_cast<int>(size));
        in.resize(size);
        EXPECT_EQ(in, out) << size;
    }
}

TEST_F(transfers, short_read_leaves_the_rest_for_the_next_read) {
    bytes out = pattern(1000);
    ASSERT_EQ(handle->bulk_transfer(0x02, out.data(), 1000, nullptr, 1000), success);
    bytes first(300), second(1000);
    int n = 0;
    // Takes 300 of the 1000 queued bytes; the next read asks for 1000 and completes with the 700
    // left.
    ASSERT_EQ(handle->bulk_transfer(0x81, first.data(), 300, &n, 1000), success);
    EXPECT_EQ(n, 300);
    ASSERT_EQ(handle->bulk_transfer(0x81, second.data(), 1000, &n, 1000), success);
    EXPECT_EQ(n, 700);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + 700, out.begin() + 300));
}

TEST_F(transfers, read_without_data_times_out_and_a_later_read_gets_the_data) {
    bytes in(64);
    int n = -1;
    EXPECT_EQ(handle->bulk_transfer(0x81, in.data(), 64, &n, 30), error_timeout);
    // The count is set on failure too: it goes from -1 to 0.
    EXPECT_EQ(n, 0);
    dev->push_bulk_in(0x81, {1, 2, 3});
    ASSERT_EQ(handle->bulk_transfer(0x81, in.data(), 64, &n, 1000), success);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(in[2], 3);
}

TEST_F(transfers, interrupt_packets_arrive_one_per_read) {
    ASSERT_EQ(dev->command({"interrupt", "0102"}), "ok");
    ASSERT_EQ(dev->command({"interrupt", "a0a1a2a3"}), "ok");
    uint8_t buf[64];
    int n = 0;
    ASSERT_EQ(handle->interrupt_transfer(0x83, buf, 64, &n, 1000), success);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(buf[1], 0x02);
    // The four-byte packet does not fit in two bytes: a0 a1 are delivered with the overflow status
    // and a2 a3 are lost, so the read after it times out instead of returning them.
    ASSERT_EQ(handle->interrupt_transfer(0x83, buf, 2, &n, 1000), error_overflow);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(buf[0], 0xA0);
    EXPECT_EQ(handle->interrupt_transfer(0x83, buf, 64, &n, 20), error_timeout);
}

TEST_F(transfers, control_requests_are_answered_from_the_table) {
    // An entry matches on the fields it names. This one wants value 5, so value 6 is refused with
    // a pipe error below, while the entry for 0x11 names no value and accepts 1.
    ASSERT_EQ(dev->command({"control", "type=0xC0", "request=0x10", "value=5", "data=deadbeef"}),
              "ok");
    ASSERT_EQ(dev->command({"control", "type=0x40", "request=0x11"}), "ok");
    ASSERT_EQ(dev->command({"control", "type=0xC0", "request=0x12", "status=busy"}), "ok");
    uint8_t buf[16] = {};
    EXPECT_EQ(handle->control_transfer(0xC0, 0x10, 5, 0, buf, 16, 1000), 4);
    EXPECT_EQ(buf[0], 0xDE);
    EXPECT_EQ(buf[3], 0xEF);
    EXPECT_EQ(handle->control_transfer(0xC0, 0x10, 5, 0, buf, 2, 1000), 2);  // cut to wLength
    EXPECT_EQ(handle->control_transfer(0xC0, 0x10, 6, 0, buf, 16, 1000), error_pipe);
    uint8_t out[3] = {7, 8, 9};
    // An OUT request returns the number of bytes taken, here all 3, or 0 when it has no data
    // stage.
    EXPECT_EQ(handle->control_transfer(0x40, 0x11, 1, 2, out, 3, 1000), 3);
    EXPECT_EQ(handle->control_transfer(0x40, 0x11, 1, 2, nullptr, 0, 1000), 0);
    EXPECT_EQ(handle->control_transfer(0xC0, 0x12, 0, 0, buf, 16, 1000), error_busy);
    auto log = dev->control_log();
    // The log holds the two OUT requests; the IN requests made before and after them are not in
    // it.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].setup.value, 1);
    EXPECT_EQ(log[0].setup.index, 2);
    EXPECT_EQ(log[0].data, (bytes{7, 8, 9}));
    EXPECT_TRUE(log[1].data.empty());
}

TEST_F(transfers, standard_requests_and_unknown_pipes) {
    uint8_t buf[2] = {};
    EXPECT_EQ(handle->control_transfer(0x80, request_get_configuration, 0, 0, buf, 1, 1000), 1);
    EXPECT_EQ(buf[0], 1);
    // Configuration 1 is the one the device has, so selecting 7 is refused like an unsupported
    // request.
    EXPECT_EQ(handle->control_transfer(0x00, request_set_configuration, 7, 0, nullptr, 0, 1000),
              error_pipe);
    EXPECT_EQ(handle->control_transfer(0x00, request_set_configuration, 1, 0, nullptr, 0, 1000), 0);
    int n = -1;
    // Endpoint 0x85 does not exist on this device, which is reported as not found rather than as a
    // pipe error or a time-out.
    EXPECT_EQ(handle->bulk_transfer(0x85, buf, 2, &n, 100), error_not_found);
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, -1, &n, 100), error_invalid_param);
    EXPECT_EQ(handle->clear_halt(0x85), error_not_found);
    EXPECT_EQ(handle->clear_halt(0x81), success);
}

TEST_F(transfers, zero_length_transfers_complete_at_once) {
    int n = -1;
    EXPECT_EQ(handle->bulk_transfer(0x02, nullptr, 0, &n, 100), success);
    EXPECT_EQ(n, 0);
    // Nothing is queued on 0x81, yet a read of zero bytes succeeds without waiting, and a null
    // buffer is accepted for it.
    EXPECT_EQ(handle->bulk_transfer(0x81, nullptr, 0, &n, 100), success);
    EXPECT_EQ(n, 0);
}

}  // namespace
