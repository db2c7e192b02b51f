/*
 * Turns the driver's rows into a stored image with padded lines, preceded by a BMP header and
 * palette when the format asks for one, and later rearranges it for the transfer that hands it
 * out. The constructor either lays the rows out for a known mechanism straight away or stores them
 * bottom-up with the colours as scanned. Two flags, rows_top_down_ and red_blue_swapped_, record
 * what the stored bytes look like; begin_transfer compares them with what the mechanism needs and
 * turns only what differs, once per image. A refused, failed or dropped image has no data_, which
 * the reading methods check first.
 */
#include "invoker/scanned_img.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/layer_log.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QARN_SCANNED_IMG_X86 1
#else
#define QARN_SCANNED_IMG_X86 0
#endif

namespace qarn::sane {

namespace {

constexpr int err_invalid_parameter = 256;
constexpr int err_no_data = 266;
constexpr unsigned int io_convert_image = 0x0C0DE125;
constexpr unsigned int io_free_converted = 0x0C0DE126;

// Copied with memcpy because BMP fields lie at offsets such as 2 and 10, which are not aligned for
// a direct 32-bit store.
void put16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }
void put32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

#if QARN_SCANNED_IMG_X86
// The processor is asked once and the answer kept. swap_pixels must check it before calling the
// SSSE3 routine, whose instructions fault on a processor without them.
bool has_ssse3() {
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

// Four pixels a step: sixteen bytes in, the first twelve turned, the last four as they were
// (the next step writes them again). It stops before a load would reach past the last pixel;
// the caller turns the rest one by one.
__attribute__((target("ssse3"))) uint64_t swap_pixels_ssse3(unsigned char* to,
                                                            const unsigned char* from,
                                                            uint64_t pixels) {
    const __m128i turn = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    uint64_t done = 0;
    // A load reads 16 bytes, which is five pixels and one byte, so six pixels must be left. With
    // 10 pixels the steps at 0 and 4 run, 8 is returned and two pixels remain for the caller.
    for (; done + 6 <= pixels; done += 4, from += 12, to += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(v, turn));
    }
    return done;
}
#endif

// `pixels` three-byte pixels from `from` to `to` (the same place, or apart) with red and blue
// traded.
void swap_pixels(unsigned char* to, const unsigned char* from, uint64_t pixels) {
    uint64_t done = 0;
#if QARN_SCANNED_IMG_X86
    if (has_ssse3()) done = swap_pixels_ssse3(to, from, pixels);
#endif
    to += 3 * done;
    from += 3 * done;
    for (; done < pixels; ++done, from += 3, to += 3) {
        // Kept aside because `to` may be `from`: writing to[0] would then destroy the red byte
        // before it is stored.
        const unsigned char red = from[0];
        to[1] = from[1];
        to[0] = from[2];
        to[2] = red;
    }
}

void swap_pixels(unsigned char* p, uint64_t pixels) { swap_pixels(p, p, pixels); }

}  // namespace

