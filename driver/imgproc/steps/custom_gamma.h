// The caller's tone table: 256 entries for grey pages, 768 (B, G, R triples) for colour.
#pragma once

#include <array>
#include <cstdint>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyCustomGamma : public CImageApply {
public:
    // A null table changes nothing; length 256 sets the grey table, any other length reads
    // 768 bytes into the colour table.
    CImageApplyCustomGamma(const uint8_t* table, int32_t length);
    // One- and three-channel pages; others are left as they are.
    void apply(cv::Mat& image, int side) override;

private:
    bool skip_;
    std::array<uint8_t, 256> grey_{};
    std::array<uint8_t, 768> colour_{};
};

}  // namespace qarn
