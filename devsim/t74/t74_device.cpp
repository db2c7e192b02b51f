// The simulated t74 scanner.
#include "usbsim/t74_device.h"

#include <algorithm>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "devsim_pages/stripe_chart.h"

namespace qarn::usbsim {

namespace {

// The registers the board answers (the driver's names).
enum : uint16_t {
    // Writing 0 starts a scan and any other value asks for a stop; see write_register.
    r_scan_cmd = 0,
    r_get_status = 1,
    r_get_scan_mode = 3,
    r_get_image_count = 7,
    // Written, not read: the write queues the front image on bulk-IN and leaves it in the device
    // until r_pop_image is written.
    r_request_image = 8,
    r_get_image_size = 9,
    r_pop_image = 12,
    r_set_config = 15,
    r_get_fw_version = 16,
    r_get_serial = 18,
    r_set_text = 19,
    r_set_image_params = 20,
    r_set_auto_flat = 21,
    r_get_serial_length = 28,
    r_get_awake = 35,
    r_get_paper_on = 38,
    r_get_file_length = 41,
    r_set_file_read_length = 42,
    r_set_json_path = 43,
    r_set_json = 44,
    r_wake = 47,
    r_get_scan_count = 83,
    // Reading this register or r_clear_scan_count returns the count and zeroes it, so a repeated
    // read gives 0.
    r_clear_roller_count = 84,
    r_get_roller_count = 85,
    r_clear_scan_count = 86,
    r_get_datetime_length = 102,
    r_set_arm_datetime = 103,
    r_set_text_123_length = 122,
    r_get_text_123_length = 123,
    r_update_length = 256,
    r_update_check = 257,
    r_update_state = 258,
    r_set_table = 269,
    r_get_ip = 514,
    r_get_motor_version_length = 515,
    r_get_motor_version = 516,
};

// Registers that only keep a value: the write register and the register that reads it back.
const std::pair<uint16_t, uint16_t> stored_registers[] = {
    {33, 34},   {49, 48},   {51, 50}, {53, 52}, {39, 40}, {124, 126},
    {106, 107}, {518, 517}, {27, 26}, {90, 89}, {94, 93}, {98, 97},
};

constexpr size_t record_bytes = 64;
// Exact size of the image-process record. Functions that look into the stored record compare its
// size with this first, which keeps the offsets below inside the buffer; a record of another size
// is stored but has no effect on a scan.
constexpr size_t image_record_bytes = 4340;
constexpr size_t record_duplex_offset = 8;
constexpr size_t record_resolution_offset = 24;  // resolution_dst, a float
constexpr size_t record_autocrop_offset = 49;
constexpr size_t record_trailer_offset = 240;
constexpr size_t record_crop_offset = 140;  // enable, x, y, width, height: 32-bit each
constexpr uint32_t word_paper_mask = 0x1F;
constexpr uint32_t word_colour = 1u << 5;
// Two bits hold the resolution code: 2 is 300 dpi, 3 is 600 dpi, and both 0 and 1 give 200 dpi.
constexpr int word_dpi_shift = 6;
constexpr uint32_t word_dpi_mask = 3u << word_dpi_shift;
constexpr uint32_t word_autosize = 1u << 19;

// The board's paper codes (the settings word's low five bits): the size it sends, in
// millimetres upright. 16, the largest size, and codes past the table send the whole bed.
const cv::Size2d board_papers[] = {
    {297, 420}, {210, 297}, {297, 210}, {148, 210}, {210, 148}, {105, 148}, {148, 105}, {250, 353},
    {176, 250}, {250, 176}, {125, 176}, {176, 125}, {279, 432}, {216, 356}, {216, 279}, {279, 216},
};
// A payload the board takes is never larger than this.
constexpr size_t payload_limit = 64u << 20;

// Ties a condition's setting name to its kind and to the device state reported for it. Both the
// parser and advance() look conditions up here, so a new kind needs a row.
struct condition_name {
    const char* text;
    t74_condition kind;
    uint32_t device_state;  // From 1 code, 0 for none
};
constexpr uint32_t no_paper_state = 2;
const condition_name condition_names[] = {
    {"no-paper", t74_condition::no_paper, no_paper_state},
    {"jam", t74_condition::jam, 16},
    {"cover-open", t74_condition::cover_open, 4},
    {"staple", t74_condition::staple, 64},
    {"skew", t74_condition::skew, 128},
    {"double-feed", t74_condition::double_feed, 32},
    {"double-marked", t74_condition::double_marked, 0},
    {"silent", t74_condition::silent, 0},
    {"unplug", t74_condition::unplug, 0},
    {"drain-unplug", t74_condition::drain_unplug, 32},
    {"busy-stop", t74_condition::busy_stop, 16},
    {"lose", t74_condition::lose, 0},
};

// Writes byte by byte, so the order is little-endian on any host: 600 (0x258) becomes 58 02 00 00.
void put_u32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t get_u32(const uint8_t* p) {
    // Each byte is widened before its shift; otherwise a top byte of 0x80 or more would be shifted
    // into the sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// Leaves out untouched when the name is unknown, which lets parse_t74_options try it on any key
// and go on to the next branch.
bool parse_t74_condition(const std::string& text, t74_condition& out) {
    for (const auto& n : condition_names) {
        if (text == n.text) {
            out = n.kind;
            return true;
        }
    }
    return false;
}

std::string t74_options::firmware() const {
    if (!firmware_text.empty()) return firmware_text;
    // The family is cut or padded with spaces to two characters so that the release code keeps its
    // place. The defaults give "T7" + "74" + "3E0507" = "T7743E0507"; a family of "T" gives "T
    // 743E0507".
    return family.substr(0, 2) + std::string(2 - std::min<size_t>(2, family.size()), ' ') + "74" +
           release;
}

bool parse_t74_options(const settings& s, t74_options& out, std::string& error) {
    // Works on a copy that is stored at the very end, so a bad setting leaves the caller's options
    // as they were. Settings that are not named keep the values they had in out.
    t74_options o = out;
    for (const auto& kv : s) {
        const std::string& k = kv.first;
        const std::string& text = kv.second;
        unsigned long v = 0;
        t74_condition c;
        // Parses the current value into v and fills in error on failure. Branches with a lower
        // limit of their own write a more fitting message over it.
        auto number = [&](unsigned long max) {
            if (parse_number(text, max, v)) return true;
            error = "bad value '" + text + "' for " + k;
            return false;
        };
        if (k == "serial" || k == "family" || k == "release" || k == "firmware" || k == "ip" ||
            k == "motor") {
            if (text.size() > 64) {
                error = "value too long for " + k;
                return false;
            }
            (k == "serial"    ? o.serial
             : k == "family"  ? o.family
             : k == "release" ? o.release
             : k == "ip"      ? o.ip
             : k == "motor"   ? o.motor
                              : o.firmware_text) = text;
        } else if (const int late = parse_late_reads_setting(k, text, o.late, error)) {
            // A negative result ends the parse with the error filled in by the call, a positive
            // one means the key has been dealt with, and 0 sends the key on to the branches below.
            if (late < 0) return false;
        } else if (parse_t74_condition(k, c)) {
            // Sheets count from 1, so 0 is refused. A sheet holds one condition, and a second one
            // for the same sheet replaces the first.
            if (!number(1000000) || v == 0) {
                error = "bad sheet '" + text + "' for " + k;
                return false;
            }
            o.conditions[int(v)] = c;
        } else if (k == "vid" || k == "pid") {
            if (!number(0xFFFF)) return false;
            (k == "vid" ? o.vendor_id : o.product_id) = uint16_t(v);
        } else if (k == "sheets" || k == "variety" || k == "hold" || k == "flat-texts") {
            if (!number(1000000)) return false;
            (k == "sheets"    ? o.sheets
             : k == "variety" ? o.layout.variety
             : k == "hold"    ? o.hold
                              : o.flat_texts) = int(v);
        } else if (k == "sleeping" || k == "count-mode" || k == "colour" || k == "color" ||
                   k == "chart") {
            if (!number(1)) return false;
            (k == "sleeping"     ? o.sleeping
             : k == "count-mode" ? o.count_mode
             : k == "chart"      ? o.layout.chart
                                 : o.layout.colour) = v != 0;
        } else if (k == "clock-length" || k == "upgrade-check" || k == "announce") {
            if (!number(0xFFFFFFFFul)) return false;
            (k == "clock-length"    ? o.clock_length
             : k == "upgrade-check" ? o.upgrade_check
                                    : o.announce_length) = uint32_t(v);
        } else if (k == "upgrade") {
            std::vector<uint32_t> states;
            size_t begin = 0;
            // The comparison is <= so that the last piece, which has no '/' after it, is read too.
            // For "3/6" the first pass takes "3" and sets begin to 2; the second finds no '/',
            // takes "6" and sets begin to 4, past the size of 3. Even an empty text goes through
            // the loop once, so the list stored is not empty.
            while (begin <= text.size()) {
                const size_t end = std::min(text.find('/', begin), text.size());
                unsigned long state = 0;
                if (!parse_number(text.substr(begin, end - begin), 0xFFFFFFFFul, state)) {
                    error = "bad upgrade states '" + text + "' (numbers separated by '/')";
                    return false;
                }
                states.push_back(uint32_t(state));
                begin = end + 1;
            }
            o.upgrade_states = states;
        } else if (k == "dpi") {
            if (!number(1200) || v < 50) {
                error = "bad value '" + text + "' for dpi";
                return false;
            }
            o.layout.dpi = int(v);
        } else if (k == "paper") {
            // The size is thrown away; the lookup serves to refuse an unknown paper name here,
            // while the layout keeps the name.
            cv::Size2d mm;
            if (!paper_size_mm(text, mm)) {
                error = "unknown paper '" + text + "'";
                return false;
            }
            o.layout.paper = text;
        } else if (k == "width" || k == "height") {
            if (!number(20000)) return false;
            (k == "width" ? o.layout.width : o.layout.height) = int(v);
        } else if (k == "quality") {
            if (!number(100) || v == 0) {
                error = "bad value '" + text + "' for quality";
                return false;
            }
            o.quality = int(v);
        } else if (k == "seed") {
            if (!number(0xFFFFFFFFul)) return false;
            o.layout.seed = uint32_t(v);
        } else if (k == "corrupt" || k == "request-timeout" || k == "pop-timeout") {
            if (!number(1000000) || v == 0) {
                error = "bad sheet '" + text + "' for " + k;
                return false;
            }
            (k == "corrupt"       ? o.corrupt
             : k == "pop-timeout" ? o.pop_timeout
                                  : o.request_timeout) = int(v);
        } else {
            error = "unknown setting '" + k + "'";
            return false;
        }
    }
    // Checked after the loop because either key may come first. Both zero is accepted, one alone
    // is not.
    if ((o.layout.width == 0) != (o.layout.height == 0)) {
        error = "width and height go together";
        return false;
    }
    out = o;
    return true;
}

t74_device::t74_device(std::string name, const t74_options& o)
    : device(std::move(name)), options_(o) {
    device_descriptor d;
    d.bcdUSB = 0x0200;
    set_device_descriptor(d);
    set_identity(o.vendor_id, o.product_id, "Qarn", "t74 sheet feeder", o.serial);
    set_configurations({one_interface_configuration(
        0xFF,
        {make_endpoint(in_ep, transfer_type::bulk), make_endpoint(out_ep, transfer_type::bulk),
         make_endpoint(int_ep, transfer_type::interrupt, 64, 1)})});
    // Sheets in the feeder at the start. "load" later replaces this number, it does not add to it.
    loaded_ = o.sheets;
    sleeping_ = o.sleeping;
    files_["/usr/local/veyro/sysinfo.json"] = R"({"CPU":2,"MemTotal":4036532,"DiskTotal":29856})";
    files_["/usr/local/veyro/scannerinfo.json"] = R"({"TotalScanned":1234,"Model":"T74"})";
    files_["/usr/local/veyro/cameraparam.json"] = R"({"exposure":[120,118,121]})";
    files_["/usr/local/veyro/PC_TIMES.txt"] = "NULL";
    files_["/home/linaro/tervana_sn"] = "T7400";
    files_["/var/log/syslog"] = "board started\nscanner ready\n";
    // Register 34 reads back what is written to register 33; this is its value before the first
    // write.
    values_[34] = 600;
    // Started last, when the members the thread waits on have been constructed.
    unplug_thread_ = std::thread(&t74_device::unplug_thread_main, this);
}

t74_device::~t74_device() {
    {
        // The flag is set under the mutex so that the thread cannot miss it between testing its
        // condition and going to sleep. The join below is needed because destroying a std::thread
        // that is still joinable ends the program.
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        quit_ = true;
    }
    unplug_cv_.notify_all();
    unplug_thread_.join();
}

void t74_device::unplug_thread_main() {
    std::unique_lock<std::mutex> lock(unplug_mutex_);
    for (;;) {
        // Requests that arrive before the thread wakes merge into one departure. Quitting is
        // tested first, so a request still pending at destruction is dropped.
        unplug_cv_.wait(lock, [&] { return quit_ || unplug_requested_; });
        if (quit_) return;
        unplug_requested_ = false;
        // The mutex is released while the device leaves, so request_unplug() does not block
        // meanwhile. A request made during that time sets the flag again and is seen at the next
        // wait.
        lock.unlock();
        unplug();
        lock.lock();
    }
}

// Returns at once, before the device has left. A handler that must not answer any more has to wait
// for the abort itself, as on_bulk_in does.
void t74_device::request_unplug() {
    {
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        unplug_requested_ = true;
    }
    unplug_cv_.notify_all();
}

void t74_device::on_plugged() {
    device::on_plugged();
    // Clears what belongs to one connection: the running phase, queued records and images, armed
    // departures and an announced payload. Sheet numbering, counters, loaded sheets, the settings
    // word, the image-process record and board files outlive a replug.
    phase_ = phase::idle;
    records_.clear();
    record_texts_.clear();
    images_.clear();
    unplug_armed_ = false;
    drain_unplug_ = false;
    busy_after_stop_ = false;
    expect_ = payload::none;
    silent_ = false;
}

// For tests.

std::vector<t74_access> t74_device::accesses() const {
    // The getters lock mutex_ and return copies, so a test can examine the result while the device
    // goes on working.
    std::lock_guard<std::mutex> lock(mutex_);
    return accesses_;
}
void t74_device::clear_accesses() {
    update([&] { accesses_.clear(); });
}
uint32_t t74_device::config_word() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}
bytes t74_device::image_record() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return image_record_;
}
std::string t74_device::board_file(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? std::string() : it->second;
}
void t74_device::set_board_file(const std::string& path, const std::string& content) {
    update([&] { files_[path] = content; });
}
std::string t74_device::last_text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_text_;
}
std::string t74_device::last_clock_text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_clock_;
}
std::vector<uint32_t> t74_device::last_table() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_table_;
}
size_t t74_device::firmware_bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return firmware_bytes_;
}
int t74_device::sheets_fed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fed_;
}
int t74_device::pops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pops_;
}
int t74_device::stops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stops_;
}
void t74_device::set_condition(int sheet, t74_condition c) {
    // advance() looks a condition up by next_sheet_, which only grows, so a condition set for a
    // sheet that has already gone through has no effect.
    update([&] { options_.conditions[sheet] = c; });
}
void t74_device::release_hold() {
    // Stays set from then on: one release lifts the hold for every later sheet and scan.
    update([&] { released_ = true; });
}
void t74_device::load_sheets(int sheets) {
    // Replaces the number of sheets left while numbering goes on. After three sheets have gone
    // through, loading 2 feeds sheets 4 and 5, and conditions must use those numbers.
    update([&] { loaded_ = sheets; });
}

