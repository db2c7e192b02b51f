// Colour-cast correction: hue remapped and saturation curved through two tables in HLS.
#pragma once

#include <array>
#include <cstdint>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyColorCastCorrect : public CImageApply {
public:
    // The correction type chooses the hue points (0 .. 6); any other type keeps hues nearly
    // as they are.
    explicit CImageApplyColorCastCorrect(int32_t type);
    // Three-channel pages only.
    void apply(cv::Mat& image, int side) override;

    uint8_t hue_entry(uint8_t hue) const { return hue_table_[hue]; }
    uint8_t saturation_entry(uint8_t saturation) const { return saturation_table_[saturation]; }

private:
    std::array<uint8_t, 256> hue_table_{};
    std::array<uint8_t, 256> saturation_table_{};
};

}  // namespace qarn
