// PCX files: 1-bit, 16-colour planar, 8-bit with a palette and 24- or 32-bit planar, run-length
// encoded or not. Written at 1 bit or, with a palette, at 8 bits: colour pictures are reduced to
// a fixed 256-colour palette with error diffusion.
#include <algorithm>
#include <cstring>

#include "common.h"
#include "raster_kit.h"

namespace qarn::imgfmt::kit {
namespace {

// Turns PCX bytes in memory into a picture and a picture back into PCX bytes, both offered through
// one codec table. When reading, the header fields are checked first, then the body is expanded
// into raw scan lines, and these are rearranged into the picture's rows and palette. When writing,
// prepare has to run before encode, because encode refuses pictures that are not 1 or 8 bits deep.
// Rows are flipped on both paths, since the file runs from the top down and the picture from the
// bottom up.
constexpr size_t kHeader = 128;

// Reads four bytes at most, so a short head is enough. The third parameter is unused, which is why
// decode can pass nullptr.
bool recognise(const uint8_t* head, size_t size, const uint8_t*) {
    return size >= 4 && head[0] == 0x0A && head[1] <= 5 && head[2] <= 1 &&
           (head[3] == 1 || head[3] == 8);
}

// Expands the scan lines, runs crossing lines included, into exactly total bytes.
bool expand(const uint8_t* data, size_t size, bool rle, size_t total, std::vector<uint8_t>* out,
            size_t* end) {
    // decode has already refused anything shorter than the header, so size - at below cannot wrap.
    size_t at = kHeader;
    if (!rle) {
        if (size - at < total) return false;
        out->assign(data + at, data + at + total);
        *end = at + total;
        return true;
    }
    out->clear();
    out->reserve(total);
    while (out->size() < total) {
        if (at >= size) return false;
        uint8_t c = data[at++];
        size_t n = 1;
        // Both top bits set mark a run: 0xC5 0x20 gives five bytes of 0x20. A count of zero adds
        // nothing, but the loop still ends because at moves on.
        if ((c & 0xC0) == 0xC0) {
            n = c & 0x3F;
            if (at >= size) return false;
            c = data[at++];
        }
        // The run is clipped at total, so a last run that is too long cannot make the output
        // larger than the reserved size.
        out->insert(out->end(), std::min(n, total - out->size()), c);
    }
    *end = at;
    return true;
}

bool decode(const uint8_t* data, size_t size, picture* pic) {
    if (size < kHeader || !recognise(data, size, nullptr)) return false;
    const uint32_t bits = data[3], planes = data[65], lineBytes = le16(data + 66);
    const uint32_t xmin = le16(data + 4), ymin = le16(data + 6);
    const uint32_t xmax = le16(data + 8), ymax = le16(data + 10);
    if (xmax < xmin || ymax < ymin) return false;
    // The corners are inclusive: columns 0 to 639 make a width of 640.
    const uint64_t width = uint64_t(xmax) - xmin + 1, height = uint64_t(ymax) - ymin + 1;
    if (!size_acceptable(width, height)) return false;
    const bool indexedPlanes = bits == 1 && planes >= 1 && planes <= 4;
    const bool bytePlanes = bits == 8 && (planes == 1 || planes == 3 || planes == 4);
    if (!indexedPlanes && !bytePlanes) return false;
    // The row loops below read this many bytes from each plane, so a shorter line would make them
    // run into the next plane or past the buffer. Longer lines are padding and accepted.
    if (lineBytes < (width * bits + 7) / 8) return false;
    // Needs 64 bits: 65535 bytes a line, 4 planes and 65536 rows would overflow 32.
    const uint64_t total = uint64_t(lineBytes) * planes * height;
    // Every byte of the image takes at least half a byte of the file (a run of 63 in two bytes).
    if (total / 32 > size) return false;
    std::vector<uint8_t> lines;
    size_t end = 0;
    if (!expand(data, size, data[2] == 1, size_t(total), &lines, &end)) return false;

    // One 1-bit plane stays at 1 bit, and three or four byte planes give 24 or 32. The rest,
    // including two to four 1-bit planes, become one index byte per pixel.
    const uint32_t depth = bits == 1 && planes == 1 ? 1 : bytePlanes && planes > 1 ? planes * 8 : 8;
    if (!pic->create(width, height, depth)) return false;
    pic->xDpi = le16(data + 12);
    pic->yDpi = le16(data + 14);
    if (depth == 1) {
        pic->palette = {0, 0, 0, 0, 255, 255, 255, 0};
    } else if (depth == 8 && bits == 1) {
        // Indices from four planes stop at 15, so the header's 16 colours suffice and the other
        // entries stay black.
        pic->palette.assign(256 * 4, 0);
        for (uint32_t i = 0; i < 16; ++i) {
            const uint8_t* rgb = data + 16 + i * 3;
            pic->palette[i * 4] = rgb[2];
            pic->palette[i * 4 + 1] = rgb[1];
            pic->palette[i * 4 + 2] = rgb[0];
        }
    } else if (depth == 8) {
        // The 256-colour palette follows the image after a 0x0C byte; without it, gray.
        if (size >= 769 && size - 769 >= end && data[size - 769] == 0x0C) {
            // The 769 bytes are the marker and 256 three-byte colours. They may not begin before
            // end, so image data is not mistaken for a palette.
            pic->palette.assign(256 * 4, 0);
            for (uint32_t i = 0; i < 256; ++i) {
                const uint8_t* rgb = data + size - 768 + i * 3;
                pic->palette[i * 4] = rgb[2];
                pic->palette[i * 4 + 1] = rgb[1];
                pic->palette[i * 4 + 2] = rgb[0];
            }
        } else {
            pic->set_gray_palette();
        }
    }
    const size_t scan = size_t(lineBytes) * planes;
    for (uint32_t r = 0; r < pic->height; ++r) {
        const uint8_t* src = lines.data() + size_t(r) * scan;
        uint8_t* dst = pic->row(pic->height - 1 - r);
        if (depth == 1) {
            std::memcpy(dst, src, (pic->width + 7) / 8);
        } else if (bits == 1) {
            // Plane p supplies bit p of the index. Pixel 10 is bit 5 of byte 1 in each plane; set
            // in planes 0 and 2 only, it gives index 5.
            for (uint32_t x = 0; x < pic->width; ++x) {
                uint8_t index = 0;
                for (uint32_t p = 0; p < planes; ++p)
                    index |= uint8_t(((src[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p);
                dst[x] = index;
            }
        } else if (planes == 1) {
            std::memcpy(dst, src, pic->width);
        } else {
            // Planes red, green, blue (and alpha) become blue, green, red (and alpha).
            static constexpr int kChannel[4] = {2, 1, 0, 3};
            for (uint32_t p = 0; p < planes; ++p)
                for (uint32_t x = 0; x < pic->width; ++x)
                    dst[size_t(x) * planes + kChannel[p]] = src[p * lineBytes + x];
        }
    }
    return true;
}

// The fixed palette: 8 levels of red and green, 4 of blue.
uint8_t level(uint32_t index, uint32_t levels) { return uint8_t(index * 255 / (levels - 1)); }

// Leaves the picture as it was if the 8-bit one cannot be created; encode then refuses it. An
// alpha channel is dropped.
void reduce_to_palette(picture* pic) {
    picture out;
    if (!out.create(pic->width, pic->height, 8)) return;
    out.xDpi = pic->xDpi;
    out.yDpi = pic->yDpi;
    out.palette.assign(256 * 4, 0);
    for (uint32_t i = 0; i < 256; ++i) {
        // Blue takes bits 0 and 1 of the index, green bits 2 to 4 and red bits 5 to 7, so index
        // 0xE0 is pure red. The packing of dst[x] below must match.
        out.palette[i * 4] = level(i & 3, 4);
        out.palette[i * 4 + 1] = level((i >> 2) & 7, 8);
        out.palette[i * 4 + 2] = level(i >> 5, 8);
    }
    const size_t step = pic->bpp / 8;
    // Floyd-Steinberg errors of the current and the next row, per channel.
    std::vector<int> errors(size_t(pic->width + 2) * 3 * 2, 0);
    // The two extra cells per row let the first and last pixel pass errors sideways without a
    // bounds test.
    int* current = errors.data();
    int* next = current + size_t(pic->width + 2) * 3;
    for (uint32_t r = 0; r < pic->height; ++r) {
        const uint32_t y = pic->height - 1 - r;  // top row first
        std::fill(next, next + size_t(pic->width + 2) * 3, 0);
        const uint8_t* src = pic->row(y);
        uint8_t* dst = out.row(y);
        for (uint32_t x = 0; x < pic->width; ++x) {
            int* e = current + size_t(x + 1) * 3;
            int* en = next + size_t(x + 1) * 3;
            static constexpr uint32_t kLevels[3] = {4, 8, 8};
            uint32_t q[3];
            for (int c = 0; c < 3; ++c) {
                int v = std::clamp(int(src[x * step + c]) + e[c] / 16, 0, 255);
                // Red 100 gives q = 827 / 255 = 3, whose level is 109. The error of -9 puts -63
                // sixteenths on the right neighbour, which is -3 once divided by 16.
                q[c] = uint32_t((v * int(kLevels[c] - 1) + 127) / 255);
                int err = v - level(q[c], kLevels[c]);
                e[c + 3] += err * 7;
                en[c - 3] += err * 3;
                en[c] += err * 5;
                en[c + 3] += err;
            }
            dst[x] = uint8_t(q[0] | q[1] << 2 | q[2] << 5);
        }
        std::swap(current, next);
    }
    *pic = std::move(out);
}

void prepare(picture* pic) {
    if (pic->bpp >= 24) reduce_to_palette(pic);
}

// A count has six bits, so 70 zero bytes become 0xFF 0x00 0xC7 0x00. A single byte of 0xC0 or more
// also needs a count in front, or it would be read as one.
void put_rle_line(const uint8_t* line, size_t length, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < length;) {
        size_t n = 1;
        while (i + n < length && n < 63 && line[i + n] == line[i]) ++n;
        if (n > 1 || (line[i] & 0xC0) == 0xC0) out->push_back(uint8_t(0xC0 | n));
        out->push_back(line[i]);
        i += n;
    }
}

bool encode(const picture& pic, std::vector<uint8_t>* out) {
    if ((pic.bpp != 1 && pic.bpp != 8) || pic.width > 0xFFFF || pic.height > 0xFFFF) return false;
    // Lines are padded to an even length: 17 pixels take 4 bytes at 1 bit and 18 at 8 bits.
    const uint32_t lineBytes = pic.bpp == 1 ? (pic.width + 15) / 16 * 2 : (pic.width + 1) / 2 * 2;
    out->assign(kHeader, 0);
    uint8_t* h = out->data();
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = uint8_t(pic.bpp);
    h[8] = uint8_t(pic.width - 1);
    h[9] = uint8_t((pic.width - 1) >> 8);
    h[10] = uint8_t(pic.height - 1);
    h[11] = uint8_t((pic.height - 1) >> 8);
    h[12] = uint8_t(std::min(pic.xDpi, 0xFFFFu));
    h[13] = uint8_t(std::min(pic.xDpi, 0xFFFFu) >> 8);
    h[14] = uint8_t(std::min(pic.yDpi, 0xFFFFu));
    h[15] = uint8_t(std::min(pic.yDpi, 0xFFFFu) >> 8);
    if (pic.bpp == 1) std::memset(h + 19, 255, 3);  // entry 1 white
    h[65] = 1;
    h[66] = uint8_t(lineBytes);
    h[67] = uint8_t(lineBytes >> 8);
    h[68] = 1;
    // Starts as zeros, and the copy below never reaches the padding, so the padding stays zero in
    // each row.
    std::vector<uint8_t> line(lineBytes, 0);
    for (uint32_t r = 0; r < pic.height; ++r) {
        std::memcpy(line.data(), pic.row(pic.height - 1 - r),
                    pic.bpp == 1 ? (pic.width + 7) / 8 : pic.width);
        put_rle_line(line.data(), line.size(), out);
    }
    if (pic.bpp == 8) {
        // This marker and the 768 bytes after it must stay last, because decode finds the palette
        // by counting back from the end.
        out->push_back(0x0C);
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* e = &pic.palette[i * 4];
            out->insert(out->end(), {e[2], e[1], e[0]});
        }
    }
    return true;
}

}  // namespace

const codec& pcx_codec() {
    static const codec c{recognise, decode, prepare, encode};
    return c;
}

}  // namespace qarn::imgfmt::kit
