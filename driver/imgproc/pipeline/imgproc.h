// The per-scan image pipeline: one object per opened scanner, of the class its product type
// selects. It decodes a sheet's raw packet into working images, walks its step order over them
// and turns them into final images. Used only on the scanner's image thread; no locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "api/util/driver_utils.h"
#include "api/util/image_records.h"
#include "imgproc/decode/jpeg_side_decoder.h"
#include "imgproc/decode/raw_decoders.h"
#include "imgproc/image_params.h"
#include "imgproc/pipeline/product_types.h"
#include "imgproc/pipeline/text_direction_ocr.h"
#include "imgproc/pipeline_api.h"

namespace qarn {

// The step operations, in the order of the pipeline's operation table.
#define IMGPROC_STEP_OPERATIONS(X) \
    X(load_correction)             \
    X(stretch_height)              \
    X(split_original)              \
    X(center_cut)                  \
    X(fill_hole)                   \
    X(change_front_back)           \
    X(output_single)               \
    X(auto_crop_long)              \
    X(split_image)                 \
    X(fade_background)             \
    X(multi_out)                   \
    X(multi_out_red)               \
    X(auto_color)                  \
    X(auto_crop)                   \
    X(remove_dispersion)           \
    X(resolution_change)           \
    X(custom_crop)                 \
    X(filter_channel)              \
    X(custom_gamma)                \
    X(brightness_contrast_gamma)   \
    X(anti_inflow)                 \
    X(color_correction)            \
    X(rotate)                      \
    X(remove_texture)              \
    X(remove_moire)                \
    X(sharpen)                     \
    X(remove_noise)                \
    X(binarize)                    \
    X(discard_blank)               \
    X(remove_answer_sheet_red)     \
    X(fold)                        \
    X(resize_quality)              \
    X(no_operation)                \
    X(text_direction)              \
    X(size_detection)              \
    X(lens_dirty_detection)        \
    X(get_distortion_value)        \
    X(color_cast_correction)       \
    X(shadow_correction)           \
    X(dogear_detection)            \
    X(auto_contrast)               \
    X(auto_threshold)              \
    X(remove_line)

enum class step_op {
#define IMGPROC_STEP_ENUM(name) name,
    IMGPROC_STEP_OPERATIONS(IMGPROC_STEP_ENUM)
#undef IMGPROC_STEP_ENUM
        count
};

const char* step_op_name(step_op op);

// Statuses of the pipeline that have no name among the driver's codes.
namespace imgproc_status {
constexpr uint32_t ok = 0;
constexpr uint32_t decode_failed = 0xFFFFFFFFu;  // the raw decoder gave no buffers
constexpr uint32_t stopped_keep_images = 283;    // the walk ended early, images kept
constexpr uint32_t both_sides_blank = 285;       // front and back blank and discarded
}  // namespace imgproc_status

struct imgproc {
public:
    using step_fn = uint32_t (imgproc::*)(void* distortion, uint32_t* size, int position);

    imgproc(product_type type, bool advanced_cpu);
    virtual ~imgproc();
    imgproc(const imgproc&) = delete;
    imgproc& operator=(const imgproc&) = delete;

    // Fills the step order of this class; called once by the factory.
    virtual void init_step_order();

#define IMGPROC_STEP_DECL(name) \
    virtual uint32_t name(void* distortion, uint32_t* size, int position);
    IMGPROC_STEP_OPERATIONS(IMGPROC_STEP_DECL)
#undef IMGPROC_STEP_DECL

    virtual uint32_t load_buffer(tiny_buffer& packet);
    virtual uint32_t decode();
    // The next side a decode held back, decoded as the only working image; SCANNER_ERR_NO_DATA
    // when none is left.
    uint32_t next_side();
    bool has_next_side() const { return !held_sides_.empty(); }
    // True when the sheet's sides may go through the steps one at a time under the current
    // settings: no step that runs compares, swaps, joins or drops them. One side's buffers then
    // live at a time instead of the whole sheet's.
    virtual bool sides_alone() const { return false; }
    // True when a sheet's one image holds both sides side by side (the back left, the front
    // right) for the split step to cut apart.
    virtual bool sheet_side_by_side() const { return false; }
    // Pairs two static correction images into `out`; the base releases both and answers 0.
    virtual uint32_t correct_pair(cv::Mat& out, cv::Mat& first, cv::Mat& second,
                                  const void* target);

    // The walk over the step order (imgproc_process).
    uint32_t run_image_steps(void* distortion, uint32_t* size, uint8_t test_mode);

    // Set-up before every packet.
    void set_dump_info(uint32_t flags, const std::string& folder, uint32_t image_number);
    void set_correction_map(const pipeline_option_map& map);
    void set_params(const image_process_params& params, const pipeline_settings& settings,
                    int32_t threshold);
    void set_callback(imgproc_callback callback) { callback_ = std::move(callback); }
    void set_gamma_table(const uint8_t* table, uint32_t length);
    void set_tone_limits(float gamma, uint32_t max_brightness);

