// Quarter turns, resizing, splitting page images into halves and cutting two closely fed
// documents apart at the dark gap between them.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "imgproc/steps/image_apply.h"

namespace qarn {

class CImageApplyRotation : public CImageApply {
public:
    enum kind_t { none = 0, quarter_clockwise = 1, half = 2, quarter_counter = 3, automatic = 4 };

    // `back_side` non-zero: the back of the sheet (side 1) turns the other way, as a sheet
    // flipped like a calendar needs. The resolution is kept for callers; no turn reads it.
    CImageApplyRotation(int32_t kind, int32_t back_side, int32_t resolution);
    // Every non-empty image, sides numbered over the non-empty images.
    void apply_sides(std::vector<cv::Mat>& images, bool two_sided) override;
    void apply(cv::Mat& image, int side) override;

private:
    int32_t kind_;
    int32_t back_side_;
    int32_t resolution_;
};

class CImageApplyResize : public CImageApply {
public:
    // `kind` 0 scales by the factors, any other value to `size`.
    CImageApplyResize(int32_t kind, const cv::Size& size, double factor_x, double factor_y);
    void apply(cv::Mat& image, int side) override;

private:
    double factor_x_;
    double factor_y_;
    cv::Size size_;
    int32_t kind_;
};

// The two halves along the longer side (top and bottom of a portrait image, else left and
// right), as views; an odd last row or column belongs to neither. None for an empty image.
std::vector<cv::Mat> split_in_halves(const cv::Mat& image);
// Copies of the images (only the first unless `two_sided`), each cut in halves when `split`.
std::vector<cv::Mat> split_images(bool split, const std::vector<cv::Mat>& images, bool two_sided);

struct image_part {
    int32_t status;  // 0 a part of a cut image, 1 the whole image
    cv::Mat image;   // a view into the input
};
// Two parts (top, bottom) when a dark gap crosses the middle fifth of the image, else the
// whole image with status 1.
std::vector<image_part> image_center_cut(const cv::Mat& image);

}  // namespace qarn
