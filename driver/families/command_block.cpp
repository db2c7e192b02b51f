// The command-block exchanges and the shared device-information operations.
#include "families/command_block.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "api/usb/usb_io.h"
#include "api/util/driver_log.h"
#include "families/bulk_in_pipe.h"

namespace qarn {

command_block_scanner::command_block_scanner(uint32_t family_code, const char* name, usb_io* io,
                                             uint32_t model_code)
    : lumo_scanner(family_code, name, io, model_code) {}

uint32_t command_block_scanner::write_block(usbcb& block) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    if (settles_in_pipe_ && in_pipe_unsettled_) settle_in_pipe();
    int length = int(sizeof block);
    const uint32_t r = uint32_t(io_->write_bulk(&block, &length));
    // A block whose write failed may still have reached the device, which answers it then.
    if (r != 0 && settles_in_pipe_) in_pipe_unsettled_ = answer_on_its_way_ = true;
    return r;
}

uint32_t command_block_scanner::read_block(usbcb& block) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    int length = int(sizeof block);
    const uint32_t r = read_in(&block, length);
    if (r == 0 && length != int(sizeof block)) {
        // Part of a block: the pipe is out of step with the exchanges.
        if (settles_in_pipe_) in_pipe_unsettled_ = true;
        return SCANNER_ERR_IO;
    }
    return r;
}

uint32_t command_block_scanner::read_in(void* data, int& length) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    if (!settles_in_pipe_) return uint32_t(io_->read_bulk(data, &length));
    const uint32_t r = read_bulk_waiting(*io_, data, length);
    if (r != 0) in_pipe_unsettled_ = answer_on_its_way_ = true;
    return r;
}

uint32_t command_block_scanner::poll_block(usbcb& block) {
    const bool after_failure = answer_on_its_way_;
    uint32_t r = write_block(block);
    if (r == 0) r = read_block(block);
    if (r != 0 || !after_failure) return r;
    answer_on_its_way_ = false;
    // A device text follows its state answer: it is the board's, not a late answer.
    if (block.u32_Data == usbcb_state::PROGRESS_TEXT || block.u32_Data == usbcb_state::FINAL_TEXT)
        return 0;
    // The board answers each block in turn, and this poll is the last block it was sent: when
    // bytes follow the answer read, that one came late, and this poll's answer is the last
    // block on the pipe. The answer read is kept when nothing follows it (a status event, a
    // jam or an open cover, is told once).
    uint8_t last[sizeof(usbcb)];
    std::memcpy(last, &block, sizeof last);
    const uint64_t behind =
        io_ ? drop_waiting_bulk_in(*io_, uint64_t(usbcb_max_image_bytes), last, sizeof last) : 0;
    if (behind == 0) return 0;
    std::memcpy(&block, last, sizeof block);
    driver_log(log_level::warning,
               "The status answer read after a failed transfer was a late one (%llu byte(s) "
               "behind it): the last block on the pipe is the answer.",
               static_cast<unsigned long long>(behind));
    return 0;
}

void command_block_scanner::end_previous_scan(bool (*announces_image)(const usbcb& answer)) {
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb stop{usbcb_command::STOP_SCAN, 0, 0};
        if (write_block(stop) != 0) return;
    }
    // A stopped board announces what it holds, then answers "stopped" or nothing.
    constexpr int quiet_answers = 3, poll_limit = 1000;
    int images = 0, quiet = 0;
    for (int polls = 0; polls < poll_limit && quiet < quiet_answers; ++polls) {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{usbcb_command::GET_STATUS, 0, 0};
        if (poll_block(block) != 0) break;
        if (!announces_image(block)) {
            ++quiet;
            continue;
        }
        quiet = 0;
        usbcb pop{usbcb_command::POP_IMAGE, 0, 0};
        if (write_block(pop) != 0) break;
        ++images;
    }
    if (images)
        log_sheets_not_delivered(
            "A previous connection's scan was still running: stopped. The sheets it scanned and "
            "did not read are lost",
            images);
}

void command_block_scanner::settle_in_pipe() {
    in_pipe_unsettled_ = false;
    settled_bytes_ = io_ ? drop_waiting_bulk_in(*io_, uint64_t(usbcb_max_image_bytes)) : 0;
}

uint32_t command_block_scanner::write_bytes(const void* data, uint32_t length) {
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    if (length > uint32_t(INT32_MAX)) return SCANNER_ERR_INVALID_PARAMETER;
    int n = int(length);
    return uint32_t(io_->write_bulk(const_cast<void*>(data), &n));
}

