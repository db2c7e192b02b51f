// The simulated ZYNQ scanner.
#include "usbsim/t86_device.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <opencv2/imgcodecs.hpp>
#include <random>

#include "devsim_pages/stripe_chart.h"

namespace qarn::usbsim {

namespace {

// Command codes as the ZYNQ board speaks them.
enum : uint32_t {
    cmd_get_status = 1,
    cmd_get_image = 2,
    cmd_start_scan = 4,
    cmd_stop_scan = 5,
    cmd_get_fw_version = 7,
    cmd_set_config = 9,
    cmd_get_paper_on = 13,
    cmd_get_serial = 29,
    cmd_get_correction_image = 71,
    cmd_get_sleep_state = 256,
    cmd_get_file_length = 0x300,
    cmd_set_file_path = 0x301,
    cmd_get_file = 0x302,
    cmd_put_file = 0x303,
    cmd_set_free_feed = 0x7012,
    cmd_pick_next_sheet = 0x7013,
    cmd_get_quality_any_dpi = 0x7018,
    cmd_get_reference_color = 0x701B,
    cmd_set_reference_color = 0x701C,
    cmd_get_gamma = 0x701D,
    cmd_get_link_paper = 0x701F,
    cmd_get_internal_edition = 0x7027,
    cmd_get_device_log = 80,
    cmd_get_sysinfo_length = 512,
    cmd_get_sysinfo = 513,
    cmd_start_backup = 772,
    cmd_start_recovery = 773,
    cmd_set_value_7019 = 0x7019,
    cmd_get_value_701a = 0x701A,
    cmd_set_value_701e = 0x701E,
    cmd_get_distortion_keyed = 0x7016,
    cmd_set_distortion_keyed = 0x7017,
    cmd_set_auto_flat = 18,
    cmd_set_distortion = 65,
    cmd_get_distortion = 66,
};
// Vendor requests of the numbered registers.
constexpr uint8_t request_read_register = 99;
constexpr uint8_t request_write_register = 100;
enum : uint32_t {
    state_idle = 0,
    state_no_paper = 2,
    state_stopped = 70,
    state_image_ready = 71,
    state_awake = 16,
    state_calibrating = 198,
    state_calibrated = 202,
    distortion_no_value = 0x10000,
    unknown_command = 0xFFFF,
};
// Bits of the configuration word that cmd_set_config stores: bit 5 selects colour, bits 6 and 7
// hold the resolution code, and bit 16 asks for corrected columns. scan_layout and
// apply_flat_field_table decode them.
constexpr uint32_t word_colour = 1u << 5;
constexpr int word_dpi_shift = 6;
constexpr uint32_t word_corrected = 1u << 16;
// Prefix of the flat-field tables' names in files_. apply_flat_field_table appends the resolution,
// "clr" or "gray", and ".bmp", so a 300 dpi colour scan looks for "300clr.bmp" here. An upload
// under another path is kept but has no effect on the scan.
const char* const flash_folder = "/mnt/flash-disk/veyro/";
const char* const internal_edition = "ZQ-2026.1";

// Writes the least significant byte first, whatever the host's byte order: 0x0301 becomes 01 03 00
// 00.
void put_u32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Inverse of put_u32. Each byte is widened before its shift, because shifting a promoted int left
// by 24 could reach the sign bit for values from 0x80 up.
uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The JPEG cut in the middle of its entropy-coded data and closed with its end marker, as a
// stream that lost bytes on the way arrives.
bytes damaged_jpeg(const std::vector<uchar>& jpeg) {
    // The walk starts after the two-byte start marker and hops from segment to segment until the
    // start-of-scan marker FF DA. A segment's length is big-endian and counts its own two bytes,
    // so the step adds 2 for the marker alone.
    size_t scan = 2;
    while (scan + 4 <= jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        scan += 2 + size_t(jpeg[scan + 2] << 8 | jpeg[scan + 3]);
    // First byte after the scan header. If the walk ran off the end without finding a scan, this
    // is the file's size, and the check below then returns the JPEG unchanged.
    const size_t data = scan + 4 > jpeg.size()
                            ? jpeg.size()
                            : scan + 2 + size_t(jpeg[scan + 2] << 8 | jpeg[scan + 3]);
    if (data + 2 >= jpeg.size()) return bytes(jpeg.begin(), jpeg.end());
    // Keeps the headers and half of the entropy-coded data. With 1002 bytes and data starting at
    // 600, 400 bytes lie before the end marker, 200 of them stay, and the result is 800 bytes plus
    // a new FF D9.
    bytes out(jpeg.begin(), jpeg.begin() + long(data + (jpeg.size() - 2 - data) / 2));
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

// A frame record: drop, header, end, frame total, byte count, width, frame height, kind, frame
// index, link.
bytes frame_record(const uint32_t (&fields)[10]) {
    // Ten little-endian words make the 40-byte record. Data packets append their payload directly
    // behind it.
    bytes b(40);
    for (size_t i = 0; i < 10; ++i) put_u32(b.data() + 4 * i, fields[i]);
    return b;
}

}  // namespace

// Parses into a copy, so a bad setting leaves `out` untouched and keys that are absent keep the
// values the caller passed in. On failure the first bad setting ends the loop.
bool parse_t86_options(const settings& s, t86_options& out, std::string& error) {
    t86_options o = out;
    for (const auto& kv : s) {
        const std::string& k = kv.first;
        const std::string& text = kv.second;
        unsigned long v = 0;
        // Parses the current value into v with an upper bound and fills in the error text itself,
        // so callers just return false. Branches with a lower bound as well write their own
        // message.
        auto number = [&](unsigned long max) {
            if (parse_number(text, max, v)) return true;
            error = "bad value '" + text + "' for " + k;
            return false;
        };
        // A nonzero result means the key was one of the late-read settings, and a negative one
        // that its value was bad. Zero lets the key go on to the chain below.
        if (const int late = parse_late_reads_setting(k, text, o.late, error)) {
            if (late < 0) return false;
        } else if (k == "reload") {
            if (!number(1000000)) return false;
            o.reload = int(v);
        } else if (k == "serial") {
            o.serial = text;
        } else if (k == "firmware") {
            o.firmware = text;
        } else if (k == "frames") {
            if (text != "raw" && text != "jpeg") {
                error = "frames are 'raw' or 'jpeg'";
                return false;
            }
            o.jpeg = text == "jpeg";
        } else if (k == "vid" || k == "pid") {
            if (!number(0xFFFF)) return false;
            (k == "vid" ? o.vendor_id : o.product_id) = uint16_t(v);
        } else if (k == "upgrade") {
            if (text != "finish" && text != "stall" && text != "vanish" && text != "restart") {
                error = "upgrade is 'finish', 'stall', 'vanish' or 'restart'";
                return false;
            }
            // The three flags are set together, so one choice excludes the others and "finish"
            // clears them all.
            o.upgrade_stalls = text == "stall";
            o.upgrade_vanishes = text == "vanish";
            o.upgrade_restarts = text == "restart";
        } else if (k == "distortion") {
            if (text != "keyed" && text != "no-full-resolution" && text != "by-dpi") {
                error = "distortion is 'keyed', 'no-full-resolution' or 'by-dpi'";
                return false;
            }
            // "keyed" sets both flags, "no-full-resolution" only the first, and "by-dpi" neither.
            // With the first flag off, handle_block answers the keyed commands as unknown ones.
            o.keyed_distortion = text != "by-dpi";
            o.full_resolution_keys = text == "keyed";
        } else if (k == "backup") {
            if (text != "works" && text != "fails") {
                error = "backup is 'works' or 'fails'";
                return false;
            }
            o.backup_fails = text == "fails";
        } else if (k == "sheets" || k == "variety" || k == "drop" || k == "bad-frames" ||
                   k == "corrupt" || k == "wrapping-header" || k == "oversized-frame") {
            // Apart from `sheets` and `variety`, these are sheet numbers that queue_sheet compares
            // with the sheet being fed, so each fault hits one sheet.
            if (!number(1000000)) return false;
            (k == "sheets"            ? o.sheets
             : k == "variety"         ? o.layout.variety
             : k == "drop"            ? o.drop
             : k == "corrupt"         ? o.corrupt
             : k == "bad-frames"      ? o.bad_frames
             : k == "oversized-frame" ? o.oversized_frame
                                      : o.wrapping_header) = int(v);
        } else if (k == "frame-height") {
            // Zero must be refused because queue_sheet divides by the frame height.
            if (!number(4096) || v == 0) {
                error = "bad value '" + text + "' for frame-height";
                return false;
            }
            o.frame_height = int(v);
        } else if (k == "dpi") {
            if (!number(1200) || v < 50) {
                error = "bad value '" + text + "' for dpi";
                return false;
            }
            o.layout.dpi = int(v);
        } else if (k == "paper") {
            // The size is looked up just to reject unknown names; the layout keeps the name
            // itself.
            cv::Size2d mm;
            if (!paper_size_mm(text, mm)) {
                error = "unknown paper '" + text + "'";
                return false;
            }
            o.layout.paper = text;
        } else if (k == "width" || k == "height") {
            if (!number(20000)) return false;
            (k == "width" ? o.layout.width : o.layout.height) = int(v);
        } else if (k == "colour" || k == "color" || k == "chart") {
            if (!number(1)) return false;
            (k == "chart" ? o.layout.chart : o.layout.colour) = v != 0;
        } else if (k == "distortion-sheet") {
            if (!number(1)) return false;
            o.layout.distortion_sheet = v != 0;
        } else if (k == "quality") {
            if (!number(100) || v == 0) {
                error = "bad value '" + text + "' for quality";
                return false;
            }
            o.quality = int(v);
        } else if (k == "seed") {
            if (!number(0xFFFFFFFFul)) return false;
            o.layout.seed = uint32_t(v);
        } else {
            error = "unknown setting '" + k + "'";
            return false;
        }
    }
    // Both zero or both set is accepted. scan_layout tests the width alone to decide whether the
    // resolution from the settings stays in force, so a lone height would go unnoticed there.
    if ((o.layout.width == 0) != (o.layout.height == 0)) {
        error = "width and height go together";
        return false;
    }
    out = o;
    return true;
}

// Turns an image into the single-channel rows the board sends: two leading rows filled with 17,
// then the picture. Grey keeps its width; colour puts three planes side by side, so 100 x 50
// pixels become 300 x 52 bytes.
cv::Mat t86_planar_rows(const cv::Mat& side) {
    const int w = side.cols, h = side.rows;
    if (side.channels() == 1) {
        cv::Mat rows(h + 2, w, CV_8UC1, cv::Scalar(17));
        side.copyTo(rows.rowRange(2, h + 2));
        return rows;
    }
    cv::Mat rows(h + 2, 3 * w, CV_8UC1, cv::Scalar(17));
    std::vector<cv::Mat> bgr;
    cv::split(side, bgr);
    // The planes stand in the order channel 0, channel 2, channel 1, that is blue, red, green for
    // a BGR image. Each starts at row 2, below the leading rows.
    bgr[0].copyTo(rows(cv::Rect(0, 2, w, h)));
    bgr[2].copyTo(rows(cv::Rect(w, 2, w, h)));
    bgr[1].copyTo(rows(cv::Rect(2 * w, 2, w, h)));
    return rows;
}

t86_device::t86_device(std::string name, const t86_options& o)
    : device(std::move(name)), options_(o) {
    device_descriptor d;
    d.bcdUSB = 0x0200;
    set_device_descriptor(d);
    set_identity(o.vendor_id, o.product_id, "Qarn", "t86 sheet feeder", o.serial);
    set_configurations({one_interface_configuration(
        0xFF,
        {make_endpoint(in_ep, transfer_type::bulk), make_endpoint(out_ep, transfer_type::bulk),
         make_endpoint(interrupt_ep, transfer_type::interrupt)})});
    // Copied out of the options because scanning and commands change them while the device runs.
    loaded_ = o.sheets;
    reload_ = o.reload;
    reference_color_ = o.reference_color;
    // Started last, so that the thread finds the device's state set up by the constructor.
    unplug_thread_ = std::thread(&t86_device::unplug_thread_main, this);
}

// The flag is set under the mutex so that the waiting thread cannot miss it between its check and
// its sleep. The join must come before the members the thread uses are destroyed.
t86_device::~t86_device() {
    {
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        quit_ = true;
    }
    unplug_cv_.notify_all();
    unplug_thread_.join();
}

// Only leaves a request, so the command handlers that call it can return their transfer's result
// while unplug() runs on the other thread. Requests made before that thread wakes merge into one.
void t86_device::request_unplug() {
    {
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        unplug_requested_ = true;
    }
    unplug_cv_.notify_all();
}

void t86_device::unplug_thread_main() {
    std::unique_lock<std::mutex> lock(unplug_mutex_);
    for (;;) {
        unplug_cv_.wait(lock, [&] { return quit_ || unplug_requested_; });
        // Quitting wins over an unplug that is still pending, which is then dropped.
        if (quit_) return;
        // Cleared before the lock is released, so a request that arrives while unplug() runs is
        // kept for the next round. Releasing the lock lets request_unplug and the destructor
        // proceed meanwhile.
        unplug_requested_ = false;
        lock.unlock();
        unplug();
        lock.lock();
    }
}

// Drops the scan in progress, its queued records and any half-announced payload, so the first
// transfer after plugging in is read as a command. Board files, configuration, registers and the
// feeder's count are not reset here.
void t86_device::on_plugged() {
    device::on_plugged();
    scanning_ = false;
    records_.clear();
    expect_payload_ = 0;
    payload_ = payload::none;
}

// The side as drawn for the current configuration, before the flat-field table and the frame
// layout are applied. Side 0 is the front and 1 the back. A later cmd_set_config can change the
// result for the same sheet.
cv::Mat t86_device::side_image(int sheet, int side) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scanned_side(scan_layout(), sheet, side);
}
uint64_t t86_device::upgrade_bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return upgrade_received_;
}

int t86_device::upgrade_polls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return upgrade_polls_;
}

