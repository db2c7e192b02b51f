/*
 * Fits a polynomial through each channel's control points and evaluates it while points are
 * picked, dragged or replaced by a preset. Code that changes points must refit, because
 * tone_curve_value works from the stored coefficients and takes only the end levels from the
 * points. A drag runs as pick_tone_point, then move_selected_point as often as needed, then
 * release_tone_point; the selected, left and right indices carry the state between them.
 * tone_curves holds the four channels and decides which one is edited.
 */
#include "dialogs/tone_curve.h"

#include <algorithm>
#include <cmath>

namespace qarn::sane::dialogs {

namespace {

void refit(tone_channel& channel) { channel.coefficients = fit_tone_curve(channel); }

// Interior points start at index 2, so index 2 has end point 0 on its left and the last interior
// point has end point 1 on its right. With four points, index 2 gets 0 and 3, and index 3 gets 2
// and 1.
void set_neighbours(tone_channel& channel, int s) {
    channel.selected = s;
    channel.left = s - 1 == 1 ? 0 : s - 1;
    channel.right = s + 1 >= int(channel.points.size()) ? 1 : s + 1;
}

}  // namespace

void reset_tone_channel(tone_channel& channel, std::uint32_t colour) {
    channel.points = {{0, 0}, {255, 255}};
    refit(channel);
    channel.selected = -1;
    channel.left = 0;
    channel.right = 1;
    channel.colour = colour;
}

// Reduces the matrix to an upper triangle with ones on the diagonal, then substitutes backwards.
// The matrix must not be singular, as each row is divided by its pivot. For the points (0, 0) and
// (255, 255) the rows 0 1 | 0 and 255 1 | 255 are swapped, and the result is 1, 0.
std::vector<double> solve_linear_system(std::vector<std::vector<double>>& m, int n) {
    for (int i = 0; i < n; ++i) {
        int p = i;
        for (int r = i + 1; r < n; ++r)
            if (std::fabs(m[r][i]) > std::fabs(m[p][i])) p = r;
        // Read before the swap, while the pivot is still in row p.
        const double e = m[p][i];
        if (p != i)
            for (int c = i; c <= n; ++c) std::swap(m[i][c], m[p][c]);
        for (int c = i; c <= n; ++c) m[i][c] /= e;
        for (int k = i + 1; k < n; ++k) {
            const double f = m[k][i];
            if (f == 0) continue;
            for (int c = i; c <= n; ++c) m[k][c] -= f * m[i][c];
        }
    }
    for (int d = n - 2; d >= 0; --d)
        for (int j = d + 1; j < n; ++j) m[d][n] -= m[d][j] * m[j][n];
    std::vector<double> out(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) out[std::size_t(r)] = m[r][n];
    return out;
}

// The x values must differ: two points with the same x give two rows with the same powers, which
// leaves a zero pivot.
std::vector<double> fit_tone_curve(const tone_channel& channel) {
    const int n = int(channel.points.size());
    std::vector<std::vector<double>> m(std::size_t(n), std::vector<double>(std::size_t(n) + 1));
    for (int i = 0; i < n; ++i) {
        const tone_point& p = channel.points[std::size_t(i)];
        for (int k = 0; k < n; ++k) m[i][k] = std::pow(double(p.x), n - 1 - k);
        m[i][n] = p.y;
    }
    return solve_linear_system(m, n);
}

int tone_curve_value(const tone_channel& channel, int x) {
    const int n = int(channel.coefficients.size());
    double s = 0;
    for (int k = 0; k < n; ++k)
        s += channel.coefficients[std::size_t(k)] * std::pow(double(x), n - 1 - k);
    s = std::clamp(s, 0.0, 255.0);
    // The polynomial can overshoot between its points, so the end levels bound it too, whichever
    // of them is higher.
    if (channel.points.size() >= 2) {
        const double a = channel.points[0].y, b = channel.points[1].y;
        s = std::clamp(s, std::min(a, b), std::max(a, b));
    }
    return int(s + 0.5);
}

int pick_tone_point(tone_channel& channel, int x) {
    auto& pts = channel.points;
    if (pts.size() < 2 || x <= pts[0].x || x >= pts[1].x) return -1;
    // With no room left, only an exact hit on an interior x selects; a miss also drops the former
    // selection.
    if (pts.size() >= std::size_t(tone_max_points)) {
        for (std::size_t i = 2; i < pts.size(); ++i)
            if (pts[i].x == x) {
                set_neighbours(channel, int(i));
                return int(i);
            }
        channel.selected = -1;
        return -1;
    }
    // Stays at the size, which means append, unless an interior point at or beyond x is found.
    std::size_t s = pts.size();
    bool found = false;
    for (std::size_t i = 2; i < pts.size(); ++i) {
        if (pts[i].x == x) {
            s = i;
            found = true;
            break;
        }
        if (pts[i].x > x) {
            s = i;
            break;
        }
    }
    if (!found) {
        // The level is taken from the old curve before the insertion, so the new point lies on it
        // to within rounding.
        pts.insert(pts.begin() + std::ptrdiff_t(s), tone_point{x, tone_curve_value(channel, x)});
        refit(channel);
    }
    set_neighbours(channel, int(s));
    return int(s);
}

void move_selected_point(tone_channel& channel, int x, int y) {
    const int s = channel.selected;
    if (s < 2 || s >= int(channel.points.size())) return;
    const int lx = channel.points[std::size_t(channel.left)].x;
    const int rx = channel.points[std::size_t(channel.right)].x;
    // Equal x values would break the fit. With neighbours at 100 and 140, x = 90 becomes 101 and x
    // = 150 becomes 139.
    if (x <= lx)
        x = lx + 1;
    else if (x >= rx)
        x = rx - 1;
    channel.points[std::size_t(s)] = {x, y};
    refit(channel);
}

void release_tone_point(tone_channel& channel) {
    channel.selected = -1;
    channel.left = 0;
    channel.right = 1;
}

tone_curves::tone_curves() {
    for (int i = 0; i < tone_channel_count; ++i)
        reset_tone_channel(channels[std::size_t(i)], tone_colours[i]);
}

void tone_curves::select_channel(int index) {
    if (index < 0 || index >= tone_channel_count) return;
    const int previous = current;
    current = index;
    tone_channel& now = channels[std::size_t(index)];
    // Two points mean no interior point was added, which is the whole test for taking over the
    // previous channel.
    if (index == previous || now.points.size() != 2) return;
    const std::uint32_t colour = now.colour;
    now = channels[std::size_t(previous)];
    now.colour = colour;
}

void tone_curves::apply_preset(int index) {
    three_curves = false;
    auto rewrite = [this](int c, tone_point left, tone_point right, std::vector<tone_point> inner) {
        tone_channel& ch = channels[std::size_t(c)];
        // The reset clears the selection, whose indices would not fit the new points. The inner
        // points must come by increasing x.
        reset_tone_channel(ch, tone_colours[c]);
        ch.points = {left, right};
        ch.points.insert(ch.points.end(), inner.begin(), inner.end());
        refit(ch);
    };
    switch (index) {
        case 1:
            current = tone_composite;
            rewrite(tone_composite, {0, 255}, {255, 0}, {});
            break;
        case 2:
            rewrite(tone_red, {33, 255}, {185, 0}, {{119, 127}});
            rewrite(tone_green, {28, 255}, {132, 0}, {{77, 127}});
            rewrite(tone_blue, {25, 255}, {108, 0}, {{60, 127}});
            current = tone_red;
            three_curves = true;
            break;
        case 3:
            current = tone_composite;
            rewrite(tone_composite, {0, 0}, {255, 255}, {{130, 101}});
            break;
        case 4:
            current = tone_composite;
            rewrite(tone_composite, {0, 0}, {255, 255}, {{103, 125}});
            break;
        default:
            break;
    }
}

}  // namespace qarn::sane::dialogs
