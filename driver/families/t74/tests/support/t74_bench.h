// The t74 family's test bench: a simulated t74 served from the test's own process, opened
// through the driver's USB layer, and a scanner object on it whose settings the tests change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/usb/usb_io.h"
#include "families/t74/lumo_scanner_t74.h"
#include "scanner/options/option_settings.h"
#include "test_support/scanned_images.h"
#include "test_support/test_clock.h"
#include "usbsim/server.h"
#include "usbsim/t74_device.h"

namespace qarn::test {

// A t74 scanner object exposing what the tests set and look at.
class t74_under_test : public lumo_scanner_t74 {
public:
    using lumo_scanner_t74::lumo_scanner_t74;
    // The threads stop before this object goes: they call what it overrides.
    ~t74_under_test() override { shutdown_threads(); }
    void set_word_field(settings_word::field f, uint32_t v) {
        image_prc_param_ = settings_word::set(image_prc_param_, f, v);
        if (option_settings* live = live_option_settings())
            live->image_prc_param = settings_word::set(live->image_prc_param, f, v);
    }
    void set_double_feed(uint32_t v) {
        double_feed_ = v;
        if (option_settings* live = live_option_settings()) live->double_feed = int(v);
    }
    void set_resolution(int dpi) {
        resolution_ = dpi;
        if (option_settings* live = live_option_settings()) live->resolution = dpi;
    }
    bool auto_flat_requested() const { return auto_flat_requested_ != 0; }
    void request_auto_flat() { auto_flat_requested_ = 1; }
    uint32_t status_word() const { return status_; }
    uint16_t paper_size_code() const { return paper_size_code_; }
    void set_firmware_text(const std::string& v) { firmware_version_ = v; }
    // Image packets per sheet for the count check at the end of the scan, put in place on the
    // USB thread as the scan starts: the parameters the scan sends today turn the check off.
    void count_packets_per_sheet(float v) { counted_packets_ = v; }
    // The end-of-scan check of the images left on the board, after a last fetch that ended so.
    uint32_t undelivered_after(uint32_t last_fetch) { return undelivered_images(last_fetch); }
    uint32_t usb_read_loop() override {
        if (counted_packets_ > 0) packets_per_sheet_ = counted_packets_;
        return lumo_scanner_t74::usb_read_loop();
    }

private:
    float counted_packets_ = 0;
};

// One simulated t74 plugged into a private folder and opened by the USB layer.
class t74_bench {
public:
    // `open`: the USB layer opens the device for the tests (else it is only plugged).
    explicit t74_bench(qarn::usbsim::t74_options options, bool open = true);
    ~t74_bench();
    static std::string next_serial();

    qarn::usbsim::t74_device& device() { return *device_; }
    const std::string& serial() const { return options_.serial; }
    // The opened device (one reference, which the scanner adds to); null on failure.
    qarn::usb::usb_io* io() { return io_; }
    // A scanner on the device, opened, in colour, duplex unless `simplex`, A6 at 200 dpi, the
    // sheet as scanned.
    std::unique_ptr<t74_under_test> open_scanner(bool simplex = false);
    void unplug();

private:
    qarn::usbsim::t74_options options_;
    std::unique_ptr<qarn::usbsim::server> server_;
    std::shared_ptr<qarn::usbsim::t74_device> device_;
    qarn::usb::usb_io* io_ = nullptr;
};

// The register accesses of a kind (writes or reads) to one register, in order.
std::vector<uint32_t> values_of(const std::vector<qarn::usbsim::t74_access>& log, bool write,
                                uint16_t reg);

}  // namespace qarn::test
