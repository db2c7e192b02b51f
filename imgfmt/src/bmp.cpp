// BMP files, decoded and written by the library itself.
#include <cerrno>
#include <cstring>
#include <new>

#include "bmp_codec.h"
#include "common.h"
#include "file_io.h"
#include "format.h"

namespace qarn::imgfmt::bmp {
namespace {

// Reads a BMP in two stages, headers and palette first and pixels second, and writes one row by
// row from an image. Loading puts the whole file in memory, lets the header stage fill a
// decoded_bitmap with checked sizes, offsets and masks, and then has the pixel stage turn each
// source pixel into a 32-bit RGBA word. The pixel stage relies on those checks, so it must run
// only after the header stage succeeded. Saving brings the rows to BMP's four-byte alignment, by a
// clone if needed, before writing. A small adapter class at the end offers both directions through
// the common format interface.
uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t s32(const unsigned char* p) { return int32_t(u32(p)); }

// Red sits in the lowest byte, so on a little-endian machine the word's bytes lie in memory as
// red, green, blue, alpha.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// Later code shifts by the depth and picks its pixel reader from it, so a pair refused here must
// never reach the decoder.
bool combination_allowed(uint32_t compression, uint16_t bits) {
    switch (compression) {
        case 0:
            return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case 1:
            return bits == 8;
        case 2:
            return bits == 4;
        case 3:
            return bits == 16 || bits == 32;
        default:
            return false;
    }
}

// Each mask is cut to the 8 bits that end at its highest set bit; the shift moves them into the
// channel's byte of the output word.
void prepare_masks(decoded_bitmap* bm, int count) {
    // Worked for 5-6-5 pixels: red 0xF800 has its top bit at 15 and gets shift -8, green 0x07E0
    // has it at 10 and gets 5, blue 0x001F has it at 4 and gets 19. Full red thus becomes 0xF8 in
    // byte 0.
    for (int i = 0; i < count; ++i) {
        uint32_t mask = bm->masks[i];
        // The first empty mask ends the list and clears those after it. The search below for a set
        // bit would not stop on zero.
        if (mask == 0) {
            for (int k = i; k < 4; ++k) bm->masks[k] = 0;
            break;
        }
        int j = 31;
        while (!(mask & (uint32_t(1) << j))) --j;
        // A mask whose top bit lies below bit 7 has no full 8-bit window, so all bits up to the
        // top one are kept: for top bit 4 the window is 31.
        uint32_t window = j >= 7 ? (uint32_t(0xFF) << (j - 7)) : ((uint32_t(2) << j) - 1);
        bm->masks[i] = mask & window;
        // Positive means left, negative right. The range is -24 to 31, so the shift stays valid
        // for a 32-bit word.
        bm->shifts[i] = 8 * i - (j - 7);
    }
}

uint32_t through_masks(const decoded_bitmap& bm, uint32_t word) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = word & bm.masks[i];
        int s = bm.shifts[i];
        // The sign is tested first because shifting by a negative count is undefined in C++.
        out |= s >= 0 ? (v << s) : (v >> -s);
    }
    // Without an alpha mask the alpha byte would stay 0, making the picture fully transparent.
    if (bm.opaque) out |= 0xFF000000u;
    return out;
}

void put_pixel(decoded_bitmap* bm, uint64_t fileRow, uint64_t col, uint32_t value) {
    // File rows count from the bottom unless topDown is set: with height 10, file row 0 lands in
    // memory row 9.
    uint64_t row = bm->topDown ? fileRow : bm->height - 1 - fileRow;
    std::memcpy(&bm->rgba[(row * bm->width + col) * 4], &value, 4);
}

// A file may declare fewer colours than its depth can address; an index past the end gives 0,
// transparent black, instead of reading outside the palette.
uint32_t palette_entry(const decoded_bitmap& bm, uint32_t index) {
    return index < bm.palette.size() ? bm.palette[index] : 0;
}