uint32_t command_block_scanner::read_bytes(void* data, uint32_t length, uint32_t* got) {
    if (got) *got = 0;
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    auto* p = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    while (done < length) {
        int piece = int(std::min(length - done, usbcb_read_piece));
        const uint32_t r = read_in(p + done, piece);
        if (r != 0) return r;
        if (piece <= 0) return SCANNER_ERR_IO;
        done += uint32_t(piece);
        if (got) *got = done;
    }
    return 0;
}

uint32_t command_block_scanner::read_text(uint32_t length, std::string& text, bool cut) {
    text.clear();
    if (length > usbcb_max_text_bytes) {
        driver_log(log_level::error, "Device text of %u bytes refused (limit %u).",
                   unsigned(length), unsigned(usbcb_max_text_bytes));
        return usbcb_length_refused;
    }
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    std::vector<char> buffer(size_t(length) + 1, 0);
    uint32_t got = 0;
    // A text may come shorter than asked: what arrived is the text.
    while (got < length) {
        int piece = int(std::min(length - got, usbcb_read_piece));
        const int asked = piece;
        const uint32_t r = read_in(buffer.data() + got, piece);
        if (r != 0) return r;
        if (piece <= 0) break;
        got += uint32_t(piece);
        if (piece < asked) break;
    }
    text.assign(buffer.data(), got);
    if (cut) text = std::string(text.c_str());
    return 0;
}

void command_block_scanner::set_timeout(uint32_t ms) {
    if (io_) io_->set_timeout(ms);
}

uint32_t command_block_scanner::exchange(usbcb& block, bool reply, bool record) {
    std::lock_guard<std::mutex> lock(io_lock_);
    const uint32_t r = write_block(block);
    if (r != 0) {
        if (record) status_ = r;
        return r;
    }
    return reply ? read_block(block) : 0;
}

uint32_t command_block_scanner::read_counter(uint32_t command, int& out) {
    usbcb block{command, 0, 0};
    const uint32_t r = exchange(block, true, false);
    if (r == 0) out = int(block.u32_Data);
    return r;
}

std::string command_block_scanner::read_info_text(uint32_t command, uint32_t length, bool cut) {
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{command, length, 0};
    const uint32_t r = write_block(block);
    if (r != 0) {
        status_ = r;
        return std::string();
    }
    std::string text;
    if (read_text(length, text, cut) != 0) return std::string();
    return text;
}

uint32_t command_block_scanner::read_device_text(uint32_t length, std::string& text) {
    std::lock_guard<std::mutex> lock(io_lock_);
    return read_text(length, text, false);
}

image_process_params command_block_scanner::start_record(const char* one_sheet_log) {
    image_process_params record;
    std::memset(&record, 0, sizeof record);
    record.contrast = float(contrast_);
    record.brightness = float(brightness_);
    const uint32_t direction = settings_word::get(image_prc_param_, settings_word::direction);
    record.imageRotateDegree = direction <= 3 ? float(direction) : 0.0f;
    if (test_one_paper_) {
        driver_log(log_level::info, "%s", one_sheet_log);
        record.scannum = 1;
    } else {
        record.scannum = uint16_t(scan_count_ & 0xFFFF);
    }
    return record;
}

std::string command_block_scanner::get_ip_address() { return std::string(); }

uint32_t command_block_scanner::get_button_count(int& count) {
    auto it = schema_global_.find("button_count");
    const nlohmann::json v = it != schema_global_.end() ? *it : nlohmann::json();
    if (v.is_boolean())
        count = v.get<bool>() ? 1 : 0;
    else if (v.is_number_float())
        count = int(v.get<double>());
    else
        count = v.get<int>();  // another type raises the JSON library's type error
    return 0;
}

uint32_t command_block_scanner::set_device_code(const std::string& code) {
    usbcb block{usbcb_command::SET_DEVICE_CODE, uint32_t(std::strtoul(code.c_str(), nullptr, 0)),
                0};
    return exchange(block, false, false);
}

std::string command_block_scanner::get_device_type() {
    // A schema without a text device_type raises the JSON library's type error (302).
    auto it = schema_global_.find("device_type");
    return (it != schema_global_.end() ? *it : nlohmann::json()).get<std::string>();
}

std::string command_block_scanner::get_born_date() { return serial_to_production_date(); }

