/*
 * Checks a packed DIB and writes images to disk so that a file gets its final name only when
 * complete. Both writers share one path: create_temporary opens a file beside the target, the
 * bytes go there, and finish_temporary closes and renames it or removes it. write_bmp does this in
 * one call with the sizes check_dib worked out. PnmWriter spreads it over open, write_rows and
 * close, and discard or the destructor removes what was not closed.
 */
#include "image_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qarnbase_core/file_mode.h"
#include "qarnbase_core/file_rewrite.h"

namespace qarn::twain::probe {
namespace {

// Reading byte by byte gives little-endian values on any host and needs no alignment.
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

DibCheck fail(const char* why) {
    DibCheck c;
    c.error = why;
    return c;
}

// Whole images go to the file in pieces: one write of tens of megabytes costs the kernel far
// more than the same bytes in pieces of a megabyte.
constexpr size_t k_piece = 1 << 20;

bool write_pieces(FILE* f, const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // 2.5 MB goes out as two whole pieces and a rest; a size of 0 writes nothing and succeeds.
    for (size_t done = 0; done < size;) {
        const size_t n = size - done < k_piece ? size - done : k_piece;
        if (std::fwrite(p + done, 1, n, f) != n) return false;
        done += n;
    }
    return true;
}

// A new file under a temporary name beside `path`, with the permissions of a file made the
// usual way; its name in `temporary`. Null with the reason in `error`.
std::FILE* create_temporary(const std::string& path, std::string* temporary, std::string* error) {
    *temporary = qarn::base::temporary_template(path);
    // mkstemp replaces the end of the template in place, so *temporary holds the real name
    // afterwards.
    const int fd = mkstemp(&(*temporary)[0]);
    if (fd < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // mkstemp gives access to the owner alone. With a umask of 022 this widens it to 0644, as
    // fopen would have made it.
    fchmod(fd, 0666 & ~qarn::base::current_umask());
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        // No stream owns the descriptor yet, so it has to be closed here.
        close(fd);
        unlink(temporary->c_str());
    }
    return f;
}

// Closes the temporary and gives it its name when everything was written; otherwise removes
// it. `err` is the errno of a failed write, 0 when every write worked.
bool finish_temporary(std::FILE* f, const std::string& temporary, const std::string& path, int err,
                      std::string* error) {
    bool ok = err == 0;
    // The stream is closed even after a failed write. fclose also writes out the buffer, so its
    // failure counts, but it does not replace an earlier errno.
    if (std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(temporary.c_str());
        *error = "cannot write " + path + ": " + std::strerror(err ? err : EIO);
    }
    return ok;
}

// The file appears under its name only when whole: a failed write leaves nothing behind.
bool write_all(const std::string& path, const void* head, size_t head_size, const void* body,
               size_t body_size, std::string* error) {
    std::string temporary;
    std::FILE* f = create_temporary(path, &temporary, error);
    if (!f) return false;
    const bool ok = write_pieces(f, head, head_size) && write_pieces(f, body, body_size);
    // A failed write that left errno at 0 is passed on as EIO, because 0 tells finish_temporary
    // that everything worked.
    return finish_temporary(f, temporary, path, ok ? 0 : (errno ? errno : EIO), error);
}

}  // namespace

// The size test comes first because the fields read after it lie within the first 40 bytes.
DibCheck check_dib(const uint8_t* dib, size_t size) {
    if (size < 40) return fail("the block is smaller than a BITMAPINFOHEADER");
    if (get32(dib) != 40) return fail("biSize is not 40");
    const int32_t width = static_cast<int32_t>(get32(dib + 4));
    const int32_t height = static_cast<int32_t>(get32(dib + 8));
    const int bits = get16(dib + 14);
    if (get16(dib + 12) != 1) return fail("biPlanes is not 1");
    if (get32(dib + 16) != 0) return fail("the DIB is compressed");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return fail("unsupported bit count");
    // These limits also keep the size computation below far from overflowing 64 bits. A negative
    // height is allowed and means top-down rows.
    if (width <= 0 || width > 100000 || height == 0 || height < -100000 || height > 100000)
        return fail("image size out of range");
    uint64_t colours = get32(dib + 32);
    // A count of 0 stands for the full palette of the depth: 256 entries at 8 bits, 2 at 1 bit.
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    if (colours > 256) return fail("palette too large");
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -int64_t(height) : height);
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives
    // 32 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t need = 40 + colours * 4 + stride * rows;
    if (need > size) return fail("the rows run past the end of the block");
    DibCheck c;
    c.ok = true;
    c.width = width;
    c.height = static_cast<int>(rows);
    c.bits = bits;
    // The computed size, not the size of the block, so spare bytes at the end of a handle do not
    // reach the file.
    c.bytes = static_cast<size_t>(need);
    return c;
}

