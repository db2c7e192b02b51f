/*
 * Keeps a message-layer window in step with a Qt widget and maps the window's handle back to that
 * widget. The constructor creates the window, enters it in a registry guarded by one mutex and
 * then filters the widget's events; show, hide, resize and title changes copy the widget's state
 * across.
 */
#include "common/window_mirror.h"

#include <QEvent>
#include <QWidget>
#include <map>
#include <mutex>

namespace qarn::twainui {

const char mirror_class_name[] = "Qt51515QWindowIcon";

namespace {

std::mutex& registry_lock() {
    static std::mutex m;
    return m;
}
// Never destroyed: the windows' threads may still look windows up while the process exits.
std::map<winmsg::window_handle, QWidget*>& registry() {
    static auto* r = new std::map<winmsg::window_handle, QWidget*>;
    return *r;
}

}  // namespace

window_mirror::window_mirror(QWidget* widget, winmsg::window_handle owner)
    : QObject(widget), widget_(widget), handle_(winmsg::create_window()) {
    winmsg::set_window_class_name(handle_, mirror_class_name);
    // An owner that is null or no longer a window is skipped, and the mirror is made without one.
    if (owner && winmsg::is_window(owner)) winmsg::set_window_owner(handle_, owner);
    {
        std::lock_guard<std::mutex> g(registry_lock());
        registry()[handle_] = widget;
    }
    widget->installEventFilter(this);
    // The filter only reports later changes, so the widget's present state is copied once here.
    update();
}

window_mirror::~window_mirror() {
    {
        // The entry goes before the window does, so widget_of() never finds a handle that is
        // already destroyed.
        std::lock_guard<std::mutex> g(registry_lock());
        registry().erase(handle_);
    }
    winmsg::destroy_window(handle_);
}

QWidget* window_mirror::widget_of(winmsg::window_handle window) {
    std::lock_guard<std::mutex> g(registry_lock());
    auto it = registry().find(window);
    return it == registry().end() ? nullptr : it->second;
}

bool window_mirror::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
        case QEvent::WindowTitleChange:
            update();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void window_mirror::update() {
    winmsg::set_window_text(handle_, widget_->windowTitle().toStdString());
    winmsg::set_window_size(handle_, widget_->width(), widget_->height());
    winmsg::set_window_visible(handle_, widget_->isVisible());
}

QWidget* qt_parent_for(void* parent) {
    return parent ? window_mirror::widget_of(static_cast<winmsg::window_handle>(parent)) : nullptr;
}

}  // namespace qarn::twainui
