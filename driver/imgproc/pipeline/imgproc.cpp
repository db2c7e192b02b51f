/*
 * Runs the working images of a sheet through numbered steps. init_step_order fills a sorted map
 * from order number to operation, and run_image_steps walks it, calling the operations through a
 * table of member pointers, so that an override in the object's own class is the one that runs.
 * The steps share the images and the values the setters store, so those must be in place before
 * the walk. A step status other than ok ends it early.
 */
#include "imgproc/pipeline/imgproc.h"

#include <cstring>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "QarnScannerQd.h"
#include "api/util/debug_settings.h"
#include "api/util/driver_log.h"

namespace qarn {

namespace {

struct step_entry {
    const char* name;
    imgproc::step_fn fn;
};

// Indexed by the step_op value: enum and table expand the same macro list, so inserting or moving
// a name there shifts both together. An entry added by hand to only one of them would make the
// walk call the wrong step.
const step_entry step_table[] = {
#define IMGPROC_STEP_ENTRY(name) {#name, &imgproc::name},
    IMGPROC_STEP_OPERATIONS(IMGPROC_STEP_ENTRY)
#undef IMGPROC_STEP_ENTRY
};
static_assert(sizeof step_table / sizeof step_table[0] == size_t(step_op::count),
              "one table entry per step operation");

// The general order; the variants start from it or build their own.
const std::pair<int32_t, step_op> base_order[] = {
    {4, step_op::color_cast_correction},
    {5, step_op::stretch_height},
    {6, step_op::split_original},
    {7, step_op::change_front_back},
    {8, step_op::dogear_detection},
    {9, step_op::size_detection},
    {10, step_op::fill_hole},
    {11, step_op::output_single},
    {12, step_op::auto_crop_long},
    {13, step_op::auto_crop},
    {14, step_op::remove_dispersion},
    {15, step_op::get_distortion_value},
    {17, step_op::discard_blank},
    {18, step_op::fade_background},
    {19, step_op::resolution_change},
    {20, step_op::custom_crop},
    {21, step_op::filter_channel},
    {22, step_op::custom_gamma},
    {23, step_op::brightness_contrast_gamma},
    {24, step_op::remove_answer_sheet_red},
    {25, step_op::anti_inflow},
    {26, step_op::shadow_correction},
    {27, step_op::color_correction},
    {28, step_op::rotate},
    {29, step_op::fold},
    {31, step_op::sharpen},
    {32, step_op::binarize},
    {33, step_op::remove_noise},
    {34, step_op::multi_out_red},
    {35, step_op::split_image},
    {36, step_op::auto_color},
    {37, step_op::auto_contrast},
    {38, step_op::remove_line},
    {39, step_op::text_direction},
    {40, step_op::multi_out},
};

}  // namespace

// A negative value cast to step_op becomes a huge size_t, so the one comparison catches both ends
// of the range.
const char* step_op_name(step_op op) {
    const size_t i = size_t(op);
    return i < size_t(step_op::count) ? step_table[i].name : "unknown";
}

// The paper table is built from the parameter because product_ is declared after paper_table_ and
// has no value yet at that point. The step order is left empty here: a virtual call from this
// constructor would not reach a derived init_step_order.
imgproc::imgproc(product_type type, bool advanced_cpu)
    : advanced_cpu_(advanced_cpu),
      paper_table_(paper_size_table_create(int32_t(type))),
      product_(type) {
    correction_flags_ &= ~(1u << 6);
    // Process-wide: off without the advanced paths, on only when debug.cfg asks for speed.
    if (!advanced_cpu)
        cv::setUseOptimized(false);
    else if (cfg_opencv_speed_first())
        cv::setUseOptimized(true);
}

imgproc::~imgproc() = default;

// Order numbers are map keys, so adding a number twice replaces the earlier step, and the entry
// added last with number 1 still runs before number 4.
void imgproc::init_step_order() {
    step_order_.clear();
    for (const auto& entry : base_order) add_step(entry.first, entry.second);
    if (product_ == product_type::T87 || product_ == product_type::T98)
        add_step(1, step_op::lens_dirty_detection);
}

std::vector<std::pair<int32_t, step_op>> imgproc::step_order() const {
    return {step_order_.begin(), step_order_.end()};
}

uint32_t imgproc::run_image_steps(void* distortion, uint32_t* size, uint8_t test_mode) {
    if (images_.empty()) {
        driver_log(log_level::info, "Enter image_process, but mats_ is empty, return ok.");
        return imgproc_status::ok;
    }
    test_mode_ = test_mode;
    if (settings_.original_image) {
        // Original images: no step runs; a colour sheet of a grey or black-and-white scan
        // still comes out grey.
        if ((settings_.color_mode == 0 || settings_.color_mode == 1) &&
            images_[0].type() == CV_8UC3) {
            // The first image decides whether the loop runs at all; inside it, images that are not
            // 8-bit three-channel are left as they are, since the conversion would reject a grey
            // one.
            for (cv::Mat& image : images_)
                if (image.type() == CV_8UC3) cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
        }
        return imgproc_status::ok;
    }
    driver_log(log_level::info, "Start algorithm this time -----");
    // Counts the steps actually walked, not their order numbers: in the base order number 15 gets
    // position 11 and number 17 gets position 12.
    int position = 0;
    for (const auto& entry : step_order_) {
        const uint32_t status =
            (this->*step_table[size_t(entry.second)].fn)(distortion, size, position++);
        // Tested before the status, so in this mode the walk ends after order number 2 with ok,
        // whatever that step answered.
        if (is_zynq_product(product_) && settings_.io_150_value && entry.first == 2)
            return imgproc_status::ok;
        if (status != imgproc_status::ok) return status;
    }
    driver_log(log_level::info, "Finish algorithm this time -----");
    return imgproc_status::ok;
}

void imgproc::set_dump_info(uint32_t flags, const std::string& folder, uint32_t image_number) {
    dump_flags_ = flags;
    if (!folder.empty()) dump_folder_ = folder;
    image_number_ = image_number;
}

void imgproc::set_correction_map(const pipeline_option_map& map) {
    if (&map != &correction_map_) correction_map_ = map;
}

void imgproc::set_params(const image_process_params& params, const pipeline_settings& settings,
                         int32_t threshold) {
    // The byte copy requires image_process_params to stay trivially copyable; a string or vector
    // member would break it.
    std::memcpy(&params_, &params, sizeof params_);
    settings_ = settings;
    threshold_ = threshold;
}

void imgproc::set_gamma_table(const uint8_t* table, uint32_t length) {
    // A null table or a length of 0 keeps a table that was not applied yet.
    if (!table || length == 0) return;
    // Copies the entries, so the caller may free its table afterwards; `length` must not exceed
    // what it holds.
    gamma_table_.assign(table, table + length);
}

void imgproc::set_tone_limits(float gamma, uint32_t max_brightness) {
    zynq_gamma_ = gamma;
    zynq_max_brightness_ = max_brightness;
}

// Step order, settings, gamma table and OCR engine stay.
void imgproc::reset() {
    image_number_ = 0;
    images_.clear();
    held_sides_.clear();
    correction_stash_.clear();
    // The scan is over: the sides' decode buffers are not kept while the scanner waits.
    jpeg_decoder_.release_buffers();
}

// Repeated calls keep the existing engine; after a failed creation the pointer stays null, so the
// next call tries again.
void imgproc::init_text_direction() {
    if (ocr_) return;
    ocr_ = create_text_direction_ocr(text_direction_engine_tesseract);
    if (!ocr_)
        driver_log(log_level::warning,
                   "No OCR engine for text direction detection, pages keep their direction.");
}

void imgproc::destroy_ocr() { ocr_.reset(); }

void imgproc::notify(const char* name, uint32_t value) const {
    if (callback_) callback_(name, value);
}

uint32_t imgproc::load_correction(void*, uint32_t*, int) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }

uint32_t imgproc::center_cut(void*, uint32_t*, int) { return imgproc_status::ok; }

uint32_t imgproc::no_operation(void*, uint32_t*, int) { return imgproc_status::ok; }

// `out` is left untouched, so a status of ok does not mean that a paired image exists.
uint32_t imgproc::correct_pair(cv::Mat&, cv::Mat& first, cv::Mat& second, const void*) {
    first.release();
    second.release();
    return imgproc_status::ok;
}

}  // namespace qarn
