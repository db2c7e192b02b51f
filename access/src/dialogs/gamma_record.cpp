/*
 * Converts between the flat byte record of the custom tone curves and a form with key points per
 * curve. The record keeps only the x of each key point; the y is looked up in the curve's 256-byte
 * table, so that table has to pass through the points for them to read back unchanged. Reading
 * replaces absent or unusable points by the straight line's two ends and notes which case it was.
 */
#include "dialogs/gamma_record.h"

#include <algorithm>
#include <cstring>

namespace qarn::sane::dialogs {

namespace {

// Flags fill bytes 0 to 3, then come one count byte per curve, four x bytes per curve and the
// tables. The curve with index 1 has its count at 5, its x values at 16 to 19 and its table at
// 288.
constexpr std::size_t count_offset = 4;
constexpr std::size_t x_offset = 12;
constexpr std::size_t table_offset = 32;
constexpr std::size_t max_points = 4;
constexpr std::size_t table_size = 256;

std::size_t index(gamma_curve curve) { return static_cast<std::size_t>(curve); }

std::uint32_t read_flags(const custom_gamma_record& record) {
    return std::uint32_t(record[0]) | std::uint32_t(record[1]) << 8 |
           std::uint32_t(record[2]) << 16 | std::uint32_t(record[3]) << 24;
}

}  // namespace

key_points reset_key_points() { return {{0, 0}, {255, 255}}; }

bool valid_key_points(const key_points& points) {
    if (points.size() < 2 || points.size() > max_points) return false;
    for (const key_point& p : points)
        if (p.x < 0 || p.x > 255 || p.y < 0 || p.y > 255) return false;
    // The first two points are the ends and inner points follow in free order: x values 0, 255,
    // 128 pass, but 0, 128, 255 fail, since 255 is not left of 128.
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

std::size_t gamma_table_offset(gamma_curve curve) {
    return table_offset + index(curve) * table_size;
}

// The counts stay zero, so every curve of this record reads back with the source none.
custom_gamma_record identity_gamma_record() {
    custom_gamma_record record{};
    for (int c = 0; c < gamma_curve_count; ++c)
        for (std::size_t i = 0; i < table_size; ++i)
            record[gamma_table_offset(gamma_curve(c)) + i] = static_cast<unsigned char>(i);
    return record;
}

gamma_curves read_gamma_record(const custom_gamma_record& record) {
    gamma_curves out;
    out.flags = read_flags(record);
    out.preset = int(out.flags >> 8 & 0xF);
    out.channel = int(out.flags >> 12 & 0xF);
    for (int c = 0; c < gamma_curve_count; ++c) {
        const gamma_curve curve = gamma_curve(c);
        const std::size_t count = record[count_offset + index(curve)];
        const unsigned char* xs = record.data() + x_offset + index(curve) * max_points;
        const unsigned char* table = record.data() + gamma_table_offset(curve);
        key_points points;
        // An x is a single byte, so it cannot index past the 256 entries of the table.
        for (std::size_t i = 0; i < count && i < max_points; ++i)
            points.push_back({xs[i], table[xs[i]]});
        if (count == 0) {
            out.points[c] = reset_key_points();
            // A count of 0 means no points were stored; a count of 1 or 5 is invalid instead.
            out.source[c] = curve_source::none;
        } else if (count > max_points || !valid_key_points(points)) {
            out.points[c] = reset_key_points();
            out.source[c] = curve_source::invalid;
        } else {
            out.points[c] = points;
            out.source[c] = curve_source::stored;
        }
    }
    return out;
}

bool read_gamma_record(const unsigned char* data, std::size_t size, gamma_curves& out) {
    if (!data || size != custom_gamma_record_size) {
        out = read_gamma_record(identity_gamma_record());
        return false;
    }
    custom_gamma_record record;
    std::memcpy(record.data(), data, record.size());
    out = read_gamma_record(record);
    return true;
}

void write_gamma_curve(custom_gamma_record& record, gamma_curve curve, const key_points& points,
                       const unsigned char* table) {
    const std::size_t count = std::min(points.size(), max_points);
    record[count_offset + index(curve)] = static_cast<unsigned char>(count);
    unsigned char* xs = record.data() + x_offset + index(curve) * max_points;
    // Unused slots are zeroed so that no x of a longer, earlier curve stays behind; an x of 300 is
    // stored as 255.
    for (std::size_t i = 0; i < max_points; ++i)
        xs[i] = i < count ? static_cast<unsigned char>(std::clamp(points[i].x, 0, 255)) : 0;
    std::memcpy(record.data() + gamma_table_offset(curve), table, table_size);
}

void write_gamma_selection(custom_gamma_record& record, int preset, int channel) {
    // The low flag byte is kept. Preset 3 with channel 2 gives 0x2300 above it, so byte 1 becomes
    // 0x23.
    const std::uint32_t flags = std::uint32_t(channel & 0xF) << 12 |
                                std::uint32_t(preset & 0xF) << 8 | (read_flags(record) & 0xFF);
    for (int i = 0; i < 4; ++i)
        record[std::size_t(i)] = static_cast<unsigned char>(flags >> (8 * i));
}

}  // namespace qarn::sane::dialogs
