// The two records every image-processing decision of a scan is made from: the scanner core fills
// them from its options and hands them to the pipeline (pipeline_api.h). The image-process
// parameter record is also sent to t74 devices before a scan, so its layout is fixed to the
// byte: 4340 bytes, little-endian, every byte not named here zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qarn {

#pragma pack(push, 1)
// Packing stops the compiler from adding gaps, so the pad and reserved members spell them out, and
// the number in such a name is its byte offset: pad66 starts at byte 66. A field put into a gap
// must take exactly its own size from the pad there. No member has an initialiser, so a local
// record has to be created with {} for its unnamed bytes to be zero.
struct image_process_params {
    uint8_t papertype;
    uint8_t orientation;
    uint8_t en_sizecheck;
    uint8_t pad3;
    // This and the other multi-byte fields sit at multiples of their own size, but the packed
    // record itself has an alignment of 1. A pointer to a field is therefore aligned only if the
    // record's start is.
    float imageRotateDegree;
    uint8_t is_duplex;
    uint8_t en_fold;
    uint8_t pad10[2];
    int32_t pixtype;
    int32_t automaticcolor;
    int32_t always_one;
    float resolution_dst;
    float resolution_native;
    float gamma;
    float contrast;
    float brightness;
    float binary_threshold;
    uint8_t is_autocontrast;
    uint8_t is_autocrop;
    uint8_t is_autodiscradblank_normal;
    uint8_t pad51;
    int32_t discardblank_percent;
    uint8_t is_autodiscradblank_vince;
    uint8_t is_switchfrontback;
    uint8_t autodescrew;
    uint8_t multi_output_red;
    uint8_t hsvcorrect;
    uint8_t filter;
    uint8_t sharpen;
    uint8_t enhance_color;
    uint8_t fillbackground;
    uint8_t is_convex;
    uint8_t pad66[2];
    int32_t noise;
    int32_t indent;
    int32_t AutoCrop_threshold;
    uint16_t scannum;
    uint8_t is_backrotate180;
    uint8_t is_dogeardetection;
    uint8_t capturepixtype;
    uint8_t en_doublefeed;
    uint8_t pad86[2];
    uint8_t hardware[4];
    int32_t reserved92;
    uint8_t is_fillhole;
    uint8_t pad97[3];
    int32_t fillholeratio;
    uint8_t is_detachnoise;
    uint8_t pad105[3];
    int32_t detachnoise;
    uint8_t is_autotext;
    uint8_t isfillcolor;
    uint8_t pad114[2];
    int32_t refuseInflow;
    int32_t reserved120;
    int32_t removeMorr;
    int32_t errorExtention;
    int32_t textureRemove;
    int32_t is_split;
    // The crop switch and its four numbers are five 32-bit values in a row, bytes 140 to 159.
    int32_t crop_enable;
    int32_t crop_x;
    int32_t crop_y;
    int32_t crop_width;
    int32_t crop_height;
    int32_t multi_output_type;
    uint8_t is_dark_sample;
    uint8_t pad165[3];
    int32_t dogeardistabce;
    uint8_t fadeback;
    uint8_t pad173[3];
    int32_t fadeback_range;
    uint8_t isuoloadexceptionimage;
    uint8_t pad181[3];
    int32_t fillhole_top;
    int32_t fillhole_bottom;
    int32_t fillhole_left;
    int32_t fillhole_right;
    uint8_t fold_concatmode;
    uint8_t pad201[3];
    int32_t HsvFilterType;
    uint8_t is_colorcast;
    uint8_t pad209[3];
    int32_t blank_edge_width;
    uint8_t pad216[12];
    uint8_t en_contaminationdetection;
    uint8_t is_autodiscradblank_size;
    uint8_t pad230[2];
    int32_t refuse_inflow_level;
    int32_t maxsize_sanp_height;
    uint8_t image_packaged_with_info;
    // Fills the record from byte 241 to its end, 4099 bytes. A field added at the front of this
    // tail must raise the 241 by its size, in the name and in the subtraction, to keep the total.
    uint8_t reserved241[4340 - 241];
};
#pragma pack(pop)

// The size alone does not prove the layout: a field added early and paid for by a shorter tail
// keeps 4340 bytes but moves everything in between. The offset checks below catch that.
static_assert(sizeof(image_process_params) == 4340, "the parameter record is 4340 bytes");
// These checks pin chosen fields, not each one. Two neighbours of the same size between two pinned
// fields could change places and still compile, so order has to be watched by hand there.
static_assert(offsetof(image_process_params, imageRotateDegree) == 4, "layout");
static_assert(offsetof(image_process_params, pixtype) == 12, "layout");
static_assert(offsetof(image_process_params, resolution_dst) == 24, "layout");
static_assert(offsetof(image_process_params, is_autocontrast) == 48, "layout");
static_assert(offsetof(image_process_params, discardblank_percent) == 52, "layout");
static_assert(offsetof(image_process_params, is_convex) == 65, "layout");
static_assert(offsetof(image_process_params, noise) == 68, "layout");
static_assert(offsetof(image_process_params, scannum) == 80, "layout");
static_assert(offsetof(image_process_params, hardware) == 88, "layout");
static_assert(offsetof(image_process_params, is_fillhole) == 96, "layout");
static_assert(offsetof(image_process_params, fillholeratio) == 100, "layout");
static_assert(offsetof(image_process_params, detachnoise) == 108, "layout");
static_assert(offsetof(image_process_params, is_autotext) == 112, "layout");
static_assert(offsetof(image_process_params, refuseInflow) == 116, "layout");
static_assert(offsetof(image_process_params, removeMorr) == 124, "layout");
static_assert(offsetof(image_process_params, crop_enable) == 140, "layout");
static_assert(offsetof(image_process_params, crop_height) == 156, "layout");
static_assert(offsetof(image_process_params, multi_output_type) == 160, "layout");
static_assert(offsetof(image_process_params, is_dark_sample) == 164, "layout");
static_assert(offsetof(image_process_params, dogeardistabce) == 168, "layout");
static_assert(offsetof(image_process_params, fadeback_range) == 176, "layout");
static_assert(offsetof(image_process_params, isuoloadexceptionimage) == 180, "layout");
static_assert(offsetof(image_process_params, fillhole_top) == 184, "layout");
static_assert(offsetof(image_process_params, fillhole_right) == 196, "layout");
static_assert(offsetof(image_process_params, fold_concatmode) == 200, "layout");
static_assert(offsetof(image_process_params, HsvFilterType) == 204, "layout");
static_assert(offsetof(image_process_params, is_colorcast) == 208, "layout");
static_assert(offsetof(image_process_params, blank_edge_width) == 212, "layout");
static_assert(offsetof(image_process_params, en_contaminationdetection) == 228, "layout");
static_assert(offsetof(image_process_params, is_autodiscradblank_size) == 229, "layout");
static_assert(offsetof(image_process_params, refuse_inflow_level) == 232, "layout");
static_assert(offsetof(image_process_params, maxsize_sanp_height) == 236, "layout");
static_assert(offsetof(image_process_params, image_packaged_with_info) == 240, "layout");

