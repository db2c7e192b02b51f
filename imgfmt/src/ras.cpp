// Sun raster files: 1, 8, 24 and 32 bits, standard, byte-encoded and RGB-ordered, with or
// without an RGB colour map. Big-endian header; rows padded to 16 bits. Written in the standard
// form at 8 (with a colour map), 24 or 32 bits.
#include <algorithm>
#include <cstring>

#include "common.h"
#include "raster_kit.h"

namespace qarn::imgfmt::kit {
namespace {

constexpr uint8_t kMagic[4] = {0x59, 0xA6, 0x6A, 0x95};
// Eight big-endian 32-bit words. decode takes every one but the data length at offset 16, which it
// works out itself.
constexpr size_t kHeader = 32;
enum : uint32_t { kOld = 0, kStandard = 1, kByteEncoded = 2, kRgb = 3 };

bool recognise(const uint8_t* head, size_t size, const uint8_t*) {
    return size >= 4 && std::memcmp(head, kMagic, 4) == 0;
}

// Byte-encoded data: 0x80, n, v is n + 1 copies of v; 0x80, 0 is one 0x80.
bool expand(const uint8_t* data, size_t size, size_t at, bool encoded, size_t total,
            std::vector<uint8_t>* out) {
    // Testing at against size first keeps the subtraction from wrapping. Bytes after total are
    // ignored.
    if (!encoded) {
        if (at > size || size - at < total) return false;
        out->assign(data + at, data + at + total);
        return true;
    }
    out->clear();
    out->reserve(total);
    // Runs may cross row ends, since rows and their padding expand as one stream. The bytes 0x41,
    // 0x80, 0x02, 0x07 give one 0x41 and three 0x07. Input that ends early fails.
    while (out->size() < total) {
        if (at >= size) return false;
        uint8_t c = data[at++];
        size_t n = 1;
        if (c == 0x80) {
            if (at >= size) return false;
            n = size_t(data[at++]) + 1;
            if (n > 1) {
                if (at >= size) return false;
                c = data[at++];
            }
        }
        // Clips a last run that would overshoot, so out ends at exactly total bytes.
        out->insert(out->end(), std::min(n, total - out->size()), c);
    }
    return true;
}

bool decode(const uint8_t* data, size_t size, picture* pic) {
    if (size < kHeader || !recognise(data, size, nullptr)) return false;
    const uint32_t width = be32(data + 4), height = be32(data + 8), depth = be32(data + 12);
    const uint32_t type = be32(data + 20), mapType = be32(data + 24), mapLength = be32(data + 28);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return false;
    if (type > kRgb || mapType > 2) return false;
    if (!size_acceptable(width, height)) return false;
    // size is at least kHeader by now, so this cannot wrap, and the pixel offset below stays
    // within the data.
    if (mapLength > size - kHeader) return false;
    const size_t at = kHeader + mapLength;
    // 10 pixels at 1 bit take 2 bytes; 3 pixels at 24 bits take 9, padded to 10.
    const uint64_t lineBytes = (uint64_t(width) * depth + 15) / 16 * 2;
    // The test below divides by 86, just above 256 / 3, so it refuses no decodable file yet stops
    // an oversized claim before expand reserves total bytes.
    const uint64_t total = lineBytes * height;
    // An encoded byte run takes three bytes for at most 256.
    if (total / 86 > size) return false;
    std::vector<uint8_t> lines;
    if (!expand(data, size, at, type == kByteEncoded, size_t(total), &lines)) return false;

    if (!pic->create(width, height, depth)) return false;
    if (depth == 1) {
        pic->palette = {255, 255, 255, 0, 0, 0, 0, 0};  // a set bit is black
    } else if (depth == 8) {
        pic->set_gray_palette();
    }
    if (depth <= 8 && mapType == 1 && mapLength >= 3) {
        const uint32_t entries = std::min<uint32_t>(mapLength / 3, depth == 1 ? 2 : 256);
        const uint8_t* map = data + kHeader;
        // The map is a red, a green and a blue plane. With 768 bytes, entry 5 takes red from 5,
        // green from 261 and blue from 517. A longer map keeps its own plane length although at
        // most 256 entries are used.
        const uint32_t planeLength = mapLength / 3;
        // Entries that a short map lacks become black instead of keeping their default colour.
        pic->palette.assign(size_t(depth == 1 ? 2 : 256) * 4, 0);
        for (uint32_t i = 0; i < entries; ++i) {
            pic->palette[i * 4] = map[2 * planeLength + i];
            pic->palette[i * 4 + 1] = map[planeLength + i];
            pic->palette[i * 4 + 2] = map[i];
        }
    }
    const bool rgbOrder = type == kRgb;
    for (uint32_t r = 0; r < height; ++r) {
        const uint8_t* src = lines.data() + size_t(r) * lineBytes;
        uint8_t* dst = pic->row(height - 1 - r);
        if (depth <= 8) {
            // Copies the pixel bytes only, because the row paddings differ: 16 bits in the file,
            // 32 in the picture.
            std::memcpy(dst, src, (size_t(width) * depth + 7) / 8);
        } else if (depth == 24) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* s = src + size_t(x) * 3;
                uint8_t* d = dst + size_t(x) * 3;
                d[0] = s[rgbOrder ? 2 : 0];
                d[1] = s[1];
                d[2] = s[rgbOrder ? 0 : 2];
            }
        } else {
            // The first byte of a 32-bit pixel is alpha.
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* s = src + size_t(x) * 4;
                uint8_t* d = dst + size_t(x) * 4;
                d[0] = s[rgbOrder ? 3 : 1];
                d[1] = s[2];
                d[2] = s[rgbOrder ? 1 : 3];
                d[3] = s[0];
            }
        }
    }
    return true;
}