// Does no bounds checks of its own: decode_pixels has already made sure that every row's pixels
// lie inside the data.
decode_result decode_uncompressed(const unsigned char* data, size_t size, decoded_bitmap* bm) {
    // Rows are padded to 32 bits: 3 pixels of 24 bits make 72 bits, which round up to 96, or 12
    // bytes.
    uint64_t rowBytes = (uint64_t(bm->width) * bm->bitCount + 31) / 32 * 4;
    for (uint64_t r = 0; r < bm->height; ++r) {
        const unsigned char* p = data + bm->pixelOffset + r * rowBytes;
        for (uint64_t x = 0; x < bm->width; ++x) {
            uint32_t value;
            switch (bm->bitCount) {
                case 32:
                    value = bm->compression == 3 ? through_masks(*bm, u32(p + 4 * x))
                                                 : rgba(p[4 * x + 2], p[4 * x + 1], p[4 * x], 255);
                    break;
                // The file stores blue first, hence the reversed indexes.
                case 24:
                    value = rgba(p[3 * x + 2], p[3 * x + 1], p[3 * x], 255);
                    break;
                // Without masks the layout is 5-5-5 with the top bit ignored. Each 5-bit value is
                // only shifted up, so the brightest is 31 << 3 = 248.
                case 16: {
                    uint16_t w = u16(p + 2 * x);
                    value = bm->compression == 3
                                ? through_masks(*bm, w)
                                : rgba(uint8_t(((w >> 10) & 31) << 3),
                                       uint8_t(((w >> 5) & 31) << 3), uint8_t((w & 31) << 3), 255);
                    break;
                }
                default: {
                    uint64_t bit = x * bm->bitCount;
                    // The leftmost pixel is in the high bits of a byte. At 4 bits, pixel 0 is
                    // shifted by 4 and pixel 1 by 0; at 1 bit, pixel 0 is shifted by 7.
                    unsigned shift = unsigned(8 - bm->bitCount - bit % 8);
                    uint32_t index = (p[bit / 8] >> shift) & ((1u << bm->bitCount) - 1);
                    value = palette_entry(*bm, index);
                }
            }
            put_pixel(bm, r, x, value);
        }
    }
    return kOk;
}

// Run-length data. A run or literal that reaches past the row's end is cut there, and an
// end-of-line after the last row is accepted: other writers pad every row to its stored width
// with a run of its own and close the last row like the others. Without an output the cursor
// only checks the data, so that a damaged file is refused before its pixels are allocated.
class rle_cursor {
public:
    explicit rle_cursor(decoded_bitmap* bm, bool write) : bm_(bm), write_(write) {}
    bool inside() const { return row_ < bm_->height; }
    // The caller must have checked index against the palette and the row through inside(). The
    // column advances even past the edge, so the clipped part of a run still counts.
    void put(uint32_t index) {
        if (col_ < bm_->width && write_) put_pixel(bm_, row_, col_, bm_->palette[index]);
        ++col_;
    }
    bool end_of_line() {
        col_ = 0;
        if (!movedByDelta_) ++row_;
        movedByDelta_ = false;
        return row_ <= bm_->height;
    }
    // The target must be a real pixel position, so a move to the column just after the last one is
    // refused.
    bool delta(uint32_t dx, uint32_t dy) {
        col_ += dx;
        row_ += dy;
        if (dy) movedByDelta_ = true;
        return col_ < bm_->width && row_ < bm_->height;
    }

private:
    decoded_bitmap* bm_;
    bool write_;
    // Kept in 64 bits so that long chains of runs cannot wrap the position back into the picture.
    uint64_t col_ = 0;
    uint64_t row_ = 0;
    bool movedByDelta_ = false;
};

