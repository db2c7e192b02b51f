// The dialog kit: dialogs made from templates and their common controls on the window-message
// layer. A dialog and its controls are windows of the thread that made them; their state (text,
// check, items, range, bounds) lives here, so a dialog's code runs the same whatever shows it.
// A back end shows them: the headless one of this kit (fixed text metrics, memory rasters,
// scripted answers) or the Qt Widgets plug-in (libQarnDialogKitQt.so), loaded at the first
// show, which mirrors the state onto widgets on its GUI thread and posts the user's input back
// to the dialog's thread.
//
// For code written against the Windows calls: CreateDialogParam create_dialog, GetDlgItem item,
// GetDlgCtrlID control_id, Get/SetWindowText text/set_text, Get/SetWindowRect bounds/set_bounds,
// EnableWindow set_enabled, ShowWindow set_visible, BM_GET/SETCHECK check/set_check,
// CB_ADDSTRING/LVM_INSERTITEM add_item, CB_GETCURSEL selection, TBM_/UDM_ SETRANGE/SETPOS
// set_range/set_pos, SetTimer/KillTimer set_timer/kill_timer, GetTextExtentPoint text_extent,
// MessageBox message_box, BeginPaint/EndPaint begin_paint/end_paint over a canvas.
#ifndef QARN_DIALOGKIT_DIALOGKIT_H
#define QARN_DIALOGKIT_DIALOGKIT_H

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qarn_winmsg/winmsg.h"

#define QARN_DIALOGKIT_API __attribute__((visibility("default")))

