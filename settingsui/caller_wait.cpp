#include "caller_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace qarn::twainui {

call_event::call_event() : caller_(winmsg::current_thread_id()) {}

void call_event::signal() {
    // The waiter may return, and its event go, as soon as it sees the request done.
    const winmsg::thread_id caller = caller_;
    done_.store(true);
    winmsg::wake_thread(caller);
}

void call_event::wait() {
    winmsg::pump_options options;
    options.run_other_events = run_qt_events_of_this_thread;
    winmsg::pump_until([this] { return done_.load(); }, std::nullopt, options);
}

void run_qt_events_of_this_thread() {
    // A thread Qt never saw has no dispatcher; asking for its QThread object would make one.
    if (!QCoreApplication::instance()) return;
    if (QAbstractEventDispatcher::instance(QThread::currentThread()))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace qarn::twainui
