// Multi-output: one page becomes several images that all go to the user.
#pragma once

#include <cstdint>
#include <vector>

#include "imgproc/steps/bw_binarize.h"
#include "imgproc/steps/image_apply.h"

namespace qarn {

// Colour, grey and black-and-white versions of the page in a fixed order by kind: 0 page,
// grey, black-white; 1 page, grey; 2 page, black-white; 3 page, black-white; others the page.
class IMageMulti : public IMulti {
public:
    IMageMulti(int32_t kind, int32_t threshold, int16_t binarize_kind, int32_t block_size,
               int32_t constant);
    // The page is shared as the first image, never changed.
    std::vector<cv::Mat> apply(const cv::Mat& page) override;

private:
    cv::Mat black_white_of(const cv::Mat& page);

    int32_t kind_;
    CImageApplyBWBinaray binarizer_;
};

// The colour page plus a grey copy from one channel (the red one: red content turns white).
class ImageMultiOutputRed : public IMulti {
public:
    explicit ImageMultiOutputRed(int16_t channel);
    // A one-channel page comes back twice.
    std::vector<cv::Mat> apply(const cv::Mat& page) override;

private:
    int16_t channel_;
};

}  // namespace qarn