// If the raise fails, the picture stays at 1 bit and encode refuses it.
void prepare(picture* pic) {
    if (pic->bpp == 1) pic->raise_to_24();
}

bool encode(const picture& pic, std::vector<uint8_t>* out) {
    if (pic.bpp == 1) return false;
    const uint32_t lineBytes = (pic.width * pic.bpp + 15) / 16 * 2;
    const uint32_t mapLength = pic.bpp == 8 ? 768 : 0;
    out->assign(kMagic, kMagic + sizeof kMagic);
    put_be32(out, pic.width);
    put_be32(out, pic.height);
    put_be32(out, pic.bpp);
    put_be32(out, lineBytes * pic.height);
    put_be32(out, kStandard);
    put_be32(out, mapLength ? 1 : 0);
    put_be32(out, mapLength);
    if (mapLength) {
        // Writes the red, green and blue planes, in the order decode reads them, from blue-first
        // entries. The palette must hold all 256.
        for (int channel = 2; channel >= 0; --channel)
            for (uint32_t i = 0; i < 256; ++i) out->push_back(pic.palette[i * 4 + channel]);
    }
    // Reused for each row. Neither branch writes past the pixels, so padding stays zero, such as
    // the fourth byte of a row of 3 gray pixels.
    std::vector<uint8_t> line(lineBytes, 0);
    for (uint32_t r = 0; r < pic.height; ++r) {
        const uint8_t* src = pic.row(pic.height - 1 - r);
        if (pic.bpp == 32) {
            for (uint32_t x = 0; x < pic.width; ++x) {
                const uint8_t* s = src + size_t(x) * 4;
                uint8_t* d = line.data() + size_t(x) * 4;
                d[0] = s[3];
                d[1] = s[0];
                d[2] = s[1];
                d[3] = s[2];
            }
        } else {
            std::memcpy(line.data(), src, size_t(pic.width) * pic.bpp / 8);
        }
        out->insert(out->end(), line.begin(), line.end());
    }
    return true;
}

}  // namespace

const codec& ras_codec() {
    static const codec c{recognise, decode, prepare, encode};
    return c;
}

}  // namespace qarn::imgfmt::kit
