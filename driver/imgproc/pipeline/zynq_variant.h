// The column lookup tables of the ZYNQ variant: one 256-entry table per sensor column, made
// from a dark and a bright reference level, and the block transpose the device's table layout
// asks for.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace qarn {

// One table row: entries below `dark` take `low` (index below 127) or `high`; entry dark + j
// rises from `low` with the gamma curve towards `high` at `bright`, less the offset.
std::vector<uint8_t> gamma_lut_row(int dark, int bright, int low, int high, double gamma,
                                   int offset);

// The polynomial through the points (the first at x = 0), highest power first, the first
// point's y last; empty when the points do not fix one.
std::vector<double> fit_polynomial(const std::vector<double>& xs, const std::vector<double>& ys);
// A 256-entry table through the control points, linear between them and past the last one;
// the identity when the lists differ in length or the x values fall somewhere.
std::vector<uint8_t> piecewise_linear_lut(const std::vector<int>& xs, const std::vector<int>& ys);
// The tone curves of the correction tables: the cubic through (0, 0), (50, 0), (205, 230),
// (255, 255), and the piecewise curve of the target method.
std::vector<uint8_t> zynq_cubic_tone_table();
std::vector<uint8_t> zynq_piecewise_tone_table();
// The first level whose value in the channel's table (0 red, 1 green, 2 blue) lies within 1 of
// `target`; 0 when none does.
int zynq_target_level(int target, int channel);

// Transposes each band of `block` rows of a (rows x 256) one-byte table in place to
// (256 x block); false, and the table unchanged, when the rows are not a multiple of `block`.
bool transpose_lut_blocks(std::vector<uint8_t>& table, size_t rows, size_t block);

// Applies row i of `table` (256 entries of the table's channels) to element column i of
// `image` in place; nothing when the table is empty or does not fit the image.
void apply_column_luts(cv::Mat& image, const cv::Mat& table);

// The block height of the product's correction tables: 408 for T96, 432 for the others.
constexpr size_t zynq_lut_block(bool t96) { return t96 ? 408 : 432; }

}  // namespace qarn