// Handles both run-length depths. Validation does not depend on write, so a second pass over the
// same data takes the same path as the first. Pixels the data skips keep whatever the output
// buffer was filled with.
decode_result decode_rle(const unsigned char* data, size_t size, decoded_bitmap* bm, bool write) {
    const bool rle4 = bm->compression == 2;
    const size_t colours = bm->palette.size();
    rle_cursor cursor(bm, write);
    size_t pos = size_t(bm->pixelOffset);
    while (pos < size) {
        // Commands are byte pairs; a single byte left over means a truncated file.
        if (size - pos < 2) return kInsufficientData;
        uint32_t n = data[pos], second = data[pos + 1];
        pos += 2;
        if (n > 0) {
            // An RLE4 run alternates between two colours, high half first: count 5 with 0x12 gives
            // 1, 2, 1, 2, 1. For RLE8 both halves are the same index.
            uint32_t hi = rle4 ? second >> 4 : second, lo = rle4 ? second & 15 : second;
            // The low half is checked only if the run is long enough to use it.
            if (hi >= colours || (rle4 && n > 1 && lo >= colours)) return kDataError;
            // One check covers the run, since put() never changes the row.
            if (!cursor.inside()) return kDataError;
            for (uint32_t k = 0; k < n; ++k) cursor.put(k % 2 ? lo : hi);
            continue;
        }
        if (second == 0) {
            if (!cursor.end_of_line()) return kDataError;
        } else if (second == 1) {
            // The end-of-bitmap code stops decoding, and bytes after it are not looked at.
            return kOk;
        } else if (second == 2) {
            if (size - pos < 2) return kInsufficientData;
            if (!cursor.delta(data[pos], data[pos + 1])) return kDataError;
            pos += 2;
        } else {
            // Codes 3 to 255 introduce that many literal indexes.
            uint32_t count = second;
            // Two RLE4 indexes share a byte, so 5 indexes take 3 bytes.
            size_t bytes = rle4 ? (count + 1) / 2 : count;
            if (size - pos < bytes) return kInsufficientData;
            if (!cursor.inside()) return kDataError;
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t index = rle4 ? (k % 2 ? data[pos + k / 2] & 15 : data[pos + k / 2] >> 4)
                                      : data[pos + k];
                if (index >= colours) return kDataError;
                cursor.put(index);
            }
            pos += bytes;
            // Literals are padded to an even length with a zero byte, which may be absent only at
            // the very end of the data.
            if (bytes % 2 && pos < size) {
                if (data[pos] != 0) return kDataError;
                ++pos;
            }
        }
    }
    // Data that runs out between two commands is accepted without an end-of-bitmap code.
    return kOk;
}

// 1 for a palette of black and white only, 2 for grays, 4 for colours; by the depth otherwise.
LumoUInt natural_type(const decoded_bitmap& bm) {
    if (bm.bitCount == 32) return LUMO_IMAGE_RGBA;
    if (bm.bitCount > 8) return LUMO_IMAGE_RGB;
    bool blackWhite = true;
    // Judges the whole palette, including entries no pixel uses, and one coloured entry settles it
    // as RGB.
    for (uint32_t e : bm.palette) {
        uint8_t r = e & 0xFF, g = (e >> 8) & 0xFF, b = (e >> 16) & 0xFF;
        if (r != g || g != b) return LUMO_IMAGE_RGB;
        if (r != 0 && r != 255) blackWhite = false;
    }
    return blackWhite ? LUMO_IMAGE_BINARY : LUMO_IMAGE_GRAY;
}

}  // namespace

