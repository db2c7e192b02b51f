// The simulated t72 scanner.
#include "usbsim/t72_device.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "usbsim/scanned_sheet.h"

namespace qarn::usbsim {

namespace {

// Command codes and device states of the command-block protocol.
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
    cmd_send_device_text = 28,
    cmd_get_serial = 29,
    cmd_get_roller_count = 30,
    cmd_clear_roller_count = 31,
    cmd_set_sleep_time = 39,
    cmd_get_sleep_time = 40,
    cmd_set_device_code = 52,
    cmd_get_device_code = 53,
    cmd_get_sleep_state = 256,
};
enum : uint32_t { state_none = 0, state_stopped = 70, state_image_ready = 71 };

constexpr int block_size = 1024;
constexpr int block_payload = 1023;
constexpr uint8_t tag_front = 0x00;
constexpr uint8_t tag_back = 0xFF;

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

uint32_t condition_state(t72_condition c) {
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
constexpr uint32_t word_double_feed_check = 1u << 8;
constexpr uint32_t word_staple_check = 1u << 9;
constexpr uint32_t word_skew_check = 1u << 10;

}  // namespace

bool t72_paper_size(const std::string& name, cv::Size2d& mm) { return paper_size_mm(name, mm); }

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
        unsigned long v = 0;
        t72_condition c;
        auto number = [&](unsigned long max) {
            if (parse_number(kv.second, max, v)) return true;
            error = "bad value '" + kv.second + "' for " + k;
            return false;
        };
        if (k == "serial") {
            o.serial = kv.second;
        } else if (k == "firmware") {
            o.firmware = kv.second;
        } else if (parse_t72_condition(k, c)) {
            if (!number(1000000) || v == 0) {
                error = "bad sheet '" + kv.second + "' for " + k;
                return false;
            }
            o.conditions[int(v)] = c;
        } else if (k == "vid" || k == "pid") {
            if (!number(0xFFFF)) return false;
            (k == "vid" ? o.vendor_id : o.product_id) = uint16_t(v);
        } else if (k == "sheets" || k == "variety" || k == "hold") {
            if (!number(1000000)) return false;
            (k == "sheets" ? o.sheets : k == "variety" ? o.variety : o.hold) = int(v);
        } else if (k == "dpi") {
            if (!number(1200) || v < 50) {
                error = "bad value '" + kv.second + "' for dpi";
                return false;
            }
            o.dpi = int(v);
        } else if (k == "paper") {
            cv::Size2d mm;
            if (!t72_paper_size(kv.second, mm)) {
                error = "unknown paper '" + kv.second + "'";
                return false;
            }
            o.paper = kv.second;
        } else if (k == "width" || k == "height") {
            if (!number(20000)) return false;
            (k == "width" ? o.width : o.height) = int(v);
        } else if (k == "colour" || k == "color") {
            if (!number(1)) return false;
            o.colour = v != 0;
        } else if (k == "quality") {
            if (!number(100) || v == 0) {
                error = "bad value '" + kv.second + "' for quality";
                return false;
            }
            o.quality = int(v);
        } else if (k == "seed") {
            if (!number(0xFFFFFFFFul)) return false;
            o.seed = uint32_t(v);
        } else {
            error = "unknown setting '" + k + "'";
            return false;
        }
    }
    if ((o.width == 0) != (o.height == 0)) {
        error = "width and height go together";
        return false;
    }
    out = o;
    return true;
}

