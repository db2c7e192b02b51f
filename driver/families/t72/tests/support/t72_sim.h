// The t72 family's test bench: a simulated t72 served from the test's own process, opened
// through the driver's USB layer, test clocks, and reading a scanner's finished images.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "api/usb/usb_io.h"
#include "families/t72/lumo_scanner_t72.h"
#include "scanner/options/option_settings.h"
#include "test_support/scanned_images.h"
#include "test_support/test_clock.h"
#include "usbsim/server.h"
#include "usbsim/t72_device.h"

namespace qarn::test {

// A t72 scanner object exposing the settings the tests change.
class t72_under_test : public lumo_scanner_t72 {
public:
    using lumo_scanner::dump_failed_image;
    using lumo_scanner::failed_image_folder;
    using lumo_scanner::set_pipeline_calls;
    using lumo_scanner_t72::lumo_scanner_t72;
    // The threads stop before this object goes: they may call through its table.
    ~t72_under_test() override { shutdown_threads(); }
    // Setting values go where a scan takes them from: the option set's values (copied into the
    // scanner at every start) when the schema is loaded, and the scanner's own.
    void set_double_feed(uint32_t v) {
        double_feed_ = v;
        if (option_settings* live = live_option_settings()) live->double_feed = int(v);
    }
    void set_word_field(settings_word::field f, uint32_t v) {
        image_prc_param_ = settings_word::set(image_prc_param_, f, v);
        if (option_settings* live = live_option_settings())
            live->image_prc_param = settings_word::set(live->image_prc_param, f, v);
    }
    void set_page(uint32_t page) { set_word_field(settings_word::page, page); }
    void set_colour_mode(uint32_t mode) { set_word_field(settings_word::mode, mode); }
    void set_filter(uint32_t f) { set_word_field(settings_word::filter, f); }
    void set_multiout(bool on, uint32_t type) {
        multiout_ = on;
        if (option_settings* live = live_option_settings()) live->multiout = on;
        set_word_field(settings_word::multiout_type, type);
    }
    void set_resolution(int dpi) {
        resolution_ = dpi;
        if (option_settings* live = live_option_settings()) live->resolution = dpi;
    }
    void set_no_paper_check_off(bool on) { no_paper_check_off_ = on; }
    uint16_t paper_size_code() const { return paper_size_code_; }
    uint32_t status_word() const { return status_; }
    bool cancelled() const { return user_cancelled_; }
    const image_process_params& record() const { return image_params_; }
    bool schema_loaded() { return options().setting_values() != nullptr; }
    size_t images_waiting() { return final_images_.count(); }
};

// A command-block device whose answers a test scripts: every block received goes to
// `on_block` (under the device's lock), which answers with `reply` and `push`; the sizes of
// the bulk-IN reads are recorded. Firmware and serial texts are answered without a script.
class block_device : public qarn::usbsim::device {
public:
    block_device(const std::string& name, const std::string& serial);
    std::function<void(block_device& d, uint32_t command, uint32_t data, uint32_t length)> on_block;
    void reply(uint32_t command, uint32_t data, uint32_t length);
    void push(const std::vector<uint8_t>& bytes);
    std::vector<uint32_t> commands() const;
    std::vector<size_t> read_sizes() const;
    std::vector<std::vector<uint8_t>> payloads() const;  // OUT transfers that were no block
    size_t expect_payload = 0;  // the next OUT transfers that carry payloads

protected:
    qarn::usbsim::transfer_result on_bulk_out(qarn::usbsim::transfer_context& ctx, uint8_t endpoint,
                                              const uint8_t* data, size_t length) override;
    qarn::usbsim::transfer_result on_bulk_in(qarn::usbsim::transfer_context& ctx, uint8_t endpoint,
                                             size_t length, qarn::usbsim::bytes& out) override;

private:
    std::string identity_serial_;
    std::vector<uint32_t> commands_;
    std::vector<size_t> read_sizes_;
    std::vector<std::vector<uint8_t>> payloads_;
};

// One simulated t72 plugged into a private folder and opened by the USB layer.
class t72_bench {
public:
    explicit t72_bench(const qarn::usbsim::t72_options& options, const std::string& name = "t72");
    // Another device (its serial number must be `serial`), for scripted exchanges.
    t72_bench(std::shared_ptr<qarn::usbsim::device> device, const std::string& serial);
    // A unique serial number for a device of a test.
    static std::string next_serial();
    ~t72_bench();

    qarn::usbsim::t72_device& device() { return *device_; }
    qarn::usbsim::device& any_device() { return *any_; }
    const qarn::usbsim::t72_options& options() const { return options_; }
    // The opened device (one reference, handed to the scanner that takes it); null on failure.
    qarn::usb::usb_io* io() { return io_; }
    // A scanner on the device, opened, in colour, duplex unless `simplex`, at the device's
    // resolution, for paper `paper` (a "paper" option code: 1 A4, 3 A6).
    std::unique_ptr<t72_under_test> open_scanner(bool simplex = false, int paper = 3);
    void unplug();

private:
    qarn::usbsim::t72_options options_;
    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
    void plug_and_open(const std::string& serial);

    std::shared_ptr<qarn::usbsim::t72_device> device_;
    std::shared_ptr<qarn::usbsim::device> any_;
    qarn::usb::usb_io* io_ = nullptr;
};

}  // namespace qarn::test
