/*
 * Folds brightness, contrast and gamma, in that order, into one table when the step is built;
 * apply() then only looks bytes up.
 */
#include "imgproc/steps/adjust_colors.h"

#include <algorithm>
#include <cmath>

#include "imgproc/steps/byte_table.h"

namespace qarn {

CImageApplyAdjustColors::CImageApplyAdjustColors(int32_t brightness, int32_t contrast, float gamma)
    : brightness_(std::clamp(brightness, -255, 255)),
      contrast_(std::clamp(contrast, -127, 127)),
      gamma_(gamma <= 0.1f ? 0.1f : std::min(gamma, 5.0f)),
      table_(1, 256, CV_8UC1) {
    // With brightness 10 and contrast 20, level 100 becomes 110 and then 90, while 120 becomes 130
    // and then 150.
    for (int i = 0; i < 256; ++i) {
        int v = std::clamp(i + brightness_, 0, 255);
        // Contrast moves dark levels down and light levels up, never across the middle.
        v = v < 128 ? std::clamp(v - contrast_, 0, 127) : std::clamp(v + contrast_, 127, 255);
        const float g = std::pow(float(v) / 255.0f, 1.0f / gamma_) * 255.0f + 0.5f;
        table_.at<uint8_t>(0, i) = uint8_t(std::min(255, int(g)));
    }
}

void CImageApplyAdjustColors::apply(cv::Mat& image, int) {
    if (image.empty()) return;
    // Neutral settings give an identity table, so the pass over the page is skipped.
    if (brightness_ == 0 && contrast_ == 0 && gamma_ >= 0.999999f && gamma_ <= 1.000001f) return;
    apply_byte_table(image, table_);
}

}  // namespace qarn