cv::Mat t74_device::side_image(int sheet, int side) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Made without the flat-field table, JPEG compression and trailer, so a received image matches
    // it closely but not byte for byte.
    return board_side(scan_layout(), sheet, side, false);
}

std::string t74_device::command(const std::vector<std::string>& args) {
    const std::string verb = args.empty() ? std::string() : args[0];
    if (verb == "condition") {
        t74_condition c;
        unsigned long sheet = 0;
        if (args.size() != 3 || !parse_t74_condition(args[1], c) ||
            !parse_number(args[2], 1000000, sheet) || sheet == 0)
            return "error: condition <kind> <sheet>";
        set_condition(int(sheet), c);
        return "ok";
    }
    if (verb == "clear-conditions") {
        update([&] { options_.conditions.clear(); });
        return "ok";
    }
    if (verb == "load") {
        unsigned long n = 0;
        if (args.size() != 2 || !parse_number(args[1], 1000000, n)) return "error: load <sheets>";
        load_sheets(int(n));
        return "ok";
    }
    if (verb == "release") {
        release_hold();
        return "ok";
    }
    if (verb == "sleep") {
        update([&] { sleeping_ = true; });
        return "ok";
    }
    if (verb == "status") {
        // One lock covers the whole line, so the numbers belong to the same moment. The helpers
        // used by the other verbs take the lock themselves, so it must not be held around the
        // whole function.
        std::lock_guard<std::mutex> lock(mutex_);
        return "ok fed=" + std::to_string(fed_) + " loaded=" + std::to_string(loaded_) +
               " pops=" + std::to_string(pops_) + " config=" + std::to_string(config_) +
               " waiting=" + std::to_string(images_.size());
    }
    return device::command(args);
}

