// A scripted opened scanner for the capability tests: options described and reported as the
// access layer does (Bools as two list items, lists item by item, ranges as five values, plain
// values as one or two), a record of every set_value, and option getters from a table.
#ifndef QARN_TWAINDS_TESTS_FAKE_INVOKER_H
#define QARN_TWAINDS_TESTS_FAKE_INVOKER_H

#include <QarnSaneInvoker.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qarn::twain::test {

using fake_value = std::variant<bool, std::int32_t, float, std::string>;

struct fake_option {
    std::int32_t type = sane::option_type_int;  // as get_option_info answers it
    std::int32_t flags = 0;                     // list 1, range 2, read-only 256
    std::int32_t size = 4;
    fake_value current = std::int32_t(0);
    fake_value def = std::int32_t(0);
    std::vector<fake_value> list;  // the list constraint
    fake_value min, max, step;     // the range constraint
    bool reports_default = true;   // a device value reports its current value only
    std::int32_t refuse = 0;       // the status set_value answers (0: takes the value)
    bool described = true;         // get_option_info knows the id
};

class fake_invoker final : public sane::ISaneInvoker {
public:
    std::map<std::int32_t, fake_option> options;
    std::map<std::string, std::int32_t> getters;  // getter name without get_option_id_ -> id
    bool ui = false;
    bool paper_on = true;
    std::vector<std::pair<std::int32_t, fake_value>> writes;  // set_value of options
    std::vector<std::int32_t> raw_writes;                     // set_value of other ids
    int get_value_calls = 0;
    bool online = true;
    // The first waiting image's header as get_first_image_header reports it (none when
    // image_lines is negative).
    std::int32_t image_lines = -1, image_dpi = 0;
    std::int32_t image_pixels_per_line = 0;
    // The 64-byte records of two-text writes (login 0x9900, logout 0x9901), and the status
    // set_value answers for ids that are no option (0: taken).
    std::map<std::int32_t, std::vector<unsigned char>> text_records;
    std::map<std::int32_t, std::int32_t> raw_refuse;

    std::int32_t add_ref() override { return ++refs_; }
    std::int32_t release() override { return --refs_; }
    std::int32_t refs() const { return refs_; }

