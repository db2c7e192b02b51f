/*
 * Puts a scripted or simulated USB device behind a server that runs inside the test, and hands
 * back a scanner opened on it. A bench publishes its folder in an environment variable, plugs the
 * device, waits for the arrival under the expected serial number and keeps the opened handle,
 * which open_scanner then builds on. The scripted device records the traffic it receives and
 * passes command blocks to the test's callback. Its records share the device's mutex with the
 * transfers, so the accessors lock and return copies.
 */
#include "t72_sim.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "QarnScannerQd.h"
#include "api/usb/usb_manager.h"
#include "api/util/driver_log.h"
#include "qarn_products/product_ids.h"
#include "test_support/usb_test_program.h"

namespace qarn::test {

using namespace qarn::usb;

namespace {

// The program's folders are made before any test runs.
const bool folder_ready = !usb_program_folder("t72-tests").empty();

}  // namespace

std::string t72_bench::next_serial() {
    // The process id keeps test programs running side by side apart, the counter the devices of
    // one program: process 123456 gets "T72T3456-3" on its third call.
    static std::atomic<int> counter{0};
    return "T72T" + std::to_string(getpid() % 10000) + "-" + std::to_string(++counter);
}

t72_bench::t72_bench(const qarn::usbsim::t72_options& options, const std::string& name)
    : options_(options) {
    // The serial has to be in the options before the device is built from them, because
    // plug_and_open waits for that same text.
    options_.serial = next_serial();
    device_ = std::make_shared<qarn::usbsim::t72_device>(name + options_.serial, options_);
    any_ = device_;
    plug_and_open(options_.serial);
}

t72_bench::t72_bench(std::shared_ptr<qarn::usbsim::device> device, const std::string& serial)
    : any_(std::move(device)) {
    plug_and_open(serial);
}

// A failure at any step just returns and leaves io_ null; open_scanner then gives null, which the
// tests assert on.
void t72_bench::plug_and_open(const std::string& serial) {
    dir_ = usb_program_folder("t72-tests") + "/usb";
    ::mkdir(dir_.c_str(), 0700);
    setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
    server_ = std::make_unique<qarn::usbsim::server>(dir_);
    // Watching begins before the plug, so the arrival cannot come ahead of the watch.
    watch_usb_arrivals();
    if (server_->plug(any_) != 0) return;
    libusb_device* d = wait_for_usb_arrival(serial);
    if (!d) return;
    usb_io* io = nullptr;
    if (usb_manager::instance()->open(d, &io) == 0) io_ = io;
    // The reference on the libusb device is dropped whether or not the open succeeded.
    libusb_unref_device(d);
}

// The handle is released while the server behind it still exists.
t72_bench::~t72_bench() {
    if (io_) io_->release();
    server_.reset();
}

void t72_bench::unplug() { server_->unplug(any_->name()); }

block_device::block_device(const std::string& name, const std::string& serial)
    : qarn::usbsim::device(name), identity_serial_(serial) {
    set_identity(qarn::devices::vendor_id, PID_T72_A, "Qarn", "scripted t72", serial);
    set_configurations({qarn::usbsim::one_interface_configuration(
        0xFF, {qarn::usbsim::make_endpoint(0x81, qarn::usbsim::transfer_type::bulk),
               qarn::usbsim::make_endpoint(0x02, qarn::usbsim::transfer_type::bulk)})});
}

// Sends three words as one 12-byte answer. The caller must hold the device's lock, as on_block
// does.
void block_device::reply(uint32_t command, uint32_t data, uint32_t length) {
    const uint32_t b[3] = {command, data, length};
    push_bulk_in_locked(0x81, reinterpret_cast<const uint8_t*>(b), sizeof b);
}

void block_device::push(const std::vector<uint8_t>& bytes) {
    push_bulk_in_locked(0x81, bytes.data(), bytes.size());
}

// Not to be called from on_block: that runs with this mutex held, and a std::mutex cannot be
// locked twice by one thread.
std::vector<uint32_t> block_device::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

std::vector<size_t> block_device::read_sizes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return read_sizes_;
}

std::vector<std::vector<uint8_t>> block_device::payloads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return payloads_;
}

qarn::usbsim::transfer_result block_device::on_bulk_out(qarn::usbsim::transfer_context&, uint8_t,
                                                        const uint8_t* data, size_t length) {
    // Length alone cannot tell a 12-byte payload from a block, so a test announces it: with
    // expect_payload at 1, the next transfer is stored as payload and the following 12 bytes are a
    // block again.
    if (expect_payload || length != 12) {
        if (expect_payload) --expect_payload;
        payloads_.emplace_back(data, data + length);
        return {qarn::usbsim::success, length};
    }
    uint32_t b[3];
    std::memcpy(b, data, sizeof b);
    commands_.push_back(b[0]);
    // Firmware and serial texts answer at once, as every device does when opened.
    if ((b[0] == 7 || b[0] == 29) && b[1] <= 64) {
        // The answer has exactly the requested length: 12 bytes asked of "T72D0101" give 8
        // characters and 4 zeros, 4 bytes give "T72D".
        std::vector<uint8_t> text(b[1], 0);
        const std::string s = b[0] == 7 ? "T72D0101" : identity_serial_;
        std::memcpy(text.data(), s.data(), std::min(s.size(), text.size()));
        push(text);
    }
    // Runs after the text answer is queued, so what a test pushes for commands 7 and 29 is read
    // behind that text.
    if (on_block) on_block(*this, b[0], b[1], b[2]);
    return {qarn::usbsim::success, length};
}

qarn::usbsim::transfer_result block_device::on_bulk_in(qarn::usbsim::transfer_context& ctx,
                                                       uint8_t endpoint, size_t length,
                                                       qarn::usbsim::bytes& out) {
    // Noted before the base class looks for data, so a read that finds none is recorded too.
    read_sizes_.push_back(length);
    return qarn::usbsim::device::on_bulk_in(ctx, endpoint, length, out);
}

std::unique_ptr<t72_under_test> t72_bench::open_scanner(bool simplex, int paper) {
    if (!io_) return nullptr;
    auto s = std::make_unique<t72_under_test>("t72 scanner", io_, PID_T72_A);
    if (s->open_device() != 0) return nullptr;
    // The options a user sets, through the scanner's option store.
    static const char* const papers[] = {"A3", "A4", "A5", "A6"};
    scanner_options& o = s->options();
    o.set("mode", "24位彩色");
    o.set("page", simplex ? "单面" : "双面");
    // Codes outside 0 to 3 have no name here and store "A4"; on_paper_changed below still receives
    // the real code.
    o.set("paper", paper >= 0 && paper <= 3 ? papers[paper] : "A4");
    o.set("resolution", options_.dpi);
    // The sheet as scanned: no deskew, no black-frame fill, neutral brightness.
    o.set("is-anti-skew", false);
    o.set("is-erase-black-frame", false);
    o.set("brightness", 128);
    s->set_colour_mode(settings_word::color_mode_color);
    s->set_page(simplex ? 0 : 1);
    // The change handlers take references and may write a corrected value back, so they get
    // copies.
    int code = paper;
    s->on_paper_changed(code);
    int dpi = options_.dpi;
    s->on_resolution_changed(dpi);
    s->set_resolution(dpi);
    return s;
}

}  // namespace qarn::test