// The scan.

// The board crops, scales and chooses the sides itself: the settings word names the colour,
// the scan resolution and the paper (or its automatic size), the record the resolution it
// sends, its automatic crop and the sides.
sheet_layout t74_device::scan_layout() const {
    sheet_layout l = options_.layout;
    bool autocrop = false;
    // Until a settings word has been written, the layout from the options stands. Example: 161 = 1
    // + 32 + (2 << 6) means paper 1 (210 x 297 mm), colour, 300 dpi.
    if (config_written_) {
        l.colour = (config_ & word_colour) != 0;
        const uint32_t dpi = (config_ & word_dpi_mask) >> word_dpi_shift;
        l.dpi = dpi == 2 ? 300 : dpi == 3 ? 600 : 200;
        autocrop = (config_ & word_autosize) != 0;
        const uint32_t paper = config_ & word_paper_mask;
        // Codes 0 to 15 pick a size from the table; 16 to 31 leave the frame as the options have
        // it.
        if (paper < sizeof board_papers / sizeof board_papers[0]) l.frame_mm = board_papers[paper];
    }
    // Either source can switch automatic cropping on, and neither can switch it off for the other.
    if (image_record_.size() == image_record_bytes)
        autocrop = autocrop || image_record_[record_autocrop_offset] != 0;
    l.crop_to_sheet = autocrop;
    return l;
}

