// Every top-level window of the library is mirrored as a window of the message layer, so that
// other modules of the process find it (by class name and title, as the access layer looks for
// the progress window) and callers can name it as a parent. The mirror follows the widget's
// title, size and visibility and ends with the widget.
#pragma once

#include <QObject>

#include "qarn_winmsg/winmsg.h"

class QWidget;

namespace qarn::twainui {

// The class name our windows are known by in the message layer.
extern const char mirror_class_name[];

class window_mirror : public QObject {
    Q_OBJECT
public:
    // Made on the UI thread as a child of the widget. An owner that is not one of our windows
    // is recorded as the mirror's owner.
    window_mirror(QWidget* widget, winmsg::window_handle owner);
    ~window_mirror() override;
    winmsg::window_handle handle() const { return handle_; }

    // The widget behind one of our mirrors, null for any other window (UI thread only).
    static QWidget* widget_of(winmsg::window_handle window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    QWidget* widget_;
    winmsg::window_handle handle_;
};

// The Qt parent for a dialog asked for under `parent`: our own window's widget, else none.
QWidget* qt_parent_for(void* parent);

}  // namespace qarn::twainui
