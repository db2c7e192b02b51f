// The t74 family's maintenance commands: firmware upgrade, automatic flat-field correction start,
// distortion values per resolution, filter colour modes, backup and recovery, uploads and the
// single-register commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "families/board_files.h"
#include "families/t74/lumo_scanner_t74.h"
#include "families/t74/t74_internal.h"

namespace qarn {

namespace reg = t74_register;
using t74_detail::name_of;

namespace {

bool int_in(const void* data, const unsigned* length, int& value) {
    if (!data || !length || *length == 0) return false;
    if (*length < sizeof(int)) {
        value = *static_cast<const uint8_t*>(data);  // a one-byte switch
        return true;
    }
    std::memcpy(&value, data, sizeof value);
    return true;
}

bool int_out(void* data, const unsigned* length, int value) {
    if (!data || !length || *length < sizeof(int)) return false;
    std::memcpy(data, &value, sizeof value);
    return true;
}

// The filter colour mode words, in the order the board takes them.
const uint32_t filter_color_words[] = {0x010101, 0x020101, 0x030101, 0x100101,
                                       0x110101, 0x210101, 0x200101};

}  // namespace

// Firmware upgrade.

uint32_t lumo_scanner_t74::upgrade_firmware(const char* path) {
    if (!path || !*path) return SCANNER_ERR_OPEN_FILE_FAILED;
    {
        std::ifstream file(path, std::ios::binary);
        if (!file) return SCANNER_ERR_OPEN_FILE_FAILED;
    }
    // The board's model is the version's characters 2-3 (after the family code): its packages
    // hold a file named "t" and that model, and nothing of another board's reaches this one.
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    if (firmware_version_.size() < 4) {
        driver_log(log_level::error, "Firmware package refused: the board's model is unknown.");
        return SCANNER_ERR_DATA_DAMAGED;
    }
    std::vector<uint8_t> content;
    const uint32_t checked =
        check_firmware_package(path, "T" + firmware_version_.substr(2, 2), content);
    if (checked != 0) return checked;

    std::lock_guard<std::mutex> lock(io_lock_);
    uint32_t r = write_register(reg::UPDATE_LENGTH, uint32_t(content.size()));
    if (r != 0) return r;
    size_t offset = 0;
    while (offset < content.size()) {
        if (!io_) return SCANNER_ERR_NOT_OPEN;
        const size_t piece = std::min<size_t>(content.size() - offset, t74_detail::read_piece);
        int n = int(piece);
        uint64_t moved = 0;
        r = uint32_t(io_->write_bulk(content.data() + offset, &n, &moved));
        if (r != 0) {
            status_ = r;
            return r;
        }
        // A transfer that moves nothing would be sent again for ever.
        if (n <= 0) {
            status_ = SCANNER_ERR_IO;
            return SCANNER_ERR_IO;
        }
        offset += size_t(n);
    }
    qarn::driver_clock& clock = qarn::current_clock();
    clock.sleep_ms(200);
    uint32_t value = 0;
    r = read_register(reg::UPDATE_CHECK, value);
    if (r != 0) return r;
    if (value == 0) return t74_upgrade_failed;
    const uint64_t began = clock.now_ms();
    for (;;) {
        r = read_register(reg::UPDATE_STATE, value);
        if (r != 0) return r;
        switch (value) {
            case 1:
                return t74_upgrade_failed;
            case 2:
                return read_register(reg::UPDATE_RESULT_B, value);
            case 3:
                return read_register(reg::UPDATE_RESULT_A, value);
            case 6:
                return 0;
            default:
                break;
        }
        if (clock.now_ms() - began >= t74_upgrade_limit_ms) {
            // No final state in time: the upgrade did not complete, which is no success.
            driver_log(log_level::error, "Upgrade: no final state within %u s (state %u).",
                       unsigned(t74_upgrade_limit_ms / 1000), unsigned(value));
            status_ = SCANNER_ERR_TIMEOUT;
            return SCANNER_ERR_TIMEOUT;
        }
        clock.sleep_ms(20);
    }
}

// Automatic flat-field correction.

uint32_t lumo_scanner_t74::set_auto_flat(void* data, unsigned* length) {
    int mode = 0;
    uint32_t result = 0;
    if (!int_in(data, length, mode)) {
        result = SCANNER_ERR_INVALID_PARAMETER;
    } else {
        if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
        if (firmware_version_.empty()) {
            result = SCANNER_ERR_NO_DATA;
        } else if (is_usb_thread_running()) {
            result = SCANNER_ERR_DEVICE_BUSY;
        }
    }
    if (result != 0) {
        // The USB thread was not woken: the next scan must not run the correction loop.
        auto_flat_requested_ = 0;
        return result;
    }
    uint32_t value = uint32_t(mode);
    if (firmware_version_.size() > 5 && firmware_version_[5] == 'A') value = mode == 1 ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        const uint32_t r = write_register(reg::SET_AUTO_FLAT, value);
        if (r != 0) {
            auto_flat_requested_ = 0;
            return r;
        }
    }
    usb_event_.trigger();
    qarn::current_clock().sleep_ms(300);
    result = start_result_hook(this, 0);
    driver_log(log_level::info, "set_auto_flat ret: %s", name_of(result));
    return result;
}

