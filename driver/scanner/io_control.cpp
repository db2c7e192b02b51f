// The scanner's io-control dispatcher: device information, counters, calibration commands,
// image format services and a few settings by code 0x0C0DE1xx. Every code that writes into the
// caller's buffer checks the caller's length first (258 with the size needed) and answers a
// missing buffer with 256.
#include "scanner/io_control.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/util/debug_settings.h"
#include "api/util/driver_utils.h"
#include "api/util/option_texts.h"
#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"
#include "scanner/options/scanner_option_set.h"
#include "scanner/scanner_texts.h"

namespace {

std::atomic<image_conversion_fn> g_conversion{nullptr};

constexpr uint32_t k_gamma_bytes = 1312;
constexpr uint32_t k_path_bytes = 260;

// An output of `size` bytes: the caller's length must be given and hold it, and the buffer too.
uint32_t check_out(const void* data, unsigned* length, unsigned size) {
    if (!length) return SCANNER_ERR_INVALID_PARAMETER;
    if (*length < size) {
        *length = size;
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    return data ? 0 : SCANNER_ERR_INVALID_PARAMETER;
}

// Text answers: 258 with the size when the text and its terminator do not fit.
uint32_t copy_text_rule(const std::string& text, void* data, unsigned* length) {
    if (!length) return SCANNER_ERR_INVALID_PARAMETER;
    const uint64_t needed = uint64_t(text.size()) + 1;
    if (*length < needed) {
        *length = unsigned(needed);
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    if (!data) return SCANNER_ERR_INVALID_PARAMETER;
    std::memcpy(data, text.c_str(), needed);
    return 0;
}

uint32_t write_i32(int32_t value, void* data, unsigned* length) {
    const uint32_t ret = check_out(data, length, sizeof value);
    if (ret == 0) std::memcpy(data, &value, sizeof value);
    return ret;
}

// A text the caller passes in, at most `limit` bytes up to its terminator (the length, when
// given, bounds it further).
std::string text_in(const void* data, const unsigned* length, size_t limit = k_path_bytes) {
    if (!data) return std::string();
    if (length && *length > 0) limit = std::min<size_t>(limit, *length);
    const char* p = static_cast<const char*>(data);
    return std::string(p, strnlen(p, limit));
}

bool is_t81_model(uint32_t model) { return model == PID_T81_A || model == PID_T81_B; }

// The option set's handler of one option, applied to a value.
uint32_t call_setting_handler(scanner_options* options, const char* name, void* data,
                              unsigned* length) {
    auto* set = dynamic_cast<scanner_option_set*>(options);
    if (!set || !set->has_handler(name)) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return set->setting_dispatch(option_ref(name), data, length);
}

}  // namespace

image_conversion_fn set_image_conversion(image_conversion_fn conversion) {
    return g_conversion.exchange(conversion);
}

uint32_t lumo_scanner::device_io_control(unsigned code, void* data, unsigned* length) {
    auto byte_in = [&](uint8_t& out) {
        if (!data) return false;
        out = *static_cast<const uint8_t*>(data);
        return true;
    };
    auto i32_in = [&](int32_t& out) {
        if (!data) return false;
        std::memcpy(&out, data, sizeof out);
        return true;
    };
    uint8_t b = 0;
    int32_t v = 0;

    switch (code) {
        case 0x0C0DE111:
            return start_one_paper_test();
        case 0x0C0DE113: {
            auto* set = dynamic_cast<scanner_option_set*>(options_.get());
            if (!set || !set->has_handler("restore")) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
            unsigned n = length ? *length : 0;
            const uint32_t ret = set->setting_dispatch(option_ref("restore"), data, &n);
            if (length) *length = n;
            return ret == 0 ? uint32_t(SCANNER_ERR_CONFIGURATION_CHANGED) : ret;
        }
        case 0x0C0DE114: {
            if (!length) return SCANNER_ERR_INVALID_PARAMETER;
            auto* set = dynamic_cast<scanner_option_set*>(options_.get());
            const std::vector<std::string> none;
            const std::vector<std::string>& names = set ? set->option_names() : none;
            if (*length == 0) {
                *length = unsigned(names.size());
                return 0;
            }
            const unsigned n = *length;
            if (n > names.size()) return SCANNER_ERR_OUT_OF_RANGE;
            if (!data || !set) return SCANNER_ERR_DATA_DAMAGED;
            const nlohmann::json& doc = set->document();
            auto it = doc.find(names[n - 1]);
            if (it == doc.end()) return SCANNER_ERR_DATA_DAMAGED;
            // The caller's buffer holds at least one value of the option's size.
            const size_t size = it->value("size", size_t(4));
            return option_default_value(*it, data, size) ? 0 : SCANNER_ERR_DATA_DAMAGED;
        }
        case 0x0C0DE115: {
            if (!data) {
                if (!length) return SCANNER_ERR_INVALID_PARAMETER;
                *length = 24;
                return SCANNER_ERR_INSUFFICIENT_MEMORY;
            }
            const std::string& ext = final_format_ext_;
            int32_t format = 2;
            if (ext == ".jpg")
                format = 13;
            else if (ext == ".png")
                format = 7;
            else if (ext == ".gif")
                format = 100;
            else if (ext == ".tiff")
                format = 0;
            return write_i32(format, data, length);
        }
        case 0x0C0DE116:
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            return set_final_image_format(&v);
        case 0x0C0DE117:
            return write_i32(0, data, length);
        case 0x0C0DE119:
            set_auto_color(true);
            return 0;
        case 0x0C0DE11A:
            return clear_roller_count();
        case 0x0C0DE11B:
            return clear_scan_count();
        case 0x0C0DE11D: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            bool on = false;
            const uint32_t r = get_paper_on(on);
            if (r == 0) write_i32(on ? 1 : 0, data, length);
            return r;
        }
        case 0x0C0DE11E: {
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            if (v == 9) return sleep_level_action_9(data, length);
            if (v == 10) {
                int32_t ten = 10;
                unsigned n = sizeof ten;
                return sleep_level_action_10(&ten, &n);
            }
            static const int32_t seconds[] = {0, 300, 600, 1200, 1800, 3600, 7200, 14400};
            int32_t s = -1;
            if (v == 0)
                s = (is_t81_model(model_code_) || is_t86_model(model_code_)) ? 0x7FFFFFFF : -1;
            else if (v >= 1 && v <= 7)
                s = seconds[v];
            return set_sleep_time(s);
        }
        case 0x0C0DE11F: {
            const uint32_t ret = check_out(data, length, 8);
            if (ret != 0) return ret;
            int seconds = 0;
            const uint32_t r = get_sleep_time(seconds);
            if (r == 0) std::memcpy(data, &seconds, sizeof(int32_t));
            return r;
        }
        case 0x0C0DE120: {
            const uint32_t ret = check_out(data, length, k_gamma_bytes);
            if (ret != 0) return ret;
            const option_settings* live = live_option_settings();
            const std::vector<uint8_t>& table = live ? live->custom_gamma_table : gamma_table_;
            std::memcpy(data, table.data(), std::min<size_t>(table.size(), k_gamma_bytes));
            *length = k_gamma_bytes;
            return 0;
        }
        case 0x0C0DE121:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            if (length && *length < k_gamma_bytes) {
                *length = k_gamma_bytes;
                return SCANNER_ERR_INSUFFICIENT_MEMORY;
            }
            gamma_table_.assign(static_cast<const uint8_t*>(data),
                                static_cast<const uint8_t*>(data) + k_gamma_bytes);
            if (option_settings* live = live_option_settings())
                live->custom_gamma_table = gamma_table_;
            return 0;
        case 0x0C0DE122:
            return 0;
        case 0x0C0DE123: {
            if (!data || !length) return SCANNER_ERR_INVALID_PARAMETER;
            const std::string text = text_in(data, nullptr, 256);
            uint32_t width = 297, height = 420;
            int32_t paper = 0;
            if (option_text_to_code("paper", text, &paper)) {
                const paper_size_table table = paper_size_table_create(int32_t(model_code_));
                auto it = table.sizes.find(uint16_t(paper));
                if (it != table.sizes.end()) {
                    width = it->second.width;
                    height = it->second.height;
                }
            }
            *length = (height << 16) | (width & 0xFFFF);
            return 0;
        }
        case 0x0C0DE124:
            if (!length) return SCANNER_ERR_INVALID_PARAMETER;
            *length = unsigned(final_images_.count());
            return (is_image_thread_idle() && !is_usb_thread_running())
                       ? uint32_t(SCANNER_ERR_NO_DATA)
                       : 0u;
        case 0x0C0DE125: {
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            const image_conversion_fn convert = g_conversion.load();
            if (!convert) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
            return convert(data, length, threshold_);
        }
        case 0x0C0DE126:
            free_conversion_buffer(data);
            return 0;
        case 0x0C0DE127: {
            if (!length || *length != 0) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            // By contract the buffer holds a path of the platform's length.
            static_cast<char*>(data)[0] = '\0';
            std::string path;
            const uint32_t ret = get_device_log(path);
            if (ret != 0) return ret;
            if (path.size() + 1 > k_path_bytes) {
                *length = unsigned(path.size() + 1);
                return SCANNER_ERR_INSUFFICIENT_MEMORY;
            }
            std::memcpy(data, path.c_str(), path.size() + 1);
            return 0;
        }
        case 0x0C0DE12B: {
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            const std::string path = text_in(data, length, 4096);
            return upgrade_firmware(path.c_str());
        }
        case 0x0C0DE12C: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            int count = 0;
            const uint32_t r = get_scan_count(count);
            if (r == 0) write_i32(count, data, length);
            return r;
        }
        case 0x0C0DE12D:
            return send_command_62(data, length);
        case 0x0C0DE12E: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            int count = 0;
            const uint32_t r = get_roller_count(count);
            if (r == 0) write_i32(count, data, length);
            return r;
        }
        case 0x0C0DE12F:
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            return set_feed_mode(v);
        case 0x0C0DE130:
        case 0x0C0DE133:
        case 0x0C0DE146: {
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            bool on = b != 0;
            const uint32_t r = code == 0x0C0DE130   ? on_skew_check_changed(on)
                               : code == 0x0C0DE133 ? on_ultrasonic_check_changed(on)
                                                    : on_photo_mode_changed(on);
            *static_cast<uint8_t*>(data) = on ? 1 : 0;
            return r;
        }
        case 0x0C0DE131: {
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            int level = v;
            const uint32_t r = on_skew_check_level_changed(level);
            std::memcpy(data, &level, sizeof(int32_t));
            return r;
        }
        case 0x0C0DE132: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            int mode = 0;
            const uint32_t r = get_scan_mode(mode);
            if (r == 0) write_i32(mode, data, length);
            return r;
        }
        case 0x0C0DE134:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return set_device_value_39(data, length);
        case 0x0C0DE135:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return get_device_value_40(data, length);
        case 0x0C0DE136:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            lens_dirty_check_ = 0;
            return on_original_image_changed(b != 0);
        case 0x0C0DE137:
            return start();
        case 0x0C0DE138:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            return start_distortion_test(b != 0);
        case 0x0C0DE139: {
            if (!(distortion_h_ > 0)) return 0;
            const uint32_t ret = check_out(data, length, 60);
            if (ret != 0) return ret;
            uint8_t out[60] = {};
            const double values[3] = {distortion_w_, distortion_h_, distortion_value_};
            std::memcpy(out, values, sizeof values);
            std::memcpy(data, out, sizeof out);
            return 0;
        }
        case 0x0C0DE13A:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return set_distortion_value(data, length);
        case 0x0C0DE13B:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return get_distortion_value(data, length);
        case 0x0C0DE13C:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return sleep_level_action_10(data, length);
        case 0x0C0DE13D:
            return sleep_level_action_9(data, length);
        case 0x0C0DE13E:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            auto_flat_requested_ = 1;
            return set_auto_flat(data, length);
        case 0x0C0DE13F:
        case 0x0C0DE140:
        case 0x0C0DE14F: {
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            const char* handler = code == 0x0C0DE13F   ? "mode"
                                  : code == 0x0C0DE140 ? "resolution"
                                                       : "filter";
            const unsigned kept = length ? *length : 0;
            unsigned n = kept;
            const uint32_t r = call_setting_handler(options_.get(), handler, data, &n);
            if (length) *length = kept;
            return r;
        }
        case 0x0C0DE141:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            original_image_ = b;
            return on_original_image_changed(b != 0);
        case 0x0C0DE142:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            dynamic_correction_requested_ = b != 0;
            return 0;
        case 0x0C0DE143:
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            scan_count_ = v;
            if (option_settings* live = live_option_settings()) live->scan_count = v;
            return 0;
        case 0x0C0DE144: {
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            bool on = b != 0;
            unsigned n = sizeof on;
            call_setting_handler(options_.get(), "is-rid-morr", &on, &n);
            return 0;
        }
        case 0x0C0DE145: {
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            char text[64];
            const std::string paper = b ? "最大扫描尺寸" : "匹配原始尺寸";
            std::snprintf(text, sizeof text, "%s", paper.c_str());
            unsigned n = sizeof text;
            call_setting_handler(options_.get(), "paper", text, &n);
            return 0;
        }
        case 0x0C0DE147:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            image_prc_param_ =
                settings_word::set(image_prc_param_, settings_word::image_quality, b & 1);
            quality_first_ = b & 1;
            if (option_settings* live = live_option_settings())
                live->set_bit(settings_bits::image_quality, (b & 1) != 0);
            return 0;
        case 0x0C0DE148:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            image_prc_param_ =
                settings_word::set(image_prc_param_, settings_word::anti_skew, b != 0);
            if (option_settings* live = live_option_settings())
                live->set_bit(settings_bits::anti_skew, b != 0);
            return 0;
        case 0x0C0DE149:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            image_prc_param_ =
                settings_word::set(image_prc_param_, settings_word::erase_black_frame, b != 0);
            if (option_settings* live = live_option_settings())
                live->set_bit(settings_bits::erase_black_frame, b != 0);
            return 0;
        case 0x0C0DE14A:
            return get_dynamic_correction_data();
        case 0x0C0DE14B:
            if (!data || !length) return SCANNER_ERR_INVALID_PARAMETER;
            get_camera_params(data, length);
            return 0;
        case 0x0C0DE14C:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            correction_folder_ = text_in(data, length, 4096);
            return 0;
        case 0x0C0DE14D: {
            const uint32_t ret = check_out(data, length, 1);
            if (ret == 0) *static_cast<uint8_t*>(data) = online_ ? 1 : 0;
            return ret;
        }
        case 0x0C0DE14E:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            return set_filter_color_mode(b);
        case 0x0C0DE150:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            io_150_value_ = b;
            return 0;
        case 0x0C0DE151:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return send_device_table(data, length);
        case 0x0C0DE152:
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            return set_device_code(std::to_string(v));
        case 0x0C0DE153: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            std::string text;
            const uint32_t r = get_device_code(text);
            if (r == 0) write_i32(int32_t(decimal_prefix(text)), data, length);
            return r;
        }
        case 0x0C0DE154:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return send_device_text(data, length);
        case 0x0C0DE155:
            if (!online_) return SCANNER_ERR_DEVICE_NOT_FOUND;
            return copy_text_rule(get_serial_number(), data, length);
        case 0x0C0DE156: {
            const std::string text = get_firmware_version();
            if (text.empty()) return SCANNER_ERR_NO_DATA;
            return copy_text_rule(text, data, length);
        }
        case 0x0C0DE157:
            return copy_text_rule(get_ip_address(), data, length);
        case 0x0C0DE158:
            return set_device_model(text_in(data, length, 256));
        case 0x0C0DE159: {
            if (!length) return SCANNER_ERR_INVALID_PARAMETER;
            const std::string model = get_device_model();
            if (!model.empty() && model != not_supported_text()) device_name_ = model;
            if (device_name_.empty()) return SCANNER_ERR_NO_DATA;
            // The terminator is written only when it fits; the caller's length counts the text.
            if (*length < device_name_.size()) {
                *length = unsigned(device_name_.size());
                return SCANNER_ERR_INSUFFICIENT_MEMORY;
            }
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            std::memcpy(data, device_name_.data(), device_name_.size());
            if (*length > device_name_.size()) static_cast<char*>(data)[device_name_.size()] = '\0';
            return 0;
        }
        case 0x0C0DE15A:
        case 0x0C0DE15B: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            std::string text;
            const uint32_t r = code == 0x0C0DE15A ? get_memory_size(text) : get_disk_size(text);
            if (r == 0) write_i32(int32_t(decimal_prefix(text)), data, length);
            return r;
        }
        case 0x0C0DE15C:
            return backup();
        case 0x0C0DE15D:
            return recovery();
        case 0x0C0DE15E:
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            return set_device_language(v);
        case 0x0C0DE15F: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            int cp = 0;
            const uint32_t r = get_device_language(cp);
            if (r == 0) write_i32(cp, data, length);
            return r;
        }
        case 0x0C0DE160:
            return copy_text_rule(get_motor_version(), data, length);
        case 0x0C0DE161:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return get_device_status(data, length);
        case 0x0C0DE162:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return set_device_value_7019(data, length);
        case 0x0C0DE163:
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            shaking_check_ = b;
            return 0;
        case 0x0C0DE164: {
            const uint32_t ret = check_out(data, length, sizeof(int32_t));
            if (ret != 0) return ret;
            int32_t value = 0;
            unsigned n = sizeof value;
            const uint32_t r = get_device_value_126(&value, &n);
            if (r != 0) return r;
            if (value < 0) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
            write_i32(value, data, length);
            return 0;
        }
        case 0x0C0DE165:
            if (!data) return SCANNER_ERR_INVALID_PARAMETER;
            return set_device_value_124(data, length);
        case 0x0C0DE166:
            return copy_text_rule(get_internal_edition(), data, length);
        case 0x0C0DE167: {
            if (!length) return SCANNER_ERR_INVALID_PARAMETER;
            const uint32_t ret = check_out(data, length, 1);
            const option_settings* live = live_option_settings();
            if (ret == 0) *static_cast<uint8_t*>(data) = live ? live->wait_scan : wait_scan_;
            return ret;
        }
        case 0x0C0DE168: {
            if (!byte_in(b)) return SCANNER_ERR_INVALID_PARAMETER;
            wait_scan_ = b;
            bool on = b != 0;
            int timeout = int(wait_scan_exit_seconds_);
            const uint32_t r = on_wait_scan_changed(on, timeout);
            if (r == SCANNER_ERR_DEVICE_NOT_SUPPORT && b != 0) {
                wait_scan_ = 0;
                *static_cast<uint8_t*>(data) = 0;
            }
            if (option_settings* live = live_option_settings()) live->wait_scan = wait_scan_ != 0;
            return r;
        }
        case 0x0C0DE169: {
            const option_settings* live = live_option_settings();
            const bool on = live ? live->bit(settings_bits::rid_hole) || live->rid_hole_l ||
                                       live->rid_hole_r || live->rid_hole_t || live->rid_hole_b
                                 : settings_word::get(image_prc_param_, settings_word::rid_hole) ||
                                       rid_hole_l_ || rid_hole_r_ || rid_hole_t_ || rid_hole_b_;
            return write_i32(on ? 1 : 0, data, length);
        }
        case 0x0C0DE16A:
            if (!i32_in(v)) return SCANNER_ERR_INVALID_PARAMETER;
            image_prc_param_ =
                settings_word::set(image_prc_param_, settings_word::rid_hole, v == 1);
            if (option_settings* live = live_option_settings())
                live->set_bit(settings_bits::rid_hole, v == 1);
            return 0;
        default:
            return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
}
