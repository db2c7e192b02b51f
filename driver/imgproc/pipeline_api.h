// The per-scan image pipeline as the scanner core sees it: one object per scanner, used only on
// the scanner's image thread. The pipeline decodes a raw packet (or takes decoded rows), runs its
// steps and hands out the finished images one by one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "api/util/image_records.h"

namespace qarn {

class tiny_buffer;
struct imgproc;
struct image_process_params;
struct pipeline_settings;

// One finished image of the pipeline.
struct imgproc_final_image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits = 8;
    uint32_t channels = 1;
    uint32_t bytes_per_line = 0;
    uint32_t total_bytes = 0;
    uint32_t status = 0;
    uint64_t extra = 0;
};

// Per-page checks of the pipeline report through this (check name, status).
using imgproc_callback = std::function<void(const char* name, uint32_t status)>;
// Index to (flags word, correction images) for the ZYNQ variant; empty for the others.
struct pipeline_option_entry {
    uint32_t flags = 0;
    cv::Mat corrections[3];
};
using pipeline_option_map = std::map<int, pipeline_option_entry>;

// The variant that suits the model (t72, t74, t86 and the general one); null when none.
imgproc* create_imgproc(uint32_t model_code, bool advanced_cpu);
void imgproc_free(imgproc* pipeline);
void imgproc_reset(imgproc* pipeline);

void imgproc_set_dump_info(imgproc* pipeline, uint32_t dump_flags, const std::string& folder,
                           uint32_t image_number);
void imgproc_set_option_map(imgproc* pipeline, const pipeline_option_map& options);
void imgproc_set_params(imgproc* pipeline, const image_process_params& params,
                        const pipeline_settings& settings, int32_t binary_threshold);
void imgproc_set_callback(imgproc* pipeline, imgproc_callback callback);
// `count` 0 (none), 256 (one table) or 768 (three interleaved channels).
void imgproc_set_gamma_table(imgproc* pipeline, const uint8_t* table, uint32_t count);

// 0, 283 and 285 count as success for the calls below that return a status.
uint32_t imgproc_load_buffer(imgproc* pipeline, tiny_buffer& packet);
uint32_t imgproc_set_images(imgproc* pipeline, const std::vector<cv::Mat>& images,
                            const image_process_params& params, const packet_header& header);
uint32_t imgproc_decode(imgproc* pipeline);
void imgproc_skip_top_lines(imgproc* pipeline, uint32_t count);
// 0 and 283 success, 285 a blank page was discarded, anything else fatal. `distortion`, when
// given, receives the measurement of a test-chart sheet.
uint32_t imgproc_process(imgproc* pipeline, void* distortion, uint32_t distortion_size, int flag);
void imgproc_finish(imgproc* pipeline);
// Decodes the next side of a sheet whose sides go through the steps one at a time, for another
// process, finish and final images; non-zero when no side is left (or it cannot be decoded).
uint32_t imgproc_next_side(imgproc* pipeline);
// True while a side of the sheet waits for imgproc_next_side.
bool imgproc_has_next_side(imgproc* pipeline);
// 0 and the record of final image `index`; non-zero when there is none. `data` stays valid
// until the next call that changes the pipeline's images.
uint32_t imgproc_get_final_image(imgproc* pipeline, imgproc_final_image& image,
                                 const uint8_t** data, int index);
// Hands the bytes of final image `index` (those get_final_image shows) to `owner`, the pipeline
// keeping none of them; 0. Non-zero, `owner` empty, when there is no such image or its bytes
// are shared with something the pipeline keeps (the caller copies them then).
uint32_t imgproc_take_final_image(imgproc* pipeline, int index, std::shared_ptr<uint8_t>& owner);
// Gives the page buffers kept for the next sides back to the system (at the end of a scan).
void imgproc_release_side_buffers();
void imgproc_dump_images(imgproc* pipeline, const std::string& path);
// 1-bit rows (most significant bit first, 1 white) of 8-bit grey (or colour) rows.
std::vector<uint8_t> imgproc_gray_to_mono(imgproc* pipeline, const uint8_t* rows, uint32_t width,
                                          uint32_t height, uint32_t bytes_per_line,
                                          int32_t threshold, bool error_diffusion, bool reverse);

// Dynamic flat-field correction of the current images into `folder`; 0 on success.
uint32_t imgproc_dynamic_correct_a(imgproc* pipeline, const std::string& folder,
                                   std::vector<std::string>& files,
                                   std::vector<std::string>& archives);
