/*
 * Builds one page of scanner options from SANE descriptors and keeps its controls, the driver and
 * a scheme being recorded in step. The page is filled by add_option, one row per option, then
 * lined up once by align_columns. A user's change arrives in handle_message and goes through
 * commit_control, which reads the control, sets the option, records the result and writes it back
 * to the option's other controls. controls_ ties each window to its option, and its creation order
 * matters to several methods. commit_enabled_ keeps the page's own writes from being taken for
 * user input.
 */
#include "dialogs/dlg_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/layer_log.h"
#include "common/texts.h"
#include "dialogs/dlg_area.h"
#include "dialogs/dlg_gamma.h"
#include "dialogs/templates.h"
#include "sane/middleware.h"
#include "schemes/config_scheme.h"

namespace qarn::sane::dialogs {

namespace {

constexpr int gap_x = 20, gap_y = 15, spin_width = 8, scroll_margin = 30;
constexpr int number_edit_width = 50, string_edit_width = 200;
// The SANE_CAP_INACTIVE bit of a descriptor's cap: the option exists but cannot be set at present,
// so its controls are shown disabled.
constexpr std::int32_t inactive_cap = 0x20;
// The value of SANE_STATUS_INVAL, which commit_control treats apart from other failures.
constexpr int status_invalid = 4;

std::string format_int(int v) { return std::to_string(v); }

std::string format_fixed(double v) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", v);
    return text;
}

// Track bars and spins hold whole numbers, so fixed values are kept there as hundredths. The half
// makes the cast round: 0.29 * 100 comes out just under 29 and would otherwise become 28.
int to_hundredths(double v) { return int(v * 100 + 0.5); }

// SANE fixed numbers have 16 fraction bits: a raw 163840 is 2.5.
double fixed_value(std::int32_t raw) { return raw / 65536.0; }

// A SANE word list starts with its own length, so the entries run from index 1 up to and including
// this count. A null list counts as empty.
int word_count(const SANE_Word* list) { return list ? int(list[0]) : 0; }

}  // namespace

// The table must not be null, since it is dereferenced here; a null title becomes an empty one.
dlg_page::dlg_page(window_handle parent, const char* title, const SaneEntryTable* table,
                   SANE_Handle handle)
    : dlg_base(parent, template_option_page),
      title_(title ? title : ""),
      table_(*table),
      handle_(handle) {
    delete_on_destroy_ = true;
    // The window has to exist before the first add_option, because make places every control
    // inside hwnd().
    create(false);
}

dlg_page::~dlg_page() = default;

// All controls of one option share one id, so they are told apart by window, not by id. They are
// recorded in creation order, which align_columns and refresh_option rely on. The host is the
// control that this one depends on, such as the check box beside a button. If creation fails,
// nothing is recorded and null comes back.
window_handle dlg_page::make(kit::control_kind kind, int option, const std::string& text,
                             kit::rect r, int type, int size, window_handle host) {
    window_handle w = kit::create_control(hwnd(), kind, kControlIdBase + option, text, r);
    if (w) controls_.push_back({w, option, type, size, host});
    return w;
}

// The result points into controls_, so do not keep it across a call to make, which adds to that
// list. Null means that the window was not made by this page.
const dlg_page::control_info* dlg_page::info_of(window_handle w) const {
    for (const control_info& c : controls_)
        if (c.window == w) return &c;
    return nullptr;
}

// Keeps creation order, so the title label of a labelled row comes first and a check box comes
// before its button.
std::vector<const dlg_page::control_info*> dlg_page::option_controls(int option) const {
    std::vector<const control_info*> list;
    for (const control_info& c : controls_)
        if (c.option == option) list.push_back(&c);
    return list;
}

std::string dlg_page::option_title(int option) const {
    const SANE_Option_Descriptor* d = table_.get_option_descriptor(handle_, option);
    return d && d->title ? d->title : "";
}

