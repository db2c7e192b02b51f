// The simulated t81 scanner.
#include "usbsim/t81_device.h"

#include <algorithm>
#include <cstring>
#include <opencv2/imgcodecs.hpp>

namespace qarn::usbsim {

namespace {

// The t81 board's own commands and states beside the shared ones.
enum : uint32_t {
    cmd_set_auto_flat = 18,
    cmd_clear_scan_count = 32,
    cmd_pre_upgrade = 33,
    cmd_start_upgrade = 34,
    cmd_set_device_value = 42,
    cmd_get_device_value = 43,
    // For both distortion commands the dpi code travels in the block's length field; the data
    // field carries the bits of the value when it is set.
    cmd_set_distortion = 65,
    cmd_get_distortion = 66,
    cmd_update_finished = 72,
    cmd_get_device_log = 80,
    cmd_get_update_result = 81,
    cmd_get_sysinfo_length = 512,
    cmd_get_sysinfo = 513,
    cmd_get_file_length = 0x300,
    cmd_set_file_path = 0x301,
    cmd_get_file = 0x302,
    cmd_put_file = 0x303,
    cmd_start_backup = 772,
    cmd_start_recovery = 773,
    cmd_get_backup_state = 774,
    cmd_get_recovery_state = 775,
    cmd_get_datetime = 776,
    cmd_set_datetime = 777,
};
// Status states that only this file adds; the text states give the text's size as the reply
// length, and the text itself follows on the pipe.
enum : uint32_t {
    state_progress_text = 198,
    state_final_text = 202,
    state_double_fed_image = 203,
};
// Progress texts the board sends during a flat-field calibration before its final text.
constexpr int calibration_texts = 3;
// Polls of a backup, recovery or upgrade result before the board reports its final state.
constexpr int working_polls = 2;
const char* const device_log_path = "/var/log/syslog";
const char* const model_file_path = "/home/linaro/tervana_sn";

// One row ties a condition's text name to its kind and to the state reported for it. State 0 means
// the kind has no state of its own: silent, unplug and stuck show only in how the device behaves.
struct condition_name {
    const char* text;
    t81_condition kind;
    uint32_t state;
};
// The names are both setting keys ("jam=2") and arguments of the "condition" command, so a new
// kind needs a row here to be reachable from either.
const condition_name condition_names[] = {
    {"no-paper", t81_condition::no_paper, 2},
    {"jam", t81_condition::jam, 8},
    {"double-feed", t81_condition::double_feed, 16},
    {"cover-open", t81_condition::cover_open, 1},
    {"hole", t81_condition::hole, 84},
    {"lens-dirty", t81_condition::lens_dirty, 204},
    {"lens-dirty-stop", t81_condition::lens_dirty_stop, 205},
    {"silent", t81_condition::silent, 0},
    {"unplug", t81_condition::unplug, 0},
    {"stuck", t81_condition::stuck, 0},
};

// Looks up the state that answer_status reports for a kind; 0 stands for the kinds that act
// without a state.
uint32_t condition_state(t81_condition c) {
    for (const auto& n : condition_names)
        if (n.kind == c) return n.state;
    return 0;
}

// Bits of the driver's settings word that the board acts on.
constexpr uint32_t word_colour = 1u << 5;
constexpr int word_dpi_shift = 6;
constexpr uint32_t word_dpi_mask = 3u << word_dpi_shift;
// Each check bit gates its conditions in answer_status: with the bit clear, a double feed or a
// dirty lens set for a sheet passes unreported.
constexpr uint32_t word_double_feed_check = 1u << 8;
constexpr uint32_t word_dirty_check = 1u << 14;

// An empty string also passes, so callers must check the length themselves, as the date-code
// setting does.
bool all_digits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Matches the whole name exactly; out is left as it was when no name fits.
bool parse_t81_condition(const std::string& text, t81_condition& out) {
    for (const auto& n : condition_names) {
        if (text == n.text) {
            out = n.kind;
            return true;
        }
    }
    return false;
}

const char* t81_condition_name(t81_condition c) {
    for (const auto& n : condition_names)
        if (n.kind == c) return n.text;
    return "?";
}

// Parses into a copy and hands it over only at the end, so a failed parse leaves out untouched.
// The copy starts from out, so settings that are not named keep the values the caller put there.
bool parse_t81_options(const settings& s, t81_options& out, std::string& error) {
    t81_options o = out;
    for (const auto& kv : s) {
        const std::string& k = kv.first;
        const std::string& text = kv.second;
        t81_condition c;
        // Hands the shared parser the fields of the working copy that the feeder settings fill.
        const feeder_setting_targets to{
            o.vendor_id,    o.product_id,     o.serial,        o.sheets,        o.layout.dpi,
            o.layout.paper, o.layout.width,   o.layout.height, o.layout.colour, o.quality,
            o.layout.seed,  o.layout.variety, o.hold,          o.rollers,       o.late};
        // The result has three cases: negative is a bad value with error already set, positive
        // means the key was taken, and zero means it is not a shared key and is tried against the
        // t81 settings below.
        const int shared = parse_feeder_setting(k, text, to, error);
        if (shared < 0) return false;
        if (shared > 0) continue;
        unsigned long v = 0;
        if (k == "family") {
            o.family = text;
        } else if (k == "distortion-sheet") {
            if (!parse_number(text, 1, v)) {
                error = "bad value '" + text + "' for distortion-sheet";
                return false;
            }
            o.layout.distortion_sheet = v != 0;
        } else if (k == "date-code") {
            if (text.size() != 6 || !all_digits(text)) {
                error = "bad date code '" + text + "' (six digits)";
                return false;
            }
            o.date_code = text;
        } else if (k == "firmware") {
            // The whole version text; a short one (as some boards answer) keeps no date code.
            o.family = text.substr(0, std::min<size_t>(4, text.size()));
            // "T81A240325" splits into family "T81A" and date code "240325"; "T81" gives family
            // "T81" and an empty date code, so firmware() answers just "T81".
            o.date_code = text.size() > 4 ? text.substr(4) : std::string();
        } else if (parse_t81_condition(k, c)) {
            // Sheets count from 1, so sheet 0 is refused.
            if (!parse_number(text, 1000000, v) || v == 0) {
                error = "bad sheet '" + text + "' for " + k;
                return false;
            }
            // A sheet holds one condition: a second kind given for the same number replaces the
            // first.
            o.conditions[int(v)] = c;
        } else if (k == "model") {
            o.model_text = text;
        } else if (k == "clock") {
            o.clock = text;
        } else if (k == "upgrade") {
            if (text != "done" && text != "refuse" && text != "vanish" && text != "silent") {
                error = "bad upgrade '" + text + "' (done, refuse, vanish or silent)";
                return false;
            }
            o.upgrade = text;
        } else if (k == "backup") {
            if (text != "works" && text != "fails") {
                error = "bad backup '" + text + "' (works or fails)";
                return false;
            }
            o.backup_works = text == "works";
        } else if (k == "leftover" || k == "corrupt") {
            // Zero is a valid leftover (nothing left unread), but corrupt must name a sheet;
            // leaving the setting out is how no sheet is spoilt.
            if (!parse_number(text, 1000000, v) || (k == "corrupt" && v == 0)) {
                error = "bad value '" + text + "' for " + k;
                return false;
            }
            (k == "leftover" ? o.leftover : o.corrupt) = int(v);
        } else {
            error = "unknown setting '" + k + "'";
            return false;
        }
    }
    // Checked after the loop because the two keys can come in either order. Both zero or both set
    // is accepted.
    if ((o.layout.width == 0) != (o.layout.height == 0)) {
        error = "width and height go together";
        return false;
    }
    out = o;
    return true;
}

// Builds the exact bytes a get_image serves: one JPEG of both sides, then a single trailer for the
// pair. The size announced to the driver therefore counts the trailer too.
bytes t81_encode_sheet(const cv::Mat& front, const cv::Mat& back, int sheet, int dpi, int quality) {
    // The board's camera sees both sides at once: the back on the left, the front on the right.
    cv::Mat both;
    // hconcat needs both sides to have the same height and pixel type, so front and back must come
    // from the same layout.
    cv::hconcat(back, front, both);
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", both, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
    const bytes trailer = side_trailer(sheet, 0, dpi);
    bytes out(jpeg.begin(), jpeg.end());
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

t81_device::t81_device(std::string name, const t81_options& o)
    : command_block_device(std::move(name), o.vendor_id, o.product_id, "t81 sheet feeder", o.serial,
                           o.sheets, o.hold, o.rollers),
      options_(o) {
    late_ = o.late;
    // The log becomes a board file here, but cmd_get_device_log answers from options_.log;
    // replacing this file later does not change that answer.
    files_[device_log_path] = bytes(o.log.begin(), o.log.end());
    // The file is 32 bytes whatever the text: "T8100" becomes 5 characters and 27 zero bytes, and
    // a longer text is cut at 32.
    bytes model(o.model_text.begin(), o.model_text.end());
    model.resize(32, 0);  // the board pads the model text with zero bytes
    files_[model_file_path] = model;
}

bytes t81_device::board_file(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? bytes() : it->second;
}
void t81_device::set_board_file(const std::string& path, const bytes& content) {
    update([&] { files_[path] = content; });
}
std::string t81_device::clock_text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_.clock;
}
std::vector<uint32_t> t81_device::upgrade_chunks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return upgrade_chunks_;
}
bytes t81_device::upgrade_package() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return upgrade_data_;
}
uint32_t t81_device::distortion(uint32_t code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = distortion_.find(code);
    // A code that was never set reads as 0, the same as a stored 0.
    return it == distortion_.end() ? 0 : it->second;
}
void t81_device::set_sysinfo(const std::string& json) {
    update([&] { options_.sysinfo = json; });
}

