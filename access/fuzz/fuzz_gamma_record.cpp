// Reads arbitrary bytes as the custom tone-curve record (as they come from a device or a scheme
// file; the access layer's dialog and the settings library's tool share its one reader): every
// curve read must be a valid key point list, and writing a stored curve back must give the same
// curve.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QarnGammaRecord.h"

using namespace qarn::gamma_record;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gamma_curves curves;
    const bool read = read_gamma_record(data, size, curves);
    if (read != (size == custom_gamma_record_size)) std::abort();
    for (int c = 0; c < gamma_curve_count; ++c)
        if (!valid_key_points(curves.points[std::size_t(c)])) std::abort();
    if (curves.preset < 0 || curves.preset > 15 || curves.channel < 0 || curves.channel > 15)
        std::abort();
    if (!read) return 0;

    custom_gamma_record record;
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = data[i];
    const custom_gamma_record original = record;
    for (int c = 0; c < gamma_curve_count; ++c) {
        const gamma_curve curve = gamma_curve(c);
        if (curves.source[std::size_t(c)] != curve_source::stored) continue;
        write_gamma_curve(record, curve, curves.points[std::size_t(c)],
                          original.data() + gamma_table_offset(curve));
    }
    write_gamma_selection(record, curves.preset, curves.channel);
    const gamma_curves again = read_gamma_record(record);
    if (again.points != curves.points || again.preset != curves.preset ||
        again.channel != curves.channel || (again.flags & 0xFF) != (curves.flags & 0xFF))
        std::abort();
    return 0;
}