// Resolution of the image sent, as opposed to l.dpi, the resolution scanned at. A value outside 50
// to 1200, or one that is not a number, fails the test and gives the scan resolution; 299.6 rounds
// to 300.
int t74_device::output_dpi(const sheet_layout& l) const {
    if (image_record_.size() != image_record_bytes) return l.dpi;
    float dst = 0;
    std::memcpy(&dst, image_record_.data() + record_resolution_offset, sizeof dst);
    return dst >= 50 && dst <= 1200 ? int(dst + 0.5f) : l.dpi;
}

// A side as the board sends it: scanned at the scan resolution, corrected by its flat-field
// table, scaled to the resolution the record asks for.
cv::Mat t74_device::board_side(const sheet_layout& l, int sheet, int side, bool corrected) const {
    cv::Mat image = scanned_side(l, sheet, side);
    // The order matters: the table was made for the scan resolution, so it is applied before
    // scaling, and the custom area is counted in pixels of the resolution sent, so it is cut after
    // it.
    if (corrected) apply_flat_field_table(image, l, side);
    const int dpi = output_dpi(l);
    if (dpi != l.dpi) {
        const double f = double(dpi) / l.dpi;
        // Sizes are rounded and kept at 1 or more, since resize refuses an empty target. A scan at
        // 200 dpi sent at 100 has factor 0.5, so 1654 columns become 827.
        cv::resize(image, image,
                   cv::Size(std::max(1, int(image.cols * f + 0.5)),
                            std::max(1, int(image.rows * f + 0.5))),
                   0, 0, cv::INTER_AREA);
    }
    return crop_to_area(image);
}

// The custom scan area of the record, in pixels of the resolution sent, cut from the side
// (what of it lies on the side).
cv::Mat t74_device::crop_to_area(const cv::Mat& image) const {
    if (image_record_.size() != image_record_bytes) return image;
    int32_t crop[5];
    std::memcpy(crop, image_record_.data() + record_crop_offset, sizeof crop);
    if (crop[0] == 0) return image;
    // The intersection keeps the area inside the image: x = 1600 and width = 200 on 1654 columns
    // leave 54. An area wholly outside the side gives the full image instead of an empty one,
    // which could not be encoded.
    const cv::Rect area =
        cv::Rect(crop[1], crop[2], crop[3], crop[4]) & cv::Rect(0, 0, image.cols, image.rows);
    return area.area() > 0 ? image(area).clone() : image;
}

