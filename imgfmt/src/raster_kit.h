// The small imaging kit behind TGA, PCX and Sun raster files: one in-memory picture shape that
// the three codecs decode into and encode from, and the check, load and save that the format
// table reaches them through. The codecs work on bytes in memory and check every size they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QarnImgFmt.h"

namespace qarn::imgfmt::kit {

// A decoded picture: 1, 8, 24 or 32 bits per pixel; rows bottom row first, each rowBytes apart
// (a multiple of 4); 24-bit pixels blue, green, red and 32-bit ones blue, green, red, alpha; for
// 1 and 8 bits a palette of 4-byte entries (blue, green, red, 0).
struct picture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 0;
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> pixels;

    // false when the size is beyond the page cap or memory runs out.
    bool create(uint64_t width, uint64_t height, uint32_t bpp);
    uint8_t* row(uint32_t fromBottom) { return pixels.data() + size_t(fromBottom) * rowBytes; }
    const uint8_t* row(uint32_t fromBottom) const {
        return pixels.data() + size_t(fromBottom) * rowBytes;
    }
    // 1 and 8 bits through the palette, to 24 bits; 24 and 32 bits stay.
    bool raise_to_24();
    void set_gray_palette();
};

constexpr size_t kHeadBytes = 128;

// One codec of the kit.
struct codec {
    // The recognition test of the file's first bytes (at most kHeadBytes) and, for a file longer
    // than 18 bytes, its last 18.
    bool (*recognise)(const uint8_t* head, size_t headSize, const uint8_t* tail18);
    bool (*decode)(const uint8_t* data, size_t size, picture* out);
    // Brings a picture made from an image to a depth the format writes.
    void (*prepare)(picture* pic);
    bool (*encode)(const picture& pic, std::vector<uint8_t>* out);
};

const codec& tga_codec();
const codec& pcx_codec();
const codec& ras_codec();

// Little- and big-endian fields of the file headers.
inline uint32_t le16(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); }
inline uint32_t be16(const uint8_t* p) { return uint32_t(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void put_le16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
inline void put_be32(std::vector<uint8_t>* out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out->push_back(uint8_t(v >> s));
}

// The shared operations: recognition (3, 1 when the file cannot be opened, else 0 with the flag
// 1 or 0), the load under the library's global lock and the save.
LumoUInt check(const codec& c, const char* path, LumoUInt* found);
LumoUInt load(const codec& c, const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType,
              LumoUInt origin, LumoImage* image);
LumoUInt save(const codec& c, LumoImage image, const char* path);
// The natural image type of a decoded picture.
LumoUInt natural_type(const picture& pic);

}  // namespace qarn::imgfmt::kit
