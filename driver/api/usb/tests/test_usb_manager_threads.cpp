// usb_manager over the simulator: start-up arrivals handled at once, later ones through the
// event thread, retries for about five seconds, opening reported devices, and a fresh manager
// after destruction. The driver's clock is a manual one, so the manager's pauses cost nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <usbsim/echo_device.h>
#include <usbsim/server.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "api/usb/usb_manager.h"
#include "api/usb/usb_status.h"
#include "api/util/clock.h"
#include "support/usb_test_support.h"

using namespace qarn;
using namespace qarn::test;
using namespace qarn::usb;

namespace {

// One callback as it was received. The device pointer is kept so that later events can be compared
// with it and so that it can be handed to open().
struct call {
    int event;
    libusb_device* device;
    int vid, pid, major, minor;
};

// Collects callbacks from whichever thread delivers them. The list is guarded by the mutex, and
// tests work on copies, so a late event cannot change what they are checking.
class recorder {
public:
    // `self` is the recorder given at registration. The retry flag is only ever raised, for the
    // chosen product id, and is otherwise left as the caller set it.
    static void callback(int event, libusb_device* device, int vid, int pid, int major, int minor,
                         bool* retry, void* self) {
        auto* r = static_cast<recorder*>(self);
        std::lock_guard<std::mutex> lock(r->mutex_);
        r->calls_.push_back({event, device, vid, pid, major, minor});
        if (pid == r->retry_pid) *retry = true;
        r->cv_.notify_all();
    }
    // Waits in real time, not on the manual clock. When the time runs out it returns what has
    // arrived so far, so callers check the size before indexing.
    std::vector<call> wait_for(size_t count, int ms = 5000) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return calls_.size() >= count; });
        return calls_;
    }
    size_t count_for(int pid) {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (auto& c : calls_) n += c.pid == pid;
        return n;
    }
    // -1 matches no 16-bit product id, so no retries are asked for by default. Tests write it
    // without the mutex, hence before registering the callback.
    int retry_pid = -1;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<call> calls_;
};

class manager_test : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<qarn::manual_clock>();
        // The manual clock and the simulator folder must be in place before the first instance()
        // call of a test.
        previous_clock_ = qarn::set_clock(clock_);
        dir_ = qarn::usb::test::make_temp_dir("mgr");
        setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
        server_ = std::make_unique<qarn::usbsim::server>(dir_);
    }
    void TearDown() override {
        // The manager goes first, while its clock, the server and the folder it uses still exist.
        usb_manager::destroy_instance();
        server_.reset();
        unsetenv("QARN_USBSIM_DIR");
        qarn::set_clock(previous_clock_);
        qarn::usb::test::remove_tree(dir_);
    }
    void plug(const std::string& name, uint16_t pid) {
        qarn::usbsim::echo_options o;
        o.product_id = pid;
        o.serial = "SN-" + name;
        // 0x0210 is USB 2.1: the callback should report major 2 and minor 1.
        o.bcd_usb = 0x0210;
        ASSERT_EQ(server_->plug(std::make_shared<qarn::usbsim::echo_device>(name, o)), 0);
    }

    std::shared_ptr<qarn::manual_clock> clock_;
    std::shared_ptr<qarn::driver_clock> previous_clock_;
    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
    recorder rec_;
};

TEST_F(manager_test, devices_present_at_start_arrive_and_later_ones_follow) {
    plug("a", 0x3001);
    plug("b", 0x3002);
    usb_manager* m = usb_manager::instance();
    EXPECT_EQ(m->status(), 0);
    EXPECT_EQ(m->register_hotplug(&recorder::callback, &rec_), 0);
    auto calls = rec_.wait_for(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].event, USB_EVENT_DEVICE_ARRIVED);
    EXPECT_EQ(calls[0].vid, 0x1234);
    EXPECT_EQ(calls[0].pid, 0x3001);
    EXPECT_EQ(calls[1].pid, 0x3002);

    clock_->advance(2000);  // past the first second: events go through the queue
    plug("c", 0x3003);
    calls = rec_.wait_for(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].pid, 0x3003);
    // Removing the first device must report the very pointer its arrival carried, not a new
    // object.
    server_->unplug("a");
    calls = rec_.wait_for(4);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].event, USB_EVENT_DEVICE_LEFT);
    EXPECT_EQ(calls[3].device, calls[0].device);
}

TEST_F(manager_test, a_callback_asking_for_retries_sees_the_event_for_about_five_seconds) {
    usb_manager* m = usb_manager::instance();
    rec_.retry_pid = 0x3005;
    m->register_hotplug(&recorder::callback, &rec_);
    clock_->advance(2000);
    plug("r", 0x3005);
    // Retries come about once a second on the manager's clock until the event is 5 s old.
    for (int i = 0; i < 50 && rec_.count_for(0x3005) < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above aims for 8 calls, one more than allowed, so a correct run uses its full 50 x
    // 10 ms and surplus retries would show. The range of 4 to 7 leaves room for the first delivery
    // and for rounding at both ends.
    const size_t seen = rec_.count_for(0x3005);
    EXPECT_GE(seen, 4u);
    EXPECT_LE(seen, 7u);
}

TEST_F(manager_test, open_hands_out_the_device_or_the_holder) {
    plug("a", 0x3010);
    usb_manager* m = usb_manager::instance();
    m->register_hotplug(&recorder::callback, &rec_);
    auto calls = rec_.wait_for(1);
    ASSERT_EQ(calls.size(), 1u);
    // A null result pointer is refused before anything is taken, so the open that follows can
    // still succeed.
    EXPECT_EQ(m->open(calls[0].device, nullptr), USB_STATUS_INVALID_PARAMETER);

    usb_io* io = nullptr;
    std::string message;
    uint64_t key = 0;
    ASSERT_EQ(m->open(calls[0].device, &io, &message, &key), 0);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(message, "Ok");
    EXPECT_EQ(key, make_device_key(0x1234, 0x3010, libusb_get_device_location(calls[0].device)));
    EXPECT_EQ(io->get_version(), 1);
    EXPECT_EQ(io->identity().serial, "SN-a");

    // The non-null start value proves that a refused open writes null. The holder named in the
    // message is this very process, since ownership is per open and not per process.
    usb_io* second = reinterpret_cast<usb_io*>(1);
    EXPECT_EQ(m->open(calls[0].device, &second, &message), USB_STATUS_OPENED_BY_OTHER);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(message.find("(pid: " + std::to_string(getpid()) + ")"), std::string::npos)
        << message;
    // Giving up the io frees the ownership record, so the same device can be opened again at once.
    io->release();
    ASSERT_EQ(m->open(calls[0].device, &io, &message), 0);
    io->release();
}

TEST_F(manager_test, a_destroyed_manager_makes_way_for_a_fresh_one) {
    plug("a", 0x3020);
    usb_manager* m = usb_manager::instance();
    m->register_hotplug(&recorder::callback, &rec_);
    ASSERT_EQ(rec_.wait_for(1).size(), 1u);
    usb_manager::destroy_instance();
    // A second recorder is used because the first already holds an arrival, which would satisfy
    // the wait without the new manager doing anything.
    recorder again;
    m = usb_manager::instance();
    m->register_hotplug(&recorder::callback, &again);
    auto calls = again.wait_for(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].pid, 0x3020);
    EXPECT_EQ(calls[0].major, 2);
    EXPECT_EQ(calls[0].minor, 1);
}

}  // namespace
