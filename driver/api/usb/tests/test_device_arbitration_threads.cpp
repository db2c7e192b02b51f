// Arbitration of a device between processes: a second process holding a device makes our open
// fail with 275 and its "<program>(pid: N)"; killing it frees the device. A service holder
// yields an idle device on request and raises the yield event; a busy one keeps it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <usbsim/echo_device.h>
#include <usbsim/server.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "api/usb/device_arbitration.h"
#include "api/usb/usb_manager.h"
#include "api/usb/usb_status.h"
#include "support/usb_test_support.h"

using namespace qarn;
using namespace qarn::test;

extern char** environ;

using namespace qarn::usb;

namespace {

// Waits (real time) for the first device the manager reports.
class first_device {
public:
    static void callback(int event, libusb_device* device, int, int, int, int, bool*, void* self) {
        auto* f = static_cast<first_device*>(self);
        std::lock_guard<std::mutex> lock(f->mutex_);
        if (event == USB_EVENT_DEVICE_ARRIVED && !f->device_) f->device_ = device;
        f->cv_.notify_all();
    }
    libusb_device* wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return device_ != nullptr; });
        return device_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    libusb_device* device_ = nullptr;
};

// The holder process: the test program started again with USBTEST_HOLDER set. Once the
// program is fully initialised (the test environment's set-up) it opens the simulator's first
// device, writes "held" to descriptor 3 and keeps the device until killed or its input closes.
[[noreturn]] void run_holder() {
    qarn::usb::test::runtime_dir();
    first_device first;
    usb_manager* m = usb_manager::instance();
    m->register_hotplug(&first_device::callback, &first);
    usb_io* io = nullptr;
    libusb_device* device = first.wait();
    const int status = device ? m->open(device, &io) : -1;
    const char* reply = status == 0 ? "held\n" : "failed\n";
    ssize_t ignored = write(3, reply, strlen(reply));
    (void)ignored;
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    _exit(0);
}

class holder_environment : public ::testing::Environment {
public:
    void SetUp() override { run_holder(); }
};

const bool g_holder_mode = [] {
    if (getenv("USBTEST_HOLDER")) ::testing::AddGlobalTestEnvironment(new holder_environment);
    return true;
}();

struct holder_process {
    pid_t pid = -1;
    int to_child = -1;
    int from_child = -1;

    bool start() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 3);
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
        env_text.emplace_back("USBTEST_HOLDER=1");
        std::vector<char*> env;
        for (auto& t : env_text) env.push_back(&t[0]);
        env.push_back(nullptr);
        char exe[] = "/proc/self/exe";
        char* argv[] = {exe, nullptr};
        const int r = posix_spawn(&pid, exe, &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_child = in[1];
        from_child = out[0];
        return r == 0;
    }
    std::string read_line() {
        std::string line;
        pollfd p{from_child, POLLIN, 0};
        char c;
        while (poll(&p, 1, 15000) == 1 && read(from_child, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    void kill_hard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int status;
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    ~holder_process() {
        kill_hard();
        if (to_child >= 0) ::close(to_child);
        if (from_child >= 0) ::close(from_child);
    }
};

class arbitration : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qarn::usb::test::make_temp_dir("arb");
        setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
        server_ = std::make_unique<qarn::usbsim::server>(dir_);
        qarn::usbsim::echo_options o;
        o.product_id = static_cast<uint16_t>(0x4000 + getpid() % 0x1000);
        ASSERT_EQ(server_->plug(std::make_shared<qarn::usbsim::echo_device>("s", o)), 0);
    }
    void TearDown() override {
        usb_manager::destroy_instance();
        server_.reset();
        unsetenv("QARN_USBSIM_DIR");
        qarn::usb::test::remove_tree(dir_);
    }
    libusb_device* reported_device() {
        usb_manager::instance()->register_hotplug(&first_device::callback, &first_);
        return first_.wait();
    }

    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
    first_device first_;
};

TEST_F(arbitration, another_process_holds_the_device_until_it_is_killed) {
    holder_process holder;
    ASSERT_TRUE(holder.start());
    ASSERT_EQ(holder.read_line(), "held");

    libusb_device* device = reported_device();
    ASSERT_NE(device, nullptr);
    usb_io* io = nullptr;
    std::string message;
    EXPECT_EQ(usb_manager::instance()->open(device, &io, &message), USB_STATUS_OPENED_BY_OTHER);
    EXPECT_EQ(io, nullptr);
    const std::string holder_text =
        "driver_usb_device_arbitration_threads(pid: " + std::to_string(holder.pid) + ")";
    EXPECT_NE(message.find("'" + holder_text + "'"), std::string::npos) << message;

    holder.kill_hard();
    ASSERT_EQ(usb_manager::instance()->open(device, &io, &message), 0) << message;
    io->release();
}

TEST(owner_record, names_follow_the_device_key) {
    EXPECT_EQ(shared_memory::mapping_name((0x1234ull << 32) | (0x5678ull << 16) | 3),
              "scanner_0x00001234-56780003");
    EXPECT_EQ(named_pipe::pipe_path("20015998304259"),
              qarn::usb::test::runtime_dir() + "/pipe20015998304259");
}

// The scanner manager's side of the monitor, with one device entry.
class fake_host : public arbitration_host, public arbitration_scanner {
public:
    std::atomic<bool> running{true};
    std::mutex list_mutex;
    arbitration_entry entry;
    std::string name;
    std::atomic<unsigned> state{0};
    usb_io* io = nullptr;
    int released = 0;