    std::int32_t start() override { return 0; }
    std::int32_t stop() override { return 0; }
    std::int32_t get_event() override { return 0; }
    void set_event_callback(sane::invoker_event_callback, void*) override {}
    bool has_image(std::int32_t) override { return false; }
    std::int32_t wait_image(std::int32_t) override { return 0; }
    sane::IScanImg* take_first_image(std::int32_t) override { return nullptr; }
    std::int32_t get_first_image_header(SANE_Parameters* header, std::uint32_t*,
                                        std::int32_t* dpi) override {
        if (image_lines < 0) return 0;
        if (header) header->lines = image_lines;
        if (header) header->pixels_per_line = image_pixels_per_line;
        if (dpi) *dpi = image_dpi;
        return 1;
    }
    bool discard_first_image() override { return false; }
    bool is_online() override { return online; }
    bool is_paper_on() override { return paper_on; }
    std::int32_t last_error() override { return 0; }
    std::int32_t get_error_message(wchar_t*, std::int32_t*, bool) override { return 0; }
    std::int32_t image_transferred(sane::IScanImg*) override { return 0; }
    bool get_option_info(std::int32_t id, std::int32_t* type, std::int32_t* flags,
                         std::int32_t* size) override;
    // Every get_log asked (id and path) and what it answers.
    std::vector<std::pair<std::int32_t, std::string>> log_requests;
    bool log_written = true;
    bool get_log(std::int32_t id, std::string* path) override {
        log_requests.emplace_back(id, path ? *path : std::string());
        return log_written && path && !path->empty();
    }
    bool get_value(std::int32_t id, sane::value_callback callback, void* user_data) override;
    std::int32_t set_value(std::int32_t id, void* value) override;
    std::int32_t convert_image(sane::image_conversion_record*) override { return 0; }
    std::int32_t free_converted_image(void*, std::uint32_t) override { return 0; }
    std::int32_t enum_fixed_ids(sane::fixed_id_callback, void*) override { return 0; }

#define G(name) \
    std::int32_t get_option_id_##name() override { return getter(#name); }
    G(color_correction)
    G(unused_24)
    G(is_multiout)
    G(multiout_type)
    G(mode)
    G(filter)
    G(is_rid_multiout_red)
    G(is_rid_answer_sheet_red)
    G(is_erase_bkg)
    G(bkg_color_range)
    G(sharpen)
    G(is_rid_morr)
    G(is_rid_grid)
    G(is_err_extension)
    G(is_noise_optimize)
    G(noise_size)
    G(paper)
    G(is_custom_area)
    G(tl_x)
    G(br_x)
    G(tl_y)
    G(br_y)
    G(is_size_check)
    G(page)
    G(blank_sensitivity)
    G(resolution)
    G(image_quality)
    G(is_exchange)
    G(is_split)
    G(is_anti_skew)
    G(is_custom_gamma)
    G(brightness)
    G(contrast)
    G(gamma)
    G(is_erase_black_frame)
    G(is_dark_sample)
    G(text_threshold)
    G(anti_noise_level)
    G(margin)
    G(bkg_fill_mode)
    G(is_anti_permeate)
    G(permeate_level)
    G(is_rid_hole)
    G(search_hole_range)
    G(is_fill_color)
    G(is_ultrosonic)
    G(is_staple)
    G(scan_mode)
    G(scan_count)
    G(direction)
    G(is_rotate_bkg_180)
    G(is_check_dog_ear)
    G(dog_ear_size)
    G(is_check_askew)
    G(askew_range)
    G(threshold)
    G(is_photo_mode)
    G(double_feed)
    G(is_wait_scan)
    G(feed_strength)
    G(time_to_sleep)
    G(is_auto_strength)
    G(feed_strength_value)
    G(reverse_bw)
    G(negative)
    G(is_rid_hole_l)
    G(search_hole_range_l)
    G(is_rid_hole_r)
    G(search_hole_range_r)
    G(is_rid_hole_t)
    G(search_hole_range_t)
    G(is_rid_hole_b)
    G(search_hole_range_b)
    G(fold_type)
    G(discardblank)
    G(is_lens_dirty)
    G(maxsize_collect_height)
    G(blank_edge_width)
    G(source)
    G(shadow_correction)
    G(auto_contrast)
    G(auto_threshold)
    G(remove_line)
    G(background_fill_color)
    G(background_fill_red)
    G(background_fill_green)
    G(background_fill_blue)
    G(ex_multiout_type)
    G(ex_color_mode)
    G(ex_color_mode_list)
    G(ex_sharpen)
    G(ex_paper)
    G(ex_paper_landscape)
    G(ex_paper_auto_size)
    G(ex_paper_max_size_crop)
    G(ex_text_direction)
    G(ex_duplex)
    G(ex_fill_convex_polygon)
    G(ex_discard_blank_page)
    G(ex_discard_blank_receipt)
    G(ex_page_fold)
    G(ex_color_drop)
    G(ex_color_enhance)
    G(ex_compression)
    G(ex_image_format)
    G(ex_serial_number)
    G(ex_wait_scan)
    G(ex_hole_removal)
    G(ex_device_text)
    G(ex_sleep_level)
    G(ex_firmware_version)
    G(ex_ip_address)
    G(unused_135)

#undef G
    bool ui_reserved() override { return false; }
    bool ui_show_setting(sane::window_handle, bool) override { return false; }
    bool ui_show_progress(sane::window_handle, bool) override { return false; }
    std::int32_t ui_hide() override { return 0; }
    bool has_ui() override { return ui; }
    void set_transfer_mechanism(std::int32_t) override {}
    // Every set_compression, in order.
    std::vector<std::pair<std::int32_t, std::int64_t>> compressions;
    void set_compression(std::int32_t code, std::int64_t detail) override {
        compressions.emplace_back(code, detail);
    }
    std::int32_t get_config(char*, std::uint32_t*) override { return 0; }
    std::int32_t apply_config(const char*, std::uint32_t) override { return 0; }

private:
    std::int32_t getter(const char* name) const {
        auto it = getters.find(name);
        return it == getters.end() ? -1 : it->second;
    }
    std::atomic<std::int32_t> refs_{1};
};

}  // namespace qarn::twain::test

#endif
