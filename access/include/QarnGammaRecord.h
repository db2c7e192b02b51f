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
// One form for every reader of the record: the access layer's own tone-curve dialog and the
// settings library's tool, header-only so that neither links the other.
//
// The record reaches us from the device and from scheme files, so reading it checks every key
// point list: a curve whose stored list is not a valid one (2 to 4 points, ends enclosing the
// interior points, no two with the same x) comes back as the reset line (0, 0), (255, 255).
#ifndef QARN_GAMMA_RECORD_H
#define QARN_GAMMA_RECORD_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qarn::gamma_record {

inline constexpr std::size_t custom_gamma_record_size = 1312;
using custom_gamma_record = std::array<unsigned char, custom_gamma_record_size>;

// The curves in the record's order.
enum class gamma_curve { grey = 0, composite, red, green, blue };
inline constexpr int gamma_curve_count = 5;

struct key_point {
    int x = 0;
    int y = 0;
    bool operator==(const key_point& o) const { return x == o.x && y == o.y; }
};
// Entry 0 is the left end, entry 1 the right end, entries 2 and 3 interior points.
using key_points = std::vector<key_point>;

// (0, 0), (255, 255): the identity line.
inline key_points reset_key_points();
// 2 to 4 points with x and y in 0..255, x of entry 0 < x of every interior point < x of entry 1,
// no two points with the same x.
inline bool valid_key_points(const key_points& points);

// All counts 0, identity tables, flags 0.
inline custom_gamma_record identity_gamma_record();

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
inline gamma_curves read_gamma_record(const custom_gamma_record& record);
// The same for bytes from outside: false, with every curve reset, when size is not 1312.
inline bool read_gamma_record(const unsigned char* data, std::size_t size, gamma_curves& out);

// Stores a curve's count, x values and 256-entry table. At most 4 points are stored.
inline void write_gamma_curve(custom_gamma_record& record, gamma_curve curve,
                              const key_points& points, const unsigned char* table);
// flags = (channel << 12) | (preset << 8) | (old flags & 0xFF); preset and channel 0..15.
inline void write_gamma_selection(custom_gamma_record& record, int preset, int channel);

// Where a curve's table starts in the record.
inline std::size_t gamma_table_offset(gamma_curve curve);

// --- Definitions -------------------------------------------------------------------------------

namespace detail {

inline constexpr std::size_t count_offset = 4;
inline constexpr std::size_t x_offset = 12;
inline constexpr std::size_t table_offset = 32;
inline constexpr std::size_t max_points = 4;
inline constexpr std::size_t table_size = 256;

inline std::size_t index(gamma_curve curve) { return static_cast<std::size_t>(curve); }

inline std::uint32_t read_flags(const custom_gamma_record& record) {
    return std::uint32_t(record[0]) | std::uint32_t(record[1]) << 8 |
           std::uint32_t(record[2]) << 16 | std::uint32_t(record[3]) << 24;
}

}  // namespace detail

inline key_points reset_key_points() { return {{0, 0}, {255, 255}}; }

inline bool valid_key_points(const key_points& points) {
    if (points.size() < 2 || points.size() > detail::max_points) return false;
    for (const key_point& p : points)
        if (p.x < 0 || p.x > 255 || p.y < 0 || p.y > 255) return false;
    const int left = points[0].x;
    const int right = points[1].x;
    if (left >= right) return false;
    for (std::size_t i = 2; i < points.size(); ++i) {
        if (points[i].x <= left || points[i].x >= right) return false;
        for (std::size_t j = 2; j < i; ++j)
            if (points[j].x == points[i].x) return false;
    }
    return true;
}

inline std::size_t gamma_table_offset(gamma_curve curve) {
    return detail::table_offset + detail::index(curve) * detail::table_size;
}

inline custom_gamma_record identity_gamma_record() {
    custom_gamma_record record{};
    for (int c = 0; c < gamma_curve_count; ++c)
        for (std::size_t i = 0; i < detail::table_size; ++i)
            record[gamma_table_offset(gamma_curve(c)) + i] = static_cast<unsigned char>(i);
    return record;
}

inline gamma_curves read_gamma_record(const custom_gamma_record& record) {
    gamma_curves out;
    out.flags = detail::read_flags(record);
    out.preset = int(out.flags >> 8 & 0xF);
    out.channel = int(out.flags >> 12 & 0xF);
    for (int c = 0; c < gamma_curve_count; ++c) {
        const gamma_curve curve = gamma_curve(c);
        const std::size_t count = record[detail::count_offset + detail::index(curve)];
        const unsigned char* xs =
            record.data() + detail::x_offset + detail::index(curve) * detail::max_points;
        const unsigned char* table = record.data() + gamma_table_offset(curve);
        key_points points;
        for (std::size_t i = 0; i < count && i < detail::max_points; ++i)
            points.push_back({xs[i], table[xs[i]]});
        if (count == 0) {
            out.points[c] = reset_key_points();
            out.source[c] = curve_source::none;
        } else if (count > detail::max_points || !valid_key_points(points)) {
            out.points[c] = reset_key_points();
            out.source[c] = curve_source::invalid;
        } else {
            out.points[c] = points;
            out.source[c] = curve_source::stored;
        }
    }
    return out;
}

inline bool read_gamma_record(const unsigned char* data, std::size_t size, gamma_curves& out) {
    if (!data || size != custom_gamma_record_size) {
        out = read_gamma_record(identity_gamma_record());
        return false;
    }
    custom_gamma_record record;
    std::memcpy(record.data(), data, record.size());
    out = read_gamma_record(record);
    return true;
}

inline void write_gamma_curve(custom_gamma_record& record, gamma_curve curve,
                              const key_points& points, const unsigned char* table) {
    const std::size_t count = std::min(points.size(), detail::max_points);
    record[detail::count_offset + detail::index(curve)] = static_cast<unsigned char>(count);
    unsigned char* xs =
        record.data() + detail::x_offset + detail::index(curve) * detail::max_points;
    for (std::size_t i = 0; i < detail::max_points; ++i)
        xs[i] = i < count ? static_cast<unsigned char>(std::clamp(points[i].x, 0, 255)) : 0;
    std::memcpy(record.data() + gamma_table_offset(curve), table, detail::table_size);
}

inline void write_gamma_selection(custom_gamma_record& record, int preset, int channel) {
    const std::uint32_t flags = std::uint32_t(channel & 0xF) << 12 |
                                std::uint32_t(preset & 0xF) << 8 |
                                (detail::read_flags(record) & 0xFF);
    for (int i = 0; i < 4; ++i)
        record[std::size_t(i)] = static_cast<unsigned char>(flags >> (8 * i));
}

}  // namespace qarn::gamma_record

#endif  // QARN_GAMMA_RECORD_H