std::vector<int> t74_device::scanned_sides() const {
    if (image_record_.size() != image_record_bytes) return {0, 1};
    // 0 is the front alone, 2 the back alone, and any other value both. Without a valid record
    // both sides are sent.
    switch (image_record_[record_duplex_offset]) {
        case 0:
            return {0};
        case 2:
            return {1};  // the back alone
        default:
            return {0, 1};
    }
}

bool t74_device::with_trailer() const {
    return image_record_.size() == image_record_bytes && image_record_[record_trailer_offset] != 0;
}

void t74_device::push(const void* data, size_t n) {
    push_bulk_in_locked(in_ep, static_cast<const uint8_t*>(data), n);
}

void t74_device::record(uint32_t from, uint32_t code, uint32_t index, uint32_t detail,
                        const std::string& text) {
    bytes r(record_bytes, 0);
    put_u32(r.data(), from);
    put_u32(r.data() + 4, code);
    put_u32(r.data() + 8, index);
    put_u32(r.data() + 12, detail);
    records_.push_back(r);
    // The text is filed under its record's position in the queue, and on_interrupt_in lowers the
    // position with each record taken. With two records already waiting the key is 2; it falls to
    // 1, then 0, and the text is sent when its own record leaves.
    if (from == 5) record_texts_[records_.size() - 1] = text;
    cv_.notify_all();
}

// Ends the scan at once, even if sides still wait in images_. They can still be requested and
// popped, because those registers do not look at the phase.
void t74_device::stopscan() {
    record(6, 0, 0, 0);
    stopscan_sent_ = true;
    phase_ = phase::idle;
}

// The record's scannum counts images, not sheets: a duplex sheet takes two of them.
void t74_device::count_scanned(int sides) {
    // All ones means no limit and is not counted down. The minimum stops the count from wrapping:
    // with 1 image left, a duplex sheet brings it to 0.
    if (to_scan_ != 0xFFFFFFFFu) to_scan_ -= std::min(to_scan_, uint32_t(sides));
}

void t74_device::feed(int sheet, bool announce, uint32_t detail) {
    ++next_sheet_;
    --loaded_;
    ++fed_;
    ++scan_count_;
    ++roller_count_;
    const sheet_layout l = scan_layout();
    const std::vector<int> chosen = scanned_sides();
    const int sides = int(chosen.size());
    count_scanned(sides);
    // Zeroed before use so that the delay strikes once, and set up before the sheet's image-ready
    // records are queued.
    if (announce && sheet == options_.late.status_sheet) {
        options_.late.status_sheet = 0;
        hold_reads_locked(int_ep, options_.late);
    }
    for (int n = 0; n < sides; ++n) {
        // n is the position in sending order, s the physical side. They differ when the back alone
        // is scanned: n is 0 and s is 1.
        const int s = chosen[n];
        std::vector<uchar> jpeg;
        const cv::Mat image = board_side(l, sheet, s, true);
        cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, options_.quality});
        side one{sheet, s,
                 sheet == options_.corrupt && n == 0 ? undecodable_image(jpeg.size())
                                                     : bytes(jpeg.begin(), jpeg.end())};
        if (with_trailer()) {
            // Appended to the image's own bytes, so the size register and the bulk-IN transfer
            // both include it.
            const bytes trailer = side_trailer(sheet, s, output_dpi(l));
            one.data.insert(one.data.end(), trailer.begin(), trailer.end());
        }
        images_.push_back(std::move(one));
        // Zero-based image number across the sheets fed since the device was created. For the
        // third duplex sheet, 3 * 2 - 2 + n gives 4 and 5; with one side a sheet it gives 2.
        if (announce) record(4, 0, uint32_t(fed_ * sides - sides + n), detail);
    }
}

// The scan's count is of sides, as the driver asks it: two a sheet when both are scanned.
// The board corrects its sensor columns with the flat-field table the driver uploaded for the
// scan's resolution and colour, once there is one.
void t74_device::apply_flat_field_table(cv::Mat& image, const sheet_layout& l, int side) const {
    // The name uses the scan resolution, not the one sent, for example Textlut300clr.bmp for 300
    // dpi in colour. The file is looked up and decoded for each side, so a new upload counts from
    // the next sheet fed.
    const auto it = files_.find("/usr/local/veyro/Textlut" + std::to_string(l.dpi) +
                                (l.colour ? "clr" : "gray") + ".bmp");
    if (it == files_.end()) return;
    const std::vector<uchar> bmp(it->second.begin(), it->second.end());
    const cv::Mat table = cv::imdecode(bmp, cv::IMREAD_GRAYSCALE);
    qarn::usbsim::pages::apply_correction_table(image, table, side);
}