void t81_device::on_plugged() {
    command_block_device::on_plugged();
    // What a previous session left unread may still sit in the board's output buffer.
    if (options_.leftover > 0) {
        // These bytes are not part of any reply, so a driver that reads without draining the pipe
        // first takes them for the start of an answer.
        const bytes stale(size_t(options_.leftover), 0xA5);
        push(stale.data(), stale.size());
    }
}

// Replaces whatever was set for the sheet. The condition is used up when the device comes to the
// sheet, so it has to be set again to happen twice.
void t81_device::set_condition(int sheet, t81_condition c) {
    update([&] { options_.conditions[sheet] = c; });
}

// Goes through the same scan_layout and scanned_side as sheet_data, so a test can compare a
// received image with this one, apart from JPEG loss. A later set_config changes the result.
cv::Mat t81_device::side_image(int sheet, int side) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scanned_side(scan_layout(), sheet, side);
}

std::string t81_device::command(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "condition") {
        t81_condition c;
        unsigned long sheet = 0;
        if (args.size() != 3 || !parse_t81_condition(args[1], c) ||
            !parse_number(args[2], 1000000, sheet) || sheet == 0)
            return "error: condition <kind> <sheet>";
        // set_condition goes through update itself, so no lock is held here.
        set_condition(int(sheet), c);
        return "ok";
    }
    if (!args.empty() && args[0] == "clear-conditions") {
        update([&] { options_.conditions.clear(); });
        return "ok";
    }
    if (!args.empty() && args[0] == "upgrades") {
        std::lock_guard<std::mutex> lock(mutex_);
        // The two figures cover different spans: announced counts each cmd_pre_upgrade in
        // commands_, while the byte count restarts with every one of them and so describes the
        // latest package only.
        const auto announced = std::count(commands_.begin(), commands_.end(), cmd_pre_upgrade);
        return "ok announced=" + std::to_string(announced) +
               " bytes=" + std::to_string(upgrade_data_.size());
    }
    return command_block_device::command(args);
}

