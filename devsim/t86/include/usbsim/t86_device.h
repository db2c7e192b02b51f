// The simulated ZYNQ scanner: a sheet feeder whose board answers 12-byte command blocks and
// sends each sheet (its back on the left, its front on the right) as a header record, data
// packets of frames in a shuffled order (raw planar rows or grey JPEG frames) and an end record;
// key presses come on the interrupt pipe, board files live on its flash disk beside its system
// information, log, backup and registers, and commands it does not know answer 0xFFFF.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "qarn_products/product_ids.h"
#include "usbsim/device.h"
#include "usbsim/scanned_sheet.h"
#include "usbsim/text.h"

namespace qarn::usbsim {

struct t86_options {
    late_reads_setting late;  // late-image: the first packet GET_IMAGE answers of the sheet
    uint16_t vendor_id = qarn::devices::vendor_id;
    uint16_t product_id = PID_T86_D;
    std::string serial = "T86S2026000001";  // 14 characters
    std::string firmware = "T86D240325";    // 10 characters
    int sheets = 3;
    int reload = 0;  // the first paper check after the feeder ran empty loads this many sheets
    sheet_layout layout;
    bool jpeg = false;                 // frames as grey JPEGs instead of raw rows
    int frame_height = 64;             // rows per frame
    int quality = 95;                  // JPEG quality
    int drop = 0;                      // the end record of sheet K asks to drop the image
    int bad_frames = 0;                // sheet K also sends frames at index 0 and past the total
    int corrupt = 0;                   // one JPEG frame of sheet K is not a JPEG
    int wrapping_header = 0;           // the header of sheet K has a size that wraps 32 bits
    int oversized_frame = 0;           // JPEG frame 2 of sheet K announces 3.75 GiB of data
    bool upgrade_stalls = false;       // the upgrade's progress never reaches "finished"
    bool upgrade_vanishes = false;     // the device leaves with the package, unanswered
    bool upgrade_restarts = false;     // the device leaves to restart once told to apply it
    bool keyed_distortion = true;      // 0x7016/0x7017 known (else only 65/66 by dpi code)
    bool full_resolution_keys = true;  // keys with the full-resolution bit are kept
    uint32_t reference_color = 0x01F0F5FA;  // flag bit 24, B, G, R
    bool backup_fails = false;              // a backup answers 3 (failed)
    bool damaged_corrections = false;       // static correction images: JPEGs ending mid-data
    // The zip archive the board answers every request for dynamic correction data with;
    // empty: the board keeps none.
    std::string dynamic_archive;
    // The system information (512/513) and the device log (80).
    std::string sysinfo = "{\"MemTotal\": 1048576, \"DiskTotal\": 7456}";
    std::string log = "zynq: board up\n";
};

// Reads the device settings: vid, pid, serial, firmware, sheets, dpi, paper, width, height,
// colour, seed, variety, frames (raw or jpeg), frame-height, quality, drop=K, bad-frames=K,
// corrupt=K, wrapping-header=K, oversized-frame=K, upgrade (finish, stall, vanish or restart),
// backup (works or fails), distortion (keyed, no-full-resolution or by-dpi), chart (1: every sheet
// is the flat-field correction chart).
bool parse_t86_options(const settings& s, t86_options& out, std::string& error);

// The rows the board sends for a side: two rows of sensor lead-in, then per row the blue, red
// and green planes side by side (colour) or the grey row.
cv::Mat t86_planar_rows(const cv::Mat& side);

class t86_device : public device {
public:
    t86_device(std::string name, const t86_options& o);
    ~t86_device() override;

    std::string model() const override { return "t86"; }
    // "key <code>" (a key packet on the interrupt pipe), "load <sheets>", "status", then the
    // framework's commands.
    std::string command(const std::vector<std::string>& args) override;

