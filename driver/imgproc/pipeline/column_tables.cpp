// The block transpose and the per-column application of column lookup tables, shared by the
// ZYNQ variant and flat-field correction; kept apart from the variant so that the correction
// code (and its fuzz targets) need nothing of the pipeline object.
#include <cstring>

#include "imgproc/pipeline/zynq_variant.h"

namespace qarn {

bool transpose_lut_blocks(std::vector<uint8_t>& table, size_t rows, size_t block) {
    if (block == 0 || rows % block != 0 || table.size() != rows * 256) return false;
    std::vector<uint8_t> band(block * 256);
    for (size_t start = 0; start < rows; start += block) {
        uint8_t* src = table.data() + start * 256;
        for (size_t r = 0; r < block; ++r)
            for (size_t c = 0; c < 256; ++c) band[c * block + r] = src[r * 256 + c];
        std::memcpy(src, band.data(), band.size());
    }
    return true;
}

void apply_column_luts(cv::Mat& image, const cv::Mat& table) {
    if (table.empty() || image.empty() || table.cols != 256 || table.depth() != CV_8U) return;
    const int k = table.channels();
    const int elements = image.cols * image.channels() / k;
    if (elements <= 0 || elements > table.rows || image.cols * image.channels() % k != 0) return;
    for (int y = 0; y < image.rows; ++y) {
        uint8_t* row = image.ptr<uint8_t>(y);
        for (int i = 0; i < elements; ++i) {
            const uint8_t* lut = table.ptr<uint8_t>(i);
            for (int c = 0; c < k; ++c) {
                uint8_t& v = row[size_t(i) * size_t(k) + size_t(c)];
                v = lut[size_t(v) * size_t(k) + size_t(c)];
            }
        }
    }
}

}  // namespace qarn
