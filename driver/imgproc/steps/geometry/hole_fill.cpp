/*
 * Fills punch holes, and wipes faint marks near the paper level, by painting with a paper colour
 * measured from the image itself. Hole filling works on a reduced copy: the paper colour gives a
 * threshold, the thresholded mask gives the page outline and the dark spots, and the spots found
 * are scaled back and painted into the full image. With two sides a spot must be dark at the same
 * place on both; with one image its contour nesting and its distance from the page centre decide.
 * Colours and masks are taken before any painting, because the reduced copy can share the image's
 * pixels. The objects hold only their settings, so calls do not depend on each other.
 */
#include "imgproc/steps/geometry/hole_fill.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

namespace {

// Holes are searched on a copy at most 612 pixels wide.
double search_scale(const cv::Mat& image) { return std::min(1.0, 612.0 / image.cols); }

// At scale 1 the result shares its pixels with `image`, so nothing may draw on it.
cv::Mat scaled(const cv::Mat& image, double s) {
    if (s == 1.0) return image;
    cv::Mat out;
    cv::resize(image, out, cv::Size(), s, s, cv::INTER_LINEAR);
    return out;
}

// The sample is squeezed to 200 x 200 whatever the page's shape, so the histogram costs the same
// for every image size.
cv::Scalar paper_colour(const cv::Mat& image) {
    cv::Mat sample;
    cv::resize(image, sample, cv::Size(200, 200), 0, 0, cv::INTER_LINEAR);
    return histogram_scalar(sample, cv::Mat(), 20);
}

// Three channels are weighed in B, G, R order; otherwise the first channel is taken as the grey
// level.
double grey_of(const cv::Mat& image, const cv::Scalar& colour) {
    if (image.channels() == 3) return 0.114 * colour[0] + 0.587 * colour[1] + 0.299 * colour[2];
    return colour[0];
}

// Levels above half the paper level are paper (255); darker ones background or hole.
cv::Mat paper_mask(const cv::Mat& image, const cv::Scalar& colour) {
    cv::Mat mask;
    // The grey level is cut to a whole number before it is halved: 201.7 gives a threshold of
    // 100.5.
    to_binary_mask(image, mask, int(grey_of(image, colour)) * 0.5);
    return mask;
}

// Turns the offset from the centre back by the region's angle, so the test becomes a plain
// comparison with half the width and height. Points on the border count as inside.
bool inside(const cv::RotatedRect& region, const cv::Point& p) {
    const double a = region.angle * CV_PI / 180.0;
    const double dx = p.x - region.center.x;
    const double dy = p.y - region.center.y;
    const double u = dx * std::cos(a) + dy * std::sin(a);
    const double v = -dx * std::sin(a) + dy * std::cos(a);
    return std::abs(u) <= region.size.width / 2.0 && std::abs(v) <= region.size.height / 2.0;
}

// `area` moved left or up until it lies inside `bounds` (when it is not larger).
cv::Rect fitted(cv::Rect area, const cv::Size& bounds) {
    // The outer max wins when the area is larger than the bounds, so it then starts at 0. With
    // bounds 100 wide, an area 30 wide at 80 moves to 70.
    area.x = std::max(0, std::min(area.x, bounds.width - area.width));
    area.y = std::max(0, std::min(area.y, bounds.height - area.height));
    return area;
}

// Pixels of `image` under the holes placed at `target` (moved to fit) get the paper colour; a
// part that still lies outside the image is left out.
void fill_under(cv::Mat& image, const cv::Rect& target, const cv::Mat& holes,
                const cv::Scalar& colour) {
    // After the move x and y are not negative, so the intersection can cut only the right and
    // bottom. The top left corner of `holes` therefore still matches that of `area`.
    const cv::Rect area = fitted(target, image.size()) & cv::Rect(cv::Point(), image.size());
    if (area.empty()) return;
    image(area).setTo(colour, holes(cv::Rect(cv::Point(), area.size())));
}

}  // namespace

CImageApplyOutHole::CImageApplyOutHole(const std::array<float, 4>& edges, int hole_margin)
    : hole_margin_(float(hole_margin)),
      top_(edges[0]),
      bottom_(edges[1]),
      left_(edges[2]),
      right_(edges[3]) {}