// The static method of flat-field correction (the current image is a white sheet on a dark
// background) into `folder`; 0 on success.
uint32_t imgproc_dynamic_correct_b(imgproc* pipeline, const std::string& folder,
                                   std::vector<std::string>& files);
// The table a device's one-entry correction archive carries; empty when it holds none.
cv::Mat imgproc_unzip_correction_image(imgproc* pipeline, const uint8_t* data, uint64_t size);
// Automatic text direction: the detection is made ready (0), or released.
uint32_t imgproc_init_text_direction(imgproc* pipeline);
uint32_t imgproc_destroy_ocr(imgproc* pipeline);
// The entries of an in-memory zip archive.
std::vector<std::vector<uint8_t>> read_zip_entries(const uint8_t* data, uint64_t size);

// The ZYNQ family's tone limits: the gamma (the float's bits in the low 32 bits) and the
// maximum brightness (the high 32 bits); 0.
uint32_t imgproc_set_tone_limits(imgproc* pipeline, uint64_t value);
// The target block of a pair of static correction images: the reference colour (0 when
// none), the piecewise tone curve and the per-channel targets switched on or off.
struct imgproc_target_block {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    uint8_t tone_curve = 0;
    uint8_t channel_targets = 0;
};
// Lookup-table data from a pair of reference images of one side and resolution.
uint32_t imgproc_correct_pair(imgproc* pipeline, cv::Mat& out, cv::Mat first, cv::Mat second,
                              const imgproc_target_block& target);

// The per-object calls above as one table: the scanner reaches its pipeline through it, so a
// test can run the scanner over a pipeline of its own.
struct pipeline_calls {
    imgproc* (*create)(uint32_t model_code, bool advanced_cpu);
    void (*free)(imgproc*);
    void (*reset)(imgproc*);
    void (*set_dump_info)(imgproc*, uint32_t, const std::string&, uint32_t);
    void (*set_option_map)(imgproc*, const pipeline_option_map&);
    void (*set_params)(imgproc*, const image_process_params&, const pipeline_settings&, int32_t);
    void (*set_callback)(imgproc*, imgproc_callback);
    void (*set_gamma_table)(imgproc*, const uint8_t*, uint32_t);
    uint32_t (*load_buffer)(imgproc*, tiny_buffer&);
    uint32_t (*set_images)(imgproc*, const std::vector<cv::Mat>&, const image_process_params&,
                           const packet_header&);
    uint32_t (*decode)(imgproc*);
    void (*skip_top_lines)(imgproc*, uint32_t);
    uint32_t (*process)(imgproc*, void*, uint32_t, int);
    void (*finish)(imgproc*);
    uint32_t (*get_final_image)(imgproc*, imgproc_final_image&, const uint8_t**, int);
    void (*dump_images)(imgproc*, const std::string&);
    std::vector<uint8_t> (*gray_to_mono)(imgproc*, const uint8_t*, uint32_t, uint32_t, uint32_t,
                                         int32_t, bool, bool);
    uint32_t (*dynamic_correct_a)(imgproc*, const std::string&, std::vector<std::string>&,
                                  std::vector<std::string>&);
    // Automatic text direction: the detection is made ready, or released.
    uint32_t (*init_text_direction)(imgproc*);
    uint32_t (*destroy_ocr)(imgproc*);
    // The ZYNQ family's calls; null in tables that do without them.
    uint32_t (*set_tone_limits)(imgproc*, uint64_t) = nullptr;
    uint32_t (*correct_pair)(imgproc*, cv::Mat&, cv::Mat, cv::Mat,
                             const imgproc_target_block&) = nullptr;
    // Null in tables whose images are copied out instead.
    uint32_t (*take_final_image)(imgproc*, int, std::shared_ptr<uint8_t>&) = nullptr;
    // Null in tables whose pipeline takes every side of a sheet at once.
    uint32_t (*next_side)(imgproc*) = nullptr;
    bool (*has_next_side)(imgproc*) = nullptr;
};
// The table of the pipeline linked into the driver.
const pipeline_calls& linked_pipeline_calls();

// Converts a BMP (file or memory) into a TIFF, JPEG or PNG file or an encoded buffer from
// alloc_conversion_buffer (io-control 0x0C0DE125); `request` is the conversion record of two
// 40-byte image descriptors, `threshold` the scanner's binarisation threshold for group 4.
uint32_t convert_image_format(void* request, unsigned* length, int32_t threshold);

}  // namespace qarn