// Works out the layout that images are rendered with. It takes no lock itself, since side_image
// calls it with the non-recursive mutex already held.
sheet_layout t81_device::scan_layout() const {
    // The board scans in colour or grey and at the resolution the settings word asks for.
    sheet_layout l = options_.layout;
    // Until a settings word is written, the layout from the options stands, with its own dpi and
    // colour. Afterwards the word overrides both: 0xE0 has bit 5 set and 3 in bits 6 and 7, which
    // gives colour at 600 dpi; 0 gives grey at 200 dpi.
    if (config_written_) {
        l.colour = (config_ & word_colour) != 0;
        switch ((config_ & word_dpi_mask) >> word_dpi_shift) {
            case 2:
                l.dpi = 300;
                break;
            case 3:
                l.dpi = 600;
                break;
            default:
                l.dpi = 200;
                break;
        }
    }
    return l;
}

// Returns the encoded sheet, rendering it on first use. The announcement and the image reads share
// the cached copy, so the announced size matches the bytes served. The reference is good only
// until the cache is cleared, by a request for another sheet or by a changed settings word.
const bytes& t81_device::sheet_data(int sheet) {
    auto it = cache_.find(sheet);
    if (it != cache_.end()) return it->second;
    cache_.clear();  // one sheet at a time
    const sheet_layout l = scan_layout();
    // A corrupt setting of 0 matches no sheet because numbering starts at 1. The spoilt sheet
    // still ends with a proper trailer, so only the image part fails to decode.
    if (sheet == options_.corrupt) {
        bytes spoilt = undecodable_image(64 * 1024);
        const bytes trailer = side_trailer(sheet, 0, l.dpi);
        spoilt.insert(spoilt.end(), trailer.begin(), trailer.end());
        return cache_[sheet] = spoilt;
    }
    return cache_[sheet] = t81_encode_sheet(scanned_side(l, sheet, 0), scanned_side(l, sheet, 1),
                                            sheet, l.dpi, options_.quality);
}

