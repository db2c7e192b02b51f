/*
 * Decodes a PNG held in memory into an 8-bit B, G, R or grey matrix, with libpng writing its rows
 * straight into the matrix. decode_png checks the signature, reads the header, checks the size and
 * only then allocates the pixels. A png_source is the cursor shared by the read and warning
 * callbacks. A libpng error is logged and jumps to the recovery point of whichever helper is
 * running, read_header or read_image, which then returns false.
 */
#include "imgproc/decode/png_decoder.h"

#include <png.h>

#include <cstring>
#include <new>
#include <vector>

#include "api/util/driver_log.h"
#include "imgproc/decode/jpeg_side_decoder.h"

namespace qarn {

namespace {

struct png_source {
    const uint8_t* data;
    size_t size;
    size_t offset;
    bool warned;
};

// The offset never passes the size, so the subtraction cannot wrap: with 100 bytes and offset 90,
// a request for 20 exceeds the 10 left and ends in png_error, which does not return.
void read_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<png_source*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "PNG input buffer is incomplete");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void log_error(png_structp png, png_const_charp text) {
    driver_log(log_level::warning, "PNG decoder: %s", text);
    png_longjmp(png, 1);
}

// The first warning of an image is logged.
void log_warning(png_structp png, png_const_charp text) {
    auto* source = static_cast<png_source*>(png_get_io_ptr(png));
    // The pointer is null until decode_png sets the read function; a warning before that is
    // dropped.
    if (source && !source->warned) driver_log(log_level::warning, "PNG decoder: %s", text);
    if (source) source->warned = true;
}

// The rows of `image` as libpng is asked for them: the conversions OpenCV's decoder asks for.
// Holds no objects with destructors: libpng's errors jump back to its start.
bool read_image(png_structp png, png_infop info, png_bytepp rows, const cv::Mat& image,
                int colour_type, int bit_depth) {
    // read_header's recovery point ended with its return, so a new one must stand before the first
    // libpng call here.
    if (setjmp(png_jmpbuf(png))) return false;
    if (bit_depth == 16) png_set_strip_16(png);
    // An alpha byte per pixel would make libpng write past the end of the one- or three-channel
    // matrix rows.
    png_set_strip_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((colour_type & PNG_COLOR_MASK_COLOR) == 0 && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool colour = image.channels() == 3;
    if ((colour_type & PNG_COLOR_MASK_COLOR) && colour)
        png_set_bgr(png);
    else if (colour)
        png_set_gray_to_rgb(png);
    else
        png_set_rgb_to_gray(png, 1, 0.299, 0.587);
    png_set_interlace_handling(png);
    // Fixes the row layout from the conversions requested above, so it has to follow all of them.
    png_read_update_info(png, info);
    png_read_image(png, rows);
    // An error in the chunks after the pixels also jumps back, and the caller then drops the whole
    // image.
    png_read_end(png, nullptr);
    return true;
}

bool read_header(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height,
                 int& colour_type, int& bit_depth) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    return true;
}

}  // namespace

bool looks_like_png(const uint8_t* data, size_t size) {
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

cv::Mat decode_png(const uint8_t* data, size_t size, bool colour) {
    if (!looks_like_png(data, size)) return cv::Mat();
    png_source source{data, size, 0, false};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, log_error, log_warning);
    if (!png) return cv::Mat();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return cv::Mat();
    }
    png_set_read_fn(png, &source, read_bytes);
    png_uint_32 width = 0, height = 0;
    int colour_type = 0, bit_depth = 0;
    cv::Mat image;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass the limit.
    if (read_header(png, info, width, height, colour_type, bit_depth) && width > 0 && height > 0 &&
        uint64_t(width) * height <= jpeg_side_decoder::max_pixels &&
        (bit_depth <= 8 || bit_depth == 16)) {
        try {
            image.create(int(height), int(width), colour ? CV_8UC3 : CV_8UC1);
            std::vector<png_bytep> rows(height);
            for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.ptr<uint8_t>(int(y));
            if (!read_image(png, info, rows.data(), image, colour_type, bit_depth)) image.release();
        } catch (const std::bad_alloc&) {
            driver_log(log_level::error, "No memory to decode the %u x %u PNG image.",
                       unsigned(width), unsigned(height));
            image.release();
        } catch (const cv::Exception&) {
            image.release();
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

}  // namespace qarn
