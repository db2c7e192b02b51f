// A synthetic flat-field correction chart as one side of a simulated scanner sees it: a white
// sheet of full-width horizontal stripes of known levels on the darker scanner background, seen
// through a sensor whose columns differ in gain and offset.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qarn::usbsim::pages {

struct stripe_chart_options {
    int width = 1224;  // sensor columns of one side
    bool colour = true;
    // The stripes' levels (B, G, R), top to bottom.
    std::vector<cv::Scalar> levels;
    // Stripes lie close together: the gap between two is narrower than a stripe.
    int stripe_height = 40;
    int stripe_gap = 16;       // white sheet between two stripes
    int sheet_margin = 60;     // white sheet above the first and below the last stripe
    int background_rows = 40;  // scanner background above and below the sheet
    double paper = 250;
    double background = 30;
    // Sensor response of column x: gain(x) * level + offset(x), with the gain between
    // 1 - gain_spread and 1 + gain_spread and the offset between -offset_spread and
    // +offset_spread, varying smoothly across the sensor.
    double gain_spread = 0.08;
    double offset_spread = 4;
    double phase = 0;  // shifts the column pattern (the back side's sensor differs)
};

// The chart's default stripes: ten gray levels (stripes 1 and 9 the anchors), then a blue, a
// green and a red one.
std::vector<cv::Scalar> default_chart_levels();
// The gain and offset of column x.
double chart_column_gain(const stripe_chart_options& options, int x);
double chart_column_offset(const stripe_chart_options& options, int x);
// The chart as the sensor reads it (8-bit, three channels B, G, R or one gray channel).
cv::Mat make_stripe_chart(const stripe_chart_options& options);
// A device's correction: `table` is the 8-bit table image the driver computes for both sides
// (256 columns; per side the column-channels of one row in blocks of 408, or 432 when 408 does
// not divide them; within a block byte v x h + c is column-channel c's output for input v).
// Side `side` (0 front, 1 back) goes through its half; bytes of a row beyond its blocks stay.
void apply_correction_table(cv::Mat& image, const cv::Mat& table, int side);
// The rows of stripe i (0 from the top) in the chart image.
cv::Rect chart_stripe_rows(const stripe_chart_options& options, int i);

}  // namespace qarn::usbsim::pages
