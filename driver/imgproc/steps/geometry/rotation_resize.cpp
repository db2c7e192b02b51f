/*
 * Turns, resizes and cuts page images. The two steps replace the caller's image in place and leave
 * an empty one alone, while the cutting functions return their results and keep the input as it
 * is. split_images clones the views it gets from split_in_halves, so its results own their pixels;
 * image_center_cut returns views that share pixels with its input, so writing to a part writes to
 * the page.
 */
#include "imgproc/steps/geometry/rotation_resize.h"

#include <cstdlib>
#include <opencv2/imgproc.hpp>

namespace qarn {

namespace {

// A pixel at row r, column c moves to row c, column rows - 1 - r; flipping about the other axis
// would turn the page the other way.
void turn_clockwise(cv::Mat& image) {
    cv::transpose(image, image);
    cv::flip(image, image, 1);
}

void turn_counter_clockwise(cv::Mat& image) {
    cv::transpose(image, image);
    cv::flip(image, image, 0);
}

void turn_half(cv::Mat& image) {
    cv::flip(image, image, 0);
    cv::flip(image, image, 1);
}

}  // namespace

CImageApplyRotation::CImageApplyRotation(int32_t kind, int32_t back_side, int32_t resolution)
    : kind_(kind), back_side_(back_side), resolution_(resolution) {}

void CImageApplyRotation::apply_sides(std::vector<cv::Mat>& images, bool) {
    apply_counted_sides(images);
}

void CImageApplyRotation::apply(cv::Mat& image, int side) {
    if (image.empty() || kind_ == automatic) return;
    // The back gets half a turn on top of the front's: a quarter clockwise becomes a quarter
    // counter-clockwise, a half cancels out, and none becomes a half.
    const bool other_way = side == 1 && back_side_ != 0;
    switch (kind_) {
        case quarter_clockwise:
            other_way ? turn_counter_clockwise(image) : turn_clockwise(image);
            break;
        case half:
            if (!other_way) turn_half(image);
            break;
        case quarter_counter:
            other_way ? turn_clockwise(image) : turn_counter_clockwise(image);
            break;
        default:  // none, and kinds outside the table
            if (other_way) turn_half(image);
            break;
    }
}

CImageApplyResize::CImageApplyResize(int32_t kind, const cv::Size& size, double factor_x,
                                     double factor_y)
    : factor_x_(factor_x), factor_y_(factor_y), size_(size), kind_(kind) {}

void CImageApplyResize::apply(cv::Mat& image, int) {
    if (image.empty()) return;
    // Shrinking an image of a few pixels (a sliver) leaves it as it is: there is nothing to
    // shrink, and a factor can leave no row or column at all.
    constexpr int kFewPixels = 3;
    if (kind_ == 0 && (factor_x_ < 1 || factor_y_ < 1) &&
        (image.cols <= kFewPixels || image.rows <= kFewPixels))
        return;
    if (kind_ != 0)
        cv::resize(image, image, size_, 0, 0, cv::INTER_LINEAR);
    else
        cv::resize(image, image, cv::Size(), factor_x_, factor_y_, cv::INTER_LINEAR);
}

std::vector<cv::Mat> split_in_halves(const cv::Mat& image) {
    if (image.empty()) return {};
    if (image.cols < image.rows) {
        // With 7 rows h is 3: the halves are rows 0 to 2 and 3 to 5, equal in size.
        const int h = int(0.5 * image.rows);
        return {image.rowRange(0, h), image.rowRange(h, 2 * h)};
    }
    const int w = int(0.5 * image.cols);
    return {image.colRange(0, w), image.colRange(w, 2 * w)};
}

std::vector<cv::Mat> split_images(bool split, const std::vector<cv::Mat>& images, bool two_sided) {
    std::vector<cv::Mat> out;
    for (size_t i = 0; i < images.size(); ++i) {
        const cv::Mat& image = images[i];
        if (image.empty()) continue;
        // The index counts empty images too, so the second image doesn't stand in for an empty
        // first one when only one side is wanted.
        if (i >= 1 && !two_sided) break;
        if (!split) {
            out.push_back(image.clone());
            continue;
        }
        for (const cv::Mat& half : split_in_halves(image))
            if (!half.empty()) out.push_back(half.clone());
    }
    return out;
}

std::vector<image_part> image_center_cut(const cv::Mat& image) {
    if (image.empty()) return {{1, image}};
    cv::Mat small;
    cv::resize(image, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::Mat grey;
    if (small.channels() == 3)
        cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    else
        grey = small.clone();

    const int y0 = int(0.4 * grey.rows);
    const int band_rows = int(0.2 * grey.rows);
    if (band_rows < 2) return {{1, image}};
    cv::Mat profile;
    cv::reduce(grey.rowRange(y0, y0 + band_rows), profile, 1, cv::REDUCE_AVG, CV_8U);

    std::vector<std::vector<int>> runs;
    std::vector<int> run;
    // Rows are compared in pairs, so an unpaired last row is not read; one pair that isn't dark
    // and even ends the run.
    for (int j = 0; j + 1 < profile.rows; j += 2) {
        const int a = profile.at<uint8_t>(j);
        const int b = profile.at<uint8_t>(j + 1);
        if (a < 20 && b < 20 && std::abs(a - b) < 10) {
            run.push_back(j);
            run.push_back(j + 1);
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty()) runs.push_back(run);
    if (runs.empty()) return {{1, image}};

    const int centre = profile.rows / 2;
    const std::vector<int>* best = nullptr;
    int best_distance = 0;
    for (const std::vector<int>& r : runs) {
        const int distance = std::abs(r[r.size() / 2] - centre);
        if (!best || distance < best_distance) {
            best = &r;
            best_distance = distance;
        }
    }
    // Back to full size: 1000 image rows give a copy of 250 and a band from row 100, so a run over
    // band rows 20 to 29 cuts at (24.5 + 100) * 4 = 498.
    const int cut = int(((best->front() + best->back()) * 0.5 + 0.4 * grey.rows) * 4);
    if (cut <= 0 || cut >= image.rows) return {{1, image}};
    return {{0, image.rowRange(0, cut)}, {0, image.rowRange(cut, image.rows)}};
}

}  // namespace qarn
