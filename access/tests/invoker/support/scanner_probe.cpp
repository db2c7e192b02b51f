/*
 * Plays the driver's side for a real scanner object. The fixture puts the fake driver in place,
 * wraps its call table to count starts, opens the layer and then makes the scanner; its destructor
 * takes all this down again. Images and status changes reach the scanner through
 * sane_device_event_callback, the entry a driver would use. Codes the scanner reports can be
 * collected in an event_log, whose mutex lets one thread record while the test polls.
 */
#include "support/scanner_probe.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "sane/driver_calls.h"
#include "sane/middleware.h"
#include "support/fake_driver.h"

namespace qarn::sane::test {

namespace {

std::atomic<int> start_count{0};
driver_calls counting_calls;

int counting_start(std::uint64_t h, std::uintptr_t flag, int count) {
    // Counted before the call is passed on, so a start that fails counts too. Going through
    // counting_calls here would recurse.
    ++start_count;
    return driver_exports().start(h, flag, count);
}

}  // namespace

fake_scanner::fake_scanner() {
    fake::install();
    counting_calls = driver();
    counting_calls.start = counting_start;
    set_driver_calls(&counting_calls);
    start_count = 0;
    // The layer open, as its initialisation leaves it.
    layer_call::open_layer();
    lumo_sane_middleware::instance();
    scanner_ = new scanner(0x30720139);
}

fake_scanner::~fake_scanner() {
    // Null after take(), when the release is the caller's. Otherwise the scanner goes first, while
    // layer and middleware still exist.
    if (scanner_) scanner_->release();
    layer_call::close_layer();
    lumo_sane_middleware::destroy();
    fake::uninstall();
}

int fake_scanner::starts() { return start_count; }

void fake_scanner::working() {
    unsigned int value = 0;
    sane_device_event_callback(reinterpret_cast<SANE_Handle>(std::uintptr_t(scanner_->handle())), 8,
                               nullptr, &value, nullptr);
}

namespace {

void send_image(std::uint64_t handle, std::uint32_t index, std::uint32_t status,
                const std::uint8_t* rows, std::uint32_t width, std::uint32_t lines) {
    ::scanner_image_record r{};
    r.image_id = index;
    r.format = 0;
    r.last_frame = 1;
    // One byte per pixel, so a row is `width` bytes; 64 by 16 gives 1024 bytes.
    r.bytes_per_line = width;
    r.pixels_per_line = width;
    r.lines = rows ? lines : 0;
    r.depth = 8;
    // The status fills the low four bits and 200 sits above them: status 2 gives 3200 + 2 = 3202.
    r.flags = (200u << 4) | (status & 0x0F);
    r.bytes = rows ? width * lines : 0;
    r.data = const_cast<std::uint8_t*>(rows);
    unsigned int count = r.image_id;
    sane_device_event_callback(reinterpret_cast<SANE_Handle>(std::uintptr_t(handle)), 10, &r,
                               &count, nullptr);
}

}  // namespace

void fake_scanner::image(std::uint32_t status, std::uint32_t width, std::uint32_t lines,
                         bool empty) {
    std::vector<std::uint8_t> rows(size_t(width) * lines, 0x80);
    // The index advances for empty images too. `rows` lives only until this function returns.
    send_image(scanner_->handle(), next_index_++, status, empty ? nullptr : rows.data(), width,
               lines);
}

void fake_scanner::image_of_rows(std::uint64_t handle, std::uint32_t index,
                                 const std::uint8_t* rows, std::uint32_t width,
                                 std::uint32_t lines) {
    send_image(handle, index, 0, rows, width, lines);
}

void fake_scanner::finished(std::uint32_t status, const char* text) {
    unsigned int value = status;
    sane_device_event_callback(reinterpret_cast<SANE_Handle>(std::uintptr_t(scanner_->handle())),
                               12, const_cast<char*>(text), &value, nullptr);
}

void event_log::record(std::int32_t code, void* self) {
    auto* log = static_cast<event_log*>(self);
    std::lock_guard<std::mutex> g(log->lock);
    log->codes.push_back(code);
}

std::vector<std::int32_t> event_log::snapshot() {
    std::lock_guard<std::mutex> g(lock);
    return codes;
}

bool event_log::wait_for(std::int32_t code, int ms) {
    // Counts sleeps, not clock time. With ms 20 it looks at 0, 5, 10, 15 and 20; codes recorded
    // before the call count as well.
    for (int waited = 0; waited <= ms; waited += 5) {
        for (std::int32_t c : snapshot())
            if (c == code) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace qarn::sane::test
