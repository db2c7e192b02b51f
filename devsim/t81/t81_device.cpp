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
    cmd_set_device_value = 42,
    cmd_get_device_value = 43,
};
enum : uint32_t { state_double_fed_image = 203 };

struct condition_name {
    const char* text;
    t81_condition kind;
    uint32_t state;
};
const condition_name condition_names[] = {
    {"no-paper", t81_condition::no_paper, 2},
    {"jam", t81_condition::jam, 8},
    {"double-feed", t81_condition::double_feed, 16},
    {"cover-open", t81_condition::cover_open, 1},
    {"hole", t81_condition::hole, 84},
    {"lens-dirty", t81_condition::lens_dirty, 204},
    {"silent", t81_condition::silent, 0},
    {"unplug", t81_condition::unplug, 0},
    {"stuck", t81_condition::stuck, 0},
};

uint32_t condition_state(t81_condition c) {
    for (const auto& n : condition_names)
        if (n.kind == c) return n.state;
    return 0;
}

// Bits of the driver's settings word that the board acts on.
constexpr uint32_t word_colour = 1u << 5;
constexpr int word_dpi_shift = 6;
constexpr uint32_t word_dpi_mask = 3u << word_dpi_shift;
constexpr uint32_t word_double_feed_check = 1u << 8;
constexpr uint32_t word_dirty_check = 1u << 14;

bool all_digits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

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

bool parse_t81_options(const settings& s, t81_options& out, std::string& error) {
    t81_options o = out;
    for (const auto& kv : s) {
        const std::string& k = kv.first;
        const std::string& text = kv.second;
        t81_condition c;
        const feeder_setting_targets to{
            o.vendor_id,    o.product_id,     o.serial,        o.sheets,        o.layout.dpi,
            o.layout.paper, o.layout.width,   o.layout.height, o.layout.colour, o.quality,
            o.layout.seed,  o.layout.variety, o.hold};
        const int shared = parse_feeder_setting(k, text, to, error);
        if (shared < 0) return false;
        if (shared > 0) continue;
        unsigned long v = 0;
        if (k == "family") {
            o.family = text;
        } else if (k == "date-code") {
            if (text.size() != 6 || !all_digits(text)) {
                error = "bad date code '" + text + "' (six digits)";
                return false;
            }
            o.date_code = text;
        } else if (k == "firmware") {
            // The whole version text; a short one (as some boards answer) keeps no date code.
            o.family = text.substr(0, std::min<size_t>(4, text.size()));
            o.date_code = text.size() > 4 ? text.substr(4) : std::string();
        } else if (parse_t81_condition(k, c)) {
            if (!parse_number(text, 1000000, v) || v == 0) {
                error = "bad sheet '" + text + "' for " + k;
                return false;
            }
            o.conditions[int(v)] = c;
        } else if (k == "leftover") {
            if (!parse_number(text, 1000000, v)) {
                error = "bad value '" + text + "' for " + k;
                return false;
            }
            o.leftover = int(v);
        } else {
            error = "unknown setting '" + k + "'";
            return false;
        }
    }
    if ((o.layout.width == 0) != (o.layout.height == 0)) {
        error = "width and height go together";
        return false;
    }
    out = o;
    return true;
}

bytes t81_encode_sheet(const cv::Mat& front, const cv::Mat& back, int sheet, int dpi, int quality) {
    // The board's camera sees both sides at once: the back on the left, the front on the right.
    cv::Mat both;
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
                           o.sheets, o.hold),
      options_(o) {}

void t81_device::on_plugged() {
    command_block_device::on_plugged();
    // What a previous session left unread may still sit in the board's output buffer.
    if (options_.leftover > 0) {
        const bytes stale(size_t(options_.leftover), 0xA5);
        push(stale.data(), stale.size());
    }
}

void t81_device::set_condition(int sheet, t81_condition c) {
    update([&] { options_.conditions[sheet] = c; });
}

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
        set_condition(int(sheet), c);
        return "ok";
    }
    if (!args.empty() && args[0] == "clear-conditions") {
        update([&] { options_.conditions.clear(); });
        return "ok";
    }
    return command_block_device::command(args);
}

