// The t74 test bench.
#include "support/t74_bench.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "api/usb/usb_manager.h"
#include "test_support/program_folders.h"

namespace qarn::test {

using namespace qarn::usb;

namespace {

// The USB layer's threads read the test clock: they end with the tests, before the program's
// static objects (the clock among them) are destroyed in an order the link decides.
class usb_layer_ending : public ::testing::Environment {
public:
    void TearDown() override { usb_manager::destroy_instance(); }
};

// Every folder the driver reads or writes for this program lives under one temporary folder,
// removed at exit.
struct program_folders {
    std::string root;
    program_folders() {
        root = qarn::test::make_program_folders("t74-tests");
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        ::testing::AddGlobalTestEnvironment(new usb_layer_ending);
    }
    ~program_folders() {
        usb_manager::destroy_instance();
        qarn::test::remove_tree(root);
    }
};
program_folders& folders() {
    static program_folders f;
    return f;
}
const bool folders_ready = !folders().root.empty() && (test_clock::instance(), true);

// Arrivals reported by the USB layer, by serial number.
class arrivals {
public:
    static arrivals& instance() {
        static arrivals a;
        return a;
    }
    void watch() {
        std::call_once(registered_, [this] {
            usb_manager::instance()->register_hotplug(&arrivals::callback, this);
        });
    }
    libusb_device* wait_for(const std::string& serial) {
        std::unique_lock<std::mutex> lock(mutex_);
        libusb_device* found = nullptr;
        cv_.wait_for(lock, std::chrono::seconds(10), [&] {
            for (auto it = devices_.begin(); it != devices_.end(); ++it) {
                if (it->first == serial) {
                    found = it->second;
                    devices_.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    static void callback(int event, libusb_device* device, int, int, int, int, bool*, void* user) {
        if (event != USB_EVENT_DEVICE_ARRIVED) return;
        auto* self = static_cast<arrivals*>(user);
        const std::string serial = usb_manager::device_identity(device).serial;
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->devices_.emplace_back(serial, libusb_ref_device(device));
        self->cv_.notify_all();
    }
    std::once_flag registered_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::pair<std::string, libusb_device*>> devices_;
};

}  // namespace

std::string t74_bench::next_serial() {
    static std::atomic<int> counter{0};
    return "T74T" + std::to_string(getpid() % 10000) + "-" + std::to_string(++counter);
}

t74_bench::t74_bench(qarn::usbsim::t74_options options, bool open) : options_(std::move(options)) {
    (void)folders_ready;
    // A serial of the test's own, as long as the one asked for when that is longer.
    const size_t asked = options_.serial.size();
    options_.serial = next_serial();
    // The device's socket is named after the short serial: a socket path has a length limit.
    const std::string name = "t74" + options_.serial;
    if (asked > 14 && asked > options_.serial.size()) options_.serial.resize(asked, 'X');
    if (options_.layout.width == 0) {
        options_.layout.width = 826;  // A6 at 200 dpi
        options_.layout.height = 1165;
    }
    device_ = std::make_shared<qarn::usbsim::t74_device>(name, options_);
    const std::string dir = folders().root + "/usb";
    ::mkdir(dir.c_str(), 0700);
    setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
    server_ = std::make_unique<qarn::usbsim::server>(dir);
    if (open) arrivals::instance().watch();
    if (server_->plug(device_) != 0 || !open) return;
    libusb_device* d = arrivals::instance().wait_for(options_.serial);
    if (!d) return;
    usb_io* io = nullptr;
    if (usb_manager::instance()->open(d, &io) == 0) io_ = io;
    libusb_unref_device(d);
}

t74_bench::~t74_bench() {
    if (io_) io_->release();
    server_.reset();
}

void t74_bench::unplug() { server_->unplug(device_->name()); }

std::unique_ptr<t74_under_test> t74_bench::open_scanner(bool simplex) {
    if (!io_) return nullptr;
    auto s = std::make_unique<t74_under_test>("t74 scanner", io_, options_.product_id);
    if (s->open_device() != 0) return nullptr;
    scanner_options& o = s->options();
    o.set("mode", "24位彩色");
    o.set("page", simplex ? "单面" : "双面");
    o.set("paper", "A6");
    o.set("resolution", 200);
    o.set("is-anti-skew", false);
    o.set("is-erase-black-frame", false);
    o.set("brightness", 128);
    return s;
}

std::vector<uint32_t> values_of(const std::vector<qarn::usbsim::t74_access>& log, bool write,
                                uint16_t reg) {
    std::vector<uint32_t> out;
    for (const auto& a : log)
        if (a.write == write && a.reg == reg) out.push_back(a.value);
    return out;
}

}  // namespace qarn::test