scanned_img::scanned_img(uint64_t device_handle, const SANE_Parameters& params, const void* rows,
                         uint64_t data_bytes, int dpi, const char* file_path, const void* format,
                         io_control_fn io_control, int mechanism)
    : params_(params),
      dpi_(dpi),
      handle_(device_handle),
      path_(file_path ? file_path : ""),
      io_control_(io_control) {
    // Reads 24 bytes from `format`. Without one, the default first value 2 stays and
    // format_is_bmp() holds.
    if (format) std::memcpy(format_, format, sizeof(format_));
    const int source_line = params.bytes_per_line;
    const uint64_t ch = params.format == SANE_FRAME_RGB ? 3 : 1;
    const bool sane_geometry = params.pixels_per_line > 0 && params.lines > 0 && params.depth > 0 &&
                               params.depth <= 16 && source_line > 0;
    // Bits per row rounded up to whole 32-bit words, in bytes: 101 RGB pixels of depth 8 give 2424
    // bits, so 76 words or 304 bytes; 100 pixels of depth 1 give 16 bytes.
    const uint64_t line =
        sane_geometry
            ? (ch * uint64_t(params.depth) * uint64_t(params.pixels_per_line) + 31) / 32 * 4
            : 0;
    // The field is an int, so a longer line becomes 0, which the check below refuses.
    params_.bytes_per_line = int(line > 0x7FFFFFFF ? 0 : line);
    // The driver's rows must all be there.
    const uint64_t source_bytes =
        sane_geometry ? uint64_t(source_line) * uint64_t(params.lines) : 0;
    // After a refusal data_ stays null and bytes() answers 0, so push_image releases the image
    // instead of queueing it.
    if (!sane_geometry || !rows || !params_.bytes_per_line ||
        (data_bytes && source_bytes > data_bytes)) {
        QS_LOG(ErrorLog,
               "scanned_img: image of %d x %d lines, %d bytes per line, depth %d with %llu "
               "bytes of data refused.",
               params.pixels_per_line, params.lines, source_line, params.depth,
               (unsigned long long)data_bytes);
        return;
    }
    // Four bytes per entry: two entries for one-bit images, 256 for 8-bit gray, none otherwise.
    palette_bytes_ = params.depth == 1 ? 8 : (params.depth == 8 && ch == 1 ? 1024 : 0);
    std::vector<unsigned char> header;
    if (format_is_bmp()) {
        header.assign(54 + size_t(palette_bytes_), 0);
        uint64_t image_bytes = line * uint64_t(params.lines);
        unsigned char* h = header.data();
        put16(h, 0x4D42);
        put32(h + 2, uint32_t(image_bytes + 54 + palette_bytes_));
        put32(h + 10, uint32_t(54 + palette_bytes_));
        put32(h + 14, 40);
        put32(h + 18, uint32_t(params.pixels_per_line));
        // A positive height tells a BMP reader that the bottom row comes first.
        put32(h + 22, uint32_t(params.lines));
        put16(h + 26, 1);
        put16(h + 28, uint16_t(params.depth * ch));
        put32(h + 34, uint32_t(image_bytes));
        // Dots per inch to dots per metre, rounded: 300 dpi gives 11811.
        uint32_t ppm = uint32_t(float(dpi) * 39.37f + 0.5f);
        put32(h + 38, ppm);
        put32(h + 42, ppm);
        put32(h + 46, uint32_t(palette_bytes_ / 4));
        unsigned char* pal = h + 54;
        if (palette_bytes_ == 8) {
            // Entry 0 is black already, as the header was filled with zeros; entry 1 becomes white
            // and its fourth byte stays 0.
            std::memset(pal + 4, 255, 3);
        } else if (palette_bytes_ == 1024) {
            for (int i = 0; i < 256; ++i) std::memset(pal + 4 * i, i, 3);
        }
        header_size_ = unsigned(header.size());
    }
    const uint64_t size = line * uint64_t(params.lines) + header_size_;
    data_.reset(new image_data_holder);
    // The header and every row (its padding too) are written below.
    bool ok = data_->allocate(path_, size, false, false) != nullptr;
    if (ok && !header.empty()) {
        uint64_t len = header.size();
        ok = data_->write(header.data(), &len, 0);
    }
    // Each row is copied with the shorter of the driver's and the padded line; the rest of a
    // padded row is zero.
    const uint64_t copy = uint64_t(source_line) < line ? uint64_t(source_line) : line;
    const unsigned char* src = static_cast<const unsigned char*>(rows);
    uint32_t whole = 0;
    // Direct layout needs the whole image in one buffer and a known mechanism. A file-backed
    // image, or mechanism -1, takes the writes further down and leaves both flags false, so
    // begin_transfer does the turning.
    unsigned char* base = ok && data_->in_memory() ? data_->map_window(0, &whole) : nullptr;
    const bool laid_out = base && format_is_bmp() && mechanism >= 0;
    if (laid_out) {
        rows_top_down_ = mechanism == transfer_memory;
        red_blue_swapped_ = ch == 3 && mechanism != transfer_memory;
        const uint64_t pixels = std::min(uint64_t(params.pixels_per_line), line / 3);
        for (int n = 0; n < params.lines; ++n) {
            unsigned char* row = rows_top_down_ ? base + header_size_ + line * uint64_t(n)
                                                : base + size - line * uint64_t(n + 1);
            const unsigned char* from = src + uint64_t(n) * uint64_t(source_line);
            // The pixels turned on their way, what is left of the row as it is.
            const uint64_t turned = red_blue_swapped_ ? std::min(pixels, copy / 3) : 0;
            // `turned` is bounded by `copy`, so nothing is read past the driver's row. For 101 RGB
            // pixels with 303 driver bytes and a 304-byte line, all 101 pixels are turned, no
            // bytes are left to copy and one padding byte is zeroed.
            if (turned) swap_pixels(row, from, turned);
            std::memcpy(row + 3 * turned, from + 3 * turned, size_t(copy - 3 * turned));
            std::memset(row + copy, 0, size_t(line - copy));
        }
    }
    const std::vector<unsigned char> padding(laid_out ? 0 : size_t(line - copy), 0);
    for (int n = 0; ok && !laid_out && n < params.lines; ++n) {
        // Counted from the end, so the driver's first row lands last: with a 62-byte header and
        // three 16-byte lines, size is 110 and the rows go to 94, 78 and 62.
        const uint64_t at = size - line * uint64_t(n + 1);
        uint64_t len = copy;
        ok = data_->write(src + uint64_t(n) * uint64_t(source_line), &len, at);
        uint64_t rest = padding.size();
        if (ok && rest) ok = data_->write(padding.data(), &rest, at + copy);
    }
    if (!ok) {
        QS_LOG(ErrorLog, "scanned_img: storing %llu bytes of image data failed.",
               (unsigned long long)size);
        // A partly written image is given up whole, so that readers see no data rather than
        // missing rows.
        data_.reset();
        header_size_ = 0;
    }
}

