// Correction tables of flat-field correction: one 256-entry tone curve per column-channel of
// the sensor, front and back, laid out in blocks of 408 or 432 column-channels (for input v the
// block's outputs follow each other), as the devices take them.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "imgproc/pipeline/correction_levels.h"

namespace qarn {

using tone_curve = std::array<uint8_t, 256>;

// The curve through the points (x[i], y[i]); the identity when the lists differ in length,
// hold fewer than two points or x decreases.
void curve_from_points(const std::vector<float>& x, const std::vector<float>& y, uint8_t* out);
tone_curve curve_from_points(const std::vector<float>& x, const std::vector<float>& y);

// The number of leading stripes whose B, G and R levels lie within `tolerance` of each other.
int count_gray_levels(const nested_list& channels, int tolerance = 40);
// One list of the first n luminance values of the B, G, R lists; a copy with fewer than three.
nested_list luminance_levels(const nested_list& channels, size_t n);

// The block width of a table of `count` column-channels: `configured` when positive, else 408
// when it divides the count, else 432.
int table_block_width(int configured, size_t count);
// Rows of 256 entries (one per column-channel) in block layout: count / h rows of 256 pixels
// with h channels; a partial last block is dropped. Empty when no whole block fits or h is not
// a channel count the image library allows.
cv::Mat layout_table_blocks(std::vector<uint8_t> rows, size_t count, int h);

// The side table of side 0 (front) or 1 (back); empty when the levels do not fit together.
cv::Mat build_side_table(const correction_levels& levels, int side);
// Every column-channel of `image` through its own curve of `table` (h channels); the bytes of a
// row beyond the last whole group of h, or beyond the table's column-channels, stay as they are.
void apply_column_tables(cv::Mat& image, const cv::Mat& table);

// White balance of the leading gray reference levels towards the targets B, G, R (nothing when
// the targets are all equal or the record is not a colour one); false when a target is 0.
bool balance_reference_levels(correction_levels& levels, const std::array<float, 3>& targets);

// The finished table of the level file: front blocks above back blocks, through the value
// curve. `targets` are the white-balance levels B, G, R (all equal: no balance). Empty on
// failure.
cv::Mat finished_table(correction_levels levels, const curve_points& points,
                       const std::array<float, 3>& targets);
cv::Mat finished_table_from_bytes(const uint8_t* data, size_t size,
                                  const std::array<float, 3>& targets);
// The level file's finished table as the only element; empty when the file cannot be read or
// does not hold a consistent level record.
std::vector<cv::Mat> loadLutData(const std::string& path, int mode, float t0, float t1, float t2);

}  // namespace qarn
