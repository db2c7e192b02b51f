// The setting values the option handlers write and a scan reads when it starts: the 64-bit
// settings word and the members beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

// Bit fields of the settings word (image_prc_param_): first bit and width.
struct settings_field {
    unsigned shift;
    unsigned width;
};

namespace settings_bits {
constexpr unsigned rid_multiout_red = 0, rid_answer_sheet_red = 1, erase_bkg = 2,
                   noise_optimize = 3, exchange = 4, split = 5, rid_hole = 6, dark_sample = 7,
                   rotate_bkg_180 = 8, dog_ear = 9, anti_permeate = 10, rid_morr = 11,
                   err_extension = 12, rid_grid = 13, erase_black_frame = 22, anti_skew = 23,
                   image_quality = 49;
constexpr settings_field bkg_fill_mode{14, 2}, permeate_level{16, 3}, multi_out{19, 3},
    filter{24, 3}, color_mode{27, 3}, page{30, 3}, paper{33, 8}, sharpen{41, 4}, direction{45, 4};
}  // namespace settings_bits

struct option_settings {
    uint64_t image_prc_param = 0;

    int32_t bkg_color_range = 0;
    int32_t noise_size = 0;
    int32_t blank_sensitivity = 0;
    int32_t resolution = 200;
    double search_range_all = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;
    double gamma = 1.0;
    int32_t text_threshold = 0;
    int32_t anti_noise_level = 0;
    int32_t margin = 0;
    int32_t dog_ear_size = 0;
    int32_t scan_count = -1;
    bool auto_color = false;
    uint8_t fill_color = 0;
    uint8_t multiout = 0;
    uint8_t threshold = 0;
    int32_t feed_mode = -1;
    int32_t sleep_minutes = 0;
    bool wait_scan = false;
    bool rid_hole_l = false, rid_hole_r = false, rid_hole_t = false, rid_hole_b = false;
    double search_range_l = 0, search_range_r = 0, search_range_t = 0, search_range_b = 0;
    int32_t fold_type = 0;
    bool color_correction = false;
    int32_t wait_scan_exit_seconds = 60;
    bool auto_strength = false;
    bool page_discards_blank = false, discard_blank = false;
    int32_t maxsize_collect_height = 0, blank_edge_width = 0;
    bool shadow_correction = false, auto_contrast = false, auto_threshold = false;
    int32_t remove_line = 0;
    int32_t bkg_fill_color_mode = 0;
    bool custom_gamma = false, custom_area = false, photo_mode = false, reverse_bw = false,
         negative = false;
    double area_tl_x = 0, area_br_x = 0, area_tl_y = 0, area_br_y = 0;
    int32_t bkg_fill_red = 0, bkg_fill_green = 0, bkg_fill_blue = 0;
    bool size_check = false;
    std::string source_text;
    std::string multiout_type_text;
    int32_t double_feed = 0;
    // The custom gamma table exchanged by io-control: a 32-byte head and five 256-entry tables.
    std::vector<uint8_t> custom_gamma_table = std::vector<uint8_t>(1312, 0);

    bool bit(unsigned n) const { return (image_prc_param >> n) & 1u; }
    void set_bit(unsigned n, bool on) {
        if (on)
            image_prc_param |= uint64_t(1) << n;
        else
            image_prc_param &= ~(uint64_t(1) << n);
    }
    uint32_t field(settings_field f) const {
        return static_cast<uint32_t>((image_prc_param >> f.shift) & ((uint64_t(1) << f.width) - 1));
    }
    void set_field(settings_field f, uint32_t value) {
        const uint64_t mask = ((uint64_t(1) << f.width) - 1) << f.shift;
        image_prc_param = (image_prc_param & ~mask) | ((uint64_t(value) << f.shift) & mask);
    }
};

}  // namespace qarn