// Returns true only when a row was added. A null value is shown as 0 or as empty text. The row
// starts at next_row_, which moves down only at the end, so an option that is turned away leaves
// no gap.
bool dlg_page::add_option(int option, const SANE_Option_Descriptor* desc, void* value) {
    const std::string name = desc->name ? desc->name : "";
    // The corners of the scan area get no row of their own; their option numbers are kept in this
    // order for open_scan_area, which edits them together.
    static const char* corners[] = {"tl-x", "br-x", "tl-y", "br-y"};
    for (int i = 0; i < 4; ++i) {
        if (name == corners[i]) {
            corner_options_[i] = option;
            return false;
        }
    }
    const std::string title = desc->title ? desc->title : "";
    const kit::extent text = kit::text_extent(title);
    const int type = desc->type, size = desc->size;
    const int y = next_row_;
    int x = margin_;
    int row_width = 0;
    window_handle main = nullptr;
    const std::int32_t v = value ? *static_cast<const std::int32_t*>(value) : 0;

    auto label = [&] {
        make(kit::control_kind::static_text, option, title, {x, y, x + text.width, y + text.height},
             type, size, nullptr);
        // Moves the start of the next control past the label: at x 10 a label 60 wide puts it at
        // 90.
        x += text.width + gap_x;
    };
    auto combo = [&](const std::vector<std::string>& entries, const std::string& current) {
        // Measures the title as well as the entries, so an empty list still gives the box a usable
        // width.
        int width = kit::control_extent(kit::control_kind::combo_box, title).width;
        for (const std::string& e : entries)
            width = std::max(width, kit::control_extent(kit::control_kind::combo_box, e).width);
        // The height covers the opened list, two text heights per entry: 5 entries at 16 give 160.
        const int height = int(entries.size()) * text.height * 2;
        main = make(kit::control_kind::combo_box, option, "", {x, y, x + width, y + height}, type,
                    size, nullptr);
        for (const std::string& e : entries) kit::add_item(main, e);
        // Picks the first entry whose text equals the current value; with no match the box starts
        // without a selection.
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == current) {
                kit::set_selection(main, int(i));
                kit::set_text(main, entries[i]);
                break;
            }
        }
        row_width = x + width + gap_x - margin_;
    };
    // Lays out a number, after its label, as minimum, track bar, maximum, edit and spin; without a
    // range only the edit and the spin are made. refresh_option finds the two limit texts by this
    // order, so a new static text in the row would upset it.
    auto number = [&](bool fixed, bool ranged, double min, double max, double quant) {
        const double current = fixed ? fixed_value(v) : v;
        const std::string shown = fixed ? format_fixed(current) : format_int(v);
        window_handle bar = nullptr;
        if (ranged) {
            // A SANE quant of 0 means no fixed step; 1 takes its place here because the count
            // below divides by the step.
            const double step = std::fabs(quant) < 0.000001 ? 1 : quant;
            const std::string lo = fixed ? format_fixed(min) : format_int(int(min));
            const std::string hi = fixed ? format_fixed(max) : format_int(int(max));
            const int lo_w = kit::text_extent(lo).width, hi_w = kit::text_extent(hi).width;
            // Roughly the number of steps, used only to choose the bar's length: 0 to 255 by 1
            // gives 255 and a short bar, 50 to 600 by 1 gives 550 and a long one.
            const int n = int((max - min + step - 1) / step + 0.5);
            const int width = n < 300 ? 100 : 200;
            make(kit::control_kind::static_text, option, lo, {x, y, x + lo_w, y + text.height},
                 type, size, nullptr);
            bar = make(kit::control_kind::track_bar, option, "",
                       {x + lo_w, y, x + lo_w + width, y + text.height}, type, size, nullptr);
            make(kit::control_kind::static_text, option, hi,
                 {x + lo_w + width, y, x + lo_w + width + hi_w, y + text.height}, type, size,
                 nullptr);
            if (fixed) {
                // A range of 0 to 2.5 becomes 0 to 250 on the bar; read_control_value divides by
                // 100 on the way back.
                kit::set_range(bar, to_hundredths(min), to_hundredths(max));
                kit::set_pos(bar, to_hundredths(current));
            } else {
                kit::set_range(bar, int(min + 0.5), int(max + 0.5));
                kit::set_pos(bar, int(current + 0.5));
            }
            x += lo_w + width + hi_w + gap_x;
        }
        main = make(kit::control_kind::edit, option, shown,
                    {x, y - 2, x + number_edit_width, y - 2 + text.height}, type, size, nullptr);
        if (bar) controls_[controls_.size() - 2].host = main;  // the bar is two controls back
        window_handle spin = make(kit::control_kind::up_down, option, "",
                                  {x + number_edit_width - 1, y - 2,
                                   x + number_edit_width - 1 + spin_width, y - 2 + text.height},
                                  type, size, main);
        if (fixed) {
            kit::set_range(spin, ranged ? to_hundredths(min) : 0,
                           ranged ? to_hundredths(max) : 100 * 100);
            if (!ranged) kit::set_range(spin, 0, 100);
            kit::set_pos(spin, to_hundredths(current));
        } else {
            // Without a range from the driver the spin still needs limits, and 0 to 10000 is used.
            kit::set_range(spin, ranged ? int(min) : 0, ranged ? int(max) : 10000);
            kit::set_pos(spin, v);
            // The int spin writes its position into the edit, which commits when it is left.
            kit::set_buddy(spin, main);
        }
        row_width = x + spin_width + number_edit_width + gap_x - margin_;
    };

    switch (type) {
        case SANE_TYPE_BOOL:
            main = make(kit::control_kind::check_box, option, title,
                        {margin_, y, margin_ + 20 + text.width + 18, y + text.height}, type, size,
                        nullptr);
            kit::set_checked(main, v == 1);
            row_width = 20 + text.width + 18;
            break;
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            const bool fixed = type == SANE_TYPE_FIXED;
            label();
            if (desc->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                const SANE_Word* words = desc->constraint.word_list;
                std::vector<std::string> entries;
                std::string current;
                for (int i = 1; i <= word_count(words); ++i) {
                    entries.push_back(fixed ? format_fixed(fixed_value(words[i]))
                                            : format_int(words[i]));
                    if (words[i] == v) current = entries.back();
                }
                combo(entries, current);
            } else if (desc->constraint_type == SANE_CONSTRAINT_RANGE && desc->constraint.range) {
                const SANE_Range* r = desc->constraint.range;
                if (fixed)
                    number(true, true, fixed_value(r->min), fixed_value(r->max),
                           fixed_value(r->quant));
                else
                    number(false, true, r->min, r->max, r->quant);
            } else {
                number(fixed, false, 0, 0, 0);
            }
            break;
        }
        case SANE_TYPE_STRING: {
            label();
            const std::string current = value ? static_cast<const char*>(value) : "";
            if (desc->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                std::vector<std::string> entries;
                // A SANE string list has no count; it ends at a null pointer. The first test
                // covers a missing list.
                for (const SANE_String_Const* s = desc->constraint.string_list; s && *s; ++s)
                    entries.emplace_back(*s);
                combo(entries, current);
            } else {
                main = make(kit::control_kind::edit, option, current,
                            {x, y, x + string_edit_width, y + text.height}, type, size, nullptr);
                row_width = x + string_edit_width + gap_x - margin_;
            }
            break;
        }
        // Other option types, such as buttons and groups, hold no value to edit and get no row.
        default:
            return false;
    }
    if (!main) return false;
    if (desc->desc && *desc->desc) kit::set_tooltip(main, desc->desc);
    // This runs before the extra button is made, so that button gets its own enabled state below.
    const bool inactive = (desc->cap & inactive_cap) != 0;
    if (inactive)
        for (const control_info* c : option_controls(option)) kit::set_enabled(c->window, false);
    if (name == "is-custom-area" || name == "is-custom-gamma") {
        const bool area = name == "is-custom-area";
        (area ? area_option_ : curve_option_) = option;
        const std::string caption = tr(area ? "设置区域" : "设置色调曲线");
        const kit::extent need = kit::control_extent(kit::control_kind::push_button, caption);
        const int width = std::max(area ? 69 : 78, need.width);
        const int height = std::max(text.height + 3, need.height);
        const int bx = margin_ + row_width + gap_x;
        // The button carries the same option number as its check box and names the box as its
        // host; on_command and write_control_value recognise it by both.
        window_handle b = make(kit::control_kind::push_button, option, caption,
                               {bx, y - 1, bx + width, y - 1 + height}, type, size, main);
        // The button works only while the option is active and its box is ticked.
        kit::set_enabled(b, !inactive && v == 1);
        row_width += gap_x + width;
    } else if (name == "paper") {
        paper_option_ = option;
        paper_ = value ? static_cast<const char*>(value) : "";
    } else if (name == "resolution") {
        // The resolution and the paper are remembered here and in commit_control, because
        // open_scan_area passes them to the area dialog.
        resolution_option_ = option;
        resolution_ = type == SANE_TYPE_FIXED ? float(fixed_value(v)) : float(v);
    }
    content_.width = std::max(content_.width, row_width + 10 + margin_);
    next_row_ += gap_y + text.height;
    content_.height = next_row_;
    // Until set_view_size is called the view counts as large enough for everything.
    view_ = content_;
    return true;
}

