/*
 * Measures a two-sided chart scan: the sides are converted to grey and classified by their large
 * enclosed regions, then a frame side yields the width-to-height ratio and the opposite side, if
 * dark over its full height, a check for sudden steps in its column profile. The functions share
 * one result struct. They set its failure and shaking flags and append columns but do not clear
 * them, so a measurement needs a fresh struct.
 */
#include "imgproc/steps/distortion_measurement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

namespace {

constexpr int chart_frame_min_side = 700;
constexpr double paper_level = 200;

cv::Mat grey_copy(const cv::Mat& image) {
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image.clone();
    return grey;
}

// Which chart the side shows, by the dark regions enclosed by paper that span its width.
struct chart_side {
    bool frame = false;        // a frame between half and four fifths of the height
    bool full_height = false;  // a dark area over nine tenths of the height
};

chart_side classify(const cv::Mat& grey) {
    cv::Mat binary;
    cv::threshold(grey, binary, paper_level, 255, cv::THRESH_BINARY);
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(binary, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    chart_side side;
    for (size_t i = 0; i < contours.size(); ++i) {
        // A contour without a parent is the outer edge of a paper area, not something enclosed by
        // it.
        if (hierarchy[i][3] < 0) continue;
        const cv::RotatedRect r = min_area_rect(contours[i]);
        if (!(r.size.width > 0.9 * grey.cols)) continue;
        if (r.size.height > 0.5 * grey.rows && r.size.height < 0.8 * grey.rows) side.frame = true;
        if (r.size.height > 0.9 * grey.rows) side.full_height = true;
    }
    return side;
}

// The x of the polygon vertex nearest to `corner`.
int nearest_vertex_x(const std::vector<cv::Point>& polygon, cv::Point2f corner, int rows) {
    // The search starts at the image height, so a vertex at least that far from the corner is
    // ignored; if none is nearer, x stays 0.
    double best = rows;
    int x = 0;
    for (const cv::Point& v : polygon) {
        const double d = std::hypot(v.x - corner.x, v.y - corner.y);
        if (d < best) {
            best = d;
            x = v.x;
        }
    }
    return x;
}

}  // namespace

std::vector<std::vector<int32_t>> find_shaking_steps(
    const std::vector<std::pair<int32_t, int32_t>>& profile, double threshold) {
    std::vector<std::vector<int32_t>> groups;
    // The bound keeps i + 3 inside the profile, so fewer than four columns give no groups. With
    // counts 10, 10, 20, 21, 22 and threshold 4.5, the second column is the base and the last
    // three form the group. Requiring three raised columns keeps a single dark column from
    // counting as a step.
    for (size_t i = 0; i + 3 < profile.size(); ++i) {
        const int32_t base = profile[i].first;
        if (profile[i + 1].first - base > threshold && profile[i + 2].first - base > threshold &&
            profile[i + 3].first - base > threshold)
            groups.push_back({profile[i + 1].second, profile[i + 2].second, profile[i + 3].second});
    }
    return groups;
}

void find_chart_marks(const cv::Mat& image, distortion_result& result, bool convert) {
    if (image.empty()) {
        result.is_failed = 1;
        return;
    }
    // Without conversion this shares the caller's pixels, which are only read here.
    const cv::Mat grey = convert ? grey_copy(image) : image;
    cv::Mat binary;
    cv::threshold(grey, binary, paper_level, 255, cv::THRESH_BINARY);
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(binary, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    // Contours with a parent are the dark regions enclosed by paper; the first large one is
    // the frame.
    for (size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] < 0) continue;
        const cv::Rect box = cv::boundingRect(contours[i]);
        if (box.width < chart_frame_min_side || box.height < chart_frame_min_side) continue;
        // Leaving the loop leads to the failure flag below.
        if (contours[i].size() < 3) break;
        // The contour of an enclosed region runs along the paper pixels around it, one pixel
        // outside on each side: a frame 1000 wide has a box of 1002.
        result.frame_width = box.width - 2;
        result.frame_height = box.height - 2;
        result.distortion_value = result.frame_width / result.frame_height;
        return;
    }
    result.is_failed = 1;
}