// Moves the scan on by one step when the driver has taken what was reported.
void t74_device::advance() {
    // Runs inside the wait condition of on_interrupt_in, so it may be called at any wake-up and
    // must do nothing while a record is untaken. One text is reported per step, and the last one
    // ends the run.
    if (phase_ == phase::correcting) {
        if (!records_.empty() || flat_sent_ >= options_.flat_texts) return;
        ++flat_sent_;
        const bool last = flat_sent_ >= options_.flat_texts;
        const std::string text = last ? "******Correct Done******"
                                      : "flat-field correction " + std::to_string(flat_sent_) +
                                            "/" + std::to_string(options_.flat_texts);
        record(5, 0, options_.announce_length ? options_.announce_length : uint32_t(text.size()), 0,
               text);
        if (last) phase_ = phase::idle;
        return;
    }
    if (phase_ != phase::scanning || !records_.empty()) return;
    if (!feeder_checked_) {
        // Set before the sensor report so that the next step, taken once that record has been
        // read, goes past this block and sends STOPSCAN.
        feeder_checked_ = true;
        // A start on an empty feeder: the board reports its paper sensor before it stops; a
        // feeder that runs empty during the scan ends it without a word.
        if (!stop_requested_ && to_scan_ != 0 && loaded_ <= 0)
            return record(1, no_paper_state, 0, 0);
    }
    // Tested before the silent, waiting-image and hold checks, so a stop is answered in those
    // states too.
    if (stop_requested_ || to_scan_ == 0 || loaded_ <= 0) return stopscan();
    // The next sheet is fed when the last side of the one before has been popped, so a scan has at
    // most one sheet's sides in the device.
    if (silent_ || !images_.empty()) return;
    const int sheet = next_sheet_;
    if (options_.hold > 0 && sheet >= options_.hold && !released_) return;
    auto c = options_.conditions.find(sheet);
    if (c == options_.conditions.end()) return feed(sheet, true, 0);
    const t74_condition kind = c->second;
    // Removed before it is acted on, so a condition strikes once.
    options_.conditions.erase(c);
    uint32_t state = 0;
    for (const auto& n : condition_names)
        if (n.kind == kind) state = n.device_state;
    switch (kind) {
        case t74_condition::silent:
            // The sheet is not taken from the feeder. The next start clears the flag, and the same
            // sheet then goes through normally.
            silent_ = true;
            return;
        case t74_condition::unplug:
            unplug_armed_ = true;
            return feed(sheet, true, 0);
        case t74_condition::double_marked:
            return feed(sheet, true, 1);
        case t74_condition::lose:
            // Like feed() but without images or records. fed_ stays put, so the image numbers of
            // later sheets show no gap.
            ++next_sheet_;
            --loaded_;
            ++scan_count_;
            ++roller_count_;
            count_scanned(int(scanned_sides().size()));
            return;
        case t74_condition::double_feed:
            // Two sheets went through as one: the device keeps their sides and stops.
            record(1, state, 0, 0);
            // The state, image-ready and STOPSCAN records are queued in one step and read in that
            // order, while the sides wait to be fetched after the scan has ended.
            feed(sheet, true, 0);
            return stopscan();
        case t74_condition::drain_unplug:
        case t74_condition::busy_stop:
            ++next_sheet_;
            --loaded_;
            record(1, state, 0, 0);
            // Keeps the busy bit up although stopscan() makes the phase idle; the next start or a
            // replug clears it.
            busy_after_stop_ = true;
            drain_unplug_ = kind == t74_condition::drain_unplug;
            return stopscan();
        default:
            // Remaining stops: no paper, jam, open cover, staple and skew. The sheet leaves the
            // feeder and its number is used up, but the scan and roller counters stay.
            ++next_sheet_;
            --loaded_;
            record(1, state, 0, 0);
            return stopscan();
    }
}

uint32_t t74_device::read_register(uint16_t reg) {
    const bool length_register = reg == r_get_image_size || reg == r_get_serial_length ||
                                 reg == r_get_file_length || reg == r_get_motor_version_length ||
                                 reg == r_get_text_123_length;
    // The clock length is left out because it has a setting of its own. Only the reported numbers
    // change; the texts, files and images keep their real size.
    if (options_.announce_length && length_register) return options_.announce_length;
    switch (reg) {
        case r_get_status:
            // An empty queue means the driver has taken the STOPSCAN record. This read is still
            // answered, as the departure happens on the other thread.
            if (drain_unplug_ && stopscan_sent_ && records_.empty()) {
                drain_unplug_ = false;
                request_unplug();
            }
            // Bit 0 is busy, bit 1 says images wait: 3 during a scan with a side ready, 2 after
            // STOPSCAN with sides left, 0 at rest. A flat-field run does not count as busy.
            return (phase_ == phase::scanning || busy_after_stop_ ? 1u : 0u) |
                   (images_.empty() ? 0u : 2u);
        case r_get_scan_mode:
            return options_.count_mode ? 1 : 0;
        case r_get_image_count:
            return uint32_t(images_.size());
        case r_get_image_size:
            return images_.empty() ? 0 : uint32_t(images_.front().data.size());
        case r_get_serial_length:
            return uint32_t(options_.serial.size());
        case r_get_awake:
            return sleeping_ ? 0 : 1;
        case r_get_paper_on:
            return loaded_ > 0 ? 1 : 0;
        case r_get_file_length: {
            auto it = files_.find(file_path_);
            return it == files_.end() ? 0 : uint32_t(it->second.size());
        }
        case r_get_scan_count:
            return scan_count_;
        case r_clear_roller_count: {
            const uint32_t v = roller_count_;
            roller_count_ = 0;
            return v;
        }
        case r_get_roller_count:
            return roller_count_;
        case r_clear_scan_count: {
            const uint32_t v = scan_count_;
            scan_count_ = 0;
            return v;
        }
        case r_get_datetime_length:
            return options_.clock_length;
        case r_get_text_123_length:
            return uint32_t(options_.motor.size());
        case r_update_check:
            return options_.upgrade_check;
        case r_update_state: {
            if (options_.upgrade_states.empty()) return 0;
            // Each read moves one state on, and the last repeats: {3, 6} reads as 3, 6, 6.
            // Announcing a firmware length starts the list again.
            const size_t i = std::min(upgrade_poll_, options_.upgrade_states.size() - 1);
            ++upgrade_poll_;
            return options_.upgrade_states[i];
        }
        case r_get_motor_version_length:
            return uint32_t(options_.motor.size());
        default: {
            auto it = values_.find(reg);
            return it == values_.end() ? 0 : it->second;
        }
    }
}

