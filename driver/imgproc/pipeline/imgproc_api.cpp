// The pipeline as the scanner core calls it: plain functions over the pipeline object.
#include <cstring>
#include <opencv2/core.hpp>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/pipeline/imgproc_extra_api.h"
#include "imgproc/pipeline_api.h"
#include "imgproc/steps/side_buffers.h"

namespace qarn {

namespace {

// OpenCV makes the state of its parallel loops at their first use and destroys it at exit, the
// newest objects first. Made while this library loads, it is older than the unload work of the
// layers above (made when they load, after this library), which stops the image threads that
// run those loops; made at a scan's first image, exit would destroy it under a running scan.
struct parallel_state_made_at_load {
    // The returned count is dropped on purpose: the call is made for its side effect, so removing
    // it as unused would undo the ordering described above.
    parallel_state_made_at_load() { cv::getNumThreads(); }
} g_parallel_state;

}  // namespace

// Ownership passes to the caller, who gives the object back through imgproc_free. A null result
// stands for a standard exception during the model lookup or the construction.
imgproc* create_imgproc(uint32_t model_code, bool advanced_cpu) {
    try {
        return make_imgproc(product_type_of_model(model_code), advanced_cpu).release();
    } catch (const std::exception& e) {
        driver_log(log_level::error, "Create image process object failed: %s", e.what());
        return nullptr;
    }
}

// Null is allowed. The virtual destructor lets the variant made by the factory be destroyed
// through this base pointer.
void imgproc_free(imgproc* pipeline) { delete pipeline; }

void imgproc_reset(imgproc* pipeline) {
    if (pipeline) pipeline->reset();
}

void imgproc_set_dump_info(imgproc* pipeline, uint32_t dump_flags, const std::string& folder,
                           uint32_t image_number) {
    if (!pipeline) return;
    pipeline->set_dump_info(dump_flags, folder, image_number);
}

void imgproc_set_option_map(imgproc* pipeline, const pipeline_option_map& options) {
    if (!pipeline) return;
    pipeline->set_correction_map(options);
}

void imgproc_set_params(imgproc* pipeline, const image_process_params& params,
                        const pipeline_settings& settings, int32_t binary_threshold) {
    if (!pipeline) return;
    pipeline->set_params(params, settings, binary_threshold);
}

// An empty callback switches notifications off, because notify tests it before calling.
void imgproc_set_callback(imgproc* pipeline, imgproc_callback callback) {
    if (!pipeline) return;
    pipeline->set_callback(std::move(callback));
}

void imgproc_set_gamma_table(imgproc* pipeline, const uint8_t* table, uint32_t count) {
    if (!pipeline) return;
    pipeline->set_gamma_table(table, count);
}

uint32_t imgproc_load_buffer(imgproc* pipeline, tiny_buffer& packet) {
    if (!pipeline) return SCANNER_ERR_IMAGE_PROC_FATAL;
    return pipeline->load_buffer(packet);
}

// A null pipeline gives 0, which is not a distinct failure code here: the normal answer is a word
// of the packet header.
uint32_t imgproc_set_images(imgproc* pipeline, const std::vector<cv::Mat>& images,
                            const image_process_params& params, const packet_header& header) {
    if (!pipeline) return 0;
    return pipeline->set_images(images, params, &header);
}

uint32_t imgproc_decode(imgproc* pipeline) {
    if (!pipeline) return SCANNER_ERR_IMAGE_PROC_FATAL;
    return pipeline->decode();
}

void imgproc_skip_top_lines(imgproc* pipeline, uint32_t count) {
    if (!pipeline) return;
    pipeline->skip_top_lines(int64_t(count));
}

// Steps get a pointer to a local copy of the size, so a change they make is seen by later steps
// but does not reach the caller. `flag` keeps only its low 8 bits: 257 arrives as test mode 1.
uint32_t imgproc_process(imgproc* pipeline, void* distortion, uint32_t distortion_size, int flag) {
    if (!pipeline) return SCANNER_ERR_IMAGE_PROC_FATAL;
    uint32_t size = distortion_size;
    return pipeline->run_image_steps(distortion, &size, uint8_t(flag));
}

// The status of finish() is dropped here, so a caller cannot learn from this call whether it
// succeeded.
void imgproc_finish(imgproc* pipeline) {
    if (pipeline) pipeline->finish();
}

// A null pipeline answers like one with no side left, so a loop over the sides simply ends. The
// side decoded here needs its own imgproc_process call, since the earlier walk covered only the
// images present then.
uint32_t imgproc_next_side(imgproc* pipeline) {
    if (!pipeline) return SCANNER_ERR_NO_DATA;
    return pipeline->next_side();
}

bool imgproc_has_next_side(imgproc* pipeline) { return pipeline && pipeline->has_next_side(); }

// With a null pipeline `image` and `data` keep their old contents, so check the status before
// reading them.
uint32_t imgproc_get_final_image(imgproc* pipeline, imgproc_final_image& image,
                                 const uint8_t** data, int index) {
    if (!pipeline) return SCANNER_ERR_NO_DATA;
    return pipeline->get_final_image(image, data, index);
}

uint32_t imgproc_take_final_image(imgproc* pipeline, int index, std::shared_ptr<uint8_t>& owner) {
    // Cleared before the null check, so an owner reused in a loop does not keep holding the
    // previous image when this call fails.
    owner.reset();
    if (!pipeline) return SCANNER_ERR_NO_DATA;
    return pipeline->take_final_image(index, owner);
}

void imgproc_release_side_buffers() { release_side_buffers(); }

void imgproc_dump_images(imgproc* pipeline, const std::string& path) {
    if (!pipeline) return;
    pipeline->dump_images(path);
}

std::vector<uint8_t> imgproc_gray_to_mono(imgproc* pipeline, const uint8_t* rows, uint32_t width,
                                          uint32_t height, uint32_t bytes_per_line,
                                          int32_t threshold, bool error_diffusion, bool reverse) {
    // Without a pipeline the settings of a plain black-and-white scan apply.
    static const pipeline_settings defaults{};
    // The threshold comes from the argument, not from the one stored by imgproc_set_params; the
    // pipeline contributes its settings only. Both branches are const lvalues of one type, so the
    // settings are not copied.
    return pack_gray_to_mono(pipeline ? pipeline->settings() : defaults, rows, width, height,
                             bytes_per_line, threshold, error_diffusion, reverse);
}

// Answers 0 even when no engine could be created; has_ocr() on the pipeline tells the difference.
uint32_t imgproc_init_text_direction(imgproc* pipeline) {
    if (!pipeline) return SCANNER_ERR_IMAGE_PROC_FATAL;
    pipeline->init_text_direction();
    return 0;
}

// Null counts as success, as there is no engine to destroy.
uint32_t imgproc_destroy_ocr(imgproc* pipeline) {
    if (!pipeline) return 0;
    pipeline->destroy_ocr();
    return 0;
}

uint32_t imgproc_line_rgb_detect(imgproc* pipeline, int32_t, int32_t) {
    if (!pipeline) return SCANNER_ERR_NO_DATA;
    return pipeline->line_rgb_detect();
}

// Two values travel in one word: the low half holds the bit pattern of a float gamma, the high
// half the maximum brightness. For example 0x000000C83F800000 gives gamma 1.0 and brightness 200.
uint32_t imgproc_set_tone_limits(imgproc* pipeline, uint64_t value) {
    if (!pipeline) return SCANNER_ERR_IMAGE_PROC_FATAL;
    const uint32_t gamma_bits = uint32_t(value & 0xFFFFFFFFu);
    float gamma = 0;
    // Copies the bits unchanged; a numeric cast would turn 0x3F800000 into 1065353216.0 instead of
    // 1.0, and reading through a cast pointer would break the aliasing rules.
    std::memcpy(&gamma, &gamma_bits, sizeof gamma);
    pipeline->set_tone_limits(gamma, uint32_t(value >> 32));
    return 0;
}

}  // namespace qarn
