/*
 * Finds the dark stripes of a chart and reads a steady level from a patch of pixels.
 * locate_stripes scales a side to 2000 columns, crops it to its bright rows and asks
 * find_stripe_edges for the stripes; find_stripe_rects thresholds the crop, fits rectangles and
 * puts in stripes that were missed. The edges are then scaled back to the side's own pixels and
 * become one band and one mask per stripe, from top to bottom. patch_value can take such a band
 * and mask and reads the channels through robust_channel_value.
 */
#include "imgproc/pipeline/stripe_location.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace qarn {

namespace {

cv::Mat gray_of(const cv::Mat& image) {
    // An image without three channels comes back as it is, sharing its pixels.
    if (image.channels() != 3) return image;
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

std::array<cv::Point2f, 4> corners(const cv::RotatedRect& r) {
    std::array<cv::Point2f, 4> p;
    r.points(p.data());
    return p;
}

bool touches_top(const cv::RotatedRect& r) {
    for (const auto& p : corners(r))
        if (p.y <= 1) return true;
    return false;
}

bool touches_bottom(const cv::RotatedRect& r, int rows) {
    for (const auto& p : corners(r))
        if (p.y >= float(rows - 1)) return true;
    return false;
}

bool overlaps(const cv::RotatedRect& a, const cv::RotatedRect& b) {
    std::vector<cv::Point2f> region;
    return cv::rotatedRectangleIntersection(a, b, region) != cv::INTERSECT_NONE;
}

// The width is the long side and the angle lies between -45 and 45.
cv::RotatedRect normalised(cv::RotatedRect r) {
    // A rectangle 10 wide and 1900 high at 90 degrees becomes 1900 wide and 10 high at 0, so the
    // width and height tests further on mean the same for all stripes.
    if (r.angle < -45) {
        std::swap(r.size.width, r.size.height);
        r.angle += 90;
    }
    if (r.angle > 45) {
        std::swap(r.size.width, r.size.height);
        r.angle -= 90;
    }
    return r;
}

cv::RotatedRect between(const cv::RotatedRect& a, const cv::RotatedRect& b, cv::Point2f centre,
                        float height) {
    return cv::RotatedRect(centre, cv::Size2f((a.size.width + b.size.width) / 2, height),
                           (a.angle + b.angle) / 2);
}

// The height of the pair of stripes whose heights agree best.
float reference_height(const std::vector<cv::RotatedRect>& r) {
    // Needs at least two rectangles; find_stripe_rects calls it with five or more. Of equally
    // close pairs the first found stays.
    size_t bi = 0, bj = 1;
    float best = std::fabs(r[0].size.height - r[1].size.height);
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = i + 1; j < r.size(); ++j) {
            const float d = std::fabs(r[i].size.height - r[j].size.height);
            if (d < best) {
                best = d;
                bi = i;
                bj = j;
            }
        }
    return (r[bi].size.height + r[bj].size.height) / 2;
}

// Stripes that failed the threshold leave gaps of several pitches: rectangles are put there.
void fill_gaps(std::vector<cv::RotatedRect>& r, size_t n, float e) {
    bool inserted = true;
    while (inserted && r.size() < n) {
        inserted = false;
        for (size_t g = 0; g + 1 < r.size() && r.size() < n;) {
            // Copies, not references: the insert below may move the vector's elements.
            const cv::RotatedRect a = r[g], b = r[g + 1];
            // The centre distance in units of 1.15 stripe heights. With e = 100, a distance above
            // about 195 counts as a gap.
            const float j = ((b.center.y - a.center.y) / e) / 1.15f;
            if (j > 1.7f) {
                const size_t k_count = std::min(n - r.size(), size_t(j));
                for (size_t k = 1; k <= k_count; ++k) {
                    const float t = float(k) / float(k_count + 1);
                    r.insert(r.begin() + long(g + k),
                             between(a, b, a.center + (b.center - a.center) * t, e));
                }
                inserted = inserted || k_count > 0;
                // Steps over the new rectangles to b; a gap that is still too wide is taken up in
                // the next pass.
                g += k_count + 1;
            } else {
                ++g;
            }
        }
    }
}

void extend_top(std::vector<cv::RotatedRect>& r, size_t n, const cv::RotatedRect* border) {
    while (r.size() < n) {
        const cv::RotatedRect &a = r[0], &b = r[1];
        // Mirrors the second stripe's centre about the first: centres at 300 and 420 put the new
        // one at 180. The list must hold two stripes.
        const cv::RotatedRect c =
            between(a, b, cv::Point2f(a.center.x, 2 * a.center.y - b.center.y),
                    (a.size.height + b.size.height) / 2);
        if (touches_top(c)) return;
        if (border && overlaps(*border, c)) return;
        r.insert(r.begin(), c);
    }
}

void extend_bottom(std::vector<cv::RotatedRect>& r, size_t n, int rows,
                   const cv::RotatedRect* border) {
    while (r.size() < n) {
        // Here a is the last stripe and b the one above it, so the same mirroring goes downwards:
        // 900 and 780 give 1020.
        const cv::RotatedRect &a = r[r.size() - 1], &b = r[r.size() - 2];
        const cv::RotatedRect c =
            between(a, b, cv::Point2f(a.center.x, 2 * a.center.y - b.center.y),
                    (a.size.height + b.size.height) / 2);
        if (touches_bottom(c, rows)) return;
        if (border && overlaps(*border, c)) return;
        r.push_back(c);
    }
}

double y_at(const cv::Point2f& p, const cv::Point2f& q, double x) {
    const double dx = double(q.x) - p.x;
    // Two points with equal x have no usable slope; the result is then p.y.
    const double slope = dx == 0 ? 0.0 : (double(q.y) - p.y) / dx;
    return p.y - (p.x - x) * slope;
}

}  // namespace

