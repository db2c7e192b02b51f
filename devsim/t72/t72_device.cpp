// The simulated t72 scanner.
#include "usbsim/t72_device.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "usbsim/scanned_sheet.h"

namespace qarn::usbsim {

namespace {

// Plays a sheet feeder's part in a polled protocol. Command blocks arrive in handle_block; a start
// opens a scan, and from then on the status poll moves the feeder: answer_status picks the next
// sheet, applies a condition scripted for it and announces the size of its data. sheet_data makes
// that data on demand, drawing or loading two sides, framing each and interleaving them into
// tagged blocks. The image request serves the same cached bytes, and a pop makes room for the next
// sheet. Settings are parsed into a copy of the options, so a bad one changes nothing.
constexpr int block_size = 1024;
constexpr int block_payload = 1023;
constexpr uint8_t tag_front = 0x00;
constexpr uint8_t tag_back = 0xFF;

// One row ties a condition's setting name to the state the status answer reports, so parsing,
// naming and reporting share one table. A condition without a row could not be named in the
// settings and would report state 0.
struct condition_name {
    const char* text;
    t72_condition kind;
    uint32_t state;
};
const condition_name condition_names[] = {
    {"no-paper", t72_condition::no_paper, 2},
    {"jam", t72_condition::jam, 8},
    {"double-feed", t72_condition::double_feed, 16},
    {"cover-open", t72_condition::cover_open, 1},
    {"staple", t72_condition::staple, 32},
    {"skew", t72_condition::skew, 64},
    {"silent", t72_condition::silent, 0},
    {"unplug", t72_condition::unplug, 0},
};

// Gives 0 for silent and unplug, which have no state of their own; answer_status deals with those
// two before it asks.
uint32_t condition_state(t72_condition c) {
    for (const auto& n : condition_names)
        if (n.kind == c) return n.state;
    return 0;
}

// Bits of the driver's settings word that the board acts on.
constexpr uint32_t word_colour = 1u << 5;
// Once a settings word has arrived, a clear bit among these three makes detects() pass the
// matching condition over.
constexpr uint32_t word_double_feed_check = 1u << 8;
constexpr uint32_t word_staple_check = 1u << 9;
constexpr uint32_t word_skew_check = 1u << 10;

// The image files of a folder in name order; false with the reason when there is none or one
// cannot be read as an image.
bool list_side_files(const std::string& folder, std::vector<std::string>& files,
                     std::string& error) {
    namespace fs = std::filesystem;
    static const char* const suffixes[] = {".png",  ".jpg", ".jpeg", ".bmp", ".tif",
                                           ".tiff", ".pgm", ".ppm",  ".pbm"};
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "sides: '" + folder + "' is not a folder";
        return false;
    }
    std::vector<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* known : suffixes)
            if (ext == known) found.push_back(it->path().string());
    }
    if (ec) {
        error = "sides: '" + folder + "' cannot be read";
        return false;
    }
    // A directory is listed in no fixed order, and side_from_file counts through this list. The
    // order is by character, so "10.png" comes before "2.png".
    std::sort(found.begin(), found.end());
    if (found.empty()) {
        error = "sides: no image files in '" + folder + "'";
        return false;
    }
    // Decoding each file here refuses a bad one while the settings are read, not in the middle of
    // a scan. The pixels are dropped and read again when a side is made.
    for (const std::string& f : found)
        if (cv::imread(f, cv::IMREAD_UNCHANGED).empty()) {
            error = "sides: '" + f + "' is not a readable image";
            return false;
        }
    files = std::move(found);
    return true;
}

cv::Mat side_from_file(const t72_options& o, int sheet, int side) {
    // With 3 files, sheet 2 side 1 gives (1 * 2 + 1) % 3 = 0, the first file again. An empty list
    // would divide by zero; t72_side_image checks for that before it calls.
    const size_t index = (size_t(sheet - 1) * 2 + size_t(side)) % o.side_files.size();
    // The read flag decides the channel count, not the file: a grey file still gives three
    // channels in a colour scan.
    cv::Mat image =
        cv::imread(o.side_files[index], o.colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    // Checked when the setting was read; a file changed since then gives a white side.
    if (image.empty())
        image = cv::Mat(o.height > 0 ? o.height : 1000, o.width > 0 ? o.width : 800,
                        o.colour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(255));
    return image;
}

}  // namespace

bool t72_paper_size(const std::string& name, cv::Size2d& mm) { return paper_size_mm(name, mm); }

// Names match letter for letter, so "Jam" is unknown; out then keeps its value.
bool parse_t72_condition(const std::string& text, t72_condition& out) {
    for (const auto& n : condition_names) {
        if (text == n.text) {
            out = n.kind;
            return true;
        }
    }
    return false;
}

