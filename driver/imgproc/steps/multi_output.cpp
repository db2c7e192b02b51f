/*
 * Builds the list of images delivered for one page. Both classes put the page itself first and
 * append what they derive from it, and an empty page gives an empty list. Grey and black-white
 * images get pixels of their own, because the binariser writes into the Mat it is handed.
 */
#include "imgproc/steps/multi_output.h"

#include <opencv2/imgproc.hpp>

namespace qarn {

IMageMulti::IMageMulti(int32_t kind, int32_t threshold, int16_t binarize_kind, int32_t block_size,
                       int32_t constant)
    : kind_(kind), binarizer_(binarize_kind, threshold, block_size, constant) {}

cv::Mat IMageMulti::black_white_of(const cv::Mat& page) {
    cv::Mat bw;
    // The clone matters for a grey page: without it the binariser would overwrite the pixels
    // shared with the first output image.
    if (page.channels() == 3)
        cv::cvtColor(page, bw, cv::COLOR_BGR2GRAY);
    else
        bw = page.clone();
    binarizer_.apply(bw, 0);
    return bw;
}

std::vector<cv::Mat> IMageMulti::apply(const cv::Mat& page) {
    std::vector<cv::Mat> out;
    if (page.empty()) return out;
    out.push_back(page);
    const bool colour = page.channels() == 3;
    const auto append_grey = [&] {
        cv::Mat grey;
        cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
        out.push_back(grey);
    };
    const auto append_black_white = [&] {
        cv::Mat bw = black_white_of(page);
        if (!bw.empty()) out.push_back(bw);
    };
    switch (kind_) {
        case 0:
            // A grey page has no grey version of its own: page and black-white.
            if (colour) append_grey();
            append_black_white();
            break;
        case 1:
            if (colour) append_grey();
            break;
        case 2:
            // On a grey page this kind gives the page alone, while kind 3 still adds the
            // black-white image.
            if (colour) append_black_white();
            break;
        case 3:
            append_black_white();
            break;
        default:
            break;
    }
    return out;
}

ImageMultiOutputRed::ImageMultiOutputRed(int16_t channel) : channel_(channel) {}

std::vector<cv::Mat> ImageMultiOutputRed::apply(const cv::Mat& page) {
    std::vector<cv::Mat> out;
    if (page.empty()) return out;
    out.push_back(page);
    // For a BGR page channels 0 to 2 pass; -1 or 3 takes the else branch, so a non-empty page
    // gives two images either way.
    if (page.channels() > 1 && channel_ >= 0 && channel_ < page.channels()) {
        cv::Mat kept;
        cv::extractChannel(page, kept, channel_);
        out.push_back(kept);
    } else {
        out.push_back(page);
    }
    return out;
}

}  // namespace qarn
