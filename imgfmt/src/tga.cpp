// TGA files: colour-mapped, true-colour and gray images, uncompressed or run-length encoded,
// either row order. Written uncompressed, bottom row first, with the version 2 footer.
#include <algorithm>
#include <cstring>

#include "common.h"
#include "raster_kit.h"

namespace qarn::imgfmt::kit {
namespace {

// Turns TGA bytes into a picture and a picture into TGA bytes, handed out as one codec of four
// functions. decode tests the header with header_acceptable, loads the colour map, lets
// read_pixels deliver the pixels in file order and then places them by the header's direction
// bits. prepare has to run before encode, which refuses 1-bit pictures. Picture row 0 is the
// bottom row and colours lie blue first, as in the file, so 24- and 32-bit pixels are copied byte
// for byte.
constexpr char kFooter[18] = "TRUEVISION-XFILE.";

// Reads h[0] to h[16], so callers check for 18 bytes first. It is looser than decode: a map entry
// size of 8 bits passes here and is refused there.
bool header_acceptable(const uint8_t* h) {
    const uint32_t mapType = h[1], imageType = h[2], depth = h[16];
    if (mapType == 1) {
        if (le16(h + 3) >= le16(h + 5) || h[7] < 1 || h[7] > 32) return false;
    } else if (mapType != 0) {
        return false;
    }
    if (le16(h + 12) == 0 || le16(h + 14) == 0) return false;
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 &&
        imageType != 11)
        return false;
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

bool recognise(const uint8_t* head, size_t size, const uint8_t* tail18) {
    // The compare covers 18 bytes, the 17 characters and the terminating zero. A matching footer
    // is enough by itself; the header is then not looked at, and decode may still refuse the file.
    if (tail18 && std::memcmp(tail18, kFooter, sizeof kFooter) == 0) return true;
    return size >= 18 && header_acceptable(head);
}

// 15- and 16-bit colours are five bits each, red highest.
void put_16(uint32_t v, uint8_t* bgr) {
    // Scaling by 255 / 31 maps 31 to 255 and 16 to 131, so full intensity stays full. Bit 15 is
    // ignored: 0x7C00 and 0xFC00 both give pure red.
    bgr[0] = uint8_t((v & 0x1F) * 255 / 31);
    bgr[1] = uint8_t(((v >> 5) & 0x1F) * 255 / 31);
    bgr[2] = uint8_t(((v >> 10) & 0x1F) * 255 / 31);
}

// The file's pixels in file order, the run-length packets expanded.
bool read_pixels(const uint8_t* data, size_t size, size_t at, bool rle, size_t pixelBytes,
                 size_t count, std::vector<uint8_t>* out) {
    // Width and height are 16-bit fields and a pixel has at most 4 bytes, so the total stays below
    // 2^34.
    const size_t total = pixelBytes * count;
    if (!rle) {
        if (at > size || size - at < total) return false;
        out->assign(data + at, data + at + total);
        return true;
    }
    // A packet of two bytes and a pixel stands for at most 128 pixels.
    if (at > size || (size - at) / (1 + pixelBytes) * 128 < count) return false;
    out->clear();
    while (out->size() < total) {
        if (at >= size) return false;
        const uint8_t packet = data[at++];
        // The low seven bits hold the count less one: 0x83 repeats the next pixel four times, 0x03
        // is followed by four literal pixels.
        const size_t n = size_t(packet & 0x7F) + 1;
        // A last packet may run past the image, so only the pixels still wanted are stored. out
        // grows by whole pixels, so take is at least 1 and the loop moves on.
        const size_t take = std::min(n, (total - out->size()) / pixelBytes);
        if (packet & 0x80) {
            if (size - at < pixelBytes) return false;
            for (size_t i = 0; i < take; ++i)
                out->insert(out->end(), data + at, data + at + pixelBytes);
            at += pixelBytes;
        } else {
            // The packet's full length has to be in the file even when take is smaller, because at
            // then advances by all n pixels.
            if ((size - at) / pixelBytes < n) return false;
            out->insert(out->end(), data + at, data + at + take * pixelBytes);
            at += n * pixelBytes;
        }
    }
    return true;
}

bool decode(const uint8_t* data, size_t size, picture* pic) {
    if (size < 18 || !header_acceptable(data)) return false;
    const uint8_t* h = data;
    // The low three bits drop the run-length flag: 9, 10 and 11 become 1, 2 and 3.
    const uint32_t imageType = h[2] & 7, depth = h[16];
    const bool rle = h[2] >= 9;
    const uint32_t width = le16(h + 12), height = le16(h + 14);
    const bool topDown = h[17] & 0x20, rightToLeft = h[17] & 0x10;
    if ((imageType == 1 || imageType == 3) && depth != 8) return false;
    if (imageType == 1 && h[1] != 1) return false;
    // h[0] is the length of the identification text between the header and the colour map.
    size_t at = 18 + size_t(h[0]);
    std::vector<uint8_t> map;
    uint32_t mapFirst = 0;
    // A map is parsed even when the pixels are true colour, since the pixels start only after it.
    if (h[1] == 1) {
        mapFirst = le16(h + 3);
        const uint32_t mapLength = le16(h + 5), entryBits = h[7];
        const size_t entryBytes = (entryBits + 7) / 8;
        if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32) return false;
        const size_t mapBytes = size_t(mapLength) * entryBytes;
        if (at > size || size - at < mapBytes) return false;
        // Entries are widened to four bytes, blue, green, red and a zero; the fourth byte of a
        // 32-bit entry is dropped.
        map.assign(size_t(mapLength) * 4, 0);
        for (uint32_t i = 0; i < mapLength; ++i) {
            const uint8_t* e = data + at + i * entryBytes;
            if (entryBytes == 2)
                put_16(le16(e), &map[i * 4]);
            else
                std::memcpy(&map[i * 4], e, 3);
        }
        at += mapBytes;
    }

