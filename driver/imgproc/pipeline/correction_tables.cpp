/*
 * Builds one 256-entry lookup table per column-channel from the correction levels, and applies
 * such tables to images. finished_table drives the build: the reference levels are balanced first,
 * then each side gets its table by chaining a two-point column curve with a curve shared by the
 * whole channel, and the sides are stacked front above back before the value curve is applied to
 * the entries. Level files and bytes in memory are decoded and then take that same path. Input
 * that does not fit the checks gives an empty result, with no log message here.
 */
#include "imgproc/pipeline/correction_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "imgproc/pipeline/zynq_variant.h"

namespace qarn {

namespace {

// min(c, 255), max with 0, truncated; a value that is no number counts as 0.
uint8_t clamp_entry(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 255.0f) return 255;
    return uint8_t(c);
}

// Truncation to an integer that stays defined for any float.
int trunc_int(float v) {
    if (!(v > -1e9f)) return v > 0 ? 1000000000 : -1000000000;
    if (v > 1e9f) return 1000000000;
    return int(v);
}

float luminance(float b, float g, float r) { return 0.114f * b + 0.587f * g + 0.299f * r; }

// A side holds at most this many column-channels (a 4096-column colour sensor is 12288).
constexpr size_t max_column_channels = size_t(1) << 16;

}  // namespace

void curve_from_points(const std::vector<float>& x, const std::vector<float>& y, uint8_t* out) {
    // Identity is the fallback: it stays when the lists differ in length, hold fewer than two
    // points, or x goes down anywhere.
    for (int v = 0; v < 256; ++v) out[v] = uint8_t(v);
    if (x.size() != y.size() || x.size() < 2) return;
    for (size_t i = 0; i + 1 < x.size(); ++i)
        if (x[i] > x[i + 1]) return;
    // Below the first point the curve is a line through the origin: with a first point of (50,
    // 100), 25 gives 50. An x[0] of 0 or less skips the loop, and with it the division.
    for (int k = 0; k < 256 && float(k) < x[0]; ++k) out[k] = clamp_entry(k * y[0] / x[0]);
    size_t l = 1;
    for (int j = std::max(trunc_int(x[0]), 0); j < 256; ++j) {
        // j only grows, so the search goes on from the last segment found. Past the last point
        // nothing matches and that segment is extended: points (50, 100) and (200, 220) give 160
        // at 125, and 260, clamped to 255, at 250.
        for (size_t i = l; i < x.size(); ++i) {
            if (float(j) < x[i]) {
                l = i;
                break;
            }
        }
        const float dx = x[l] - x[l - 1];
        out[j] = dx == 0.0f
                     ? clamp_entry(y[l])
                     : clamp_entry(y[l - 1] - (x[l - 1] - float(j)) * (y[l] - y[l - 1]) / dx);
    }
}

tone_curve curve_from_points(const std::vector<float>& x, const std::vector<float>& y) {
    tone_curve curve;
    curve_from_points(x, y, curve.data());
    return curve;
}

int count_gray_levels(const nested_list& ch, int tolerance) {
    if (ch.size() < 3) return int(ch.size());
    const size_t n = std::min({ch[0].size(), ch[1].size(), ch[2].size()});
    // Stops at the first stripe whose channels differ by tolerance or more: with a tolerance of
    // 10, 200/203/198 counts and 60/90/140 ends the count.
    for (size_t i = 0; i < n; ++i) {
        const int b = trunc_int(ch[0][i]), g = trunc_int(ch[1][i]), r = trunc_int(ch[2][i]);
        if (std::abs(g - b) >= tolerance || std::abs(r - b) >= tolerance ||
            std::abs(r - g) >= tolerance)
            return int(i);
    }
    return int(n);
}

nested_list luminance_levels(const nested_list& ch, size_t n) {
    if (ch.size() < 3) return ch;
    n = std::min({n, ch[0].size(), ch[1].size(), ch[2].size()});
    nested_list out(1);
    for (size_t i = 0; i < n; ++i) out[0].push_back(luminance(ch[0][i], ch[1][i], ch[2][i]));
    return out;
}

int table_block_width(int configured, size_t count) {
    if (configured > 0) return configured;
    return count % 408 == 0 ? 408 : 432;
}

cv::Mat layout_table_blocks(std::vector<uint8_t> rows, size_t count, int h) {
    if (h <= 0 || h > CV_CN_MAX || count / size_t(h) == 0 || rows.size() < count * 256) return {};
    // Column-channels after the last whole block are left out: 1000 of them with h = 432 give 2
    // blocks, and the last 136 get no table.
    const size_t blocks = count / size_t(h);
    rows.resize(blocks * size_t(h) * 256);
    if (!transpose_lut_blocks(rows, blocks * size_t(h), size_t(h))) return {};
    cv::Mat table(int(blocks), 256, CV_8UC(h));
    std::memcpy(table.data, rows.data(), rows.size());
    return table;
}