// Needs a check that check_dib passed for the same dib, since sizes are taken from it untested.
bool write_bmp(const std::string& path, const uint8_t* dib, const DibCheck& check,
               std::string* error) {
    uint8_t header[14] = {'B', 'M'};
    put32(header + 2, static_cast<uint32_t>(14 + check.bytes));
    const size_t rows = static_cast<size_t>(check.height) *
                        ((static_cast<size_t>(check.width) * check.bits + 31) / 32 * 4);
    // The offset of the rows is found from the end. A 10x2 image of 24 bits has 104 DIB bytes, 64
    // of them rows, which gives 14 + 104 - 64 = 54.
    put32(header + 10, static_cast<uint32_t>(14 + check.bytes - rows));
    return write_all(path, header, sizeof header, dib, check.bytes, error);
}

PnmWriter::~PnmWriter() { discard(); }

// Does nothing after close, which clears file_, so a finished file is not removed by the
// destructor.
void PnmWriter::discard() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    unlink(temporary_.c_str());
}

bool PnmWriter::open(const std::string& path, int width, int height, int channels,
                     std::string* error) {
    path_ = path;
    row_ = static_cast<size_t>(width) * channels;
    height_ = height;
    file_ = create_temporary(path, &temporary_, error);
    if (!file_) return false;
    // The buffer must be set before the first write to the stream.
    std::setvbuf(file_, nullptr, _IOFBF, k_piece);
    char header[64];
    int n = std::snprintf(header, sizeof header, "P%c\n%d %d\n255\n", channels == 1 ? '5' : '6',
                          width, height);
    // The header's length is the offset of row 0: "P5", "640 480" and "255" with their line ends
    // take 15 bytes.
    header_ = static_cast<long>(n);
    next_row_ = 0;
    // A failure here leaves the temporary open for discard or the destructor to remove.
    if (std::fwrite(header, 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n)) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PnmWriter::write_rows(uint64_t first, uint64_t rows, const uint8_t* data, size_t stride,
                           std::string* error) {
    if (!file_ || first + rows > static_cast<uint64_t>(height_)) {
        *error = "rows outside the image in " + path_;
        return false;
    }
    // Strips that arrive in order are written without a seek. Otherwise row 10 of a 640-byte wide
    // image with a 15-byte header starts at 6415.
    bool ok = first == next_row_ ||
              std::fseek(file_, header_ + static_cast<long>(first * row_), SEEK_SET) == 0;
    // Rows without padding go out in one run; padded ones are written singly to leave the padding
    // out.
    if (stride == row_) {
        ok = ok && write_pieces(file_, data, static_cast<size_t>(rows) * row_);
    } else {
        for (uint64_t r = 0; ok && r < rows; ++r)
            ok = std::fwrite(data + r * stride, 1, row_, file_) == row_;
    }
    next_row_ = first + rows;
    if (!ok) *error = "cannot write " + path_ + ": " + std::strerror(errno ? errno : EIO);
    return ok;
}

// Does not test whether all rows were written; take_memory counts them before it calls this.
bool PnmWriter::close(std::string* error) {
    if (!file_) {
        *error = "cannot write " + path_;
        return false;
    }
    std::FILE* f = file_;
    // Cleared first because finish_temporary closes the stream, and discard must not close it
    // again.
    file_ = nullptr;
    return finish_temporary(f, temporary_, path_, 0, error);
}

}  // namespace qarn::twain::probe
