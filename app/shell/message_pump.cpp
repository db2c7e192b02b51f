/*
 * Creates a window on the constructing thread and drains that thread's message queue from Qt's
 * event loop, woken by the queue's descriptor or, without one, by a 10 ms timer.
 */
#include "message_pump.h"

#include <QSocketNotifier>
#include <QTimer>

namespace qarn::app {

namespace wm = qarn::winmsg;

MessagePump::MessagePump(QObject* parent) : QObject(parent) {
    m_window = wm::create_window();
    const int fd = wm::thread_event_fd();
    if (fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MessagePump::dispatchPending);
    } else {
        // Without the queue's eventfd the queue still works: look at it often instead.
        m_fallback = new QTimer(this);
        connect(m_fallback, &QTimer::timeout, this, &MessagePump::dispatchPending);
        m_fallback->start(10);
    }
}

MessagePump::~MessagePump() {
    if (m_window) wm::destroy_window(m_window);
}

// Loops until the queue is empty, so one wake-up covers several messages that arrived together.
void MessagePump::dispatchPending() {
    wm::message msg{};
    while (wm::peek_message(msg)) wm::dispatch_message(msg);
}

}  // namespace qarn::app