cv::Rect find_bright_rows(const cv::Mat& image, int threshold) {
    cv::Mat profile;
    cv::reduce(gray_of(image), profile, 1, cv::REDUCE_MAX);
    const int rows = image.rows;
    int first = 0, last = rows - 1;
    for (int y = 0; y < rows; ++y)
        if (profile.at<uint8_t>(y) > threshold) {
            first = y;
            break;
        }
    for (int y = rows - 1; y > first; --y)
        if (profile.at<uint8_t>(y) > threshold) {
            last = y;
            break;
        }
    // Keeps five rows of margin inside the image: bright rows 40 to 900 of 1000 give rows 35 to
    // 905. With no bright row the whole height is returned.
    const int top = std::max(first - 5, 0);
    return cv::Rect(0, top, image.cols, std::min(last + 5, rows - 1) - top + 1);
}

std::vector<cv::RotatedRect> find_stripe_rects(const cv::Mat& gray, int expected, float width_scale,
                                               float height_scale) {
    const size_t n = size_t(std::max(expected, 0));
    cv::Mat binary;
    // Inverted, so that dark stripes become the white areas findContours looks for; the limit
    // follows the image's own mean brightness.
    cv::threshold(gray, binary, cv::mean(gray)[0] + 10, 255, cv::THRESH_BINARY_INV);
    // Trims white areas sideways and drops runs narrower than five pixels. The default border
    // value keeps the image border from eating into stripes that reach it.
    cv::erode(binary, binary, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 1)),
              cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

    std::vector<cv::RotatedRect> r;
    for (const auto& contour : contours) {
        const cv::RotatedRect rect =
            normalised(contour.empty() ? cv::RotatedRect() : cv::minAreaRect(contour));
        // Stripes span the chart: in a crop 2000 wide, a rectangle must be wider than 1900.
        if (rect.size.width / float(gray.cols) > 0.95f) r.push_back(rect);
    }
    std::sort(r.begin(), r.end(), [](const cv::RotatedRect& a, const cv::RotatedRect& b) {
        return a.center.y < b.center.y;
    });

    cv::RotatedRect top, bottom;
    bool has_top = false, has_bottom = false;
    // A dark area that touches the upper or lower border is not taken as a stripe. It leaves the
    // list but stays as a limit the extension must not run into.
    if (!r.empty() && touches_top(r.front())) {
        top = r.front();
        has_top = top.size.width > 0 && top.size.height > 0;
        r.erase(r.begin());
    }
    if (r.empty()) return {};
    if (touches_bottom(r.back(), gray.rows)) {
        bottom = r.back();
        has_bottom = bottom.size.width > 0 && bottom.size.height > 0;
        r.pop_back();
    }
    if (r.empty()) return {};
    if (r.size() < 5) return r;

    const float e = reference_height(r);
    if (!(e > 0)) return r;
    // Keeps heights within a fifth of the reference: with e = 50, from about 40 to 60.
    r.erase(std::remove_if(r.begin(), r.end(),
                           [e](const cv::RotatedRect& x) {
                               return x.size.height / e > 1.2f || x.size.height / e < 0.8f;
                           }),
            r.end());
    // Gaps come before the ends: each addition counts towards n, and stripes added outside first
    // could use up the places of those missing in between.
    fill_gaps(r, n, e);
    if (r.size() < 3) return r;
    extend_top(r, n, has_top ? &top : nullptr);
    extend_bottom(r, n, gray.rows, has_bottom ? &bottom : nullptr);
    // Scaled last, as the repair works with the measured sizes.
    for (auto& x : r) {
        x.size.width *= width_scale;
        x.size.height *= height_scale;
    }
    return r;
}

