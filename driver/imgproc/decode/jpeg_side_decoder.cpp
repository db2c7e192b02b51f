#include "imgproc/decode/jpeg_side_decoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

// clang-format off
#include <jpeglib.h>  // needs <cstdio> first
// clang-format on

#include "api/util/driver_log.h"

namespace qarn {

namespace {

// libjpeg reports fatal errors by a jump back to the recovery point: the functions that set one
// hold no objects with destructors.
struct quiet_errors {
    jpeg_error_mgr manager;
    jmp_buf recovery;
};

void log_message(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    driver_log(log_level::warning, "JPEG decoder: %s", text);
}

// The first warning of an image is logged; trace messages are not.
void emit_message(j_common_ptr info, int level) {
    if (level < 0 && info->err->num_warnings++ == 0) (*info->err->output_message)(info);
}

void error_exit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<quiet_errors*>(info->err)->recovery, 1);
}

// The error manager of one decode: messages to the log, a fatal error back to `recovery`.
jpeg_error_mgr* quiet_error_manager(quiet_errors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = error_exit;
    errors.manager.emit_message = emit_message;
    errors.manager.output_message = log_message;
    return &errors.manager;
}

// Reads the header and fixes the output: B, G, R or grey, and C, M, Y, K for four-component
// files, which OpenCV's decoder turns into B, G, R or grey itself.
bool read_header(jpeg_decompress_struct& info, quiet_errors& errors, const uint8_t* data,
                 size_t size, bool colour) {
    if (setjmp(errors.recovery)) return false;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.num_components == 4)
        info.out_color_space = JCS_CMYK;
    else
        info.out_color_space = colour ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool read_rows(jpeg_decompress_struct& info, quiet_errors& errors, uint8_t* pixels, size_t step) {
    if (setjmp(errors.recovery)) return false;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * step;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The rows in bands of a few, each row's halves copied out of the band into their own images.
bool read_rows_split(jpeg_decompress_struct& info, quiet_errors& errors, uint8_t* band,
                     size_t band_rows, size_t half_bytes, uint8_t* left, size_t left_step,
                     uint8_t* right, size_t right_step) {
    if (setjmp(errors.recovery)) return false;
    const size_t row_bytes = size_t(info.output_width) * size_t(info.output_components);
    JSAMPROW rows[16];
    for (size_t i = 0; i < band_rows; ++i) rows[i] = band + i * row_bytes;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        const size_t first = info.output_scanline;
        const size_t got = jpeg_read_scanlines(&info, rows, JDIMENSION(band_rows));
        for (size_t i = 0; i < got; ++i) {
            std::memcpy(left + (first + i) * left_step, rows[i], half_bytes);
            std::memcpy(right + (first + i) * right_step, rows[i] + half_bytes, half_bytes);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// C, M, Y, K to B, G, R or grey with OpenCV's integer formulas, so the pixels stay as they were.
void convert_cmyk(const cv::Mat& cmyk, cv::Mat& target) {
    for (int y = 0; y < cmyk.rows; ++y) {
        const uint8_t* in = cmyk.ptr<uint8_t>(y);
        uint8_t* out = target.ptr<uint8_t>(y);
        for (int x = 0; x < cmyk.cols; ++x, in += 4) {
            const int k = in[3];
            const int c = k - ((255 - in[0]) * k >> 8);
            const int m = k - ((255 - in[1]) * k >> 8);
            const int yellow = k - ((255 - in[2]) * k >> 8);
            if (target.channels() == 3) {
                *out++ = uint8_t(yellow);
                *out++ = uint8_t(m);
                *out++ = uint8_t(c);
            } else {
                *out++ = uint8_t((yellow * 1868 + m * 9617 + c * 4899 + (1 << 13)) >> 14);
            }
        }
    }
}

}  // namespace

jpeg_side_decoder::~jpeg_side_decoder() {
    if (handle_) LumoImgFmt_DestroyJpgDecoder(handle_);
}

bool jpeg_side_decoder::looks_like_jpeg(const uint8_t* data, size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool jpeg_side_decoder::ensure_handle() {
    if (!handle_) LumoImgFmt_CreateJpgDecoder(&handle_);
    return handle_ != nullptr;
}

// A TurboJPEG instance that failed on a damaged stream can stay in a state where every later
// header read fails too: the next side gets a fresh one.
jpeg_side_decoder::outcome jpeg_side_decoder::refuse() {
    if (handle_) LumoImgFmt_DestroyJpgDecoder(handle_);
    handle_ = nullptr;
    return outcome::refused;
}

void jpeg_side_decoder::draw_from(cv::MatAllocator* allocator, double growth) {
    lender_ = allocator;
    growth_ = growth;
    if (allocator) buffers_.clear();
}

size_t jpeg_side_decoder::kept_bytes() const {
    size_t bytes = 0;
    for (const cv::Mat& kept : buffers_) bytes += kept.total() * kept.elemSize();
    return bytes;
}

// A view of `rows` x `cols` over the side's kept buffer. The buffer is replaced when another
// holder still shares it (its image must stay as it is), when it is too small, or when it is
// more than twice the size needed, so that one long page does not pin its memory for good.
cv::Mat jpeg_side_decoder::buffer_for(size_t side, int rows, int cols, int type) {
    const size_t bytes = size_t(rows) * size_t(cols) * size_t(CV_ELEM_SIZE(type));
    if (bytes > size_t(INT_MAX)) return cv::Mat(rows, cols, type);
    if (lender_) {
        const double wanted = std::min(double(INT_MAX), double(bytes) * std::max(1.0, growth_));
        cv::Mat block;
        block.allocator = lender_;
        block.create(1, int(std::max<double>(double(bytes), wanted)), CV_8UC1);
        return block.colRange(0, int(bytes)).reshape(CV_MAT_CN(type), rows);
    }
    if (buffers_.size() <= side) buffers_.resize(side + 1);
    cv::Mat& kept = buffers_[side];
    if (!kept.empty() && kept.u->refcount > 1) kept.release();
    const size_t capacity = kept.empty() ? 0 : size_t(kept.cols);
    if (capacity < bytes || capacity / 2 > bytes) {
        kept.release();
        kept.create(1, int(bytes), CV_8UC1);
    }
    return kept.colRange(0, int(bytes)).reshape(CV_MAT_CN(type), rows);
}

jpeg_side_decoder::outcome jpeg_side_decoder::decode(const uint8_t* data, size_t size, bool colour,
                                                     size_t side, cv::Mat& image, int* width,
                                                     int* height) {
    image.release();
    if (!looks_like_jpeg(data, size)) return outcome::refused;
    if (size > std::numeric_limits<LumoUInt>::max() || !ensure_handle())
        return decode_with_libjpeg(data, size, colour, side, image, width, height);
    int w = 0, h = 0, subsampling = 0, colour_space = 0;
    if (LumoImgFmt_JpgDecoderHead(handle_, data, LumoUInt(size), &w, &h, &subsampling,
                                  &colour_space) != 0 ||
        w < 1 || h < 1) {
        refuse();
        return decode_with_libjpeg(data, size, colour, side, image, width, height);
    }
    if (width) *width = w;
    if (height) *height = h;
    // TurboJPEG gives no B, G, R or grey of four-channel files.
    if (colour_space == TJCS_CMYK || colour_space == TJCS_YCCK)
        return decode_with_libjpeg(data, size, colour, side, image, width, height);
    if (uint64_t(w) * uint64_t(h) > max_pixels) return outcome::too_large;

    cv::Mat target;
    try {
        target = buffer_for(side, h, w, colour ? CV_8UC3 : CV_8UC1);
    } catch (const std::bad_alloc&) {
        return outcome::no_memory;
    } catch (const cv::Exception&) {
        return outcome::no_memory;
    }
    // Accurate DCT and smooth upsampling (flags 0): the pixels OpenCV's decoder gives.
    if (LumoImgFmt_JpgDecode(handle_, data, LumoUInt(size), target.data, w, int(target.step), h,
                             colour ? TJPF_BGR : TJPF_GRAY, 0) != 0) {
        // Warnings fail the call too: libjpeg decides what of the stream can be used.
        target.release();
        refuse();
        return decode_with_libjpeg(data, size, colour, side, image, width, height);
    }
    image = target;
    return outcome::decoded;
}

// The same defaults as TurboJPEG's flags 0 above, so a side decodes to the same pixels on either
// road.
jpeg_side_decoder::outcome jpeg_side_decoder::decode_with_libjpeg(const uint8_t* data, size_t size,
                                                                  bool colour, size_t side,
                                                                  cv::Mat& image, int* width,
                                                                  int* height) {
    jpeg_decompress_struct info;
    quiet_errors errors;
    info.err = quiet_error_manager(errors);
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&info);
        return outcome::refused;
    }
    jpeg_create_decompress(&info);
    if (size > std::numeric_limits<unsigned long>::max() ||
        !read_header(info, errors, data, size, colour)) {
        jpeg_destroy_decompress(&info);
        return outcome::refused;
    }
    const uint64_t w = info.output_width, h = info.output_height;
    if (width) *width = int(std::min<uint64_t>(w, INT_MAX));
    if (height) *height = int(std::min<uint64_t>(h, INT_MAX));
    if (w < 1 || h < 1 || w * h > max_pixels) {
        jpeg_destroy_decompress(&info);
        return outcome::too_large;
    }
    const bool cmyk = info.out_color_space == JCS_CMYK;
    outcome result = outcome::decoded;
    try {
        cv::Mat target = buffer_for(side, int(h), int(w), colour ? CV_8UC3 : CV_8UC1);
        cv::Mat rows = cmyk ? cv::Mat(int(h), int(w), CV_8UC4) : target;
        if (!read_rows(info, errors, rows.data, rows.step)) {
            result = outcome::refused;
        } else {
            if (cmyk) convert_cmyk(rows, target);
            image = target;
        }
    } catch (const std::bad_alloc&) {
        result = outcome::no_memory;
    } catch (const cv::Exception&) {
        result = outcome::no_memory;
    }
    jpeg_destroy_decompress(&info);
    return result;
}

jpeg_side_decoder::outcome jpeg_side_decoder::decode_halves(const uint8_t* data, size_t size,
                                                            bool colour,
                                                            cv::MatAllocator* allocator,
                                                            cv::Mat& left, cv::Mat& right) {
    left.release();
    right.release();
    if (!looks_like_jpeg(data, size)) return outcome::refused;
    jpeg_decompress_struct info;
    quiet_errors errors;
    info.err = quiet_error_manager(errors);
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&info);
        return outcome::refused;
    }
    jpeg_create_decompress(&info);
    if (size > std::numeric_limits<unsigned long>::max() ||
        !read_header(info, errors, data, size, colour) || info.out_color_space == JCS_CMYK) {
        jpeg_destroy_decompress(&info);
        return outcome::refused;
    }
    const uint64_t w = info.output_width, h = info.output_height;
    if (w < 2 || h < 1 || w * h > max_pixels) {
        jpeg_destroy_decompress(&info);
        return outcome::too_large;
    }
    const int type = colour ? CV_8UC3 : CV_8UC1;
    const size_t half_bytes = size_t(w / 2) * size_t(CV_ELEM_SIZE(type));
    const size_t band_rows = std::min<size_t>(16, size_t(h));
    outcome result = outcome::decoded;
    try {
        std::vector<uint8_t> band(band_rows * size_t(w) * size_t(CV_ELEM_SIZE(type)));
        left.allocator = allocator;
        right.allocator = allocator;
        left.create(int(h), int(w / 2), type);
        right.create(int(h), int(w / 2), type);
        if (!read_rows_split(info, errors, band.data(), band_rows, half_bytes, left.data, left.step,
                             right.data, right.step))
            result = outcome::refused;
    } catch (const std::bad_alloc&) {
        result = outcome::no_memory;
    } catch (const cv::Exception&) {
        result = outcome::no_memory;
    }
    jpeg_destroy_decompress(&info);
    if (result != outcome::decoded) {
        left.release();
        right.release();
    }
    return result;
}

}  // namespace qarn
