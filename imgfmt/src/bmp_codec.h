// BMP: the library's own decoder (12-byte and 40-byte-or-longer headers, palettes, bit fields,
// RLE8 and RLE4) and writer (uncompressed 1, 8, 24 and 32 bits per pixel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QarnImgFmt.h"

namespace qarn::imgfmt::bmp {

LumoUInt check(const char* path, LumoUInt* isBmp);
LumoUInt load(const char* path, LumoBmpLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
LumoUInt save(LumoImage image, const LumoBmpSaveInfo* info, const char* path);

// The decoder over a whole file in memory. Results: 0 success, 1 out of memory, 2 insufficient
// data, 3 data error.
enum decode_result { kOk = 0, kNoMemory = 1, kInsufficientData = 2, kDataError = 3 };

struct decoded_bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t xPelsPerMeter = 0;
    uint32_t yPelsPerMeter = 0;
    bool topDown = false;
    bool opaque = true;
    std::vector<uint32_t> palette;    // bytes red, green, blue, alpha
    std::vector<unsigned char> rgba;  // top-down rows of width x 4 bytes, after decode_pixels
    // Private to the decoder.
    uint64_t pixelOffset = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    int shifts[4] = {0, 0, 0, 0};
};

decode_result analyse_headers(const unsigned char* data, size_t size, decoded_bitmap* bitmap);
decode_result decode_pixels(const unsigned char* data, size_t size, decoded_bitmap* bitmap);

}  // namespace qarn::imgfmt::bmp
