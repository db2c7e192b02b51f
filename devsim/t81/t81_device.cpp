// The simulated t81 scanner.
#include "usbsim/t81_device.h"

#include <algorithm>
#include <cstring>
#include <opencv2/imgcodecs.hpp>

namespace qarn::usbsim {

namespace {

// Command codes and device states of the command-block protocol as the t81 board speaks it.
enum : uint32_t {
    cmd_get_status = 1,
    cmd_get_image = 2,
    cmd_pop_image = 3,
    cmd_start_scan = 4,
    cmd_stop_scan = 5,
    cmd_get_fw_version = 7,
    cmd_set_config = 9,
    cmd_get_scan_count = 12,
    cmd_get_paper_on = 13,
    cmd_set_auto_flat = 18,
    cmd_send_device_text = 28,
    cmd_get_serial = 29,
    cmd_get_roller_count = 30,
    cmd_clear_roller_count = 31,
    cmd_clear_scan_count = 32,
    cmd_set_sleep_time = 39,
    cmd_get_sleep_time = 40,
    cmd_set_device_value = 42,
    cmd_get_device_value = 43,
    cmd_set_device_code = 52,
    cmd_get_device_code = 53,
    cmd_get_sleep_state = 256,
};
enum : uint32_t {
    state_none = 0,
    state_stopped = 70,
    state_image_ready = 71,
    state_double_fed_image = 203,
    state_awake = 16,
};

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

void put_u32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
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
        unsigned long v = 0;
        t81_condition c;
        auto number = [&](unsigned long max) {
            if (parse_number(text, max, v)) return true;
            error = "bad value '" + text + "' for " + k;
            return false;
        };
        if (k == "serial") {
            o.serial = text;
        } else if (k == "family") {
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
            if (!number(1000000) || v == 0) {
                error = "bad sheet '" + text + "' for " + k;
                return false;
            }
            o.conditions[int(v)] = c;
        } else if (k == "vid" || k == "pid") {
            if (!number(0xFFFF)) return false;
            (k == "vid" ? o.vendor_id : o.product_id) = uint16_t(v);
        } else if (k == "sheets" || k == "variety" || k == "hold" || k == "leftover") {
            if (!number(1000000)) return false;
            (k == "sheets"    ? o.sheets
             : k == "variety" ? o.layout.variety
             : k == "hold"    ? o.hold
                              : o.leftover) = int(v);
        } else if (k == "dpi") {
            if (!number(1200) || v < 50) {
                error = "bad value '" + text + "' for dpi";
                return false;
            }
            o.layout.dpi = int(v);
        } else if (k == "paper") {
            cv::Size2d mm;
            if (!paper_size_mm(text, mm)) {
                error = "unknown paper '" + text + "'";
                return false;
            }
            o.layout.paper = text;
        } else if (k == "width" || k == "height") {
            if (!number(20000)) return false;
            (k == "width" ? o.layout.width : o.layout.height) = int(v);
        } else if (k == "colour" || k == "color") {
            if (!number(1)) return false;
            o.layout.colour = v != 0;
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
    : device(std::move(name)), options_(o) {
    device_descriptor d;
    d.bcdUSB = 0x0200;
    set_device_descriptor(d);
    set_identity(o.vendor_id, o.product_id, "Qarn", "t81 sheet feeder", o.serial);
    set_configurations(
        {one_interface_configuration(0xFF, {make_endpoint(in_ep, transfer_type::bulk),
                                            make_endpoint(out_ep, transfer_type::bulk)})});
    loaded_ = o.sheets;
    unplug_thread_ = std::thread(&t81_device::unplug_thread_main, this);
}

t81_device::~t81_device() {
    {
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        quit_ = true;
    }
    unplug_cv_.notify_all();
    unplug_thread_.join();
}

void t81_device::unplug_thread_main() {
    std::unique_lock<std::mutex> lock(unplug_mutex_);
    for (;;) {
        unplug_cv_.wait(lock, [&] { return quit_ || unplug_requested_; });
        if (quit_) return;
        unplug_requested_ = false;
        lock.unlock();
        unplug();
        lock.lock();
    }
}

void t81_device::on_plugged() {
    device::on_plugged();
    // Fresh power: no scan, no pending image; what a previous session left unread may still
    // sit in the board's output buffer.
    phase_ = phase::idle;
    ready_sheet_ = 0;
    unplug_armed_ = false;
    expect_payload_ = 0;
    silent_ = false;
    if (options_.leftover > 0) {
        const bytes stale(size_t(options_.leftover), 0xA5);
        push(stale.data(), stale.size());
    }
}

uint32_t t81_device::config_word() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}
uint32_t t81_device::start_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return start_data_;
}
int t81_device::sheets_fed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fed_;
}
int t81_device::pops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pops_;
}
int t81_device::stops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stops_;
}
std::vector<uint32_t> t81_device::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}
void t81_device::set_condition(int sheet, t81_condition c) {
    update([&] { options_.conditions[sheet] = c; });
}
void t81_device::release_hold() {
    update([&] { released_ = true; });
}
void t81_device::load_sheets(int sheets) {
    update([&] { loaded_ = sheets; });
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
    if (!args.empty() && args[0] == "load") {
        unsigned long n = 0;
        if (args.size() != 2 || !parse_number(args[1], 1000000, n)) return "error: load <sheets>";
        load_sheets(int(n));
        return "ok";
    }
    if (!args.empty() && args[0] == "release") {
        release_hold();
        return "ok";
    }
    if (!args.empty() && args[0] == "status") {
        std::lock_guard<std::mutex> lock(mutex_);
        return "ok fed=" + std::to_string(fed_) + " loaded=" + std::to_string(loaded_) +
               " pops=" + std::to_string(pops_) + " config=" + std::to_string(config_);
    }
    return device::command(args);
}