int t86_device::picks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return picks_;
}
int t86_device::paper_checks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paper_checks_;
}
uint32_t t86_device::free_feed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return free_feed_;
}
uint32_t t86_device::reference_color() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reference_color_;
}
int t86_device::sheets_fed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fed_;
}
// A missing file and an empty one both give an empty string.
std::string t86_device::board_file(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? std::string() : it->second;
}
void t86_device::set_sysinfo(const std::string& json) {
    update([&] { options_.sysinfo = json; });
}
void t86_device::set_log(const std::string& text) {
    update([&] { options_.log = text; });
}
// Any command other than 0x701E yields the value stored by 0x7019.
uint32_t t86_device::device_value(uint32_t command) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return command == cmd_set_value_701e ? value_701e_ : value_7019_;
}
uint32_t t86_device::device_register(uint16_t reg) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = registers_.find(reg);
    return it == registers_.end() ? 0 : it->second;
}
void t86_device::set_device_register(uint16_t reg, uint32_t value) {
    update([&] { registers_[reg] = value; });
}
int t86_device::backups() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return backups_;
}
int t86_device::recoveries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recoveries_;
}

// Serves the numbered registers as vendor control requests: 0xC0 reads to the host, 0x40 writes
// from it. The register number travels in the setup packet's value field and the contents as four
// little-endian bytes. A register that was never written reads as 0, and requests that do not
// match go to the base class.
transfer_result t86_device::on_control(transfer_context& ctx, const setup_packet& s,
                                       const bytes& out_data, bytes& in_data) {
    if (s.request_type == 0xC0 && s.request == request_read_register && s.length == 4) {
        auto it = registers_.find(s.value);
        in_data.assign(4, 0);
        put_u32(in_data.data(), it == registers_.end() ? 0 : it->second);
        return {success, 4};
    }
    if (s.request_type == 0x40 && s.request == request_write_register && out_data.size() == 4) {
        registers_[s.value] = get_u32(out_data.data());
        return {success, 4};
    }
    return device::on_control(ctx, s, out_data, in_data);
}