const char* t72_condition_name(t72_condition c) {
    for (const auto& n : condition_names)
        if (n.kind == c) return n.text;
    return "?";
}

bool parse_t72_options(const settings& s, t72_options& out, std::string& error) {
    t72_options o = out;
    for (const auto& kv : s) {
        const std::string& k = kv.first;
        t72_condition c;
        // The targets refer to fields of the copy, so a shared setting lands there like the ones
        // handled below.
        const feeder_setting_targets to{o.vendor_id, o.product_id, o.serial,    o.sheets,
                                        o.dpi,       o.paper,      o.width,     o.height,
                                        o.colour,    o.quality,    o.seed,      o.variety,
                                        o.hold,      o.rollers,    o.late_reads};
        // Negative means a known key with a bad value, positive a key that was taken, and 0 a key
        // that is left to the branches below.
        const int shared = parse_feeder_setting(k, kv.second, to, error);
        if (shared < 0) return false;
        if (shared > 0) continue;
        unsigned long v = 0;
        if (k == "firmware") {
            o.firmware = kv.second;
        } else if (k == "sides") {
            if (!list_side_files(kv.second, o.side_files, error)) return false;
        } else if (k == "late" || k == "late-ms" || k == "leftover" || k == "corrupt" ||
                   k == "corrupt-back") {
            // leftover may be 0 and goes up to 64 MiB (67108864); the other four run from 1 to
            // 1000000, as 0 is the value that means "off" for the sheet numbers. Both limits fit
            // the int they are cast to.
            if (!parse_number(kv.second, k == "leftover" ? 64ul << 20 : 1000000, v) ||
                (k != "leftover" && v == 0)) {
                error = "bad value '" + kv.second + "' for " + k;
                return false;
            }
            (k == "late"       ? o.late
             : k == "late-ms"  ? o.late_ms
             : k == "leftover" ? o.leftover
             : k == "corrupt"  ? o.corrupt
                               : o.corrupt_back) = int(v);
        } else if (parse_t72_condition(k, c)) {
            if (!parse_number(kv.second, 1000000, v) || v == 0) {
                error = "bad sheet '" + kv.second + "' for " + k;
                return false;
            }
            // The map holds one condition per sheet, so of "jam=2" and "skew=2" the one met last
            // stays.
            o.conditions[int(v)] = c;
        } else {
            error = "unknown setting '" + k + "'";
            return false;
        }
    }
    // Checked after the loop because the two arrive as separate keys: either both are given or
    // both stay 0.
    if ((o.width == 0) != (o.height == 0)) {
        error = "width and height go together";
        return false;
    }
    out = o;
    return true;
}

cv::Mat t72_side_image(const t72_options& o, int sheet, int side) {
    // Image files take the place of the generator, so paper and seed have no say in the picture
    // then.
    if (!o.side_files.empty()) return side_from_file(o, sheet, side);
    sheet_layout layout;
    layout.dpi = o.dpi;
    layout.paper = o.paper;
    layout.width = o.width;
    layout.height = o.height;
    layout.colour = o.colour;
    layout.seed = o.seed;
    layout.variety = o.variety;
    return scanned_side(layout, sheet, side);
}

