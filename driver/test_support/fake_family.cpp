/*
 * Plays a scripted scan through the real scanner base class. start_scan records the settings and
 * triggers usb_event_; usb_read_loop then takes each packet through transfer, copies the bytes
 * into a tiny_buffer and hands it to on_usb_packet. The loop's waits share one mutex and one
 * condition variable with stop_scan, after_image and release, which set the flags and the count
 * those waits test.
 */
#include "test_support/fake_family.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "api/usb/usb_io.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/image_params.h"
#include "test_support/passthrough_pipeline.h"

namespace qarn::test {

// The size is the text header plus one byte per pixel: 2 by 3 gives an 11-byte header and 6
// pixels, 17 bytes. Both factors are widened before multiplying, so the product is not computed in
// int.
std::vector<uint8_t> grey_pgm(int width, int height, uint8_t value) {
    const std::string head =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.resize(head.size() + size_t(width) * size_t(height), value);
    return bytes;
}

fake_family::fake_family(uint32_t family_code, uint32_t model)
    : lumo_scanner(family_code, "fake scanner", nullptr, model) {
    online_ = true;
    status_ = 0;
    // Grey pages by default, so the pixels come out as they went in.
    image_prc_param_ = settings_word::set(0, settings_word::mode, settings_word::color_mode_gray);
}

fake_family::fake_family(over_device_t, const char* name, uint32_t model, usb_io* io)
    : lumo_scanner(0, name, io, model), echo_(true) {
    set_pipeline_calls(passthrough_pipeline::calls());
    image_prc_param_ = settings_word::set(0, settings_word::mode, settings_word::color_mode_gray);
    serial = "SN-0001";
    firmware = "FW-1.2";
    device_code = "42";
    roller_count = 123;
    scan_count = 77;
    paper_on = true;
    sleep_time = 600;
    set_feed_mode_result = 0;
}

fake_family::~fake_family() {
    release();  // a hung loop ends, even for a test that stopped before its own release
    // Must run here, while the members and overrides the loop uses still exist; by the time the
    // base destructor runs they are gone.
    shutdown_threads();
}

void fake_family::set_original_size() {
    image_prc_param_ = settings_word::set(image_prc_param_, settings_word::paper,
                                          settings_word::paper_match_original);
    paper_size_code_ = 0;  // the size code the families give this paper
}

uint32_t fake_family::start_scan() {
    // Counted before start_result is looked at, so refused starts count too.
    ++starts_;
    if (start_result) return start_result;
    // Like a device family: the parameter record of this scan, from the current settings (the
    // fake device scans at the output resolution).
    image_process_params record;
    // Fields not set below reach fill_image_process_params as zero.
    std::memset(&record, 0, sizeof record);
    record.contrast = float(contrast_);
    record.brightness = float(brightness_);
    // Keeps the low 16 bits: a count of 65537 is recorded as 1.
    record.scannum = uint16_t(scan_count_ & 0xFFFF);
    record.resolution_dst = float(resolution_);
    record.resolution_native = float(resolution_);
    fill_image_process_params(record);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the trigger; otherwise the loop could wake, see the previous scan's stop
        // and return canceled without feeding a page.
        stop_requested_ = false;
    }
    usb_event_.trigger();
    return 0;
}

// Only raises the flag and wakes the waits; it returns without waiting for the loop to end.
uint32_t fake_family::stop_scan() {
    ++stops_;
    std::lock_guard<std::mutex> lock(mutex_);
    stop_requested_ = true;
    cv_.notify_all();
    return 0;
}

void fake_family::after_image() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++processed_;
    cv_.notify_all();
}

void fake_family::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
}

std::string fake_family::get_serial_number() {
    return serial ? *serial : lumo_scanner::get_serial_number();
}

std::string fake_family::get_firmware_version() {
    return firmware ? *firmware : lumo_scanner::get_firmware_version();
}

uint32_t fake_family::get_device_code(std::string& code) {
    if (device_code) code = *device_code;
    return 0;
}

uint32_t fake_family::get_roller_count(int& count) {
    if (!roller_count) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    count = *roller_count;
    return 0;
}

