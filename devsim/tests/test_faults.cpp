// Faults injected into a device give the results a driver must cope with.
#include <gtest/gtest.h>

#include "support/sim_fixture.h"

using namespace qarn::usbsim;
using qarn::usbsim::test::pattern;

namespace {

class faults : public qarn::usbsim::test::echo_fixture {
protected:
    void SetUp() override {
        // The base has to run first, because serve() plugs into the server created there.
        echo_fixture::SetUp();
        serve(std::make_shared<echo_device>("e1"));
    }
    // Leaves count at its default, under which a fault hits one transfer and is then used up;
    // several tests rely on that.
    fault make(fault_kind k, int ep) {
        fault f;
        f.kind = k;
        f.endpoint = ep;
        return f;
    }
};

TEST_F(faults, error_results_reach_the_caller_once) {
    for (int code : {error_io, error_pipe, error_overflow, error_busy, error_no_device,
                     error_timeout, error_access, error_other}) {
        fault f = make(fault_kind::error, 0x81);
        f.error = code;
        dev->inject(f);
        // The data is queued before the failing read, so the second read can show that the error
        // took nothing from the queue.
        dev->push_bulk_in(0x81, {1, 2});
        uint8_t buf[8];
        int n = -1;
        EXPECT_EQ(handle->bulk_transfer(0x81, buf, 8, &n, 1000), code) << error_name(code);
        EXPECT_EQ(n, 0);
        if (code == error_no_device) break;  // the handle counts the device as gone
        EXPECT_EQ(handle->bulk_transfer(0x81, buf, 8, &n, 1000), success);  // data kept
        EXPECT_EQ(n, 2);
    }
}

TEST_F(faults, short_and_partial_transfers) {
    struct row {
        fault_kind kind;
        uint8_t ep;
        int result;
    };
    // Both kinds move only the first 100 of 300 bytes; they differ in the result, success for a
    // short transfer and a timeout for a partial one. On 0x02 just 100 bytes reach the echo, on
    // 0x81 all 300 do and the first read gets 100 of them.
    for (row r : {row{fault_kind::short_transfer, 0x02, success},
                  row{fault_kind::partial_transfer, 0x02, error_timeout},
                  row{fault_kind::short_transfer, 0x81, success},
                  row{fault_kind::partial_transfer, 0x81, error_timeout}}) {
        fault f = make(r.kind, r.ep);
        f.length = 100;
        dev->inject(f);
        bytes out = pattern(300);
        int n = -1;
        // The fault sits on one endpoint, so the transfer in the other direction must succeed in
        // full.
        int expect_out = r.ep == 0x02 ? r.result : success;
        EXPECT_EQ(handle->bulk_transfer(0x02, out.data(), 300, &n, 1000), expect_out);
        int sent = n;
        EXPECT_EQ(sent, r.ep == 0x02 ? 100 : 300);
        bytes in(300);
        EXPECT_EQ(handle->bulk_transfer(0x81, in.data(), 300, &n, 1000),
                  r.ep == 0x81 ? r.result : success);
        EXPECT_EQ(n, r.ep == 0x81 ? 100 : sent);
        // The bytes that arrive must be the beginning of what was sent, not some other part of it.
        EXPECT_TRUE(std::equal(in.begin(), in.begin() + n, out.begin()));
        // Whatever was not read stays queued.
        if (n < sent) {
            // Reached only in the 0x81 rows, where 300 - 100 = 200 bytes remain. Reading them also
            // empties the queue, so the next row starts clean.
            EXPECT_EQ(handle->bulk_transfer(0x81, in.data(), 300, &n, 1000), success);
            EXPECT_EQ(n, sent - 100);
        }
    }
}

TEST_F(faults, delay_within_the_timeout_succeeds_beyond_it_times_out) {
    fault f = make(fault_kind::delay, 0x02);
    f.delay_ms = 10;
    dev->inject(f);
    uint8_t b[4] = {1, 2, 3, 4};
    int n = 0;
    EXPECT_EQ(handle->bulk_transfer(0x02, b, 4, &n, 5000), success);
    EXPECT_EQ(n, 4);
    f.delay_ms = 60000;
    dev->inject(f);
    // The delay of 60000 ms is far beyond the 30 ms allowed, so the call must give up at its own
    // timeout and not sit out the delay.
    EXPECT_EQ(handle->bulk_transfer(0x02, b, 4, &n, 30), error_timeout);
    EXPECT_EQ(n, 0);
    // The four bytes come from the first write; had the second one run as well, there would be 8.
    EXPECT_EQ(dev->pending_bulk_in(0x81), 4u);  // the delayed write never ran
}

TEST_F(faults, timeout_fault_holds_until_the_callers_timeout) {
    // Endpoint 0 is the control pipe, so it is the vendor request below that uses up the fault.
    dev->inject(make(fault_kind::timeout, 0));
    uint8_t buf[18];
    EXPECT_EQ(handle->control_transfer(0xC0, 1, 0, 0, buf, 18, 40), error_timeout);
    device_descriptor d;
    EXPECT_EQ(handle->get_device_descriptor(d), success);  // one request only
}

TEST_F(faults, stall_lasts_until_the_halt_is_cleared) {
    dev->inject(make(fault_kind::stall, 0x81));
    uint8_t buf[8];
    int n;
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, 8, &n, 100), error_pipe);
    // The fault was used up by the first read; this one fails because the endpoint is now halted,
    // a state that outlives the fault.
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, 8, &n, 100), error_pipe);
    EXPECT_TRUE(dev->halted(0x81));
    uint8_t status[2] = {};
    // A standard request to an endpoint, named by the index 0x81. The result is the number of
    // bytes read, and the lowest bit of the first byte is the halt flag.
    EXPECT_EQ(handle->control_transfer(0x82, request_get_status, 0, 0x81, status, 2, 100), 2);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(handle->clear_halt(0x81), success);
    // The queue has been empty so far, so the read after the halt needs a byte to fetch.
    dev->push_bulk_in(0x81, {5});
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, 8, &n, 100), success);
    // The standard CLEAR_FEATURE(ENDPOINT_HALT) request clears it as well.
    dev->inject(make(fault_kind::stall, 0x02));
    EXPECT_EQ(handle->bulk_transfer(0x02, buf, 1, &n, 100), error_pipe);
    // The value 0 selects the ENDPOINT_HALT feature. No data follows, so success is a count of 0.
    EXPECT_EQ(handle->control_transfer(0x02, request_clear_feature, 0, 0x02, nullptr, 0, 100), 0);
    EXPECT_EQ(handle->bulk_transfer(0x02, buf, 1, &n, 100), success);
}

