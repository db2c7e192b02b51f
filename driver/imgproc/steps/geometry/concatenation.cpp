/*
 * Joins front and back into one image whose two halves are sized for the larger side. The back is
 * first brought to the front's channel count, and the list is then replaced by the single result.
 */
#include "imgproc/steps/geometry/concatenation.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace qarn {

namespace {

// `image` with the channel count of `like`, so that both sides fit into one image.
cv::Mat matching(const cv::Mat& image, const cv::Mat& like) {
    // Copying into a part of the joined image needs equal types; grey and three-channel images are
    // converted either way.
    if (image.channels() == like.channels()) return image;
    cv::Mat out;
    if (like.channels() == 3)
        cv::cvtColor(image, out, cv::COLOR_GRAY2BGR);
    else
        cv::cvtColor(image, out, cv::COLOR_BGR2GRAY);
    return out;
}

}  // namespace

CImageApplyConcatenation::CImageApplyConcatenation(int32_t direction, const cv::Scalar& background)
    : direction_(direction), background_(background) {}

void CImageApplyConcatenation::apply(cv::Mat&, int) {}

void CImageApplyConcatenation::apply_sides(std::vector<cv::Mat>& images, bool) {
    // A dropped (empty) side counts as missing.
    if (images.size() < 2 || images[0].empty() || images[1].empty()) {
        images.clear();
        return;
    }
    const cv::Mat a = images[0];
    const cv::Mat b = matching(images[1], a);
    int d = direction_;
    // Landscape fronts are stacked; portrait and square ones go side by side.
    if (d == by_shape) d = a.rows < a.cols ? one_above_other : side_by_side;

    cv::Mat joined;
    if (d == side_by_side) {
        // Fronts 1000 wide and backs 1200 wide give 2400 columns; the back starts at 1000, leaving
        // 200 columns of background on the right.
        joined =
            cv::Mat(std::max(a.rows, b.rows), 2 * std::max(a.cols, b.cols), a.type(), background_);
        a.copyTo(joined(cv::Rect(0, 0, a.cols, a.rows)));
        b.copyTo(joined(cv::Rect(a.cols, 0, b.cols, b.rows)));
    } else if (d == one_above_other) {
        joined =
            cv::Mat(2 * std::max(a.rows, b.rows), std::max(a.cols, b.cols), a.type(), background_);
        a.copyTo(joined(cv::Rect(0, 0, a.cols, a.rows)));
        b.copyTo(joined(cv::Rect(0, a.rows, b.cols, b.rows)));
    }
    images.clear();
    images.push_back(joined);
}

}  // namespace qarn
