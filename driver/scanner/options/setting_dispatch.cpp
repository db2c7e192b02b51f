// Setting dispatch: one handler per option name, the single-member handlers, and the
// information names served by the same table.
#include <cstring>

#include "api/util/driver_log.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/option_values.h"
#include "scanner/options/scanner_option_set.h"

namespace qarn {

using nlohmann::json;

namespace {

bool byte_of(const void* data) { return *static_cast<const uint8_t*>(data) != 0; }
void set_byte(void* data, bool on) { *static_cast<uint8_t*>(data) = on ? 1 : 0; }
int32_t& int_of(void* data) { return *static_cast<int32_t*>(data); }
double& double_of(void* data) { return *static_cast<double*>(data); }

bool is_stored_status(uint32_t s) {
    return s == 0 || s == SCANNER_ERR_NOT_EXACT || s == SCANNER_ERR_CONFIGURATION_CHANGED ||
           s == SCANNER_ERR_RELOAD_IMAGE_PARAM || s == SCANNER_ERR_RELOAD_OPT_PARAM;
}

// Names whose handlers read no value from the buffer.
bool takes_no_value(const std::string& name) { return name == "restore" || name == "help"; }

// The index of `text` among `canonical` (both sides in the current language), or -1.
int canonical_index(const std::string& text, std::initializer_list<const char*> canonical) {
    const std::string wanted = option_values::current_text(text.c_str());
    int i = 0;
    for (const char* c : canonical) {
        if (option_values::current_text(c) == wanted) return i;
        ++i;
    }
    return -1;
}

}  // namespace

std::string scanner_option_set::buffer_text(const void* data, unsigned* length) const {
    const char* text = static_cast<const char*>(data);
    if (!text) return std::string();
    if (!length) return std::string(text);
    return std::string(text, strnlen(text, *length));
}

uint32_t scanner_option_set::write_back(const std::string& text, void* data, unsigned* length,
                                        uint32_t status) {
    if (!copy_text_out(text, data, length)) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    return status;
}

uint32_t scanner_option_set::setting_dispatch(option_ref ref, void* data, unsigned* length) {
    const std::string name = resolve_option_name(ref);
    if (name.empty()) return SCANNER_ERR_OUT_OF_RANGE;
    try {
        json* option = find(name);
        if (option && option->contains("dev-first")) (*option)["dev-first"] = false;
        const std::string type = option ? option->value("type", std::string()) : std::string();
        const bool needs_value = option && type != "button" && type != "group";
        uint32_t status;
        auto it = handlers_.find(name);
        if (it == handlers_.end()) {
            driver_log(log_level::warning, "Setting '%s' is not found in base setting functions.",
                       name.c_str());
            status = host_.set_family_option(name.c_str(), data, length);
        } else if (!data && needs_value && !takes_no_value(name)) {
            status = SCANNER_ERR_INVALID_PARAMETER;
        } else {
            status = it->second(data, length);
        }
        if (needs_value && data && is_stored_status(status)) store_cur(name, data);
        return status;
    } catch (const json::exception& e) {
        driver_log(log_level::error, "Setting '%s' failed on the option store: %s", name.c_str(),
                   e.what());
        return SCANNER_ERR_DATA_DAMAGED;
    }
}

std::vector<std::string> scanner_option_set::handler_names() const {
    std::vector<std::string> names;
    for (const auto& h : handlers_) names.push_back(h.first);
    return names;
}

uint32_t scanner_option_set::int_range(const char* name, int32_t& member, void* data,
                                       unsigned* /*length*/) {
    member = int_of(data);
    if (check_int_range(name, member)) return 0;
    int_of(data) = member;
    return SCANNER_ERR_NOT_EXACT;
}

uint32_t scanner_option_set::float_range(const char* name, double& member, void* data,
                                         unsigned* /*length*/) {
    member = double_of(data);
    if (check_float_range(name, member)) return 0;
    double_of(data) = member;
    return SCANNER_ERR_NOT_EXACT;
}

uint32_t scanner_option_set::text_code(const char* name, settings_field field,
                                       int (*convert)(std::string&, bool*), void* data,
                                       unsigned* length) {
    std::string text = buffer_text(data, length);
    const bool accepted = check_string_range(name, text);
    std::string converted = text;
    settings_.set_field(field, static_cast<uint32_t>(convert(converted, nullptr)));
    return accepted ? 0 : write_back(text, data, length, SCANNER_ERR_NOT_EXACT);
}

uint32_t scanner_option_set::family_pointer(uint32_t (option_host::*op)(bool&), void* data,
                                            unsigned* /*length*/) {
    bool value = byte_of(data);
    const uint32_t status = (host_.*op)(value);
    if (status != 0) set_byte(data, value);
    return status;
}

uint32_t scanner_option_set::family_text(std::string text, uint32_t status,
                                         bool copy_only_on_success, void* data, unsigned* length) {
    if (copy_only_on_success && status != 0) return status;
    if (!copy_text_out(text, data, length)) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    return status;
}

uint32_t scanner_option_set::family_number(uint32_t (option_host::*op)(int&), void* data,
                                           unsigned* length) {
    if (!data) return SCANNER_ERR_NO_DATA;
    if (length) *length = 4;
    int value = 0;
    const uint32_t status = (host_.*op)(value);
    int_of(data) = value;
    return status;
}

void scanner_option_set::init_setting_handlers() {
    auto& h = handlers_;
    option_settings& s = settings_;
    namespace bits = settings_bits;

    auto bit = [this](unsigned n) {
        return [this, n](void* d, unsigned*) {
            settings_.set_bit(n, byte_of(d));
            return uint32_t(0);
        };
    };
    auto flag = [](bool& member) {
        return [&member](void* d, unsigned*) {
            member = byte_of(d);
            return uint32_t(0);
        };
    };
    auto number = [](int32_t& member) {
        return [&member](void* d, unsigned*) {
            member = int_of(d);
            return uint32_t(0);
        };
    };
    auto real = [](double& member) {
        return [&member](void* d, unsigned*) {
            member = double_of(d);
            return uint32_t(0);
        };
    };
    auto ranged = [this](const char* name, int32_t& member) {
        return
            [this, name, &member](void* d, unsigned* l) { return int_range(name, member, d, l); };
    };
    auto pointer = [this](uint32_t (option_host::*op)(bool&)) {
        return [this, op](void* d, unsigned* l) { return family_pointer(op, d, l); };
    };
    auto member_fn = [this](uint32_t (scanner_option_set::*fn)(void*, unsigned*)) {
        return [this, fn](void* d, unsigned* l) { return (this->*fn)(d, l); };
    };

    h["is-rid-multiout-red"] = [this](void* d, unsigned*) {
        settings_.set_bit(settings_bits::rid_multiout_red, byte_of(d));
        if (byte_of(d)) {
            int mode = 2;
            host_.on_color_mode_changed(mode);
        }
        return uint32_t(SCANNER_ERR_RELOAD_IMAGE_PARAM);
    };
    h["is-rid-answer-sheet-red"] = [this](void* d, unsigned*) {
        settings_.set_bit(settings_bits::rid_answer_sheet_red, byte_of(d));
        if (byte_of(d)) {
            int mode = 2;
            host_.on_color_mode_changed(mode);
        }
        return uint32_t(0);
    };
    h["is-erase-bkg"] = bit(bits::erase_bkg);
    h["is-noise-optimize"] = bit(bits::noise_optimize);
    h["is-exchange"] = bit(bits::exchange);
    h["is-split"] = bit(bits::split);
    h["is-rid-hole"] = bit(bits::rid_hole);
    h["is-dark-sample"] = bit(bits::dark_sample);
    h["is-rotate-bkg-180"] = bit(bits::rotate_bkg_180);
    h["is-check-dog-ear"] = bit(bits::dog_ear);
    h["is-anti-permeate"] = bit(bits::anti_permeate);
    h["is-err-extension"] = bit(bits::err_extension);
    h["is-erase-black-frame"] = bit(bits::erase_black_frame);
    h["is-anti-skew"] = [this](void* d, unsigned*) {
        driver_log(log_level::info, "setting_automatic_skew, value is %d.", byte_of(d) ? 1 : 0);
        settings_.set_bit(settings_bits::anti_skew, byte_of(d));
        return uint32_t(0);
    };

    h["bkg-color-range"] = ranged("bkg-color-range", s.bkg_color_range);
    h["noise-size"] = ranged("noise-size", s.noise_size);
    h["blank-sensitivity"] = ranged("blank-sensitivity", s.blank_sensitivity);
    h["brightness"] = ranged("brightness", s.brightness);
    h["contrast"] = ranged("contrast", s.contrast);
    h["text-threshold"] = ranged("text-threshold", s.text_threshold);
    h["anti-noise-level"] = ranged("anti-noise-level", s.anti_noise_level);
    h["margin"] = ranged("margin", s.margin);
    h["dog-ear-size"] = ranged("dog-ear-size", s.dog_ear_size);
    h["gamma"] = [this](void* d, unsigned* l) {
        return float_range("gamma", settings_.gamma, d, l);
    };
    h["search-hole-range"] = [this](void* d, unsigned* l) {
        double v = 0;
        const uint32_t status = float_range("search-hole-range", v, d, l);
        settings_.search_range_all = v * 100;
        driver_log(log_level::info, "Set rid hole range is: %f", settings_.search_range_all);
        return status;
    };
    h["bkg-fill-mode"] = [this](void* d, unsigned* l) {
        return text_code("bkg-fill-mode", settings_bits::bkg_fill_mode,
                         option_values::bkg_fill_mode, d, l);
    };
    h["permeate-level"] = [this](void* d, unsigned* l) {
        return text_code("permeate-level", settings_bits::permeate_level,
                         option_values::permeate_level, d, l);
    };
    h["sharpen"] = [this](void* d, unsigned* l) {
        const std::string old =
            option_values::sharpen_text(static_cast<int>(settings_.field(settings_bits::sharpen)));
        driver_log(log_level::info, "Change sharpen from %s to %s", old.c_str(),
                   buffer_text(d, l).c_str());
        return text_code("sharpen", settings_bits::sharpen, option_values::sharpen, d, l);
    };
    h["fold-type"] = [this](void* d, unsigned* l) {
        std::string text = buffer_text(d, l);
        settings_.fold_type = option_values::fold_type(text);
        return uint32_t(0);
    };
    h["is-custom-gamma"] = flag(s.custom_gamma);
    h["is-custom-area"] = flag(s.custom_area);
    h["is-fill-color"] = [this](void* d, unsigned*) {
        settings_.fill_color = byte_of(d) ? 1 : 0;
        return uint32_t(0);
    };
    h["reverse-bw"] = flag(s.reverse_bw);
    h["negative"] = flag(s.negative);
    h["shadow-correction"] = flag(s.shadow_correction);
    h["auto-contrast"] = flag(s.auto_contrast);
    h["auto-threshold"] = flag(s.auto_threshold);
    h["threshold"] = [this](void* d, unsigned*) {
        settings_.threshold = static_cast<uint8_t>(int_of(d) & 0xFF);
        return uint32_t(0);
    };
    h["is-multiout"] = [this](void* d, unsigned*) {
        settings_.multiout = byte_of(d) ? 1 : 0;
        driver_log(log_level::info, "Set multiout: %d, image_prc_param_.bits.multi_out: %u",
                   settings_.multiout, settings_.field(settings_bits::multi_out));
        return uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM);
    };
    h["tl-x"] = real(s.area_tl_x);
    h["br-x"] = real(s.area_br_x);
    h["tl-y"] = real(s.area_tl_y);
    h["br-y"] = real(s.area_br_y);
    h["is-rid-hole-l"] = flag(s.rid_hole_l);
    h["is-rid-hole-r"] = flag(s.rid_hole_r);
    h["is-rid-hole-t"] = flag(s.rid_hole_t);
    h["is-rid-hole-b"] = flag(s.rid_hole_b);
    h["search-hole-range-l"] = real(s.search_range_l);
    h["search-hole-range-r"] = real(s.search_range_r);
    h["search-hole-range-t"] = real(s.search_range_t);
    h["search-hole-range-b"] = real(s.search_range_b);
    h["maxsize-collect-height"] = number(s.maxsize_collect_height);
    h["blank-edge-width"] = number(s.blank_edge_width);
    h["background-fill-red"] = number(s.bkg_fill_red);
    h["background-fill-green"] = number(s.bkg_fill_green);
    h["background-fill-blue"] = number(s.bkg_fill_blue);
    h["is-photo-mode"] = [this](void* d, unsigned*) {
        settings_.photo_mode = byte_of(d);
        host_.on_photo_mode_changed(settings_.photo_mode);
        return uint32_t(0);
    };