cv::RotatedRect CImageApplyOutHole::central_region(const cv::RotatedRect& page) const {
    const double a = page.angle * CV_PI / 180.0;
    const double dx = (left_ - right_) * page.size.width / 2.0;
    const double dy = (top_ - bottom_) * page.size.height / 2.0;
    const cv::Point2f centre(float(page.center.x + dx * std::cos(a) - dy * std::sin(a)),
                             float(page.center.y + dx * std::sin(a) + dy * std::cos(a)));
    return cv::RotatedRect(
        centre,
        cv::Size2f((1 - left_ - right_) * page.size.width, (1 - top_ - bottom_) * page.size.height),
        page.angle);
}

void CImageApplyOutHole::pair_regions(const cv::RotatedRect& front, const cv::RotatedRect& back,
                                      const cv::Size& front_size, const cv::Size& back_size,
                                      cv::Rect& front_region, cv::Rect& back_region) {
    cv::Rect bf = front.boundingRect();
    cv::Rect bb = back.boundingRect();
    // Both boxes take the average size about their own centres, so a small difference between the
    // two outlines is shared between the sides.
    const int w = (bf.width + bb.width) / 2;
    const int h = (bf.height + bb.height) / 2;
    for (cv::Rect* box : {&bf, &bb}) {
        box->x += (box->width - w) / 2;
        box->y += (box->height - h) / 2;
        box->width = w;
        box->height = h;
    }
    // Boxes that miss their image come out empty here, and the cuts below can even make a size
    // negative, so the caller must test the results before using them.
    cv::Rect sf = bf & cv::Rect(cv::Point(), front_size);
    cv::Rect sb = bb & cv::Rect(cv::Point(), back_size);

    // Each side is cut by what the other lost beyond it, so both cover the same page part.
    const int left_f = sf.x - bf.x, left_b = sb.x - bb.x;
    if (left_f < left_b) {
        sf.x += left_b - left_f;
        sf.width -= left_b - left_f;
    } else if (left_b < left_f) {
        sb.x += left_f - left_b;
        sb.width -= left_f - left_b;
    }
    const int top_f = sf.y - bf.y, top_b = sb.y - bb.y;
    if (top_f < top_b) {
        sf.y += top_b - top_f;
        sf.height -= top_b - top_f;
    } else if (top_b < top_f) {
        sb.y += top_f - top_b;
        sb.height -= top_f - top_b;
    }
    // The left and top cuts moved the origin and shrank the size by the same amount, so the right
    // and bottom edges still show only what the image border took.
    const int right_f = bf.br().x - sf.br().x, right_b = bb.br().x - sb.br().x;
    if (right_f < right_b)
        sf.width -= right_b - right_f;
    else if (right_b < right_f)
        sb.width -= right_f - right_b;
    const int bottom_f = bf.br().y - sf.br().y, bottom_b = bb.br().y - sb.br().y;
    if (bottom_f < bottom_b)
        sf.height -= bottom_b - bottom_f;
    else if (bottom_b < bottom_f)
        sb.height -= bottom_f - bottom_b;
    front_region = sf;
    back_region = sb;
}

