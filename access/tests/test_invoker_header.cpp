// The scanner interface header on its own: slot order, IRef's 32-bit counts, implementability.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "QarnSaneInvoker.h"

using qarn::sane::IRef;
using qarn::sane::ISaneInvoker;
using qarn::sane::IScanImg;

namespace {

static_assert(std::is_same_v<decltype(&IRef::add_ref), std::int32_t (IRef::*)()>);
static_assert(std::is_same_v<decltype(&IRef::release), std::int32_t (IRef::*)()>);
static_assert(std::is_abstract_v<IRef> && std::is_abstract_v<IScanImg> &&
              std::is_abstract_v<ISaneInvoker>);
static_assert(std::is_base_of_v<IRef, IScanImg> && std::is_base_of_v<IRef, ISaneInvoker>);
// Nothing but the virtual table: the interfaces carry no data.
static_assert(sizeof(IRef) == sizeof(void*) && sizeof(IScanImg) == sizeof(void*) &&
              sizeof(ISaneInvoker) == sizeof(void*));
static_assert(sizeof(qarn::sane::transfer_mechanism) == 4);

// On the Itanium C++ ABI a pointer to a virtual member holds 1 + the slot's byte offset in the
// virtual table.
template <typename F>
std::ptrdiff_t slot_of(F member) {
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    std::memcpy(raw, &member, sizeof raw);
    EXPECT_EQ(raw[1], 0);
    EXPECT_EQ(raw[0] & 1, 1) << "not a virtual member";
    return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct slot_case {
    const char* name;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
};

#define SLOT(cls, member, pos) \
    slot_case { #member, slot_of(&cls::member), pos }

TEST(InvokerHeader, ImageSlotsInOrder) {
    const slot_case cases[] = {
        SLOT(IScanImg, add_ref, 0),
        SLOT(IScanImg, release, 1),
        SLOT(IScanImg, width, 2),
        SLOT(IScanImg, line_bytes, 3),
        SLOT(IScanImg, height, 4),
        SLOT(IScanImg, depth, 5),
        SLOT(IScanImg, channels, 6),
        SLOT(IScanImg, dpi, 7),
        SLOT(IScanImg, type, 8),
        SLOT(IScanImg, bytes, 9),
        SLOT(IScanImg, header_size, 10),
        SLOT(IScanImg, data, 11),
        SLOT(IScanImg, read, 12),
        SLOT(IScanImg, file, 13),
        SLOT(IScanImg, keep_file, 14),
        SLOT(IScanImg, copy_header, 15),
        SLOT(IScanImg, transfer_mechanism, 16),
        SLOT(IScanImg, bmp_file_size, 17),
        SLOT(IScanImg, save_2_file, 18),
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(InvokerHeader, InvokerSlotsInOrder) {
    const slot_case cases[] = {
        SLOT(ISaneInvoker, add_ref, 0),
        SLOT(ISaneInvoker, release, 1),
        SLOT(ISaneInvoker, start, 2),
        SLOT(ISaneInvoker, stop, 3),
        SLOT(ISaneInvoker, get_event, 4),
        SLOT(ISaneInvoker, set_event_callback, 5),
        SLOT(ISaneInvoker, has_image, 6),
        SLOT(ISaneInvoker, wait_image, 7),
        SLOT(ISaneInvoker, take_first_image, 8),
        SLOT(ISaneInvoker, get_first_image_header, 9),
        SLOT(ISaneInvoker, discard_first_image, 10),
        SLOT(ISaneInvoker, is_online, 11),
        SLOT(ISaneInvoker, is_paper_on, 12),
        SLOT(ISaneInvoker, last_error, 13),
        SLOT(ISaneInvoker, get_error_message, 14),
        SLOT(ISaneInvoker, image_transferred, 15),
        SLOT(ISaneInvoker, get_option_info, 16),
        SLOT(ISaneInvoker, get_log, 17),
        SLOT(ISaneInvoker, get_value, 18),
        SLOT(ISaneInvoker, set_value, 19),
        SLOT(ISaneInvoker, convert_image, 20),
        SLOT(ISaneInvoker, free_converted_image, 21),
        SLOT(ISaneInvoker, enum_fixed_ids, 22),
        SLOT(ISaneInvoker, get_option_id_color_correction, 23),
        SLOT(ISaneInvoker, get_option_id_unused_24, 24),
        SLOT(ISaneInvoker, get_option_id_is_multiout, 25),
        SLOT(ISaneInvoker, get_option_id_multiout_type, 26),
        SLOT(ISaneInvoker, get_option_id_mode, 27),
        SLOT(ISaneInvoker, get_option_id_filter, 28),
        SLOT(ISaneInvoker, get_option_id_is_rid_multiout_red, 29),
        SLOT(ISaneInvoker, get_option_id_is_rid_answer_sheet_red, 30),
        SLOT(ISaneInvoker, get_option_id_is_erase_bkg, 31),
        SLOT(ISaneInvoker, get_option_id_bkg_color_range, 32),
        SLOT(ISaneInvoker, get_option_id_sharpen, 33),
        SLOT(ISaneInvoker, get_option_id_is_rid_morr, 34),
        SLOT(ISaneInvoker, get_option_id_is_rid_grid, 35),
        SLOT(ISaneInvoker, get_option_id_is_err_extension, 36),
        SLOT(ISaneInvoker, get_option_id_is_noise_optimize, 37),
        SLOT(ISaneInvoker, get_option_id_noise_size, 38),
        SLOT(ISaneInvoker, get_option_id_paper, 39),
        SLOT(ISaneInvoker, get_option_id_is_custom_area, 40),
        SLOT(ISaneInvoker, get_option_id_tl_x, 41),
        SLOT(ISaneInvoker, get_option_id_br_x, 42),
        SLOT(ISaneInvoker, get_option_id_tl_y, 43),
        SLOT(ISaneInvoker, get_option_id_br_y, 44),
        SLOT(ISaneInvoker, get_option_id_is_size_check, 45),
        SLOT(ISaneInvoker, get_option_id_page, 46),
        SLOT(ISaneInvoker, get_option_id_blank_sensitivity, 47),
        SLOT(ISaneInvoker, get_option_id_resolution, 48),
        SLOT(ISaneInvoker, get_option_id_image_quality, 49),
        SLOT(ISaneInvoker, get_option_id_is_exchange, 50),
        SLOT(ISaneInvoker, get_option_id_is_split, 51),
        SLOT(ISaneInvoker, get_option_id_is_anti_skew, 52),
        SLOT(ISaneInvoker, get_option_id_is_custom_gamma, 53),
        SLOT(ISaneInvoker, get_option_id_brightness, 54),
        SLOT(ISaneInvoker, get_option_id_contrast, 55),
        SLOT(ISaneInvoker, get_option_id_gamma, 56),
        SLOT(ISaneInvoker, get_option_id_is_erase_black_frame, 57),
        SLOT(ISaneInvoker, get_option_id_is_dark_sample, 58),
        SLOT(ISaneInvoker, get_option_id_text_threshold, 59),
        SLOT(ISaneInvoker, get_option_id_anti_noise_level, 60),
        SLOT(ISaneInvoker, get_option_id_margin, 61),
        SLOT(ISaneInvoker, get_option_id_bkg_fill_mode, 62),
        SLOT(ISaneInvoker, get_option_id_is_anti_permeate, 63),
        SLOT(ISaneInvoker, get_option_id_permeate_level, 64),
        SLOT(ISaneInvoker, get_option_id_is_rid_hole, 65),
        SLOT(ISaneInvoker, get_option_id_search_hole_range, 66),
        SLOT(ISaneInvoker, get_option_id_is_fill_color, 67),
        SLOT(ISaneInvoker, get_option_id_is_ultrosonic, 68),
        SLOT(ISaneInvoker, get_option_id_is_staple, 69),
        SLOT(ISaneInvoker, get_option_id_scan_mode, 70),
        SLOT(ISaneInvoker, get_option_id_scan_count, 71),
        SLOT(ISaneInvoker, get_option_id_direction, 72),
        SLOT(ISaneInvoker, get_option_id_is_rotate_bkg_180, 73),
        SLOT(ISaneInvoker, get_option_id_is_check_dog_ear, 74),
        SLOT(ISaneInvoker, get_option_id_dog_ear_size, 75),
        SLOT(ISaneInvoker, get_option_id_is_check_askew, 76),
        SLOT(ISaneInvoker, get_option_id_askew_range, 77),
        SLOT(ISaneInvoker, get_option_id_threshold, 78),
        SLOT(ISaneInvoker, get_option_id_is_photo_mode, 79),
        SLOT(ISaneInvoker, get_option_id_double_feed, 80),
        SLOT(ISaneInvoker, get_option_id_is_wait_scan, 81),
        SLOT(ISaneInvoker, get_option_id_feed_strength, 82),
        SLOT(ISaneInvoker, get_option_id_time_to_sleep, 83),
        SLOT(ISaneInvoker, get_option_id_is_auto_strength, 84),
        SLOT(ISaneInvoker, get_option_id_feed_strength_value, 85),
        SLOT(ISaneInvoker, get_option_id_reverse_bw, 86),
        SLOT(ISaneInvoker, get_option_id_negative, 87),
        SLOT(ISaneInvoker, get_option_id_is_rid_hole_l, 88),
        SLOT(ISaneInvoker, get_option_id_search_hole_range_l, 89),
        SLOT(ISaneInvoker, get_option_id_is_rid_hole_r, 90),
        SLOT(ISaneInvoker, get_option_id_search_hole_range_r, 91),
        SLOT(ISaneInvoker, get_option_id_is_rid_hole_t, 92),
        SLOT(ISaneInvoker, get_option_id_search_hole_range_t, 93),
        SLOT(ISaneInvoker, get_option_id_is_rid_hole_b, 94),
        SLOT(ISaneInvoker, get_option_id_search_hole_range_b, 95),
        SLOT(ISaneInvoker, get_option_id_fold_type, 96),
        SLOT(ISaneInvoker, get_option_id_discardblank, 97),
        SLOT(ISaneInvoker, get_option_id_is_lens_dirty, 98),
        SLOT(ISaneInvoker, get_option_id_maxsize_collect_height, 99),
        SLOT(ISaneInvoker, get_option_id_blank_edge_width, 100),
        SLOT(ISaneInvoker, get_option_id_source, 101),
        SLOT(ISaneInvoker, get_option_id_shadow_correction, 102),
        SLOT(ISaneInvoker, get_option_id_auto_contrast, 103),
        SLOT(ISaneInvoker, get_option_id_auto_threshold, 104),
        SLOT(ISaneInvoker, get_option_id_remove_line, 105),
        SLOT(ISaneInvoker, get_option_id_background_fill_color, 106),
        SLOT(ISaneInvoker, get_option_id_background_fill_red, 107),
        SLOT(ISaneInvoker, get_option_id_background_fill_green, 108),
        SLOT(ISaneInvoker, get_option_id_background_fill_blue, 109),
        SLOT(ISaneInvoker, get_option_id_ex_multiout_type, 110),
        SLOT(ISaneInvoker, get_option_id_ex_color_mode, 111),
        SLOT(ISaneInvoker, get_option_id_ex_color_mode_list, 112),
        SLOT(ISaneInvoker, get_option_id_ex_sharpen, 113),
        SLOT(ISaneInvoker, get_option_id_ex_paper, 114),
        SLOT(ISaneInvoker, get_option_id_ex_paper_landscape, 115),
        SLOT(ISaneInvoker, get_option_id_ex_paper_auto_size, 116),
        SLOT(ISaneInvoker, get_option_id_ex_paper_max_size_crop, 117),
        SLOT(ISaneInvoker, get_option_id_ex_text_direction, 118),
        SLOT(ISaneInvoker, get_option_id_ex_duplex, 119),
        SLOT(ISaneInvoker, get_option_id_ex_fill_convex_polygon, 120),
        SLOT(ISaneInvoker, get_option_id_ex_discard_blank_page, 121),
        SLOT(ISaneInvoker, get_option_id_ex_discard_blank_receipt, 122),
        SLOT(ISaneInvoker, get_option_id_ex_page_fold, 123),
        SLOT(ISaneInvoker, get_option_id_ex_color_drop, 124),
        SLOT(ISaneInvoker, get_option_id_ex_color_enhance, 125),
        SLOT(ISaneInvoker, get_option_id_ex_compression, 126),
        SLOT(ISaneInvoker, get_option_id_ex_image_format, 127),
        SLOT(ISaneInvoker, get_option_id_ex_serial_number, 128),
        SLOT(ISaneInvoker, get_option_id_ex_wait_scan, 129),
        SLOT(ISaneInvoker, get_option_id_ex_hole_removal, 130),
        SLOT(ISaneInvoker, get_option_id_ex_device_text, 131),
        SLOT(ISaneInvoker, get_option_id_ex_sleep_level, 132),
        SLOT(ISaneInvoker, get_option_id_ex_firmware_version, 133),
        SLOT(ISaneInvoker, get_option_id_ex_ip_address, 134),
        SLOT(ISaneInvoker, get_option_id_unused_135, 135),
        SLOT(ISaneInvoker, ui_reserved, 136),
        SLOT(ISaneInvoker, ui_show_setting, 137),
        SLOT(ISaneInvoker, ui_show_progress, 138),
        SLOT(ISaneInvoker, ui_hide, 139),
        SLOT(ISaneInvoker, has_ui, 140),
        SLOT(ISaneInvoker, set_transfer_mechanism, 141),
        SLOT(ISaneInvoker, set_compression, 142),
        SLOT(ISaneInvoker, get_config, 143),
        SLOT(ISaneInvoker, apply_config, 144),
    };
    ASSERT_EQ(std::size(cases), 145u);
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// An image implemented from the header alone, counting as the layer's images do.
class counted_image final : public IScanImg {
public:
    explicit counted_image(bool* destroyed) : destroyed_(destroyed) {}
    std::int32_t add_ref() override { return ++count_; }
    std::int32_t release() override {
        const std::int32_t left = --count_;
        if (left == 0) delete this;
        return left;
    }
    std::int32_t width() override { return 0; }
    std::int32_t line_bytes() override { return 0; }
    std::int32_t height() override { return 0; }
    std::int32_t depth() override { return 0; }
    std::int32_t channels() override { return 1; }
    std::int32_t dpi() override { return 200; }
    SANE_Frame type() override { return SANE_FRAME_GRAY; }
    unsigned int bytes() override { return 0; }
    unsigned int header_size() override { return 0; }
    unsigned char* data(unsigned long long, unsigned int* length) override {
        *length = 0;
        return nullptr;
    }
    int read(void*, unsigned long long* length, unsigned long long) override {
        *length = 0;
        return 0;
    }
    const char* file() override { return ""; }
    void keep_file(bool) override {}
    void copy_header(SANE_Parameters* parameters) override { *parameters = SANE_Parameters{}; }
    std::int32_t transfer_mechanism() override { return 0; }
    unsigned int bmp_file_size() override { return 0; }
    std::int32_t save_2_file(const char*) override { return 0; }

private:
    ~counted_image() { *destroyed_ = true; }
    std::atomic<std::int32_t> count_{1};
    bool* destroyed_;
};

TEST(InvokerHeader, ImageCountsThroughTheInterface) {
    bool destroyed = false;
    IScanImg* image = new counted_image(&destroyed);
    IRef* ref = image;
    EXPECT_EQ(ref->add_ref(), 2);
    EXPECT_EQ(image->release(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(ref->release(), 0);
    EXPECT_TRUE(destroyed);
}

}  // namespace