void t81_device::push(const void* data, size_t n) {
    push_bulk_in_locked(in_ep, static_cast<const uint8_t*>(data), n);
}

void t81_device::reply(uint32_t command, uint32_t data, uint32_t length) {
    uint8_t block[12];
    put_u32(block, command);
    put_u32(block + 4, data);
    put_u32(block + 8, length);
    push(block, sizeof block);
}

void t81_device::push_text(const std::string& text, uint32_t length) {
    bytes b(length, 0);
    std::memcpy(b.data(), text.data(), std::min<size_t>(length, text.size()));
    push(b.data(), b.size());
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
    const uint32_t state = double_fed_ ? state_double_fed_image : state_image_ready;
    reply(cmd_get_status, state, uint32_t(sheet_data(ready_sheet_).size()));
}

void t81_device::answer_status() {
    if (phase_ == phase::idle) return reply(cmd_get_status, state_none, 0);
    if (ready_sheet_) return announce_ready();
    if (phase_ == phase::ending) {
        phase_ = phase::idle;
        return reply(cmd_get_status, state_stopped, 0);
    }
    if (silent_ && !stop_requested_) return reply(cmd_get_status, state_none, 0);
    if (stop_requested_ || to_scan_ == 0 || loaded_ <= 0) {
        phase_ = phase::idle;
        return reply(cmd_get_status, state_stopped, 0);
    }
    const int sheet = next_sheet_;
    if (options_.hold > 0 && sheet >= options_.hold && !released_)
        return reply(cmd_get_status, state_none, 0);
    auto feed = [&] {
        ++next_sheet_;
        --loaded_;
        ++fed_;
        if (to_scan_ != 0xFFFFFFFFu) --to_scan_;
        ++scan_count_;
        ++roller_count_;
        ready_sheet_ = sheet;
        image_served_ = image_queued_ = 0;
    };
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
                    return reply(cmd_get_status, state_none, 0);
                case t81_condition::unplug:
                    feed();
                    unplug_armed_ = true;
                    return announce_ready();
                case t81_condition::stuck:
                    feed();
                    stuck_ = true;
                    return announce_ready();
                case t81_condition::double_feed:
                    // Two sheets went through as one: their image follows, marked, then the
                    // scan ends.
                    feed();
                    double_fed_ = true;
                    return reply(cmd_get_status, condition_state(kind), 0);
                case t81_condition::hole:
                case t81_condition::lens_dirty:
                    // Reported once; the sheet then feeds.
                    feed();
                    return reply(cmd_get_status, condition_state(kind), 0);
                case t81_condition::jam:
                    ++next_sheet_;
                    --loaded_;
                    phase_ = phase::ending;
                    return reply(cmd_get_status, condition_state(kind), 0);
                default:
                    phase_ = phase::ending;
                    return reply(cmd_get_status, condition_state(kind), 0);
            }
        }
    }
    feed();
    announce_ready();
}