    // For tests (each takes the device's lock).
    cv::Mat side_image(int sheet, int side) const;
    int picks() const;                 // 0x7013 received
    int paper_checks() const;          // 13 (paper on?) received
    uint64_t upgrade_bytes() const;    // firmware bytes received
    int upgrade_polls() const;         // 81 (upgrade progress) received
    uint32_t free_feed() const;        // the data of the last 0x7012
    uint32_t reference_color() const;  // the word the device holds
    std::string board_file(const std::string& path) const;
    void set_board_file(const std::string& path, const std::string& content);
    int sheets_fed() const;
    void press_key(uint32_t code);
    void set_sysinfo(const std::string& json);
    void set_log(const std::string& text);
    uint32_t device_value(uint32_t command) const;  // what 0x7019 or 0x701E last set
    uint32_t device_register(uint16_t reg) const;
    void set_device_register(uint16_t reg, uint32_t value);
    uint32_t keyed_distortion(uint32_t key) const;     // stored by 0x7017
    uint32_t dpi_distortion(uint32_t dpi_code) const;  // stored by 65
    int correction_requests() const;                   // 71 received
    int calibrations() const;                          // automatic flat-fields finished
    int backups() const;                               // 772 received
    int recoveries() const;                            // 773 received

protected:
    transfer_result on_bulk_out(transfer_context& ctx, uint8_t endpoint, const uint8_t* data,
                                size_t length) override;
    void on_plugged() override;
    transfer_result on_control(transfer_context& ctx, const setup_packet& s, const bytes& out_data,
                               bytes& in_data) override;

private:
    static constexpr uint8_t in_ep = 0x81;
    static constexpr uint8_t out_ep = 0x02;
    static constexpr uint8_t interrupt_ep = 0x83;

    void reply(uint32_t command, uint32_t data, uint32_t length);
    void push(const void* data, size_t n);
    void handle_block(uint32_t command, uint32_t data, uint32_t length);
    void answer_status();
    void queue_sheet(int sheet);
    void answer_image();
    void answer_correction(uint32_t flags);
    void apply_flat_field_table(cv::Mat& side, const sheet_layout& l, int half) const;
    sheet_layout scan_layout() const;
    // The device leaves from its own thread (handlers run under the device's lock).
    void request_unplug();
    void unplug_thread_main();

    t86_options options_;
    bool scanning_ = false;
    bool stop_requested_ = false;
    bool feeder_checked_ = false;  // the scan has looked at its feeder once
    int next_sheet_ = 1;
    int loaded_ = 0;
    uint32_t to_scan_ = 0;
    bool waiting_pick_ = false;  // the driver picks each further sheet
    int current_sheet_ = 0;
    std::deque<bytes> records_;  // what GET_IMAGE answers next, each a record and its data
    uint32_t config_ = 0;
    bool config_written_ = false;
    uint32_t free_feed_ = 1;
    int picks_ = 0;
    int paper_checks_ = 0;
    int reload_ = 0;
    int fed_ = 0;
    uint32_t reference_color_ = 0;
    std::map<std::string, std::string> files_;
    std::string file_path_;
    size_t expect_payload_ = 0;
    uint64_t upgrade_expected_ = 0;
    uint64_t upgrade_received_ = 0;
    int upgrade_polls_ = 0;
    uint32_t value_7019_ = 0;
    uint32_t value_701e_ = 0;
    std::map<uint16_t, uint32_t> registers_;
    int backups_ = 0;
    std::map<uint32_t, uint32_t> keyed_distortion_;
    std::map<uint32_t, uint32_t> dpi_distortion_;
    int correction_requests_ = 0;
    int calibration_step_ = 0;  // 1: progress text next, 2: the end next
    int calibrations_ = 0;
    int recoveries_ = 0;
    std::mutex unplug_mutex_;
    std::condition_variable unplug_cv_;
    bool unplug_requested_ = false;
    bool quit_ = false;
    std::thread unplug_thread_;
    enum class payload { none, path, file, text, firmware } payload_ = payload::none;
};

}  // namespace qarn::usbsim
