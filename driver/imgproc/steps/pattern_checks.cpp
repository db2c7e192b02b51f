/*
 * Decides whether a scan shows a test pattern by combining contour shapes with a colour score. The
 * two check functions binarise the image, trace a contour tree and hand it to a verify function,
 * which picks the largest shapes, scores the colours and counts the marks inside each shape.
 * Contours, hierarchy and rectangles are parallel lists: one index means the same shape in all
 * three, so none may be filtered or sorted on its own. Only copies of the rectangles are sorted.
 */
#include "imgproc/steps/pattern_checks.h"

#include <algorithm>
#include <array>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/colour_scores.h"

namespace qarn {

namespace {

constexpr int32_t all_colours = colour_red | colour_green | colour_blue;

// The largest shapes by area, in order; places not filled keep contour 0.
template <size_t N>
struct largest_shapes {
    std::array<size_t, N> index{};
    std::array<double, N> area{};

    // Inserts by rank and drops the last place. With areas {50, 30, 10, 0}, offering 40 stops at p
    // = 1, shifts 30 and 10 down and gives {50, 40, 30, 10}. The strict comparison keeps the
    // earlier of two equal shapes first and never admits a shape of area 0.
    void offer(size_t contour, double contour_area) {
        for (size_t p = 0; p < N; ++p) {
            if (contour_area > area[p]) {
                for (size_t q = N - 1; q > p; --q) {
                    index[q] = index[q - 1];
                    area[q] = area[q - 1];
                }
                index[p] = contour;
                area[p] = contour_area;
                return;
            }
        }
    }
};

double rect_area(const cv::RotatedRect& r) { return double(r.size.width) * r.size.height; }

std::vector<cv::RotatedRect> rects_of(const contour_list& contours) {
    std::vector<cv::RotatedRect> rects;
    rects.reserve(contours.size());
    for (const point_list& c : contours) rects.push_back(min_area_rect(c));
    return rects;
}

// Image rows grow downwards, so ascending y is top to bottom. Being stable, the sort leaves shapes
// at the same height in the order they came.
void sort_top_to_bottom(std::vector<cv::RotatedRect>& rects) {
    std::stable_sort(
        rects.begin(), rects.end(),
        [](const cv::RotatedRect& a, const cv::RotatedRect& b) { return a.center.y < b.center.y; });
}

// Each shape must have children, and exactly four of them larger than a mark's minimum.
template <size_t N>
bool each_holds_four_marks(const largest_shapes<N>& shapes, const contour_hierarchy& hierarchy,
                           const std::vector<cv::RotatedRect>& rects, double min_mark_area) {
    // A hierarchy entry holds next, previous, first child and parent, with -1 for none; [2] is the
    // first child and [3] the parent. Only direct children count, so anything nested inside a mark
    // is ignored. A place that was not filled tests contour 0, which exists because the callers
    // reject an empty list.
    for (size_t shape : shapes.index) {
        if (hierarchy[shape][2] < 0) return false;
        int marks = 0;
        for (size_t j = 0; j < hierarchy.size(); ++j)
            if (hierarchy[j][3] == int(shape) && rect_area(rects[j]) > min_mark_area) ++marks;
        if (marks != 4) return false;
    }
    return true;
}

cv::Mat grey_of(const cv::Mat& image) {
    // This result shares its pixels with the caller's image, so it may only be read.
    if (image.channels() == 1) return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

}  // namespace

bool verify_square_pattern(const cv::Mat& image, const contour_list& contours,
                           const contour_hierarchy& hierarchy, cv::Size size, double min_mark_area,
                           int32_t& colour_score) {
    // Returning here leaves colour_score untouched, so a caller has to initialise it.
    if (contours.empty() || hierarchy.size() != contours.size()) return false;
    const std::vector<cv::RotatedRect> rects = rects_of(contours);
    // Leaves out shapes such as the outline of the whole page. For an image 1000 wide the limit is
    // 800, and a shape of exactly 800 still counts.
    const int max_width = size.width * 8 / 10, max_height = size.height * 8 / 10;
    largest_shapes<4> squares;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (rects[i].size.width > max_width || rects[i].size.height > max_height) continue;
        squares.offer(i, cv::contourArea(contours[i]));
    }
    std::vector<cv::RotatedRect> kept;
    for (size_t i : squares.index) kept.push_back(rects[i]);
    sort_top_to_bottom(kept);
    // Scored before the marks are counted, so the caller gets the score even when the shapes fail.
    colour_score = score_colour_patches(image, kept);
    return each_holds_four_marks(squares, hierarchy, rects, min_mark_area);
}

bool verify_bar_pattern(const cv::Mat& image, const contour_list& contours,
                        const contour_hierarchy& hierarchy, cv::Size size, double min_mark_area,
                        int32_t& colour_score) {
    if (contours.empty() || hierarchy.size() != contours.size()) return false;
    const std::vector<cv::RotatedRect> rects = rects_of(contours);
    std::vector<cv::RotatedRect> bars;
    for (size_t i = 0; i < contours.size(); ++i) {
        const cv::RotatedRect& r = rects[i];
        // A degenerate contour would make the divisions below divide by zero.
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        // Near 1 for a solid bar, lower for a ragged or hollow outline. On an image 1000 wide, a
        // solid bar of 900 x 100 passes: 900 is above 800 and the ratio 9 is above 7.
        const double fill = cv::contourArea(contours[i]) / rect_area(r);
        if (fill > 0.65 && fill < 1.35 && r.size.width > 0.8 * size.width &&
            r.size.width / r.size.height > 7)
            bars.push_back(r);
    }
    // The bars are scored as a set of exactly three; with any other number the scorer gets an
    // empty list.
    if (bars.size() == 3)
        sort_top_to_bottom(bars);
    else
        bars.clear();
    colour_score = score_colour_bars(image, bars);

    largest_shapes<2> shapes;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (rects[i].size.width > 0.95 * size.width || rects[i].size.height > 0.95 * size.height)
            continue;
        // Ranked by rectangle area, unlike the squares, which are ranked by contour area.
        shapes.offer(i, rect_area(rects[i]));
    }
    return each_holds_four_marks(shapes, hierarchy, rects, min_mark_area);
}

bool check_line_pattern(const cv::Mat& image, double min_mark_area, int32_t level, int32_t type) {
    cv::Mat binary;
    if (image.channels() > 1)
        cv::threshold(grey_of(image), binary, level, 255, type);
    else
        cv::threshold(image, binary, 127, 255, cv::THRESH_OTSU);
    contour_list contours;
    contour_hierarchy hierarchy;
    // The full tree is required: the mark count relies on parent and child links at every depth.
    find_contours_in_place(binary, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    int32_t score = 0;
    // The order of the operands matters: the call fills score before it is compared.
    return verify_square_pattern(image, contours, hierarchy, image.size(), min_mark_area, score) &&
           score == all_colours;
}

bool check_image_integrity(const cv::Mat& image, double min_mark_area) {
    cv::Mat binary;
    // Otsu's method chooses the level itself, so the 127 has no effect.
    cv::threshold(grey_of(image), binary, 127, 255, cv::THRESH_OTSU);
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours_in_place(binary, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    int32_t score = 0;
    return verify_bar_pattern(image, contours, hierarchy, image.size(), min_mark_area, score) &&
           score == all_colours;
}

}  // namespace qarn