namespace qarn::dialogkit {

using winmsg::message_id;
using winmsg::window_handle;

// Messages a dialog procedure receives (the Windows numbers, so tables written for them read
// the same).
inline constexpr message_id kDestroy = 0x0002;
inline constexpr message_id kPaint = 0x000F;
inline constexpr message_id kClose = 0x0010;
inline constexpr message_id kDrawItem = 0x002B;
inline constexpr message_id kNotify = 0x004E;
inline constexpr message_id kNcDestroy = 0x0082;
inline constexpr message_id kInitDialog = 0x0110;  // lparam: the creator's parameter
inline constexpr message_id kCommand = 0x0111;     // wparam: command_wparam; lparam: control
inline constexpr message_id kTimer = 0x0113;       // wparam: timer id
inline constexpr message_id kHScroll = 0x0114;
inline constexpr message_id kVScroll = 0x0115;
inline constexpr message_id kMouseMove = 0x0200;  // wparam: key state; lparam: point_lparam
inline constexpr message_id kLButtonDown = 0x0201;
inline constexpr message_id kLButtonUp = 0x0202;
// wparam: the turn in the high word as a signed count, 120 a notch (kWheelDelta), up positive;
// lparam: point_lparam in the dialog's client area.
inline constexpr message_id kMouseWheel = 0x020A;
inline constexpr int kWheelDelta = 120;

// Notification codes of kCommand (high word of wparam).
inline constexpr int kClicked = 0;         // buttons, check boxes, radio buttons
inline constexpr int kSelChange = 1;       // combo box selection changed by the user
inline constexpr int kKillFocus = 0x0200;  // edit lost the focus
inline constexpr int kEditChange = 0x0300;

// kNotify: lparam points at one of these.
struct notify_header {
    window_handle from;
    int id;
    int code;
};
inline constexpr int kReleasedCapture = -16;  // track bar let go
// A track bar redrawn while the left button holds it (being dragged, with the focus).
inline constexpr int kDragDraw = -12;
inline constexpr int kEndLabelEdit = -176;  // list view rename: notify_text carries the text
inline constexpr int kBeginLabelEdit = -175;
inline constexpr int kItemChanged = -101;  // list view selection: notify_item
struct notify_item {
    notify_header header;
    int item;
    bool selected;
};
struct notify_text {
    notify_header header;
    int item;
    const char* text;  // null: the edit was cancelled
};
inline constexpr int kDeltaPos = -722;  // up-down arrow: notify_updown, the position already moved
struct notify_updown {
    notify_header header;
    int pos;
    int delta;
};

inline constexpr std::uintptr_t command_wparam(int id, int code) {
    return (std::uintptr_t(std::uint16_t(code)) << 16) | std::uint16_t(id);
}
inline constexpr int command_id(std::uintptr_t wparam) { return int(wparam & 0xFFFF); }
inline constexpr int command_code(std::uintptr_t wparam) { return int((wparam >> 16) & 0xFFFF); }
inline constexpr std::intptr_t point_lparam(int x, int y) {
    return std::intptr_t((std::uint32_t(std::uint16_t(y)) << 16) | std::uint16_t(x));
}
inline constexpr int point_x(std::intptr_t lparam) { return std::int16_t(lparam & 0xFFFF); }
inline constexpr int point_y(std::intptr_t lparam) { return std::int16_t((lparam >> 16) & 0xFFFF); }
inline constexpr std::uintptr_t kLeftButton = 1;  // kMouseMove key state

enum class control_kind {
    dialog,
    static_text,
    push_button,
    check_box,
    radio_button,
    edit,
    multiline_edit,
    combo_box,
    list_view,
    track_bar,
    up_down,
    tab,
    frame,
};

struct rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct extent {
    std::int32_t width = 0, height = 0;
};

// One control of a template: its id, kind, text and rectangle in the dialog's client area.
struct control_template {
    int id;
    control_kind kind;
    const char* text;
    rect bounds;
    bool visible = true;
};

// A template's rectangles are pixels for a text line 16 pixels high; a back end whose line is
// taller gets them grown in proportion (the dialog's position stays).
struct dialog_template {
    int id;
    const char* caption;
    rect bounds;  // the client area; left and top are where the dialog first stands
    bool child;   // a child page inside another dialog: never touches its parent's state
    std::vector<control_template> controls;
};

// --- The dialog manager (the dialog's own thread unless said otherwise) -----------------------

// Makes the dialog and its controls as windows of the calling thread with `proc` as the
// dialog's procedure, then sends it kInitDialog with `init` as lparam. Hidden until shown.
QARN_DIALOGKIT_API window_handle create_dialog(const dialog_template& tpl, window_handle parent,
                                               winmsg::window_proc proc, std::intptr_t init);
// Sends kDestroy, destroys the controls, sends kNcDestroy and destroys the window. The
// back end forgets it. False when the handle is not a dialog of this thread.
QARN_DIALOGKIT_API bool destroy_dialog(window_handle dialog);
QARN_DIALOGKIT_API bool is_dialog(window_handle window);
QARN_DIALOGKIT_API window_handle dialog_parent(window_handle dialog);
QARN_DIALOGKIT_API int dialog_template_id(window_handle dialog);
QARN_DIALOGKIT_API bool is_child_dialog(window_handle dialog);
// Shows or hides a dialog through the back end (from any thread). False when no back end can
// show anything (no display): nothing is made then.
QARN_DIALOGKIT_API bool show_dialog(window_handle dialog, bool visible);

// A control made at run time (the option pages build theirs).
QARN_DIALOGKIT_API window_handle create_control(window_handle dialog, control_kind kind, int id,
                                                std::string_view text, rect bounds);
// The first control with the id; null when none.
QARN_DIALOGKIT_API window_handle item(window_handle dialog, int id);
// The dialog's controls in creation order.
QARN_DIALOGKIT_API std::vector<window_handle> controls(window_handle dialog);
QARN_DIALOGKIT_API window_handle control_dialog(window_handle control);
QARN_DIALOGKIT_API int control_id(window_handle control);
QARN_DIALOGKIT_API control_kind kind_of(window_handle window);

// Control state, readable and writable from any thread (the back end reads it to mirror).
QARN_DIALOGKIT_API std::string text(window_handle window);
QARN_DIALOGKIT_API bool set_text(window_handle window, std::string_view text);
QARN_DIALOGKIT_API rect bounds(window_handle window);
QARN_DIALOGKIT_API bool set_bounds(window_handle window, rect r);
QARN_DIALOGKIT_API bool enabled(window_handle window);
QARN_DIALOGKIT_API bool set_enabled(window_handle window, bool on);
QARN_DIALOGKIT_API bool visible(window_handle window);
QARN_DIALOGKIT_API bool set_visible(window_handle window, bool on);
QARN_DIALOGKIT_API bool checked(window_handle control);
QARN_DIALOGKIT_API bool set_checked(window_handle control, bool on);
QARN_DIALOGKIT_API int add_item(window_handle control, std::string_view text);
QARN_DIALOGKIT_API bool remove_item(window_handle control, int index);
QARN_DIALOGKIT_API void clear_items(window_handle control);
QARN_DIALOGKIT_API int item_count(window_handle control);
QARN_DIALOGKIT_API std::string item_text(window_handle control, int index);
QARN_DIALOGKIT_API bool set_item_text(window_handle control, int index, std::string_view text);
// Combo box: the one selected item (-1 none). List view: the first selected.
QARN_DIALOGKIT_API int selection(window_handle control);
QARN_DIALOGKIT_API bool set_selection(window_handle control, int index);
// List views select several.
QARN_DIALOGKIT_API bool item_selected(window_handle control, int index);
QARN_DIALOGKIT_API bool set_item_selected(window_handle control, int index, bool on);
QARN_DIALOGKIT_API bool set_range(window_handle control, int min, int max);
QARN_DIALOGKIT_API int range_min(window_handle control);
QARN_DIALOGKIT_API int range_max(window_handle control);
QARN_DIALOGKIT_API bool set_pos(window_handle control, int pos);  // clamped to the range
QARN_DIALOGKIT_API int pos(window_handle control);
QARN_DIALOGKIT_API bool set_focus(window_handle control);
QARN_DIALOGKIT_API window_handle focus(window_handle dialog);
// The text shown while the pointer rests on a control ("" none).
QARN_DIALOGKIT_API bool set_tooltip(window_handle control, std::string_view text);
QARN_DIALOGKIT_API std::string tooltip(window_handle control);
// An up-down control's buddy: each arrow step writes the new position into the buddy's text as
// an integer. Null: no buddy.
QARN_DIALOGKIT_API bool set_buddy(window_handle up_down, window_handle buddy);
QARN_DIALOGKIT_API window_handle buddy(window_handle up_down);
// Opens a push button's menu once: its entries are the button's items ("-" a separator, the
// selected one checked), and the back end hands the chosen entry back as a menu command
// (first_command + the entry's position). A back end without menus shows nothing.
QARN_DIALOGKIT_API bool open_menu(window_handle button, int first_command);
// How often the button's menu was asked for, and its first command.
QARN_DIALOGKIT_API unsigned menu_requests(window_handle button, int* first_command);
// A dialog's own scroll bars: shown or not, the range 0..max, the page size and the position.
struct scroll_bar {
    bool shown = false;
    int max = 0;
    int page = 0;
    int pos = 0;
    bool operator==(const scroll_bar& o) const {
        return shown == o.shown && max == o.max && page == o.page && pos == o.pos;
    }
};
QARN_DIALOGKIT_API bool set_scroll_bar(window_handle dialog, bool vertical, scroll_bar bar);
QARN_DIALOGKIT_API scroll_bar get_scroll_bar(window_handle dialog, bool vertical);
// The visible control of the dialog under the point of its client area, the last made first
// (what was made later lies on top); null when none.
QARN_DIALOGKIT_API window_handle control_at(window_handle dialog, int x, int y);

// --- Timers ------------------------------------------------------------------------------------

// Posts kTimer (wparam = id) to the window every `ms` until killed or the window goes. A second
// set of the same id restarts it.
QARN_DIALOGKIT_API bool set_timer(window_handle window, std::uintptr_t id, std::uint32_t ms);
QARN_DIALOGKIT_API bool kill_timer(window_handle window, std::uintptr_t id);
// Tests: the timers follow a clock moved by advance_clock instead of the monotonic clock.
QARN_DIALOGKIT_API void use_manual_clock(bool manual);
QARN_DIALOGKIT_API void advance_clock(std::chrono::milliseconds by);

// --- Painting ----------------------------------------------------------------------------------

using colour = std::uint32_t;  // 0xRRGGBB
inline constexpr colour rgb(int r, int g, int b) {
    return colour((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}
// The colour a static text is drawn in (black until set).
QARN_DIALOGKIT_API bool set_text_colour(window_handle control, colour c);
QARN_DIALOGKIT_API colour text_colour(window_handle control);

// A raster in memory: what a dialog paints goes here, and the back end shows it.
class QARN_DIALOGKIT_API canvas {
public:
    canvas() = default;
    canvas(int width, int height, colour background = rgb(240, 240, 240));
    int width() const { return width_; }
    int height() const { return height_; }
    colour at(int x, int y) const;
    void fill(const rect& r, colour c);
    // A 1-pixel line, end points included.
    void line(int x0, int y0, int x1, int y1, colour c);
    void frame(const rect& r, colour c);  // outline of r, right and bottom exclusive
    void ellipse(const rect& r, colour c, bool filled);
    // Copies `from` (whole) with its top-left at (x, y), clipped.
    void blit(const canvas& from, int x, int y);
    const std::vector<colour>& pixels() const { return pixels_; }

private:
    void put(int x, int y, colour c);
    int width_ = 0, height_ = 0;
    std::vector<colour> pixels_;
};

// The dialog's raster (sized to its client area) for its own thread to paint, starting as last
// painted; end_paint makes it what the back end shows. Null when the handle is not a dialog.
QARN_DIALOGKIT_API canvas* begin_paint(window_handle dialog);
QARN_DIALOGKIT_API void end_paint(window_handle dialog);
// A copy of the dialog's raster as last painted.
QARN_DIALOGKIT_API canvas painted(window_handle dialog);
// Asks the dialog to paint: posts kPaint once until it paints.
QARN_DIALOGKIT_API void invalidate(window_handle dialog);

// --- Text metrics and message boxes ------------------------------------------------------------

QARN_DIALOGKIT_API extent text_extent(std::string_view text);
// The size a control of this kind needs to show the text whole (a combo box: an item, beside
// its arrow), as the back end draws it.
QARN_DIALOGKIT_API extent control_extent(control_kind kind, std::string_view text);
// The part of the screen windows may take (without panels and task bars), as the back end
// shows them; {0, 0} when it cannot say (the headless back end).
QARN_DIALOGKIT_API extent screen_area();

enum class box_icon { none = 0, error = 0x10, question = 0x20, warning = 0x30, information = 0x40 };
// A box over `parent` with an OK button: blocks the calling thread (which keeps serving its
// sends) until answered; 1 (OK), or 0 when nothing could be shown. The button says `ok_text`
// (the language of the box's texts), or the back end's own word when that is empty.
QARN_DIALOGKIT_API int message_box(window_handle parent, std::string_view text,
                                   std::string_view caption, box_icon icon,
                                   std::string_view ok_text = {});
// The same box that nobody waits for: shown on the back end's GUI thread, it goes when its
// user closes it. False when nothing could be shown (no display).
QARN_DIALOGKIT_API bool notice_box(window_handle parent, std::string_view text,
                                   std::string_view caption, box_icon icon,
                                   std::string_view ok_text = {});

// --- Back ends ---------------------------------------------------------------------------------

// What shows the dialogs. Calls come from the dialogs' threads; none may wait for a GUI thread
// that could be waiting for them (mirror and return).
class QARN_DIALOGKIT_API backend {
public:
    virtual ~backend();
    // False when nothing can be shown (no display, no GUI application usable): no dialog is
    // made then.
    virtual bool usable() = 0;
    virtual extent measure(std::string_view text) = 0;
    // What a control of the kind needs around its text; by default a combo box's arrow (20).
    virtual extent control_padding(control_kind kind);
    // The screen's area for windows; by default unknown ({0, 0}).
    virtual extent screen_area();
    virtual void dialog_made(window_handle dialog) = 0;
    virtual void dialog_shown(window_handle dialog, bool visible) = 0;
    virtual void dialog_gone(window_handle dialog) = 0;
    // Some state of the window (a dialog or a control) changed.
    virtual void changed(window_handle window) = 0;
    virtual void painted(window_handle dialog) = 0;
    virtual int message_box(window_handle parent, std::string_view text, std::string_view caption,
                            box_icon icon, std::string_view ok_text) = 0;
    // Shows the box and returns at once; by default a back end has none.
    virtual bool notice_box(window_handle parent, std::string_view text, std::string_view caption,
                            box_icon icon, std::string_view ok_text);
};

// The headless back end: 8 pixels per character, 16 high; boxes are recorded and answered at
// once (after a scripted wait when a test asks for one).
class QARN_DIALOGKIT_API headless_backend : public backend {
public:
    struct box {
        window_handle parent;
        std::string text;
        std::string caption;
        box_icon icon;
        std::string ok_text;
        bool waited = true;  // false: a notice box, answered by nobody
    };
    bool usable() override { return true; }
    extent measure(std::string_view text) override;
    void dialog_made(window_handle) override {}
    void dialog_shown(window_handle, bool) override {}
    void dialog_gone(window_handle) override {}
    void changed(window_handle) override {}
    void painted(window_handle) override {}
    int message_box(window_handle parent, std::string_view text, std::string_view caption,
                    box_icon icon, std::string_view ok_text) override;
    bool notice_box(window_handle parent, std::string_view text, std::string_view caption,
                    box_icon icon, std::string_view ok_text) override;
    // Every box shown so far, oldest first.
    std::vector<box> boxes();
    void clear_boxes();
};

// Uses `b` (not owned; null: back to choosing at the next show) for every dialog made after.
QARN_DIALOGKIT_API void set_backend(backend* b);
// The back end in use, choosing one at the first call: the one set, else the headless one when
// QARN_DIALOGKIT_BACKEND=headless, else the Qt plug-in beside this library; null when none is
// usable (then nothing is shown).
QARN_DIALOGKIT_API backend* active_backend();
// Why active_backend() gave none ("" when it gave one).
QARN_DIALOGKIT_API std::string backend_problem();

// --- Input, as a back end (or a test) hands it to the dialog's thread --------------------------
namespace input {
// A click: check boxes toggle, radio buttons check (and clear their group's others), then the
// dialog gets kCommand kClicked. False when the control is not an enabled one.
QARN_DIALOGKIT_API bool click(window_handle control);
// New text in an edit: kEditChange, then, with leave, kKillFocus.
QARN_DIALOGKIT_API bool type(window_handle edit, std::string_view text, bool leave = true);
// Another combo-box item: kSelChange.
QARN_DIALOGKIT_API bool choose(window_handle combo, int index);
// A new track-bar position: kHScroll and a released-capture notification.
QARN_DIALOGKIT_API bool slide(window_handle track_bar, int pos);
// The thumb dragged to a position with the button still down: kHScroll and a kDragDraw
// notification.
QARN_DIALOGKIT_API bool drag(window_handle track_bar, int pos);
// The frame's close button: kClose to the dialog.
QARN_DIALOGKIT_API bool close_frame(window_handle dialog);
QARN_DIALOGKIT_API bool select_list_item(window_handle list, int index, bool selected);
QARN_DIALOGKIT_API bool rename_list_item(window_handle list, int index, const std::string& text);
QARN_DIALOGKIT_API bool mouse(window_handle dialog, message_id what, int x, int y, bool left_down);
// The wheel turned by `notches` (up positive) over the point: kMouseWheel to the dialog.
QARN_DIALOGKIT_API bool wheel(window_handle dialog, int x, int y, int notches);
// An up-down arrow: the position moves by `delta` within the range, the buddy shows it, and the
// dialog gets kNotify kDeltaPos. False when disabled or hidden.
QARN_DIALOGKIT_API bool spin(window_handle up_down, int delta);
// Another tab: the tab control's selection, then kNotify kItemChanged.
QARN_DIALOGKIT_API bool select_tab(window_handle tab, int index);
// The dialog's scroll bar moved: kVScroll or kHScroll with the request (0 line up, 1 line down,
// 2 page up, 3 page down, 4/5 thumb at `thumb`, 6 top, 7 bottom) and the thumb's position.
QARN_DIALOGKIT_API bool scroll(window_handle dialog, bool vertical, int request, int thumb);
// A menu command to the dialog (kCommand from no control).
QARN_DIALOGKIT_API bool menu_command(window_handle dialog, int id);
}  // namespace input

// The visible dialogs of the process whose caption is `caption` (any thread).
QARN_DIALOGKIT_API std::vector<window_handle> find_dialogs(std::string_view caption);
// Every live dialog made from template `id`.
QARN_DIALOGKIT_API std::vector<window_handle> dialogs_of_template(int id);

}  // namespace qarn::dialogkit

#endif  // QARN_DIALOGKIT_DIALOGKIT_H
