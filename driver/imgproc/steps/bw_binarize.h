// Black-and-white binarisation: one channel, levels 0 and 255, by one of six methods.
#pragma once

#include <array>
#include <cstdint>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyBWBinaray : public CImageApply {
public:
    enum kind_t {
        local_mean = 0,
        otsu = 1,
        adaptive_gaussian = 2,
        adaptive_mean = 3,
        error_diffusion = 4,
        fixed_level = 5
    };

    CImageApplyBWBinaray(int32_t kind, int32_t threshold, int32_t block_size, int32_t constant);
    void apply(cv::Mat& image, int side) override;

    // Whether a caller's values can be used: a threshold in 0 .. 255, a block size of at
    // least 1 for the local mean and an odd one of at least 3 for the adaptive kinds.
    static bool parameters_valid(int32_t kind, int32_t threshold, int32_t block_size);

    // The level kind 5 uses for a threshold setting.
    uint8_t level_for(uint8_t setting) const { return level_map_[setting]; }

private:
    void apply_local_mean(cv::Mat& image) const;
    void apply_error_diffusion(cv::Mat& image) const;

    double threshold_;
    int32_t kind_;
    int32_t block_size_;
    double constant_;
    std::array<uint8_t, 256> threshold_table_{};
    std::array<uint8_t, 256> level_map_{};
};

}  // namespace qarn