    h["is-ultrosonic"] = pointer(&option_host::on_ultrasonic_check_changed);
    h["is-staple"] = pointer(&option_host::on_staple_check_changed);
    h["is-check-askew"] = pointer(&option_host::on_skew_check_changed);
    h["is-lens-dirty"] = pointer(&option_host::on_lens_dirty_check_changed);
    h["out_boundary"] = pointer(&option_host::on_out_boundary_changed);
    h["is-size-check"] = [this](void* d, unsigned*) {
        bool value = byte_of(d);
        const uint32_t status = host_.on_paper_check_changed(value);
        driver_log(log_level::info, "Change paper size-checking: %s, result is: %s",
                   byte_of(d) ? "enabled" : "disabled", lumo_scanner_err_name(int(status)));
        if (status == SCANNER_ERR_DEVICE_NOT_SUPPORT) set_byte(d, value);
        settings_.size_check = value;
        return status;
    };
    h["askew-range"] = [this](void* d, unsigned*) {
        int32_t level = int_of(d);
        const bool exact = check_int_range("askew-range", level);
        int asked = level;
        const uint32_t status = host_.on_skew_check_level_changed(asked);
        if (status != 0) {
            int_of(d) = asked;
            return status;
        }
        if (exact) return uint32_t(0);
        int_of(d) = level;
        return uint32_t(SCANNER_ERR_NOT_EXACT);
    };
    h["is-auto-strength"] = [this](void* d, unsigned*) {
        settings_.auto_strength = byte_of(d);
        return host_.on_auto_strength_changed(settings_.auto_strength);
    };
    h["feed-strength-value"] = [this](void* d, unsigned*) {
        return host_.set_feed_strength_value(double_of(d));
    };
    h["original-image"] = [this](void* d, unsigned*) {
        return host_.on_original_image_changed(byte_of(d));
    };
    h["period"] = [this](void* d, unsigned*) { return host_.on_period_changed(int_of(d)); };
    h["upload-file"] = [this](void* d, unsigned* l) {
        return host_.upload_file(buffer_text(d, l).c_str());
    };
    h["is-wait-scan"] = [this](void* d, unsigned*) {
        settings_.wait_scan = byte_of(d);
        if (host_.option_traits().wait_paper || !settings_.wait_scan) {
            host_.on_wait_scan_changed(settings_.wait_scan);
            return uint32_t(0);
        }
        settings_.wait_scan = false;
        set_byte(d, false);
        return uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT);
    };
    h["color-correction"] = [this](void* d, unsigned*) {
        settings_.color_correction = byte_of(d);
        const uint32_t pid = host_.option_product_id();
        if ((pid == PID_T74_A || pid == PID_T74_B) && !host_.option_traits().color_corr) {
            settings_.color_correction = false;
            set_byte(d, false);
            return uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT);
        }
        return uint32_t(0);
    };
    h["is-rid-grid"] = [this](void* d, unsigned*) {
        if (settings_.resolution <= 300) {
            settings_.set_bit(settings_bits::rid_grid, byte_of(d));
            return uint32_t(0);
        }
        set_byte(d, false);
        settings_.set_bit(settings_bits::rid_grid, false);
        return uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT);
    };
    h["remove-line"] = [this](void* d, unsigned* l) {
        const int i = canonical_index(buffer_text(d, l), {"无", "横线", "竖线", "表格"});
        if (i >= 0) settings_.remove_line = i;
        return uint32_t(0);
    };
    h["background-fill-color"] = [this](void* d, unsigned* l) {
        const int i = canonical_index(buffer_text(d, l), {"白色", "自适应文稿底色", "自定义颜色"});
        if (i >= 0) settings_.bkg_fill_color_mode = i;
        return uint32_t(0);
    };
    h["wait-scan-exit"] = [this](void* d, unsigned* l) {
        static const int k_seconds[] = {15, 30, 60, 120, 240, 480};
        const int i =
            canonical_index(buffer_text(d, l), {"15s", "30s", "60s", "2min", "4min", "8min"});
        settings_.wait_scan_exit_seconds = i >= 0 ? k_seconds[i] : 60;
        return uint32_t(0);
    };

    h["paper"] = member_fn(&scanner_option_set::set_paper);
    h["resolution"] = member_fn(&scanner_option_set::set_resolution);
    h["is-rid-morr"] = member_fn(&scanner_option_set::set_rid_morr);
    h["page"] = member_fn(&scanner_option_set::set_page);
    h["source"] = member_fn(&scanner_option_set::set_source);
    h["discardblank"] = member_fn(&scanner_option_set::set_discard_blank);
    h["mode"] = member_fn(&scanner_option_set::set_color_mode);
    h["filter"] = member_fn(&scanner_option_set::set_filter);
    h["multiout-type"] = member_fn(&scanner_option_set::set_multiout_type);
    h["direction"] = member_fn(&scanner_option_set::set_direction);
    h["image-quality"] = member_fn(&scanner_option_set::set_image_quality);
    h["double-feed"] = member_fn(&scanner_option_set::set_double_feed);
    h["scan-mode"] = member_fn(&scanner_option_set::set_scan_mode);
    h["scan-count"] = member_fn(&scanner_option_set::set_scan_count);
    h["feed-strength"] = member_fn(&scanner_option_set::set_feed_strength);
    h["time-to-sleep"] = member_fn(&scanner_option_set::set_sleep_time);
    h["language"] = member_fn(&scanner_option_set::set_language);
    h["restore"] = member_fn(&scanner_option_set::restore);
    h["help"] = member_fn(&scanner_option_set::open_help);

    init_information_handlers();
}