// Distortion values.

void lumo_scanner_t74::distortion_registers(uint16_t& read, uint16_t& write) const {
    read = reg::GET_DISTORTION;
    write = reg::SET_DISTORTION;
    if (!features_.log_export) return;
    if (resolution_ <= 200) {
        read = reg::GET_DISTORTION_200;
        write = reg::SET_DISTORTION_200;
    } else if (resolution_ <= 300) {
        read = reg::GET_DISTORTION_300;
        write = reg::SET_DISTORTION_300;
    } else if (resolution_ <= 600) {
        read = reg::GET_DISTORTION_600;
        write = reg::SET_DISTORTION_600;
    }
}

uint32_t lumo_scanner_t74::set_distortion_value(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(float)) return SCANNER_ERR_INVALID_PARAMETER;
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    uint16_t read = 0, write = 0;
    distortion_registers(read, write);
    const uint32_t bits = t74_detail::float_bits(value);
    driver_log(log_level::info, "Set distortion: %.4f, int value:%d, dpi: %d", double(value),
               int(bits), int(resolution_));
    return locked_write(write, bits);
}

uint32_t lumo_scanner_t74::get_distortion_value(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(float)) return SCANNER_ERR_INVALID_PARAMETER;
    uint16_t read = 0, write = 0;
    distortion_registers(read, write);
    uint32_t bits = 0;
    const uint32_t r = locked_read(read, bits);
    if (r == 0) {
        const float value = t74_detail::bits_float(bits);
        std::memcpy(data, &value, sizeof value);
    }
    return r;
}

// Board maintenance.

uint32_t lumo_scanner_t74::recovery() {
    if (!features_.backup_restore) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return locked_write(reg::BACKUP_RECOVERY, 2);
}

uint32_t lumo_scanner_t74::backup() {
    if (!features_.backup_restore) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return locked_write(reg::BACKUP_RECOVERY, 1);
}

uint32_t lumo_scanner_t74::upload_file(const char* local_path, const char*) {
    if (!local_path || !*local_path) return SCANNER_ERR_NO_DATA;
    const std::string path = local_path;
    std::ifstream file(path, std::ios::binary);
    if (!file) return SCANNER_ERR_OPEN_FILE_FAILED;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return SCANNER_ERR_OPEN_FILE_FAILED;
    const size_t cut = path.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    return Write_control_device_files("/usr/local/veyro/" + name, content);
}

uint32_t lumo_scanner_t74::set_filter_color_mode(int on) {
    std::lock_guard<std::mutex> lock(io_lock_);
    for (uint32_t word : filter_color_words) {
        const uint32_t r = write_register(reg::SET_FILTER_COLOR_MODE, on ? word : word - 1);
        if (r != 0) {
            driver_log(log_level::error, "SR_SET_FILTER_COLOR_MODE failed. ret is %s", name_of(r));
            return r;
        }
    }
    return 0;
}

uint32_t lumo_scanner_t74::send_device_table(void* data, unsigned* length) {
    if (!data || !length || *length % 4 != 0) return SCANNER_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(io_lock_);
    write_register(reg::SET_TABLE, 3);  // a failure stays the last status; the words still go
    return write_bytes(data, *length);
}

uint32_t lumo_scanner_t74::send_command_62(void*, unsigned*) {
    return locked_write(reg::COMMAND_62, 0);
}

uint32_t lumo_scanner_t74::set_device_value_39(void* data, unsigned* length) {
    int value = 0;
    if (!int_in(data, length, value)) return SCANNER_ERR_INVALID_PARAMETER;
    return locked_write(reg::SET_VALUE_39, uint32_t(value));
}

uint32_t lumo_scanner_t74::get_device_value_40(void* data, unsigned* length) {
    if (!int_out(data, length, 0)) return SCANNER_ERR_INVALID_PARAMETER;
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_VALUE_40, value);
    if (r == 0) int_out(data, length, int(value));
    return r;
}

uint32_t lumo_scanner_t74::set_device_value_124(void* data, unsigned* length) {
    int value = 0;
    if (!int_in(data, length, value)) return SCANNER_ERR_INVALID_PARAMETER;
    return locked_write(reg::SET_VALUE_124, uint32_t(value));
}

uint32_t lumo_scanner_t74::get_device_value_126(void* data, unsigned* length) {
    if (!int_out(data, length, -1)) return SCANNER_ERR_INVALID_PARAMETER;
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_VALUE_126, value);
    if (r == 0) int_out(data, length, int(value));
    return r;
}

std::string lumo_scanner_t74::get_device_text_123() {
    std::lock_guard<std::mutex> lock(io_lock_);
    uint32_t length = 0;
    if (read_register(reg::GET_TEXT_123_LENGTH, length) != 0) length = 0;
    if (length > t74_max_text_bytes) {
        driver_log(log_level::error, "Device announced a text of %u bytes: refused.",
                   unsigned(length));
        return std::string();
    }
    if (write_register(reg::SET_TEXT_123_LENGTH, length) != 0 || length == 0) return std::string();
    std::string text(length, '\0');
    if (read_bytes(&text[0], length) != 0) return std::string();
    return text;
}

}  // namespace qarn