// Gives 0 for a key without a value, whereas the driver's own query is answered with
// distortion_no_value.
uint32_t t86_device::keyed_distortion(uint32_t key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = keyed_distortion_.find(key);
    return it == keyed_distortion_.end() ? 0u : it->second;
}
uint32_t t86_device::dpi_distortion(uint32_t dpi_code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = dpi_distortion_.find(dpi_code);
    return it == dpi_distortion_.end() ? 0u : it->second;
}
int t86_device::correction_requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return correction_requests_;
}
int t86_device::calibrations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calibrations_;
}

void t86_device::set_board_file(const std::string& path, const std::string& content) {
    update([&] { files_[path] = content; });
}

// Sends a 64-byte interrupt packet with 7 in the first word, the key's code in the second and
// zeros in the rest.
void t86_device::press_key(uint32_t code) {
    bytes packet(64, 0);
    put_u32(packet.data(), 7);
    put_u32(packet.data() + 4, code);
    push_interrupt(interrupt_ep, packet);
}

// Text commands for driving the simulation. Those handled here answer "ok" or "error: ..." with
// the expected form; a first word not known here goes to the base class.
std::string t86_device::command(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "key") {
        unsigned long code = 0;
        if (args.size() != 2 || !parse_number(args[1], 0xFFFFFFFFul, code))
            return "error: key <code>";
        press_key(uint32_t(code));
        return "ok";
    }
    if (!args.empty() && args[0] == "load") {
        unsigned long n = 0;
        if (args.size() != 2 || !parse_number(args[1], 1000000, n)) return "error: load <sheets>";
        // Replaces the feeder's count and does not add to it.
        update([&] { loaded_ = int(n); });
        return "ok";
    }
    if (!args.empty() && args[0] == "status") {
        std::lock_guard<std::mutex> lock(mutex_);
        return "ok fed=" + std::to_string(fed_) + " loaded=" + std::to_string(loaded_) +
               " picks=" + std::to_string(picks_) + " config=" + std::to_string(config_);
    }
    return device::command(args);
}