void scanner_option_set::init_information_handlers() {
    auto& h = handlers_;
    auto usb_id = [this](bool vendor) {
        return [this, vendor](void* d, unsigned* l) {
            uint16_t vid = 0, pid = 0;
            if (!host_.usb_ids(vid, pid)) return uint32_t(SCANNER_ERR_NOT_OPEN);
            if (!d) return uint32_t(SCANNER_ERR_NO_DATA);
            if (l) *l = 4;
            int_of(d) = vendor ? vid : pid;
            return uint32_t(0);
        };
    };
    h["dev-vid"] = usb_id(true);
    h["dev-pid"] = usb_id(false);
    h["dev-model"] = [this](void* d, unsigned* l) {
        return family_text(host_.device_model_text(), 0, false, d, l);
    };
    h["dev-name"] = [this](void* d, unsigned* l) {
        return family_text(host_.device_name_text(), 0, false, d, l);
    };
    using text_getter = std::string (option_host::*)();
    auto text = [this](text_getter get, bool needs_buffer) {
        return [this, get, needs_buffer](void* d, unsigned* l) {
            if (needs_buffer && !d) return uint32_t(SCANNER_ERR_NO_DATA);
            return family_text((host_.*get)(), 0, false, d, l);
        };
    };
    h["dev-sn"] = text(&option_host::get_serial_number, true);
    h["fmw-ver"] = text(&option_host::get_firmware_version, true);
    h["ip-addr"] = text(&option_host::get_ip_address, true);
    h["json-device-type"] = text(&option_host::get_device_type, true);
    h["motor-ver"] = text(&option_host::get_motor_version, true);
    h["born-date"] = text(&option_host::get_born_date, false);
    h["batch-number"] = text(&option_host::get_batch_number, false);
    using status_text_getter = uint32_t (option_host::*)(std::string&);
    auto status_text = [this](status_text_getter get, bool needs_buffer) {
        return [this, get, needs_buffer](void* d, unsigned* l) {
            if (needs_buffer && !d) return uint32_t(SCANNER_ERR_NO_DATA);
            std::string value;
            const uint32_t status = (host_.*get)(value);
            return family_text(value, status, true, d, l);
        };
    };
    h["devs-log"] = status_text(&option_host::get_device_log, true);
    h["cpu-model"] = status_text(&option_host::get_cpu_model, false);
    h["initial-boot-time"] = status_text(&option_host::get_initial_boot_time, false);
    auto count = [this](uint32_t (option_host::*op)(int&)) {
        return [this, op](void* d, unsigned* l) { return family_number(op, d, l); };
    };
    h["button-count"] = count(&option_host::get_button_count);
    h["total-cnt"] = count(&option_host::get_scan_count);
    h["roll-cnt"] = count(&option_host::get_roller_count);
    h["cpu-size"] = count(&option_host::get_memory_size);
    h["disk-size"] = count(&option_host::get_disk_size);
    h["dev-status"] = [this](void* d, unsigned* l) {
        if (!d) return uint32_t(SCANNER_ERR_NO_DATA);
        return host_.get_device_status(d, l);
    };
    h["paper-on"] = [this](void* d, unsigned*) {
        if (!d) return uint32_t(SCANNER_ERR_NO_DATA);
        int on = 0;
        const uint32_t status = host_.get_paper_on(on);
        if (status == 0) set_byte(d, on != 0);
        return status;
    };
}

}  // namespace qarn
