// The pipeline calls of the driver while the per-model pipelines are absent: every one goes to
// the pass-through pipeline.
#include "imgproc/pipeline_api.h"
#include "scanner/passthrough_pipeline.h"

namespace pp = passthrough_pipeline;

// Adds no members to its base, so an `imgproc*` converts implicitly to a pointer to `pp::state`,
// and the wrappers below can pass their handle straight on.
struct imgproc : pp::state {};

// The caller owns the object and gives it back through imgproc_free. The model code is stored
// before the pointer goes out, and no other wrapper here writes it directly. The bool is unnamed
// and has no effect on the result.
imgproc* create_imgproc(uint32_t model_code, bool) {
    auto* p = new imgproc;
    p->model = model_code;
    return p;
}
// Deletes through the same type that create_imgproc allocates, so the base needs no virtual
// destructor for this. A null pointer does nothing; any other handle is dead after the call.
void imgproc_free(imgproc* pipeline) { delete pipeline; }
void imgproc_reset(imgproc* pipeline) { pp::reset(pipeline); }
void imgproc_set_dump_info(imgproc* pipeline, uint32_t dump_flags, const std::string& folder,
                           uint32_t image_number) {
    pp::set_dump_info(pipeline, dump_flags, folder, image_number);
}
void imgproc_set_option_map(imgproc* pipeline, const pipeline_option_map& options) {
    pp::set_option_map(pipeline, options);
}
void imgproc_set_params(imgproc* pipeline, const image_process_params& params,
                        const pipeline_settings& settings, int32_t binary_threshold) {
    pp::set_params(pipeline, params, settings, binary_threshold);
}
// The callback arrives by value and is moved on, which spares a second copy of whatever it has
// captured.
void imgproc_set_callback(imgproc* pipeline, imgproc_callback callback) {
    pp::set_callback(pipeline, std::move(callback));
}
void imgproc_set_gamma_table(imgproc* pipeline, const uint8_t* table, uint32_t count) {
    pp::set_gamma_table(pipeline, table, count);
}
uint32_t imgproc_load_buffer(imgproc* pipeline, tiny_buffer& packet) {
    return pp::load_buffer(pipeline, packet);
}
uint32_t imgproc_set_images(imgproc* pipeline, const std::vector<cv::Mat>& images,
                            const image_process_params& params, const packet_header& header) {
    return pp::set_images(pipeline, images, params, header);
}
uint32_t imgproc_decode(imgproc* pipeline) { return pp::decode(pipeline); }
void imgproc_skip_top_lines(imgproc* pipeline, uint32_t count) {
    pp::skip_top_lines(pipeline, count);
}
uint32_t imgproc_process(imgproc* pipeline, void* distortion, uint32_t distortion_size, int flag) {
    return pp::process(pipeline, distortion, distortion_size, flag);
}
void imgproc_finish(imgproc* pipeline) { pp::finish(pipeline); }
uint32_t imgproc_get_final_image(imgproc* pipeline, imgproc_final_image& image,
                                 const uint8_t** data, int index) {
    return pp::get_final_image(pipeline, image, data, index);
}
void imgproc_dump_images(imgproc* pipeline, const std::string& path) {
    pp::dump_images(pipeline, path);
}
std::vector<uint8_t> imgproc_gray_to_mono(imgproc* pipeline, const uint8_t* rows, uint32_t width,
                                          uint32_t height, uint32_t bytes_per_line,
                                          int32_t threshold, bool error_diffusion, bool reverse) {
    return pp::gray_to_mono(pipeline, rows, width, height, bytes_per_line, threshold,
                            error_diffusion, reverse);
}
uint32_t imgproc_dynamic_correct_a(imgproc* pipeline, const std::string& folder,
                                   std::vector<std::string>& files,
                                   std::vector<std::string>& archives) {
    return pp::dynamic_correct_a(pipeline, folder, files, archives);
}
// Neither argument is read: the list is empty whatever the buffer holds, so a caller sees an
// archive without entries and not an error.
std::vector<std::vector<uint8_t>> read_zip_entries(const uint8_t*, uint64_t) { return {}; }
// A constant 0 without reading the handle, so the state is unchanged and even a null pointer is
// accepted.
uint32_t imgproc_init_text_direction(imgproc*) { return 0; }
// Constant in the same way: the call above sets nothing up, so there is nothing to release here.
uint32_t imgproc_destroy_ocr(imgproc*) { return 0; }
