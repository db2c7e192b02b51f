// The memory raster dialogs paint into, and the painting calls over a dialog's raster.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "state.h"

namespace qarn::dialogkit {

// Negative sizes become 0 and give an empty raster. The pixel count is computed from the two
// members, so they must be declared before pixels_ in the class.
canvas::canvas(int width, int height, colour background)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(size_t(width_) * size_t(height_), background) {}

// Outside the raster the answer is 0, which a caller cannot tell from a pixel that holds 0.
colour canvas::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

// Points outside are dropped silently; line, ellipse and blit rely on this for their clipping.
void canvas::put(int x, int y, colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

void canvas::fill(const rect& r, colour c) {
    const int x0 = std::max(0, r.left), x1 = std::min(width_, r.right);
    const int y0 = std::max(0, r.top), y1 = std::min(height_, r.bottom);
    for (int y = y0; y < y1; ++y)
        std::fill(pixels_.begin() + size_t(y) * width_ + x0,
                  pixels_.begin() + size_t(y) * width_ + x1, c);
}

void canvas::line(int x0, int y0, int x1, int y1, colour c) {
    // Bresenham over the whole octant range.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // From (0,0) to (3,1) err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1);
    // both ends are drawn.
    int err = dx + dy;
    for (;;) {
        put(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void canvas::frame(const rect& r, colour c) {
    if (r.width() <= 0 || r.height() <= 0) return;
    // right and bottom are exclusive while line draws its end point, hence the - 1.
    line(r.left, r.top, r.right - 1, r.top, c);
    line(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, c);
    line(r.left, r.top, r.left, r.bottom - 1, c);
    line(r.right - 1, r.top, r.right - 1, r.bottom - 1, c);
}

void canvas::ellipse(const rect& r, colour c, bool filled) {
    // Half-axes run between pixel centres: a width of 5 gives a = 2, a width of 1 gives 0, and an
    // empty rect goes negative and is refused below.
    const double a = (r.width() - 1) / 2.0, b = (r.height() - 1) / 2.0;
    if (a < 0 || b < 0) return;
    const double cx = r.left + a, cy = r.top + b;
    for (int y = r.top; y < r.bottom; ++y) {
        const double t = b > 0 ? (y - cy) / b : 0;
        if (std::fabs(t) > 1) continue;
        const double half = a * std::sqrt(1 - t * t);
        const int xl = int(std::lround(cx - half)), xr = int(std::lround(cx + half));
        if (filled) {
            for (int x = xl; x <= xr; ++x) put(x, y, c);
        } else {
            put(xl, y, c);
            put(xr, y, c);
        }
    }
    // Rows alone leave gaps where the outline runs flat. In a 5 by 5 rect row 0 sets only x = 2;
    // this pass over the columns adds x = 1 and x = 3.
    if (!filled) {
        for (int x = r.left; x < r.right; ++x) {
            const double t = a > 0 ? (x - cx) / a : 0;
            if (std::fabs(t) > 1) continue;
            const double half = b * std::sqrt(1 - t * t);
            put(x, int(std::lround(cy - half)), c);
            put(x, int(std::lround(cy + half)), c);
        }
    }
}

void canvas::blit(const canvas& from, int x, int y) {
    for (int row = 0; row < from.height_; ++row)
        for (int col = 0; col < from.width_; ++col) put(x + col, y + row, from.at(col, row));
}

canvas* begin_paint(window_handle dialog) {
    std::lock_guard<std::mutex> g(detail::lock());
    detail::window_state* s = detail::find(dialog);
    if (!s || s->kind != control_kind::dialog || !s->raster) return nullptr;
    // Cleared before painting starts, so an invalidate during the painting posts a new kPaint.
    s->paint_posted = false;
    // The painter works on a copy of what was painted, so that what it does not redraw keeps
    // its look, and readers never see a half-painted raster.
    s->working = std::make_shared<canvas>(*s->raster);
    // The dialog's state keeps ownership; the pointer ends with the next begin_paint, and
    // end_paint turns the canvas into the raster.
    return s->working.get();
}

void end_paint(window_handle dialog) {
    {
        std::lock_guard<std::mutex> g(detail::lock());
        detail::window_state* s = detail::find(dialog);
        if (!s || !s->working) return;
        s->raster = std::move(s->working);
    }
    // Called after the lock is released, since a back end that reads painted() takes it again.
    if (backend* b = active_backend()) b->painted(dialog);
}

canvas painted(window_handle dialog) {
    std::lock_guard<std::mutex> g(detail::lock());
    detail::window_state* s = detail::find(dialog);
    return s && s->raster ? *s->raster : canvas();
}

void invalidate(window_handle dialog) {
    {
        std::lock_guard<std::mutex> g(detail::lock());
        detail::window_state* s = detail::find(dialog);
        // Requests merge: until begin_paint clears the flag, further calls post nothing.
        if (!s || s->kind != control_kind::dialog || s->paint_posted) return;
        s->paint_posted = true;
    }
    winmsg::post_message(dialog, kPaint, 0, 0);
}

}  // namespace qarn::dialogkit