void CImageApplyOutHole::apply_sides(std::vector<cv::Mat>& images, bool two_sided) {
    if (images.size() < 2 || images[0].empty() || images[1].empty()) return;
    cv::Mat& front = images[0];
    cv::Mat& back = images[1];
    // The front's scale serves both sides, so that their page sizes and positions can be compared
    // pixel for pixel.
    const double s = search_scale(front);
    const cv::Mat front_small = scaled(front, s);
    const cv::Mat back_small = scaled(back, s);

    const cv::Scalar front_colour = paper_colour(front_small);
    // One-sided: the back only helps to tell holes from print; its mask falls back to Otsu.
    const cv::Scalar back_colour = two_sided ? paper_colour(back_small) : cv::Scalar();
    cv::Mat front_mask = paper_mask(front_small, front_colour);
    cv::Mat back_mask = paper_mask(back_small, back_colour);
    // Seen from the back a hole lies at the mirrored x; after the flip it has the same place in
    // both masks.
    cv::flip(back_mask, back_mask, 1);

    contour_list front_contours, back_contours;
    contour_hierarchy front_hierarchy, back_hierarchy;
    find_contours(front_mask, front_contours, front_hierarchy, cv::RETR_EXTERNAL,
                  cv::CHAIN_APPROX_SIMPLE);
    find_contours(back_mask, back_contours, back_hierarchy, cv::RETR_EXTERNAL,
                  cv::CHAIN_APPROX_SIMPLE);
    const point_list front_points = outer_contour_points(front_contours, front_hierarchy);
    const point_list back_points = outer_contour_points(back_contours, back_hierarchy);
    if (front_points.empty() || back_points.empty()) return;
    const cv::RotatedRect rf = min_area_rect(front_points);
    const cv::RotatedRect rb = min_area_rect(back_points);

    // Outside the page and the central region nothing may count as a hole.
    contour_list outside = front_contours;
    // The image frame joins the page contours in one fill, so that the area between frame and page
    // is painted.
    outside.push_back({{0, front_mask.rows - 1},
                       {0, 0},
                       {front_mask.cols - 1, 0},
                       {front_mask.cols - 1, front_mask.rows - 1}});
    fill_polys(front_mask, outside, cv::Scalar(255));
    fill_polys(front_mask, {rotated_rect_corners(central_region(rf))}, cv::Scalar(255));

    // Measured in search pixels: at scale 0.25 a difference of 20 stands for 80 pixels of the full
    // image. Outlines further apart are not matched, and both images stay as they are.
    if (std::abs(rf.size.width - rb.size.width) > 20 ||
        std::abs(rf.size.height - rb.size.height) > 20)
        return;

    cv::Rect sf, sb;
    pair_regions(rf, rb, front_mask.size(), back_mask.size(), sf, sb);
    // The masks are combined pixel by pixel below, which needs two regions of the same size.
    if (sf.empty() || sb.empty() || sf.size() != sb.size()) return;

    cv::Mat holes;
    // A pixel stays dark only if both masks are dark there, so whitening the front mask alone was
    // enough to rule out an area. After the inversion holes are 255, as a fill mask needs.
    cv::bitwise_or(front_mask(sf), back_mask(sb), holes);
    cv::bitwise_not(holes, holes);
    // Erosion removes spots smaller than the element, and the larger dilation restores the rest
    // with about 3 search pixels more on each side. With a margin of 5, a spot 20 across shrinks
    // to 16 and grows to 26.
    if (hole_margin_ > 1) {
        const int m = int(hole_margin_);
        cv::erode(holes, holes, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(m, m)),
                  cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
        cv::dilate(holes, holes,
                   cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(m + 6, m + 6)),
                   cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    }
    const cv::Size full(std::min(front.cols, int(holes.cols / s)),
                        std::min(front.rows, int(holes.rows / s)));
    if (full.width < 1 || full.height < 1) return;
    // Nearest neighbour keeps the mask at 0 and 255; blended values at the rims would also count
    // as set.
    cv::resize(holes, holes, full, 0, 0, cv::INTER_NEAREST);

    fill_under(front, cv::Rect(int(sf.x / s), int(sf.y / s), holes.cols, holes.rows), holes,
               front_colour);
    if (!two_sided) return;
    cv::Mat mirrored;
    cv::flip(holes, mirrored, 1);
    // Undoes the mirroring of the region's position: in a back 600 wide, a region at 40 with width
    // 500 starts at 600 - 40 - 500 = 60.
    fill_under(back,
               cv::Rect(int((back_small.cols - sb.x - sb.width) / s), int(sb.y / s), holes.cols,
                        holes.rows),
               mirrored, back_colour);
}