// Needs a ready sheet, so callers feed one first. The reply's length is the full size of image and
// trailer, and asking for it renders the sheet if it is not cached yet.
void t81_device::announce_ready() {
    const uint32_t state =
        double_fed_ ? uint32_t(state_double_fed_image) : uint32_t(cb::state_image_ready);
    reply(cb::get_status, state, uint32_t(sheet_data(ready_sheet_).size()));
}

// Each status poll takes one step. cmd_set_auto_flat sets the counter to 4, so four polls answer
// "flat-field 1", "flat-field 2", "flat-field 3" and "flat-field done"; the counter is then 0 and
// polls get the normal scan status again.
void t81_device::answer_calibration() {
    // Progress texts, then the final one; the calibration is over after it.
    if (--calibration_steps_ > 0) {
        const std::string text =
            "flat-field " + std::to_string(calibration_texts + 1 - calibration_steps_);
        reply(cb::get_status, state_progress_text, uint32_t(text.size()));
        return push(text.data(), text.size());
    }
    const std::string text = "flat-field done";
    reply(cb::get_status, state_final_text, uint32_t(text.size()));
    push(text.data(), text.size());
}

// Answers one status poll and moves the scan along: sheets feed only from here, when the driver
// asks. The order of the tests matters, as each one assumes that those before it did not apply.
void t81_device::answer_status() {
    // Calibration comes before the idle test because it runs without a scan; otherwise its texts
    // would never be sent.
    if (calibration_steps_ > 0) return answer_calibration();
    if (phase_ == phase::idle) return reply(cb::get_status, cb::state_none, 0);
    // A ready sheet is announced again on each poll until it is popped. It comes before the ending
    // and stop tests, so a sheet already fed is still offered before "stopped" is reported.
    if (ready_sheet_) return announce_ready();
    // The condition's own state went out on an earlier poll; this one sends "stopped" once, and
    // later polls find the device idle.
    if (phase_ == phase::ending) {
        phase_ = phase::idle;
        return reply(cb::get_status, cb::state_stopped, 0);
    }
    // A stop request breaks the silence: the poll falls through to the next test and is answered
    // with "stopped".
    if (silent_ && !stop_requested_) return reply(cb::get_status, cb::state_none, 0);
    // Tested before the conditions, so starting with an empty feeder answers "stopped" directly,
    // without a no-paper state, and a condition set for a sheet that is not loaded is not reached.
    if (stop_requested_ || to_scan_ == 0 || loaded_ <= 0) {
        phase_ = phase::idle;
        return reply(cb::get_status, cb::state_stopped, 0);
    }
    const int sheet = next_sheet_;
    // A held sheet returns before its condition is looked up, so the condition is still there when
    // the sheet is released.
    if (held(sheet)) return reply(cb::get_status, cb::state_none, 0);
    auto c = options_.conditions.find(sheet);
    if (c != options_.conditions.end()) {
        // The kind is copied out first because erasing the entry invalidates the iterator. The
        // entry goes even when its check turns out to be switched off, so it cannot fire in a
        // later scan.
        const t81_condition kind = c->second;
        options_.conditions.erase(c);
        // A check the settings word switched off lets the sheet feed as any other.
        const bool checked =
            !config_written_ ||
            (kind == t81_condition::double_feed ? (config_ & word_double_feed_check) != 0
             : kind == t81_condition::lens_dirty || kind == t81_condition::lens_dirty_stop
                 ? (config_ & word_dirty_check) != 0
                 : true);
        if (checked) {
            switch (kind) {
                case t81_condition::silent:
                    silent_ = true;
                    return reply(cb::get_status, cb::state_none, 0);
                case t81_condition::unplug:
                    // The sheet is fed and announced as usual; arming comes after feeding so that
                    // the device leaves during the image transfer and not before the announcement.
                    feed_sheet(sheet);
                    unplug_armed_ = true;
                    return announce_ready();
                case t81_condition::stuck:
                    // The announcement carries the true size, but get_image sends nothing while
                    // stuck_ is set. Popping the sheet or starting a new scan clears it.
                    feed_sheet(sheet);
                    stuck_ = true;
                    return announce_ready();
                // Successive polls give 16, then 203 with the image size until the sheet is
                // popped, then "stopped".
                case t81_condition::double_feed:
                    // Two sheets went through as one: their image follows, marked, then the
                    // scan ends.
                    feed_sheet(sheet);
                    double_fed_ = true;
                    return reply(cb::get_status, condition_state(kind), 0);
                case t81_condition::hole:
                case t81_condition::lens_dirty:
                    // Reported once; the sheet then feeds.
                    feed_sheet(sheet);
                    // Feeding has already made the sheet ready, so the next poll announces its
                    // image and the scan goes on.
                    return reply(cb::get_status, condition_state(kind), 0);
                case t81_condition::lens_dirty_stop:
                    // The sheet in the feeder stays; the scan ends.
                    phase_ = phase::ending;
                    return reply(cb::get_status, condition_state(kind), 0);
                case t81_condition::jam:
                    // The jammed sheet leaves the count without ever becoming ready, so a later
                    // scan goes on with the sheet after it. With three sheets and a jam at 2,
                    // sheet 3 comes next.
                    ++next_sheet_;
                    --loaded_;
                    phase_ = phase::ending;
                    return reply(cb::get_status, condition_state(kind), 0);
                // No paper and cover open end up here: the state is reported, the sheet stays in
                // the feeder and the next poll answers "stopped".
                default:
                    phase_ = phase::ending;
                    return reply(cb::get_status, condition_state(kind), 0);
            }
        }
    }
    // Feeding must come first, as announce_ready reads the ready sheet.
    feed_sheet(sheet);
    announce_ready();
}