sheet_layout t81_device::scan_layout() const {
    // The board scans in colour or grey and at the resolution the settings word asks for.
    sheet_layout l = options_.layout;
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

const bytes& t81_device::sheet_data(int sheet) {
    auto it = cache_.find(sheet);
    if (it != cache_.end()) return it->second;
    cache_.clear();  // one sheet at a time
    const sheet_layout l = scan_layout();
    return cache_[sheet] = t81_encode_sheet(scanned_side(l, sheet, 0), scanned_side(l, sheet, 1),
                                            sheet, l.dpi, options_.quality);
}

void t81_device::announce_ready() {
    const uint32_t state =
        double_fed_ ? uint32_t(state_double_fed_image) : uint32_t(cb::state_image_ready);
    reply(cb::get_status, state, uint32_t(sheet_data(ready_sheet_).size()));
}

void t81_device::answer_status() {
    if (phase_ == phase::idle) return reply(cb::get_status, cb::state_none, 0);
    if (ready_sheet_) return announce_ready();
    if (phase_ == phase::ending) {
        phase_ = phase::idle;
        return reply(cb::get_status, cb::state_stopped, 0);
    }
    if (silent_ && !stop_requested_) return reply(cb::get_status, cb::state_none, 0);
    if (stop_requested_ || to_scan_ == 0 || loaded_ <= 0) {
        phase_ = phase::idle;
        return reply(cb::get_status, cb::state_stopped, 0);
    }
    const int sheet = next_sheet_;
    if (held(sheet)) return reply(cb::get_status, cb::state_none, 0);
    auto c = options_.conditions.find(sheet);
    if (c != options_.conditions.end()) {
        const t81_condition kind = c->second;
        options_.conditions.erase(c);
        // A check the settings word switched off lets the sheet feed as any other.
        const bool checked =
            !config_written_ ||
            (kind == t81_condition::double_feed  ? (config_ & word_double_feed_check) != 0
             : kind == t81_condition::lens_dirty ? (config_ & word_dirty_check) != 0
                                                 : true);
        if (checked) {
            switch (kind) {
                case t81_condition::silent:
                    silent_ = true;
                    return reply(cb::get_status, cb::state_none, 0);
                case t81_condition::unplug:
                    feed_sheet(sheet);
                    unplug_armed_ = true;
                    return announce_ready();
                case t81_condition::stuck:
                    feed_sheet(sheet);
                    stuck_ = true;
                    return announce_ready();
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
                    return reply(cb::get_status, condition_state(kind), 0);
                case t81_condition::jam:
                    ++next_sheet_;
                    --loaded_;
                    phase_ = phase::ending;
                    return reply(cb::get_status, condition_state(kind), 0);
                default:
                    phase_ = phase::ending;
                    return reply(cb::get_status, condition_state(kind), 0);
            }
        }
    }
    feed_sheet(sheet);
    announce_ready();
}

void t81_device::handle_block(uint32_t command, uint32_t data, uint32_t length) {
    switch (command) {
        case cb::get_status:
            return answer_status();
        case cb::get_image:
            if (!ready_sheet_ || stuck_) return;  // nothing to send: the reads time out
            return serve_image(sheet_data(ready_sheet_), length);
        case cb::pop_image:
            if (pop_ready_sheet()) {
                stuck_ = false;
                // After a double feed the scan ends once the sheet's image is gone.
                if (double_fed_ && phase_ == phase::scanning) phase_ = phase::ending;
                double_fed_ = false;
            }
            return;
        case cb::start_scan:
            begin_scan(data);
            double_fed_ = false;
            stuck_ = false;
            return;
        case cb::set_config:
            if (!config_written_ || config_ != data) cache_.clear();
            config_ = data;
            config_written_ = true;
            return;
        case cmd_clear_scan_count:
            scan_count_ = 0;
            return;
        case cmd_set_auto_flat:
            auto_flat_ = data;
            return;
        case cmd_set_device_value:
            device_value_ = data;
            return;
        case cmd_get_device_value:
            return reply(command, device_value_, 0);
        default:
            // The rest as every command-block board; unknown commands are ignored.
            handle_shared_block(command, data, length, options_.firmware(), options_.serial);
            return;
    }
}

}  // namespace qarn::usbsim
