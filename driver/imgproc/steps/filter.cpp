/*
 * Runs one of seven filters on a page, chosen by the kind given at construction. The constructor
 * also fixes the kernel size that the sharpen and blur pairs share, while moire removal and the
 * Gaussian take their size from the strength instead.
 */
#include "imgproc/steps/filter.h"

#include <opencv2/imgproc.hpp>

namespace qarn {

namespace {

// Centre `centre`, `edge` at the four edge neighbours, 0 in the corners.
cv::Mat cross_kernel(float centre, float edge) {
    cv::Mat k = cv::Mat::zeros(3, 3, CV_32F);
    k.at<float>(1, 1) = centre;
    k.at<float>(0, 1) = k.at<float>(2, 1) = k.at<float>(1, 0) = k.at<float>(1, 2) = edge;
    return k;
}

}  // namespace

CImageApplyFilter::CImageApplyFilter(int32_t kind, int32_t strength)
    : kind_(kind),
      kernel_size_(kind == blur || kind == sharpen ? 5.0f : 9.0f),
      strength_(strength) {}

void CImageApplyFilter::apply_sides(std::vector<cv::Mat>& images, bool two_sided) {
    apply_front_back(images, two_sided);
}

void CImageApplyFilter::apply(cv::Mat& image, int) {
    if (image.empty()) return;
    const float k = kernel_size_;
    switch (kind_) {
        case sharpen:
        case sharpen_more:
            // The weights sum to 1, so flat areas keep their level: size 5 gives centre 5 and
            // edges -1, size 9 gives 9 and -2.
            cv::filter2D(image, image, -1, cross_kernel(k, (1.0f - k) / 4.0f));
            break;
        case blur:
        case blur_more:
            cv::blur(image, image, cv::Size(int(k), int(k)));
            break;
        case remove_moire: {
            const int d = int(strength_);
            if (d < 1) break;
            cv::Mat out;
            // bilateralFilter cannot work in place, hence the separate output.
            cv::bilateralFilter(image, out, d, 2 * strength_, strength_ / 2);
            image = out;
            break;
        }
        case gaussian: {
            // A Gaussian kernel needs an odd size; an even strength takes the next one up.
            int s = int(strength_);
            if (s < 1) break;
            if (s % 2 == 0) ++s;
            cv::GaussianBlur(image, image, cv::Size(s, s), 0, 0);
            break;
        }
        case soft_sharpen:
            // These weights sum to 3 - 4 * 0.49 = 1.04, so flat areas become slightly brighter.
            cv::filter2D(image, image, -1, cross_kernel(3.0f, -0.49f));
            break;
        default:
            break;
    }
}

}  // namespace qarn