void t86_device::push(const void* data, size_t n) {
    push_bulk_in_locked(in_ep, static_cast<const uint8_t*>(data), n);
}

// The answer has the same three-word shape as a command. Usually `length` announces the bytes
// pushed right after it, but the file and sysinfo length queries carry their result there with
// nothing following, and answer_correction packs its size into `data`.
void t86_device::reply(uint32_t command, uint32_t data, uint32_t length) {
    uint8_t block[12];
    put_u32(block, command);
    put_u32(block + 4, data);
    put_u32(block + 8, length);
    push(block, sizeof block);
}

// The settings rule until the driver writes a configuration; after that its colour bit and
// resolution code override them. For example 0xA0 has bit 5 set and code 2 in bits 6 and 7, which
// gives colour at 300 dpi.
sheet_layout t86_device::scan_layout() const {
    sheet_layout l = options_.layout;
    if (config_written_) {
        l.colour = (config_ & word_colour) != 0;
        const uint32_t code = (config_ >> word_dpi_shift) & 3;
        // Codes 0 and 1 both mean 200 dpi.
        l.dpi = code == 3 ? 600 : code == 2 ? 300 : 200;
        // With a fixed pixel size in the settings, the resolution that belongs to it stays as
        // well.
        if (options_.layout.width) l.dpi = options_.layout.dpi;
    }
    return l;
}