cv::Mat t72_side_image(const t72_options& o, int sheet, int side) {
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

bytes t72_encode_side(const cv::Mat& image, int sheet, int side, int dpi, int quality) {
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
    const bytes trailer = side_trailer(sheet, side, dpi);
    size_t total = jpeg.size() + trailer.size();
    const size_t padding = (block_payload - total % block_payload) % block_payload;
    total += padding;
    bytes out;
    out.reserve(total);
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    out.insert(out.end(), padding, 0);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

bytes t72_interleave(const bytes& front, const bytes& back) {
    const size_t front_blocks = (front.size() + block_payload - 1) / block_payload;
    const size_t back_blocks = (back.size() + block_payload - 1) / block_payload;
    bytes out;
    out.reserve((front_blocks + back_blocks) * block_size);
    auto put = [&](const bytes& side, size_t k, uint8_t tag) {
        const size_t from = k * block_payload;
        const size_t n = std::min<size_t>(block_payload, side.size() - from);
        out.insert(out.end(), side.begin() + std::ptrdiff_t(from),
                   side.begin() + std::ptrdiff_t(from + n));
        out.insert(out.end(), block_payload - n, 0);
        out.push_back(tag);
    };
    for (size_t k = 0; k < std::max(front_blocks, back_blocks); ++k) {
        if (k < front_blocks) put(front, k, tag_front);
        if (k < back_blocks) put(back, k, tag_back);
    }
    return out;
}

t72_device::t72_device(std::string name, const t72_options& o)
    : device(std::move(name)), options_(o) {
    device_descriptor d;
    d.bcdUSB = 0x0200;
    set_device_descriptor(d);
    set_identity(o.vendor_id, o.product_id, "Qarn", "t72 sheet feeder", o.serial);
    set_configurations(
        {one_interface_configuration(0xFF, {make_endpoint(in_ep, transfer_type::bulk),
                                            make_endpoint(out_ep, transfer_type::bulk)})});
    loaded_ = o.sheets;
    unplug_thread_ = std::thread(&t72_device::unplug_thread_main, this);
}

t72_device::~t72_device() {
    {
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        quit_ = true;
    }
    unplug_cv_.notify_all();
    unplug_thread_.join();
}

void t72_device::unplug_thread_main() {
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

void t72_device::on_plugged() {
    device::on_plugged();
    // Fresh power: no scan, no pending image.
    phase_ = phase::idle;
    ready_sheet_ = 0;
    unplug_armed_ = false;
    expect_payload_ = 0;
    silent_ = false;
}

uint32_t t72_device::config_word() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}
uint32_t t72_device::start_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return start_data_;
}
int t72_device::sheets_fed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fed_;
}
int t72_device::pops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pops_;
}
int t72_device::stops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stops_;
}
std::vector<uint32_t> t72_device::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}
void t72_device::set_condition(int sheet, t72_condition c) {
    update([&] { options_.conditions[sheet] = c; });
}
void t72_device::release_hold() {
    update([&] { released_ = true; });
}
void t72_device::load_sheets(int sheets) {
    update([&] { loaded_ = sheets; });
}

