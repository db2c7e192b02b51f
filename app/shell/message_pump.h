// Ties the GUI thread's queue of the window-message layer to the Qt event loop: the owner window
// the TWAIN bridge binds its manager to lives on the GUI thread, and every message or send that
// reaches that thread is dispatched from the Qt loop as soon as it arrives.
#ifndef QARN_APP_SHELL_MESSAGE_PUMP_H
#define QARN_APP_SHELL_MESSAGE_PUMP_H

#include <qarn_winmsg/winmsg.h>

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace qarn::app {

class MessagePump : public QObject {
    Q_OBJECT
public:
    // Must be made on the GUI thread.
    explicit MessagePump(QObject* parent = nullptr);
    ~MessagePump() override;

    qarn::winmsg::window_handle ownerWindow() const { return m_window; }

public slots:
    // Dispatches everything the thread's queue holds now.
    void dispatchPending();

private:
    qarn::winmsg::window_handle m_window = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;
};

}  // namespace qarn::app

#endif
