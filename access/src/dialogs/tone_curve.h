// The tone curves of the tone-curve dialog, without windows: each maps an input level 0..255 to
// an output level 0..255 through the polynomial that passes exactly through its control points
// (two end points and up to four interior points), with point picking and dragging, the channel
// switch rule and the five presets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qarn::sane::dialogs {

struct tone_point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

inline constexpr int tone_max_points = 6;

struct tone_channel {
    // 0 the left end point, 1 the right end point, then the interior points by increasing x.
    std::vector<tone_point> points;
    // One per point, the highest power first.
    std::vector<double> coefficients;
    std::int32_t selected = -1;
    std::int32_t left = 0;
    std::int32_t right = 1;
    std::uint32_t colour = 0;  // 0x00BBGGRR
};

// (0, 0) and (255, 255), nothing selected, the colour kept.
void reset_tone_channel(tone_channel& channel, std::uint32_t colour);
std::vector<double> fit_tone_curve(const tone_channel& channel);
// Gaussian elimination with partial pivoting on n rows of n + 1 columns, in place; the n
// solutions in row order.
std::vector<double> solve_linear_system(std::vector<std::vector<double>>& matrix, int n);
// The output level at x, clamped to 0..255 and to the end points' levels.
int tone_curve_value(const tone_channel& channel, int x);
// Selects the interior point at x, inserting one on the curve when there is room; -1 when x
// is not strictly between the end points or six points leave no room.
int pick_tone_point(tone_channel& channel, int x);
// Moves the selected point, keeping it one level inside its neighbours.
void move_selected_point(tone_channel& channel, int x, int y);
void release_tone_point(tone_channel& channel);

enum tone_channel_index { tone_composite = 0, tone_red, tone_green, tone_blue };
inline constexpr int tone_channel_count = 4;
inline constexpr int tone_preset_count = 5;
// Pen colours (0x00BBGGRR).
inline constexpr std::uint32_t tone_colours[tone_channel_count] = {0xFFFFFF, 0x0000FF, 0x00FF00,
                                                                   0xFF0000};

// The four channels a dialog edits and the one being edited.
struct tone_curves {
    tone_curves();
    std::array<tone_channel, tone_channel_count> channels;
    int current = tone_composite;
    bool three_curves = false;  // the colour-negative preset shows red, green and blue at once
    tone_channel& active() { return channels[std::size_t(current)]; }
    // An untouched channel takes over the channel left, keeping its own colour.
    void select_channel(int index);
    void apply_preset(int index);
};

}  // namespace qarn::sane::dialogs