namespace {

// An encoded side as the device sends it: zero padding and the trailer after it.
bytes framed_side(const std::vector<uchar>& jpeg, int sheet, int side, int dpi) {
    const bytes trailer = side_trailer(sheet, side, dpi);
    size_t total = jpeg.size() + trailer.size();
    // A JPEG of 1000 bytes with a 60-byte trailer makes 1060, 37 over one payload, so 986 zeros
    // bring it to 2046, two payloads. The outer remainder turns a padding of 1023 into 0 when the
    // length already fits. The zeros go before the trailer so that the trailer ends the last
    // payload, where a reader can find it from the end.
    const size_t padding = (block_payload - total % block_payload) % block_payload;
    total += padding;
    bytes out;
    out.reserve(total);
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    out.insert(out.end(), padding, 0);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

}  // namespace

bytes t72_encode_side(const cv::Mat& image, int sheet, int side, int dpi, int quality) {
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
    return framed_side(jpeg, sheet, side, dpi);
}

bytes t72_interleave(const bytes& front, const bytes& back) {
    // Rounds up, so a side that is not a whole number of payloads gets one more block; 1024 bytes
    // need two.
    const size_t front_blocks = (front.size() + block_payload - 1) / block_payload;
    const size_t back_blocks = (back.size() + block_payload - 1) / block_payload;
    bytes out;
    out.reserve((front_blocks + back_blocks) * block_size);
    auto put = [&](const bytes& side, size_t k, uint8_t tag) {
        const size_t from = k * block_payload;
        const size_t n = std::min<size_t>(block_payload, side.size() - from);
        out.insert(out.end(), side.begin() + std::ptrdiff_t(from),
                   side.begin() + std::ptrdiff_t(from + n));
        // A short last payload is filled with zeros so that the tag stays at offset 1023 of its
        // block.
        out.insert(out.end(), block_payload - n, 0);
        out.push_back(tag);
    };
    // Three front and five back blocks come out as F B F B F B B B: once the shorter side is used
    // up, the other runs on alone.
    for (size_t k = 0; k < std::max(front_blocks, back_blocks); ++k) {
        if (k < front_blocks) put(front, k, tag_front);
        if (k < back_blocks) put(back, k, tag_back);
    }
    return out;
}

t72_device::t72_device(std::string name, const t72_options& o)
    : command_block_device(std::move(name), o.vendor_id, o.product_id, "t72 sheet feeder", o.serial,
                           o.sheets, o.hold, o.rollers),
      options_(o) {
    late_ = o.late_reads;
    // The t72's board names its product in the upper half of its device code.
    device_code_ = uint32_t(o.product_id) << 16;
}

// Replaces a condition already set for the sheet. It plays when the status poll comes to that
// sheet, so it can be set while a scan is running.
void t72_device::set_condition(int sheet, t72_condition c) {
    update([&] { options_.conditions[sheet] = c; });
}

std::string t72_device::command(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "condition") {
        t72_condition c;
        unsigned long sheet = 0;
        // A malformed "condition" ends here with the error and is not handed on to the shared
        // commands.
        if (args.size() != 3 || !parse_t72_condition(args[1], c) ||
            !parse_number(args[2], 1000000, sheet) || sheet == 0)
            return "error: condition <kind> <sheet>";
        set_condition(int(sheet), c);
        return "ok";
    }
    if (!args.empty() && args[0] == "clear-conditions") {
        update([&] { options_.conditions.clear(); });
        return "ok";
    }
    return command_block_device::command(args);
}

// Returns a reference into cache_, good until the cache is next cleared; without variety, asking
// for another sheet does that. The status answer takes its size from here and the image request
// its bytes, so both must find the same entry. With variety 3, sheet 5 has key (5 - 1) % 3 + 1 = 2
// and shares everything with sheet 2, trailer included. A spoilt sheet's negative key cannot meet
// an ordinary one.
const bytes& t72_device::sheet_data(int sheet) {
    // The spoilt sheet is not one of the repeated ones.
    const int key = sheet == options_.corrupt || sheet == options_.corrupt_back ? -sheet
                    : options_.variety > 0 ? (sheet - 1) % options_.variety + 1
                                           : sheet;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    if (options_.variety <= 0) cache_.clear();  // one sheet at a time
    // The board scans in colour or grey as the settings word asks.
    t72_options scan = options_;
    // Until the driver has sent a settings word, the colour option stands.
    if (config_written_) scan.colour = (config_ & word_colour) != 0;
    // The spoilt side is 16 payloads (16368 bytes) before framing. It still gets its padding and
    // trailer, so the blocks stay well formed and it is the image decoding that fails.
    const bytes front =
        sheet == options_.corrupt
            ? framed_side(undecodable_image(16 * block_payload), sheet, 0, scan.dpi)
            : t72_encode_side(t72_side_image(scan, sheet, 0), sheet, 0, scan.dpi, scan.quality);
    const bytes back =
        sheet == options_.corrupt_back
            ? framed_side(undecodable_image(16 * block_payload), sheet, 1, scan.dpi)
            : t72_encode_side(t72_side_image(scan, sheet, 1), sheet, 1, scan.dpi, scan.quality);
    return cache_[key] = t72_interleave(front, back);
}

// Conditions outside the three cases cannot be switched off by the driver.
bool t72_device::detects(t72_condition c) const {
    if (!config_written_) return true;
    switch (c) {
        case t72_condition::double_feed:
            return (config_ & word_double_feed_check) != 0;
        case t72_condition::staple:
            return (config_ & word_staple_check) != 0;
        case t72_condition::skew:
            return (config_ & word_skew_check) != 0;
        default:
            return true;
    }
}

