// Measures the sheet and compares it with the chosen paper size. Not a CImageApply: it only
// answers whether the sheet matches.
#pragma once

#include <cstdint>
#include <map>
#include <opencv2/core.hpp>
#include <utility>

namespace qarn {

class CImageApplySizeDetection {
public:
    // `tolerance` in pixels at 200 dpi; `resolution` of the images it will see.
    CImageApplySizeDetection(int32_t paper_id, int32_t tolerance, int32_t resolution);
    virtual ~CImageApplySizeDetection() = default;
    // 1 when the sheet does not match the paper; 0 when it does, for an empty image and for a
    // paper id without a size.
    virtual int32_t apply(const cv::Mat& image);

private:
    int32_t paper_id_;
    int32_t tolerance_;
    int32_t resolution_;
    std::map<int32_t, std::pair<int32_t, int32_t>> papers_;
};

}  // namespace qarn
