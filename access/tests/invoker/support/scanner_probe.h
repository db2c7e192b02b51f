// The scanner object's unit tests: a scanner opened on the fake driver, events from a fake
// event source, and a view of the internals the interface does not show.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "QarnScannerQd.h"
#include "invoker/scanner.h"

namespace qarn::sane {

// Friend of the scanner: reads and sets what the tests need.
struct scanner_probe {
    static void set_scanning(scanner& s, bool on) { s.scanning_ = on; }
    static void set_filter(scanner& s, std::uint32_t message, std::uint32_t wparam) {
        s.filtered_message_ = message;
        s.filtered_wparam_ = wparam;
    }
    static void set_limit(scanner& s, const memory_limit& limit) { s.limit_ = limit; }
    static void set_final_message(scanner& s, const std::string& text) {
        s.set_final_message(text);
    }
    static std::string final_message(scanner& s) { return s.final_message(); }
    static size_t queued(scanner& s) { return s.images_.size(); }
    static std::int32_t decision(scanner& s) { return s.abnormal_decision_; }
    static void set_decision(scanner& s, std::int32_t d) { s.abnormal_decision_ = d; }
    static void set_last_error(scanner& s, std::int32_t e) { s.last_error_ = e; }
    static void set_stop_requested(scanner& s, bool on) {
        s.stop_requested_ = on;
        s.images_.notify();
    }
    static void set_fallback(scanner& s, fallback_dialogs* f) { s.fallback_ = f; }
    static bool scanning(scanner& s) { return s.scanning_; }
    static void close(scanner& s) { s.close(); }
};

namespace test {

// The fake driver in place, the middleware made, and one scanner opened on the fake device.
class fake_scanner {
public:
    fake_scanner();
    ~fake_scanner();
    fake_scanner(const fake_scanner&) = delete;
    fake_scanner& operator=(const fake_scanner&) = delete;
    scanner& get() { return *scanner_; }
    // Hands the test the fixture's reference: the scanner is the caller's to release.
    scanner* take() {
        scanner* s = scanner_;
        scanner_ = nullptr;
        return s;
    }
    // The driver's events for the scanner's device, as the driver's image thread sends them.
    void working();
    // An image of the given geometry and status (0 normal, 1 double feed, 2 jam); bytes 0
    // gives an empty image.
    void image(std::uint32_t status, std::uint32_t width = 64, std::uint32_t lines = 16,
               bool empty = false);
    void finished(std::uint32_t status, const char* text = nullptr);
    // An 8-bit grey image of the caller's rows (width bytes each) for the device of `handle`,
    // from any thread.
    static void image_of_rows(std::uint64_t handle, std::uint32_t index, const std::uint8_t* rows,
                              std::uint32_t width, std::uint32_t lines);
    // How often the driver's start ran since construction.
    static int starts();

private:
    scanner* scanner_ = nullptr;
    std::uint32_t next_index_ = 0;
};

// The data source's event callback: records every code.
struct event_log {
    std::mutex lock;
    std::vector<std::int32_t> codes;
    static void record(std::int32_t code, void* self);
    std::vector<std::int32_t> snapshot();
    // Waits up to `ms` for `code`; true when it came.
    bool wait_for(std::int32_t code, int ms);
};

}  // namespace test
}  // namespace qarn::sane
