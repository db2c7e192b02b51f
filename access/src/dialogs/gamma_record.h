// custom_gamma_record: the device's custom tone curve (fixed option "custom-gamma"), 1312
// bytes, little-endian:
//   0   flags word: bits 0..7 kept as they are, 8..11 preset index, 12..15 channel index
//   4   five key-point counts (grey, composite, red, green, blue), one byte each, 0..4
//   9   3 bytes reserved
//   12  five times 4 bytes: the x of each curve's key points, in key-point order
//   32  five 256-byte tables (grey, composite, red, green, blue)
// Only the x of a key point is stored; its y is the curve's table value at that x. All counts 0
// with identity tables is "no custom curve".
//
// The settings library keeps the same record and rules; this layer may not use that library, so it
// has this copy of its own.
//
// The record reaches us from the device and from scheme files, so reading it checks every key
// point list: a curve whose stored list is not a valid one (2 to 4 points, ends enclosing the
// interior points, no two with the same x) comes back as the reset line (0, 0), (255, 255).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qarn::sane::dialogs {

constexpr std::size_t custom_gamma_record_size = 1312;
using custom_gamma_record = std::array<unsigned char, custom_gamma_record_size>;

// The curves in the record's order.
enum class gamma_curve { grey = 0, composite, red, green, blue };
constexpr int gamma_curve_count = 5;

struct key_point {
    int x = 0;
    int y = 0;
    bool operator==(const key_point& o) const { return x == o.x && y == o.y; }
};
// Entry 0 is the left end, entry 1 the right end, entries 2 and 3 interior points.
using key_points = std::vector<key_point>;

// (0, 0), (255, 255): the identity line.
key_points reset_key_points();
// 2 to 4 points with x and y in 0..255, x of entry 0 < x of every interior point < x of entry 1,
// no two points with the same x.
bool valid_key_points(const key_points& points);

// All counts 0, identity tables, flags 0.
custom_gamma_record identity_gamma_record();

// How a curve's key points were read.
enum class curve_source {
    stored,   // the record's own list
    none,     // count 0: no custom curve, the reset line
    invalid,  // a list that is not valid, replaced by the reset line
};

struct gamma_curves {
    std::uint32_t flags = 0;
    int preset = 0;   // bits 8..11
    int channel = 0;  // bits 12..15
    // By gamma_curve; each a valid list.
    std::array<key_points, gamma_curve_count> points;
    std::array<curve_source, gamma_curve_count> source{};
};

// Reads the record's selection and key points (y from each curve's table).
gamma_curves read_gamma_record(const custom_gamma_record& record);
// The same for bytes from outside: false, with every curve reset, when size is not 1312.
bool read_gamma_record(const unsigned char* data, std::size_t size, gamma_curves& out);

// Stores a curve's count, x values and 256-entry table. At most 4 points are stored.
void write_gamma_curve(custom_gamma_record& record, gamma_curve curve, const key_points& points,
                       const unsigned char* table);
// flags = (channel << 12) | (preset << 8) | (old flags & 0xFF); preset and channel 0..15.
void write_gamma_selection(custom_gamma_record& record, int preset, int channel);

// Where a curve's table starts in the record.
std::size_t gamma_table_offset(gamma_curve curve);

}  // namespace qarn::sane::dialogs
