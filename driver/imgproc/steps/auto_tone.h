// The two automatic contrast steps: adaptive equalisation of the brightness (the value channel
// of a colour page) and plain histogram equalisation of every channel.
#pragma once

#include <opencv2/core.hpp>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyAutoBrightness : public CImageApply {
public:
    CImageApplyAutoBrightness(double clip_limit, const cv::Size& tile_grid);
    // One- and three-channel pages; others are left as they are.
    void apply(cv::Mat& image, int side) override;

private:
    double clip_limit_;
    cv::Size tile_grid_;
};

class CImageApplyAutoContrast : public CImageApply {
public:
    CImageApplyAutoContrast() = default;
    void apply(cv::Mat& image, int side) override;
};

}  // namespace qarn
