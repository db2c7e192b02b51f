// The transport over the simulator, with devices served from this process: the monitor's
// arrivals, departures and duplicates, the descriptors read through the port's hub, and
// bulk, interrupt and control transfers through usb_io with injected faults.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <usbsim/echo_device.h>
#include <usbsim/server.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "api/usb/usb_backend.h"
#include "api/usb/usb_io.h"
#include "api/usb/usb_monitor.h"
#include "api/usb/usb_status.h"
#include "api/util/driver_log.h"
#include "support/usb_test_support.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::usb;

namespace {

struct seen_event {
    libusb_device* device;
    int event;
};

// Records the hot-plug callbacks of one context.
class event_log {
public:
    // Runs on the thread that raises the event, hence the lock. In libusb a result of 0 keeps the
    // callback registered.
    static int callback(libusb_context*, libusb_device* device, int event, void* self) {
        auto* log = static_cast<event_log*>(self);
        std::lock_guard<std::mutex> lock(log->mutex_);
        log->events_.push_back({device, event});
        log->cv_.notify_all();
        return 0;
    }
    // Waits (real time, at most 5 s) until `count` events arrived; returns a copy.
    std::vector<seen_event> wait_for(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(5), [&] { return events_.size() >= count; });
        return events_;
    }
    // Does not wait. Tests use it after a fixed pause to show that nothing more came, or after a
    // direct rescan() whose events are already recorded.
    std::vector<seen_event> snapshot() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<seen_event> events_;
};

// The "(V2.5)" in the product text is what usb_io takes its version from, so devices made here
// report version 2.
qarn::usbsim::echo_options echo(uint16_t pid, const std::string& serial) {
    qarn::usbsim::echo_options o;
    o.product_id = pid;
    o.serial = serial;
    o.product = "Echo Scanner(V2.5)";
    return o;
}

// Serves devices from this process and watches them through a context of its own. Tests plug
// devices, start the context and read event_log; the context is optional, as stop_context()
// accepts a null one.
class sim_transport : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qarn::usb::test::make_temp_dir("sim");
        setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
        server_ = std::make_unique<qarn::usbsim::server>(dir_);
    }
    void TearDown() override {
        // The context and its thread end before the server and the folder they watch are taken
        // away.
        stop_context();
        server_.reset();
        unsetenv("QARN_USBSIM_DIR");
        qarn::usb::test::remove_tree(dir_);
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and so need a void
    // function. The returned pointer lets a test inject faults or read the device's log after
    // plugging.
    std::shared_ptr<qarn::usbsim::echo_device> plug(const std::string& name, uint16_t pid,
                                                    const std::string& serial) {
        auto d = std::make_shared<qarn::usbsim::echo_device>(name, echo(pid, serial));
        EXPECT_EQ(server_->plug(d), 0);
        return d;
    }

    // A context with its loop running on a thread of its own.
    void start_context() {
        ASSERT_EQ(libusb_init(&ctx_), 0);
        // Shows that the environment variable set in SetUp() selected the simulator and not real
        // hardware.
        ASSERT_STREQ(ctx_->source_name(), "usbsim");
        // In libusb's terms, 3 asks for arrivals and departures (1 | 2), the flag 1 also reports
        // devices already present, and the three -1 values match any vendor, product and class.
        ASSERT_EQ(libusb_hotplug_register_callback(ctx_, 3, 1, -1, -1, -1, &event_log::callback,
                                                   &log_, nullptr),
                  0);
        loop_ = std::thread([this] { libusb_handle_events_timeout(ctx_, nullptr); });
    }
    void stop_context() {
        if (!ctx_) return;
        // libusb_exit() ends the event loop, the join waits for the thread to leave it, and only
        // then is the context deleted, because the thread uses it until it returns. Without a loop
        // the join is skipped.
        libusb_exit(ctx_);
        if (loop_.joinable()) loop_.join();
        delete ctx_;
        ctx_ = nullptr;
    }

    // An opened usb_io for a device the monitor reported.
    usb_io* open_io(libusb_device* device) {
        libusb_device_descriptor d;
        libusb_get_device_descriptor(device, &d);
        // open() returns nothing, so callers look at is_open() and error_text(). The caller owns
        // the one reference and gives it back with release().
        auto* io = new usb_io(ctx_, device, d.bcdUSB, d.idVendor, d.idProduct,
                              libusb_get_device_address(device));
        io->open();
        return io;
    }

    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
    libusb_context* ctx_ = nullptr;
    std::thread loop_;
    event_log log_;
};