std::string t72_device::command(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "condition") {
        t72_condition c;
        unsigned long sheet = 0;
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

void t72_device::push(const void* data, size_t n) {
    push_bulk_in_locked(in_ep, static_cast<const uint8_t*>(data), n);
}

void t72_device::reply(uint32_t command, uint32_t data, uint32_t length) {
    uint8_t block[12];
    put_u32(block, command);
    put_u32(block + 4, data);
    put_u32(block + 8, length);
    push(block, sizeof block);
}

void t72_device::push_text(const std::string& text, uint32_t length) {
    bytes b(length, 0);
    std::memcpy(b.data(), text.data(), std::min<size_t>(length, text.size()));
    push(b.data(), b.size());
}

const bytes& t72_device::sheet_data(int sheet) {
    const int key = options_.variety > 0 ? (sheet - 1) % options_.variety + 1 : sheet;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    if (options_.variety <= 0) cache_.clear();  // one sheet at a time
    // The board scans in colour or grey as the settings word asks.
    t72_options scan = options_;
    if (config_written_) scan.colour = (config_ & word_colour) != 0;
    const bytes front =
        t72_encode_side(t72_side_image(scan, sheet, 0), sheet, 0, scan.dpi, scan.quality);
    const bytes back =
        t72_encode_side(t72_side_image(scan, sheet, 1), sheet, 1, scan.dpi, scan.quality);
    return cache_[key] = t72_interleave(front, back);
}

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

void t72_device::answer_status() {
    if (phase_ == phase::idle) return reply(cmd_get_status, state_none, 0);
    if (phase_ == phase::ending) {
        phase_ = phase::idle;
        return reply(cmd_get_status, state_stopped, 0);
    }
    if (ready_sheet_) {
        return reply(cmd_get_status, state_image_ready, uint32_t(sheet_data(ready_sheet_).size()));
    }
    if (silent_ && !stop_requested_) return reply(cmd_get_status, state_none, 0);
    if (stop_requested_ || to_scan_ == 0 || loaded_ <= 0) {
        phase_ = phase::idle;
        return reply(cmd_get_status, state_stopped, 0);
    }
    const int sheet = next_sheet_;
    if (options_.hold > 0 && sheet >= options_.hold && !released_) {
        if (!held_) held_ = true;
        return reply(cmd_get_status, state_none, 0);
    }
    auto c = options_.conditions.find(sheet);
    // A condition whose detection is switched off goes unnoticed: the sheet feeds as any other.
    if (c != options_.conditions.end() && !detects(c->second)) {
        options_.conditions.erase(c);
        c = options_.conditions.end();
    }
    if (c != options_.conditions.end()) {
        const t72_condition kind = c->second;
        options_.conditions.erase(c);
        switch (kind) {
            case t72_condition::silent:
                silent_ = true;
                return reply(cmd_get_status, state_none, 0);
            case t72_condition::double_feed:
                // Two sheets went through as one: their image follows the report.
                ++next_sheet_;
                --loaded_;
                ++fed_;
                ready_sheet_ = sheet;
                image_served_ = image_queued_ = 0;
                end_after_pop_ = true;
                return reply(cmd_get_status, condition_state(kind), 0);
            case t72_condition::unplug:
                unplug_armed_ = true;
                break;  // the sheet is fed; the device leaves while sending it
            case t72_condition::jam:
                ++next_sheet_;
                --loaded_;
                phase_ = phase::ending;
                return reply(cmd_get_status, condition_state(kind), 0);
            default:
                phase_ = phase::ending;
                return reply(cmd_get_status, condition_state(kind), 0);
        }
    }
    ++next_sheet_;
    --loaded_;
    ++fed_;
    if (to_scan_ != 0xFFFFFFFFu) --to_scan_;
    ++scan_count_;
    ++roller_count_;
    ready_sheet_ = sheet;
    image_served_ = image_queued_ = 0;
    reply(cmd_get_status, state_image_ready, uint32_t(sheet_data(sheet).size()));
}

void t72_device::handle_block(uint32_t command, uint32_t data, uint32_t length) {
    commands_.push_back(command);
    switch (command) {
        case cmd_get_status:
            return answer_status();
        case cmd_get_image: {
            if (!ready_sheet_) return;  // nothing to send: the reads time out
            const bytes& b = sheet_data(ready_sheet_);
            const size_t n = std::min<size_t>(length, b.size());
            image_served_ = 0;
            image_queued_ = n;
            return push(b.data(), n);
        }
        case cmd_pop_image:
            if (ready_sheet_) {
                ++pops_;
                ready_sheet_ = 0;
                unplug_armed_ = false;
                // After a double feed the scan ends once its image is gone.
                if (end_after_pop_ && phase_ == phase::scanning) phase_ = phase::ending;
                end_after_pop_ = false;
            }
            return;
        case cmd_start_scan:
            phase_ = phase::scanning;
            start_data_ = data;
            to_scan_ = (data == 0 || data >= 0xFFFF) ? 0xFFFFFFFFu : data;
            stop_requested_ = false;
            silent_ = false;
            ready_sheet_ = 0;
            end_after_pop_ = false;
            return;
        case cmd_stop_scan:
            ++stops_;
            if (phase_ == phase::scanning) stop_requested_ = true;
            return;
        case cmd_get_fw_version:
            return push_text(options_.firmware, std::min<uint32_t>(data, 256));
        case cmd_get_serial:
            return push_text(options_.serial, std::min<uint32_t>(data, 256));
        case cmd_set_config:
            // A changed colour choice makes the sheets anew.
            if (!config_written_ || ((config_ ^ data) & word_colour)) cache_.clear();
            config_ = data;
            config_written_ = true;
            return;
        case cmd_get_scan_count:
            return reply(command, scan_count_, 0);
        case cmd_get_roller_count:
            return reply(command, roller_count_, 0);
        case cmd_clear_roller_count:
            roller_count_ = 0;
            return;
        case cmd_get_paper_on:
            return reply(command, loaded_ > 0 ? 1 : 0, 0);
        case cmd_send_device_text:
            expect_payload_ = 1;
            return;
        case cmd_set_sleep_time:
            sleep_time_ = data;
            return;
        case cmd_get_sleep_time:
            return reply(command, sleep_time_, 0);
        case cmd_set_device_code:
            device_code_ = data;
            return;
        case cmd_get_device_code:
            return reply(command, device_code_, 0);
        case cmd_get_sleep_state:
            return reply(command, 16, 0);
        default:
            return;  // unknown commands are ignored, as the board does
    }
}

transfer_result t72_device::on_bulk_out(transfer_context&, uint8_t endpoint, const uint8_t* data,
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

transfer_result t72_device::on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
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
