// The base library's own reader of packed DIBs and bitmap files: the layout of a DIB's header,
// colour table and rows, every size checked against the bytes at hand, and the decoding of a
// bitmap file into a new image.
#pragma once

#include <cstdint>

#include "qarnbase/types.h"

namespace qarn::base {

constexpr uint32_t kBmpFileHeaderSize = 14;

// What the info header of a packed DIB says about its layout. Offsets count from the start of
// the info header.
struct DibLayout {
    uint32_t headerSize;  // 12 (core header), 40, 52, 56, 108 or 124
    uint32_t width;
    uint32_t rows;         // |height|
    bool topDown;          // negative height
    uint16_t bitCount;     // 1, 4, 8, 16, 24 or 32
    uint32_t compression;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bitfields, 6 alpha bitfields
    uint32_t colourCount;  // colour entries the DIB holds
    uint32_t entrySize;    // 4, or 3 for the core header
    uint32_t masks[4];     // red, green, blue, alpha for 16 and 32 bits; alpha 0 when absent
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint64_t pixelOffset;  // end of header, masks and colour table
    uint64_t pixelBytes;   // stride x rows, or the stated image size when compressed
    uint64_t stride;       // bytes of one uncompressed row, padded to 4
};

// Reads the info header at `dib` (`length` bytes available). False when the header is truncated,
// of an unknown size, or describes sizes, bit counts or compressions that do not make a DIB, or
// when the header, masks and colour table do not fit in `length`. The rows are not checked.
bool dib_parse(const uint8_t* dib, uint64_t length, DibLayout& layout);

// The packed DIB of `length` bytes is complete: header, table and rows all within it.
bool dib_complete(const uint8_t* dib, uint64_t length, DibLayout& layout);

// Decodes a bitmap file held in memory (LumoBase_CreateImageFromFile and
// LumoBase_CreateImageFromStream): 1 when the bytes are not a bitmap the decoder reads, 3 for a
// bad region, type or origin, 2 when out of memory.
LumoUInt bmp_decode(const uint8_t* file, uint64_t length, const LumoImageRoi* roi, LumoUInt type,
                    LumoUInt origin, LumoImage* image);

}  // namespace qarn::base