// Cuts the sheet's image into frames and queues its records: the header, the data packets in a
// shuffled order and the end record.
void t86_device::queue_sheet(int sheet) {
    // The board's cameras see both sides at once: the back on the left, the front on the right.
    const sheet_layout layout = scan_layout();
    cv::Mat back = scanned_side(layout, sheet, 1), front = scanned_side(layout, sheet, 0);
    // The table is applied to each side before they are joined, since each side takes its own half
    // of it.
    apply_flat_field_table(back, layout, 0);
    apply_flat_field_table(front, layout, 1);
    cv::Mat both;
    cv::hconcat(back, front, both);
    const cv::Mat rows = t86_planar_rows(both);
    const int fh = options_.frame_height;
    // Rounds up so that a partly filled last frame counts. With 3510 rows and a frame height of
    // 1000 there are 4 frames, the last holding 510 rows. The rows include the two leading ones.
    const uint32_t frames = uint32_t((rows.rows + fh - 1) / fh);
    const uint32_t width = uint32_t(rows.cols);
    if (sheet == options_.wrapping_header) {
        // A geometry whose byte count wraps 32 bits to a small one (2^32 + 2^16).
        records_.push_back(frame_record({0, 1, 0, 1, 0, 65536, 65537, 1, 0, 0}));
    } else {
        records_.push_back(frame_record({0, 1, 0, frames, 0, width, uint32_t(fh), 1, 0, 0}));
    }
    // Real frames are numbered from 1, which makes 0 and frames + 1 the nearest indexes outside
    // the image.
    std::vector<uint32_t> order(frames);
    std::iota(order.begin(), order.end(), 1u);
    // Seeded by the settings' seed and the sheet's number, so a sheet's order repeats from run to
    // run while different sheets are shuffled differently.
    std::mt19937 shuffle(options_.layout.seed + uint32_t(sheet));
    std::shuffle(order.begin(), order.end(), shuffle);
    const bool bad = sheet == options_.bad_frames;
    // Goes into the record's fourth field as a running count of real frames. Junk frames are
    // queued before the first increment and therefore carry 0.
    uint32_t sent = 0;
    // Queues one record with its pixels or JPEG behind it. The two faults below need JPEG frames
    // and strike frame 2, so they do nothing on raw frames or on a sheet of one frame.
    auto data_packet = [&](uint32_t index, const cv::Mat& frame) {
        bytes data;
        if (options_.jpeg && sheet == options_.corrupt && index == 2) {
            data.assign(size_t(frame.total()) / 8, 0x5A);  // no JPEG at all
        } else if (options_.jpeg) {
            std::vector<uchar> jpeg;
            cv::imencode(".jpg", frame, jpeg, {cv::IMWRITE_JPEG_QUALITY, options_.quality});
            data.assign(jpeg.begin(), jpeg.end());
        } else {
            // The pixels are copied out as one run of bytes, which needs rows without gaps between
            // them; a clone has that layout.
            const cv::Mat packed = frame.clone();
            data.assign(packed.data, packed.data + packed.total());
        }
        const bool oversized = options_.jpeg && sheet == options_.oversized_frame && index == 2;
        // The oversized fault lies only in the announced byte count; the payload that follows
        // keeps its true size.
        const uint32_t announced = oversized ? 0xF0000000u : uint32_t(data.size());
        bytes packet =
            frame_record({0, 0, 0, sent, announced, 0, 0, options_.jpeg ? 1u : 0u, index, 0});
        packet.insert(packet.end(), data.begin(), data.end());
        records_.push_back(std::move(packet));
    };
    if (bad) {
        // Frames the image has no place for: garbage the driver must read and drop.
        cv::Mat junk(fh, int(width), CV_8UC1, cv::Scalar(255));
        data_packet(0, junk);
        data_packet(frames + 1, junk);
    }
    for (uint32_t index : order) {
        // Each frame is sent at full height, so the rows below the image's end in the last one
        // stay 0.
        cv::Mat frame(fh, int(width), CV_8UC1, cv::Scalar(0));
        const int first = int(index - 1) * fh;
        const int count = std::min(fh, rows.rows - first);
        rows.rowRange(first, first + count).copyTo(frame.rowRange(0, count));
        ++sent;
        data_packet(index, frame);
    }
    // The end record's first word tells the driver to drop the sheet, after its frames have been
    // sent as usual.
    const uint32_t drop = sheet == options_.drop ? 1 : 0;
    records_.push_back(frame_record({drop, 0, 1, frames, 0, 0, 0, 0, 0, 0}));
}

// Unless the driver asks for the original image, the board corrects its sensor columns with
// the flat-field table the driver uploaded for the scan's resolution and colour. The table
// covers the cameras' row as the driver saw it, back then front: `half` 0 is the back's.
void t86_device::apply_flat_field_table(cv::Mat& side, const sheet_layout& l, int half) const {
    // Before any configuration is written the table is applied as well; only a written word
    // without bit 16 asks for the original image.
    if (config_written_ && !(config_ & word_corrected)) return;
    const auto it =
        files_.find(flash_folder + std::to_string(l.dpi) + (l.colour ? "clr" : "gray") + ".bmp");
    // Without an uploaded table for this resolution and colour the side stays as it is.
    if (it == files_.end()) return;
    const std::vector<uchar> bmp(it->second.begin(), it->second.end());
    const cv::Mat table = cv::imdecode(bmp, cv::IMREAD_GRAYSCALE);
    qarn::usbsim::pages::apply_correction_table(side, table, half);
}

