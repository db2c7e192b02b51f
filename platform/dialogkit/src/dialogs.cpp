// The dialog manager: dialogs from templates, their controls and the state they keep.
#include <algorithm>

#include "state.h"

namespace qarn::dialogkit {

namespace detail {

// Guards the window table and the states in it. std::mutex is not recursive, so code that holds it
// must use find() and never the public accessors, which lock it themselves.
std::mutex& lock() {
    static std::mutex* m = new std::mutex;  // outlives every thread that may still ask
    return *m;
}

std::unordered_map<window_handle, window_state>& windows() {
    static auto* map = new std::unordered_map<window_handle, window_state>;
    return *map;
}

// The caller must hold the lock. Entries of an unordered_map stay put when others are added, so
// the pointer is good until its own entry is erased, but it must not be used once the lock is
// released.
window_state* find(window_handle window) {
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : &it->second;
}

// To be called without the lock, so that the back end can read the new state through the
// accessors.
void notify_changed(window_handle window) {
    if (backend* b = active_backend()) b->changed(window);
}

}  // namespace detail

using detail::find;
using detail::lock;

namespace {

// Runs `f` on the window's state under the lock; `fallback` when it is none of ours.
template <typename F, typename R>
R with_state(window_handle w, R fallback, F f) {
    // `f` runs with the lock held and must touch nothing but the state it is given. The result is
    // returned by value, so callers get copies of strings and lists, not views into the table.
    std::lock_guard<std::mutex> g(lock());
    detail::window_state* s = find(w);
    return s ? f(*s) : fallback;
}

// A change of state the back end hears about.
template <typename F>
bool change(window_handle w, F f) {
    // The notification waits until with_state has released the lock. It goes out even when `f`
    // stored the value that was already there; calls that can refuse their input use with_state
    // directly and notify only on success.
    bool ok = with_state(w, false, [&](detail::window_state& s) {
        f(s);
        return true;
    });
    if (ok) detail::notify_changed(w);
    return ok;
}

// Tells the back end nothing: create_dialog announces a whole dialog at once, and create_control
// notifies for a single control.
window_handle make_control(window_handle dialog, control_kind kind, int id, std::string_view text,
                           rect r, bool shown) {
    window_handle w = winmsg::create_window(detail::control_proc);
    if (!w) return nullptr;
    {
        std::lock_guard<std::mutex> g(lock());
        // The dialog is looked up under the same hold of the lock that registers the control, so
        // it cannot vanish between the check and the push_back. If it is already gone, the new
        // window is given back.
        detail::window_state* d = find(dialog);
        if (!d || d->kind != control_kind::dialog) {
            winmsg::destroy_window(w);
            return nullptr;
        }
        // The order of creation matters: item() returns the first match from the front,
        // control_at() searches from the back.
        d->controls.push_back(w);
        detail::window_state& s = detail::windows()[w];
        s.kind = kind;
        s.id = id;
        s.dialog = dialog;
        s.text = std::string(text);
        s.bounds = r;
        s.visible = shown;
    }
    winmsg::set_window_class_name(w, "dialogkit control");
    return w;
}

// Templates are drawn for a text line 16 pixels high; a back end whose font is larger gets them
// grown by as much, so that their texts keep their room (never shrunk: the sizes are minimums).
constexpr int template_line_height = 16;

struct template_scale {
    int line;
    rect operator()(const rect& r) const {
        if (line <= template_line_height) return r;
        // Edges are scaled rather than widths, so controls that touch still touch. With a line of
        // 20, a rect from 10 to 30 becomes 12 to 37, and a neighbour starting at 30 starts at 37
        // too. Integer division drops the fraction.
        const auto at = [&](int v) { return v * line / template_line_height; };
        return {at(r.left), at(r.top), at(r.right), at(r.bottom)};
    }
};

}  // namespace

// Returns null without a back end, because the font must be measured before anything can be sized.
// The dialog is registered first, then gets its controls, is announced to the back end and finally
// receives kInitDialog.
window_handle create_dialog(const dialog_template& tpl, window_handle parent,
                            winmsg::window_proc proc, std::intptr_t init) {
    backend* b = active_backend();
    if (!b) return nullptr;
    window_handle w = winmsg::create_window(proc);
    if (!w) return nullptr;
    const template_scale scaled{b->measure("Xg").height};
    // The dialog stays where its template places it; its size grows with the font.
    const rect size = scaled({0, 0, tpl.bounds.width(), tpl.bounds.height()});
    // With a line of 20, a 300 by 160 template becomes 375 by 200, while left and top stay
    // unscaled.
    const rect bounds{tpl.bounds.left, tpl.bounds.top, tpl.bounds.left + size.right,
                      tpl.bounds.top + size.bottom};
    {
        std::lock_guard<std::mutex> g(lock());
        detail::window_state& s = detail::windows()[w];
        s.kind = control_kind::dialog;
        s.id = tpl.id;
        s.template_id = tpl.id;
        // For a dialog this field holds the parent, for a control the dialog it sits in;
        // dialog_parent and control_dialog check the kind to keep the two apart.
        s.dialog = parent;
        s.text = tpl.caption ? tpl.caption : "";
        s.bounds = bounds;
        // Hidden until show_dialog is called, so find_dialogs does not report it yet.
        s.visible = false;
        s.child = tpl.child;
        // begin_paint refuses a dialog without a raster, so it has one before any message can
        // reach it.
        s.raster = std::make_shared<canvas>(bounds.width(), bounds.height());
    }
    // Dialogs are found by their template (class) and caption, as the layer finds its windows.
    winmsg::set_window_class_name(w, "#32770");
    winmsg::set_window_text(w, tpl.caption ? tpl.caption : "");
    winmsg::set_window_size(w, bounds.width(), bounds.height());
    if (parent && !tpl.child) winmsg::set_window_owner(w, parent);
    // The controls must exist before dialog_made and kInitDialog, so that the back end and the
    // dialog's procedure can already find them.
    for (const control_template& c : tpl.controls)
        make_control(w, c.kind, c.id, c.text ? c.text : "", scaled(c.bounds), c.visible);
    b->dialog_made(w);
    winmsg::send_message(w, kInitDialog, 0, init);
    // The procedure may destroy the dialog while handling kInitDialog; the caller then gets null
    // instead of a dead handle.
    return winmsg::is_window(w) ? w : nullptr;
}

// Tears down in a fixed order: kDestroy, timers, back end, the controls' states and windows,
// kNcDestroy, then the dialog's own state and window. The lock is released around each message and
// call to the back end, since their handlers may use the accessors.
bool destroy_dialog(window_handle dialog) {
    // Only the thread that owns the dialog may destroy it; a call from another thread changes
    // nothing and returns false.
    if (winmsg::window_thread(dialog) != winmsg::current_thread_id()) return false;
    std::vector<window_handle> list;
    {
        std::lock_guard<std::mutex> g(lock());
        detail::window_state* s = find(dialog);
        if (!s || s->kind != control_kind::dialog) return false;
        list = s->controls;
    }
    // Sent while the controls are still registered, so the handler can read their final texts and
    // values.
    winmsg::send_message(dialog, kDestroy, 0, 0);
    detail::forget_timers(dialog);
    if (backend* b = active_backend()) b->dialog_gone(dialog);
    {
        std::lock_guard<std::mutex> g(lock());
        for (window_handle c : list) detail::windows().erase(c);
        // Looked up again, because the lock was released in between and the earlier pointer may no
        // longer hold.
        if (detail::window_state* s = find(dialog)) s->controls.clear();
    }
    for (window_handle c : list) winmsg::destroy_window(c);
    // By now the controls are gone, but the dialog's own state can still be read by the handler.
    winmsg::send_message(dialog, kNcDestroy, 0, 0);
    {
        std::lock_guard<std::mutex> g(lock());
        detail::windows().erase(dialog);
    }
    return winmsg::destroy_window(dialog);
}

bool is_dialog(window_handle w) {
    return with_state(w, false,
                      [](detail::window_state& s) { return s.kind == control_kind::dialog; });
}

window_handle dialog_parent(window_handle dialog) {
    // The null is typed because with_state takes its return type from the fallback; a bare nullptr
    // would deduce std::nullptr_t.
    return with_state(dialog, window_handle(nullptr), [](detail::window_state& s) {
        return s.kind == control_kind::dialog ? s.dialog : nullptr;
    });
}

int dialog_template_id(window_handle dialog) {
    return with_state(dialog, 0, [](detail::window_state& s) { return s.template_id; });
}

bool is_child_dialog(window_handle dialog) {
    return with_state(dialog, false, [](detail::window_state& s) { return s.child; });
}

// The stored state changes first, then the window, then the back end is told through dialog_shown
// rather than changed.
bool show_dialog(window_handle dialog, bool on) {
    backend* b = active_backend();
    if (!b || !is_dialog(dialog)) return false;
    with_state(dialog, false, [&](detail::window_state& s) {
        s.visible = on;
        return true;
    });
    winmsg::set_window_visible(dialog, on);
    b->dialog_shown(dialog, on);
    return true;
}

window_handle create_control(window_handle dialog, control_kind kind, int id, std::string_view text,
                             rect r) {
    window_handle w = make_control(dialog, kind, id, text, r, true);
    // It is the dialog that is reported as changed, as its list of controls has grown.
    if (w) detail::notify_changed(dialog);
    return w;
}

window_handle item(window_handle dialog, int id) {
    std::lock_guard<std::mutex> g(lock());
    detail::window_state* d = find(dialog);
    if (!d) return nullptr;
    // When ids repeat, the control created first wins. The states are read through find() because
    // the lock is already held.
    for (window_handle c : d->controls) {
        detail::window_state* s = find(c);
        if (s && s->id == id) return c;
    }
    return nullptr;
}

// A copy of the list: the caller can walk it without the lock, but controls may be added or
// destroyed meanwhile.
std::vector<window_handle> controls(window_handle dialog) {
    return with_state(dialog, std::vector<window_handle>(),
                      [](detail::window_state& s) { return s.controls; });
}

// Null for a dialog as well as for an unknown window, so a non-null answer also proves that the
// handle is a control.
window_handle control_dialog(window_handle control) {
    return with_state(control, window_handle(nullptr), [](detail::window_state& s) {
        return s.kind == control_kind::dialog ? nullptr : s.dialog;
    });
}

int control_id(window_handle w) {
    return with_state(w, 0, [](detail::window_state& s) { return s.id; });
}

// An unknown window reads as a frame, the same answer as for a real one.
control_kind kind_of(window_handle w) {
    return with_state(w, control_kind::frame, [](detail::window_state& s) { return s.kind; });
}

std::string text(window_handle w) {
    return with_state(w, std::string(), [](detail::window_state& s) { return s.text; });
}

bool set_text(window_handle w, std::string_view t) {
    bool ok = change(w, [&](detail::window_state& s) { s.text = std::string(t); });
    // A dialog's caption is kept twice, here and in its window, and both must agree; a control's
    // text lives only in the state.
    if (ok && is_dialog(w)) winmsg::set_window_text(w, t);
    return ok;
}

rect bounds(window_handle w) {
    return with_state(w, rect{}, [](detail::window_state& s) { return s.bounds; });
}

// A dialog gets a fresh raster of the new size, and what was painted before is not carried over.
// Negative sizes are clamped for the raster only; the stored bounds stay as given.
bool set_bounds(window_handle w, rect r) {
    bool ok = change(w, [&](detail::window_state& s) {
        s.bounds = r;
        if (s.kind == control_kind::dialog)
            s.raster = std::make_shared<canvas>(std::max(0, r.width()), std::max(0, r.height()));
    });
    if (ok && is_dialog(w)) winmsg::set_window_size(w, r.width(), r.height());
    return ok;
}

bool enabled(window_handle w) {
    return with_state(w, false, [](detail::window_state& s) { return s.enabled; });
}

bool set_enabled(window_handle w, bool on) {
    return change(w, [&](detail::window_state& s) { s.enabled = on; });
}

bool visible(window_handle w) {
    return with_state(w, false, [](detail::window_state& s) { return s.visible; });
}

bool set_visible(window_handle w, bool on) {
    // Dialogs take the other route because their window must be shown or hidden too, and the back
    // end expects dialog_shown.
    if (is_dialog(w)) return show_dialog(w, on);
    return change(w, [&](detail::window_state& s) { s.visible = on; });
}

bool checked(window_handle w) {
    return with_state(w, false, [](detail::window_state& s) { return s.checked; });
}

// Changes this control alone; clearing the other radio buttons of a group is left to the caller,
// as the handling of a click does.
bool set_checked(window_handle w, bool on) {
    return change(w, [&](detail::window_state& s) { s.checked = on; });
}

int add_item(window_handle w, std::string_view t) {
    int index = -1;
    change(w, [&](detail::window_state& s) {
        s.items.emplace_back(t);
        // items and selected run in parallel, so every insertion and removal must touch both.
        // Index -1 is returned when the window is unknown.
        s.selected.push_back(false);
        index = int(s.items.size()) - 1;
    });
    return index;
}

bool remove_item(window_handle w, int index) {
    bool ok = with_state(w, false, [&](detail::window_state& s) {
        if (index < 0 || index >= int(s.items.size())) return false;
        s.items.erase(s.items.begin() + index);
        s.selected.erase(s.selected.begin() + index);
        // Keeps the selection on the same item: with 3 selected, removing 1 moves it to 2,
        // removing 3 clears it to -1, and removing 5 leaves it alone.
        if (s.selection == index)
            s.selection = -1;
        else if (s.selection > index)
            --s.selection;
        return true;
    });
    if (ok) detail::notify_changed(w);
    return ok;
}

void clear_items(window_handle w) {
    change(w, [](detail::window_state& s) {
        s.items.clear();
        s.selected.clear();
        s.selection = -1;
    });
}

int item_count(window_handle w) {
    return with_state(w, 0, [](detail::window_state& s) { return int(s.items.size()); });
}

std::string item_text(window_handle w, int index) {
    return with_state(w, std::string(), [&](detail::window_state& s) {
        return index >= 0 && index < int(s.items.size()) ? s.items[index] : std::string();
    });
}

bool set_item_text(window_handle w, int index, std::string_view t) {
    bool ok = with_state(w, false, [&](detail::window_state& s) {
        if (index < 0 || index >= int(s.items.size())) return false;
        s.items[index] = std::string(t);
        return true;
    });
    if (ok) detail::notify_changed(w);
    return ok;
}

int selection(window_handle w) {
    return with_state(w, -1, [](detail::window_state& s) {
        // A list view can have several items selected and keeps a flag for each; the first one set
        // is reported, so flags off, on, on give 1. Other kinds use the single index.
        if (s.kind == control_kind::list_view) {
            for (size_t i = 0; i < s.selected.size(); ++i)
                if (s.selected[i]) return int(i);
            return -1;
        }
        return s.selection;
    });
}

bool set_selection(window_handle w, int index) {
    bool ok = with_state(w, false, [&](detail::window_state& s) {
        // -1 is accepted and means no selection; with 3 items the valid range is -1 to 2.
        if (index < -1 || index >= int(s.items.size())) return false;
        s.selection = index;
        return true;
    });
    if (ok) detail::notify_changed(w);
    return ok;
}

bool item_selected(window_handle w, int index) {
    return with_state(w, false, [&](detail::window_state& s) {
        return index >= 0 && index < int(s.selected.size()) && s.selected[index];
    });
}

// Leaves the flags of the other items as they are, so several can be on together.
bool set_item_selected(window_handle w, int index, bool on) {
    bool ok = with_state(w, false, [&](detail::window_state& s) {
        if (index < 0 || index >= int(s.selected.size())) return false;
        s.selected[index] = on;
        return true;
    });
    if (ok) detail::notify_changed(w);
    return ok;
}

bool set_range(window_handle w, int min, int max) {
    return change(w, [&](detail::window_state& s) {
        s.min = min;
        s.max = max;
        // std::clamp needs its lower bound first, and a range may be given reversed: with min 100
        // and max 0, a position of 120 becomes 100.
        s.pos = std::clamp(s.pos, std::min(min, max), std::max(min, max));
    });
}

int range_min(window_handle w) {
    return with_state(w, 0, [](detail::window_state& s) { return s.min; });
}

int range_max(window_handle w) {
    return with_state(w, 0, [](detail::window_state& s) { return s.max; });
}

bool set_pos(window_handle w, int p) {
    return change(w, [&](detail::window_state& s) {
        // The stored position can differ from the one asked for, so a caller that needs the result
        // must read it back with pos(), as input::spin does.
        s.pos = std::clamp(p, std::min(s.min, s.max), std::max(s.min, s.max));
    });
}

int pos(window_handle w) {
    return with_state(w, 0, [](detail::window_state& s) { return s.pos; });
}

bool set_focus(window_handle control) {
    // Focus is kept in the dialog's state, not the control's. Passing a dialog or an unknown
    // window finds no owner and returns false.
    window_handle d = control_dialog(control);
    return d && change(d, [&](detail::window_state& s) { s.focus = control; });
}

window_handle focus(window_handle dialog) {
    return with_state(dialog, window_handle(nullptr),
                      [](detail::window_state& s) { return s.focus; });
}

bool set_tooltip(window_handle w, std::string_view t) {
    return change(w, [&](detail::window_state& s) { s.tooltip = std::string(t); });
}

std::string tooltip(window_handle w) {
    return with_state(w, std::string(), [](detail::window_state& s) { return s.tooltip; });
}

bool set_text_colour(window_handle w, colour c) {
    return change(w, [&](detail::window_state& s) { s.text_colour = c; });
}

colour text_colour(window_handle w) {
    return with_state(w, rgb(0, 0, 0), [](detail::window_state& s) { return s.text_colour; });
}

// Only records the link, without notifying the back end; input::spin later writes the new position
// into the buddy as its text.
bool set_buddy(window_handle up_down, window_handle b) {
    return with_state(up_down, false, [&](detail::window_state& s) {
        if (s.kind != control_kind::up_down) return false;
        s.buddy = b;
        return true;
    });
}

window_handle buddy(window_handle up_down) {
    return with_state(up_down, window_handle(nullptr),
                      [](detail::window_state& s) { return s.buddy; });
}

bool open_menu(window_handle button, int first_command) {
    bool ok = with_state(button, false, [&](detail::window_state& s) {
        if (s.kind != control_kind::push_button) return false;
        s.menu_first = first_command;
        // A counter rather than a flag, so that a second request for the same menu can still be
        // told from the first.
        ++s.menu_requests;
        return true;
    });
    if (ok) detail::notify_changed(button);
    return ok;
}

unsigned menu_requests(window_handle button, int* first_command) {
    return with_state(button, 0u, [&](detail::window_state& s) {
        // The pointer may be null. For an unknown button it is left unwritten and the count is 0.
        if (first_command) *first_command = s.menu_first;
        return s.menu_requests;
    });
}

bool set_scroll_bar(window_handle dialog, bool vertical, scroll_bar bar) {
    bool same = false;
    bool ok = with_state(dialog, false, [&](detail::window_state& s) {
        if (s.kind != control_kind::dialog) return false;
        scroll_bar& kept = vertical ? s.vscroll : s.hscroll;
        // max is made non-negative before pos is clamped to it, since the clamp needs 0 <= max. A
        // bar with max 100 and pos 130 is stored with pos 100.
        bar.max = std::max(0, bar.max);
        bar.page = std::max(0, bar.page);
        bar.pos = std::clamp(bar.pos, 0, bar.max);
        // Compared after the clamping, so repeating a request that was cut to the limits counts as
        // unchanged: it returns true but does not notify.
        same = kept == bar;
        kept = bar;
        return true;
    });
    if (ok && !same) detail::notify_changed(dialog);
    return ok;
}

scroll_bar get_scroll_bar(window_handle dialog, bool vertical) {
    return with_state(dialog, scroll_bar{},
                      [&](detail::window_state& s) { return vertical ? s.vscroll : s.hscroll; });
}

window_handle control_at(window_handle dialog, int x, int y) {
    std::lock_guard<std::mutex> g(lock());
    detail::window_state* d = find(dialog);
    if (!d || d->kind != control_kind::dialog) return nullptr;
    // Walks from the newest control to the oldest, so where two overlap the one created later is
    // hit. Disabled controls are found as well.
    for (auto it = d->controls.rbegin(); it != d->controls.rend(); ++it) {
        detail::window_state* c = find(*it);
        // A frame is a picture around others, never what the pointer is over.
        if (c && c->visible && c->kind != control_kind::frame && c->bounds.contains(x, y))
            return *it;
    }
    return nullptr;
}

// The caption must match exactly and hidden dialogs are left out; the order follows the hash table
// and means nothing.
std::vector<window_handle> find_dialogs(std::string_view caption) {
    std::vector<window_handle> found;
    std::lock_guard<std::mutex> g(lock());
    for (auto& [w, s] : detail::windows())
        if (s.kind == control_kind::dialog && s.visible && s.text == caption) found.push_back(w);
    return found;
}

// Unlike find_dialogs, this includes hidden dialogs.
std::vector<window_handle> dialogs_of_template(int id) {
    std::vector<window_handle> found;
    std::lock_guard<std::mutex> g(lock());
    for (auto& [w, s] : detail::windows())
        if (s.kind == control_kind::dialog && s.template_id == id) found.push_back(w);
    return found;
}

}  // namespace qarn::dialogkit