// Call it once, after the last add_option. The first control of a row stays where it is while the
// others move, so a second call would move them again by the same amount.
void dlg_page::align_columns() {
    commit_enabled_ = true;
    int widest = 0;
    for (size_t i = 0; i < controls_.size();) {
        // Controls of one option lie next to each other in controls_, so a row is the run from i
        // up to j.
        size_t j = i + 1;
        while (j < controls_.size() && controls_[j].option == controls_[i].option) ++j;
        // A lone check box has nothing to its right to line up, so its width does not push the
        // column out.
        if (j - i > 1) widest = std::max(widest, kit::bounds(controls_[i].window).right);
        i = j;
    }
    for (size_t i = 0; i < controls_.size();) {
        // With first controls ending at 90 and 130, the rest of the first row moves right by 40
        // and the second row stays.
        const int shift = widest - kit::bounds(controls_[i].window).right;
        size_t j = i + 1;
        for (; j < controls_.size() && controls_[j].option == controls_[i].option; ++j) {
            if (shift <= 0) continue;
            kit::rect r = kit::bounds(controls_[j].window);
            r.left += shift;
            r.right += shift;
            kit::set_bounds(controls_[j].window, r);
            content_.width = std::max(content_.width, r.right + gap_x);
        }
        i = j;
    }
}