// Entry point for each command block. Scan commands are handled here, then the board's own ones
// are tried, and what is left goes to the shared handler.
void t81_device::handle_block(uint32_t command, uint32_t data, uint32_t length) {
    switch (command) {
        case cb::get_status:
            return answer_status();
        case cb::get_image:
            if (!ready_sheet_ || stuck_) return;  // nothing to send: the reads time out
            return serve_image(sheet_data(ready_sheet_), length);
        case cb::pop_image:
            // The flags belong to the ready sheet, so they are cleared only when one was really
            // popped. The scan moves to its ending only from the scanning phase; a device that is
            // already idle stays idle.
            if (pop_ready_sheet()) {
                stuck_ = false;
                // After a double feed the scan ends once the sheet's image is gone.
                if (double_fed_ && phase_ == phase::scanning) phase_ = phase::ending;
                double_fed_ = false;
            }
            return;
        case cb::start_scan:
            begin_scan(data);
            // Marks left by a sheet of an earlier scan must not carry over to the first sheet of
            // this one.
            double_fed_ = false;
            stuck_ = false;
            return;
        case cb::set_config:
            // A different word can change colour or resolution, so the encoded sheet is dropped
            // and rendered anew. Writing the same word again keeps it.
            if (!config_written_ || config_ != data) cache_.clear();
            config_ = data;
            config_written_ = true;
            return;
        case cmd_clear_scan_count:
            scan_count_ = 0;
            return;
        case cmd_set_auto_flat:
            auto_flat_ = data;
            // One poll per progress text plus one for the final text. Sending the command again
            // during a calibration starts the texts over.
            calibration_steps_ = calibration_texts + 1;
            return;
        case cmd_set_device_value:
            device_value_ = data;
            return;
        case cmd_get_device_value:
            return reply(command, device_value_, 0);
        default:
            // The rest as every command-block board; unknown commands are ignored.
            if (!handle_board_block(command, data, length))
                handle_shared_block(command, data, length, options_.firmware(), options_.serial);
            return;
    }
}

