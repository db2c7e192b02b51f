/*
 * Shifts the hues of an 8-bit colour page along a chosen curve and tempers its saturation. The
 * constructor turns the points of the correction type into two 256-entry tables, and apply() runs
 * the hue and saturation planes through them in HLS, leaving the lightness plane alone.
 */
#include "imgproc/steps/color_cast_correct.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace qarn {

namespace {

// x and y pair up by index, with x rising within 0 .. 255. An output above 255 has gone past the
// end of the hue circle, which keeps the curve rising without a jump.
struct hue_points {
    float x[24];
    float y[24];
};

// Input and output hues (full 0 .. 255 range, wrapping) of the correction types.
const hue_points type_points[] = {
    {{2,   9,   15,  18,  22,  34,  50,  63,  78,  92,  103, 114,
      126, 137, 140, 147, 154, 163, 176, 200, 225, 248, 251, 254},
     {11,  17,  24,  28,  32,  41,  56,  81,  106, 115, 119, 124,
      131, 138, 141, 145, 153, 166, 186, 201, 217, 251, 259, 264}},
    {{1,   7,   12,  18,  33,  52,  68,  81,  91,  100, 111, 125,
      138, 142, 147, 153, 161, 172, 198, 230, 248, 250, 252, 253},
     {26,  31,  33,  36,  40,  44,  56,  92,  104, 114, 126, 135,
      141, 143, 146, 151, 169, 198, 218, 227, 252, 266, 272, 276}},
    {{0,   2,   5,   9,   15,  20,  26,  39,  54,  70,  83,  94,
      102, 113, 128, 139, 146, 151, 156, 164, 177, 199, 232, 253},
     {11,  17,  21,  26,  31,  33,  36,  40,  44,  56,  92,  104,
      114, 126, 135, 141, 143, 146, 151, 169, 198, 218, 227, 252}},
    {{1,  4,   6,   9,   13,  19,  23,  29,  40,  55,  72,  86,
      97, 106, 117, 133, 143, 149, 155, 160, 170, 182, 206, 233},
     {252, 11,  17,  21,  26,  31,  33,  36,  40,  44,  56,  92,
      104, 114, 126, 135, 141, 143, 146, 151, 169, 198, 218, 227}},
    {{2,   8,   15,  20,  27,  41,  50,  67,  80,  91,  99,  109,
      124, 138, 145, 150, 157, 164, 177, 202, 232, 250, 252, 255},
     {21,  26,  31,  33,  36,  40,  44,  56,  92,  104, 114, 126,
      135, 141, 143, 146, 151, 169, 198, 218, 227, 252, 266, 272}},
    {{2,  3,   5,   7,   11,  16,  19,  25,  40,  57,  72,  84,
      95, 101, 111, 126, 144, 148, 152, 157, 165, 179, 203, 234},
     {-3,  11,  17,  21,  26,  31,  33,  36,  40,  44,  56,  92,
      104, 114, 126, 135, 141, 143, 146, 151, 169, 198, 218, 227}},
    {{0,   6,   11,  19,  37,  48,  66,  79,  89,  97,  108, 122,
      138, 143, 147, 150, 158, 170, 199, 233, 248, 249, 250, 252},
     {26,  31,  33,  36,  40,  44,  56,  92,  104, 114, 126, 135,
      141, 143, 146, 151, 169, 198, 218, 227, 252, 266, 272, 276}},
};

// Piecewise-linear hue map through the points, the last segment wrapping round to the first.
void build_hue_table(const float* x, const float* y, int n, std::array<uint8_t, 256>& table) {
    int buf[256] = {};
    for (int i = 1; i <= n; ++i) {
        int x0 = int(x[i - 1]);
        // 255 and 0 count as the same point of the circle, for the output below as well.
        if (x0 == 255) x0 = 0;
        const int x1 = int(x[i % n]);
        float y0 = y[i - 1];
        if (y0 == 255.0f) y0 = 0;
        float y1 = y[i % n];
        // An output that falls means the curve crosses the end of the circle, so one turn of 255
        // is added.
        if (y0 > y1) y1 += 255.0f;
        const int count = (x1 < x0 ? x1 + 256 : x1) - x0 + 1;
        const float step = (y1 - y0) / float(count);
        // For type 0 the first segment runs from 2 to 9 and from 11 to 17 in 8 steps of 0.75.
        // Entry 9 gets 16 at first; the next segment starts there and overwrites it with 17.
        for (int j = 0; j < count; ++j) buf[(x0 + j) % 256] = int(float(j) * step + y0);
    }
    // A turn is 255 in the sums but 256 in a byte, so the extra 1 makes up the difference: 264
    // becomes 265 and is stored as 9.
    for (int k = 0; k < 256; ++k) table[size_t(k)] = uint8_t(buf[k] > 255 ? buf[k] + 1 : buf[k]);
}

void build_saturation_table(std::array<uint8_t, 256>& table) {
    // The segments below stop short of entry 255, so full saturation keeps the 255 set here.
    table.fill(255);
    const int px[] = {0, 180, 255};
    const int py[] = {0, 175, 220};
    for (int s = 0; s < 2; ++s) {
        const int xa = px[s], xb = px[s + 1], ya = py[s], yb = py[s + 1];
        for (int j = 0; j < xb - xa; ++j) {
            // Entry 90 becomes 87 and entry 230 becomes 205.
            const int v = int(float(ya) + float(j) * float(yb - ya) / float(xb - xa));
            table[size_t(xa + j)] = uint8_t(std::clamp(v, 0, 255));
        }
    }
}

}  // namespace

CImageApplyColorCastCorrect::CImageApplyColorCastCorrect(int32_t type) {
    // Counted from the array, so a new row of points extends the accepted types by itself.
    const int types = int(sizeof type_points / sizeof type_points[0]);
    if (type >= 0 && type < types) {
        build_hue_table(type_points[type].x, type_points[type].y, 24, hue_table_);
    } else {
        // One segment of 256 steps covers the circle, so hue 100 becomes 99 and 0 stays 0.
        const float x[] = {0, 255}, y[] = {0, 255};
        build_hue_table(x, y, 2, hue_table_);
    }
    build_saturation_table(saturation_table_);
}

void CImageApplyColorCastCorrect::apply(cv::Mat& image, int) {
    if (image.empty() || image.channels() != 3 || image.depth() != CV_8U) return;
    cv::Mat hls;
    // The FULL conversion spreads hue over 0 .. 255, the range the table is indexed by; the plane
    // order is hue, lightness, saturation.
    cv::cvtColor(image, hls, cv::COLOR_BGR2HLS_FULL);
    std::vector<cv::Mat> planes;
    cv::split(hls, planes);
    // These headers point at the member arrays without copying them.
    const cv::Mat hue(1, 256, CV_8UC1, hue_table_.data());
    const cv::Mat saturation(1, 256, CV_8UC1, saturation_table_.data());
    cv::LUT(planes[0], hue, planes[0]);
    cv::LUT(planes[2], saturation, planes[2]);
    cv::merge(planes, hls);
    cv::cvtColor(hls, image, cv::COLOR_HLS2BGR_FULL);
}

}  // namespace qarn