void dlg_page::set_view_size(int width, int height) {
    view_ = {width, height};
    // A direction scrolls only when the view is smaller than the content; scroll ignores requests
    // for a direction whose flag is off.
    vscroll_ = height < content_.height;
    hscroll_ = width < content_.width;
    scroll_v_ = std::min(scroll_v_, vscroll_ ? content_.height + scroll_margin - height : 0);
    scroll_h_ = std::min(scroll_h_, hscroll_ ? content_.width + scroll_margin - width : 0);
    show_scroll_bars();
}

void dlg_page::show_scroll_bars() {
    kit::set_scroll_bar(
        hwnd(), true,
        {vscroll_, content_.height + scroll_margin - view_.height, view_.height, scroll_v_});
    kit::set_scroll_bar(
        hwnd(), false,
        {hscroll_, content_.width + scroll_margin - view_.width, view_.width, scroll_h_});
}

void dlg_page::wheel(int x, int y, int notches) {
    window_handle under = kit::control_at(hwnd(), x, y);
    const control_info* c = info_of(under);
    if (!c || kit::kind_of(under) != kit::control_kind::edit || notches == 0) return;
    // One message changes the number by one step however many notches it reports: 3 notches turn
    // 12 into 13, or 1.20 into 1.21.
    const int step = notches > 0 ? 1 : -1;
    const std::string t = kit::text(under);
    // Only the text changes: the edit commits when it is left.
    if (c->type == SANE_TYPE_INT)
        kit::set_text(under, format_int(int(std::strtol(t.c_str(), nullptr, 10)) + step));
    else if (c->type == SANE_TYPE_FIXED)
        kit::set_text(under, format_fixed(std::strtod(t.c_str(), nullptr) + step * 0.01));
}

void dlg_page::scroll(bool vertical, int request, int thumb) {
    if (!(vertical ? vscroll_ : hscroll_)) return;
    // A reference, so the one body serves both directions and the new position lands in the right
    // member.
    int& position = vertical ? scroll_v_ : scroll_h_;
    const int page = vertical ? view_.height : view_.width;
    const int extent = vertical ? content_.height : content_.width;
    int next = position;
    switch (request) {
        case 0:
        case 6:
            next -= 1;
            break;
        case 1:
        case 7:
            next += 1;
            break;
        case 2:
            next -= page;
            break;
        case 3:
            next += page;
            break;
        case 4:
        case 5:
            next = thumb;
            break;
        default:
            return;
    }
    // The margin allows scrolling a little past the last row: content 500 high in a view of 400
    // can go to 130. The inner max keeps the upper limit from falling below 0, which clamp
    // requires.
    next = std::clamp(next, 0, std::max(0, extent + scroll_margin - page));
    if (next == position) return;
    // Controls move against the scroll position: going from 0 to 40 gives -40 and shifts them up.
    // The bounds are changed directly, so each later move builds on the one before.
    const int delta = position - next;
    for (const control_info& c : controls_) {
        kit::rect r = kit::bounds(c.window);
        if (vertical) {
            r.top += delta;
            r.bottom += delta;
        } else {
            r.left += delta;
            r.right += delta;
        }
        kit::set_bounds(c.window, r);
    }
    position = next;
    show_scroll_bars();
}