scanned_img::~scanned_img() = default;

// Bits per pixel, whereas params_.depth counts bits per channel: RGB of depth 8 answers 24.
std::int32_t scanned_img::depth() {
    return params_.format == SANE_FRAME_RGB ? params_.depth * 3 : params_.depth;
}

unsigned int scanned_img::bytes() {
    if (!data_) return dropped_bytes_;
    return unsigned(data_->size() > 0xFFFFFFFFull ? 0xFFFFFFFFull : data_->size());
}

// The size is saved before the holder goes, since bytes() reads it from there. The flag is set
// last, with release order, for the producer that calls holds_data() from wait_held. Nothing here
// wakes that producer; the queue's notify does.
void scanned_img::drop_data() {
    if (!data_) return;
    dropped_bytes_ = bytes();
    data_.reset();
    data_dropped_.store(true, std::memory_order_release);
}

// `length` carries the wanted bytes in and the mapped bytes out. At an offset past the end it is
// left untouched, so callers must go by the returned pointer.
unsigned char* scanned_img::data(unsigned long long offset, unsigned int* length) {
    if (!data_ || offset >= data_->size()) return nullptr;
    uint32_t len = length ? *length : 0;
    unsigned char* p = data_->map_window(offset, &len);
    if (length) *length = p ? len : 0;
    return p;
}

int scanned_img::read(void* buffer, unsigned long long* length, unsigned long long offset) {
    if (!length) return err_invalid_parameter;
    if (!data_) return err_no_data;
    if (!buffer && *length) return err_invalid_parameter;
    uint64_t len = *length;
    int ret = data_->read(buffer, &len, offset);
    *length = len;
    return ret;
}

