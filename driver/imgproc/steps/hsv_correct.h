// Recolours whole hue, chroma and value ranges through one table over every 24-bit colour;
// drops red marks from answer sheets.
#pragma once

#include <cstdint>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyHSVCorrect : public CImageApply {
public:
    struct byte_range {
        uint8_t low;
        uint8_t high;
    };

    // Kind 1 any hue of low chroma, 2 red, 3 .. 5 colour ranges to grey; other kinds change
    // nothing. `colour` is packed B + 256 G + 65536 R.
    CImageApplyHSVCorrect(int32_t kind, uint8_t to_grey, uint32_t colour, uint8_t chroma_limit);
    // Non-empty three-channel pages only.
    void apply(cv::Mat& image, int side) override;

    // Every colour whose hue, chroma and value lie in the ranges (inclusive) becomes its grey
    // or `colour`.
    void set_range(byte_range hue, byte_range chroma, byte_range value, uint32_t colour,
                   bool to_grey);
    uint32_t entry(uint32_t packed) const { return table_[packed & 0xFFFFFFu]; }

private:
    std::vector<uint32_t> table_;
};

}  // namespace qarn