void t81_device::handle_block(uint32_t command, uint32_t data, uint32_t length) {
    commands_.push_back(command);
    switch (command) {
        case cmd_get_status:
            return answer_status();
        case cmd_get_image: {
            if (!ready_sheet_ || stuck_) return;  // nothing to send: the reads time out
            const bytes& b = sheet_data(ready_sheet_);
            const size_t n = std::min<size_t>(length, b.size());
            image_served_ = 0;
            image_queued_ = n;
            return push(b.data(), n);
        }
        case cmd_pop_image:
            if (ready_sheet_) {
                ++pops_;
                unplug_armed_ = false;
                image_served_ = image_queued_ = 0;
                ready_sheet_ = 0;
                stuck_ = false;
                // After a double feed the scan ends once the sheet's image is gone.
                if (double_fed_ && phase_ == phase::scanning) phase_ = phase::ending;
                double_fed_ = false;
            }
            return;
        case cmd_start_scan:
            phase_ = phase::scanning;
            start_data_ = data;
            to_scan_ = (data == 0 || data >= 0xFFFF) ? 0xFFFFFFFFu : data;
            stop_requested_ = false;
            silent_ = false;
            ready_sheet_ = 0;
            double_fed_ = false;
            stuck_ = false;
            return;
        case cmd_stop_scan:
            ++stops_;
            if (phase_ == phase::scanning) stop_requested_ = true;
            return;
        case cmd_get_fw_version:
            return push_text(options_.firmware(), std::min<uint32_t>(data, 256));
        case cmd_get_serial:
            return push_text(options_.serial, std::min<uint32_t>(data, 256));
        case cmd_set_config:
            if (!config_written_ || config_ != data) cache_.clear();
            config_ = data;
            config_written_ = true;
            return;
        case cmd_get_scan_count:
            return reply(command, scan_count_, 0);
        case cmd_clear_scan_count:
            scan_count_ = 0;
            return;
        case cmd_get_roller_count:
            return reply(command, roller_count_, 0);
        case cmd_clear_roller_count:
            roller_count_ = 0;
            return;
        case cmd_get_paper_on:
            return reply(command, loaded_ > 0 ? 1 : 0, 0);
        case cmd_set_auto_flat:
            auto_flat_ = data;
            return;
        case cmd_send_device_text:
            expect_payload_ = 1;
            return;
        case cmd_set_sleep_time:
            sleep_time_ = data;
            return;
        case cmd_get_sleep_time:
            return reply(command, sleep_time_, 0);
        case cmd_set_device_value:
            device_value_ = data;
            return;
        case cmd_get_device_value:
            return reply(command, device_value_, 0);
        case cmd_set_device_code:
            device_code_ = data;
            return;
        case cmd_get_device_code:
            return reply(command, device_code_, 0);
        case cmd_get_sleep_state:
            return reply(command, state_awake, 0);
        default:
            return;  // unknown commands are ignored, as the board does
    }
}

transfer_result t81_device::on_bulk_out(transfer_context&, uint8_t endpoint, const uint8_t* data,
                                        size_t length) {
    if (endpoint != out_ep) return {error_not_found, 0};
    if (expect_payload_) {
        expect_payload_ = 0;  // the device text: taken and dropped
        return {success, length};
    }
    if (length != 12) return {success, length};  // not a block: ignored
    handle_block(get_u32(data), get_u32(data + 4), get_u32(data + 8));
    return {success, length};
}

transfer_result t81_device::on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                       bytes& out) {
    if (unplug_armed_ && ready_sheet_ && image_queued_) {
        const uint64_t half = image_queued_ / 2;
        if (image_served_ >= half) {
            {
                std::lock_guard<std::mutex> lock(unplug_mutex_);
                unplug_requested_ = true;
            }
            unplug_cv_.notify_all();
            ctx.wait([] { return false; });  // ends when the device has left
            return {ctx.abort_status(), 0};
        }
        length = std::min<uint64_t>(length, half - image_served_);
    }
    transfer_result r = device::on_bulk_in(ctx, endpoint, length, out);
    if (ready_sheet_ && image_queued_) image_served_ += out.size();
    return r;
}

}  // namespace qarn::usbsim
