// The state of every dialog and control of the process, under one lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "qarn_dialogkit/dialogkit.h"

namespace qarn::dialogkit::detail {

struct window_state {
    control_kind kind = control_kind::static_text;
    int id = 0;
    window_handle dialog = nullptr;  // the control's dialog; for a dialog its parent
    std::string text;
    rect bounds;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    std::vector<std::string> items;
    std::vector<bool> selected;
    int selection = -1;
    int min = 0, max = 100, pos = 0;
    std::string tooltip;
    colour text_colour = rgb(0, 0, 0);
    window_handle buddy = nullptr;
    // Push buttons that open a menu: the first entry's command and how often it was asked for.
    int menu_first = 0;
    unsigned menu_requests = 0;
    // Dialogs only.
    int template_id = 0;
    bool child = false;
    std::vector<window_handle> controls;
    window_handle focus = nullptr;
    std::shared_ptr<canvas> raster;   // as last painted, read by the back end and tests
    std::shared_ptr<canvas> working;  // the painter's, touched by the dialog's thread only
    bool paint_posted = false;
    scroll_bar vscroll, hscroll;
};

std::mutex& lock();
// Null when the handle is not one of the kit's windows. Hold lock().
window_state* find(window_handle window);
std::unordered_map<window_handle, window_state>& windows();
// Tells the back end (outside the lock).
void notify_changed(window_handle window);
void forget_timers(window_handle window);
// The procedure of every control: takes the user's input the input functions post to it.
std::intptr_t control_proc(window_handle control, message_id id, std::uintptr_t wparam,
                           std::intptr_t lparam);

}  // namespace qarn::dialogkit::detail