    // Decoded rows instead of a raw packet; answers the header's last word.
    uint32_t set_images(const std::vector<cv::Mat>& images, const image_process_params& params,
                        const packet_header* header);
    void skip_top_lines(int64_t lines);

    // Final images and dumps.
    uint32_t finish();
    uint32_t get_final_image(imgproc_final_image& info, const uint8_t** data, int index) const;
    uint32_t take_final_image(int index, std::shared_ptr<uint8_t>& owner);
    std::vector<uint8_t> gray_to_mono(const uint8_t* rows, uint32_t width, uint32_t height,
                                      uint32_t line_bytes, int32_t threshold, bool error_diffusion,
                                      bool invert) const;
    void dump_images(const std::string& path) const;
    // Called by steps after they changed the images.
    void dump_step(const char* tag, int position) const;
    void reset();

    // Text direction engine.
    void init_text_direction();
    void destroy_ocr();
    bool has_ocr() const { return ocr_ != nullptr; }
    // Line-and-RGB test mode: the sheet is counted, no image follows.
    uint32_t line_rgb_detect();

    // Read access for the scanner core's helpers and tests.
    product_type product() const { return product_; }
    const std::vector<cv::Mat>& images() const { return images_; }
    std::vector<cv::Mat>& images() { return images_; }
    const std::string& trailer_text() const { return trailer_text_; }
    std::vector<std::pair<int32_t, step_op>> step_order() const;
    const pipeline_settings& settings() const { return settings_; }
    const image_process_params& params() const { return params_; }
    const packet_header& header() const { return header_; }
    const std::vector<uint8_t>& gamma_table() const { return gamma_table_; }
    // The sides a two-image correction run waits to pair (the devices send one side a packet).
    std::vector<cv::Mat>& correction_sides() { return correction_stash_; }
    float zynq_gamma() const { return zynq_gamma_; }
    uint32_t zynq_max_brightness() const { return zynq_max_brightness_; }

protected:
    // The shared pattern's helpers for steps.
    void notify(const char* name, uint32_t value) const;

    // Decodes a side-by-side sheet as its two sides, front first and the back held; false, and
    // nothing changed, when that decode does not take it.
    bool decode_sides_apart(const std::vector<uint8_t>& buffer, bool colour);

    void add_step(int32_t order, step_op op) { step_order_[order] = op; }
    void remove_step(int32_t order) { step_order_.erase(order); }

    bool advanced_cpu_;
    std::vector<cv::Mat> correction_stash_;
    paper_size_table paper_table_;
    std::unique_ptr<text_direction_ocr> ocr_;
    imgproc_callback callback_;
    uint8_t test_mode_ = 0;
    packet_header header_{};
    pipeline_settings settings_{};
    image_process_params params_{};
    int32_t threshold_ = 0;
    shared_bytes raw_;
    jpeg_side_decoder jpeg_decoder_;
    std::vector<cv::Mat> images_;
    // The encoded sides of the sheet that wait for next_side(), in order.
    struct held_side {
        shared_bytes bytes;  // null when the side was decoded with the sheet
        bool colour;
        cv::Mat image;
    };
    std::vector<held_side> held_sides_;
    // The decode cut the sheet's side-by-side image into its sides already.
    bool sides_split_ = false;
    std::string trailer_text_;
    product_type product_;
    float lookup_gamma_ = 2.0f;
    int32_t lookup_offset_ = 8;
    std::map<int32_t, step_op> step_order_;
    pipeline_option_map correction_map_;
    uint32_t correction_flags_ = 0;
    cv::Mat correction_images_[3];
    float zynq_gamma_ = 0;
    uint32_t zynq_max_brightness_ = 0;
    std::vector<uint8_t> gamma_table_;  // 256 or 768 entries; empty when none or applied
    uint64_t raw_size_ = 0;
    uint32_t raw_image_type_ = 0;
    uint32_t raw_result_ = 0;
    uint32_t dump_flags_ = 0;
    std::string dump_folder_;
    uint32_t image_number_ = 0;
};

// Packs 8-bit grey rows into 1-bit rows (most significant bit first, 1 for a white pixel, all
// bits inverted with `invert`), binarising them first unless multi-output is on; empty on
// failure.
std::vector<uint8_t> pack_gray_to_mono(const pipeline_settings& settings, const uint8_t* rows,
                                       uint32_t width, uint32_t height, uint32_t line_bytes,
                                       int32_t threshold, bool error_diffusion, bool invert);

// The variant of the product type, with its step order built; never null.
std::unique_ptr<imgproc> make_imgproc(product_type type, bool advanced_cpu);

}  // namespace qarn