void find_chart_polygons(const cv::Mat& grey, distortion_result& result, int dpi) {
    if (grey.empty()) {
        result.is_failed = 1;
        return;
    }
    cv::Mat binary;
    cv::threshold(grey, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // The painting below goes to this copy, from which the column profile is counted.
    cv::Mat work = binary.clone();
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(binary, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);

    struct candidate {
        cv::RotatedRect rect;
        size_t index;
    };
    std::vector<candidate> candidates;
    for (size_t i = 0; i < contours.size(); ++i)
        if (hierarchy[i][3] >= 0) candidates.push_back({min_area_rect(contours[i]), i});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const candidate& a, const candidate& b) {
                         return a.rect.size.area() > b.rect.size.area();
                     });
    if (candidates.empty()) {
        result.is_failed = 1;
        return;
    }
    const candidate& largest = candidates.front();
    // The largest region must fill nine tenths of the page both ways; otherwise the sheet fails,
    // though a ratio already stored stays in the result.
    if (largest.rect.size.height < 0.9 * grey.rows || largest.rect.size.width < 0.9 * grey.cols) {
        result.is_failed = 1;
        return;
    }
    // Only the dark area itself may count: everything else enclosed is painted white.
    for (size_t k = 1; k < candidates.size(); ++k)
        cv::drawContours(work, contours, int(candidates[k].index), cv::Scalar(255), cv::FILLED,
                         cv::LINE_8, cv::noArray(), INT_MAX);

    const point_list& area = contours[largest.index];
    std::vector<cv::Point> polygon;
    // A tolerance of one percent of the perimeter drops small ragged edges and keeps the main
    // corners.
    cv::approxPolyDP(area, polygon, 0.01 * cv::arcLength(area, true), true);
    cv::Point2f corners[4];  // bottom-left, top-left, top-right, bottom-right
    largest.rect.points(corners);
    int x[4];
    for (int k = 0; k < 4; ++k) x[k] = nearest_vertex_x(polygon, corners[k], grey.rows);
    // The inner one of the two corners on each side counts, moved in by one pixel, so a slanted
    // edge is not taken for a step. Left corners at 12 and 15 and right ones at 980 and 976 give
    // columns 16 to 975.
    const int left = std::max(x[1], x[0]) + 1, right = std::min(x[2], x[3]) - 1;
    if (left >= right) {
        result.is_failed = 1;
        return;
    }

    std::vector<std::pair<int32_t, int32_t>> profile;
    for (int c = left; c <= right; ++c)
        profile.emplace_back(work.rows - cv::countNonZero(work.col(c)), c);
    // The limit scales with resolution: at 300 dpi it is 4.5, so a column must hold at least 5
    // more dark pixels than the base.
    for (std::vector<int32_t>& group : find_shaking_steps(profile, dpi * 0.015)) {
        result.is_shaking = 1;
        result.shaking_columns.push_back(std::move(group));
    }
}

void measure_distortion(const std::vector<cv::Mat>& images, distortion_result& result, int dpi) {
    if (images.size() != 2 || images[0].empty() || images[1].empty()) {
        result.is_failed = 1;
        return;
    }
    const cv::Mat grey[2] = {grey_copy(images[0]), grey_copy(images[1])};
    const chart_side side[2] = {classify(grey[0]), classify(grey[1])};
    // The frame side gives the ratio, the other side the shaking check; a sheet with a frame on
    // both sides is measured twice and the second frame wins.
    for (int k = 0; k < 2; ++k) {
        if (!side[k].frame) continue;
        // The side is already grey, so no conversion is requested. A failure here does not stop
        // the shaking check on the other side.
        find_chart_marks(grey[k], result, false);
        if (side[1 - k].full_height) find_chart_polygons(grey[1 - k], result, dpi);
    }
    if (!side[0].frame && !side[1].frame) result.is_failed = 1;
}

}  // namespace qarn