const char* scanned_img::file() {
    return data_ && !data_->in_memory() ? data_->file_path().c_str() : "";
}

void scanned_img::keep_file(bool keep) {
    if (data_) data_->set_delete_on_release(!keep);
}

void scanned_img::copy_header(SANE_Parameters* header) {
    if (header) *header = params_;
}

// The size of header and palette only, not of the whole file: 54 for colour, 62 for one-bit, 1078
// for 8-bit gray.
unsigned int scanned_img::bmp_file_size() {
    return format_is_bmp() ? unsigned(54 + palette_bytes_) : 0;
}

std::int32_t scanned_img::save_2_file(const char* path) {
    if (!path) return EINVAL;
    FILE* f = std::fopen(path, "wb");
    if (!f) return errno ? errno : EIO;
    int err = 0;
    uint64_t size = data_ ? data_->size() : 0;
    for (uint64_t at = 0; at < size && !err;) {
        uint32_t len = 0;
        unsigned char* p = data_->map_window(at, &len);
        // A window of no bytes would never advance `at`, so it ends the loop as an I/O error.
        if (!p || !len) {
            err = EIO;
            break;
        }
        uint64_t n = len < size - at ? len : size - at;
        if (std::fwrite(p, 1, size_t(n), f) != size_t(n)) err = errno ? errno : EIO;
        at += n;
    }
    // fclose writes out what stdio still buffers, so a full disk may show only here. An earlier
    // error is kept, being the first cause.
    if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
    if (err)
        QS_LOG(ErrorLog, "scanned_img::save_2_file: writing %s failed: %s", path,
               std::strerror(err));
    return err;
}

void scanned_img::begin_transfer(int mechanism) {
    // The first call settles the layout; a later one with another mechanism changes nothing.
    // Images in other formats are left as stored.
    if (!format_is_bmp() || !data_ || prepared_) return;
    // A memory transfer hands the rows top-down, the others as the BMP has them.
    if (rows_top_down_ != (mechanism == transfer_memory)) {
        flip_rows();
        rows_top_down_ = !rows_top_down_;
    }
    prepare_transfer(mechanism);
}

void scanned_img::flip_rows() {
    const uint64_t line = uint64_t(params_.bytes_per_line), off = bmp_file_size();
    if (data_->in_memory()) {
        // Both rows are in the one buffer: swapped where they lie.
        uint32_t length = 0;
        unsigned char* base = data_->map_window(0, &length);
        // Stopping at half the lines matters, as going on would swap the pairs back. With an odd
        // count the middle row stays in place.
        for (int i = 0; base && i < params_.lines / 2; ++i) {
            unsigned char* top = base + off + uint64_t(i) * line;
            std::swap_ranges(top, top + line, base + off + uint64_t(params_.lines - 1 - i) * line);
        }
        return;
    }
    std::vector<unsigned char> a(line), b(line);
    for (int i = 0; i < params_.lines / 2; ++i) {
        uint64_t top = off + uint64_t(i) * line,
                 bottom = off + uint64_t(params_.lines - 1 - i) * line;
        uint64_t la = line, lb = line;
        // Both rows are copied out before either is overwritten, as one mapped window need not
        // cover both.
        if (data_->read(a.data(), &la, top) || data_->read(b.data(), &lb, bottom)) break;
        data_->write(b.data(), &la, top);
        data_->write(a.data(), &lb, bottom);
    }
}

