// The image header carried by every image buffer and the record of a finished image. Both are
// handed on as they are (to the image pipeline and to the driver's callers), so their layouts
// are fixed.
#pragma once

#include <cstdint>

namespace qarn {

// Eleven 32-bit words.
struct packet_header {
    uint32_t reserved[3];
    // bit 0: whole image or its last packet; bits 5-9: image type (2 pixel rows of 8-bit
    // samples, 31 raw device data, other: still to be converted); bits 10-13: compression (5 =
    // compressed); bits 14-19: bits per sample; bits 20-22: channels.
    uint32_t format;
    uint32_t status;
    // bits 0-19: image index (0xFFFFF: end of scan); bits 20-31: a family's packet counter.
    uint32_t index;
    uint32_t width_word;  // bits 8-31: width in pixels
    uint32_t lines;
    uint32_t discard;  // bits 0-15: lines dropped from the end when the image is completed
    uint32_t reserved2;
    uint32_t family;

    static constexpr uint32_t initial_format = 97;
    static constexpr uint32_t end_of_scan_index = 0xFFFFF;
    static constexpr uint32_t type_pixel_rows = 2;
    static constexpr uint32_t type_device_data = 31;
    static constexpr uint32_t compression_compressed = 5;

    bool last_packet() const { return (format & 1u) != 0; }
    uint32_t image_type() const { return (format >> 5) & 0x1Fu; }
    uint32_t compression() const { return (format >> 10) & 0xFu; }
    uint32_t bits_per_sample() const { return (format >> 14) & 0x3Fu; }
    uint32_t channels() const { return (format >> 20) & 0x7u; }
    uint32_t image_index() const { return index & 0xFFFFFu; }
    uint32_t width() const { return width_word >> 8; }
    uint32_t discard_lines() const { return discard & 0xFFFFu; }
    uint64_t bytes_per_line() const {
        return (uint64_t(bits_per_sample()) * channels() * width() + 7) / 8;
    }
    void set_image_type(uint32_t type) {
        format = (format & ~(0x1Fu << 5)) | ((type & 0x1Fu) << 5);
    }
    void clear_compression() { format &= ~(0xFu << 10); }
};
static_assert(sizeof(packet_header) == 44, "packet_header is eleven 32-bit words");

// Eight 32-bit words.
struct final_image_info {
    uint32_t width;
    uint32_t lines;
    uint32_t bits_per_sample;
    uint32_t channels;
    uint32_t bytes_per_line;
    uint32_t status;  // low 4 bits: the image status
    uint32_t bytes;   // byte count (all bits set for images of 4 GiB and more)
    uint32_t image_id;
};
static_assert(sizeof(final_image_info) == 32, "final_image_info is eight 32-bit words");

}  // namespace qarn
