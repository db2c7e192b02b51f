/*
 * Computes a test pattern pixel by pixel and lays it out in two forms, an unpadded row and a
 * complete packed DIB. Both writers take every pixel from pattern_pixel, so the two transfer forms
 * of one image carry the same values. Nothing is kept between calls, and the caller supplies
 * buffers large enough for the shape.
 */
#include "image.h"

#include <cstring>

namespace qarn::twain::fake {
namespace {

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void pattern_pixel(int index, const ImageShape& shape, int x, int y, uint8_t rgb[3]) {
    // Dividing by width - 1 makes the last column exactly 255: at width 64, x = 32 gives 129 and x
    // = 63 gives 255. A width of 1 would divide by zero, hence the 0.
    rgb[0] = static_cast<uint8_t>(shape.width > 1 ? x * 255 / (shape.width - 1) : 0);
    rgb[1] = static_cast<uint8_t>(shape.height > 1 ? y * 255 / (shape.height - 1) : 0);
    // The cast keeps the low 8 bits, so index 7 gives 280 - 256 = 24 and the blues repeat every 32
    // images.
    rgb[2] = static_cast<uint8_t>(index * 40);
    if (shape.gray) rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
}

void memory_row(int index, const ImageShape& shape, int y, uint8_t* out) {
    for (int x = 0; x < shape.width; ++x) {
        uint8_t rgb[3];
        pattern_pixel(index, shape, x, y, rgb);
        if (shape.gray) {
            out[x] = rgb[0];
        } else {
            std::memcpy(out + 3 * x, rgb, 3);
        }
    }
}

void write_dib(int index, const ImageShape& shape, int dpi, uint8_t* out) {
    // Header fields not written below, the palette's fourth bytes and the row padding all rely on
    // this zero fill.
    std::memset(out, 0, shape.dib_bytes());
    put32(out, 40);
    put32(out + 4, static_cast<uint32_t>(shape.width));
    put32(out + 8, static_cast<uint32_t>(shape.height));  // positive: rows bottom-up
    put16(out + 12, 1);
    put16(out + 14, static_cast<uint16_t>(shape.gray ? 8 : 24));
    put32(out + 20, static_cast<uint32_t>(shape.dib_row_bytes() * shape.height));
    // Dots per inch to dots per metre in whole numbers: 300 becomes 3000000 / 254 = 11811.
    const uint32_t per_metre = static_cast<uint32_t>(dpi * 10000 / 254);
    put32(out + 24, per_metre);
    put32(out + 28, per_metre);
    put32(out + 32, shape.gray ? 256 : 0);
    uint8_t* p = out + 40;
    if (shape.gray) {
        for (int i = 0; i < 256; ++i, p += 4) p[0] = p[1] = p[2] = static_cast<uint8_t>(i);
    }
    // y runs down while p runs up, which stores the bottom row first; a 5-pixel RGB row has 15
    // bytes and advances p by 16.
    for (int y = shape.height - 1; y >= 0; --y, p += shape.dib_row_bytes()) {
        for (int x = 0; x < shape.width; ++x) {
            uint8_t rgb[3];
            pattern_pixel(index, shape, x, y, rgb);
            if (shape.gray) {
                p[x] = rgb[0];
            } else {
                p[3 * x] = rgb[2];
                p[3 * x + 1] = rgb[1];
                p[3 * x + 2] = rgb[0];
            }
        }
    }
}

}  // namespace qarn::twain::fake
