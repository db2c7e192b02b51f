// The simulated t74 scanner: a sheet feeder whose board is commanded through numbered registers
// (vendor control requests 100 = write, 99 = read, a 4-byte little-endian value), takes texts,
// board files, the image-process record and firmware on bulk-OUT, sends texts, board files and
// images on bulk-IN and reports its events as 64-byte records {From, Code, Img_Index, detail}
// on the interrupt pipe. Each side of a fed sheet is one JPEG image, followed by the
// image-information trailer when the driver's record asks for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "qarn_products/product_ids.h"
#include "usbsim/device.h"
#include "usbsim/scanned_sheet.h"
#include "usbsim/text.h"

namespace qarn::usbsim {

// What can happen when the device comes to a sheet.
enum class t74_condition {
    no_paper,       // device state 2, then STOPSCAN
    jam,            // device state 16, then STOPSCAN
    cover_open,     // device state 4, then STOPSCAN
    staple,         // device state 64, then STOPSCAN
    skew,           // device state 128, then STOPSCAN
    double_feed,    // device state 32; the sheet's sides wait in the device, then STOPSCAN
    double_marked,  // the sheet's image-ready records carry detail 1 (double-fed), scan goes on
    silent,         // from this sheet on nothing is reported until stopped
    unplug,         // the device leaves halfway through sending this sheet's first side
    // Device state 32 and STOPSCAN while the device stays busy with no image to give: it
    // leaves at the driver's first status read after STOPSCAN.
    drain_unplug,
    busy_stop,  // device state 16 and STOPSCAN, then the device stays busy for ever
    lose,       // the sheet goes through (its counters move) but none of its sides comes
};

// "no-paper", "jam", "cover-open", "staple", "skew", "double-feed", "double-marked", "silent",
// "unplug", "drain-unplug", "busy-stop", "lose".
bool parse_t74_condition(const std::string& text, t74_condition& out);

struct t74_options {
    late_reads_setting late;  // late-status: the sheet's image-ready records
    uint16_t vendor_id = qarn::devices::vendor_id;
    uint16_t product_id = PID_T74_A;
    std::string serial = "T74S2026000001";
    // The version text: family code (2 characters), 2 more, the release code (6 characters);
    // sent as 20 bytes.
    std::string family = "T7";
    std::string release = "3E0507";
    std::string firmware_text;  // the whole version text at once (replaces family and release)
    std::string ip = "192.168.1.74";
    std::string motor = "M74-0102";
    int sheets = 3;
    sheet_layout layout;
    int quality = 90;
    int hold = 0;  // > 0: sheets from this one wait until "release"
    bool sleeping = false;
    bool count_mode = false;
    uint32_t clock_length = 19;                  // the date-time length the board asks for
    std::vector<uint32_t> upgrade_states{3, 6};  // register 258 in turn (the last repeats)
    uint32_t upgrade_check = 1;                  // register 257
    // > 0: every length the board reports (image size, serial, file, motor version, text 123,
    // device texts of a flat-field run) is this instead, as a confused board's would be.
    uint32_t announce_length = 0;
    int flat_texts = 3;  // texts of an automatic flat-field run, the last "Correct Done"
    int corrupt = 0;     // > 0: the first side sent of this sheet is no image at all
    // > 0: the first request for an image of this sheet is carried out (its bytes are sent) and
    // answered with a time-out, as a board whose answer to the write was lost.
    int request_timeout = 0;
    // > 0: the first pop of a side of this sheet is carried out and answered with a time-out.
    int pop_timeout = 0;
    // The first `times` pops of a side of sheet `sheet` time out and are not carried out, as on
    // a board that stalls.
    struct {
        int sheet = 0;
        int times = 0;
    } unheard_pops;
    std::map<int, t74_condition> conditions;  // by sheet number (1-based)

    std::string firmware() const;
};

// Reads the device settings: vid, pid, serial, family, release, firmware, ip, motor, sheets,
// dpi, paper, width, height, colour, quality, seed, variety, hold, sleeping, count-mode,
// clock-length, upgrade (states separated by '/'), upgrade-check, flat-texts, announce, chart,
// corrupt, request-timeout, pop-timeout (a sheet each), and a condition name with its sheet
// ("jam=2").
bool parse_t74_options(const settings& s, t74_options& out, std::string& error);

// One register access as the device saw it.
struct t74_access {
    bool write;
    uint16_t reg;
    uint32_t value;
    bool operator==(const t74_access& o) const {
        return write == o.write && reg == o.reg && value == o.value;
    }
};

class t74_device : public device {
public:
    t74_device(std::string name, const t74_options& o);
    ~t74_device() override;

    std::string model() const override { return "t74"; }
    // "condition <kind> <sheet>", "clear-conditions", "load <sheets>", "release", "status",
    // "sleep", then the framework's commands.
    std::string command(const std::vector<std::string>& args) override;