TEST_F(sim_transport, two_served_devices_arrive_once_each) {
    plug("a", 0x2001, "SN-A");
    plug("b", 0x2002, "SN-B");
    start_context();
    auto events = log_.wait_for(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    EXPECT_EQ(events[1].event, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    EXPECT_NE(events[0].device, events[1].device);
    libusb_device_descriptor d;
    libusb_get_device_descriptor(events[0].device, &d);
    EXPECT_EQ(d.idVendor, 0x1234);
    EXPECT_EQ(d.idProduct, 0x2001);
    // Leaves the loop time to deliver a wrong second report before the count is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log_.snapshot().size(), 2u);
}

TEST_F(sim_transport, unplug_departs_once_and_the_return_is_the_same_device) {
    plug("a", 0x2001, "SN-A");
    plug("b", 0x2002, "SN-B");
    start_context();
    auto events = log_.wait_for(2);
    ASSERT_EQ(events.size(), 2u);
    libusb_device* a = events[0].device;
    // A copy taken before the unplug, so it can be compared with the identity read after the
    // device has returned.
    const usb_device_identity before = usb_device_identity(a->identity());
    EXPECT_EQ(before.serial, "SN-A");
    EXPECT_EQ(before.port, "a");

    ASSERT_TRUE(server_->unplug("a"));
    events = log_.wait_for(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].event, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    EXPECT_EQ(events[2].device, a);
    // A second removal notification is dropped.
    ctx_->on_device_change(DEVICE_EVENT_REMOVE_COMPLETE, dir_ + "/a.usb");

    plug("a", 0x2001, "SN-A");
    events = log_.wait_for(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].event, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    // The object is reused on return, so a pointer kept from the first arrival stays the right one
    // for the same port.
    EXPECT_EQ(events[3].device, a);
    usb_device_identity after;
    libusb_get_device_identity(a, &after);
    EXPECT_EQ(after.serial, before.serial);
    EXPECT_EQ(after.port, before.port);

    // A duplicate arrival is dropped; a query-remove is allowed and raises nothing.
    ctx_->on_device_change(DEVICE_EVENT_ARRIVAL, dir_ + "/b.usb");
    // 1 is the answer that permits the removal.
    EXPECT_EQ(ctx_->on_device_change(DEVICE_EVENT_QUERY_REMOVE, dir_ + "/b.usb"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Still four events: the repeated removal, the repeated arrival and the query added none.
    EXPECT_EQ(log_.snapshot().size(), 4u);
}

// rescan() finds changes by comparing the devices present now with those already known. It raises
// the events before it returns, so snapshot() is enough and no waiting is needed.
TEST_F(sim_transport, rescan_reports_a_device_that_left_unnoticed) {
    plug("a", 0x2001, "SN-A");
    ASSERT_EQ(libusb_init(&ctx_), 0);
    libusb_hotplug_register_callback(ctx_, 3, 1, -1, -1, -1, &event_log::callback, &log_, nullptr);
    ctx_->rescan();  // no loop: nothing watches the folder
    ASSERT_EQ(log_.snapshot().size(), 1u);
    server_->unplug("a");
    ctx_->rescan();
    auto events = log_.snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].event, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    EXPECT_EQ(events[1].device, events[0].device);
}

TEST_F(sim_transport, descriptors_come_from_the_hub_and_pipes_from_the_device) {
    auto d = plug("a", 0x2001, "SN-A");
    start_context();
    auto events = log_.wait_for(1);
    ASSERT_EQ(events.size(), 1u);
    libusb_device* dev = events[0].device;
    // The address must agree with the one the served device itself announces.
    EXPECT_EQ(libusb_get_device_address(dev), d->info().address);
    libusb_config_descriptor* config = nullptr;
    ASSERT_EQ(libusb_get_config_descriptor(dev, 0, &config), 0);
    ASSERT_EQ(config->interface.size(), 1u);
    // A vendor-specific interface is recorded as still image.
    EXPECT_EQ(config->interface[0].altsetting[0].bInterfaceClass, 6);
    EXPECT_EQ(config->interface[0].altsetting[0].endpoint.size(), 3u);
    libusb_free_config_descriptor(config);
    // The device has one configuration, so index 0 is the only valid one.
    EXPECT_EQ(libusb_get_config_descriptor(dev, 1, &config), LIBUSB_ERROR_INVALID_PARAM);

    libusb_device_handle* h = nullptr;
    ASSERT_EQ(libusb_open(dev, &h), 0);
    // One handle at a time. The calls below go on using `h`, so the refused open must leave it
    // unchanged.
    EXPECT_EQ(libusb_open(dev, &h), LIBUSB_ERROR_BUSY);
    unsigned char text[64];
    // String 2 is the product text set by echo(); index 9 has no string.
    ASSERT_EQ(libusb_get_string_descriptor_ascii(h, 2, text, sizeof(text)), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "Echo Scanner(V2.5)");
    EXPECT_EQ(libusb_get_string_descriptor_ascii(h, 9, text, sizeof(text)), LIBUSB_ERROR_NOT_FOUND);
    unsigned char cut[4];
    // A buffer of 4 bytes is filled with 4 characters and no terminator, so the text is compared
    // by length. usb_io::init() ends its own buffer for the same reason.
    ASSERT_EQ(libusb_get_string_descriptor_ascii(h, 2, cut, sizeof(cut)), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cut), 4), "Echo");
    // An endpoint without a pipe is not supported.
    int moved = -1;
    // `moved` starts at -1 to show that a refused transfer still sets it to 0.
    EXPECT_EQ(libusb_bulk_transfer(h, 0x85, text, 4, &moved, 100), LIBUSB_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(moved, 0);
    char instance[16];
    int size = sizeof(instance);
    EXPECT_EQ(libusb_get_instance_text(dev, instance, &size), 0);
    EXPECT_STREQ(instance, "a");
    // "a" needs 2 bytes with its terminator. With room for 1 the call fails and puts the needed 2
    // into `size`, so a caller can try again with a larger buffer.
    size = 1;
    EXPECT_EQ(libusb_get_instance_text(dev, instance, &size), LIBUSB_ERROR_NO_MEM);
    EXPECT_EQ(size, 2);
    libusb_close(h);
}

// Rounds to the nearest second: 1499 + 500 = 1999 gives 1, 1500 + 500 = 2000 gives 2, and 400
// gives 0. The largest value must not wrap when 500 is added: in 32 bits the sum would be 499 and
// the result 0 instead of 4294967.
TEST(transport_helpers, timeouts_go_to_the_platform_in_whole_seconds) {
    EXPECT_EQ(timeout_seconds(1499), 1u);
    EXPECT_EQ(timeout_seconds(1500), 2u);
    EXPECT_EQ(timeout_seconds(400), 0u);
    EXPECT_EQ(timeout_seconds(0xFFFFFFFFu), 4294967u);
}

TEST(transport_helpers, ids_and_keys_of_interface_paths) {
    uint32_t vid = 0, pid = 0;
    // Upper-case marks and digits are accepted because the path is lower-cased before the search.
    parse_vid_pid("\\\\?\\usb#VID_1A2B&PID_3C4D#A1B2#{6bdd1fc6-810f-11d0-bec7-08002be2092f}", vid,
                  pid);
    EXPECT_EQ(vid, 0x1A2Bu);
    EXPECT_EQ(pid, 0x3C4Du);
    // Both outputs hold values from the call above, so this also shows that a path without ids
    // resets them to 0.
    parse_vid_pid("/run/sim/echo.usb", vid, pid);
    EXPECT_EQ(vid, 0u);
    EXPECT_EQ(pid, 0u);
    // The cut comes before the first "#{", so one device keeps the same key whatever interface
    // class follows.
    EXPECT_EQ(path_key("\\\\?\\usb#vid_1&pid_2#x#{guid}"), "\\\\?\\usb#vid_1&pid_2#x");
    // Reading stops at the first character that is not a hexadecimal digit, here the G.
    EXPECT_EQ(parse_hex("7fG"), 0x7Fu);
    EXPECT_STREQ(libusb_error_name(-7), "LIBUSB_ERROR_TIMEOUT");
    EXPECT_STREQ(libusb_error_name(-99), "LIBUSB_ERROR_OTHER");
    EXPECT_STREQ(libusb_error_name(-13), "Unknown error");
}

TEST(transport_helpers, surplus_interface_descriptors_are_logged_and_skipped) {
    std::vector<std::string> lines;
    auto previous =
        set_driver_log_sink([&](log_level, const std::string& line) { lines.push_back(line); });
    // One interface announced; the interface and its alternate setting follow.
    const std::vector<uint8_t> bytes = {9, 2, 41,   0, 1, 1,    0, 0xC0, 50,  //
                                        9, 4, 0,    0, 1, 0xFF, 0, 0,    0,   //
                                        7, 5, 0x81, 2, 0, 2,    0,            //
                                        9, 4, 0,    1, 1, 6,    0, 0,    0,   //
                                        7, 5, 0x82, 2, 0, 2,    0};
    auto configs = parse_config_bytes(bytes, "dev");
    // The sink refers to the local `lines`, so the previous one is put back before the first
    // ASSERT can leave the test.
    set_driver_log_sink(previous);
    ASSERT_EQ(configs.size(), 1u);
    ASSERT_EQ(configs[0].interface.size(), 1u);
    // The endpoint of the surplus interface must not be added to the one before it, so the count
    // stays at 1.
    EXPECT_EQ(configs[0].interface[0].altsetting[0].endpoint.size(), 1u);
    bool logged = false;
    // A result of 0 from find() means the line begins with the text. "2/1" is the number found
    // against the number announced.
    for (auto& l : lines) logged |= l.find("Too many interfaces of device 'dev': 2/1!") == 0;
    EXPECT_TRUE(logged);
    // Truncated and zero-length descriptors end the walk without reading past the bytes.
    EXPECT_TRUE(parse_config_bytes({9, 2, 41}, "dev").empty());
    EXPECT_EQ(parse_config_bytes({9, 2, 9, 0, 0, 1, 0, 0, 0, 0, 4}, "dev").size(), 1u);
}

// Adds one plugged device and an opened usb_io to the running context, so its tests start directly
// with transfers.
class sim_io : public sim_transport {
protected:
    void SetUp() override {
        sim_transport::SetUp();
        dev_ = plug("e", 0x2100, "SN-E");
        start_context();
        auto events = log_.wait_for(1);
        ASSERT_EQ(events.size(), 1u);
        io_ = open_io(events[0].device);
        ASSERT_TRUE(io_->is_open()) << io_->error_text();
        // Keeps the tests that wait for a time-out short; the unplug test raises it.
        io_->set_timeout(300);
    }
    void TearDown() override {
        // The io holds a handle and a device of the context, so it is released before the base
        // class stops that context. It is null when SetUp() ended early.
        if (io_) io_->release();
        sim_transport::TearDown();
    }
    // `length` matters to the short and partial kinds, where it is the number of bytes that pass
    // before the transfer ends.
    qarn::usbsim::fault make(qarn::usbsim::fault_kind kind, int ep, size_t length = 0) {
        qarn::usbsim::fault f;
        f.kind = kind;
        f.endpoint = ep;
        f.length = length;
        return f;
    }

    std::shared_ptr<qarn::usbsim::echo_device> dev_;
    usb_io* io_ = nullptr;
};

// The size is the seed, so a given length yields the same bytes on every run and a failure can be
// repeated.
std::vector<uint8_t> random_bytes(size_t n) {
    std::mt19937 rng(static_cast<unsigned>(n));
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

TEST_F(sim_io, endpoints_version_and_bulk_round_trip_are_exact) {
    // The three endpoints of the echo device land in the slots for their type and direction, with
    // the direction bit 0x80 still in the address.
    EXPECT_EQ(io_->endpoint(LIBUSB_TRANSFER_TYPE_BULK, true).address, 0x81);
    EXPECT_EQ(io_->endpoint(LIBUSB_TRANSFER_TYPE_BULK, false).address, 0x02);
    EXPECT_EQ(io_->endpoint(LIBUSB_TRANSFER_TYPE_INTERRUPT, true).address, 0x83);
    EXPECT_EQ(io_->get_version(), 2);
    std::vector<uint8_t> out = random_bytes(200000);
    int length = static_cast<int>(out.size());
    ASSERT_EQ(io_->write_bulk(out.data(), &length), 0);
    EXPECT_EQ(length, 200000);
    std::vector<uint8_t> in(out.size());
    int got = 0;
    // One read may return less than was asked for, so the rest is requested until the total is
    // reached. `n` carries the room in and the count out, and the check for more than 0 keeps an
    // empty success from looping forever.
    while (got < static_cast<int>(in.size())) {
        int n = static_cast<int>(in.size()) - got;
        ASSERT_EQ(io_->read_bulk(in.data() + got, &n), 0);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(in, out);
}

TEST_F(sim_io, interrupt_and_control_transfers_are_exact) {
    dev_->push_interrupt(0x83, {0xDE, 0xAD, 0xBE, 0xEF});
    uint8_t packet[64];
    // Goes in as the room in the buffer and comes back as the size of the packet, here 64 and then
    // 4.
    int length = sizeof(packet);
    ASSERT_EQ(io_->read_interrupt(packet, &length), 0);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(std::vector<uint8_t>(packet, packet + 4),
              (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));

    qarn::usbsim::control_reply reply;
    reply.request_type = 0xC0;
    reply.request = 0x31;
    reply.data = {1, 2, 3, 4, 5};
    // The device answers by request type and number, so the reply must be set before the matching
    // request is sent.
    dev_->set_control_reply(reply);
    uint8_t in[16] = {};
    length = sizeof(in);
    ASSERT_EQ(io_->control_io(0xC0, 0x31, 0, 0, in, &length), 0);
    ASSERT_EQ(length, 5);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 5), reply.data);

    qarn::usbsim::control_reply accept;
    accept.request_type = 0x40;
    accept.request = 0x32;
    dev_->set_control_reply(accept);
    uint8_t out[3] = {9, 8, 7};
    length = 3;
    ASSERT_EQ(io_->control_io(0x40, 0x32, 0x55, 2, out, &length), 0);
    EXPECT_EQ(length, 3);
    bool found = false;
    // The log also holds the 0x31 request sent above, so the entry is searched for and not taken
    // by position.
    for (const auto& r : dev_->control_log())
        if (r.setup.request == 0x32) {
            found = true;
            EXPECT_EQ(r.setup.value, 0x55);
            EXPECT_EQ(r.setup.index, 2);
            EXPECT_EQ(r.data, (std::vector<uint8_t>{9, 8, 7}));
        }
    EXPECT_TRUE(found);
}

TEST_F(sim_io, injected_faults_give_their_statuses) {
    uint8_t buffer[256];
    int length = sizeof(buffer);
    // Nothing to read: the time-out passes.
    EXPECT_EQ(io_->read_bulk(buffer, &length), USB_STATUS_TIMEOUT);
    EXPECT_EQ(length, 0);

    dev_->inject(make(qarn::usbsim::fault_kind::timeout, 0x83));
    length = 64;
    EXPECT_EQ(io_->read_interrupt(buffer, &length), USB_STATUS_TIMEOUT);

    // A broken pipe becomes the general I/O status. Unlike a time-out it is not resumed by
    // write_bulk(), and last_error() keeps it.
    auto err = make(qarn::usbsim::fault_kind::error, 0x02);
    err.error = qarn::usbsim::error_pipe;
    dev_->inject(err);
    length = 16;
    EXPECT_EQ(io_->write_bulk(buffer, &length), USB_STATUS_IO);
    EXPECT_EQ(io_->last_error(), USB_STATUS_IO);

    // A short read is a success with fewer bytes.
    std::vector<uint8_t> data = random_bytes(100);
    length = 100;
    ASSERT_EQ(io_->write_bulk(data.data(), &length), 0);
    // The fault applies to one read: 10 of the 100 bytes come first, and the next read must
    // deliver the other 90 with none lost or repeated.
    dev_->inject(make(qarn::usbsim::fault_kind::short_transfer, 0x81, 10));
    length = 100;
    EXPECT_EQ(io_->read_bulk(buffer, &length), 0);
    EXPECT_EQ(length, 10);
    length = 100;
    EXPECT_EQ(io_->read_bulk(buffer + 10, &length), 0);
    EXPECT_EQ(length, 90);
    // Compares the first 100 bytes of the buffer; what lies behind them is not part of the data.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer));
}

TEST_F(sim_io, partial_write_resumes_with_the_rest) {
    dev_->inject(make(qarn::usbsim::fault_kind::partial_transfer, 0x02, 40));
    std::vector<uint8_t> data = random_bytes(100);
    int length = 100;
    uint64_t last = 0;
    ASSERT_EQ(io_->write_bulk(data.data(), &length, &last), 0);
    EXPECT_EQ(length, 100);
    // The first attempt moves 40 bytes and the second the remaining 60. `length` gives the sum,
    // while `last` gives only the final attempt.
    EXPECT_EQ(last, 60u);
    std::vector<uint8_t> in(100);
    int got = 100;
    ASSERT_EQ(io_->read_bulk(in.data(), &got), 0);
    EXPECT_EQ(got, 100);
    EXPECT_EQ(in, data);
}

TEST_F(sim_io, late_control_request_answers_timeout) {
    // Endpoint 0 is the control endpoint.
    dev_->inject(make(qarn::usbsim::fault_kind::timeout, 0));
    uint8_t in[8];
    int length = sizeof(in);
    EXPECT_EQ(io_->control_io(0xC0, 0x31, 0, 0, in, &length), USB_STATUS_TIMEOUT);
    EXPECT_EQ(length, 0);
}

TEST_F(sim_io, unplug_mid_transfer_reports_the_device_lost) {
    dev_->inject(make(qarn::usbsim::fault_kind::unplug, 0x81));
    uint8_t buffer[64];
    int length = sizeof(buffer);
    // With a longer time-out, the status has to come from the loss of the device and not from the
    // wait running out.
    io_->set_timeout(2000);
    EXPECT_EQ(io_->read_bulk(buffer, &length), USB_STATUS_DEVICE_NOT_FOUND);
    EXPECT_EQ(length, 0);
    length = 8;
    // The handle is still open here, yet each further transfer must go on reporting the loss.
    EXPECT_EQ(io_->write_bulk(buffer, &length), USB_STATUS_DEVICE_NOT_FOUND);
    // The first event is the arrival from SetUp(), so the second has to be the departure.
    auto events = log_.wait_for(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].event, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
}

}  // namespace
