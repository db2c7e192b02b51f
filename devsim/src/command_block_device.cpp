// The shared part of the simulated command-block sheet feeders.
#include "usbsim/command_block_device.h"

#include <algorithm>
#include <cstring>
#include <opencv2/core.hpp>

#include "usbsim/scanned_sheet.h"

namespace qarn::usbsim {

uint32_t get_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_le32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

int parse_feeder_setting(const std::string& k, const std::string& text,
                         const feeder_setting_targets& to, std::string& error) {
    const int late = parse_late_reads_setting(k, text, to.late, error);
    if (late != 0) return late;
    unsigned long v = 0;
    auto number = [&](unsigned long max) {
        if (parse_number(text, max, v)) return true;
        error = "bad value '" + text + "' for " + k;
        return false;
    };
    if (k == "serial") {
        to.serial = text;
    } else if (k == "vid" || k == "pid") {
        if (!number(0xFFFF)) return -1;
        (k == "vid" ? to.vendor_id : to.product_id) = uint16_t(v);
    } else if (k == "sheets" || k == "variety" || k == "hold") {
        if (!number(1000000)) return -1;
        (k == "sheets" ? to.sheets : k == "variety" ? to.variety : to.hold) = int(v);
    } else if (k == "dpi") {
        if (!number(1200) || v < 50) {
            error = "bad value '" + text + "' for dpi";
            return -1;
        }
        to.dpi = int(v);
    } else if (k == "paper") {
        cv::Size2d mm;
        if (!paper_size_mm(text, mm)) {
            error = "unknown paper '" + text + "'";
            return -1;
        }
        to.paper = text;
    } else if (k == "width" || k == "height") {
        if (!number(20000)) return -1;
        (k == "width" ? to.width : to.height) = int(v);
    } else if (k == "colour" || k == "color") {
        if (!number(1)) return -1;
        to.colour = v != 0;
    } else if (k == "quality") {
        if (!number(100) || v == 0) {
            error = "bad value '" + text + "' for quality";
            return -1;
        }
        to.quality = int(v);
    } else if (k == "seed" || k == "rollers") {
        if (!number(0xFFFFFFFFul)) return -1;
        (k == "seed" ? to.seed : to.rollers) = uint32_t(v);
    } else {
        return 0;
    }
    return 1;
}

command_block_device::command_block_device(std::string name, uint16_t vendor_id,
                                           uint16_t product_id, const std::string& product,
                                           const std::string& serial, int sheets, int hold,
                                           uint32_t rollers)
    : device(std::move(name)), loaded_(sheets), hold_(hold), roller_count_(rollers) {
    device_descriptor d;
    d.bcdUSB = 0x0200;
    set_device_descriptor(d);
    set_identity(vendor_id, product_id, "Qarn", product, serial);
    set_configurations(
        {one_interface_configuration(0xFF, {make_endpoint(in_ep, transfer_type::bulk),
                                            make_endpoint(out_ep, transfer_type::bulk)})});
    unplug_thread_ = std::thread(&command_block_device::unplug_thread_main, this);
}

command_block_device::~command_block_device() {
    {
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        quit_ = true;
    }
    unplug_cv_.notify_all();
    unplug_thread_.join();
}

void command_block_device::unplug_thread_main() {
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

void command_block_device::on_plugged() {
    device::on_plugged();
    // Fresh power: no scan, no pending image.
    phase_ = phase::idle;
    ready_sheet_ = 0;
    unplug_armed_ = false;
    payload_expected_ = false;
    silent_ = false;
    in_held_until_ = {};
}

uint32_t command_block_device::config_word() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}
uint32_t command_block_device::start_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return start_data_;
}
int command_block_device::sheets_fed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fed_;
}
int command_block_device::pops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pops_;
}
int command_block_device::stops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stops_;
}
std::vector<uint32_t> command_block_device::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}
void command_block_device::release_hold() {
    update([&] { released_ = true; });
}
void command_block_device::load_sheets(int sheets) {
    update([&] { loaded_ = sheets; });
}