    const size_t pixelBytes = (depth + 7) / 8;
    std::vector<uint8_t> pixels;
    if (!read_pixels(data, size, at, rle, pixelBytes, size_t(width) * height, &pixels))
        return false;
    // 16-bit pixels are widened to 24. The picture is created only after read_pixels has found
    // enough data, so a short file fails before this allocation.
    const uint32_t outDepth = depth == 8 ? 8 : depth == 32 ? 32 : 24;
    if (!pic->create(width, height, outDepth)) return false;
    if (imageType == 3) {
        pic->set_gray_palette();
    } else if (imageType == 1) {
        pic->palette.assign(256 * 4, 0);
        // Pixel values count from mapFirst: with a first index of 2 and 4 entries, values 2 to 5
        // get colours and the others stay black.
        for (uint32_t i = 0; i < 256; ++i)
            if (i >= mapFirst && (i - mapFirst) * 4 < map.size())
                std::memcpy(&pic->palette[i * 4], &map[(i - mapFirst) * 4], 3);
    }

    const size_t outBytes = outDepth / 8;
    for (uint32_t r = 0; r < height; ++r) {
        // In a top-down file of 10 rows, the first stored row goes to picture row 9.
        uint8_t* dst = pic->row(topDown ? height - 1 - r : r);
        const uint8_t* src = pixels.data() + size_t(r) * width * pixelBytes;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = src + size_t(x) * pixelBytes;
            uint8_t* d = dst + size_t(rightToLeft ? width - 1 - x : x) * outBytes;
            if (pixelBytes == 2)
                put_16(le16(s), d);
            else
                std::memcpy(d, s, outBytes);
        }
    }
    return true;
}

// If the 8-bit picture can't be created, pic stays at 1 bit and encode then returns false. Bits
// are taken highest first: x = 10 is bit 5 of byte 1.
void prepare(picture* pic) {
    if (pic->bpp == 1) {
        picture raised;
        if (!raised.create(pic->width, pic->height, 8)) return;
        raised.xDpi = pic->xDpi;
        raised.yDpi = pic->yDpi;
        raised.set_gray_palette();
        for (uint32_t y = 0; y < pic->height; ++y)
            for (uint32_t x = 0; x < pic->width; ++x)
                raised.row(y)[x] = (pic->row(y)[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        *pic = std::move(raised);
    }
}

// Reads 1024 palette bytes, so encode tests the palette's size first. The fourth byte of an entry
// doesn't count.
bool gray_identity(const picture& pic) {
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t* e = &pic.palette[i * 4];
        if (e[0] != i || e[1] != i || e[2] != i) return false;
    }
    return true;
}

bool encode(const picture& pic, std::vector<uint8_t>* out) {
    if (pic.bpp == 1 || pic.width > 0xFFFF || pic.height > 0xFFFF) return false;
    // An 8-bit picture whose palette is the plain gray ramp, or is not 1024 bytes long, is written
    // as gray without a map.
    const bool mapped = pic.bpp == 8 && pic.palette.size() == 1024 && !gray_identity(pic);
    out->assign(18, 0);
    // h points into out's buffer, so the header has to be complete before the first insert, which
    // may move that buffer.
    uint8_t* h = out->data();
    h[1] = mapped ? 1 : 0;
    h[2] = pic.bpp == 8 ? (mapped ? 1 : 3) : 2;
    if (mapped) {
        h[5] = 0;  // 256 entries
        h[6] = 1;
        h[7] = 24;
    }
    // Sizes go low byte first: a width of 1000 (0x03E8) is stored as 0xE8, 0x03.
    h[12] = uint8_t(pic.width);
    h[13] = uint8_t(pic.width >> 8);
    h[14] = uint8_t(pic.height);
    h[15] = uint8_t(pic.height >> 8);
    h[16] = uint8_t(pic.bpp);
    h[17] = pic.bpp == 32 ? 8 : 0;  // alpha bits; bottom row first
    if (mapped)
        for (uint32_t i = 0; i < 256; ++i)
            out->insert(out->end(), &pic.palette[i * 4], &pic.palette[i * 4] + 3);
    // Rows are written without padding: 5 pixels at 24 bits take 15 bytes.
    const size_t rowLength = size_t(pic.width) * pic.bpp / 8;
    for (uint32_t y = 0; y < pic.height; ++y)
        out->insert(out->end(), pic.row(y), pic.row(y) + rowLength);
    // The version 2 footer: no extension area, no developer directory.
    out->insert(out->end(), 8, 0);
    // All 18 bytes go out, the closing zero included, as recognise compares them.
    out->insert(out->end(), kFooter, kFooter + sizeof kFooter);
    return true;
}

}  // namespace

// The members are given by position, so their order here has to match the declaration of codec.
const codec& tga_codec() {
    static const codec c{recognise, decode, prepare, encode};
    return c;
}

}  // namespace qarn::imgfmt::kit
