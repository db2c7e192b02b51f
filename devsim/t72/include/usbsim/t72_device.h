// The simulated t72 scanner: a sheet feeder that answers 12-byte command blocks on its bulk
// pipes. It feeds a stack of generated sheets, encodes each side as the device does (JPEG with
// the image-information trailer), interleaves the two sides into 1024-byte blocks tagged with
// their side, and plays scripted conditions at chosen sheets.
#pragma once

#include <cstdint>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "qarn_products/product_ids.h"
#include "usbsim/command_block_device.h"
#include "usbsim/text.h"

namespace qarn::usbsim {

// What can happen when the device comes to a sheet.
enum class t72_condition {
    no_paper,     // state 2
    jam,          // state 8: the sheet sticks, the scan ends
    double_feed,  // state 16, then the double-fed sheet's image
    cover_open,   // state 1
    staple,       // state 32
    skew,         // state 64
    silent,       // the device answers "nothing to report" from this sheet on
    unplug,       // the device leaves halfway through sending this sheet
};

// "no-paper", "jam", "double-feed", "cover-open", "staple", "skew", "silent", "unplug".
bool parse_t72_condition(const std::string& text, t72_condition& out);
const char* t72_condition_name(t72_condition c);

struct t72_options {
    late_reads_setting late_reads;  // late-status, late-image, late-reads
    uint16_t vendor_id = qarn::devices::vendor_id;
    uint16_t product_id = PID_T72_A;
    std::string serial = "T72S20260001";  // 12 characters
    std::string firmware = "T72D0101";    // 8 characters
    int sheets = 3;                       // sheets in the feeder
    int dpi = 200;                        // the device's native resolution
    std::string paper = "A4";  // the sheets' paper (t72_paper_size), lying on the darker bed
    int width = 0;  // the scanned side in pixels, the page 90 % of it; 0: the paper and the bed
    int height = 0;
    bool colour = true;                       // until the driver's settings word says otherwise
    int quality = 90;                         // JPEG quality
    uint32_t seed = 1;                        // sheet k side s is made from seed + 2(k - 1) + s
    int variety = 0;                          // > 0: only this many different sheets, repeated
    int hold = 0;                             // > 0: sheets from this one on wait until "release"
    uint32_t rollers = 0;                     // the roller counter at power-on
    std::map<int, t72_condition> conditions;  // by sheet number (1-based)
    // > 0: the status answer that announces this sheet comes `late_ms` after its poll, as a
    // busy board's does (a read that gives up before then leaves it on the pipe).
    int late = 0;
    int late_ms = 1500;
    int leftover = 0;      // bytes left unread on bulk-IN by a previous session when plugged
    int corrupt = 0;       // > 0: the front of this sheet is sent as no image at all
    int corrupt_back = 0;  // > 0: the back of this sheet likewise
    // Sides taken from image files instead of the page generator: the files of the folder named
    // by the setting "sides" (PNG, JPEG, BMP, TIFF, PNM), in name order, front then back of each
    // sheet, starting again from the first when they run out. Empty: generated sides.
    std::vector<std::string> side_files;
};

// The size in millimetres of a paper name (A3, A4, A5, A6, B4, B5, B6, 8K, 16K, Letter, Legal;
// any letter case); false for an unknown name.
bool t72_paper_size(const std::string& name, cv::Size2d& mm);

// Reads the device settings: vid, pid, serial, firmware, sheets, dpi, paper, width, height,
// colour, quality, seed, variety, hold, rollers, sides (a folder of image files), late (a sheet),
// late-ms, leftover, corrupt and corrupt-back (a sheet), and a condition name with its sheet
// ("jam=2").
bool parse_t72_options(const settings& s, t72_options& out, std::string& error);

// The side the device scans for sheet `sheet` (1-based), `side` 0 front, 1 back.
cv::Mat t72_side_image(const t72_options& o, int sheet, int side);
// One side as the device sends it: the JPEG stream, zero padding and the image-information
// trailer, padded so the length is a whole number of 1023-byte block payloads.
bytes t72_encode_side(const cv::Mat& image, int sheet, int side, int dpi, int quality);
// The two sides interleaved block by block: 1023 payload bytes and a tag (0x00 front,
// 0xFF back) per 1024-byte block.
bytes t72_interleave(const bytes& front, const bytes& back);

class t72_device : public command_block_device {
public:
    t72_device(std::string name, const t72_options& o);

    std::string model() const override { return "t72"; }
    // "condition <kind> <sheet>", "clear-conditions", then the shared commands.
    std::string command(const std::vector<std::string>& args) override;

    void set_condition(int sheet, t72_condition c);

protected:
    void handle_block(uint32_t command, uint32_t data, uint32_t length) override;
    void on_plugged() override;

private:
    void answer_status();
    const bytes& sheet_data(int sheet);
    // Whether the settings word leaves the detection of a condition on (always before the
    // driver sent one: the board powers up with every detection on).
    bool detects(t72_condition c) const;

    t72_options options_;
    bool end_after_pop_ = false;  // the ready sheet was double-fed: the scan ends after it
};

}  // namespace qarn::usbsim
