// The record of one finished image handed out with event 10, and filled by the image
// information call when its caller passes the whole record (52 bytes).
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct scanner_image_record {
    uint32_t image_id;
    uint32_t format;      // 1: three-channel colour, else 0
    uint32_t last_frame;  // always 1
    uint32_t bytes_per_line;
    uint32_t pixels_per_line;
    uint32_t lines;
    uint32_t depth;  // bits per sample, at most 8
    uint32_t flags;  // bits 0-3 image status, bits 4-15 resolution in dpi
    uint32_t bytes;
    uint8_t* data;  // valid only during the event callback
    uint64_t extra;
};
#pragma pack(pop)
static_assert(sizeof(scanner_image_record) == 52, "the image record is 52 bytes");

// The parameter part alone: format, last frame, bytes per line, pixels per line, lines, depth.
constexpr uint32_t image_parameter_part_size = 24;

// The next value of the process-wide image id counter (starting at 0x80000000); -1 when
// `none` is set.
int32_t next_image_id(bool none = false);