// Returns the value in the form the driver takes, or an empty vector when the control has none to
// give, which commit_control takes as nothing to do. The type is written only for a window that
// belongs to the page.
std::vector<char> dlg_page::read_control_value(window_handle w, int* type) {
    const control_info* c = info_of(w);
    if (!c) return {};
    *type = c->type;
    std::vector<char> value;
    auto put_int = [&](std::int32_t v) {
        // The driver may write back as much as the option's size, so the buffer is never smaller
        // than that, nor than one 32-bit word.
        value.resize(std::max<size_t>(sizeof v, size_t(c->size)));
        std::memcpy(value.data(), &v, sizeof v);
    };
    switch (kit::kind_of(w)) {
        case kit::control_kind::check_box:
            if (c->type == SANE_TYPE_BOOL) put_int(kit::checked(w) ? 1 : 0);
            break;
        case kit::control_kind::track_bar:
            if (c->type == SANE_TYPE_INT) put_int(kit::pos(w));
            // Turns hundredths back into 16-bit fractions: position 250 is 2.5, raw 163840.
            if (c->type == SANE_TYPE_FIXED) put_int(std::int32_t(kit::pos(w) / 100.0 * 65536));
            break;
        case kit::control_kind::edit:
        case kit::control_kind::combo_box: {
            const std::string t = kit::text(w);
            if (c->type == SANE_TYPE_INT)
                put_int(std::int32_t(std::strtol(t.c_str(), nullptr, 10)));
            if (c->type == SANE_TYPE_FIXED)
                put_int(std::int32_t(std::strtod(t.c_str(), nullptr) * 65536));
            if (c->type == SANE_TYPE_STRING) {
                const std::string cut = cut_utf8(t, size_t(std::max(0, c->size)));
                // The buffer is zero-filled and two bytes longer than the option's size, so a text
                // cut to that size is still followed by a zero.
                value.assign(size_t(std::max(0, c->size)) + 2, 0);
                std::memcpy(value.data(), cut.data(), cut.size());
            }
            break;
        }
        case kit::control_kind::up_down:
            // An int spin yields nothing here: its number reaches the driver through the edit it
            // is tied to.
            if (c->type == SANE_TYPE_FIXED) put_int(std::int32_t(kit::pos(w) / 100.0 * 65536));
            break;
        default:
            break;
    }
    return value;
}

