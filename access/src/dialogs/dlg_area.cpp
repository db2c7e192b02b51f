/*
 * Lets the user choose a scan area on a drawn sheet of paper, by typing numbers or by dragging
 * with the mouse. The area is held twice: x_, y_, w_ and h_ in the selected unit, and area_rect_
 * in window pixels, with scale_ (millimetres per window pixel) linking the two. create must come
 * first because set_paper measures a dialog item, and set_area comes after set_paper, which resets
 * the area to the whole sheet. Typing and dragging each change both forms and end in update_texts,
 * which rewrites the edits and repaints.
 */
#include "dialogs/dlg_area.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "QarnYuYanBao.h"
#include "dialogs/templates.h"

namespace qarn::sane::dialogs {

namespace {

constexpr float mm_per_inch = 25.4f;
constexpr float a4_width = 210, a4_height = 297;
constexpr int item_paper = 1001, item_unit = 1008, item_dpi = 1010, item_restore = 1011;
constexpr int item_x = 1012, item_y = 1013, item_w = 1014, item_h = 1015, item_frame = 1016;
constexpr int edit_changed = kit::kEditChange;
// Drag mode of each handle, in the clockwise order of build_handles from the top left corner. The
// modes themselves count row by row: 1 to 3 along the top, 4 left, 5 right, 6 to 8 along the
// bottom. Mode 9 moves the whole area and 0 means no drag.
const int handle_modes[8] = {1, 2, 3, 5, 8, 7, 6, 4};

}  // namespace

dlg_area::dlg_area(window_handle parent) : dlg_base(parent, template_scan_area) {}

bool dlg_area::create(bool own_thread) {
    if (!dlg_base::create(own_thread)) return false;
    kit::set_text(hwnd(), tr("自定义扫描区域"));
    window_handle units = item(item_unit);
    kit::add_item(units, tr("毫米") + " (mm)");
    kit::add_item(units, tr("英寸") + " (inch)");
    kit::add_item(units, tr("像素") + " (px)");
    kit::set_selection(units, 0);
    kit::set_text(units, kit::item_text(units, 0));
    // In the default language the template's own texts stay, so neither the labels nor their
    // widths are touched.
    if (!is_default_language()) {
        set_item_text(1003, tr("纸张尺寸") + ":");
        set_item_text(1021, tr("单位") + ":");
        set_item_text(1022, "DPI (" + tr("像素") + "/" + tr("英寸") + "):");
        set_item_text(1023, tr("区域设置") + ":");
        set_item_text(1024, tr("左") + ":");
        set_item_text(1025, tr("上") + ":");
        // Width and height as nouns: the template's single characters mean more (高: high).
        set_item_text(1026, tr("宽度") + ":");
        set_item_text(1027, tr("高度") + ":");
        set_item_text(item_restore, tr("恢复区域"));
        set_item_text(1, tr("确定"));
        set_item_text(2, tr("取消"));
        fit_area_labels();
    }
    update_texts();
    return true;
}

// Every conversion goes through millimetres, so each unit needs only one rule in each direction.
// At 200 DPI, 1 inch becomes 25.4 mm and then 200 pixels. These pixels are scan pixels at dpi_,
// not the window pixels of area_rect_.
float dlg_area::convert(float v, int from, int to) const {
    float mm = from == inches ? v * mm_per_inch : from == pixels ? v / dpi_ * mm_per_inch : v;
    return to == inches ? mm / mm_per_inch : to == pixels ? mm / mm_per_inch * dpi_ : mm;
}

float dlg_area::to_mm(float v) const { return convert(v, unit_, millimetres); }
float dlg_area::from_mm(float mm) const { return convert(mm, millimetres, unit_); }

std::string dlg_area::format_value(float v) const {
    char text[64];
    // Pixels are shown whole, rounded by adding a half before the cut: 1653.54 shows as 1654.
    if (unit_ == pixels)
        std::snprintf(text, sizeof(text), "%d", int(v + 0.5f));
    else
        std::snprintf(text, sizeof(text), "%.2f", v);
    return text;
}

float dlg_area::typed_min() const {
    // Fifty of the unit is more than the paper in inches: there the bound is 50 pixels.
    return unit_ == inches ? area_min_size / dpi_ : float(area_min_size);
}

void dlg_area::set_paper(const std::string& name, float width_mm, float height_mm, float dpi) {
    paper_ = name;
    // Set before the from_mm calls below, which divide by or multiply with it when the unit is
    // pixels.
    dpi_ = dpi > 0 ? dpi : 200;
    if (width_mm <= 0 || height_mm <= 0) {
        // An unknown paper size: the whole A4 sheet, not a division by zero.
        width_mm = a4_width;
        height_mm = a4_height;
    }
    paper_w_mm_ = width_mm;
    paper_h_mm_ = height_mm;
    paper_w_ = from_mm(width_mm);
    paper_h_ = from_mm(height_mm);
    const kit::rect r = kit::bounds(item(item_frame));
    // The larger ratio wins, so the whole sheet fits the frame in both directions. A4 in a frame
    // of 300 by 300 gives max(0.70, 0.99) = 0.99 mm per pixel; the sheet is then about 212 pixels
    // wide, with a margin of 43 on either side.
    scale_ = std::max(width_mm / float(r.width()), height_mm / float(r.height()));
    const int dx = int((r.width() - width_mm / scale_) * 0.5f);
    const int dy = int((r.height() - height_mm / scale_) * 0.5f);
    paper_rect_ = {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
    x_ = y_ = 0;
    w_ = paper_w_;
    h_ = paper_h_;
    area_rect_ = paper_rect_;
    update_texts();
}

// Takes millimetres, whatever unit is selected. A start beyond the paper is pulled back so that
// the size still fits, and an end beyond it shortens the size. On A4 in millimetres, x 250 with
// width 50 becomes x 160, while x 200 with width 50 keeps x and gets width 10.
void dlg_area::set_area(float x, float y, float width, float height) {
    float X = from_mm(x), Y = from_mm(y), W = from_mm(width), H = from_mm(height);
    if (X > paper_w_) X = W < paper_w_ ? paper_w_ - W : 0;
    if (X + W > paper_w_) W = paper_w_ - X;
    if (Y > paper_h_) Y = H < paper_h_ ? paper_h_ - H : 0;
    if (Y + H > paper_h_) H = paper_h_ - Y;
    x_ = std::max(0.0f, X);
    y_ = std::max(0.0f, Y);
    w_ = W;
    h_ = H;
    place_horizontal();
    place_vertical();
    update_texts();
}

void dlg_area::place_horizontal() {
    area_rect_.left = paper_rect_.left + int(to_mm(x_) / scale_);
    // The right edge is built from the already rounded left edge, so the drawn width depends on w_
    // alone and does not change with the position.
    area_rect_.right = area_rect_.left + int(to_mm(w_) / scale_);
}

void dlg_area::place_vertical() {
    area_rect_.top = paper_rect_.top + int(to_mm(y_) / scale_);
    area_rect_.bottom = area_rect_.top + int(to_mm(h_) / scale_);
}

void dlg_area::fit_area_labels() {
    // The four labels before their edits share one width: the edits stay in a column.
    int grow = 0;
    // The label that lacks the most room sets the growth for all four, and the edits move right by
    // the same amount.
    for (int id : {1024, 1025, 1026, 1027}) grow = std::max(grow, item_text_overflow(id));
    if (grow <= 0) return;
    for (int id : {1024, 1025, 1026, 1027}) resize_item(id, grow, 0);
    for (int id : {item_x, item_y, item_w, item_h}) move_item(id, grow, 0);
}

void dlg_area::update_texts() {
    // Chinese brackets around the size in Chinese, plain ones in other languages.
    const LumoUInt code_page = lang_get_cur_code_page();
    const bool chinese = code_page == 936 || code_page == 950;
    set_item_text(item_paper, paper_ + (chinese ? "\xEF\xBC\x88" : " (") + format_value(paper_w_) +
                                  tr("×") + format_value(paper_h_) +
                                  (chinese ? "\xEF\xBC\x89" : ")"));
    if (item_text_overflow(item_paper) > 0) {
        fit_item_to_text(item_paper);
        widen_for_item(item_paper, {1, 2});
    }
    set_item_text(item_dpi, std::to_string(unsigned(dpi_)));
    // Setting an edit's text can come back as a change notification; while the flag is set,
    // on_command does not take that text for typing and does not call this method again.
    updating_ = true;
    set_item_text(item_x, format_value(x_));
    set_item_text(item_y, format_value(y_));
    set_item_text(item_w, format_value(w_));
    set_item_text(item_h, format_value(h_));
    updating_ = false;
    paint();
}

void dlg_area::restore_area() {
    x_ = y_ = 0;
    w_ = paper_w_;
    h_ = paper_h_;
    area_rect_ = paper_rect_;
    update_texts();
}

void dlg_area::on_command(int code, int id) {
    if (id == item_unit && code == kit::kSelChange) {
        // The items are added in the order of the units: the chosen one is its unit, in
        // whatever language its text is.
        const int chosen = kit::selection(item(item_unit));
        const int next = chosen == inches || chosen == pixels ? chosen : millimetres;
        if (next == unit_) return;
        // The old unit_ is needed for these four conversions, so it is replaced only afterwards;
        // from_mm below then already works in the new unit. area_rect_ stays, since the same
        // physical area is only expressed differently.
        x_ = convert(x_, unit_, next);
        y_ = convert(y_, unit_, next);
        w_ = convert(w_, unit_, next);
        h_ = convert(h_, unit_, next);
        unit_ = next;
        paper_w_ = from_mm(paper_w_mm_);
        paper_h_ = from_mm(paper_h_mm_);
        update_texts();
    } else if (id == 1 || id == 2) {
        set_result(id);
    } else if (id == item_restore) {
        restore_area();
    } else if (id >= item_x && id <= item_h && code == edit_changed && !updating_) {
        // Text that does not start with a number reads as 0 and is then raised to the lower bound
        // of its field. A width of 5 typed in millimetres becomes 50 and is written back as 50.00.
        const float v = std::strtof(cut_utf8(item_text(id), 79).c_str(), nullptr);
        const float least = typed_min();
        if (id == item_x) {
            // The start stays at least the minimum size away from the far edge, and the width
            // gives way. On A4 in millimetres, typing x 180 over a full-width area gives x 160 and
            // width 50. The second max matters on paper smaller than the minimum, where the first
            // bound is negative.
            x_ = std::min(paper_w_ - least, std::max(0.0f, v));
            x_ = std::max(0.0f, x_);
            if (x_ + w_ > paper_w_) w_ = paper_w_ - x_;
            place_horizontal();
        } else if (id == item_y) {
            y_ = std::max(0.0f, std::min(paper_h_ - least, std::max(0.0f, v)));
            if (y_ + h_ > paper_h_) h_ = paper_h_ - y_;
            place_vertical();
        } else if (id == item_w) {
            // The paper's width is applied last, so it wins over the minimum on very small paper.
            w_ = std::min(paper_w_, std::max(least, v));
            area_rect_.right = area_rect_.left + int(to_mm(w_) / scale_);
            // A typed width grows to the right first; what passes the paper's edge moves the area
            // left instead of being cut. On A4 in millimetres, x 100 with a typed width of 150
            // becomes x 60. The height below works the same way, upwards.
            if (area_rect_.right > paper_rect_.right) {
                area_rect_.left -= area_rect_.right - paper_rect_.right;
                area_rect_.right = paper_rect_.right;
                x_ = paper_w_ - w_;
                if (area_rect_.left < paper_rect_.left) {
                    area_rect_.left = paper_rect_.left;
                    x_ = 0;
                }
            }
        } else {
            h_ = std::min(paper_h_, std::max(least, v));
            area_rect_.bottom = area_rect_.top + int(to_mm(h_) / scale_);
            if (area_rect_.bottom > paper_rect_.bottom) {
                area_rect_.top -= area_rect_.bottom - paper_rect_.bottom;
                area_rect_.bottom = paper_rect_.bottom;
                y_ = paper_h_ - h_;
                if (area_rect_.top < paper_rect_.top) {
                    area_rect_.top = paper_rect_.top;
                    y_ = 0;
                }
            }
        }
        update_texts();
    }
}

// Squares of 5 by 5 window pixels, lying inside the area's edges so that they stay on the paper
// when the area fills it.
void dlg_area::build_handles(kit::rect out[8]) const {
    const kit::rect& a = area_rect_;
    const int w = a.width(), h = a.height();
    auto sq = [](int l, int t) { return kit::rect{l, t, l + 5, t + 5}; };
    out[0] = sq(a.left, a.top);
    out[1] = sq(a.left + w / 2 - 2, a.top);
    out[2] = sq(a.right - 5, a.top);
    out[3] = sq(a.right - 5, a.top + h / 2 - 2);
    out[4] = sq(a.right - 5, a.bottom - 5);
    out[5] = sq(a.right - 3 - w / 2, a.bottom - 5);
    out[6] = sq(a.left, a.bottom - 5);
    out[7] = sq(a.left, a.bottom - 3 - h / 2);
}

void dlg_area::on_mouse_move(std::uintptr_t keys, int px, int py) {
    // Moves without the button choose the mode from what lies under the pointer; a drag then uses
    // the mode chosen last, even when the pointer has left the handle. Handles are tested before
    // the area because they lie inside it.
    if (keys != kit::kLeftButton) {
        kit::rect handles[8];
        build_handles(handles);
        drag_mode_ = 0;
        for (int i = 0; i < 8; ++i) {
            if (handles[i].contains(px, py)) {
                drag_mode_ = handle_modes[i];
                return;
            }
        }
        if (area_rect_.contains(px, py)) drag_mode_ = 9;
        return;
    }
    if (drag_mode_ == 0) return;
    kit::rect& a = area_rect_;
    const kit::rect& p = paper_rect_;
    // Each edge is held between the paper and 50 window pixels from the opposite edge. With the
    // paper's left at 43 and the area's right at 300, the left edge can go from 43 to 250. Unlike
    // typed_min, this bound does not depend on the unit.
    const int left = std::min(std::max(px, p.left), a.right - area_min_size);
    const int top = std::min(std::max(py, p.top), a.bottom - area_min_size);
    const int right = std::max(std::min(px, p.right), a.left + area_min_size);
    const int bottom = std::max(std::min(py, p.bottom), a.top + area_min_size);
    auto move_left = [&] {
        a.left = left;
        const float nx = unit_of_pixels(a.left - p.left);
        // The width loses what the start gains, so the right edge stays in place: x from 20 to 30
        // turns width 100 into 90. x_ must still hold the old value here.
        w_ -= nx - x_;
        x_ = nx;
    };
    auto move_top = [&] {
        a.top = top;
        const float ny = unit_of_pixels(a.top - p.top);
        h_ -= ny - y_;
        y_ = ny;
    };
    auto move_right = [&] {
        a.right = right;
        // The cap keeps x_ + w_ within the paper when the conversion from whole window pixels
        // comes out slightly too large.
        w_ = std::min(unit_of_pixels(a.right - p.left) - x_, paper_w_ - x_);
    };
    auto move_bottom = [&] {
        a.bottom = bottom;
        h_ = std::min(unit_of_pixels(a.bottom - p.top) - y_, paper_h_ - y_);
    };
    switch (drag_mode_) {
        case 1:
            move_left();
            move_top();
            break;
        case 2:
            move_top();
            break;
        case 3:
            move_right();
            move_top();
            break;
        case 4:
            move_left();
            break;
        case 5:
            move_right();
            break;
        case 6:
            move_left();
            move_bottom();
            break;
        case 7:
            move_bottom();
            break;
        case 8:
            move_right();
            move_bottom();
            break;
        case 9: {
            // The size is taken before the edges move and put back afterwards, so a move never
            // resizes; w_ and h_ are left alone.
            const int w = a.width(), h = a.height();
            // The offset was stored at the button press: area left 100 and press at 130 give -30,
            // so a pointer at 150 puts the left edge at 120.
            a.left = px + drag_dx_;
            a.top = py + drag_dy_;
            if (a.left < p.left) a.left = p.left;
            if (a.left + w > p.right) a.left = p.right - w;
            if (a.top < p.top) a.top = p.top;
            if (a.top + h > p.bottom) a.top = p.bottom - h;
            a.right = a.left + w;
            a.bottom = a.top + h;
            x_ = std::min(unit_of_pixels(a.left - p.left), paper_w_ - w_);
            y_ = std::min(unit_of_pixels(a.top - p.top), paper_h_ - h_);
            break;
        }
        default:
            break;
    }
    update_texts();
}

// Runs for paint messages and also directly at the end of update_texts, so a changed area shows at
// once.
void dlg_area::paint() {
    kit::canvas* c = kit::begin_paint(hwnd());
    if (!c) return;
    // Drawn off the window's raster and copied over it at once, as a buffered painter does.
    kit::canvas buffer = *c;
    buffer.fill(paper_rect_, kit::rgb(192, 192, 192));
    buffer.fill(area_rect_, kit::rgb(255, 255, 255));
    buffer.frame(area_rect_, kit::rgb(0, 255, 0));
    const kit::colour black = kit::rgb(0, 0, 0);
    int n = 1;
    for (int x = paper_rect_.left + 3; x < paper_rect_.right; x += 3, ++n) {
        // Ruler marks stand 3 pixels apart, and marks 4, 9, 14 and so on are longer, which is one
        // every 15 pixels.
        const int len = n % 5 == 4 ? 5 : 3;
        buffer.line(x, paper_rect_.top, x, paper_rect_.top + len - 1, black);
        buffer.line(x, paper_rect_.bottom - 1, x, paper_rect_.bottom - len, black);
    }
    n = 1;
    for (int y = paper_rect_.top + 3; y < paper_rect_.bottom; y += 3, ++n) {
        const int len = n % 5 == 4 ? 5 : 3;
        buffer.line(paper_rect_.left, y, paper_rect_.left + len - 1, y, black);
        buffer.line(paper_rect_.right - 1, y, paper_rect_.right - len, y, black);
    }
    kit::rect handles[8];
    build_handles(handles);
    // Drawn last, so that the ruler marks do not cover them when the area touches the paper's
    // edge.
    for (const kit::rect& h : handles) buffer.fill(h, kit::rgb(255, 0, 0));
    c->blit(buffer, 0, 0);
    kit::end_paint(hwnd());
}

std::intptr_t dlg_area::handle_message(winmsg::message_id id, std::uintptr_t wparam,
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
        case kit::kMouseMove:
            on_mouse_move(wparam, kit::point_x(lparam), kit::point_y(lparam));
            return 1;
        case kit::kLButtonDown:
            // Only the distance from the pointer to the area's corner is stored here; the drag
            // mode comes from the mouse move before the press.
            drag_dx_ = area_rect_.left - kit::point_x(lparam);
            drag_dy_ = area_rect_.top - kit::point_y(lparam);
            return 1;
        case kit::kLButtonUp:
            drag_mode_ = 0;
            return 1;
        default:
            return 0;
    }
}

}  // namespace qarn::sane::dialogs
