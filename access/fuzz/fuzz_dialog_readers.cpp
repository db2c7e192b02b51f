// Reads arbitrary bytes as the tone-curve dialog does what comes from outside: the first 1312 as
// the device's custom-gamma record (from the device or a scheme file), whose curves the dialog
// fits and draws; the rest as the user's edits on them (picks, drags, presets, channel switches).
// Every level drawn stays in 0..255 between the ends' levels, the key points stay ordered, and
// what goes back to the device reads back as the curves that were edited.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QarnGammaRecord.h"
#include "dialogs/tone_curve.h"

using namespace qarn::gamma_record;
using namespace qarn::sane::dialogs;

namespace {

void check_channel(const tone_channel& ch) {
    if (ch.points.size() < 2 || ch.points.size() > std::size_t(tone_max_points)) std::abort();
    const int left = ch.points[0].x, right = ch.points[1].x;
    if (left >= right) std::abort();
    for (std::size_t i = 2; i < ch.points.size(); ++i) {
        if (ch.points[i].x <= left || ch.points[i].x >= right) std::abort();
        if (i > 2 && ch.points[i].x <= ch.points[i - 1].x) std::abort();
    }
    const int lo = std::min(ch.points[0].y, ch.points[1].y);
    const int hi = std::max(ch.points[0].y, ch.points[1].y);
    for (int x = 0; x < 256; ++x) {
        const int v = tone_curve_value(ch, x);
        if (v < 0 || v > 255 || v < lo || v > hi) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < custom_gamma_record_size) return 0;
    gamma_curves read;
    if (!read_gamma_record(data, custom_gamma_record_size, read)) std::abort();

    // The dialog's load: each record curve, interior points by x, fitted.
    tone_curves curves;
    for (int c = 0; c < tone_channel_count; ++c) {
        tone_channel& ch = curves.channels[std::size_t(c)];
        key_points points = read.points[std::size_t(c == tone_composite ? 1 : c + 1)];
        std::sort(points.begin() + 2, points.end(),
                  [](const key_point& a, const key_point& b) { return a.x < b.x; });
        ch.points.clear();
        for (const key_point& p : points) ch.points.push_back({p.x, p.y});
        ch.coefficients = fit_tone_curve(ch);
        check_channel(ch);
    }

    // The user's edits, three bytes each.
    for (std::size_t i = custom_gamma_record_size; i + 3 <= size; i += 3) {
        const int op = data[i] % 6, a = data[i + 1], b = data[i + 2];
        tone_channel& ch = curves.active();
        switch (op) {
            case 0:
                pick_tone_point(ch, a);
                break;
            case 1:
                move_selected_point(ch, a, b);
                break;
            case 2:
                release_tone_point(ch);
                break;
            case 3:
                curves.apply_preset(a % (tone_preset_count + 1));
                break;
            case 4:
                curves.select_channel(a % (tone_channel_count + 1));
                break;
            default:
                reset_tone_channel(ch, ch.colour);
                break;
        }
        for (const tone_channel& each : curves.channels) check_channel(each);
    }

    // Back to the device, as OK stores it: a curve the record can hold reads back the same.
    custom_gamma_record record = identity_gamma_record();
    std::array<key_points, tone_channel_count> stored;
    for (int c = 0; c < tone_channel_count; ++c) {
        const tone_channel& ch = curves.channels[std::size_t(c)];
        unsigned char table[256];
        for (int x = 0; x < 256; ++x)
            table[x] = static_cast<unsigned char>(tone_curve_value(ch, x));
        key_points points;
        for (const tone_point& p : ch.points) points.push_back({p.x, p.y});
        if (!valid_key_points(points)) points.clear();
        // The end points' levels are the table's there, so a stored y is what reads back.
        for (key_point& p : points) p.y = table[p.x];
        if (!valid_key_points(points)) points.clear();
        write_gamma_curve(record, gamma_curve(c == tone_composite ? 1 : c + 1), points, table);
        stored[std::size_t(c)] = points;
    }
    const gamma_curves back = read_gamma_record(record);
    for (int c = 0; c < tone_channel_count; ++c) {
        const key_points& want = stored[std::size_t(c)];
        const std::size_t at = std::size_t(c == tone_composite ? 1 : c + 1);
        if (want.empty() ? back.source[at] != curve_source::none : back.points[at] != want)
            std::abort();
    }
    return 0;
}
