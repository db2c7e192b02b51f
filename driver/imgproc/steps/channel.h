// Colour drop-out and colour enhancement: a colour page becomes one grey channel.
#pragma once

#include <cstdint>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyChannel : public CImageApply {
public:
    enum kind_t {
        drop_red = 0,
        drop_green = 1,
        drop_blue = 2,
        drop_all = 3,
        enhance_red = 5,
        enhance_green = 6,
        enhance_blue = 7,
        red_channel = 8,
        green_channel = 9,
        blue_channel = 10
    };

    explicit CImageApplyChannel(int32_t kind);
    // Three-channel pages only; any other page is left as it is.
    void apply(cv::Mat& image, int side) override;

private:
    int32_t kind_;
    double weight_;
};

}  // namespace qarn