std::string command_block_scanner::get_batch_number() { return "P1"; }

uint32_t command_block_scanner::send_device_text(const void* data, unsigned* length) {
    const uint32_t size = length ? *length : 0;
    if (size && !data) return SCANNER_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{usbcb_command::SEND_DEVICE_TEXT, 0, 14};
    uint32_t r = write_block(block);
    if (r == 0) r = write_bytes(data, size);
    return r;
}

uint32_t command_block_scanner::start_one_paper_test() {
    test_one_paper_ = true;
    return start();
}

uint32_t command_block_scanner::clear_roller_count() {
    usbcb block{usbcb_command::CLEAR_ROLLER_COUNT, 0, 4};
    return exchange(block, false, true);
}

uint32_t command_block_scanner::get_scan_count(int& count) {
    return read_counter(usbcb_command::GET_SCAN_COUNT, count);
}

uint32_t command_block_scanner::get_roller_count(int& count) {
    return read_counter(usbcb_command::GET_ROLLER_COUNT, count);
}

uint32_t command_block_scanner::board_file_read(const std::string& path,
                                                std::vector<uint8_t>& content) {
    content.clear();
    if (path.size() > usbcb_max_text_bytes) return SCANNER_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{usbcb_command::SET_FILE_PATH, 0, uint32_t(path.size())};
    uint32_t r = write_block(block);
    if (r == 0) r = write_bytes(path.data(), uint32_t(path.size()));
    if (r != 0) return r;
    block = {usbcb_command::GET_FILE_LENGTH, 0, uint32_t(path.size())};
    r = write_block(block);
    if (r == 0) r = read_block(block);
    if (r != 0) return r;
    const uint32_t size = block.u32_Length;
    if (size > usbcb_max_file_bytes) {
        driver_log(log_level::error, "Board file '%s' of %u bytes refused (limit %u).",
                   path.c_str(), unsigned(size), unsigned(usbcb_max_file_bytes));
        return usbcb_length_refused;
    }
    block.u32_Command = usbcb_command::GET_FILE;
    r = write_block(block);
    if (r != 0) return r;
    content.resize(size);
    r = read_bytes(content.data(), size);
    if (r != 0) content.clear();
    return r;
}

uint32_t command_block_scanner::board_file_write(const std::string& path,
                                                 const std::vector<uint8_t>& content) {
    if (path.size() > usbcb_max_text_bytes || content.size() > 0xFFFFFFFFull)
        return SCANNER_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{usbcb_command::SET_FILE_PATH, 0, uint32_t(path.size())};
    uint32_t r = write_block(block);
    if (r == 0) r = write_bytes(path.data(), uint32_t(path.size()));
    if (r != 0) return r;
    block = {usbcb_command::PUT_FILE, 0, uint32_t(content.size())};
    r = write_block(block);
    if (r != 0) return r;
    return write_bytes(content.data(), uint32_t(content.size()));
}

uint32_t command_block_scanner::read_sysinfo(std::string& json) {
    json.clear();
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{usbcb_command::GET_SYSINFO_LENGTH, 0, 0};
    uint32_t r = write_block(block);
    if (r == 0) r = read_block(block);
    if (r != 0) return r;
    const uint32_t size = block.u32_Length;
    if (size > usbcb_max_sysinfo_bytes) {
        driver_log(log_level::error, "System information of %u bytes refused (limit %u).",
                   unsigned(size), unsigned(usbcb_max_sysinfo_bytes));
        return usbcb_length_refused;
    }
    block = {usbcb_command::GET_SYSINFO, 0, 0};
    r = write_block(block);
    if (r != 0) return r;
    std::vector<char> buffer(size);
    r = read_bytes(buffer.data(), size);
    if (r == 0) json.assign(buffer.data(), buffer.size());
    return r;
}

uint32_t command_block_scanner::read_device_log(std::vector<uint8_t>& log) {
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{usbcb_command::GET_DEVICE_LOG, 0, 0};
    uint32_t r = write_block(block);
    if (r == 0) r = read_block(block);
    if (r != 0) {
        status_ = r;
        return r;
    }
    const uint32_t size = block.u32_Length;
    if (size == 0) return SCANNER_ERR_NO_DATA;
    if (size > usbcb_max_file_bytes) return usbcb_length_refused;
    log.resize(size);
    r = read_bytes(log.data(), size);
    if (r != 0) return r;
    log.push_back('\n');
    return 0;
}

}  // namespace qarn
