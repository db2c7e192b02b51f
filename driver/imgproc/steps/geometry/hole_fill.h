// Cleaning the paper itself: punch holes filled with the paper's colour, and bleed-through
// from the other side wiped to the paper level.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyOutHole : public CImageApply {
public:
    // `edges`: the shares of the page searched for holes from the top, bottom, left and right
    // edge, in that order. `hole_margin`: the clean-up element of the two-sided form, and the
    // pixels added around each hole by the one-image form.
    CImageApplyOutHole(const std::array<float, 4>& edges, int hole_margin);
    // Front (image 0) and back (image 1) together: only spots dark on both sides, mirrored,
    // are holes. The back is filled too when `two_sided`.
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    // One image: dark islands inside the page outline that lie in the edge strips.
    void apply(cv::Mat& image, int side) override;

    // Regions of equal size covering the same part of the page on both sides (scaled
    // pixels; the back in its mirrored position).
    static void pair_regions(const cv::RotatedRect& front, const cv::RotatedRect& back,
                             const cv::Size& front_size, const cv::Size& back_size,
                             cv::Rect& front_region, cv::Rect& back_region);

private:
    cv::RotatedRect central_region(const cv::RotatedRect& page) const;

    float hole_margin_;
    float top_;
    float bottom_;
    float left_;
    float right_;
};

class CImageApplyRefuseInflow : public CImageApply {
public:
    // Pixels within `range` of the dominant paper level (found at `level` and above) are set
    // to that level.
    CImageApplyRefuseInflow(int32_t level, int32_t range);
    void apply(cv::Mat& image, int side) override;

private:
    int32_t level_;
    int32_t range_;
};

}  // namespace qarn
