// The fake source's images: a pattern that says which image and which pixel it is, so that a
// test can check what arrived.
#ifndef QARN_TWAIN_FAKE_IMAGE_H
#define QARN_TWAIN_FAKE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qarn::twain::fake {

struct ImageShape {
    int width;
    int height;
    bool gray;
    int bytes_per_pixel() const { return gray ? 1 : 3; }
    size_t row_bytes() const { return static_cast<size_t>(width) * bytes_per_pixel(); }
    size_t dib_row_bytes() const { return (row_bytes() + 3) / 4 * 4; }
    size_t palette_bytes() const { return gray ? 256 * 4 : 0; }
    size_t dib_bytes() const { return 40 + palette_bytes() + dib_row_bytes() * height; }
};

// The colour of pixel (x, y) of image number `index`: red and green ramps across and down, blue
// from the index; grey images carry the mean of the three.
void pattern_pixel(int index, const ImageShape& shape, int x, int y, uint8_t rgb[3]);

// One row, top-down numbering, as memory transfers send it: R, G, B (or grey), unpadded.
void memory_row(int index, const ImageShape& shape, int y, uint8_t* out);

// The packed DIB of a native transfer: BITMAPINFOHEADER, a grey palette for grey images, rows
// bottom-up in B, G, R order padded to 4 bytes. `out` holds dib_bytes().
void write_dib(int index, const ImageShape& shape, int dpi, uint8_t* out);

}  // namespace qarn::twain::fake

#endif
