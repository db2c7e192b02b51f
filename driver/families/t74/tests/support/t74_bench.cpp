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
#include "test_support/usb_test_program.h"

namespace qarn::test {

using namespace qarn::usb;

namespace {

// The program's folders are made before any test runs.
const bool folder_ready = !usb_program_folder("t74-tests").empty();

}  // namespace

std::string t74_bench::next_serial() {
    static std::atomic<int> counter{0};
    return "T74T" + std::to_string(getpid() % 10000) + "-" + std::to_string(++counter);
}

t74_bench::t74_bench(qarn::usbsim::t74_options options, bool open) : options_(std::move(options)) {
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
    const std::string dir = usb_program_folder("t74-tests") + "/usb";
    ::mkdir(dir.c_str(), 0700);
    setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
    server_ = std::make_unique<qarn::usbsim::server>(dir);
    if (open) watch_usb_arrivals();
    if (server_->plug(device_) != 0 || !open) return;
    libusb_device* d = wait_for_usb_arrival(options_.serial);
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
