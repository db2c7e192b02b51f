// The simulated t72 scanner: a sheet feeder that answers 12-byte command blocks on its bulk
// pipes. It feeds a stack of generated sheets, encodes each side as the device does (JPEG with
// the image-information trailer), interleaves the two sides into 1024-byte blocks tagged with
// their side, and plays scripted conditions at chosen sheets.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "qarn_products/product_ids.h"
#include "usbsim/device.h"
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
    std::map<int, t72_condition> conditions;  // by sheet number (1-based)
};

// The size in millimetres of a paper name (A3, A4, A5, A6, B4, B5, B6, 8K, 16K, Letter, Legal;
// any letter case); false for an unknown name.
bool t72_paper_size(const std::string& name, cv::Size2d& mm);

// Reads the device settings: vid, pid, serial, firmware, sheets, dpi, paper, width, height,
// colour, quality, seed, variety, hold, and a condition name with its sheet ("jam=2").
bool parse_t72_options(const settings& s, t72_options& out, std::string& error);

// The side the device scans for sheet `sheet` (1-based), `side` 0 front, 1 back.
cv::Mat t72_side_image(const t72_options& o, int sheet, int side);
// One side as the device sends it: the JPEG stream, zero padding and the image-information
// trailer, padded so the length is a whole number of 1023-byte block payloads.
bytes t72_encode_side(const cv::Mat& image, int sheet, int side, int dpi, int quality);
// The two sides interleaved block by block: 1023 payload bytes and a tag (0x00 front,
// 0xFF back) per 1024-byte block.
bytes t72_interleave(const bytes& front, const bytes& back);

class t72_device : public device {
public:
    t72_device(std::string name, const t72_options& o);
    ~t72_device() override;

    std::string model() const override { return "t72"; }
    // "condition <kind> <sheet>", "clear-conditions", "load <sheets>", "release",
    // "status" (the counters), then the framework's commands.
    std::string command(const std::vector<std::string>& args) override;

    // For tests (each takes the device's lock).
    uint32_t config_word() const;
    uint32_t start_count() const;  // u32_Data of the last START_SCAN
    int sheets_fed() const;
    int pops() const;
    int stops() const;
    std::vector<uint32_t> commands() const;  // every command code received, in order
    void set_condition(int sheet, t72_condition c);
    void release_hold();
    void load_sheets(int sheets);

protected:
    transfer_result on_bulk_out(transfer_context& ctx, uint8_t endpoint, const uint8_t* data,
                                size_t length) override;
    transfer_result on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                               bytes& out) override;
    void on_plugged() override;

private:
    enum class phase { idle, scanning, ending };
    static constexpr uint8_t in_ep = 0x81;
    static constexpr uint8_t out_ep = 0x02;

    void reply(uint32_t command, uint32_t data, uint32_t length);
    void push(const void* data, size_t n);
    void push_text(const std::string& text, uint32_t length);
    void handle_block(uint32_t command, uint32_t data, uint32_t length);
    void answer_status();
    const bytes& sheet_data(int sheet);
    // Whether the settings word leaves the detection of a condition on (always before the
    // driver sent one: the board powers up with every detection on).
    bool detects(t72_condition c) const;
    void unplug_thread_main();

    t72_options options_;
    phase phase_ = phase::idle;
    int next_sheet_ = 1;    // the next sheet of the stack (1-based, never reused)
    int loaded_ = 0;        // sheets left in the feeder
    uint32_t to_scan_ = 0;  // sheets the current scan may still feed
    bool stop_requested_ = false;
    bool silent_ = false;
    bool held_ = false;
    bool released_ = false;
    int ready_sheet_ = 0;         // the sheet whose image waits to be read (0: none)
    bool unplug_armed_ = false;   // the ready sheet leaves halfway
    bool end_after_pop_ = false;  // the ready sheet was double-fed: the scan ends after it
    uint64_t image_served_ = 0;   // bytes of the ready sheet handed out so far
    uint64_t image_queued_ = 0;   // bytes of the ready sheet asked for with GET_IMAGE
    size_t expect_payload_ = 0;   // an OUT payload announced by the last block
    std::map<int, bytes> cache_;  // encoded sheets
    uint32_t config_ = 0;
    bool config_written_ = false;  // the driver sent its settings word
    uint32_t start_data_ = 0;
    uint32_t scan_count_ = 0;
    uint32_t roller_count_ = 0;
    uint32_t sleep_time_ = 10;
    uint32_t device_code_ = 0;
    int fed_ = 0;
    int pops_ = 0;
    int stops_ = 0;
    std::vector<uint32_t> commands_;

    // Leaving halfway through a sheet happens on a thread of the device's own, outside the
    // handler's lock.
    std::mutex unplug_mutex_;
    std::condition_variable unplug_cv_;
    bool unplug_requested_ = false;
    bool quit_ = false;
    std::thread unplug_thread_;
};

}  // namespace qarn::usbsim