// Lets the driver convert the image: the data is copied to a temporary file, its path goes out in
// the record, and the driver's result buffer is copied back. On false the image is unchanged.
bool scanned_img::convert_to_group4() {
    if (!io_control_) return false;
    image_data_holder temp;
    std::string temp_path = (path_.empty() ? std::string() : path_ + ".tmp");
    if (!temp.allocate(temp_path, data_->size(), true)) return false;
    std::vector<unsigned char> chunk(1 << 20);
    for (uint64_t at = 0; at < data_->size();) {
        uint64_t n = data_->size() - at < chunk.size() ? data_->size() - at : chunk.size();
        // The two calls report differently: read answers 0 on success, write answers true.
        if (data_->read(chunk.data(), &n, at) || !temp.write(chunk.data(), &n, at)) return false;
        at += n;
    }
    temp.release_window();
    std::string source = temp.file_path();
    unsigned char record[80] = {};
    put32(record + 0, 2);
    put32(record + 24, 1);
    const char* src_ptr = source.c_str();
    // The record holds the address of the path, not its text, so `source` must stay alive and
    // unchanged until the io-control returns.
    std::memcpy(record + 28, &src_ptr, 8);
    put32(record + 36, uint32_t(source.size()));
    put32(record + 40, 2);
    put32(record + 52, 5);
    unsigned int len = sizeof(record);
    if (io_control_(handle_, io_convert_image, record, &len) != 0) return false;
    unsigned char* out = nullptr;
    uint32_t out_len = 0;
    std::memcpy(&out, record + 40 + 28, 8);
    std::memcpy(&out_len, record + 40 + 36, 4);
    bool ok = false;
    if (out && out_len) {
        // Filled completely before it replaces data_, so a failed allocation or write leaves the
        // old image usable.
        std::unique_ptr<image_data_holder> fresh(new image_data_holder);
        uint64_t n = out_len;
        ok = fresh->allocate(path_, out_len, false) && fresh->write(out, &n, 0);
        if (ok) {
            data_ = std::move(fresh);
            params_.format = SANE_FRAME_GRAY;
            params_.depth = 1;
            // Lines are now whole bytes without 32-bit padding: 100 pixels give 13 bytes. Clearing
            // format_[0] makes format_is_bmp() false from here on.
            params_.bytes_per_line = (params_.pixels_per_line + 7) / 8;
            format_[0] = 0;
        }
    }
    unsigned int free_len = out_len;
    // Reached after a failed copy too, because the result buffer belongs to the driver and is
    // given back through this call.
    io_control_(handle_, io_free_converted, out, &free_len);
    return ok;
}

void scanned_img::swap_red_blue() {
    const uint64_t line = uint64_t(params_.bytes_per_line), off = header_size_;
    // Limits the swap to real pixels; with 101 pixels in a 304-byte line the last padding byte is
    // not touched.
    const uint64_t pixels = std::min(uint64_t(params_.pixels_per_line), line / 3);
    auto swap_row = [pixels](unsigned char* p) { swap_pixels(p, pixels); };
    std::vector<unsigned char> row;
    for (int y = 0; y < params_.lines; ++y) {
        const uint64_t at = off + uint64_t(y) * line;
        // A row inside the buffer or the mapped window is swapped where it lies; one across
        // windows goes through a copy.
        uint32_t length = uint32_t(line);
        if (unsigned char* p = data_->map_window(at, &length); p && length >= line) {
            swap_row(p);
            continue;
        }
        row.resize(line);
        uint64_t n = line;
        if (data_->read(row.data(), &n, at)) break;
        swap_row(row.data());
        data_->write(row.data(), &n, at);
    }
}

void scanned_img::prepare_transfer(int mechanism) {
    // Native and file transfers hand colour as blue, green, red; memory transfers as scanned.
    if (channels() == 3 && red_blue_swapped_ != (mechanism != transfer_memory)) {
        swap_red_blue();
        red_blue_swapped_ = !red_blue_swapped_;
    }
    // Comes after the colour step because it may replace data_ and the parameters that step works
    // with. If it fails, the transfer goes on with the BMP.
    if (format_is_bmp() && format_[3] == 5 && mechanism == transfer_memory) convert_to_group4();
    if (data_) data_->release_window();
    prepared_ = true;
}

}  // namespace qarn::sane
