// The conversion record of io-control 0x0C0DE125 and the BMP reader behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>

namespace qarn {

#pragma pack(push, 4)
struct image_descriptor {
    int32_t format;         // 2 BMP, 0 TIFF, 4 JPEG, 7 PNG
    int32_t format_detail;  // JPEG quality of a JPEG target
    int32_t reserved8;
    int32_t compression;         // 0 none, 5 CCITT group 4, 6 JPEG
    int32_t compression_detail;  // group 4 threshold of the target
    int32_t reserved20;
    int32_t is_file;  // non-zero: data is a NUL-terminated path
    void* data;       // path or bytes; a memory target receives its buffer here
    uint32_t length;  // bytes; a memory target receives its length here
};
struct image_convert_params {
    image_descriptor source;
    image_descriptor target;
};
#pragma pack(pop)
static_assert(sizeof(image_descriptor) == 40, "a descriptor is 40 bytes");
static_assert(offsetof(image_descriptor, data) == 28, "layout");
static_assert(offsetof(image_descriptor, length) == 36, "layout");

// A BMP file in memory, checked: 1, 8 or 24 bits per pixel, uncompressed, every row inside the
// bytes. False for anything else.
struct bmp_view {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 0;
    uint32_t x_dpi = 0;
    uint32_t y_dpi = 0;
    const uint8_t* rows = nullptr;  // first stored row (the bottom one)
    size_t row_bytes = 0;           // padded to 4 bytes
};
bool parse_bmp(const uint8_t* bytes, size_t size, bmp_view& view);

// The image of the BMP: one channel up to 8 bits, three (B, G, R) for 24. `bottom_up` takes
// the first image row from the last stored row; `invert` makes a set 1-bit pixel black.
cv::Mat bmp_to_mat(const bmp_view& view, bool bottom_up, bool invert);

}  // namespace qarn
