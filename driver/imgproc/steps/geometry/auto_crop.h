// Cutting the page out of the scan: the full automatic crop with deskew and background fill,
// the fast variant for very long pages, and the plain crop to a fixed rectangle.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "imgproc/steps/image_apply.h"

namespace qarn {

// Finds the paper outline on a copy reduced to 1224 pixels wide (a narrower source is searched
// at its own size), straightens the page when `deskew`, cuts it out at its own size (`crop`) or
// at the fixed size, fills what lies outside the outline with the fill colour (`fill`) and turns
// the output by `quarter_turns`.
// A fill colour of (-1, 0, 0, 0) takes the paper's own colour. `source` is not changed.
void auto_crop_core(const cv::Mat& source, cv::Mat& destination, bool crop, bool deskew, bool fill,
                    int fixed_width, int fixed_height, bool convex, const cv::Scalar& fill_colour,
                    double threshold, int noise, int indent, bool fixed_area, double scale_x,
                    double scale_y, int quarter_turns);

// The outline search's scale for a source `columns` wide: min(1, 1224 / columns). The search
// copy only ever shrinks, so a narrow side (a damaged packet's few columns) costs no more than
// its own pixels.
float auto_crop_search_scale(int columns);
// The copy the outline is searched on: `source` sampled at scale `s` (0 < s <= 1, else 1)
// nearest neighbour, the pixels cv::resize would take, at least one pixel each way. With
// `value_only` an 8-bit colour source gives its HSV value (the largest of B, G and R), all the
// search needs of it, in one pass instead of a reduced colour copy and its colour conversion.
cv::Mat auto_crop_search_copy(const cv::Mat& source, float s, bool value_only);

class CImageApplyAutoCrop : public CImageApply {
public:
    CImageApplyAutoCrop(bool crop, bool deskew, bool fill, const cv::Size& fixed_size, bool convex,
                        const cv::Scalar& fill_colour, double threshold, int32_t noise,
                        int32_t indent, bool fixed_area, double scale_x = 1.0, double scale_y = 1.0,
                        int32_t quarter_turns = 0);
    void apply(cv::Mat& image, int side) override;

private:
    bool crop_;
    bool deskew_;
    bool fill_;
    bool convex_;
    cv::Scalar fill_colour_;
    double threshold_;
    int32_t noise_;
    int32_t indent_;
    bool fixed_area_;
    cv::Size fixed_size_;
    double scale_x_;
    double scale_y_;
    int32_t quarter_turns_;
};

// Long pages: no deskew, an axis-aligned crop to the box of everything found, optional fill
// (with the paper's own colour when `auto_colour`, else white).
class CImageApplyAutoCropL : public CImageApply {
public:
    CImageApplyAutoCropL(bool crop, bool fill, bool auto_colour, double threshold, int32_t indent);
    void apply(cv::Mat& image, int side) override;

private:
    bool crop_;
    bool fill_;
    bool auto_colour_;
    double threshold_;
    int32_t indent_;
};

class CImageApplyCustomCrop : public CImageApply {
public:
    explicit CImageApplyCustomCrop(const cv::Rect& rect);
    // The part of the rectangle inside the image, copied; empty when they do not overlap.
    void apply(cv::Mat& image, int side) override;

private:
    cv::Rect rect_;
};

}  // namespace qarn