// Fills everything in bm except the pixels, and must be given a fresh decoded_bitmap because
// fields that a header lacks are left at their defaults. On failure bm may be partly filled.
decode_result analyse_headers(const unsigned char* data, size_t size, decoded_bitmap* bm) {
    if (size < 2) return kInsufficientData;
    if (data[0] != 'B' || data[1] != 'M') return kDataError;
    // The file header and the info header's own size field.
    if (size < 18) return kInsufficientData;
    bm->pixelOffset = u32(data + 10);
    if (bm->pixelOffset >= size) return kInsufficientData;
    // Held in 64 bits so that adding 14 to a huge header size cannot wrap and pass the check
    // below.
    uint64_t headerSize = u32(data + 14);
    // Byte 25 is the last one read from a 12-byte header. A longer header is at least 40 bytes, so
    // this check also covers its fields up to byte 53.
    if (size <= 25 || 14 + headerSize > size) return kInsufficientData;
    uint64_t colours = 0;
    uint64_t entryBytes = 4;
    if (headerSize == 12) {
        uint16_t width = u16(data + 18);
        int16_t height = int16_t(u16(data + 20));
        if (width == 0 || width > 32767 || height == 0) return kDataError;
        if (u16(data + 22) != 1) return kDataError;
        bm->bitCount = u16(data + 24);
        if (!combination_allowed(0, bm->bitCount)) return kDataError;
        bm->width = width;
        bm->topDown = height < 0;
        // Widened before negation, so -32768 becomes 32768 instead of overflowing.
        bm->height = uint32_t(height < 0 ? -int32_t(height) : height);
        // Palette entries after the short header are blue, green, red without a fourth byte, and
        // their number always follows from the depth.
        entryBytes = 3;
        if (bm->bitCount < 16) colours = uint64_t(1) << bm->bitCount;
    } else {
        if (headerSize < 40) return kDataError;
        int32_t width = s32(data + 18), height = s32(data + 22);
        if (width <= 0 || height == 0) return kDataError;
        if (u16(data + 26) != 1) return kDataError;
        bm->width = uint32_t(width);
        bm->topDown = height < 0;
        // INT32_MIN has no positive counterpart, so it is replaced by INT32_MAX, which the size
        // check below then refuses.
        bm->height =
            height == INT32_MIN ? uint32_t(INT32_MAX) : uint32_t(height < 0 ? -height : height);
        bm->bitCount = u16(data + 28);
        if (bm->bitCount == 0) bm->bitCount = 8;
        bm->compression = u32(data + 30);
        bm->xPelsPerMeter = u32(data + 38);
        bm->yPelsPerMeter = u32(data + 42);
        colours = u32(data + 46);
        // Zero stands for a full palette: 2 entries at 1 bit, 16 at 4 bits, 256 at 8 bits.
        if (colours == 0 && bm->bitCount < 16) colours = uint64_t(1) << bm->bitCount;
        if (!combination_allowed(bm->compression, bm->bitCount)) return kDataError;
        if (bm->compression == 3) {
            int count;
            if (headerSize == 40) {
                // The three masks lie right behind a 40-byte header, at bytes 54 to 65, outside
                // what the header size check covered.
                if (size < 66) return kInsufficientData;
                headerSize = 52;
                count = 3;
            } else if (headerSize >= 56) {
                count = 4;
            } else {
                return kInsufficientData;
            }
            for (int i = 0; i < count; ++i) bm->masks[i] = u32(data + 54 + 4 * i);
            bm->opaque = count < 4 || bm->masks[3] == 0;
            prepare_masks(bm, count);
        }
    }
    // Sizes from the header are untrusted: refuse what no page can be before anything is made.
    if (!size_acceptable(bm->width, bm->height)) return kDataError;
    if (bm->bitCount < 16) {
        uint64_t paletteStart = 14 + headerSize;
        // With a 40-byte header and 256 colours this is 54 + 4 * 256 = 1078. The 64-bit sum cannot
        // wrap, and testing it against the file size first keeps a false colour count from causing
        // a huge allocation.
        uint64_t paletteEnd = paletteStart + entryBytes * colours;
        if (paletteEnd > size) return kInsufficientData;
        bm->palette.resize(size_t(colours));
        for (uint64_t i = 0; i < colours; ++i) {
            const unsigned char* e = data + paletteStart + entryBytes * i;
            // Entries are stored blue first; a fourth byte is ignored and each colour is made
            // opaque.
            bm->palette[size_t(i)] = rgba(e[2], e[1], e[0], 255);
        }
        // A pixel offset that points into the palette is moved behind it, provided that bytes
        // remain there.
        if (paletteEnd > bm->pixelOffset && paletteEnd < size) bm->pixelOffset = paletteEnd;
    }
    return kOk;
}

