/*
 * Lets a test on one thread look at and press widgets that live on another. Lookups, label reads
 * and clicks go through on_ui, which calls the function at once on the application's thread and
 * otherwise queues it there and blocks, so results captured by reference are filled before the
 * caller returns them. wait_for builds waiting on top of this by polling a condition.
 */
#include "support/ui_poke.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QThread>
#include <QWidget>
#include <thread>

namespace qarn::twainui::test {

namespace {
bool on_app_thread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
}  // namespace

void on_ui(const std::function<void()>& f) {
    if (on_app_thread()) {
        f();
        return;
    }
    // A blocking queued call to the caller's own thread would deadlock, which the branch above
    // rules out. The application's thread must be handling events, or the caller stays blocked.
    QMetaObject::invokeMethod(QCoreApplication::instance(), f, Qt::BlockingQueuedConnection);
}

bool wait_for(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (on_app_thread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // What a running event loop would delete on its next turn.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

QWidget* find_window(const char* name) {
    QWidget* found = nullptr;
    // Without an application object on_ui has nothing to post to, so polling before the UI
    // thread's start answers null.
    if (!QCoreApplication::instance()) return nullptr;
    on_ui([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            // Matching the end of the class name lets a name without its namespace match a
            // namespaced class.
            if (w->objectName() == QLatin1String(name) ||
                QLatin1String(w->metaObject()->className()).endsWith(QLatin1String(name))) {
                found = w;
                break;
            }
        }
    });
    return found;
}

QWidget* wait_for_window(const char* name) {
    QWidget* w = nullptr;
    wait_for([&] { return (w = find_window(name)) != nullptr; });
    return w;
}

QString label_text(const char* window, const char* label) {
    QString text;
    on_ui([&] {
        // Already on the application's thread here, so the on_ui inside find_window runs directly.
        if (QWidget* w = find_window(window))
            if (auto* l = w->findChild<QLabel*>(QLatin1String(label))) text = l->text();
    });
    return text;
}

bool button_visible(const char* window, const char* button) {
    bool visible = false;
    on_ui([&] {
        if (QWidget* w = find_window(window))
            if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(button)))
                visible = b->isVisible();
    });
    return visible;
}

void click(const char* window, const char* button) {
    on_ui([&] {
        if (QWidget* w = find_window(window))
            if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(button))) b->click();
    });
}

}  // namespace qarn::twainui::test
