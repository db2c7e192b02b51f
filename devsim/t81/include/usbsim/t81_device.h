// The simulated t81 scanner: a sheet feeder whose board answers 12-byte command blocks on its
// bulk pipes. Each fed sheet is one JPEG image holding both sides (the back on the left, the
// front on the right) with the image-information trailer, announced, read and popped; device
// conditions are reported once at their sheet and
// the scan then goes on or ends with "stopped" (70), as the board does.
#pragma once

#include <cstdint>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "qarn_products/product_ids.h"
#include "usbsim/command_block_device.h"
#include "usbsim/scanned_sheet.h"
#include "usbsim/text.h"

namespace qarn::usbsim {

// What can happen when the device comes to a sheet.
enum class t81_condition {
    no_paper,         // state 2, then stopped
    jam,              // state 8: the sheet sticks, then stopped
    double_feed,      // state 16, then the sheet's image announced with 203, then stopped
    cover_open,       // state 1
    hole,             // state 84, then the sheet feeds
    lens_dirty,       // state 204, then the sheet feeds
    lens_dirty_stop,  // state 205: the lens is too dirty to go on; then stopped
    silent,           // the device answers "nothing to report" from this sheet on until stopped
    unplug,           // the device leaves halfway through sending this sheet
    stuck,            // the sheet is announced but none of its image ever comes
};

// "no-paper", "jam", "double-feed", "cover-open", "hole", "lens-dirty", "lens-dirty-stop",
// "silent", "unplug", "stuck".
bool parse_t81_condition(const std::string& text, t81_condition& out);
const char* t81_condition_name(t81_condition c);

struct t81_options {
    late_reads_setting late;
    uint16_t vendor_id = qarn::devices::vendor_id;
    uint16_t product_id = PID_T81_A;
    std::string serial = "T81S2026000001";  // 14 characters
    // The firmware version is the family (4 characters), then the date code (6 digits); the
    // driver derives the features of the board from the date code.
    std::string family = "T81A";
    std::string date_code = "240325";
    int sheets = 3;  // sheets in the feeder
    sheet_layout layout;
    int quality = 90;      // JPEG quality
    int hold = 0;          // > 0: sheets from this one on wait until "release"
    uint32_t rollers = 0;  // the roller counter at power-on
    int leftover = 0;      // bytes left unread on the bulk-in pipe when the device is plugged
    int corrupt = 0;       // > 0: this sheet's image is sent as no image at all
    std::map<int, t81_condition> conditions;  // by sheet number (1-based)
    // The board's own files, system information, clock and log.
    std::string model_text = "T8100";  // the device model file's text
    std::string sysinfo = R"({"CPU":1,"MemTotal":2048000,"DiskTotal":8000})";
    std::string clock = "2020-01-01 00:00:00";
    std::string log = "board started\nscanner ready\n";
    // How a firmware upgrade ends: "done" (state 2), "refuse" (state 1), "vanish" (the device
    // leaves after the first chunk) or "silent" (never a final state).
    std::string upgrade = "done";
    bool backup_works = true;  // backup and recovery reach state 2

    std::string firmware() const { return family + date_code; }
};

// Reads the device settings: vid, pid, serial, family, date-code, firmware (family and date code
// at once), sheets, dpi, paper, width, height, colour, quality, seed, variety, hold, rollers,
// leftover, corrupt (a sheet), and a condition name with its sheet ("jam=2").
bool parse_t81_options(const settings& s, t81_options& out, std::string& error);

// One sheet as the device sends it: the back and the front side by side in one JPEG stream,
// followed by the image-information trailer.
bytes t81_encode_sheet(const cv::Mat& front, const cv::Mat& back, int sheet, int dpi, int quality);

class t81_device : public command_block_device {
public:
    t81_device(std::string name, const t81_options& o);

    std::string model() const override { return "t81"; }
    // "condition <kind> <sheet>", "clear-conditions", then the shared commands.
    std::string command(const std::vector<std::string>& args) override;

    // The side sent for a sheet, as the settings word of the last start asks (for tests).
    cv::Mat side_image(int sheet, int side) const;

    void set_condition(int sheet, t81_condition c);

    // The board's state, for tests (each takes the device's lock).
    bytes board_file(const std::string& path) const;
    void set_board_file(const std::string& path, const bytes& content);
    std::string clock_text() const;
    std::vector<uint32_t> upgrade_chunks() const;  // the announced length of every chunk
    bytes upgrade_package() const;                 // what the chunks carried
    uint32_t distortion(uint32_t code) const;      // bits of the value stored for a dpi code
    void set_sysinfo(const std::string& json);

protected:
    void handle_block(uint32_t command, uint32_t data, uint32_t length) override;
    void on_payload(uint32_t command, const uint8_t* data, size_t length) override;
    void on_plugged() override;

private:
    bool handle_board_block(uint32_t command, uint32_t data, uint32_t length);
    void answer_calibration();
    void answer_status();
    void announce_ready();
    sheet_layout scan_layout() const;
    const bytes& sheet_data(int sheet);

    t81_options options_;
    bool double_fed_ = false;  // the ready sheet went through with another: announced as 203
    bool stuck_ = false;       // the ready sheet's image never comes
    uint32_t device_value_ = 0;
    uint32_t auto_flat_ = 0;
    int calibration_steps_ = 0;  // progress texts of the flat-field calibration still to come

    std::map<std::string, bytes> files_;
    std::string file_path_;  // the board path of the next file exchange
    std::map<uint32_t, uint32_t> distortion_;
    uint32_t upgrade_size_ = 0;
    std::vector<uint32_t> upgrade_chunks_;
    bytes upgrade_data_;
    bool upgrade_finished_ = false;
    int upgrade_polls_ = 0;
    int backup_polls_ = 0;
    int recovery_polls_ = 0;
};

}  // namespace qarn::usbsim
