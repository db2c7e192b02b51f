#include "devsim_pages/stripe_chart.h"

#include <algorithm>
#include <cmath>

namespace qarn::usbsim::pages {

namespace {

uint8_t sensor_value(double level, double gain, double offset) {
    return uint8_t(std::clamp(std::lround(level * gain + offset), 0L, 255L));
}

}  // namespace

std::vector<cv::Scalar> default_chart_levels() {
    std::vector<cv::Scalar> levels;
    for (int i = 0; i < 10; ++i) {
        const double v = 20 + i * 20;
        levels.emplace_back(v, v, v);
    }
    levels.emplace_back(170, 90, 60);
    levels.emplace_back(70, 160, 80);
    levels.emplace_back(60, 80, 170);
    return levels;
}

double chart_column_gain(const stripe_chart_options& o, int x) {
    const double t = 2 * M_PI * x / std::max(o.width, 1);
    return 1 + o.gain_spread * std::sin(3 * t + o.phase);
}

double chart_column_offset(const stripe_chart_options& o, int x) {
    const double t = 2 * M_PI * x / std::max(o.width, 1);
    return o.offset_spread * std::cos(5 * t + o.phase);
}

cv::Rect chart_stripe_rows(const stripe_chart_options& o, int i) {
    const int top = o.background_rows + o.sheet_margin + i * (o.stripe_height + o.stripe_gap);
    return cv::Rect(0, top, o.width, o.stripe_height);
}

void apply_correction_table(cv::Mat& image, const cv::Mat& table, int side) {
    if (image.empty() || image.depth() != CV_8U || table.type() != CV_8UC1 || table.cols != 256 ||
        !table.isContinuous())
        return;
    const size_t count = size_t(table.rows) / 2;
    const size_t h = count % 408 == 0 ? 408 : 432;
    const size_t blocks = count / h;
    const size_t row_bytes = size_t(image.cols) * size_t(image.channels());
    if (blocks == 0) return;
    const uint8_t* half = table.data + size_t(side) * blocks * 256 * h;
    const size_t corrected = std::min(row_bytes, blocks * h);
    for (int y = 0; y < image.rows; ++y) {
        uint8_t* row = image.ptr<uint8_t>(y);
        for (size_t p = 0; p < corrected; ++p) {
            const uint8_t* block = half + (p / h) * 256 * h;
            row[p] = block[size_t(row[p]) * h + p % h];
        }
    }
}

cv::Mat make_stripe_chart(const stripe_chart_options& o) {
    const int n = int(o.levels.size());
    const int sheet_rows =
        2 * o.sheet_margin + n * o.stripe_height + std::max(n - 1, 0) * o.stripe_gap;
    const int rows = 2 * o.background_rows + sheet_rows;
    const int ch = o.colour ? 3 : 1;
    // The level every row shows before the sensor: background, sheet or a stripe.
    std::vector<cv::Scalar> row_level(size_t(rows), cv::Scalar::all(o.background));
    for (int y = o.background_rows; y < o.background_rows + sheet_rows; ++y)
        row_level[size_t(y)] = cv::Scalar::all(o.paper);
    for (int i = 0; i < n; ++i) {
        const cv::Rect r = chart_stripe_rows(o, i);
        for (int y = r.y; y < r.y + r.height; ++y) row_level[size_t(y)] = o.levels[size_t(i)];
    }
    cv::Mat image(rows, o.width, CV_8UC(ch));
    for (int y = 0; y < rows; ++y) {
        const cv::Scalar& s = row_level[size_t(y)];
        const double gray = 0.114 * s[0] + 0.587 * s[1] + 0.299 * s[2];
        uint8_t* row = image.ptr<uint8_t>(y);
        for (int x = 0; x < o.width; ++x) {
            const double g = chart_column_gain(o, x), off = chart_column_offset(o, x);
            if (ch == 1) {
                row[x] = sensor_value(gray, g, off);
            } else {
                for (int c = 0; c < 3; ++c) row[x * 3 + c] = sensor_value(s[c], g, off);
            }
        }
    }
    return image;
}

}  // namespace qarn::usbsim::pages
