// Writing what a transfer handed over as files other tools read: the packed DIB of a native
// transfer as a BMP file, the rows of a memory transfer as a PNM file.
#ifndef QARN_TWAIN_PROBE_IMAGE_FILES_H
#define QARN_TWAIN_PROBE_IMAGE_FILES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qarn::twain::probe {

struct DibCheck {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int bits = 0;
    size_t bytes = 0;  // the whole DIB: header, palette and rows
};

// Checks that `size` bytes hold a whole packed DIB (BITMAPINFOHEADER of 40 bytes, 1, 4, 8, 24
// or 32 bits, uncompressed, its palette and rows within the block).
DibCheck check_dib(const uint8_t* dib, size_t size);

// Writes a BMP file: a file header, then the DIB's `bytes` bytes; the file appears only whole.
bool write_bmp(const std::string& path, const uint8_t* dib, const DibCheck& check,
               std::string* error);

// A PNM file of 8-bit grey (channels 1, PGM) or R, G, B (channels 3, PPM) rows, written as the
// rows arrive: the image is never held whole. The rows go to a temporary file beside it that
// takes the file's name at close; one never closed or discarded leaves nothing behind.
class PnmWriter {
public:
    PnmWriter() = default;
    ~PnmWriter();
    PnmWriter(const PnmWriter&) = delete;
    PnmWriter& operator=(const PnmWriter&) = delete;
    // Creates the file and writes its header.
    bool open(const std::string& path, int width, int height, int channels, std::string* error);
    // Rows first .. first + rows - 1 (top-down), each the first width x channels bytes of
    // `stride` bytes at `data`.
    bool write_rows(uint64_t first, uint64_t rows, const uint8_t* data, size_t stride,
                    std::string* error);
    bool close(std::string* error);
    // Drops what was written.
    void discard();

private:
    std::FILE* file_ = nullptr;
    std::string path_, temporary_;
    size_t row_ = 0;
    int height_ = 0;
    long header_ = 0;
    uint64_t next_row_ = 0;
};

}  // namespace qarn::twain::probe

#endif