// The pipeline's own settings, handed over beside the parameter record (in memory only).
struct pipeline_settings {
    // The packing ended above, so this record has the compiler's usual alignment and may have
    // gaps: the three bytes from black_white on are followed by an unnamed one before threshold.
    // Copy or compare it by member, not as a fixed byte image. It has no initialisers either, so
    // members not set after a plain declaration hold no defined value.
    int32_t resolution;
    int32_t eight;
    int32_t channels;
    int32_t color_mode;
    int32_t paper;
    int32_t page;
    uint8_t black_white;
    uint8_t original_image;
    uint8_t multiout;
    int32_t threshold;
    uint8_t quality_first;
    uint8_t distortion_test;
    uint8_t zero;
    float one;
    uint8_t io_150_value;
    uint8_t shadow_correction;
    uint8_t discard_blank;
    uint8_t source_not_adf;
    uint8_t auto_contrast;
    uint8_t auto_threshold;
    int32_t remove_line;
    int32_t bkg_fill_color;
    int32_t bkg_fill_red;
    int32_t bkg_fill_green;
    int32_t bkg_fill_blue;
    // The caller takes a sheet's sides one at a time (imgproc_next_side) where they can go so.
    uint8_t sides_one_by_one;
};

// Fields of the 64-bit settings word (first bit, bit count).
namespace settings_word {
// Bits count from the least significant one, which is 0, so {16, 3} covers bits 16 to 18.
struct field {
    unsigned first;
    unsigned count;
};
// The fields lie end to end from bit 0 to bit 49 without gap or overlap. Widening one would run
// into the next; bits 50 to 63 are not claimed by any field here.
constexpr field rid_multiout_red{0, 1};
constexpr field rid_answer_sheet_red{1, 1};
constexpr field erase_bkg{2, 1};
constexpr field noise_optimize{3, 1};
constexpr field exchange{4, 1};
constexpr field split{5, 1};
constexpr field rid_hole{6, 1};
constexpr field dark_sample{7, 1};
constexpr field rotate_bkg_180{8, 1};
constexpr field check_dog_ear{9, 1};
constexpr field anti_permeate{10, 1};
constexpr field rid_morr{11, 1};
constexpr field err_extension{12, 1};
constexpr field rid_grid{13, 1};
constexpr field bkg_fill_mode{14, 2};
constexpr field permeate_level{16, 3};
constexpr field multiout_type{19, 3};
constexpr field erase_black_frame{22, 1};
constexpr field anti_skew{23, 1};
constexpr field filter{24, 3};
constexpr field mode{27, 3};
// Covers bits 30 to 32 and so crosses the middle of the word; splitting the word into two 32-bit
// halves would cut this field in two.
constexpr field page{30, 3};
constexpr field paper{33, 8};
constexpr field sharpen{41, 4};
constexpr field direction{45, 4};
constexpr field image_quality{49, 1};

// Moves the field down to bit 0 and masks off what lies above it. For paper {33, 8} the mask is
// 255, so a word holding 19 << 33 gives 19. The result is 32 bits wide, which limits a field to
// that many bits.
constexpr uint32_t get(uint64_t word, field f) {
    return static_cast<uint32_t>((word >> f.first) & ((uint64_t(1) << f.count) - 1));
}
// Returns a new word and leaves the other fields as they were; the caller has to keep the result.
// The value is widened before the shift, since a 32-bit one could not be moved to bit 33. Bits
// that do not fit are dropped without a sign: 9 put into the 3-bit mode field is stored as 1.
constexpr uint64_t set(uint64_t word, field f, uint32_t value) {
    const uint64_t mask = ((uint64_t(1) << f.count) - 1) << f.first;
    return (word & ~mask) | ((uint64_t(value) << f.first) & mask);
}

// Colour modes of the settings word.
enum : uint32_t {
    // The enum is unscoped with uint32_t beneath, so its names can be passed to set() and compared
    // with what get() returns without a cast.
    color_mode_bw = 0,
    color_mode_gray = 1,
    color_mode_color = 2,
    color_mode_auto = 3
};
// Paper ids of the settings word with rules of their own.
enum : uint32_t {
    // The highest id, 22, needs five bits and fits well within the 8-bit paper field.
    paper_match_original = 19,
    paper_max_size = 20,
    paper_max_size_crop = 21,
    paper_trifold_test = 22
};
}  // namespace settings_word

}  // namespace qarn
