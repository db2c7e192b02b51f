// The widgets that show the kit's dialogs, on the GUI thread only: one widget per dialog and per
// control, made, updated and removed from the kit's state, and the user's input on them handed
// back to the dialog's thread through the kit's input calls.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <unordered_map>
#include <vector>

#include "qarn_dialogkit/dialogkit.h"

namespace qarn::dialogkit::qt {

class mirror {
public:
    void made(window_handle dialog);
    void gone(window_handle dialog);
    // Takes the window's state (a dialog or a control) from the kit again.
    void refresh(window_handle window);
    void repaint(window_handle dialog);
    // The dialog's widget, null when it has none (yet, or any more).
    QWidget* widget_of(window_handle window) const;

private:
    void refresh_dialog(window_handle dialog);
    void refresh_control(window_handle control, QWidget* widget);
    QWidget* make_control(window_handle control, QWidget* parent);
    void place_scroll_bars(window_handle dialog, QWidget* widget);

    std::unordered_map<window_handle, QPointer<QWidget>> widgets_;
    std::unordered_map<window_handle, std::vector<window_handle>> controls_of_;
};

}  // namespace qarn::dialogkit::qt
