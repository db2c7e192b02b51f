/*
 * Turns a scanned chart into the per-column points and stripe levels from which correction tables
 * are built, and can save them to a level file. computLUT_DoubleSide cuts the image into halves
 * and passes each to measure_side, which finds the stripes, reads the two anchor stripes column by
 * column, corrects a copy with them and then reads the stripe levels from corrected pixels.
 * measure_static_levels needs no stripes: it finds the edges of a bright area and averages dark
 * and white rows. Both ways fill a correction_levels object, which holds the front and back points
 * apart.
 */
#include "imgproc/pipeline/level_measurement.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imgproc/pipeline/correction_tables.h"
#include "imgproc/pipeline/stripe_location.h"

namespace qarn {

namespace {

// The chart's anchor stripes, counted from the top.
constexpr int first_anchor = 1;
constexpr int second_anchor = 9;

// A value of stripe 1 that stands out from both neighbours U bytes away (the same channel t
// columns off) is dust or a scratch on the sensor: it takes their mean.
void filter_spikes(std::vector<float>& v, int width, int ch) {
    // Width 2448 gives t = 4 columns, which is u = 12 values in a three-channel row.
    const int t = std::max(width / 1224 + 2, 2);
    const size_t u = size_t(t) * size_t(ch);
    // The first and last u values lack a neighbour on one side and stay as read. The pass works in
    // place, so v[j - u] may already be a smoothed value.
    for (size_t j = u; j + u < v.size(); ++j) {
        if (std::fabs(v[j] - v[j - u]) > 5 && std::fabs(v[j] - v[j + u]) > 5)
            v[j] = (v[j + u] + v[j - u]) / 2;
    }
}

void append_patch(nested_list& lists, const std::array<float, 3>& value, int ch) {
    for (int c = 0; c < ch; ++c) lists[size_t(c)].push_back(value[size_t(c)]);
}

// The table of the two anchor stripes only, to correct the chart before the stripes are read.
cv::Mat provisional_table(const correction_levels& levels, const nested_list& p, int ch) {
    const size_t count = p[0].size();
    std::vector<uint8_t> rows(count * 256);
    for (size_t i = 0; i < count; ++i) {
        // Values lie column by column with the channels interleaved, so i % ch gives the channel:
        // with ch = 3, entry 7 is channel 1 of column 2.
        const std::vector<float>& refer = levels.refer[i % size_t(ch)];
        curve_from_points({p[0][i], p[1][i]}, {refer[first_anchor], refer[second_anchor]},
                          rows.data() + i * 256);
    }
    return layout_table_blocks(std::move(rows), count,
                               table_block_width(levels.block_width, count));
}

// The rows [first, first + count) averaged per byte; empty when they are not all inside.
cv::Mat average_rows(const cv::Mat& bytes, int first, int count) {
    if (first < 0 || count <= 0 || first + count > bytes.rows) return {};
    cv::Mat row;
    cv::reduce(bytes.rowRange(first, first + count), row, 0, cv::REDUCE_AVG, CV_8U);
    return row;
}

}  // namespace

int measure_side(const cv::Mat& side, correction_levels& levels, curve_points&, int side_no) {
    const int ch = side.channels();
    if (side.empty() || side.depth() != CV_8U || (ch != 1 && ch != 3)) return -2;
    if (levels.refer.size() < 3) return -2;
    const size_t n = levels.refer[0].size();
    for (const auto& r : levels.refer)
        if (r.size() < n) return -2;
    // Stripe 9 is read by index below, so at least ten stripes are needed.
    if (n <= size_t(second_anchor)) return -2;
    const int g = count_gray_levels(levels.refer);
    levels.channels = ch;

    std::vector<cv::Rect> bands;
    std::vector<cv::Mat> masks;
    if (locate_stripes(side, bands, masks, int(n)) != 0) return -2;

    nested_list& p = side_no == 0 ? levels.front_points : levels.back_points;
    p.assign(2, {});
    const int anchors[2] = {first_anchor, second_anchor};
    for (int a = 0; a < 2; ++a) {
        const cv::Mat band = side(bands[size_t(anchors[a])]);
        const cv::Mat& mask = masks[size_t(anchors[a])];
        for (int x = 0; x < side.cols; ++x) {
            const auto value = patch_value(band.col(x), 0.6f, mask.col(x));
            for (int c = 0; c < ch; ++c) p[size_t(a)].push_back(value[size_t(c)]);
        }
    }
    filter_spikes(p[0], side.cols, ch);

    // The tables are applied in place, so a copy takes them; side must stay raw because the colour
    // stripes are corrected from it again below.
    cv::Mat corrected = side.clone();
    const cv::Mat provisional = provisional_table(levels, p, ch);
    if (provisional.empty()) return -2;
    apply_column_tables(corrected, provisional);

    nested_list& actual = side_no == 0 ? levels.front_actual : levels.back_actual;
    if (actual.size() < size_t(ch)) actual.resize(size_t(ch));
    if (levels.gray_targets.size() < 2) levels.gray_targets.resize(2);
    // Filled only while empty, so the second side measured with the same levels keeps the targets
    // of the first.
    if (levels.gray_targets[0].empty()) {
        for (int c = 0; c < ch; ++c) {
            levels.gray_targets[0].push_back(levels.refer[size_t(c)][first_anchor]);
            levels.gray_targets[1].push_back(levels.refer[size_t(c)][second_anchor]);
        }
    }
    for (int l = 0; l < g; ++l)
        append_patch(actual, patch_value(corrected(bands[size_t(l)]), 0.85f, masks[size_t(l)]), ch);

    // By now levels holds the gray stripes of this side, and the table built from it replaces the
    // two-anchor one for the colour stripes. One-channel images stop at the gray stripes.
    if (ch > 1) {
        const cv::Mat table = build_side_table(levels, side_no);
        if (table.empty()) return -2;
        cv::Mat balanced = side.clone();
        apply_column_tables(balanced, table);
        for (size_t l = size_t(g); l < n; ++l)
            append_patch(actual, patch_value(balanced(bands[l]), 0.85f, masks[l]), ch);
    }
    return 0;
}

int computLUT_DoubleSide(const cv::Mat& image, const std::string& path, correction_levels& levels,
                         curve_points& points) {
    const cv::Mat copy = image.clone();
    // An odd last column belongs to neither half.
    const int half = copy.cols / 2;
    if (half == 0) return -2;
    const int front = measure_side(copy.colRange(0, half), levels, points, 0);
    if (front != 0) return front;
    const int back = measure_side(copy.colRange(half, 2 * half), levels, points, 1);
    // Turns -2 into -6, so the caller can tell a failed back from a failed front.
    if (back != 0) return back - 4;
    if (!path.empty() && !save_level_file(path, levels, points)) return -7;
    return 0;
}

bool measure_static_levels(const cv::Mat& image, const std::string& path, correction_levels& levels,
                           curve_points& points) {
    const int rows = image.rows, ch = image.channels();
    if (image.empty() || image.depth() != CV_8U || image.cols < 10 || rows <= 5) return false;
    cv::Mat small, profile;
    // Averaging ten columns into one makes it harder for a lone bright pixel to pass as a bright
    // row in the maximum below.
    cv::resize(image, small, cv::Size(image.cols / 10, rows), 0, 0, cv::INTER_AREA);
    cv::reduce(small, profile, 1, cv::REDUCE_MAX);
    if (ch == 3) cv::cvtColor(profile, profile, cv::COLOR_BGR2GRAY);
    if (profile.channels() != 1) return false;

    int top = 0, bottom = rows - 3;
    for (int y = 5; y < rows; ++y)
        if (profile.at<uint8_t>(y) > 100) {
            top = y;
            break;
        }
    for (int y = rows - 5; y >= 1; --y)
        if (profile.at<uint8_t>(y) > 100) {
            bottom = y;
            break;
        }
    levels.channels = ch;

    // One channel per byte column, so the row averages below come out per column-channel.
    const cv::Mat bytes = (image.isContinuous() ? image : image.clone()).reshape(1, rows);
    // Takes the taller dark strip and stays clear of the edges. With rows = 1000, top = 100 and
    // bottom = 700, the 300 rows below win and rows 710 to 998 are averaged; the white rows are
    // then 110 to 689.
    const cv::Mat dark = rows - bottom > top ? average_rows(bytes, bottom + 10, rows - bottom - 11)
                                             : average_rows(bytes, 5, top - 10);
    const cv::Mat white = average_rows(bytes, top + 10, bottom - top - 20);
    if (dark.empty() || white.empty()) return false;

    const size_t half = size_t(bytes.cols) / 2;
    levels.front_points.assign(2, {});
    levels.back_points.assign(2, {});
    for (size_t i = 0; i < half; ++i) {
        levels.front_points[0].push_back(dark.at<uint8_t>(0, int(i)));
        levels.front_points[1].push_back(white.at<uint8_t>(0, int(i)));
        levels.back_points[0].push_back(dark.at<uint8_t>(0, int(half + i)));
        levels.back_points[1].push_back(white.at<uint8_t>(0, int(half + i)));
    }
    return save_level_file(path, levels, points);
}

}  // namespace qarn
