/*
 * Traces the dark parts of a page as contours in an inverted mask and paints the small ones white
 * in the page itself.
 */
#include "imgproc/steps/detach_noise.h"

#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

CImageApplyDetachNoise::CImageApplyDetachNoise(int32_t noise_size) : noise_size_(noise_size) {}

void CImageApplyDetachNoise::apply(cv::Mat& image, int) {
    if (image.empty() || image.channels() != 1 || image.depth() != CV_8U) return;
    cv::Mat mask;
    cv::threshold(image, mask, 127, 255, cv::THRESH_BINARY_INV);
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(mask, contours, hierarchy, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    for (const point_list& contour : contours) {
        const cv::Rect b = cv::boundingRect(contour);
        // Both sides must fit: at size 3 a 3 x 3 speck goes, a 2 x 4 one stays.
        if (b.width <= noise_size_ && b.height <= noise_size_)
            cv::fillConvexPoly(image, contour, cv::Scalar(255), cv::LINE_8, 0);
    }
}

}  // namespace qarn