// Each status poll moves the simulation one step, and sheets are fed from here alone. The order of
// the checks matters: calibration comes first, then records not yet fetched, then the reasons to
// stop, then the pick, and last the next sheet.
void t86_device::answer_status() {
    if (calibration_step_ == 1) {
        // The calibration's progress text, then its end with the final text.
        calibration_step_ = 2;
        const std::string text = "calibrating";
        reply(cmd_get_status, state_calibrating, uint32_t(text.size()));
        return push(text.data(), text.size());
    }
    if (calibration_step_ == 2) {
        calibration_step_ = 0;
        ++calibrations_;
        const std::string text = "calibration finished";
        reply(cmd_get_status, state_calibrated, uint32_t(text.size()));
        return push(text.data(), text.size());
    }
    if (!scanning_) return reply(cmd_get_status, state_idle, 0);
    // No further sheet is fed until the driver has fetched every record of the current one. A stop
    // request also waits for that, so a sheet already queued can be read to its end.
    if (!records_.empty()) return reply(cmd_get_status, state_image_ready, 0);
    if (!feeder_checked_) {
        // Set on the first poll that gets here after a start. The no-paper answer can thus come
        // once, and the next poll falls through to the stopped state.
        feeder_checked_ = true;
        // A start on an empty feeder: the board reports its paper sensor before it stops; a
        // feeder that runs empty during the scan ends it without a word.
        if (!stop_requested_ && to_scan_ != 0 && loaded_ <= 0)
            return reply(cmd_get_status, state_no_paper, 0);
    }
    if (stop_requested_ || to_scan_ == 0 || loaded_ <= 0) {
        // The stopped state is reported once; later polls answer idle until a new start.
        scanning_ = false;
        return reply(cmd_get_status, state_stopped, 0);
    }
    // The next sheet waits for the driver's pick when the driver paces the feed.
    if (waiting_pick_) return reply(cmd_get_status, state_idle, 0);
    // A new scan does not restart this count, so the sheet numbers in the settings run on across
    // scans.
    current_sheet_ = next_sheet_++;
    --loaded_;
    ++fed_;
    // 0xFFFFFFFF stands for no limit and must not be counted down.
    if (to_scan_ != 0xFFFFFFFFu) --to_scan_;
    // Without free feed the sheet after this one waits for cmd_pick_next_sheet. The first sheet of
    // a scan needs no pick, because the start command clears the flag.
    waiting_pick_ = free_feed_ == 0;
    queue_sheet(current_sheet_);
    if (current_sheet_ == options_.late.status_sheet) {
        // Cleared so that the delay happens once. Here the reads are held before the answer is
        // queued; answer_image holds them after its packet.
        options_.late.status_sheet = 0;
        hold_reads_locked(in_ep, options_.late);
    }
    reply(cmd_get_status, state_image_ready, 0);
}

void t86_device::answer_image() {
    if (records_.empty()) return;  // nothing to send: the read times out
    // Taken out before the pop, which destroys the queue's element. One request delivers one
    // record, so header, data packets and end record each need their own cmd_get_image.
    const bytes packet = std::move(records_.front());
    records_.pop_front();
    push(packet.data(), packet.size());
    // Fires on the first image request of that sheet, then disarms itself.
    if (current_sheet_ == options_.late.image_sheet) {
        options_.late.image_sheet = 0;
        hold_reads_locked(in_ep, options_.late);
    }
}

// Correction images: the zipped dynamic one is the archive the settings give, the same for
// every resolution and side (without one the board has none: status 1 in the reply); the
// static ones are grey PNG images of a dark and a bright reference.
void t86_device::answer_correction(uint32_t flags) {
    ++correction_requests_;
    // Bit 6 selects the dynamic archive. The size goes into the answer's data word from bit 7 up,
    // above the flags: 1000 bytes with flags 0x40 give 128000 + 64 = 128064.
    if (flags & (1u << 6)) {
        const std::string& archive = options_.dynamic_archive;
        if (archive.empty()) return reply(cmd_get_correction_image, (flags & 0x4F) | 1u << 4, 0);
        reply(cmd_get_correction_image, (flags & 0x4F) | uint32_t(archive.size()) << 7, 0);
        return push(archive.data(), archive.size());
    }
    // Bit 3 picks the bright reference, level 230, over the dark one, level 20.
    const bool bright = (flags >> 3) & 1;
    // The sensor's width is a whole number of the product's table blocks.
    const int block = options_.product_id == PID_T86_D ? 408 : 432;
    cv::Mat reference(4, 3 * block, CV_8UC1, cv::Scalar(bright ? 230 : 20));
    bytes image;
    if (options_.damaged_corrections) {
        // Rows of differing blocks, so that the cut leaves blocks without data.
        for (int x = 0; x < reference.cols; ++x) reference.at<uchar>(x % 4, x) ^= uchar(x);
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", reference, jpeg);
        image = damaged_jpeg(jpeg);
    } else {
        std::vector<uchar> png;
        cv::imencode(".png", reference, png);
        image.assign(png.begin(), png.end());
    }
    // The length word stays 0 and the size sits above the low four flags: an image of 300 bytes
    // with flags 9 gives 38400 + 9 = 38409.
    reply(cmd_get_correction_image, (flags & 0x0F) | uint32_t(image.size()) << 7, 0);
    push(image.data(), image.size());
}

