/*
 * Finds the sheet in a scan and cuts, straightens and fills it. auto_crop_core searches the
 * outline on a reduced mask and carries points through three pixel systems: reduced copy, source
 * and output. The page is measured in output pixels, its corners go back to source pixels to build
 * one affine map, and the fill sends source-pixel contours through a map of the same kind, so the
 * order of the conversions matters. CImageApplyAutoCrop passes its settings to that function,
 * CImageApplyAutoCropL does an upright version with its own fixed reduction, and
 * CImageApplyCustomCrop only clips a rectangle.
 */
#include "imgproc/steps/geometry/auto_crop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imgproc/steps/contour_helpers.h"
#include "imgproc/steps/geometry/page_warp.h"
#include "imgproc/steps/side_buffers.h"

namespace qarn {

namespace {

// Width of the reduced copy the outline is searched on; narrower pages are searched as they are.
constexpr float search_width = 1224.0f;

// The match is exact on all four channels, so a real colour with no negative part can never be
// taken for the request.
bool is_paper_colour_request(const cv::Scalar& colour) {
    return colour[0] == -1 && colour[1] == 0 && colour[2] == 0 && colour[3] == 0;
}

// The fixed area below the feeder's start: centred across, 70 output rows from the top.
void cut_fixed_area(const cv::Mat& source, cv::Mat& destination, int fixed_width, int fixed_height,
                    double scale_x, double scale_y) {
    // Nothing sensible to cut without a size or a scale: keep the whole scan.
    if (fixed_width < 1 || fixed_height < 1 || !(scale_x > 0) || !(scale_y > 0)) {
        destination = source.clone();
        return;
    }
    // Sizes are given in output pixels and divided by the scale to reach source pixels. With a
    // source 2400 wide, a fixed size of 1000 x 1400 and both scales 0.5, the area is 2000 x 2800
    // at x = 200, y = 140.
    cv::Rect area(int((source.cols - fixed_width / scale_x) * 0.5), int(70 / scale_y),
                  int(fixed_width / scale_x), int(fixed_height / scale_y));
    // An area reaching past the scan is clipped first, and the resize below still yields the full
    // fixed size.
    area &= cv::Rect(0, 0, source.cols, source.rows);
    if (area.empty()) {
        destination = source.clone();
        return;
    }
    cv::resize(source(area), destination, cv::Size(fixed_width, fixed_height), 0, 0,
               cv::INTER_LINEAR);
}

// A colour given in B, G, R for the image's channel count.
cv::Scalar colour_for(const cv::Mat& image, const cv::Scalar& bgr) {
    if (image.channels() == 3) return bgr;
    const double grey = 0.587 * bgr[1] + 0.299 * bgr[2] + 0.114 * bgr[0];
    return cv::Scalar::all(grey);
}

// The dominant paper colour inside the outline's box, measured on the reduced copy.
cv::Scalar paper_colour(const cv::Mat& small, const point_list& outline, double scale_x,
                        double scale_y, float s) {
    const cv::Rect box = cv::boundingRect(outline);
    // The outline is in output pixels, so dividing by scale / s leads to the reduced copy. With
    // scale 0.5 and s 0.25 the factor is 2: output x 1000 is source x 2000 and column 500 of the
    // copy.
    const double fx = scale_x / s;
    const double fy = scale_y / s;
    cv::Rect r(int(box.x / fx), int(box.y / fy), int(box.width / fx), int(box.height / fy));
    r &= cv::Rect(0, 0, small.cols, small.rows);
    // A box that rounds away to nothing would make the resize fail, so the whole copy is sampled
    // instead.
    if (r.empty()) r = cv::Rect(0, 0, small.cols, small.rows);
    cv::Mat sample;
    cv::resize(small(r), sample, cv::Size(200, 200), 0, 0, cv::INTER_LINEAR);
    return histogram_scalar(sample, cv::Mat(), 10);
}

// RotatedRect lists its corners in a fixed order relative to its own angle. Corner i of the page
// therefore matches corner i of the target rectangle, which is what makes the turn come out right.
std::vector<cv::Point2f> corners(const cv::RotatedRect& rect) {
    std::vector<cv::Point2f> points(4);
    rect.points(points.data());
    return points;
}

// getAffineTransform reads three points only; the fourth corner follows because both shapes are
// rectangles. Three corners on one line give no usable map.
cv::Mat affine_between(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to) {
    return cv::getAffineTransform(from.data(), to.data());
}

}  // namespace

// A source 2448 wide gives 0.5; one of 1224 or less, or a column count of 0, gives 1.
float auto_crop_search_scale(int columns) {
    return columns > 0 ? std::min(1.0f, search_width / float(columns)) : 1.0f;
}

cv::Mat auto_crop_search_copy(const cv::Mat& source, float s, bool value_only) {
    if (source.empty()) return cv::Mat();
    const double f = s > 0.0f && s < 1.0f ? double(s) : 1.0;
    const cv::Size size(std::max(1, cv::saturate_cast<int>(source.cols * f)),
                        std::max(1, cv::saturate_cast<int>(source.rows * f)));
    const bool value = value_only && source.type() == CV_8UC3;
    const size_t pixel = source.elemSize();
    cv::Mat out(size, value ? CV_8UC1 : source.type());
    const double inverse = 1.0 / f;
    // The byte offset of each sampled column is the same for every row, so it is worked out once.
    // The clamp to the last column keeps rounding in the size from reading past the row.
    std::vector<int> x_offsets(size_t(size.width));
    for (int x = 0; x < size.width; ++x)
        x_offsets[size_t(x)] = std::min(cvFloor(x * inverse), source.cols - 1) * int(pixel);
    for (int y = 0; y < size.height; ++y) {
        const uint8_t* row = source.ptr(std::min(cvFloor(y * inverse), source.rows - 1));
        uint8_t* to = out.ptr(y);
        // The row sampled two steps on, fetched early: the rows skipped between samples leave
        // the processor no stream to follow.
        if (y + 2 < size.height) {
            const uint8_t* ahead =
                source.ptr(std::min(cvFloor((y + 2) * inverse), source.rows - 1));
            const size_t bytes = size_t(source.cols) * pixel;
            for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(ahead + b);
        }
        if (value) {
            for (int x = 0; x < size.width; ++x) {
                const uint8_t* p = row + x_offsets[size_t(x)];
                // The maximum of the three bytes does not depend on their order.
                to[x] = std::max(p[0], std::max(p[1], p[2]));
            }
        } else {
            for (int x = 0; x < size.width; ++x, to += pixel)
                std::memcpy(to, row + x_offsets[size_t(x)], pixel);
        }
    }
    return out;
}

// Early exits come first, from cheapest to dearest, and only then the outline search. The
// destination always has its size in output pixels, while the scale factors are folded into the
// warp, so the source is resampled once and not scaled beforehand.
void auto_crop_core(const cv::Mat& source, cv::Mat& destination, bool crop, bool deskew, bool fill,
                    int fixed_width, int fixed_height, bool convex, const cv::Scalar& fill_colour,
                    double threshold, int noise, int indent, bool fixed_area, double scale_x,
                    double scale_y, int quarter_turns) {
    if (source.empty()) return;
    const bool nothing_to_do = !crop && !deskew && !fill;
    if (nothing_to_do && fixed_width == 0 && fixed_height == 0) {
        // Here the destination shares the source's pixels; the other early exits that keep the
        // scan make a copy.
        destination = source;
        return;
    }
    // The fixed area wins over crop, deskew and fill, and no outline is searched.
    if (fixed_area) {
        cut_fixed_area(source, destination, fixed_width, fixed_height, scale_x, scale_y);
        return;
    }
    if (nothing_to_do && (fixed_width < 1 || fixed_height < 1)) {
        destination = source.clone();
        return;
    }
    // Callers pass positive factors; anything else would divide by zero below.
    if (!(scale_x > 0) || !(scale_y > 0)) {
        destination = source.clone();
        return;
    }

    // The search copy only ever shrinks: a narrow side (a damaged packet's few columns) must
    // not be blown up to the search width.
    const float s = auto_crop_search_scale(source.cols);
    const bool paper_fill = fill && is_paper_colour_request(fill_colour);
    // The reduced colour copy is kept only for measuring the paper's colour.
    cv::Mat small;
    cv::Mat mask;
    // Measuring the paper's colour needs all three channels, so only then does a colour source pay
    // for a reduced colour copy.
    if (source.type() == CV_8UC3 && !paper_fill) {
        to_binary_mask(auto_crop_search_copy(source, s, true), mask, threshold);
    } else {
        // At scale 1 this is the source itself and not a copy, so nothing below may write into it.
        small = s == 1.0f ? source : auto_crop_search_copy(source, s, false);
        to_binary_mask(small, mask, threshold);
    }
    if (noise > 0) {
        // The noise width is given in source pixels and scaled to the mask: 20 at s 0.5 gives an
        // element 10 wide and 3 high. Opening removes white specks that cannot hold the element,
        // before they can stretch the outline.
        const cv::Mat element =
            cv::getStructuringElement(cv::MORPH_RECT, cv::Size(std::max(1, int(noise * s)), 3));
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1,
                         cv::BORDER_CONSTANT, cv::Scalar(0));
    }

    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(mask, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // From here the contours are in source pixels, where the fill needs them.
    for (point_list& contour : contours)
        for (cv::Point& p : contour)
            p = cv::Point(int(std::lround(p.x / s)), int(std::lround(p.y / s)));
    // A second set in output pixels serves the measuring, so that unequal x and y scales are
    // already applied when the page's angle and size are taken.
    contour_list output_contours = contours;
    for (point_list& contour : output_contours)
        for (cv::Point& p : contour) p = cv::Point(int(p.x * scale_x), int(p.y * scale_y));
    point_list outline = outer_contour_points(output_contours, hierarchy);

    // Without an outline there is no page to measure: a crop returns the whole scan scaled,
    // anything else the fixed area.
    if (outline.empty()) {
        if (crop)
            cv::resize(source, destination, cv::Size(), scale_x, scale_y, cv::INTER_LINEAR);
        else
            cut_fixed_area(source, destination, fixed_width, fixed_height, scale_x, scale_y);
        return;
    }

    // This is a reference, so assigning the hull below also replaces the contours themselves.
    contour_list& fill_contours = contours;
    if (fill && convex) {
        point_list hull;
        convex_hull_points(outline, hull, false);
        outline = hull;
        // The outline stays in output pixels for measuring, while the hull is taken back to source
        // pixels to match the contours it replaces.
        for (cv::Point& p : hull) p = cv::Point(int(p.x / scale_x), int(p.y / scale_y));
        fill_contours = contour_list{hull};
    }

    cv::Scalar colour(0, 0, 0, 0);
    if (fill) {
        if (paper_fill)
            colour = paper_colour(small, outline, scale_x, scale_y, s);
        else
            colour = colour_for(source, fill_colour);
    }

    cv::RotatedRect page;
    // With deskew the box may be tilted and the warp turns it upright. Without it the box has
    // angle 0, so the page keeps its slant.
    if (deskew) {
        page = min_area_rect(outline);
    } else {
        const cv::Rect b = cv::boundingRect(outline);
        page = cv::RotatedRect(cv::Point2f(float(b.x + b.width / 2), float(b.y + b.height / 2)),
                               cv::Size2f(float(b.width), float(b.height)), 0);
    }

    int width = fixed_width;
    int height = fixed_height;
    if (crop) {
        width = int(std::lround(page.size.width));
        height = int(std::lround(page.size.height));
        // A negative indent trims the output while the map keeps the page's full size. A page of
        // 1000 x 1400 with indent -10 gives 980 x 1380 and loses 10 pixels on each side.
        if (indent < 0) {
            width += 2 * indent;
            height += 2 * indent;
        }
    } else if (width < 1 || height < 1) {
        // Fill or deskew without a fixed size: the page keeps its own size.
        width = int(std::lround(page.size.width));
        height = int(std::lround(page.size.height));
    }
    // A quarter or three-quarter turn lays the page on its side, so the output must change shape
    // with it. The target rectangle below keeps the unswapped size because its angle does the
    // turning.
    if (quarter_turns == 1 || quarter_turns == 3) std::swap(width, height);
    // A page smaller than the margins it loses still gives one pixel, never a failed warp.
    width = std::max(width, 1);
    height = std::max(height, 1);

    std::vector<cv::Point2f> from = corners(page);
    // The corners return to source pixels, so the map from them to the output rectangle holds
    // shift, rotation and scale together.
    for (cv::Point2f& p : from) p = cv::Point2f(float(p.x / scale_x), float(p.y / scale_y));
    const cv::Point2f centre(float(width / 2), float(height / 2));
    const float angle = float(quarter_turns * 90);
    // Both rectangles have the page's own size, so a fixed output size cuts or pads around the
    // centre and never stretches the page.
    cv::Mat m = affine_between(from, corners(cv::RotatedRect(centre, page.size, angle)));
    // A page-sized image written whole: a buffer an earlier side gave back, not fresh pages.
    cv::Mat warped;
    warped.allocator = side_buffer_allocator();
    warp_page(source, warped, m, cv::Size(width, height), colour);
    destination = warped;

    // The contours below are needed for the fill only.
    if (!fill) return;
    if (indent > 0) {
        // A positive indent draws the outline smaller than the warped page, so the fill also
        // covers a rim of the paper. A page 1000 wide with indent 10 is drawn 980 wide about the
        // same centre.
        const cv::Size2f inner(page.size.width - 2.0f * indent, page.size.height - 2.0f * indent);
        m = affine_between(from, corners(cv::RotatedRect(centre, inner, angle)));
    }
    const double* a = m.ptr<double>(0);
    const double* b = m.ptr<double>(1);
    contour_list mapped = fill_contours;
    for (point_list& contour : mapped)
        for (cv::Point& p : contour)
            p = cv::Point(int(a[0] * p.x + a[1] * p.y + a[2]), int(b[0] * p.x + b[1] * p.y + b[2]));
    // The frame of the whole output goes in as one more polygon, so that the fill lands between it
    // and the outlines and leaves the page alone.
    mapped.push_back({{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}});
    fill_polys(destination, mapped, colour);
}

CImageApplyAutoCrop::CImageApplyAutoCrop(bool crop, bool deskew, bool fill,
                                         const cv::Size& fixed_size, bool convex,
                                         const cv::Scalar& fill_colour, double threshold,
                                         int32_t noise, int32_t indent, bool fixed_area,
                                         double scale_x, double scale_y, int32_t quarter_turns)
    : crop_(crop),
      deskew_(deskew),
      fill_(fill),
      convex_(convex),
      fill_colour_(fill_colour),
      threshold_(threshold),
      noise_(noise),
      indent_(indent),
      fixed_area_(fixed_area),
      fixed_size_(fixed_size),
      scale_x_(scale_x),
      scale_y_(scale_y),
      quarter_turns_(quarter_turns) {}

// The core takes its source as const, so the result is built apart and then replaces the image. An
// empty image leaves the result empty and stays empty.
void CImageApplyAutoCrop::apply(cv::Mat& image, int) {
    cv::Mat result;
    auto_crop_core(image, result, crop_, deskew_, fill_, fixed_size_.width, fixed_size_.height,
                   convex_, fill_colour_, threshold_, noise_, indent_, fixed_area_, scale_x_,
                   scale_y_, quarter_turns_);
    image = result;
}

CImageApplyAutoCropL::CImageApplyAutoCropL(bool crop, bool fill, bool auto_colour, double threshold,
                                           int32_t indent)
    : crop_(crop), fill_(fill), auto_colour_(auto_colour), threshold_(threshold), indent_(indent) {}

void CImageApplyAutoCropL::apply(cv::Mat& image, int) {
    if (image.empty() || (!crop_ && !fill_)) return;
    // The outline is found at half width and quarter height: an image of a few pixels (a
    // sliver) has no outline there and passes as it is.
    constexpr int kFewPixels = 3;
    if (image.cols <= kFewPixels || image.rows <= kFewPixels) return;
    cv::Mat small;
    cv::resize(image, small, cv::Size(), 0.5, 0.25, cv::INTER_LINEAR);
    // The colour has to be measured before the next step, which overwrites the reduced copy with
    // its mask.
    const cv::Scalar colour = fill_ && auto_colour_ ? histogram_scalar(small, cv::Mat(), 20)
                                                    : cv::Scalar(255, 255, 255, 255);
    to_binary_mask(small, small, threshold_);
    contour_list contours;
    contour_hierarchy hierarchy;
    find_contours(small, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    point_list all;
    for (point_list& contour : contours)
        for (cv::Point& p : contour) {
            // This undoes the uneven reduction: point (100, 50) on the copy becomes (200, 200) on
            // the page.
            p = cv::Point(p.x * 2, p.y * 4);
            all.push_back(p);
        }
    const cv::Rect box = all.empty() ? cv::Rect() : cv::boundingRect(all);

    // This shares the page's pixels, so the fill below draws straight into the image passed in.
    cv::Mat work = image;
    if (fill_) {
        if (indent_ > 0 && !contours.empty()) {
            const cv::Point2f from[3] = {cv::Point2f(float(box.x), float(box.y + box.height)),
                                         cv::Point2f(float(box.x), float(box.y)),
                                         cv::Point2f(float(box.x + box.width), float(box.y))};
            // Bottom left, top left and top right move inwards by the indent. A box from 100 to
            // 1100 with indent 10 maps to 110 to 1090, and the contours shrink with it.
            const cv::Point2f to[3] = {
                cv::Point2f(float(box.x + indent_), float(box.y + box.height - indent_)),
                cv::Point2f(float(box.x + indent_), float(box.y + indent_)),
                cv::Point2f(float(box.x + box.width - indent_), float(box.y + indent_))};
            // A box of one row or column has no affine map; its outline stays as found.
            if (box.width > 0 && box.height > 0) {
                const cv::Mat m = cv::getAffineTransform(from, to);
                const double* a = m.ptr<double>(0);
                const double* b = m.ptr<double>(1);
                for (point_list& contour : contours)
                    for (cv::Point& p : contour)
                        p = cv::Point(int(a[0] * p.x + a[1] * p.y + a[2]),
                                      int(b[0] * p.x + b[1] * p.y + b[2]));
            }
        }
        // When cropping, the fill only has to reach the box, since the rest is cut off; otherwise
        // it has to reach the image's edges.
        if (crop_)
            contours.push_back({{box.x, box.y},
                                {box.x + box.width, box.y},
                                {box.x + box.width, box.y + box.height},
                                {box.x, box.y + box.height}});
        else
            contours.push_back({{0, 0},
                                {image.cols - 1, 0},
                                {image.cols - 1, image.rows - 1},
                                {0, image.rows - 1}});
        fill_polys(work, contours, colour_for(image, colour));
    }
    // The crop is a view into the page's buffer and not a copy, so it must come after the fill.
    if (crop_) work = image(box & cv::Rect(0, 0, image.cols, image.rows));
    image = work;
}

CImageApplyCustomCrop::CImageApplyCustomCrop(const cv::Rect& rect) : rect_(rect) {}

// Clipping first keeps the cut valid for a rectangle that is partly outside. The clone gives the
// result its own pixels, so the full scan's buffer is not held by it.
void CImageApplyCustomCrop::apply(cv::Mat& image, int) {
    if (image.empty()) return;
    const cv::Rect area = rect_ & cv::Rect(0, 0, image.cols, image.rows);
    if (area.empty()) {
        image.release();
        return;
    }
    image = image(area).clone();
}

}  // namespace qarn
