// The bitmap reader: DIB layouts and the decoding of bitmap files into images.
//
// Read: uncompressed rows of 1, 4, 8, 16, 24 and 32 bits, with or without colour masks, bottom-up
// or top-down, under the core, 40-byte and extended info headers. Compressed rows (RLE, embedded
// JPEG or PNG) are refused.
#include "image_exchange_bmp.h"

#include <cstring>

#include "image_internal.h"

namespace qarn::base {

namespace {

// Decoding runs in two stages, a layout pass that turns header fields into checked sizes and
// offsets, and a drawing pass that trusts them. dib_parse fills a DibLayout, open_bitmap adds the
// file header's row offset, the palette and the channels, and bmp_decode draws the requested
// region through draw_region and read_pixel. The pixel code has no bounds checks of its own, so it
// may run only after open_bitmap has returned true. The Bitmap points into the caller's buffer,
// which must stay alive until decoding ends.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift, because p[3] << 24 on a promoted int could reach the sign
// bit. Reading byte by byte also works at unaligned addresses.
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool known_header_size(uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// RLE passes here, so dib_parse can describe compressed DIBs; open_bitmap is where they are turned
// away.
bool compression_fits(uint16_t bits, uint32_t compression) {
    switch (compression) {
        case kRgb:
            return true;
        case kRle8:
            return bits == 8;
        case kRle4:
            return bits == 4;
        case kBitfields:
        case kAlphaBitfields:
            return bits == 16 || bits == 32;
        default:
            return false;
    }
}

// 5-5-5 for 16 bits, 8-8-8 otherwise. The zero alpha mask makes plain 32-bit rows count as opaque,
// whatever their fourth byte holds.
void default_masks(uint16_t bits, uint32_t masks[4]) {
    if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    masks[3] = 0;
}

// The core header has no colour count, so the table is taken as full: 4 bits give 16 entries of 3
// bytes. Zero sizes and odd bit counts are left for dib_parse to refuse.
bool parse_core_header(const uint8_t* dib, DibLayout& l) {
    l.width = u16(dib + 4);
    l.rows = u16(dib + 6);
    l.topDown = false;
    l.bitCount = u16(dib + 10);
    l.compression = kRgb;
    l.colourCount = l.bitCount <= 8 ? 1u << l.bitCount : 0;
    l.entrySize = 3;
    l.xPelsPerMeter = l.yPelsPerMeter = 0;
    return true;
}

bool parse_info_header(const uint8_t* dib, DibLayout& l) {
    int32_t width = int32_t(u32(dib + 4));
    int32_t height = int32_t(u32(dib + 8));
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the negation
    // below.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    l.width = uint32_t(width);
    l.topDown = height < 0;
    l.rows = uint32_t(height < 0 ? -height : height);
    l.bitCount = u16(dib + 14);
    l.compression = u32(dib + 16);
    l.xPelsPerMeter = int32_t(u32(dib + 24));
    l.yPelsPerMeter = int32_t(u32(dib + 28));
    uint32_t used = u32(dib + 32);
    if (l.bitCount <= 8) {
        uint32_t full = 1u << l.bitCount;
        // Together with the bit count limit this keeps the table within the 256 entries of
        // Bitmap::palette. At 4 bits, 0 means 16 entries, 10 means 10, and 17 is refused.
        if (used > full) return false;
        l.colourCount = used != 0 ? used : full;
    } else {
        l.colourCount = used;  // an optional table ahead of true-colour rows
    }
    l.entrySize = 4;
    if (l.topDown && (l.compression == kRle8 || l.compression == kRle4)) return false;
    return true;
}

}  // namespace

bool dib_parse(const uint8_t* dib, uint64_t length, DibLayout& l) {
    if (length < 4) return false;
    l.headerSize = u32(dib);
    if (!known_header_size(l.headerSize) || length < l.headerSize) return false;
    bool ok = l.headerSize == 12 ? parse_core_header(dib, l) : parse_info_header(dib, l);
    if (!ok || l.width == 0 || l.rows == 0) return false;
    uint16_t b = l.bitCount;
    // Both parsers store the bit count unchecked, and shift by it only when it is at most 8, so
    // testing it this late is harmless.
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return false;
    if (!compression_fits(b, l.compression)) return false;

    // Colour masks: inside the extended headers, or right after a 40-byte one.
    uint64_t maskBytes = 0;
    default_masks(b, l.masks);
    if (l.compression == kBitfields || l.compression == kAlphaBitfields) {
        uint32_t count = l.compression == kAlphaBitfields ? 4 : 3;
        // Offset 40 serves both cases: the masks follow a 40-byte header there, and the extended
        // headers keep their mask fields at the same place. Only in the first case do they add to
        // maskBytes, since headerSize already covers them in the second. A core header cannot get
        // here, as its compression is always kRgb.
        const uint8_t* at = dib + 40;
        if (l.headerSize == 40) {
            maskBytes = 4 * count;
            if (length < 40 + maskBytes) return false;
        } else if (l.headerSize >= 56) {
            count = 4;
        } else {
            count = 3;  // the 52-byte header holds no alpha mask
        }
        for (uint32_t i = 0; i < 4; ++i) l.masks[i] = i < count ? u32(at + 4 * i) : 0;
    }
    // With a 40-byte header, no masks and 256 entries of 4 bytes this is 40 + 0 + 1024 = 1064. The
    // 64-bit product keeps a huge colour count from wrapping, so the next check catches it.
    l.pixelOffset = l.headerSize + maskBytes + uint64_t(l.colourCount) * l.entrySize;
    if (l.pixelOffset > length) return false;

    // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, 16 bytes.
    l.stride = (uint64_t(l.width) * b + 31) / 32 * 4;
    if (l.compression == kRle8 || l.compression == kRle4) {
        // The length of compressed rows can't be derived from the dimensions, so the header must
        // state it.
        l.pixelBytes = u32(dib + 20);
        if (l.pixelBytes == 0) return false;
    } else {
        // stride x rows without overflow: anything beyond what any block can hold is refused.
        if (l.stride > (uint64_t(1) << 40) / l.rows) return false;
        l.pixelBytes = l.stride * l.rows;
    }
    return true;
}

bool dib_complete(const uint8_t* dib, uint64_t length, DibLayout& l) {
    // dib_parse must come first: it ensures pixelOffset <= length, without which the subtraction
    // would wrap.
    return dib_parse(dib, length, l) && l.pixelBytes <= length - l.pixelOffset;
}

namespace {

struct Channel {
    uint32_t mask;
    unsigned shift;
    unsigned bits;
};

// Finds the lowest set bit and the length of the run of ones from there: 0x7C00 gives shift 10 and
// 5 bits. A zero mask must return early, or the first loop would find no bit to stop at.
Channel make_channel(uint32_t mask) {
    Channel c{mask, 0, 0};
    if (mask == 0) return c;
    while (!(mask >> c.shift & 1)) ++c.shift;
    while (c.shift + c.bits < 32 && (mask >> (c.shift + c.bits) & 1)) ++c.bits;
    return c;
}

// Scales a channel to 0..255. Wide channels keep their top eight bits; narrow ones are stretched
// so that full scale reaches 255: in 5 bits, 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
uint8_t channel_value(const Channel& c, uint32_t pixel) {
    if (c.bits == 0) return 0;
    uint32_t v = (pixel & c.mask) >> c.shift;
    if (c.bits >= 8) return uint8_t(v >> (c.bits - 8));
    return uint8_t(v * 255 / ((1u << c.bits) - 1));
}

struct Bgra {
    uint8_t b, g, r, a;
};

// The decoded bitmap: its layout, where its rows start, and its palette.
struct Bitmap {
    DibLayout layout;
    const uint8_t* pixels;
    Bgra palette[256];
    uint32_t paletteSize;
    Channel channels[4];
    bool hasAlpha;
};

bool open_bitmap(const uint8_t* file, uint64_t length, Bitmap& bmp) {
    if (length < kBmpFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') return false;
    const uint8_t* dib = file + kBmpFileHeaderSize;
    uint64_t dibLength = length - kBmpFileHeaderSize;
    DibLayout& l = bmp.layout;
    if (!dib_parse(dib, dibLength, l)) return false;
    if (l.compression != kRgb && l.compression != kBitfields && l.compression != kAlphaBitfields)
        return false;
    // The rows start where the file header says, which must not lie inside the header or the
    // colour table, and must leave room for every row.
    uint64_t offset = u32(file + 10);
    if (offset < kBmpFileHeaderSize + l.pixelOffset || offset > length ||
        l.pixelBytes > length - offset)
        return false;
    bmp.pixels = file + offset;

    bmp.paletteSize = 0;
    if (l.bitCount <= 8) {
        // Steps back from the end of the table, which skips the header and any masks whatever
        // their size.
        const uint8_t* table = dib + l.pixelOffset - uint64_t(l.colourCount) * l.entrySize;
        bmp.paletteSize = l.colourCount;
        for (uint32_t i = 0; i < l.colourCount; ++i) {
            const uint8_t* e = table + uint64_t(i) * l.entrySize;
            // The fourth byte of a 4-byte entry is ignored; palette colours are opaque.
            bmp.palette[i] = Bgra{e[0], e[1], e[2], 255};
        }
        // A pixel may index past a short table, so the remaining entries are filled with black
        // instead of being left uninitialised.
        for (uint32_t i = l.colourCount; i < 256; ++i) bmp.palette[i] = Bgra{0, 0, 0, 255};
    }
    for (int i = 0; i < 4; ++i) bmp.channels[i] = make_channel(l.masks[i]);
    bmp.hasAlpha = l.bitCount >= 16 && l.masks[3] != 0;
    return true;
}

// Type 0: from the palette for indexed rows, else by alpha.
LumoUInt natural_type(const Bitmap& bmp) {
    if (bmp.layout.bitCount > 8) return bmp.hasAlpha ? LUMO_IMAGE_BGRA : LUMO_IMAGE_BGR;
    // Only entries present in the file are judged, not the black filling. Entries 0 and 255 give
    // binary, 0 and 128 give gray, and a single coloured entry gives BGR.
    bool gray = true, blackWhite = true;
    for (uint32_t i = 0; i < bmp.paletteSize; ++i) {
        const Bgra& e = bmp.palette[i];
        if (e.b != e.g || e.g != e.r) gray = blackWhite = false;
        if (e.r != 0 && e.r != 255) blackWhite = false;
    }
    if (blackWhite) return LUMO_IMAGE_BINARY;
    return gray ? LUMO_IMAGE_GRAY : LUMO_IMAGE_BGR;
}

// Pixel x of a file row as BGRA (alpha 255 unless the rows carry one).
Bgra read_pixel(const Bitmap& bmp, const uint8_t* row, uint32_t x) {
    switch (bmp.layout.bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            return bmp.palette[row[x / 8] >> (7 - x % 8) & 1];
        case 4:
            return bmp.palette[row[x / 2] >> (x % 2 ? 0 : 4) & 15];
        case 8:
            return bmp.palette[row[x]];
        case 24: {
            const uint8_t* p = row + size_t(x) * 3;
            return Bgra{p[0], p[1], p[2], 255};
        }
        default: {
            uint32_t v =
                bmp.layout.bitCount == 16 ? u16(row + size_t(x) * 2) : u32(row + size_t(x) * 4);
            // Masks are stored red, green, blue, alpha, hence the reversed indices for a BGRA
            // result.
            return Bgra{channel_value(bmp.channels[2], v), channel_value(bmp.channels[1], v),
                        channel_value(bmp.channels[0], v),
                        bmp.hasAlpha ? channel_value(bmp.channels[3], v) : uint8_t(255)};
        }
    }
}

// Draws the region into `dst` (type 3 or 5, the region's size), top row first.
void draw_region(const Bitmap& bmp, const LumoImageRoi& roi, LumoImageRecord& dst) {
    const DibLayout& l = bmp.layout;
    size_t bpp = image_bytes_per_pixel(dst.info.type);
    for (uint32_t y = 0; y < dst.info.height; ++y) {
        uint32_t pictureRow = roi.top + y;
        // Bottom-up files store the last picture row first: with 100 rows, picture row 0 is file
        // row 99. The destination's origin is handled separately by image_row.
        uint64_t fileRow = l.topDown ? pictureRow : l.rows - 1 - pictureRow;
        const uint8_t* src = bmp.pixels + fileRow * l.stride;
        unsigned char* out = image_row(dst, y);
        if (l.bitCount == 24 && bpp == 3) {  // the rows of colour scans: already BGR
            memcpy(out, src + size_t(roi.left) * 3, size_t(dst.info.width) * 3);
            continue;
        }
        for (uint32_t x = 0; x < dst.info.width; ++x, out += bpp) {
            Bgra p = read_pixel(bmp, src, roi.left + x);
            out[0] = p.b;
            out[1] = p.g;
            out[2] = p.r;
            if (bpp == 4) out[3] = p.a;
        }
    }
}

// Pixels per metre to dots per inch, rounded; 96 when the file gives none.
LumoUInt dpi_of(int32_t pelsPerMeter) {
    if (pelsPerMeter <= 0) return 96;
    // For example, 2835 pixels per metre * 0.0254 = 72.009, which gives 72.
    return LumoUInt(pelsPerMeter * 0.0254 + 0.5);
}

}  // namespace

LumoUInt bmp_decode(const uint8_t* file, uint64_t length, const LumoImageRoi* roi, LumoUInt type,
                    LumoUInt origin, LumoImage* image) {
    Bitmap bmp;
    if (!open_bitmap(file, length, bmp)) return LUMO_ERR_FAIL;
    const DibLayout& l = bmp.layout;
    LumoImageInfo whole{l.width, l.rows, 0, 0, 0};
    LumoImageRoi region{0, 0, l.width, l.rows};
    if (roi != nullptr) {
        if (!image_roi_valid(whole, *roi)) return LUMO_ERR_INVALID_ARG;
        region = *roi;
    }
    if (type == 0) type = natural_type(bmp);
    if (origin == 0) origin = LUMO_ORIGIN_TOP_LEFT;
    LumoUInt width = region.right - region.left, height = region.bottom - region.top;

    LumoImageRecord* result = nullptr;
    // This also validates type and origin, so the branches below deal with known types only.
    // *image is written at the very end, and a failure leaves it untouched.
    LumoUInt rc = image_create(width, height, type, origin, &result);
    if (rc != LUMO_OK) return rc;
    if (type == LUMO_IMAGE_BGR || type == LUMO_IMAGE_BGRA) {
        draw_region(bmp, region, *result);
    } else {
        // Drawn as BGR (BGRA for RGBA) first, then converted by the region copy.
        LumoImageRecord* drawn = nullptr;
        // RGBA goes through BGRA so that alpha survives the conversion; the other types have none
        // to keep.
        LumoUInt drawType = type == LUMO_IMAGE_RGBA ? LUMO_IMAGE_BGRA : LUMO_IMAGE_BGR;
        rc = image_create(width, height, drawType, origin, &drawn);
        if (rc != LUMO_OK) {
            // The result already exists at this point and has not been handed to the caller, so it
            // must be released here.
            image_free(result);
            return rc;
        }
        draw_region(bmp, region, *drawn);
        LumoImageRoi all{0, 0, width, height};
        image_region_copy(*drawn, all, *result, all);
        image_free(drawn);
    }
    result->xDpi = dpi_of(l.xPelsPerMeter);
    result->yDpi = dpi_of(l.yPelsPerMeter);
    *image = result;
    return LUMO_OK;
}

}  // namespace qarn::base