// Runs one command block. Some commands answer with a reply block, some with bare bytes and some
// not at all. Those that announce a payload only record what to expect, and on_bulk_out takes the
// bytes from the next transfer.
void t86_device::handle_block(uint32_t command, uint32_t data, uint32_t length) {
    switch (command) {
        case cmd_get_status:
            return answer_status();
        case cmd_get_image:
            return answer_image();
        case cmd_start_scan:
            scanning_ = true;
            stop_requested_ = false;
            feeder_checked_ = false;
            // A count of 0 or from 0xFFFF up means until the feeder is empty. Records left from an
            // earlier scan are dropped below so they cannot mix with the new one.
            to_scan_ = (data == 0 || data >= 0xFFFF) ? 0xFFFFFFFFu : data;
            records_.clear();
            waiting_pick_ = false;
            return;
        case cmd_stop_scan:
            // Only noted here; the scan ends in answer_status once the queued records are gone. A
            // stop while idle leaves no trace.
            if (scanning_) stop_requested_ = true;
            return;
        case cmd_get_fw_version: {
            // `data` is the number of bytes the driver wants, capped at 256. The text is cut to
            // that size or padded with zeros, and it is sent without a reply block. The serial
            // number works the same way.
            bytes b(std::min<uint32_t>(data, 256), 0);
            std::memcpy(b.data(), options_.firmware.data(),
                        std::min(b.size(), options_.firmware.size()));
            return push(b.data(), b.size());
        }
        case cmd_get_serial: {
            bytes b(std::min<uint32_t>(data, 256), 0);
            std::memcpy(b.data(), options_.serial.data(),
                        std::min(b.size(), options_.serial.size()));
            return push(b.data(), b.size());
        }
        case cmd_set_config:
            config_ = data;
            config_written_ = true;
            return;
        case cmd_get_paper_on:
            ++paper_checks_;
            // Needs a sheet fed before, so a feeder that starts empty is not refilled. Clearing
            // the reload count makes the refill happen once.
            if (loaded_ == 0 && fed_ > 0 && reload_ > 0) {
                loaded_ = reload_;  // somebody fills the emptied feeder
                reload_ = 0;
            }
            return reply(command, loaded_ > 0 ? 1 : 0, 0);
        case cmd_get_sleep_state:
            return reply(command, state_awake, 0);
        case cmd_set_free_feed:
            free_feed_ = data;
            // Turning free feed on also releases a sheet that was waiting for a pick.
            if (data) waiting_pick_ = false;
            return;
        case cmd_pick_next_sheet:
            ++picks_;
            waiting_pick_ = false;
            return;
        case cmd_get_quality_any_dpi:
            return reply(command, 1, 0);
        case cmd_get_link_paper:
            return reply(command, 1, 0);
        case cmd_get_reference_color:
            return reply(command, reference_color_, 0);
        case cmd_set_reference_color:
            // Keeps the 24 colour bits and sets bit 24, so 0x123456 is read back as 0x01123456.
            reference_color_ = (data & 0xFFFFFF) | 1u << 24;
            return reply(command, 0, 0);
        case cmd_get_gamma: {
            const float gamma = 2.2f;
            uint32_t bits = 0;
            // Sends the float's bit pattern, not a rounded number; 2.2f travels as 0x400CCCCD.
            std::memcpy(&bits, &gamma, sizeof bits);
            return reply(command, bits, 0);
        }
        case cmd_get_internal_edition: {
            const std::string text = internal_edition;
            reply(command, 0, uint32_t(text.size()));
            return push(text.data(), text.size());
        }
        case cmd_get_correction_image:
            return answer_correction(data);
        case cmd_set_file_path:
            payload_ = payload::path;
            expect_payload_ = length;
            // An empty path brings no payload transfer, so it has to take effect here.
            // cmd_put_file treats an empty file likewise.
            if (!length) file_path_.clear();
            return;
        case cmd_get_file_length: {
            auto it = files_.find(file_path_);
            // The size is in the length word. A missing file reports 0, the same as an empty one.
            return reply(command, 0, it == files_.end() ? 0 : uint32_t(it->second.size()));
        }
        case cmd_get_file: {
            auto it = files_.find(file_path_);
            // The content goes out without a reply block, and a missing file sends nothing, so the
            // driver needs cmd_get_file_length to know what to read.
            if (it != files_.end()) push(it->second.data(), it->second.size());
            return;
        }
        case cmd_put_file:
            // The content is stored under the path set by the last cmd_set_file_path, which must
            // therefore come first.
            payload_ = payload::file;
            expect_payload_ = length;
            if (!length) files_[file_path_].clear();
            return;
        case 33:  // an upgrade is announced
            upgrade_received_ = 0;
            return;
        case 34:  // the package follows, then the board answers
            upgrade_expected_ = length;
            upgrade_received_ = 0;
            // With a package announced, the answer is held back until on_bulk_out has counted all
            // of it; an empty one is answered at once.
            if (length) {
                payload_ = payload::firmware;
                expect_payload_ = length;
            } else {
                reply(command, 0, 0);
            }
            return;
        case 81:  // upgrade progress: 2 finished, 1 failed
            ++upgrade_polls_;
            return reply(command, options_.upgrade_stalls ? 1 : 2, 0);
        case cmd_get_device_log:
            reply(command, 0, uint32_t(options_.log.size()));
            return push(options_.log.data(), options_.log.size());
        case cmd_get_sysinfo_length:
            return reply(command, 0, uint32_t(options_.sysinfo.size()));
        case cmd_get_sysinfo:
            return push(options_.sysinfo.data(), options_.sysinfo.size());
        case cmd_start_backup:  // 2 done, 3 failed
            ++backups_;
            return reply(command, options_.backup_fails ? 3 : 2, 0);
        case cmd_start_recovery:
            ++recoveries_;
            return reply(command, 2, 0);
        case cmd_set_value_7019:  // 1: taken
            value_7019_ = data;
            return reply(command, 1, 0);
        case cmd_get_value_701a:
            return reply(command, value_7019_, 0);
        case cmd_set_value_701e:
            value_701e_ = data;
            return reply(command, 0, 0);
        case cmd_set_auto_flat:
            // The command has no answer of its own; the next two status polls report the progress
            // and the end.
            calibration_step_ = 1;
            return;
        case cmd_get_distortion_keyed:
        case cmd_set_distortion_keyed: {
            // The key travels in the length word and the value in the data word, for reading and
            // writing alike. With full-resolution keys off, any key with bit 4 set is answered as
            // having no value and is not stored.
            if (!options_.keyed_distortion) return reply(command, unknown_command, 0);
            if (!options_.full_resolution_keys && (length & (1u << 4)))
                return reply(command, distortion_no_value, 0);
            if (command == cmd_set_distortion_keyed) {
                keyed_distortion_[length] = data;
                return reply(command, 0, 0);
            }
            auto it = keyed_distortion_.find(length);
            return reply(command, it == keyed_distortion_.end() ? distortion_no_value : it->second,
                         0);
        }
        case cmd_set_distortion:
            dpi_distortion_[length] = data;
            return;
        case cmd_get_distortion: {
            auto it = dpi_distortion_.find(length);
            // Here a resolution without a value answers 0, unlike the keyed query with its
            // distortion_no_value.
            return reply(command, it == dpi_distortion_.end() ? 0 : it->second, 0);
        }
        case 72:  // apply the firmware: the board may restart with it at once
            if (options_.upgrade_restarts) request_unplug();
            return;
        case 32:     // clear the scan counter
        case 39:     // sleep time
        case 42:     // device value
        case 52:     // device code
        case 73:     // sleep action
        case 778:    // sleep action 9
            return;  // taken without an answer
        case 28:     // a device text follows
            // on_bulk_out takes this text and discards it. Without the announcement a text of 12
            // bytes would be run as a command.
            payload_ = payload::text;
            expect_payload_ = length;
            return;
        default:
            // A command the board does not know: its answer says so.
            return reply(command, unknown_command, 0);
    }
}