    std::mutex event_mutex;
    std::condition_variable event_cv;
    std::vector<bool> yield_events;

    bool monitors_running() override { return running; }
    std::mutex& device_list_mutex() override { return list_mutex; }
    arbitration_entry* find_arbitration_entry(const std::string& n) override {
        return n == name ? &entry : nullptr;
    }
    void raise_yield_event(arbitration_scanner*, bool online) override {
        std::lock_guard<std::mutex> lock(event_mutex);
        yield_events.push_back(online);
        event_cv.notify_all();
    }
    // Called where the monitor asks for the state, on its thread.
    std::function<void()> on_run_state;
    std::atomic<int> state_asked{0};
    unsigned run_state() override {
        ++state_asked;
        if (on_run_state) on_run_state();
        return state;
    }
    void release_device() override {
        ++released;
        if (io) io->close();
    }
    size_t wait_events(size_t count, int ms) {
        std::unique_lock<std::mutex> lock(event_mutex);
        event_cv.wait_for(lock, std::chrono::milliseconds(ms),
                          [&] { return yield_events.size() >= count; });
        return yield_events.size();
    }
};

// Connects to the monitor's socket once it listens: one yield request.
bool request_yield(const std::string& name) {
    for (int i = 0; i < 1000; ++i) {
        auto* pipe = new named_pipe();
        const int r = pipe->connect(name);
        pipe->release();
        if (r == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(arbitration, an_idle_service_holder_yields_and_a_busy_one_keeps_the_device) {
    libusb_device* device = reported_device();
    ASSERT_NE(device, nullptr);
    fake_host host;
    uint64_t key = 0;
    ASSERT_EQ(usb_manager::instance()->open(device, &host.io, nullptr, &key), 0);
    host.name = std::to_string(key);
    host.entry.online = true;
    host.entry.scanner = &host;
    std::thread monitor([&] { thread_yield_mon(&host, host.name); });

    // Busy: nothing is released, no event, the request stays noted. The socket takes the
    // request before the monitor reads it: the monitor asking for the state is the sign.
    host.state = 1;
    ASSERT_TRUE(request_yield(host.name));
    for (int i = 0; i < 1000 && host.state_asked < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(host.state_asked, 1);
    EXPECT_EQ(host.wait_events(1, 200), 0u);
    {
        std::lock_guard<std::mutex> lock(host.list_mutex);
        EXPECT_TRUE(host.entry.yield_requested);
        EXPECT_EQ(host.released, 0);
    }
    usb_io* other = nullptr;
    EXPECT_EQ(usb_manager::instance()->open(device, &other), USB_STATUS_OPENED_BY_OTHER);

    // Idle: the device is released and the yield event raised with the online flag.
    host.state = 0;
    ASSERT_TRUE(request_yield(host.name));
    ASSERT_EQ(host.wait_events(1, 5000), 1u);
    EXPECT_TRUE(host.yield_events[0]);
    {
        std::lock_guard<std::mutex> lock(host.list_mutex);
        EXPECT_FALSE(host.entry.yield_requested);
        EXPECT_EQ(host.released, 1);
    }
    ASSERT_EQ(usb_manager::instance()->open(device, &other), 0);
    other->release();

    // Shutdown: the run flag goes off and the manager's own request ends the wait.
    host.running = false;
    notify_yield(host.name);
    monitor.join();
    host.io->release();
}

TEST_F(arbitration, a_request_made_while_the_monitor_handles_another_waits_for_its_turn) {
    fake_host host;
    host.name = "434343";
    host.entry.online = true;
    host.entry.scanner = &host;
    host.state = 1;  // busy: the monitor keeps serving after each request
    std::mutex mutex;
    std::condition_variable changed;
    bool handling = false, go_on = false;
    host.on_run_state = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        handling = true;
        changed.notify_all();
        changed.wait(lock, [&] { return go_on; });
    };
    std::thread monitor([&] { thread_yield_mon(&host, host.name); });
    ASSERT_TRUE(request_yield(host.name));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return handling; }));
    }
    // The monitor is busy with the first request: the second one still finds the socket.
    auto* pipe = new named_pipe();
    EXPECT_EQ(pipe->connect(host.name), 0);
    pipe->release();
    {
        std::lock_guard<std::mutex> lock(mutex);
        go_on = true;
    }
    changed.notify_all();
    for (int i = 0; i < 1000 && host.state_asked < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(host.state_asked, 2);

    host.running = false;
    ASSERT_TRUE(request_yield(host.name));
    monitor.join();
}

TEST_F(arbitration, a_monitor_ends_when_its_entry_is_offline_or_gone) {
    fake_host host;
    host.name = "424242";
    host.entry.online = false;
    std::thread monitor([&] { thread_yield_mon(&host, host.name); });
    ASSERT_TRUE(request_yield(host.name));
    monitor.join();  // offline entry: the monitor ends after the request
    EXPECT_EQ(host.released, 0);

    host.name = "other";
    std::thread second([&] { thread_yield_mon(&host, "434343"); });
    ASSERT_TRUE(request_yield("434343"));
    second.join();  // no such entry
    // A request to a device nobody serves returns at once.
    EXPECT_EQ(notify_yield("999999"), 0);
}

}  // namespace
