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

// Transposes each band of `block` rows of a (rows x 256) one-byte table in place to
// (256 x block); false, and the table unchanged, when the rows are not a multiple of `block`.
bool transpose_lut_blocks(std::vector<uint8_t>& table, size_t rows, size_t block);

// Applies row i of `table` (256 entries of the table's channels) to element column i of
// `image` in place; nothing when the table is empty or does not fit the image.
void apply_column_luts(cv::Mat& image, const cv::Mat& table);

// The block height of the product's correction tables: 408 for T96, 432 for the others.
constexpr size_t zynq_lut_block(bool t96) { return t96 ? 408 : 432; }

}  // namespace qarn
