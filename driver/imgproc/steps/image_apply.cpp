/*
 * Provides the shared ways of walking a sheet's images, which differ in how they number sides and
 * whether they heed the two-sided flag; each passes non-empty images to the virtual one-image
 * form.
 */
#include "imgproc/steps/image_apply.h"

namespace qarn {

void CImageApply::apply_sides(std::vector<cv::Mat>& images, bool two_sided) {
    for (size_t i = 0; i < images.size(); ++i) {
        if (i > 0 && !two_sided) break;
        if (!images[i].empty()) apply(images[i], 0);
    }
}

void CImageApply::apply_counted_sides(std::vector<cv::Mat>& images) {
    int side = 0;
    // The number advances only when an image is processed.
    for (cv::Mat& image : images)
        if (!image.empty()) apply(image, side++);
}

void CImageApply::apply_front_back(std::vector<cv::Mat>& images, bool two_sided) {
    if (images.empty()) return;
    if (!images[0].empty()) apply(images[0], 0);
    if (two_sided && images.size() > 1 && !images[1].empty()) apply(images[1], 1);
}

}  // namespace qarn