// One poll makes at most one step, and the order of the checks matters. A sheet already waiting is
// announced before a stop is looked at, and a stop is looked at before anything new is fed.
// next_sheet_ is the sheet about to come, not the one last sent.
void t72_device::answer_status() {
    if (phase_ == phase::idle) return reply(cb::get_status, cb::state_none, 0);
    // Ending lasts for one poll: it reports the stop once, and the polls after it find the device
    // idle.
    if (phase_ == phase::ending) {
        phase_ = phase::idle;
        return reply(cb::get_status, cb::state_stopped, 0);
    }
    // Polling again before the pop repeats the same announcement and feeds nothing.
    if (ready_sheet_) {
        return reply(cb::get_status, cb::state_image_ready,
                     uint32_t(sheet_data(ready_sheet_).size()));
    }
    if (silent_ && !stop_requested_) return reply(cb::get_status, cb::state_none, 0);
    // A scan stops for three reasons: the driver asked, the number of sheets it ordered is used
    // up, or the feeder is empty.
    if (stop_requested_ || to_scan_ == 0 || loaded_ <= 0) {
        phase_ = phase::idle;
        return reply(cb::get_status, cb::state_stopped, 0);
    }
    const int sheet = next_sheet_;
    // Tested before the conditions, so one scripted for a held sheet is still there after the
    // release.
    if (held(sheet)) return reply(cb::get_status, cb::state_none, 0);
    auto c = options_.conditions.find(sheet);
    // A condition whose detection is switched off goes unnoticed: the sheet feeds as any other.
    if (c != options_.conditions.end() && !detects(c->second)) {
        options_.conditions.erase(c);
        c = options_.conditions.end();
    }
    if (c != options_.conditions.end()) {
        const t72_condition kind = c->second;
        // Erased before it plays, so it strikes once.
        options_.conditions.erase(c);
        switch (kind) {
            case t72_condition::silent:
                silent_ = true;
                return reply(cb::get_status, cb::state_none, 0);
            case t72_condition::double_feed:
                // Two sheets went through as one: their image follows the report.
                feed_sheet(sheet, false);
                // The sheet is now ready, so the next poll announces its image. The scan can't end
                // yet; this flag makes the pop end it.
                end_after_pop_ = true;
                return reply(cb::get_status, condition_state(kind), 0);
            case t72_condition::unplug:
                unplug_armed_ = true;
                break;  // the sheet is fed; the device leaves while sending it
            // The stuck sheet leaves the stack without an image, so the counters are moved here,
            // feed_sheet not being called.
            case t72_condition::jam:
                ++next_sheet_;
                --loaded_;
                phase_ = phase::ending;
                return reply(cb::get_status, condition_state(kind), 0);
            // No paper, cover open, staple and skew leave the sheet in the feeder: neither
            // next_sheet_ nor loaded_ moves.
            default:
                phase_ = phase::ending;
                return reply(cb::get_status, condition_state(kind), 0);
        }
    }
    feed_sheet(sheet);
    const uint32_t size = uint32_t(sheet_data(sheet).size());
    // The delay has to be set before the reply it holds back. A repeated announcement returns
    // further up and is not delayed.
    if (sheet == options_.late) answer_late(unsigned(options_.late_ms));
    reply(cb::get_status, cb::state_image_ready, size);
}

void t72_device::on_plugged() {
    command_block_device::on_plugged();
    // What a previous session left unread may still sit in the board's output buffer.
    if (options_.leftover > 0) {
        const bytes stale(size_t(options_.leftover), 0xA5);
        push(stale.data(), stale.size());
    }
}

void t72_device::handle_block(uint32_t command, uint32_t data, uint32_t length) {
    switch (command) {
        case cb::get_status:
            return answer_status();
        case cb::get_image:
            if (!ready_sheet_) return;  // nothing to send: the reads time out
            return serve_image(sheet_data(ready_sheet_), length);
        case cb::pop_image:
            // A pop with no sheet ready leaves end_after_pop_ as it was.
            if (pop_ready_sheet()) {
                // After a double feed the scan ends once its image is gone.
                if (end_after_pop_ && phase_ == phase::scanning) phase_ = phase::ending;
                end_after_pop_ = false;
            }
            return;
        case cb::start_scan:
            begin_scan(data);
            // A double feed left over from an earlier scan must not end the new one after its
            // first sheet.
            end_after_pop_ = false;
            return;
        case cb::set_config:
            // A changed colour choice makes the sheets anew.
            if (!config_written_ || ((config_ ^ data) & word_colour)) cache_.clear();
            // Stored after the comparison above, which needs the old word. The first word clears
            // the cache whatever its colour bit, since sheets made before it followed the option.
            config_ = data;
            config_written_ = true;
            return;
        default:
            // The rest as every command-block board; unknown commands are ignored.
            handle_shared_block(command, data, length, options_.firmware, options_.serial);
            return;
    }
}

}  // namespace qarn::usbsim