transfer_result t86_device::on_bulk_out(transfer_context&, uint8_t endpoint, const uint8_t* data,
                                        size_t length) {
    // A transfer is payload or command depending on what came before it, so an announced payload
    // is checked for first and is never parsed as a command.
    if (endpoint != out_ep) return {error_not_found, 0};
    if (expect_payload_ && payload_ == payload::firmware) {
        // The package is counted, not stored, and may span several transfers; expect_payload_
        // serves as a mere flag here. With 1000000 bytes expected in transfers of 524288, the
        // first leaves it at 1, and the second reaches 1048576 and clears it.
        upgrade_received_ += length;
        expect_payload_ = upgrade_received_ >= upgrade_expected_ ? 0 : 1;
        if (!expect_payload_ && options_.upgrade_vanishes) {
            // The board restarts with the whole package before it answers.
            payload_ = payload::none;
            request_unplug();
            return {success, length};
        }
        if (!expect_payload_) {
            payload_ = payload::none;
            // The delayed answer to command 34, sent once the whole package is in.
            reply(34, 0, 0);
        }
        return {success, length};
    }
    // Other payloads end with this one transfer whatever length was announced, and a file's
    // content replaces the old one instead of being appended.
    if (expect_payload_) {
        const std::string text(reinterpret_cast<const char*>(data), length);
        if (payload_ == payload::path) file_path_ = text;
        if (payload_ == payload::file) files_[file_path_] = text;
        expect_payload_ = 0;
        payload_ = payload::none;
        return {success, length};
    }
    // Only blocks of exactly 12 bytes are commands; other sizes are accepted and ignored.
    if (length != 12) return {success, length};
    handle_block(get_u32(data), get_u32(data + 4), get_u32(data + 8));
    return {success, length};
}

}  // namespace qarn::usbsim
