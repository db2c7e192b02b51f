// The two records of flat-field correction (the correction levels of a device and the points of
// its final tone curve), their text sections in config.ini and the binary level file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace qarn {

using nested_list = std::vector<std::vector<float>>;

struct correction_levels {
    nested_list front_points;  // two lists: values at the first and second anchor, per byte
    nested_list back_points;
    nested_list gray_targets;  // two lists: the anchors' targets per channel (B, G, R)
    nested_list front_actual;  // per channel: the level read on each stripe, top to bottom
    nested_list back_actual;
    nested_list refer;  // per channel: the reference level of each stripe
    int32_t channels = 0;
    int32_t block_width = 0;  // column-channels per table block; 0 or less: chosen by size
};

struct curve_points {
    nested_list hue_points;  // x list, y list
    nested_list saturation_points;
    nested_list value_points;  // applied to the finished table
};

// Reads section `section` of the text file into the records. False only when the file cannot
// be opened; a value that is no number throws std::invalid_argument or std::out_of_range.
bool read_level_tables(const std::string& path, correction_levels& levels, curve_points& points,
                       const std::string& section);

// One nested list: N, M (the first inner list's length) and every value, little-endian.
void write_nested_list(const nested_list& list, std::ostream& out);
// The level file's bytes (fields in file order).
std::vector<uint8_t> encode_level_file(const correction_levels& levels, const curve_points& points);
// Writes the level file; false when it could not be written whole.
bool save_level_file(const std::string& path, const correction_levels& levels,
                     const curve_points& points);
// Parses a level file held in memory; false, with the records unspecified, when the bytes end
// early or a count does not fit the bytes that follow it.
bool decode_level_file(const uint8_t* data, size_t size, correction_levels& levels,
                       curve_points& points);

}  // namespace qarn