std::vector<stripe_edges> find_stripe_edges(const cv::Mat& image, int expected) {
    const std::vector<cv::RotatedRect> rects =
        find_stripe_rects(gray_of(image), expected, 1.0f, 0.9f);
    // Stripes are told apart by their position in the list, so a list of the wrong length is
    // dropped whole.
    if (int(rects.size()) != expected) return {};
    const double right = image.cols - 1;
    std::vector<stripe_edges> edges;
    for (const auto& r : rects) {
        // points() gives bottom left, top left, top right, bottom right, so p[1] to p[2] is the
        // upper edge and p[0] to p[3] the lower. Both are extended to the first and last column.
        const auto p = corners(r);
        edges.push_back({y_at(p[1], p[2], 0), y_at(p[1], p[2], right), y_at(p[0], p[3], 0),
                         y_at(p[0], p[3], right)});
    }
    return edges;
}

int locate_stripes(const cv::Mat& side, std::vector<cv::Rect>& bands, std::vector<cv::Mat>& masks,
                   int expected) {
    bands.clear();
    masks.clear();
    if (side.empty() || expected <= 0) return -2;
    const int w = side.cols;
    const float c = 2000.0f / float(w);
    cv::Mat small;
    cv::resize(side, small, cv::Size(), c, c, cv::INTER_AREA);
    const cv::Rect region = find_bright_rows(small, 100);
    std::vector<stripe_edges> edges = find_stripe_edges(small(region), expected);
    if (int(edges.size()) != expected) return -2;
    for (auto& e : edges) {
        // Undoes the crop, then the scaling: for a side 5000 wide c is 0.4, and an edge at 200 in
        // a crop starting at row 20 lies at 220 / 0.4 = 550.
        for (double& v : e) v = (v + region.y) * (1.0 / c);
        // The band reaches from the higher end of the upper edge to the lower end of the lower
        // one, so a slanted stripe fits: edges 100, 110, 150, 160 give y0 = 100 and h = 61.
        const int y0 = int(std::min(e[0], e[1]));
        const int h = int(std::max(e[2], e[3])) - y0 + 1;
        // A band must lie inside the image; a stripe at the very edge is no usable stripe.
        if (y0 < 0 || h <= 0 || y0 + h > side.rows) {
            bands.clear();
            masks.clear();
            return -2;
        }
        // Leaves out the corners of the band that lie outside a slanted stripe.
        cv::Mat mask = cv::Mat::zeros(h, w, CV_8UC1);
        const std::vector<cv::Point> polygon{{0, int(e[2]) - y0},
                                             {0, int(e[0]) - y0},
                                             {w - 1, int(e[1]) - y0},
                                             {w - 1, int(e[3]) - y0}};
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255),
                     cv::LINE_8, 0);
        bands.emplace_back(0, y0, w, h);
        masks.push_back(mask);
    }
    return 0;
}

// Averages the values around the most frequent one until more than the given fraction of the
// pixels is in, so dust far from the peak has little weight. The result is 0 when that many cannot
// be gathered, and for an empty plane or a mask that does not match.
float robust_channel_value(const cv::Mat& plane, float fraction, const cv::Mat& mask) {
    if (plane.empty() || plane.type() != CV_8UC1) return 0;
    const bool masked = !mask.empty();
    if (masked && (mask.size() != plane.size() || mask.type() != CV_8UC1)) return 0;
    std::array<long long, 256> hist{};
    long long total = 0;
    for (int y = 0; y < plane.rows; ++y) {
        const uint8_t* p = plane.ptr<uint8_t>(y);
        const uint8_t* m = masked ? mask.ptr<uint8_t>(y) : nullptr;
        for (int x = 0; x < plane.cols; ++x) {
            if (m && !m[x]) continue;
            ++total;
            // Saturated pixels count in the total but not in the histogram: of 1000 pixels at
            // fraction 0.85, 200 at 255 leave 800, short of the 850 needed, and the result is 0.
            if (p[x] < 255) ++hist[p[x]];
        }
    }
    int peak = 0;
    for (int v = 1; v < 256; ++v)
        if (hist[v] > hist[peak]) peak = v;
    long long count = hist[peak];
    double sum = double(peak) * double(count);
    const long long target = (long long)(double(total) * fraction);
    for (int d = 1; peak + d <= 255 || peak - d >= 0; ++d) {
        // Brighter neighbour first. With 100 pixels and fraction 0.6 the target is 60: 50 pixels
        // at 120 and 20 at 121 make 70, and the result is 8420 / 70, about 120.3.
        for (const int v : {peak + d, peak - d}) {
            if (v < 0 || v > 255) continue;
            count += hist[v];
            sum += double(v) * double(hist[v]);
            if (count > target) return float(sum / double(count));
        }
    }
    return 0;
}

std::array<float, 3> patch_value(const cv::Mat& image, float fraction, const cv::Mat& mask) {
    // An image without three channels fills the first entry; the others stay 0.
    std::array<float, 3> value{0, 0, 0};
    if (image.channels() == 3) {
        std::vector<cv::Mat> planes;
        cv::split(image, planes);
        for (int c = 0; c < 3; ++c) value[c] = robust_channel_value(planes[c], fraction, mask);
    } else {
        value[0] = robust_channel_value(image, fraction, mask);
    }
    return value;
}

}  // namespace qarn