void t74_device::write_register(uint16_t reg, uint32_t value) {
    // Announces the next bulk-OUT payload, with value as its length in bytes. A length over the
    // limit announces nothing, so the data that follows is dropped. Starting a new payload
    // discards a half-received one.
    auto expect = [&](payload p) {
        expect_ = value <= payload_limit ? p : payload::none;
        expect_length_ = value;
        collected_.clear();
    };
    switch (reg) {
        case r_scan_cmd:
            if (value == 0) {
                phase_ = phase::scanning;
                stop_requested_ = false;
                stopscan_sent_ = false;
                feeder_checked_ = false;
                busy_after_stop_ = false;
                silent_ = false;
                // The number of images wanted, 16 bits little-endian; 0 and 0xFFFF both mean until
                // the feeder is empty. Bytes 04 00 ask for 4 images, which is two duplex sheets.
                const uint16_t count = image_record_.size() == image_record_bytes
                                           ? uint16_t(image_record_[80] | image_record_[81] << 8)
                                           : 0;
                to_scan_ = (count == 0 || count == 0xFFFF) ? 0xFFFFFFFFu : count;
            } else {
                ++stops_;
                // Only a flag: advance() sends STOPSCAN at its next step, once earlier records are
                // taken. A stop outside a scan is counted and gets no record.
                if (phase_ == phase::scanning) stop_requested_ = true;
            }
            return;
        case r_request_image:
            if (!images_.empty()) {
                const bytes& b = images_.front().data;
                // Lets on_bulk_in find the middle of the image for a departure halfway through.
                // Both numbers go back to 0 at the pop.
                image_queued_ = b.size();
                image_served_ = 0;
                push(b.data(), b.size());
                if (images_.front().sheet == options_.late.image_sheet) {
                    options_.late.image_sheet = 0;
                    hold_reads_locked(in_ep, options_.late);
                }
            }
            return;
        case r_pop_image:
            if (!images_.empty()) {
                images_.pop_front();
                ++pops_;
                unplug_armed_ = false;
                image_queued_ = image_served_ = 0;
            }
            return;
        case r_set_config:
            config_ = value;
            config_written_ = true;
            return;
        case r_get_fw_version: {
            std::string text = options_.firmware();
            // Fixed length on the wire: shorter texts are filled with zero bytes, longer ones cut.
            text.resize(20, '\0');
            return push(text.data(), text.size());
        }
        case r_get_serial:
            return push(options_.serial.data(), options_.serial.size());
        case r_get_ip: {
            std::string text = options_.ip;
            text.resize(20, '\0');
            return push(text.data(), text.size());
        }
        case r_get_motor_version:
            return push(options_.motor.data(), options_.motor.size());
        case r_set_text_123_length:
            return push(options_.motor.data(), std::min<size_t>(value, options_.motor.size()));
        case r_set_text:
            return expect(payload::text);
        case r_set_image_params:
            return expect(payload::image_record);
        case r_set_json_path:
            return expect(payload::file_path);
        case r_set_json:
            return expect(payload::file_content);
        case r_set_arm_datetime:
            return expect(payload::clock);
        case r_update_length:
            upgrade_poll_ = 0;
            firmware_bytes_ = 0;
            return expect(payload::firmware);
        case r_set_table:
            // The value names the kind of table; the words are the next transfer, whole.
            expect(payload::table);
            // The number written is a kind, not a length, so the length just stored by expect() is
            // cleared.
            expect_length_ = 0;
            return;
        case r_set_file_read_length: {
            // The path must have been sent through r_set_json_path first. An unknown path queues
            // nothing, and its length register reads 0.
            auto it = files_.find(file_path_);
            if (it != files_.end())
                push(it->second.data(), std::min<size_t>(value, it->second.size()));
            return;
        }
        case r_set_auto_flat:
            values_[reg] = value;
            phase_ = phase::correcting;
            flat_sent_ = 0;
            return;
        case r_wake:
            sleeping_ = false;
            return;
        default:
            // Kept under both numbers, so the value can be read through the paired register and
            // through the one written.
            for (const auto& s : stored_registers)
                if (s.first == reg) values_[s.second] = value;
            values_[reg] = value;
            return;
    }
}