// Needs a bm that analyse_headers accepted; its size limits keep the products here far below
// 64-bit overflow.
decode_result decode_pixels(const unsigned char* data, size_t size, decoded_bitmap* bm) {
    const bool rle = bm->compression == 1 || bm->compression == 2;
    if (!rle) {
        // Every row must be present; only the padding of the last one may be missing.
        uint64_t rowBytes = (uint64_t(bm->width) * bm->bitCount + 31) / 32 * 4;
        // The bytes the last row really uses: 9 of 12 for 3 pixels at 24 bits.
        uint64_t lastRow = (uint64_t(bm->width) * bm->bitCount + 7) / 8;
        if (bm->pixelOffset + rowBytes * (bm->height - 1) + lastRow > size)
            return kInsufficientData;
    } else if (decode_result checked = decode_rle(data, size, bm, false)) {
        // A few bytes of run-length data can claim any page size: check them first.
        return checked;
    }
    try {
        // Zero filling matters for run-length files, where skipped pixels stay transparent black.
        bm->rgba.assign(size_t(uint64_t(bm->width) * bm->height * 4), 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (rle) return decode_rle(data, size, bm, true);
    return decode_uncompressed(data, size, bm);
}

// Without an image only the headers are read and info is filled, which is how check() uses it.
// Damage found after the signature is reported as LUMO_ERR_FORMAT_LIBRARY, a missing signature as
// LUMO_ERR_NOT_THIS_FORMAT.
LumoUInt load(const char* path, LumoBmpLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    scoped_file file;
    if (LumoUInt rc = open_for_reading(native_path(path), file.out())) return rc;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return LUMO_ERR_FAIL;
    long length = std::ftell(file.get());
    std::rewind(file.get());
    unsigned char magic[2];
    // A failed ftell gives -1 and so also ends here, before length is converted to an unsigned
    // size.
    if (length < 2 || std::fread(magic, 1, 2, file.get()) != 2 || magic[0] != 'B' ||
        magic[1] != 'M')
        return LUMO_ERR_NOT_THIS_FORMAT;
    // No BMP within the pixel cap is this large: a damaged file rather than an allocation.
    if (uint64_t(length) > kMaxPixels * 4 + (uint64_t(1) << 20)) return LUMO_ERR_FORMAT_LIBRARY;
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return LUMO_ERR_NO_MEMORY;
    }
    std::rewind(file.get());
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return LUMO_ERR_FAIL;

    decoded_bitmap bm;
    if (analyse_headers(bytes.data(), bytes.size(), &bm) != kOk) return LUMO_ERR_FORMAT_LIBRARY;
    // Written before the pixels are decoded, so info may be filled even when the call then fails.
    if (info)
        *info = LumoBmpLoadInfo{bm.width,       bm.height,        bm.bitCount,
                                bm.compression, bm.xPelsPerMeter, bm.yPelsPerMeter};
    if (!image) return LUMO_OK;
    if (decode_pixels(bytes.data(), bytes.size(), &bm) != kOk) return LUMO_ERR_FORMAT_LIBRARY;

    LumoImageInfo wrapInfo{bm.width, bm.height, LUMO_IMAGE_RGBA, bm.width * 4,
                           LUMO_ORIGIN_TOP_LEFT};
    // Declared after bm and therefore destroyed before it, so the pixel buffer outlives the
    // wrapper around it.
    scoped_image wrapper;
    if (LumoUInt rc = LumoBase_CreateImageWithData(bm.rgba.data(), &wrapInfo, wrapper.out()))
        return rc;
    LumoBase_SetImageDpi(wrapper.get(), ppm_to_dpi(bm.xPelsPerMeter), ppm_to_dpi(bm.yPelsPerMeter));
    // The clone gives the caller an image of its own in the wanted type and origin; type 0 picks
    // the one that suits the file.
    return LumoBase_CloneImage(wrapper.get(), imgType ? imgType : natural_type(bm),
                               origin_or_default(origin), image);
}

// Passes type and origin as 0, as load() demands when there is no image. isBmp is set only on
// success and otherwise keeps the caller's value.
LumoUInt check(const char* path, LumoUInt* isBmp) {
    if (!path || !isBmp) return LUMO_ERR_INVALID_ARG;
    LumoUInt rc = load(path, nullptr, 0, 0, nullptr);
    if (rc == LUMO_OK) *isBmp = 1;
    return rc;
}

namespace {

void put16(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// put16 drops the upper half of v by itself, so the low half needs no mask.
void put32(unsigned char* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

LumoUInt bits_of_type(LumoUInt type) {
    switch (type) {
        case LUMO_IMAGE_BINARY:
            return 1;
        case LUMO_IMAGE_GRAY:
            return 8;
        case LUMO_IMAGE_BGR:
        case LUMO_IMAGE_RGB:
            return 24;
        default:
            return 32;
    }
}

// Expects ii.widthStep to equal the padded BMP row size, which save() arranges; rows are written
// at that length.
LumoUInt write_bmp(LumoImage image, const LumoImageInfo& ii, const LumoBmpSaveInfo* info,
                   const char* path) {
    LumoUInt bits = bits_of_type(ii.type);
    std::string target = native_path(path);
    replacing_file out;
    FILE* f = out.create(target) ? out.stream() : nullptr;
    if (!f) {
        log_error("LumoImgFmt_SaveBmpImage: fopen fail, %s errno=%d", path, errno);
        return LUMO_ERR_FILE_ACCESS;
    }
    std::vector<unsigned char> row;
    try {
        row.resize(ii.widthStep);
    } catch (const std::bad_alloc&) {
        return LUMO_ERR_NO_MEMORY;
    }
    // The 54 header bytes plus the palette: 8 bytes for two entries, 1024 for 256 grays, none for
    // the deeper formats.
    uint32_t offset = bits == 1 ? 62 : bits == 8 ? 1078 : 54;
    uint64_t imageSize = uint64_t(ii.height) * ii.widthStep;
    LumoUInt xDpi = 96, yDpi = 96;
    LumoBase_GetImageDpi(image, &xDpi, &yDpi);
    // The remaining bytes start as zero, which leaves the compression field at 0, uncompressed,
    // and the colour count at 0, a full palette.
    unsigned char header[54] = {'B', 'M'};
    put32(header + 2, uint32_t(imageSize + offset));
    put32(header + 10, offset);
    put32(header + 14, 40);
    put32(header + 18, ii.width);
    // A positive height marks the file as bottom-up, so it must agree with the row order of the
    // loop below.
    put32(header + 22, ii.height);
    put16(header + 26, 1);
    put16(header + 28, bits);
    put32(header + 34, uint32_t(imageSize));
    // Resolution from info wins over the image's own. The fallback of 96 DPI comes out as 3780
    // pixels per metre.
    put32(header + 38, info ? info->xPelsPerMeter : dpi_to_ppm(xDpi));
    put32(header + 42, info ? info->yPelsPerMeter : dpi_to_ppm(yDpi));
    std::fwrite(header, 1, sizeof header, f);
    if (bits == 1) {
        // Index 0 is black and index 1 white.
        const unsigned char palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
        std::fwrite(palette, 1, sizeof palette, f);
    } else if (bits == 8) {
        // A gray ramp in which each index equals its brightness lets gray samples be written
        // unchanged as indexes.
        for (unsigned i = 0; i < 256; ++i) {
            const unsigned char entry[4] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
            std::fwrite(entry, 1, 4, f);
        }
    }
    unsigned char* data = nullptr;
    LumoBase_GetImageData(image, &data);
    // BMP wants blue first, so types with red first need bytes 0 and 2 exchanged; LUMO_IMAGE_BGR
    // rows go out as they are.
    const bool swap = ii.type == LUMO_IMAGE_RGB || ii.type == LUMO_IMAGE_RGBA;
    const unsigned pixelBytes = ii.type == LUMO_IMAGE_RGB ? 3 : 4;
    // Bytes that carry pixels: a 1-bit row of width 10 has 2, and the other 2 of its 4 are
    // padding.
    const size_t packed = size_t((uint64_t(ii.width) * bits + 7) / 8);
    for (uint64_t k = 0; k < ii.height; ++k) {
        // The file is bottom-up: a top-left image goes out from its last memory row.
        uint64_t memRow = ii.origin == LUMO_ORIGIN_BOTTOM_LEFT ? k : ii.height - 1 - k;
        // Works on a copy, so swapping and clearing never alter the caller's image.
        std::memcpy(row.data(), data + memRow * ii.widthStep, ii.widthStep);
        if (swap) {
            for (uint64_t x = 0; x < ii.width; ++x) {
                unsigned char* px = row.data() + x * pixelBytes;
                std::swap(px[0], px[2]);
            }
        }
        // Row padding (and the bits beyond the last pixel) is written as zeros, never as
        // whatever the image memory held there.
        std::memset(row.data() + packed, 0, ii.widthStep - packed);
        // For width 10 two bits of the last byte are used: 0xFF00 >> 2 cut to 8 bits is 0xC0,
        // which keeps just the top two.
        if (bits == 1 && ii.width % 8) row[packed - 1] &= uint8_t(0xFF00 >> (ii.width % 8));
        std::fwrite(row.data(), 1, ii.widthStep, f);
    }
    // The outcome of commit() is the result of the whole save.
    LumoUInt rc = out.commit();
    if (rc) log_error("LumoImgFmt_SaveBmpImage: write fail, %s errno=%d", path, errno);
    return rc;
}

}  // namespace

LumoUInt save(LumoImage image, const LumoBmpSaveInfo* info, const char* path) {
    if (!image || !path) return LUMO_ERR_INVALID_ARG;
    LumoImageInfo ii;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &ii)) return rc;
    // A gray image 5 pixels wide needs rows of 8 bytes. An image with another row step is cloned
    // first.
    uint64_t rowBytes = (uint64_t(ii.width) * bits_of_type(ii.type) + 31) / 32 * 4;
    if (ii.widthStep == rowBytes) return write_bmp(image, ii, info, path);
    scoped_image copy;
    {
        // The region of interest is lifted so that the clone takes the entire image. The inner
        // block ends its life, so the caller's region is back before writing starts, and also when
        // cloning fails.
        whole_image whole(image);
        if (LumoUInt rc = LumoBase_CloneImage(image, ii.type, ii.origin, copy.out())) return rc;
    }
    LumoImageInfo ci;
    LumoBase_GetImageInfo(copy.get(), &ci);
    return write_bmp(copy.get(), ci, info, path);
}

namespace {

// Adapts the functions above to the common interface, converting between pixels per metre and DPI.
class bmp_image_format : public image_format {
public:
    LumoUInt type() const override { return LUMO_IMGFMT_BMP; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        // The bmp:: prefix is essential: a plain check would find this member and call itself
        // without end.
        return bmp::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        LumoBmpLoadInfo bi{};
        LumoUInt rc = bmp::load(path, info ? &bi : nullptr, imgType, origin, image);
        // The caller's info is touched only after a fully successful load, unlike in bmp::load.
        if (rc == LUMO_OK && info)
            *info = LumoImgFmtLoadInfo{bi.width, bi.height, bi.bitCount,
                                       ppm_to_dpi(bi.xPelsPerMeter), ppm_to_dpi(bi.yPelsPerMeter)};
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo* info,
                  const char* path) const override {
        if (!info) return bmp::save(image, nullptr, path);
        LumoUInt x = 96, y = 96;
        LumoBase_GetImageDpi(image, &x, &y);
        LumoBmpSaveInfo bi{dpi_to_ppm(x), dpi_to_ppm(y)};
        return bmp::save(image, &bi, path);
    }
};

}  // namespace
}  // namespace qarn::imgfmt::bmp

namespace qarn::imgfmt {
const image_format& bmp_format() {
    // Built once on the first call, even with several threads, so the returned reference stays
    // valid for later callers.
    static const bmp::bmp_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