uint32_t fake_family::clear_roller_count() {
    // Tests whether a value is set, not whether it is nonzero. An unset counter stays unset, so
    // get_roller_count keeps answering "not supported".
    if (roller_count) roller_count = 0;
    return 0;
}

uint32_t fake_family::get_paper_on(bool& on) {
    // Each poll takes its own index: with answers {false, true}, the first two polls use them and
    // the third gets paper_on.
    const size_t n = size_t(paper_polls_++);
    on = n < paper_answers.size() ? bool(paper_answers[n]) : paper_on;
    return 0;
}

uint32_t fake_family::get_device_log(std::string& path) {
    if (device_log_path.empty()) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    path = device_log_path;  // as the families do: the log is in a file of the scanner's own
    return 0;
}

uint32_t fake_family::transfer(const fake_packet& packet, std::vector<uint8_t>& back) {
    if (!echo_) {
        if (transfer_under_lock) {
            // A transfer: the device is busy for a moment and the USB lock is held.
            std::lock_guard<std::mutex> io(io_lock_);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        back = packet.bytes;
        return 0;
    }
    // Held from the write to the last byte of the echo, so no other user of this lock gets between
    // them.
    std::lock_guard<std::mutex> lock(io_lock_);
    if (!io_) return SCANNER_ERR_DEVICE_NOT_FOUND;
    std::vector<uint8_t> out = packet.bytes;
    int length = int(out.size());
    int r = io_->write_bulk(out.data(), &length);
    if (r != 0) return uint32_t(r);
    back.assign(out.size(), 0);
    size_t got = 0;
    // A read may return less than asked: for 1000 bytes, a first read of 600 leaves a request for
    // 400.
    while (got < back.size()) {
        int n = int(back.size() - got);
        r = io_->read_bulk(back.data() + got, &n);
        if (r != 0) return uint32_t(r);
        // A successful read of nothing would otherwise repeat forever.
        if (n <= 0) return SCANNER_ERR_IO;
        got += size_t(n);
    }
    return 0;
}

uint32_t fake_family::usb_read_loop() {
    if (hang) {
        std::unique_lock<std::mutex> lock(mutex_);
        // However long the scan's time-outs take on a slow machine: only release() ends it.
        cv_.wait(lock, [this] { return released_; });
    }
    for (size_t i = 0; i < packets.size(); ++i) {
        {
            // The lock ends with this block, leaving stop_scan and after_image free to take it
            // during the transfer and on_usb_packet.
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_requested_) return SCANNER_ERR_USER_CANCELED;
        }
        if (!run_) return SCANNER_ERR_DEVICE_NOT_FOUND;
        const fake_packet& p = packets[i];
        std::vector<uint8_t> bytes;
        uint32_t ret = transfer(p, bytes);
        if (ret != 0) return ret;
        std::shared_ptr<tiny_buffer> buffer;
        ret = create_buffer(buffer, uint32_t(bytes.size()), true, false, false);
        if (ret != 0) return ret;
        uint64_t length = bytes.size();
        uint8_t* to = buffer->data(0, &length);
        // Checked before the copy, which needs the whole packet in one piece.
        if (!to || length != bytes.size()) return SCANNER_ERR_INSUFFICIENT_MEMORY;
        std::memcpy(to, bytes.data(), bytes.size());
        buffer->set_result(p.result);
        if (pace_by_images && i > 0) {
            // Like a slow device: the next page comes once the previous one is finished.
            std::unique_lock<std::mutex> lock(mutex_);
            // Packet 2 waits until two images are finished. After 10 seconds it is fed anyway.
            cv_.wait_for(lock, std::chrono::seconds(10), [&] { return processed_ >= int(i); });
        }
        on_usb_packet(buffer);
        ++fed_;
        if (hold_after_first && i == 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Without a stop the script goes on after 30 seconds.
            cv_.wait_for(lock, std::chrono::seconds(30), [this] { return stop_requested_; });
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A stop that came during the last packet still ends the scan as canceled, whatever
    // loop_result says.
    return stop_requested_ ? uint32_t(SCANNER_ERR_USER_CANCELED) : loop_result;
}

}  // namespace qarn::test
