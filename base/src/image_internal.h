// The image record and the helpers the other image areas of the base library build on: the
// checks of a type, origin, ROI and row length, the creation of a record, the address of a
// logical row, and the region copy with type conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qarnbase/types.h"

struct LumoImageRecord {
    LumoHBitmap bitmap;   // always null here: every image lives in heap memory or caller memory
    unsigned char* data;  // memory row 0
    uint64_t dataSize;    // widthStep x height
    LumoUInt ownsData;    // 1 when the record frees data on destruction
    LumoImageInfo info;
    LumoImageRoi roi;
    LumoUInt xDpi;
    LumoUInt yDpi;
    LumoUInt batchId;
    LumoUInt paperId;
    LumoUInt properties;
};

namespace qarn::base {

// Largest pixel memory an image may have (made or wrapped). Sizes come from callers and files,
// so anything above this is refused as an invalid argument rather than allocated.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 32;

inline bool image_type_valid(LumoUInt type) {
    return type >= LUMO_IMAGE_BINARY && type <= LUMO_IMAGE_RGBA;
}
inline bool image_origin_valid(LumoUInt origin) {
    return origin == LUMO_ORIGIN_TOP_LEFT || origin == LUMO_ORIGIN_BOTTOM_LEFT;
}
// 1, 8, 24, 24, 32, 32 for types 1 to 6; 0 for an unknown type.
LumoUInt image_bits_per_pixel(LumoUInt type);
// Bytes of one pixel: 0 for binary (and unknown types), 1, 3 or 4 otherwise.
inline size_t image_bytes_per_pixel(LumoUInt type) { return image_bits_per_pixel(type) / 8; }
// Packed row length (width x bits + 7) / 8 in 64 bits.
uint64_t image_packed_row_bytes(LumoUInt width, LumoUInt type);
// Row length of a created image (padded to 4 bytes), in 64 bits; 0 for an unknown type.
uint64_t image_padded_row_bytes(LumoUInt width, LumoUInt type);
// left < right <= width and top < bottom <= height.
bool image_roi_valid(const LumoImageInfo& info, const LumoImageRoi& roi);
// The checks of a wrapped or copied-in info: sizes, type, origin, widthStep not below the packed
// row length, and a total size within kMaxImageBytes. LUMO_OK or LUMO_ERR_INVALID_ARG.
LumoUInt image_info_check(const LumoImageInfo& info);

// Allocates a new record with pixel memory (as LumoBase_CreateImage): LUMO_ERR_INVALID_ARG for
// a bad size, type or origin or a size above the cap, LUMO_ERR_NO_MEMORY when the allocation
// fails; *out is written only on success.
LumoUInt image_create(LumoUInt width, LumoUInt height, LumoUInt type, LumoUInt origin,
                      LumoImageRecord** out);
// Fills `rec` as a wrapper of caller memory (no check; run image_info_check first).
void image_wrap(LumoImageRecord& rec, unsigned char* data, const LumoImageInfo& info);
void image_free(LumoImageRecord* rec);

// 256 x the gray value of a colour pixel: (30 B + 150 G + 76 R). The weights add up to 256, so
// white stays 255 after the division; a binary pixel is white when the sum is at least 32768.
inline unsigned image_weighed_sum(unsigned b, unsigned g, unsigned r) {
    return 30u * b + 150u * g + 76u * r;
}
inline unsigned char image_gray_of(unsigned b, unsigned g, unsigned r) {
    return static_cast<unsigned char>(image_weighed_sum(b, g, r) >> 8);
}

// Start of logical row y (row 0 is the top of the picture whatever the origin).
inline unsigned char* image_row(const LumoImageRecord& img, LumoUInt y) {
    size_t memRow =
        img.info.origin == LUMO_ORIGIN_BOTTOM_LEFT ? size_t(img.info.height) - 1 - y : y;
    return img.data + memRow * size_t(img.info.widthStep);
}

// Moves the pixels of srcRoi into the equally sized dstRoi, converting to the destination's
// type and walking each image by its own origin. Both ROIs must be valid for their images and
// of equal size; the images may be of any types and origins. Bits and bytes outside dstRoi are
// not touched. No allocation.
void image_region_copy(const LumoImageRecord& src, const LumoImageRoi& srcRoi, LumoImageRecord& dst,
                       const LumoImageRoi& dstRoi);

}  // namespace qarn::base
