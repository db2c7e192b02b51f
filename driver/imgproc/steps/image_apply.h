// The contract of every image-processing step: a step object holds its parameters, works on
// 8-bit OpenCV matrices (grey, or three channels in B, G, R order) and changes them in place.
// An empty matrix in a list is a dropped page: every list form skips it, and only the pipeline
// removes it from the list.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qarn {

class CImageApply {
public:
    virtual ~CImageApply() = default;
    // A whole sheet. The default list form walks the list with an index counting every image,
    // empty ones included, stops before image 1 unless `two_sided`, and applies the one-image
    // form with side 0 to each non-empty image.
    virtual void apply_sides(std::vector<cv::Mat>& images, bool two_sided);
    // One image, in place; side 0 front, 1 back (most steps ignore it).
    virtual void apply(cv::Mat& image, int side) = 0;

protected:
    // The other shared list forms, for the classes that use them.
    // Every non-empty image whatever the flag; side = number of non-empty images before it.
    void apply_counted_sides(std::vector<cv::Mat>& images);
    // Image 0 as side 0; image 1 as side 1 when `two_sided`; further images untouched.
    void apply_front_back(std::vector<cv::Mat>& images, bool two_sided);
};

// Steps that turn one image into several.
class IMulti {
public:
    virtual ~IMulti() = default;
    virtual std::vector<cv::Mat> apply(const cv::Mat& image) = 0;
};

}  // namespace qarn