// Files, system information, clock, log, distortion values, upgrade, backup and recovery.
bool t81_device::handle_board_block(uint32_t command, uint32_t data, uint32_t length) {
    // With working_polls at 2, the first two polls answer 0 and the third and later ones answer
    // the final state. The counter is taken by reference so that each operation keeps its own.
    auto state_after_polls = [&](int& polls, uint32_t done) -> uint32_t {
        return ++polls > working_polls ? done : 0;
    };
    switch (command) {
        case cmd_set_file_path:
        case cmd_put_file:
        case cmd_set_datetime:
        case cmd_start_upgrade:
            // The chunk's length is recorded when it is announced, its bytes only when the payload
            // arrives in on_payload. A chunk whose payload never comes thus shows in
            // upgrade_chunks() but not in upgrade_package().
            if (command == cmd_start_upgrade) upgrade_chunks_.push_back(length);
            expect_payload(command);
            return true;
        case cmd_get_file_length: {
            auto it = files_.find(file_path_);
            // A file that does not exist answers length 0, just as an empty one does.
            reply(command, 0, it == files_.end() ? 0 : uint32_t(it->second.size()));
            return true;
        }
        case cmd_get_file: {
            auto it = files_.find(file_path_);
            // The data goes out without a reply block, cut to the length asked for: asking for 10
            // bytes of the 32-byte model file sends the first 10. A missing file sends nothing.
            if (it != files_.end())
                push(it->second.data(), std::min<size_t>(length, it->second.size()));
            return true;
        }
        case cmd_get_sysinfo_length:
            reply(command, 0, uint32_t(options_.sysinfo.size()));
            return true;
        case cmd_get_sysinfo:
            push(options_.sysinfo.data(), options_.sysinfo.size());
            return true;
        case cmd_get_datetime:
            reply(command, 0, uint32_t(options_.clock.size()));
            push(options_.clock.data(), options_.clock.size());
            return true;
        case cmd_get_device_log:
            reply(command, 0, uint32_t(options_.log.size()));
            push(options_.log.data(), options_.log.size());
            return true;
        case cmd_set_distortion:
            distortion_[length] = data;
            return true;
        case cmd_get_distortion:
            // Reading a code that was never set answers 0.
            reply(command, distortion_[length], 0);
            return true;
        // Opens an upgrade: the length field is the size of the whole package, kept to compare
        // with what the chunks bring. Everything from an earlier upgrade is reset, so this command
        // must come before the first chunk.
        case cmd_pre_upgrade:
            upgrade_size_ = length;
            upgrade_chunks_.clear();
            upgrade_data_.clear();
            upgrade_finished_ = false;
            upgrade_polls_ = 0;
            return true;
        case cmd_update_finished:
            upgrade_finished_ = true;
            return true;
        case cmd_get_update_result: {
            uint32_t state = 0;
            // Polls made before cmd_update_finished answer 0 and are not counted, so the working
            // polls start only once the package is declared complete.
            if (upgrade_finished_ && options_.upgrade != "silent") {
                // The bytes received must match the announced size exactly. With "done", a package
                // announced as 1000 bytes that brought 1000 is answered 0, 0, 2; one that brought
                // 900 is answered 0, 0, 1.
                const bool whole = upgrade_data_.size() == upgrade_size_;
                state =
                    state_after_polls(upgrade_polls_, options_.upgrade == "done" && whole ? 2 : 1);
            }
            reply(command, state, 0);
            return true;
        }
        case cmd_start_backup:
            // Starting the counter over makes a second backup go through its working polls again
            // instead of answering as finished at once.
            backup_polls_ = 0;
            return true;
        case cmd_start_recovery:
            recovery_polls_ = 0;
            return true;
        case cmd_get_backup_state:
        case cmd_get_recovery_state: {
            int& polls = command == cmd_get_backup_state ? backup_polls_ : recovery_polls_;
            // When backups are set to fail, state 1 comes on the first poll and no polls are
            // counted; otherwise the answers are 0, 0, then 2.
            reply(command, options_.backup_works ? state_after_polls(polls, 2) : 1, 0);
            return true;
        }
        default:
            return false;
    }
}

// Receives the data that follows a block for which expect_payload was called; command is the one
// that announced it.
void t81_device::on_payload(uint32_t command, const uint8_t* data, size_t length) {
    switch (command) {
        case cmd_set_file_path:
            file_path_.assign(reinterpret_cast<const char*>(data), length);
            return;
        case cmd_put_file:
            // Replaces the whole file under the current path, or creates it; nothing is appended.
            files_[file_path_] = bytes(data, data + length);
            return;
        case cmd_set_datetime:
            options_.clock.assign(reinterpret_cast<const char*>(data), length);
            return;
        case cmd_start_upgrade:
            // Chunks are joined in the order they arrive, and their total is what the final size
            // check uses.
            upgrade_data_.insert(upgrade_data_.end(), data, data + length);
            // The first chunk is kept but gets no reply, so the driver sees the device leave while
            // it waits for the acknowledgement.
            if (options_.upgrade == "vanish") {
                request_unplug();  // the board restarts halfway through the package
                return;
            }
            // Each chunk is acknowledged with the number of bytes that arrived.
            reply(cmd_start_upgrade, 0, uint32_t(length));
            return;
        default:
            return;  // a device text: taken and dropped
    }
}

}  // namespace qarn::usbsim
