/*
 * Edits tone curves held in curves_, which load_curve fills from a record and export_curve turns
 * back into points and 256-entry tables. Window messages enter through handle_message; presses,
 * drags and list choices change curves_ and then repaint, while typing an input level just updates
 * the output field. create() must come first, since it fills the lists and sets curve_rect_, the
 * rectangle that both drawing and mouse handling use to turn pixels into levels. updating_ marks
 * the moments when the code itself writes the level fields, so that those writes are not taken for
 * typing.
 */
#include "dialogs/dlg_gamma.h"

#include <algorithm>
#include <cstdlib>

#include "dialogs/templates.h"

namespace qarn::sane::dialogs {

namespace {

// These ids must match the controls of template_tone_curve. The plain numbers used further down
// are the OK button (1), the cancel button (2) and four labels (1028 to 1031).
constexpr int item_preset = 1009, item_reset = 1011, item_frame = 1016, item_channel = 1017;
constexpr int item_input = 1018, item_output = 1019;

// Red sits in the lowest byte: 0x0000FF becomes rgb(255, 0, 0).
kit::colour pen_of(std::uint32_t bgr) {
    return kit::rgb(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}

int level(int v) { return std::clamp(v, 0, 255); }

// Record curve of each channel; in grey mode the composite channel is the grey curve.
gamma_curve record_curve(int channel, bool colour) {
    switch (channel) {
        case tone_red:
            return gamma_curve::red;
        case tone_green:
            return gamma_curve::green;
        case tone_blue:
            return gamma_curve::blue;
        default:
            return colour ? gamma_curve::composite : gamma_curve::grey;
    }
}

// The record's channel list: 0 composite, 1 grey, 2 red, 3 blue, 4 green.
int record_channel(int channel, bool colour) {
    // Indexed by the dialog's channel order of composite, red, green, blue. The record numbers
    // blue before green, hence 4 ahead of 3.
    const int map[tone_channel_count] = {0, 2, 4, 3};
    return channel == tone_composite && !colour ? 1 : map[channel];
}

}  // namespace

dlg_gamma::dlg_gamma(window_handle parent, bool colour)
    : dlg_base(parent, template_tone_curve), colour_(colour) {}

// The lists are filled before fit_lists measures them, and the labels are translated before
// fit_labels does.
bool dlg_gamma::create(bool own_thread) {
    if (!dlg_base::create(own_thread)) return false;
    kit::set_text(hwnd(), tr("自定义色调曲线"));
    window_handle presets = item(item_preset);
    // The position in this list is the preset number that on_command passes to apply_preset and
    // export_curve stores, so the order must not change. The channel list below likewise follows
    // the channel numbers.
    const char* preset_texts[tone_preset_count] = {"自定义", "负片", "彩色负片", "较暗", "较亮"};
    kit::add_item(presets, tr(preset_texts[0]));
    for (int i = 1; i < tone_preset_count; ++i)
        kit::add_item(presets, tr(preset_texts[i]) + " (RGB)");
    window_handle channels = item(item_channel);
    if (colour_) {
        kit::add_item(channels, "RGB");
        for (const char* t : {"红", "绿", "蓝"}) kit::add_item(channels, tr(t));
    } else {
        kit::add_item(channels, tr("灰"));
    }
    for (window_handle list : {presets, channels}) {
        kit::set_selection(list, 0);
        kit::set_text(list, kit::item_text(list, 0));
    }
    fit_lists();
    const kit::rect frame = kit::bounds(item(item_frame));
    // Both edges belong to the area, so a span of 255 gives 256 columns, one per level: level 0
    // lies on left and level 255 on right.
    curve_rect_ = {frame.left, frame.top, frame.left + 255, frame.top + 255};
    if (!is_default_language()) {
        set_item_text(1028, tr("色调方案"));
        set_item_text(1029, tr("颜色通道"));
        set_item_text(1030, tr("输入"));
        set_item_text(1031, tr("输出"));
        set_item_text(item_reset, tr("初始化"));
        set_item_text(1, tr("确定"));
        set_item_text(2, tr("取消"));
        fit_labels();
    }
    // The output level is computed from the curve and is not meant for typing.
    kit::set_enabled(item(item_output), false);
    paint();
    return true;
}

void dlg_gamma::fit_lists() {
    // Both lists as wide as the widest item of either, the window widened to hold them.
    int grow = 0;
    // Finds the largest overflow over both lists and adds it to each: if the widest item needs 95
    // and its list is 80 wide, both grow by 15. When everything fits, nothing changes.
    for (int id : {item_preset, item_channel}) {
        window_handle list = item(id);
        for (int i = 0; i < kit::item_count(list); ++i)
            grow = std::max(
                grow,
                kit::control_extent(kit::control_kind::combo_box, kit::item_text(list, i)).width -
                    kit::bounds(list).width());
    }
    if (grow <= 0) return;
    for (int id : {item_preset, item_channel}) resize_item(id, grow, 0);
    // Must follow the resizing, because it reads the preset list's new right edge; buttons 1 and 2
    // move along with the window's edge.
    widen_for_item(item_preset, {1, 2});
}

// The overflow test keeps short texts at their template width, since fit_item_to_text alone would
// also shrink items whose text takes half their width or less.
void dlg_gamma::fit_labels() {
    for (int id : {1028, 1029, 1030, 1031, item_reset, 1, 2})
        if (item_text_overflow(id) > 0) fit_item_to_text(id);
}

void dlg_gamma::load_curve(const custom_gamma_record& record) {
    const gamma_curves read = read_gamma_record(record);
    for (int c = 0; c < tone_channel_count; ++c) {
        tone_channel& ch = curves_.channels[std::size_t(c)];
        // Done for every channel, so in grey mode the unused colour channels still hold a defined
        // curve.
        reset_tone_channel(ch, tone_colours[c]);
        if (!colour_ && c != tone_composite) continue;
        // The first two points are the curve's ends and stay in front; sorting starts at the
        // third, so interior points at 200 and 90 end up as 90, 200. on_drag relies on the same
        // layout.
        key_points points = read.points[std::size_t(record_curve(c, colour_))];
        // Stored in the order they were added; the curve keeps its interior points by x.
        std::sort(points.begin() + 2, points.end(),
                  [](const key_point& a, const key_point& b) { return a.x < b.x; });
        ch.points.clear();
        for (const key_point& p : points) ch.points.push_back({p.x, p.y});
        // The coefficients are derived from the points, so they are fitted again after the points
        // have been replaced.
        ch.coefficients = fit_tone_curve(ch);
    }
    curves_.current = tone_composite;
    curves_.three_curves = false;
    preset_ = 0;
    for (int id : {item_preset, item_channel}) {
        window_handle list = item(id);
        kit::set_selection(list, 0);
        kit::set_text(list, kit::item_text(list, 0));
    }
    paint();
}

void dlg_gamma::export_curve(custom_gamma_record& record) const {
    for (int c = 0; c < tone_channel_count; ++c) {
        if (!colour_ && c != tone_composite) continue;
        const tone_channel& ch = curves_.channels[std::size_t(c)];
        unsigned char table[256];
        // One output per input level; the cast needs tone_curve_value to stay within 0 to 255.
        for (int x = 0; x < 256; ++x)
            table[x] = static_cast<unsigned char>(tone_curve_value(ch, x));
        key_points points;
        for (const tone_point& p : ch.points) points.push_back({p.x, p.y});
        // More points than the record holds: the table stays exact, the points are not kept.
        if (!valid_key_points(points)) points.clear();
        write_gamma_curve(record, record_curve(c, colour_), points, table);
        // In grey mode record_curve has already chosen the grey curve, so this second write is
        // needed for colour alone.
        if (c == tone_composite && colour_)
            write_gamma_curve(record, gamma_curve::grey, points, table);
    }
    write_gamma_selection(record, preset_, record_channel(curves_.current, colour_));
}

// Writing the input field may raise an edit change, which on_command ignores while updating_ is
// set.
void dlg_gamma::show_levels(int x) {
    updating_ = true;
    set_item_text(item_input, std::to_string(x));
    set_item_text(item_output, std::to_string(tone_curve_value(curves_.active(), x)));
    updating_ = false;
}

void dlg_gamma::on_command(int code, int id) {
    if (id == 1 || id == 2) {
        // Setting the result is enough: run_modal notices it after this message and closes the
        // window.
        set_result(id);
    } else if (id == item_reset) {
        // Resets the current channel alone; the other curves and the chosen preset stay.
        reset_tone_channel(curves_.active(), tone_colours[curves_.current]);
        paint();
    } else if (id == item_preset && code == kit::kSelChange) {
        // Keeps the number usable as a preset index even when the list reports no selection or one
        // out of range.
        preset_ = std::clamp(kit::selection(item(id)), 0, tone_preset_count - 1);
        curves_.apply_preset(preset_);
        // A preset may switch the current channel, so the list follows curves_; in grey mode it
        // has a single entry.
        if (colour_) kit::set_selection(item(item_channel), curves_.current);
        paint();
    } else if (id == item_channel && code == kit::kSelChange) {
        const int index = kit::selection(item(id));
        curves_.select_channel(colour_ ? index : tone_composite);
        paint();
    } else if (id == item_input && code == kit::kEditChange && !updating_) {
        // Typed levels are clamped: "300" reads the curve at 255, "-5" and text without digits at
        // 0. An empty field clears the output. The input itself is not rewritten, which would
        // disturb typing.
        const std::string t = cut_utf8(item_text(id), 15);
        updating_ = true;
        set_item_text(item_output, t.empty() ? std::string()
                                             : std::to_string(tone_curve_value(
                                                   curves_.active(), level(std::atoi(t.c_str())))));
        updating_ = false;
    }
}

// The height decides just whether the press is inside the area; the point is picked by x alone.
// With left at 20, a press at 84 means level 64.
void dlg_gamma::on_press(int px, int py) {
    const kit::rect& r = curve_rect_;
    if (px < r.left || px > r.right || py < r.top || py > r.bottom) return;
    const int x = px - r.left;
    pick_tone_point(curves_.active(), x);
    show_levels(x);
    paint();
}

void dlg_gamma::on_drag(std::uintptr_t keys, int px, int py) {
    tone_channel& ch = curves_.active();
    // Screen y grows downwards, so the level is measured up from the bottom: with bottom at 300,
    // py 200 gives 100 and py 20 gives 280, clamped to 255. A drag that leaves the area thus goes
    // on along its edge.
    const int x = level(px - curve_rect_.left), y = level(curve_rect_.bottom - py);
    // Indices 0 and 1 are the curve's ends, which drags do not move.
    if ((keys & kit::kLeftButton) && ch.selected >= 2) {
        move_selected_point(ch, x, y);
        // Reads x back from the point, so the fields show where it ended up and not where the
        // mouse is.
        show_levels(ch.points[std::size_t(ch.selected)].x);
        paint();
    } else if (px >= curve_rect_.left && px <= curve_rect_.right) {
        show_levels(x);
    }
}

// Joins each level to the one before it with a line, 255 in all, so steep parts show no gaps.
void dlg_gamma::draw_curve(kit::canvas& c, const tone_channel& channel) const {
    const kit::colour pen = pen_of(channel.colour);
    int last = tone_curve_value(channel, 0);
    for (int x = 1; x < 256; ++x) {
        const int v = tone_curve_value(channel, x);
        c.line(curve_rect_.left + x - 1, curve_rect_.bottom - last, curve_rect_.left + x,
               curve_rect_.bottom - v, pen);
        last = v;
    }
}

// Called directly after changes as well as for kPaint. Everything is drawn into buffer and reaches
// the window in the single blit at the end, so half-drawn states do not show.
void dlg_gamma::paint() {
    kit::canvas* c = kit::begin_paint(hwnd());
    if (!c) return;
    kit::canvas buffer = *c;
    const kit::rect& r = curve_rect_;
    // One pixel past the right and bottom edges, because curve_rect_ counts those edges as part of
    // the area.
    const kit::rect area{r.left, r.top, r.right + 1, r.bottom + 1};
    buffer.fill(area, kit::rgb(0, 0, 0));
    const kit::colour grid = kit::rgb(64, 64, 64);
    // Grid lines at levels 64, 128 and 192 in both directions.
    for (int i = 64; i < 256; i += 64) {
        buffer.line(r.left + i, r.top, r.left + i, r.bottom, grid);
        buffer.line(r.left, r.bottom - i, r.right, r.bottom - i, grid);
    }
    // The three colour curves are drawn together without point markers; a single current curve
    // also shows its points, the selected one in its own colour.
    if (curves_.three_curves) {
        for (int ch = tone_red; ch <= tone_blue; ++ch)
            draw_curve(buffer, curves_.channels[std::size_t(ch)]);
    } else {
        const tone_channel& ch = curves_.channels[std::size_t(curves_.current)];
        draw_curve(buffer, ch);
        for (std::size_t i = 0; i < ch.points.size(); ++i) {
            const int x = r.left + ch.points[i].x, y = r.bottom - ch.points[i].y;
            const bool selected = int(i) == ch.selected;
            buffer.ellipse({x - 3, y - 3, x + 4, y + 4},
                           selected ? kit::rgb(0, 245, 255) : kit::rgb(255, 255, 255), true);
        }
    }
    c->blit(buffer, 0, 0);
    kit::end_paint(hwnd());
}

// Returns 1 for the messages it takes and 0 for the rest. kInitDialog needs no work here because
// create() fills the controls once the window exists.
std::intptr_t dlg_gamma::handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                        std::intptr_t lparam) {
    switch (id) {
        case kit::kPaint:
            paint();
            return 1;
        case kit::kInitDialog:
            return 1;
        case kit::kCommand:
            on_command(kit::command_code(wparam), kit::command_id(wparam));
            return 1;
        case kit::kLButtonDown:
            on_press(kit::point_x(lparam), kit::point_y(lparam));
            return 1;
        case kit::kMouseMove:
            on_drag(wparam, kit::point_x(lparam), kit::point_y(lparam));
            return 1;
        case kit::kLButtonUp:
            release_tone_point(curves_.active());
            paint();
            return 1;
        default:
            return 0;
    }
}

}  // namespace qarn::sane::dialogs