void CImageApplyOutHole::apply(cv::Mat& image, int) {
    if (image.empty()) return;
    const double s = search_scale(image);
    const cv::Mat small = scaled(image, s);
    const cv::Scalar colour = paper_colour(small);
    cv::Mat mask = paper_mask(small, colour);
    // Closing the light areas removes dark specks and lines less than 3 pixels thick before
    // contours are taken.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), cv::Point(-1, -1),
                     1, cv::BORDER_CONSTANT);

    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(mask, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    point_list outer;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < contours.size(); ++i) {
        // Entries 2 and 3 of a hierarchy record are the first child and the parent, negative when
        // there is none. A candidate lies directly inside an outermost contour and encloses
        // nothing, so a ring with light inside is not taken.
        const int parent = hierarchy[i][3];
        if (parent < 0)
            outer.insert(outer.end(), contours[i].begin(), contours[i].end());
        else if (hierarchy[i][2] < 0 && hierarchy[size_t(parent)][3] < 0)
            candidates.push_back(i);
    }
    if (outer.empty()) return;
    const cv::RotatedRect region = central_region(min_area_rect(outer));

    const int m = int(hole_margin_);
    contour_list fills;
    for (size_t i : candidates) {
        const point_list& candidate = contours[i];
        // One contour point in the central region is enough to reject a spot, so print that
        // reaches from the edge strip into the page's middle is kept.
        if (std::any_of(candidate.begin(), candidate.end(),
                        [&](const cv::Point& p) { return inside(region, p); }))
            continue;
        point_list hole;
        for (const cv::Point& p : candidate)
            hole.emplace_back(int(std::lround(p.x / s)), int(std::lround(p.y / s)));
        const cv::Rect b = cv::boundingRect(hole);
        // With a width of 1 the first two source points below would coincide and fix no affine
        // map. A height of 1 is no problem, since the third point lies one row lower.
        if (b.width < 2) {
            // Too thin for an affine map: grow its box instead.
            fills.push_back({{b.x - m, b.y - m},
                             {b.x + b.width + m, b.y - m},
                             {b.x + b.width + m, b.y + b.height + m},
                             {b.x - m, b.y + b.height + m}});
            continue;
        }
        const cv::Point2f from[3] = {cv::Point2f(float(b.x), float(b.y)),
                                     cv::Point2f(float(b.x + b.width - 1), float(b.y)),
                                     cv::Point2f(float(b.x + b.width), float(b.y + b.height))};
        // The box grown by `m` full-size pixels on each side. For a box at x 100, 20 wide, with
        // margin 5, the top corners go from 100 and 119 to 95 and 124. The contour is stretched
        // with its box and so roughly keeps its shape.
        const cv::Point2f to[3] = {
            cv::Point2f(float(b.x - m), float(b.y - m)),
            cv::Point2f(float(b.x - m + b.width + 2 * m - 1), float(b.y - m)),
            cv::Point2f(float(b.x - m + b.width + 2 * m), float(b.y - m + b.height + 2 * m))};
        const cv::Mat t = cv::getAffineTransform(from, to);
        const double* a = t.ptr<double>(0);
        const double* c = t.ptr<double>(1);
        for (cv::Point& p : hole)
            p = cv::Point(int(a[0] * p.x + a[1] * p.y + a[2]), int(c[0] * p.x + c[1] * p.y + c[2]));
        fills.push_back(hole);
    }
    // One call per polygon, so grown holes that overlap are each painted in full.
    for (const point_list& hole : fills) fill_polys(image, {hole}, colour);
}

CImageApplyRefuseInflow::CImageApplyRefuseInflow(int32_t level, int32_t range)
    : level_(level), range_(range) {}

// Finds the paper level on a small sample, then sets every pixel of the full image that is close
// to it in all channels to exactly that level.
void CImageApplyRefuseInflow::apply(cv::Mat& image, int) {
    if (image.empty()) return;
    cv::Mat small;
    cv::resize(image, small, cv::Size(200, 200), 0, 0, cv::INTER_LINEAR);
    cv::Mat grey;
    if (small.channels() == 3)
        cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    else
        grey = small;
    cv::Mat mask;
    // Only greys strictly above the level enter the mask, which keeps darker print out of the
    // paper estimate.
    cv::threshold(grey, mask, level_, 255, cv::THRESH_BINARY);
    // A level above 255 finds no paper: its level is 0.
    const cv::Scalar paper =
        level_ > 255 ? cv::Scalar() : histogram_scalar(small, mask, std::max(0, level_));
    cv::Scalar low, high;
    for (int c = 0; c < 3; ++c) {
        // The band is clipped to the 8-bit range and includes both ends: paper 240 with range 20
        // gives 220 to 255. For a paper level of 0 it runs from 0 up to the range, so only
        // near-black pixels change.
        low[c] = std::max(0, int(paper[c]) - range_);
        high[c] = std::min(255, int(paper[c]) + range_);
    }
    cv::Mat change;
    cv::inRange(image, low, high, change);
    image.setTo(paper, change);
}

}  // namespace qarn
