/*
 * Turns mean colours measured in a pattern into a three-bit score. colour_mask selects the pixels
 * in which one channel dominates, mean_rgb averages the image under that mask, and
 * score_colour_list converts the three means to hue, saturation and value and checks them against
 * colour ranges and list positions. The order of the list therefore matters: patches and bars are
 * handed over as red, green, blue, while the whole-image search sorts its means by height on the
 * page.
 */
#include "imgproc/steps/colour_scores.h"

#include <algorithm>
#include <climits>
#include <opencv2/imgproc.hpp>

#include "imgproc/steps/contour_helpers.h"

namespace qarn {

namespace {

enum class colour { red, green, blue };

// Hue on OpenCV's 8-bit scale (0..180), saturation and value (0..255).
struct hsv {
    double h, s, v;
    bool defined;  // grey and black have no hue
};

// For (200, 40, 60) red is the maximum: 60 * (40 - 60) / 160 * 0.5 is -3.75, which wraps to hue
// 176.25, with saturation 204 and value 200.
hsv to_hsv(const cv::Scalar& rgb) {
    const double r = rgb[0] / 255, g = rgb[1] / 255, b = rgb[2] / 255;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    // Equal channels would divide by zero below, so black and greys leave here marked as without
    // hue.
    if (max <= 0 || max == min) return {0, 0, max * 255, false};
    double h;
    if (max == r)
        h = 60 * (g - b) / (max - min) * 0.5;
    else if (max == g)
        h = (60 * (b - r) / (max - min) + 120) * 0.5;
    else
        h = (60 * (r - g) / (max - min) + 240) * 0.5;
    if (h < 0) h += 180;
    return {h, (max - min) / max * 255, max * 255, true};
}

bool is_colour(const hsv& c, colour which, colour_layout layout) {
    if (!c.defined || !(c.s > 43 && c.s < 255) || !(c.v > 46 && c.v < 255)) return false;
    switch (which) {
        case colour::red:
            // Red lies on both sides of the point where the hue scale wraps, hence two ranges.
            return (c.h > 0 && c.h < 10) || (c.h > 130 && c.h < 180);
        case colour::green:
            return c.h > 35 && c.h < (layout == colour_layout::patches ? 77 : 85);
        case colour::blue:
            return c.h > 100 && c.h < 124;
    }
    return false;
}

bool allowed_at(colour which, size_t position, colour_layout layout) {
    switch (which) {
        case colour::green:
            return position == 1;
        case colour::red:
            return layout == colour_layout::patches ? position == 0 : position != 1;
        case colour::blue:
            return layout == colour_layout::patches ? position == 2 : position != 1;
    }
    return false;
}

enum class mask_kind { red, green, blue };

// ~B & ~G & R, ~B & G & ~R or B & ~G & ~R of a BGR region, binarised at `level`.
cv::Mat colour_mask(const cv::Mat& bgr, mask_kind kind, double level) {
    std::vector<cv::Mat> ch;
    cv::split(bgr, ch);
    cv::Mat b = ch[0], g = ch[1], r = ch[2];
    cv::Mat mask;
    switch (kind) {
        case mask_kind::red:
            // The AND works bit by bit: B 20, G 30, R 220 gives 235 & 225 & 220 = 192. At level
            // 127 a pixel passes exactly when R is at least 128 and both B and G are below 128.
            mask = ~b & ~g & r;
            break;
        case mask_kind::green:
            mask = ~b & g & ~r;
            break;
        case mask_kind::blue:
            mask = b & ~g & ~r;
            break;
    }
    cv::threshold(mask, mask, level, 255, cv::THRESH_BINARY);
    return mask;
}

// The mean colour of the region under the mask, as (R, G, B).
cv::Scalar mean_rgb(const cv::Mat& bgr, const cv::Mat& mask) {
    // An empty mask yields a mean of zero, which to_hsv reports as without hue, so a missing
    // colour adds nothing to the score.
    const cv::Scalar m = cv::mean(bgr, mask);
    return cv::Scalar(m[2], m[1], m[0]);
}

cv::Scalar measure(const cv::Mat& image, const cv::RotatedRect& rect, mask_kind kind) {
    // The upright bounding box of a tilted rectangle also takes in some surroundings; the mask
    // keeps pixels of other colours out of the mean.
    const cv::Mat region = image(rect.boundingRect());
    return mean_rgb(region, colour_mask(region, kind, 127));
}

bool is_bgr(const cv::Mat& image) { return image.type() == CV_8UC3; }

// No bars: each colour's largest region anywhere in the image, ordered top to bottom.
int32_t score_whole_image(const cv::Mat& image) {
    struct found {
        int y;
        cv::Scalar rgb;
    };
    std::vector<found> colours;
    for (mask_kind kind : {mask_kind::red, mask_kind::green, mask_kind::blue}) {
        cv::Mat mask = colour_mask(image, kind, 100);
        contour_list contours;
        contour_hierarchy hierarchy;
        find_contours_in_place(mask, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
        // A colour without a region of its own goes after those found.
        int y = INT_MAX;
        double best = 0;
        for (const point_list& contour : contours) {
            const cv::RotatedRect rect = min_area_rect(contour);
            // A region spanning nearly the full width or height does not set the position, though
            // its pixels still count in the mean.
            if (rect.size.width > 0.95 * image.cols || rect.size.height > 0.95 * image.rows)
                continue;
            const double area = cv::contourArea(contour);
            if (area > best) {
                best = area;
                y = int(rect.center.y);
            }
        }
        // The search cleared the mask's border ring; the mean is taken under what is left.
        colours.push_back({y, mean_rgb(image, mask)});
    }
    // Colours without a region share INT_MAX, and the stable sort keeps them in red, green, blue
    // order at the end.
    std::stable_sort(colours.begin(), colours.end(),
                     [](const found& a, const found& b) { return a.y < b.y; });
    return score_colour_list({colours[0].rgb, colours[1].rgb, colours[2].rgb}, colour_layout::bars);
}

}  // namespace

int32_t score_colour_list(const std::array<cv::Scalar, 3>& rgb, colour_layout layout) {
    const struct {
        colour which;
        int32_t bit;
    } tests[] = {
        {colour::red, colour_red}, {colour::green, colour_green}, {colour::blue, colour_blue}};
    int32_t score = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const hsv c = to_hsv(rgb[i]);
        for (const auto& t : tests)
            if (allowed_at(t.which, i, layout) && is_colour(c, t.which, layout)) score |= t.bit;
    }
    return score;
}

int32_t score_colour_patches(const cv::Mat& image, const std::vector<cv::RotatedRect>& squares) {
    if (!is_bgr(image) || squares.size() < 4) return 0;
    return score_colour_list(
        {measure(image, squares[3], mask_kind::red), measure(image, squares[2], mask_kind::green),
         measure(image, squares[1], mask_kind::blue)},
        colour_layout::patches);
}

int32_t score_colour_bars(const cv::Mat& image, const std::vector<cv::RotatedRect>& bars) {
    if (!is_bgr(image)) return 0;
    // Any count other than three goes to the whole-image search, so indexes 0 to 2 exist below.
    if (bars.size() != 3) return score_whole_image(image);
    cv::Scalar red = measure(image, bars[0], mask_kind::red);
    const cv::RotatedRect* blue_bar = &bars[2];
    // Pixels under the red mask have R of at least 128, so the mean is either 0 or at least 128; a
    // value below 10 means the top bar holds no red at all.
    if (red[0] < 10) {  // upside down: red at the bottom, blue at the top
        red = measure(image, bars[2], mask_kind::red);
        blue_bar = &bars[0];
    }
    const cv::Scalar green = measure(image, bars[1], mask_kind::green);
    // The bars are listed as red, green, blue whichever way up the sheet lies, which the bars
    // layout accepts.
    return score_colour_list({red, green, measure(image, *blue_bar, mask_kind::blue)},
                             colour_layout::bars);
}

}  // namespace qarn