std::string command_block_device::command(const std::vector<std::string>& args) {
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

void command_block_device::push(const void* data, size_t n) {
    push_bulk_in_locked(in_ep, static_cast<const uint8_t*>(data), n);
}

void command_block_device::reply(uint32_t command, uint32_t data, uint32_t length) {
    uint8_t block[12];
    put_le32(block, command);
    put_le32(block + 4, data);
    put_le32(block + 8, length);
    push(block, sizeof block);
}

void command_block_device::push_text(const std::string& text, uint32_t length) {
    bytes b(length, 0);
    std::memcpy(b.data(), text.data(), std::min<size_t>(length, text.size()));
    push(b.data(), b.size());
}

void command_block_device::begin_scan(uint32_t data) {
    phase_ = phase::scanning;
    start_data_ = data;
    to_scan_ = (data == 0 || data >= 0xFFFF) ? 0xFFFFFFFFu : data;
    stop_requested_ = false;
    silent_ = false;
    ready_sheet_ = 0;
}

void command_block_device::request_stop() {
    ++stops_;
    if (phase_ == phase::scanning) stop_requested_ = true;
}

void command_block_device::feed_sheet(int sheet, bool counted) {
    ++next_sheet_;
    --loaded_;
    ++fed_;
    if (counted) {
        if (to_scan_ != 0xFFFFFFFFu) --to_scan_;
        ++scan_count_;
        ++roller_count_;
    }
    ready_sheet_ = sheet;
    image_served_ = image_queued_ = 0;
    // The state answer that announces the sheet is the next thing on bulk-IN.
    if (sheet == late_.status_sheet) {
        late_.status_sheet = 0;
        hold_reads_locked(in_ep, late_);
    }
}

void command_block_device::serve_image(const bytes& image, uint32_t asked) {
    const size_t n = std::min<size_t>(asked, image.size());
    image_served_ = 0;
    image_queued_ = n;
    push(image.data(), n);
    if (ready_sheet_ && ready_sheet_ == late_.image_sheet) {
        late_.image_sheet = 0;
        hold_reads_locked(in_ep, late_);
    }
}

bool command_block_device::pop_ready_sheet() {
    if (!ready_sheet_) return false;
    ++pops_;
    ready_sheet_ = 0;
    unplug_armed_ = false;
    image_served_ = image_queued_ = 0;
    return true;
}

void command_block_device::request_unplug() {
    {
        std::lock_guard<std::mutex> lock(unplug_mutex_);
        unplug_requested_ = true;
    }
    unplug_cv_.notify_all();
}

void command_block_device::answer_late(unsigned ms) {
    in_held_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

void command_block_device::expect_payload(uint32_t command) {
    payload_expected_ = true;
    payload_command_ = command;
}

void command_block_device::on_payload(uint32_t, const uint8_t*, size_t) {}

bool command_block_device::handle_shared_block(uint32_t command, uint32_t data, uint32_t,
                                               const std::string& firmware,
                                               const std::string& serial) {
    switch (command) {
        case cb::stop_scan:
            request_stop();
            return true;
        case cb::get_fw_version:
            push_text(firmware, std::min<uint32_t>(data, 256));
            return true;
        case cb::get_serial:
            push_text(serial, std::min<uint32_t>(data, 256));
            return true;
        case cb::get_scan_count:
            reply(command, scan_count_, 0);
            return true;
        case cb::get_roller_count:
            reply(command, roller_count_, 0);
            return true;
        case cb::clear_roller_count:
            roller_count_ = 0;
            return true;
        case cb::get_paper_on:
            reply(command, loaded_ > 0 ? 1 : 0, 0);
            return true;
        case cb::send_device_text:
            expect_payload(command);  // the text: taken and dropped
            return true;
        case cb::set_sleep_time:
            sleep_time_ = data;
            return true;
        case cb::get_sleep_time:
            reply(command, sleep_time_, 0);
            return true;
        case cb::set_device_code:
            device_code_ = data;
            return true;
        case cb::get_device_code:
            reply(command, device_code_, 0);
            return true;
        case cb::get_sleep_state:
            reply(command, 16, 0);  // awake
            return true;
        default:
            return false;
    }
}

transfer_result command_block_device::on_bulk_out(transfer_context&, uint8_t endpoint,
                                                  const uint8_t* data, size_t length) {
    if (endpoint != out_ep) return {error_not_found, 0};
    if (payload_expected_) {
        payload_expected_ = false;
        on_payload(payload_command_, data, length);
        return {success, length};
    }
    if (length != 12) return {success, length};  // not a block: ignored
    const uint32_t command = get_le32(data);
    commands_.push_back(command);
    handle_block(command, get_le32(data + 4), get_le32(data + 8));
    return {success, length};
}

transfer_result command_block_device::on_bulk_in(transfer_context& ctx, uint8_t endpoint,
                                                 size_t length, bytes& out) {
    // A busy board answers late: until then a read gets nothing, and one that gives up first
    // takes nothing away.
    const auto now = std::chrono::steady_clock::now();
    if (now < in_held_until_) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(in_held_until_ - now).count();
        if (!ctx.sleep_ms(unsigned(left))) return {ctx.abort_status(), 0};
    }
    if (unplug_armed_ && ready_sheet_ && image_queued_) {
        const uint64_t half = image_queued_ / 2;
        if (image_served_ >= half) {
            request_unplug();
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
