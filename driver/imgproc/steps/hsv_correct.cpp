/*
 * Recolours pages by table lookup, so the costly hue and chroma arithmetic is done once per
 * possible colour and not per pixel. The constructor fills the table with each colour itself, then
 * set_range overwrites the entries its kind selects, and apply replaces each pixel by its entry.
 * Ranges are tested on the original colour, never on the current entry, so where ranges overlap
 * the last call wins and changes do not chain.
 */
#include "imgproc/steps/hsv_correct.h"

#include <algorithm>

namespace qarn {

namespace {

// At four bytes an entry, each step object holds 64 MiB.
constexpr uint32_t colour_count = 1u << 24;

struct hcv {
    uint8_t h, c, v;
};

// Hue in 256 steps (red 0), chroma not divided by the value; R wins ties, then G.
hcv hue_chroma_value(int b, int g, int r) {
    const int v = std::max(r, std::max(g, b));
    const int c = v - std::min(r, std::min(g, b));
    // Greys have no hue and would divide by zero below. They report hue 0 and so fall into ranges
    // that start at 0.
    if (v == 0 || c == 0) return {0, uint8_t(c), uint8_t(v)};
    float h;
    if (v == r)
        h = float(g - b) / float(c);
    else if (v == g)
        h = float(b - r) / float(c) + 2.0f;
    else
        h = float(r - g) / float(c) + 4.0f;
    // One sixth of the circle is 256 / 6 steps. For b 128, g 0, r 255 the hue is -0.502 * 42.67 =
    // -21.4, which wraps to 234.
    h *= 42.666668f;
    if (h < 0) h += 256.0f;
    return {uint8_t(int(h)), uint8_t(c), uint8_t(v)};
}

bool inside(uint8_t x, CImageApplyHSVCorrect::byte_range r) { return x >= r.low && x <= r.high; }

}  // namespace

CImageApplyHSVCorrect::CImageApplyHSVCorrect(int32_t kind, uint8_t to_grey, uint32_t colour,
                                             uint8_t chroma_limit)
    : table_(colour_count) {
    for (uint32_t i = 0; i < colour_count; ++i) table_[i] = i;
    const byte_range all{0, 255};
    switch (kind) {
        case 1:
            set_range(all, {0, chroma_limit}, all, colour, to_grey != 0);
            break;
        case 2:
            // Red lies at both ends of the hue scale, so it takes two ranges. The lower limits on
            // chroma and value spare greys and dark colours.
            set_range({0, 10}, {30, 255}, {120, 255}, colour, to_grey != 0);
            set_range({200, 255}, {30, 255}, {120, 255}, colour, to_grey != 0);
            break;
        case 3:
            // Kinds 3 to 5 always turn to grey and ignore both `to_grey` and `colour`.
            set_range({45, 105}, all, all, colour, true);
            set_range({180, 235}, all, all, colour, true);
            set_range({0, 30}, {0, 50}, all, colour, true);
            break;
        case 4:
            set_range({45, 105}, all, all, colour, true);
            set_range({180, 235}, {0, 100}, all, colour, true);
            set_range({0, 30}, {0, 60}, all, colour, true);
            break;
        case 5:
            set_range({45, 220}, all, all, colour, true);
            break;
        default:
            break;
    }
}

void CImageApplyHSVCorrect::set_range(byte_range hue, byte_range chroma, byte_range value,
                                      uint32_t colour, bool to_grey) {
    for (uint32_t i = 0; i < colour_count; ++i) {
        const int b = int(i & 0xFF), g = int((i >> 8) & 0xFF), r = int(i >> 16);
        const hcv p = hue_chroma_value(b, g, r);
        if (!inside(p.h, hue) || !inside(p.c, chroma) || !inside(p.v, value)) continue;
        if (to_grey) {
            // A plain mean without weights: pure red, 255, becomes 85.
            const uint32_t grey = uint32_t((b + g + r) / 3);
            table_[i] = grey | (grey << 8) | (grey << 16);
        } else {
            table_[i] = colour & 0xFFFFFFu;
        }
    }
}

void CImageApplyHSVCorrect::apply(cv::Mat& image, int) {
    if (image.empty() || image.type() != CV_8UC3) return;
    for (int r = 0; r < image.rows; ++r) {
        cv::Vec3b* row = image.ptr<cv::Vec3b>(r);
        for (int c = 0; c < image.cols; ++c) {
            const uint32_t e =
                table_[uint32_t(row[c][0]) | uint32_t(row[c][1]) << 8 | uint32_t(row[c][2]) << 16];
            row[c] = cv::Vec3b(uint8_t(e), uint8_t(e >> 8), uint8_t(e >> 16));
        }
    }
}

}  // namespace qarn