cv::Mat build_side_table(const correction_levels& levels, int side) {
    const int ch = levels.channels;
    if (ch != 1 && ch != 3) return {};
    const nested_list& p = side == 0 ? levels.front_points : levels.back_points;
    const nested_list& actual = side == 0 ? levels.front_actual : levels.back_actual;
    if (p.size() < 2) return {};
    const size_t count = p[0].size();
    if (count == 0 || count > max_column_channels || p[1].size() < count) return {};
    const int g = count_gray_levels(levels.refer);

    nested_list targets = levels.gray_targets;
    // A gray table needs one target per anchor, so a B, G, R triple is folded into its luminance:
    // 239, 235, 233 gives about 234.9.
    if (ch == 1 && targets.size() >= 2 && targets[0].size() == 3 && targets[1].size() >= 3)
        targets = {{luminance(targets[0][0], targets[0][1], targets[0][2])},
                   {luminance(targets[1][0], targets[1][1], targets[1][2])}};
    if (targets.size() < 2 || targets[0].size() < size_t(ch) || targets[1].size() < size_t(ch))
        return {};

    const nested_list a = ch == 1 ? luminance_levels(actual, size_t(g)) : actual;
    const nested_list r = ch == 1 ? luminance_levels(levels.refer, size_t(g)) : levels.refer;
    if (a.size() < size_t(ch) || r.size() < size_t(ch)) return {};
    std::vector<tone_curve> stage2(static_cast<size_t>(ch));
    for (int c = 0; c < ch; ++c) {
        if (a[c].size() < size_t(g) || r[c].size() < size_t(g)) return {};
        // Maps the level that was read to the reference level. With fewer than two gray stripes,
        // or readings that go down, this stays the identity.
        stage2[c] = curve_from_points(std::vector<float>(a[c].begin(), a[c].begin() + g),
                                      std::vector<float>(r[c].begin(), r[c].begin() + g));
    }

    std::vector<uint8_t> rows(count * 256);
    for (size_t i = 0; i < count; ++i) {
        const size_t c = i % size_t(ch);
        uint8_t* row = rows.data() + i * 256;
        curve_from_points({p[0][i], p[1][i]}, {targets[0][c], targets[1][c]}, row);
        // The output of the column curve is the index into the channel curve, so both corrections
        // later cost a single lookup per byte.
        for (int v = 0; v < 256; ++v) row[v] = stage2[c][row[v]];
    }
    return layout_table_blocks(std::move(rows), count,
                               table_block_width(levels.block_width, count));
}

void apply_column_tables(cv::Mat& image, const cv::Mat& table) {
    if (image.empty() || table.empty() || image.depth() != CV_8U) return;
    const int h = table.channels();
    // Only whole blocks that the table also covers; bytes to the right stay as they are.
    // apply_column_luts would turn down a row that is no multiple of h.
    const int whole = std::min(image.cols * image.channels() / h, table.rows) * h;
    if (whole == 0) return;
    cv::Mat bytes(image.rows, whole, CV_8UC1, image.data, image.step);
    apply_column_luts(bytes, table);
}

bool balance_reference_levels(correction_levels& levels, const std::array<float, 3>& t) {
    // Equal targets, such as 0, 0, 0, mean no balancing and count as success.
    if ((t[0] == t[1] && t[1] == t[2]) || levels.channels != 3 || levels.refer.size() < 3)
        return true;
    const int g = count_gray_levels(levels.refer);
    const float m = (t[0] + t[1] + t[2]) / 3.0f;
    for (size_t c = 0; c < 3; ++c) {
        // Catches zero and NaN before the division. Channels scaled before this point stay scaled,
        // which finished_table allows for by working on its own copy.
        if (!(t[c] != 0.0f)) return false;
        std::array<float, 256> scaled;
        for (int i = 0; i < 256; ++i) scaled[size_t(i)] = float(i) * m / t[c];
        // The level picks its entry by rounding; levels outside 0..255 take the end entries.
        for (size_t i = 0; i < size_t(g) && i < levels.refer[c].size(); ++i)
            levels.refer[c][i] =
                scaled[size_t(std::clamp(trunc_int(levels.refer[c][i] + 0.5f), 0, 255))];
    }
    return true;
}

cv::Mat finished_table(correction_levels levels, const curve_points& points,
                       const std::array<float, 3>& t) {
    if (!balance_reference_levels(levels, t)) return {};
    const cv::Mat front = build_side_table(levels, 0);
    const cv::Mat back = build_side_table(levels, 1);
    // vconcat needs equal types, and the type carries the block width as its channel count.
    if (front.empty() || back.empty() || front.type() != back.type()) return {};
    cv::Mat table;
    cv::vconcat(front, back, table);
    tone_curve value = points.value_points.size() >= 2
                           ? curve_from_points(points.value_points[0], points.value_points[1])
                           : curve_from_points({}, {});
    uint8_t* bytes = table.data;
    const size_t total = table.total() * table.elemSize();
    // Remapping the table's entries instead of the image adds the value curve without another
    // lookup per pixel.
    for (size_t i = 0; i < total; ++i) bytes[i] = value[bytes[i]];
    return table;
}

cv::Mat finished_table_from_bytes(const uint8_t* data, size_t size,
                                  const std::array<float, 3>& targets) {
    correction_levels levels;
    curve_points points;
    if (!decode_level_file(data, size, levels, points)) return {};
    return finished_table(std::move(levels), points, targets);
}

std::vector<cv::Mat> loadLutData(const std::string& path, int, float t0, float t1, float t2) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    cv::Mat table = finished_table_from_bytes(bytes.data(), bytes.size(), {t0, t1, t2});
    if (table.empty()) return {};
    return {table};
}

}  // namespace qarn
