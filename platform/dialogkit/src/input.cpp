// The user's input, handed to the dialog's thread as the messages its controls would send.
#include <string>

#include "state.h"

namespace qarn::dialogkit::input {

namespace {

bool post_command(window_handle control, int code) {
    window_handle dialog = control_dialog(control);
    if (!dialog) return false;
    return winmsg::post_message(dialog, kCommand, command_wparam(control_id(control), code),
                                reinterpret_cast<std::intptr_t>(control));
}

bool usable(window_handle control) {
    return control_dialog(control) && enabled(control) && visible(control);
}

// Posted notifications carry their record on the heap; the kit's dialogs never keep it, so a
// small ring of them is enough for a burst of input.
template <typename T>
T* hold(const T& value) {
    static thread_local T ring[64];
    static thread_local unsigned next = 0;
    T* slot = &ring[next++ % 64];
    *slot = value;
    return slot;
}

// A click or a choice of the user's, taken by the control's procedure on the dialog's thread:
// there the control's state changes and the dialog hears of it at once, in the order of the
// thread's other messages, as a control of that thread takes a click. Changed by the poster
// instead, work the dialog's thread had queued before the input (the controls refreshed from the
// device after an earlier change) would overwrite it, and its notification would then carry the
// old value: the user's choice lost.
struct user_input {
    enum kind_t { click, choice } kind;
    int index;
};

constexpr message_id kUserInput = 0x7F01;  // to a control; wparam: the kind, lparam: the index

bool post_input(window_handle control, const user_input& input) {
    return winmsg::post_message(control, kUserInput, std::uintptr_t(input.kind), input.index);
}

// Sends a command of the control to its dialog, on the dialog's thread.
void send_command(window_handle control, int code) {
    if (window_handle dialog = control_dialog(control))
        winmsg::send_message(dialog, kCommand, command_wparam(control_id(control), code),
                             reinterpret_cast<std::intptr_t>(control));
}

void take_input(window_handle control, const user_input& input) {
    // The control may have changed since the input was posted: hidden, disabled, refilled.
    if (!usable(control)) return;
    switch (input.kind) {
        case user_input::click: {
            const control_kind k = kind_of(control);
            if (k == control_kind::check_box) {
                set_checked(control, !checked(control));
            } else if (k == control_kind::radio_button) {
                // The radio buttons of a dialog form one group.
                for (window_handle other : controls(control_dialog(control)))
                    if (other != control && kind_of(other) == control_kind::radio_button)
                        set_checked(other, false);
                set_checked(control, true);
            }
            send_command(control, kClicked);
            break;
        }
        case user_input::choice:
            if (input.index >= item_count(control)) return;
            set_selection(control, input.index);
            set_text(control, item_text(control, input.index));
            send_command(control, kSelChange);
            break;
    }
}

}  // namespace

bool click(window_handle control) {
    if (!usable(control)) return false;
    return post_input(control, user_input{user_input::click, 0});
}

// The text changes at once: a back end mirrors the edit key by key, and what it shows must stay
// the edit's own text.
bool type(window_handle edit, std::string_view t, bool leave) {
    if (!usable(edit)) return false;
    set_text(edit, t);
    set_focus(edit);
    bool ok = post_command(edit, kEditChange);
    if (leave) ok = post_command(edit, kKillFocus) && ok;
    return ok;
}

bool choose(window_handle combo, int index) {
    if (!usable(combo) || index < 0 || index >= item_count(combo)) return false;
    return post_input(combo, user_input{user_input::choice, index});
}

namespace {

bool move_thumb(window_handle bar, int p, int code) {
    if (!usable(bar)) return false;
    set_pos(bar, p);
    window_handle dialog = control_dialog(bar);
    winmsg::post_message(dialog, kHScroll, 0, reinterpret_cast<std::intptr_t>(bar));
    notify_header* h = hold(notify_header{bar, control_id(bar), code});
    return winmsg::post_message(dialog, kNotify, std::uintptr_t(control_id(bar)),
                                reinterpret_cast<std::intptr_t>(h));
}

}  // namespace

bool slide(window_handle bar, int p) { return move_thumb(bar, p, kReleasedCapture); }

bool drag(window_handle bar, int p) { return move_thumb(bar, p, kDragDraw); }

bool close_frame(window_handle dialog) {
    return is_dialog(dialog) && winmsg::post_message(dialog, kClose, 0, 0);
}

bool select_list_item(window_handle list, int index, bool on) {
    if (!usable(list) || !set_item_selected(list, index, on)) return false;
    notify_item* n = hold(notify_item{{list, control_id(list), kItemChanged}, index, on});
    return winmsg::post_message(control_dialog(list), kNotify, std::uintptr_t(control_id(list)),
                                reinterpret_cast<std::intptr_t>(n));
}

bool rename_list_item(window_handle list, int index, const std::string& t) {
    if (!usable(list) || index < 0 || index >= item_count(list)) return false;
    window_handle dialog = control_dialog(list);
    const int id = control_id(list);
    notify_text* begin = hold(notify_text{{list, id, kBeginLabelEdit}, index, nullptr});
    winmsg::post_message(dialog, kNotify, std::uintptr_t(id),
                         reinterpret_cast<std::intptr_t>(begin));
    static thread_local std::string texts[64];
    static thread_local unsigned next = 0;
    std::string& kept = texts[next++ % 64];
    kept = t;
    notify_text* end = hold(notify_text{{list, id, kEndLabelEdit}, index, kept.c_str()});
    return winmsg::post_message(dialog, kNotify, std::uintptr_t(id),
                                reinterpret_cast<std::intptr_t>(end));
}

bool mouse(window_handle dialog, message_id what, int x, int y, bool left_down) {
    return is_dialog(dialog) &&
           winmsg::post_message(dialog, what, left_down ? kLeftButton : 0, point_lparam(x, y));
}

bool wheel(window_handle dialog, int x, int y, int notches) {
    const auto turn = std::uintptr_t(std::uint16_t(std::int16_t(notches * kWheelDelta))) << 16;
    return is_dialog(dialog) && winmsg::post_message(dialog, kMouseWheel, turn, point_lparam(x, y));
}

bool spin(window_handle up_down, int delta) {
    if (!usable(up_down) || kind_of(up_down) != control_kind::up_down) return false;
    const int before = pos(up_down);
    set_pos(up_down, before + delta);
    const int now = pos(up_down);
    if (window_handle b = buddy(up_down)) set_text(b, std::to_string(now));
    notify_updown* n = hold(notify_updown{{up_down, control_id(up_down), kDeltaPos}, now, delta});
    return winmsg::post_message(control_dialog(up_down), kNotify,
                                std::uintptr_t(control_id(up_down)),
                                reinterpret_cast<std::intptr_t>(n));
}

bool select_tab(window_handle tab, int index) {
    if (!usable(tab) || kind_of(tab) != control_kind::tab || !set_selection(tab, index))
        return false;
    notify_item* n = hold(notify_item{{tab, control_id(tab), kItemChanged}, index, true});
    return winmsg::post_message(control_dialog(tab), kNotify, std::uintptr_t(control_id(tab)),
                                reinterpret_cast<std::intptr_t>(n));
}

bool scroll(window_handle dialog, bool vertical, int request, int thumb) {
    if (!is_dialog(dialog)) return false;
    const std::uintptr_t wparam =
        (std::uintptr_t(std::uint16_t(thumb)) << 16) | std::uint16_t(request);
    return winmsg::post_message(dialog, vertical ? kVScroll : kHScroll, wparam, 0);
}

bool menu_command(window_handle dialog, int id) {
    return is_dialog(dialog) && winmsg::post_message(dialog, kCommand, command_wparam(id, 0), 0);
}

}  // namespace qarn::dialogkit::input

namespace qarn::dialogkit::detail {

std::intptr_t control_proc(window_handle control, message_id id, std::uintptr_t wparam,
                           std::intptr_t lparam) {
    if (id != input::kUserInput) return winmsg::default_window_proc(control, id, wparam, lparam);
    input::take_input(control, {input::user_input::kind_t(wparam), int(lparam)});
    return 1;
}

}  // namespace qarn::dialogkit::detail