    // The side sent for a sheet, as the settings word of the last start asks (for tests).
    cv::Mat side_image(int sheet, int side) const;

    // For tests (each takes the device's lock).
    std::vector<t74_access> accesses() const;  // every register access, in order
    void clear_accesses();
    uint32_t config_word() const;
    bytes image_record() const;  // the last image-process record received
    std::string board_file(const std::string& path) const;
    void set_board_file(const std::string& path, const std::string& content);
    std::string last_text() const;             // the last device text (register 19)
    std::string last_clock_text() const;       // the last date-time text (register 103)
    std::vector<uint32_t> last_table() const;  // the last table of words (register 269)
    size_t firmware_bytes() const;             // bytes of the last firmware upload
    int sheets_fed() const;
    int pops() const;
    int stops() const;
    void set_condition(int sheet, t74_condition c);
    void release_hold();
    void load_sheets(int sheets);

protected:
    transfer_result on_control(transfer_context& ctx, const setup_packet& s, const bytes& out_data,
                               bytes& in_data) override;
    transfer_result on_bulk_out(transfer_context& ctx, uint8_t endpoint, const uint8_t* data,
                                size_t length) override;
    transfer_result on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                               bytes& out) override;
    transfer_result on_interrupt_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                    bytes& out) override;
    void on_plugged() override;

private:
    enum class phase { idle, scanning, correcting };
    // What the next bulk-OUT transfer carries.
    enum class payload {
        none,
        text,
        image_record,
        file_path,
        file_content,
        clock,
        firmware,
        table
    };
    static constexpr uint8_t in_ep = 0x81;
    static constexpr uint8_t out_ep = 0x02;
    static constexpr uint8_t int_ep = 0x83;

    struct side {
        int sheet;
        int index;  // 0 front, 1 back
        bytes data;
    };

    uint32_t read_register(uint16_t reg);
    void write_register(uint16_t reg, uint32_t value);
    void record(uint32_t from, uint32_t code, uint32_t index, uint32_t detail,
                const std::string& text = std::string());
    void advance();
    cv::Mat crop_to_area(const cv::Mat& image) const;
    void feed(int sheet, bool announce, uint32_t detail);
    void apply_flat_field_table(cv::Mat& image, const sheet_layout& layout, int side) const;
    void stopscan();
    sheet_layout scan_layout() const;
    std::vector<int> scanned_sides() const;  // 0 front, 1 back, in the order sent
    int output_dpi(const sheet_layout& l) const;
    cv::Mat board_side(const sheet_layout& l, int sheet, int side, bool corrected) const;
    bool with_trailer() const;
    void count_scanned(int sides);
    void push(const void* data, size_t n);
    void request_unplug();
    void unplug_thread_main();

    t74_options options_;
    phase phase_ = phase::idle;
    int next_sheet_ = 1;
    int loaded_ = 0;
    uint32_t to_scan_ = 0;  // images the scan still sends (scannum); all ones: until empty
    bool stop_requested_ = false;
    bool stopscan_sent_ = false;
    bool feeder_checked_ = false;  // the scan has looked at its feeder once
    bool silent_ = false;
    bool released_ = false;
    bool sleeping_ = false;
    bool drain_unplug_ = false;     // the next status read after STOPSCAN makes the device leave
    bool busy_after_stop_ = false;  // the status register keeps its busy bit after STOPSCAN
    std::deque<bytes> records_;
    std::map<size_t, std::string> record_texts_;  // texts that follow a From 5 record
    std::deque<side> images_;                     // sides waiting in the device
    bool unplug_armed_ = false;  // the device leaves halfway through the next image read
    uint64_t image_queued_ = 0, image_served_ = 0;
    payload expect_ = payload::none;
    size_t expect_length_ = 0;
    std::string collected_;  // a payload arriving in pieces
    std::string file_path_;
    std::map<std::string, std::string> files_;
    std::map<uint16_t, uint32_t> values_;  // plain read-back registers, by their read register
    uint32_t config_ = 0;
    bool config_written_ = false;
    bytes image_record_;
    std::string last_text_, last_clock_;
    std::vector<uint32_t> last_table_;
    size_t firmware_bytes_ = 0;
    size_t upgrade_poll_ = 0;
    int flat_sent_ = 0;
    uint32_t scan_count_ = 0, roller_count_ = 0;
    int fed_ = 0, pops_ = 0, stops_ = 0;
    std::vector<t74_access> accesses_;

    // Leaving happens on a thread of the device's own, outside the handler's lock.
    std::mutex unplug_mutex_;
    std::condition_variable unplug_cv_;
    bool unplug_requested_ = false;
    bool quit_ = false;
    std::thread unplug_thread_;
};

}  // namespace qarn::usbsim