TEST_F(faults, count_and_endpoint_select_the_transfers) {
    fault f = make(fault_kind::error, 0x81);
    f.error = error_io;
    f.count = 2;
    dev->inject(f);
    uint8_t buf[4] = {};
    int n;
    // This write leaves the fault's count at 2 and also queues the four bytes that the last 0x81
    // read below fetches.
    EXPECT_EQ(handle->bulk_transfer(0x02, buf, 4, &n, 100), success);  // other endpoint
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, 4, &n, 100), error_io);
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, 4, &n, 100), error_io);
    EXPECT_EQ(handle->bulk_transfer(0x81, buf, 4, &n, 100), success);
    f.count = 0;  // until cleared
    // Covers the control pipe too, as the configuration request below shows.
    f.endpoint = any_endpoint;
    dev->inject(f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(handle->bulk_transfer(0x02, buf, 4, &n, 100), error_io);
    EXPECT_EQ(handle->control_transfer(0x80, request_get_configuration, 0, 0, buf, 1, 100),
              error_io);
    // A fault with count 0 never runs out, so without this call the last write would fail as well.
    dev->clear_faults();
    EXPECT_EQ(handle->bulk_transfer(0x02, buf, 4, &n, 100), success);
}

TEST_F(faults, short_control_answer) {
    fault f = make(fault_kind::short_transfer, 0);
    f.length = 9;
    dev->inject(f);
    uint8_t buf[18];
    // A control transfer returns the bytes moved, so a short answer shows as 9 instead of 18 and
    // not as an error.
    EXPECT_EQ(handle->control_transfer(0x80, request_get_descriptor, 0x0100, 0, buf, 18, 100), 9);
}

}  // namespace