// With single false it calls itself for each control of the option, so one value reaches the label
// row's edit, bar and spin alike. With skip_source it leaves out w, the control the user is
// working in.
void dlg_page::write_control_value(window_handle w, int type, const void* value, bool single,
                                   bool skip_source) {
    const control_info* c = info_of(w);
    if (!c) return;
    if (!single) {
        for (const control_info* o : option_controls(c->option))
            if (!(skip_source && o->window == w))
                write_control_value(o->window, type, value, true, false);
        return;
    }
    // Setting a control can raise the same notifications as the user does, which would commit
    // again. The old state is put back, not simply true, because callers such as refresh_option
    // have commits off for longer.
    const bool was = commit_enabled_;
    commit_enabled_ = false;
    const std::int32_t v = *static_cast<const std::int32_t*>(value);
    switch (kit::kind_of(w)) {
        case kit::control_kind::push_button:
            // A button shows no value; the option's value only decides whether it can be pressed,
            // and a disabled check box keeps it disabled too.
            if (c->host && (c->option == area_option_ || c->option == curve_option_))
                kit::set_enabled(w, v == 1 && kit::enabled(c->host));
            break;
        case kit::control_kind::check_box:
            if (type == SANE_TYPE_BOOL) kit::set_checked(w, v == 1);
            break;
        case kit::control_kind::track_bar:
        case kit::control_kind::up_down:
            if (type == SANE_TYPE_INT) kit::set_pos(w, v);
            if (type == SANE_TYPE_FIXED) kit::set_pos(w, to_hundredths(fixed_value(v)));
            break;
        case kit::control_kind::edit:
        case kit::control_kind::combo_box: {
            std::string t;
            if (type == SANE_TYPE_INT) t = format_int(v);
            if (type == SANE_TYPE_FIXED) t = format_fixed(fixed_value(v));
            if (type == SANE_TYPE_STRING) t = static_cast<const char*>(value);
            if (kit::kind_of(w) == kit::control_kind::edit) {
                kit::set_text(w, t);
                break;
            }
            // The entry whose whole text matches, letter case aside; one pass over the list.
            auto same = [&](const std::string& a) {
                return a.size() == t.size() &&
                       std::equal(a.begin(), a.end(), t.begin(), [](char x, char y) {
                           return std::tolower(x) == std::tolower(y);
                       });
            };
            // If no entry matches, the box keeps what it showed before.
            for (int i = 0; i < kit::item_count(w); ++i) {
                if (same(kit::item_text(w, i))) {
                    kit::set_selection(w, i);
                    kit::set_text(w, kit::item_text(w, i));
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
    commit_enabled_ = was;
}

// Carries one user change through: read the control, set the option, record it, then show what the
// driver made of it. It does nothing while the page itself is writing to its controls.
void dlg_page::commit_control(window_handle w) {
    if (!commit_enabled_) return;
    int type = -1;
    std::vector<char> value = read_control_value(w, &type);
    if (value.empty()) return;
    const control_info* c = info_of(w);
    const int option = c->option;
    // Taken before the call because the driver may replace the value in this same buffer with the
    // nearest one it supports; comparing the two texts later reveals that.
    const std::string before = option_value_to_text(type, value.data());
    SANE_Int info = 0;
    const SANE_Status status =
        table_.control_option(handle_, option, SANE_ACTION_SET_VALUE, value.data(), &info);
    bool create = true;
    gb::sane_config_schm* scheme = nullptr;
    // Sent, not posted: the parent has to fill in scheme before the next line, and both addresses
    // are of locals. A scheme left null means nothing is being recorded.
    winmsg::send_message(parent_, kRecordingScheme, reinterpret_cast<std::uintptr_t>(&create),
                         reinterpret_cast<std::intptr_t>(&scheme));
    // Stays off while the message boxes are open. A box takes the focus from an edit, and the loss
    // of focus would otherwise commit the same edit again.
    commit_enabled_ = false;
    if (scheme) {
        // The buffer is recorded as the driver left it, so an adjusted value is stored and not the
        // typed one. Numbers take 4 bytes; an empty text is not recorded.
        if (type != SANE_TYPE_STRING) {
            scheme->set_value_by_id(option, value.data(), 4, false);
        } else if (value[0] != 0) {
            const std::string stored = to_default(value.data());
            scheme->set_value_by_id(option, stored.c_str(), stored.size(), false);
        }
        scheme->release();
    }
    const std::string after = option_value_to_text(type, value.data());
    if (status == status_invalid) {
        const std::string text = tr("此设备不支持将") + " \"" + option_title(option) + "\" " +
                                 tr("设置为") + ": " + before;
        message_box(text, tr("参数错误"), kit::box_icon::error);
        write_control_value(w, type, value.data(), true, false);
    } else {
        if (after != before) {
            const std::string text = tr("原参数") + " \"" + before + "\" " +
                                     tr("不精确或设备不支持，已调整为") + " " + after;
            message_box(text, tr("参数调整"), kit::box_icon::information);
        }
        // When the driver took the value without remark, the control in use is left alone and only
        // its companions follow: a dragged bar updates its edit and spin. Otherwise the source is
        // rewritten as well.
        write_control_value(w, type, value.data(), false, status == 0 && info == 0);
    }
    commit_enabled_ = true;
    const std::int32_t v = *reinterpret_cast<const std::int32_t*>(value.data());
    if (option == resolution_option_)
        resolution_ = type == SANE_TYPE_FIXED ? float(fixed_value(v)) : float(v);
    if (option == paper_option_) paper_ = value.data();
    // One change can alter other options, which the driver reports through info. The reload is
    // posted so that it runs after this commit has finished with its controls and has commits on
    // again.
    if (info != 0 || (status != 0 && status != status_invalid))
        winmsg::post_message(parent_, kReloadOptions, std::uintptr_t(option), 0);
}

// Brings an existing row up to date with a changed descriptor without making controls anew. It
// returns false when the option has no controls on this page.
bool dlg_page::refresh_option(int option, const SANE_Option_Descriptor* desc, void* value) {
    std::vector<const control_info*> list = option_controls(option);
    if (list.empty()) return false;
    commit_enabled_ = false;
    // Counts the static texts in creation order: 0 is the title, 1 the minimum and 2 the maximum,
    // as number lays them out.
    int statics = 0;
    const bool fixed = desc->type == SANE_TYPE_FIXED;
    const bool active = (desc->cap & inactive_cap) == 0;
    for (const control_info* c : list) {
        switch (kit::kind_of(c->window)) {
            case kit::control_kind::combo_box:
                // The list is rebuilt in full and the selection comes back in the second loop,
                // when the value is written.
                kit::clear_items(c->window);
                if (desc->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                    for (const SANE_String_Const* s = desc->constraint.string_list; s && *s; ++s)
                        kit::add_item(c->window, *s);
                } else if (desc->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                    const SANE_Word* words = desc->constraint.word_list;
                    for (int i = 1; i <= word_count(words); ++i)
                        kit::add_item(c->window, fixed ? format_fixed(fixed_value(words[i]))
                                                       : format_int(words[i]));
                }
                break;
            case kit::control_kind::static_text:
                if (desc->constraint_type == SANE_CONSTRAINT_RANGE && desc->constraint.range &&
                    (statics == 1 || statics == 2)) {
                    const SANE_Word w =
                        statics == 1 ? desc->constraint.range->min : desc->constraint.range->max;
                    kit::set_text(c->window, fixed ? format_fixed(fixed_value(w)) : format_int(w));
                }
                ++statics;
                break;
            case kit::control_kind::track_bar:
                if (desc->constraint_type == SANE_CONSTRAINT_RANGE && desc->constraint.range) {
                    const SANE_Range* r = desc->constraint.range;
                    if (fixed)
                        kit::set_range(c->window, to_hundredths(fixed_value(r->min)),
                                       to_hundredths(fixed_value(r->max)));
                    else
                        kit::set_range(c->window, r->min, r->max);
                }
                break;
            default:
                break;
        }
    }
    // Values come after all limits and lists, since a position needs its new range and a selection
    // needs its new entries.
    for (const control_info* c : list) {
        write_control_value(c->window, desc->type, value, true, false);
        kit::set_enabled(c->window, active);
        // The line above enabled the button by the active state alone, so the tick is checked
        // here. The box comes earlier in the list and already shows the new value.
        if (c->host && kit::kind_of(c->window) == kit::control_kind::push_button)
            kit::set_enabled(c->window, active && kit::checked(c->host));
    }
    commit_enabled_ = true;
    return true;
}

void dlg_page::on_command(int code, int id, window_handle w) {
    const control_info* c = info_of(w);
    if (!c) return;
    switch (kit::kind_of(w)) {
        case kit::control_kind::edit:
            // An edit commits when it loses the focus, not at each key, so half-typed numbers do
            // not reach the driver.
            if (code == kit::kKillFocus) commit_control(w);
            return;
        case kit::control_kind::combo_box:
            if (code == kit::kSelChange) commit_control(w);
            return;
        case kit::control_kind::push_button:
            if (c->host && c->option == area_option_) open_scan_area();
            if (c->host && c->option == curve_option_) open_tone_curve();
            return;
        default:
            // Check boxes end up here. A control without a value does no harm, because
            // commit_control stops at an empty read.
            commit_control(w);
            return;
    }
}

std::intptr_t dlg_page::handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    switch (id) {
        case kit::kCommand:
            on_command(kit::command_code(wparam), kit::command_id(wparam),
                       reinterpret_cast<window_handle>(lparam));
            return 1;
        case kit::kNotify: {
            const auto* h = reinterpret_cast<const kit::notify_header*>(lparam);
            if (!h) return 0;
            const kit::control_kind k = kit::kind_of(h->from);
            if (k == kit::control_kind::track_bar) {
                // Let go, or dragged with the button down: values reach the scanner as the
                // thumb moves. The edit beside the bar shows what the bar now holds.
                if (h->code == kit::kReleasedCapture || h->code == kit::kDragDraw)
                    commit_control(h->from);
            } else if (k == kit::control_kind::up_down) {
                const control_info* c = info_of(h->from);
                // An int spin is left out because its number is committed by the edit when that is
                // left; a fixed spin has no such tie and commits itself.
                if (c && c->type != SANE_TYPE_INT) commit_control(h->from);
            } else if (k != kit::control_kind::push_button && k != kit::control_kind::check_box) {
                commit_control(h->from);
            }
            return 1;
        }
        case kit::kVScroll:
        case kit::kHScroll:
            // The low word holds the request and the high word the thumb position, which therefore
            // cannot exceed 65535.
            scroll(id == kit::kVScroll, int(wparam & 0xFFFF), int((wparam >> 16) & 0xFFFF));
            return 1;
        case kit::kMouseWheel: {
            window_handle under =
                kit::control_at(hwnd(), kit::point_x(lparam), kit::point_y(lparam));
            const control_info* c = info_of(under);
            // Over anything but a number edit the message is reported as unhandled.
            if (!c || kit::kind_of(under) != kit::control_kind::edit ||
                (c->type != SANE_TYPE_INT && c->type != SANE_TYPE_FIXED))
                return 0;
            wheel(kit::point_x(lparam), kit::point_y(lparam),
                  std::int16_t((wparam >> 16) & 0xFFFF) / kit::kWheelDelta);
            return 1;
        }
        case kit::kDestroy:
            return 1;
        default:
            return 0;
    }
}

// Edits the four corner options as one rectangle. The driver's values are read first and written
// back only if the dialog ends with 1.
void dlg_page::open_scan_area() {
    dlg_area area(parent_);
    if (!area.create(false)) return;
    unsigned int length = 0;
    std::string paper = paper_;
    // The driver gets a copy with 64 spare bytes, so paper_ itself stays as it is.
    paper.resize(paper.size() + 64);
    table_.io_control(handle_, 0x0C0DE123, paper.data(), &length);
    // One word carries two sizes, the first in the low half: 0x012900D2 gives 210 and 297.
    area.set_paper(paper_, float(length & 0xFFFF), float((length >> 16) & 0xFFFF), resolution_);
    float corner[4] = {0, 0, 0, 0};  // tl-x, br-x, tl-y, br-y
    for (int i = 0; i < 4; ++i) {
        std::int32_t v = 0;
        // A negative number marks a corner the device does not offer; it counts as 0 here and is
        // passed over when writing.
        if (corner_options_[i] >= 0)
            table_.control_option(handle_, corner_options_[i], SANE_ACTION_GET_VALUE, &v, nullptr);
        corner[i] = float(fixed_value(v));
    }
    // Turns corners into origin and size: left 10 and right 110 become x 10 and width 100.
    area.set_area(corner[0], corner[2], corner[1] - corner[0], corner[3] - corner[2]);
    if (area.run_modal(parent_) != 1) return;
    bool create = true;
    gb::sane_config_schm* scheme = nullptr;
    winmsg::send_message(parent_, kRecordingScheme, reinterpret_cast<std::uintptr_t>(&create),
                         reinterpret_cast<std::intptr_t>(&scheme));
    const float x = area.area_x_mm(), y = area.area_y_mm();
    const float values[4] = {x, y, x + area.area_width_mm(), y + area.area_height_mm()};
    // Follows the order of values, both top-left numbers first, which differs from the order in
    // corner_options_. The two arrays must be changed together.
    const int order[4] = {corner_options_[0], corner_options_[2], corner_options_[1],
                          corner_options_[3]};
    for (int i = 0; i < 4; ++i) {
        if (order[i] < 0) continue;
        // Back to 16 fraction bits: 10.5 becomes 688128. The same variable is recorded after the
        // call, so the scheme gets any change the driver made to it.
        std::int32_t v = std::int32_t(values[i] * 65536);
        table_.control_option(handle_, order[i], SANE_ACTION_SET_VALUE, &v, nullptr);
        if (scheme) scheme->set_value_by_id(order[i], &v, 4, false);
    }
    if (scheme) scheme->release();
}

void dlg_page::open_tone_curve() {
    constexpr unsigned int io_read_gamma = 0x0C0DE120, io_write_gamma = 0x0C0DE121;
    dlg_gamma curve(parent_, true);
    if (!curve.create(false)) return;
    custom_gamma_record record = identity_gamma_record();
    unsigned int length = unsigned(record.size());
    // A failed read may have left part of a curve in the record, so it is set back to the identity
    // curve before the dialog shows it.
    if (table_.io_control(handle_, io_read_gamma, record.data(), &length) != SANE_STATUS_GOOD)
        record = identity_gamma_record();
    curve.load_curve(record);
    if (curve.run_modal(parent_) != 1) return;
    curve.export_curve(record);
    // The driver may have changed the length during the read, so it is set again for the write.
    length = unsigned(record.size());
    if (table_.io_control(handle_, io_write_gamma, record.data(), &length) != SANE_STATUS_GOOD)
        QS_LOG(InfoLog, "The device did not take the custom tone curve.");
    bool create = true;
    gb::sane_config_schm* scheme = nullptr;
    winmsg::send_message(parent_, kRecordingScheme, reinterpret_cast<std::uintptr_t>(&create),
                         reinterpret_cast<std::intptr_t>(&scheme));
    if (!scheme) return;
    // The whole curve is stored under the number of the is-custom-gamma option, with true as the
    // last argument where the plain option values pass false.
    scheme->set_value_by_id(curve_option_, record.data(), record.size(), true);
    scheme->release();
}

}  // namespace qarn::sane::dialogs