transfer_result t74_device::on_control(transfer_context& ctx, const setup_packet& s,
                                       const bytes& out_data, bytes& in_data) {
    const bool vendor = (s.request_type & 0x60) == 0x40;
    if (!vendor || s.index != 0 || s.length != 4)
        return device::on_control(ctx, s, out_data, in_data);
    if (s.in() && s.request == 99) {
        // Called once per request because some reads change state: they clear a counter or move
        // the upgrade list on. The log therefore takes the value from v.
        const uint32_t v = read_register(s.value);
        accesses_.push_back({false, s.value, v});
        in_data.assign(4, 0);
        put_u32(in_data.data(), v);
        return {success, 4};
    }
    if (!s.in() && s.request == 100 && out_data.size() == 4) {
        const uint32_t v = get_u32(out_data.data());
        accesses_.push_back({true, s.value, v});
        // Taken before the write is carried out, since a pop removes the front image and the tests
        // below need its sheet.
        const int head_sheet = images_.empty() ? 0 : images_.front().sheet;
        if (s.value == r_pop_image && head_sheet != 0 &&
            head_sheet == options_.unheard_pops.sheet && options_.unheard_pops.times > 0) {
            // The pop is logged but not carried out, so the same side stays at the front for the
            // next try.
            --options_.unheard_pops.times;
            return {error_timeout, 0};
        }
        const bool request_lost =
            s.value == r_request_image && head_sheet != 0 && head_sheet == options_.request_timeout;
        const bool pop_lost =
            s.value == r_pop_image && head_sheet != 0 && head_sheet == options_.pop_timeout;
        write_register(s.value, v);
        // Wakes a waiting interrupt read so that advance() sees a start, stop or pop.
        cv_.notify_all();
        if (request_lost || pop_lost) {
            (request_lost ? options_.request_timeout : options_.pop_timeout) = 0;
            return {error_timeout, 0};
        }
        return {success, 4};
    }
    return {error_pipe, 0};
}

transfer_result t74_device::on_bulk_out(transfer_context&, uint8_t endpoint, const uint8_t* data,
                                        size_t length) {
    if (endpoint != out_ep) return {error_not_found, 0};
    if (expect_ == payload::none) return {success, length};  // not announced: dropped
    if (expect_ == payload::table) {
        collected_.assign(reinterpret_cast<const char*>(data), std::min(length, payload_limit));
    } else {
        // Cannot wrap, because a payload is finished as soon as it reaches its length. A 4340-byte
        // record may come as 4096 + 244 bytes: the first transfer returns below, the second
        // completes it. Surplus bytes are ignored but reported as taken, and with an announced
        // length of 0 the next transfer completes an empty payload.
        const size_t room = expect_length_ - collected_.size();
        collected_.append(reinterpret_cast<const char*>(data), std::min(length, room));
        if (collected_.size() < expect_length_) return {success, length};
    }
    const payload p = expect_;
    // Each announcement covers one payload; what follows is dropped until a register write
    // announces another.
    expect_ = payload::none;
    switch (p) {
        case payload::text:
            last_text_ = collected_;
            break;
        case payload::image_record:
            image_record_.assign(collected_.begin(), collected_.end());
            break;
        case payload::file_path:
            file_path_ = collected_;
            break;
        case payload::file_content:
            // Stored under the last path received, replacing a file already there.
            files_[file_path_] = collected_;
            break;
        case payload::clock:
            last_clock_ = collected_;
            break;
        case payload::firmware:
            firmware_bytes_ = collected_.size();
            break;
        case payload::table:
            last_table_.clear();
            // Takes whole words, so 10 bytes give two words and the last 2 bytes are left out.
            for (size_t i = 0; i + 4 <= collected_.size(); i += 4)
                last_table_.push_back(get_u32(reinterpret_cast<const uint8_t*>(&collected_[i])));
            break;
        case payload::none:
            break;
    }
    collected_.clear();
    return {success, length};
}

transfer_result t74_device::on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                       bytes& out) {
    if (unplug_armed_ && image_queued_) {
        // An image of 100001 bytes has its half at 50000: a 65536-byte read is cut to 50000, and
        // the next read makes the device leave.
        const uint64_t half = image_queued_ / 2;
        if (image_served_ >= half) {
            request_unplug();
            ctx.wait([] { return false; });  // ends when the device has left
            return {ctx.abort_status(), 0};
        }
        length = size_t(std::min<uint64_t>(length, half - image_served_));
    }
    transfer_result r = device::on_bulk_in(ctx, endpoint, length, out);
    if (image_queued_) image_served_ += out.size();
    return r;
}

transfer_result t74_device::on_interrupt_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                            bytes& out) {
    if (endpoint != int_ep) return {error_not_found, 0};
    // The scan moves on while the driver reads this pipe; with no interrupt read pending, no sheet
    // is fed.
    if (!ctx.wait([&] {
            advance();
            return !records_.empty();
        }))
        return {ctx.abort_status(), 0};
    out = std::move(records_.front());
    records_.pop_front();
    // A device text follows its record on bulk-IN.
    std::map<size_t, std::string> texts;
    // Positions drop by one with the record just taken. The text at position 0 belongs to that
    // record and goes out now.
    for (const auto& t : record_texts_) {
        if (t.first == 0)
            push(t.second.data(), t.second.size());
        else
            texts[t.first - 1] = t.second;
    }
    record_texts_.swap(texts);
    // A shorter read gets the start of the record, and the rest is lost because the record has
    // already left the queue.
    if (out.size() > length) out.resize(length);
    return {success, out.size()};
}

}  // namespace qarn::usbsim
