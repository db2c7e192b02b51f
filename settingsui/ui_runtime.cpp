#include "ui_runtime.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "QarnBase.h"
#include "caller_wait.h"
#include "common/ui_log.h"
#include "manager.h"
#include "qarn_qtdisplay/early_objects.h"
#include "qarn_qtdisplay/qt_display.h"

namespace qarn::twainui {

namespace {

// Times the exit handler is registered again after a step of the UI thread's set-up or a window
// was shown: by then every Qt object a window of the library uses exists, and each registration
// stays until the process ends.
constexpr int exit_handler_registrations = 40;

// How long the exit handler waits for a UI thread still making its application object to get
// out of Qt: a thread held in the platform's libraries (or on a lock the exiting thread holds)
// is left to the process's end rather than waited for without end.
constexpr auto setup_end_limit = std::chrono::seconds(5);

// How long the exit handler waits for the UI thread to leave its event loop once asked to: a
// thread held inside what it was doing (a platform library whose own objects the exit already
// destroyed) is left to the process's end.
constexpr auto loop_end_limit = std::chrono::seconds(5);

// One per process, never destroyed: the UI thread may still run while static objects go.
struct runtime {
    std::mutex lock;
    std::condition_variable changed;
    bool starting = false;
    Manager* manager = nullptr;
    bool own = false;
    QApplication* app = nullptr;  // the library's own, made and ended on the UI thread
    std::thread* thread = nullptr;
    bool told_no_display = false;
    bool exiting = false;
    // The UI thread has left its event loop with its work done and waits in park_ui_thread,
    // touching nothing of Qt, until a start wakes it.
    bool parked = false;
    bool thread_ended = false;           // the UI thread has left ui_thread_main
    call_event* park_request = nullptr;  // signalled once the thread is parked
    bool resume_pending = false;         // a start came while the park was on its way
    int registrations = 0;
    bool registered_before_start = false;
    std::thread::id asking_display;  // the start's caller while it asks for the display
    // An exit handler gave up waiting for the UI thread: the later registrations return at once.
    std::atomic<bool> left_to_process_end{false};
    // The display asked for before the own application is made; let go once it has its own.
    std::unique_ptr<qtdisplay::display_hold> display;
};

runtime& rt() {
    static runtime* r = new runtime;
    return *r;
}

void use_default_font() {
    char path[260] = {};
    LumoBase_GetFontFileName(nullptr, path, sizeof(path));
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) QApplication::setFont(QFont(families.first(), 10));
}

// Qt makes some of its process-wide objects at their first use and destroys them at exit in the
// reverse order of their making. What the library's windows need of them (painting, text layout
// in both scripts, the dialogs' fonts) is made here, before the exit handler is registered, so
// that the handler runs before they go.
void make_qt_objects_early() {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(&dialog);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPointSize(14);
    label->setFont(font);
    label->setText(QString::fromUtf8("扫描完成 <b>Scan completed</b>"));
    label->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(label);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    dialog.resize(338, 155);
    QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    dialog.render(&image);
}

// The platform's side of a window (on X, its graphics libraries), made at the first window
// that gets one: never shown.
void make_native_window() {
    QWidget window;
    window.winId();
}

// Ends the start; false when the process has begun to end meanwhile: the thread then touches
// nothing more of Qt (its loop would never be asked to end). The exit handler reads `app` and
// sets `exiting` under the same lock, so a quit it posts always finds the loop ahead.
bool finish_start(runtime& r, Manager* manager, QApplication* app) {
    std::lock_guard<std::mutex> g(r.lock);
    r.manager = manager;
    r.own = manager != nullptr;
    r.app = r.exiting ? nullptr : app;
    r.starting = false;
    r.changed.notify_all();
    return !r.exiting;
}

void end_ui_thread();

// Registers the exit handler again, so that it runs before every static object registered so far
// (Qt's among them) is destroyed; a few times only. False once the process has begun to end.
bool register_exit_handler_again(runtime& r) {
    {
        std::lock_guard<std::mutex> g(r.lock);
        if (r.exiting) return false;
        if (r.registrations >= exit_handler_registrations) return true;
        ++r.registrations;
    }
    std::atexit(end_ui_thread);
    return true;
}

// After the event loop: true to run it again once a start has woken the parked thread, false to
// end the thread (the process is ending, or Qt left the loop by itself).
bool park_ui_thread(runtime& r) {
    call_event* request;
    bool exiting;
    {
        std::lock_guard<std::mutex> g(r.lock);
        request = r.park_request;
        r.park_request = nullptr;
        exiting = r.exiting;
        r.parked = request && !exiting && !r.resume_pending;
        r.resume_pending = false;
    }
    if (!request) return false;
    // Whatever Qt made for the work done so far exists now: the handler goes after it.
    if (!exiting) register_exit_handler_again(r);
    request->signal();
    if (exiting) return false;
    std::unique_lock<std::mutex> g(r.lock);
    // At exit nobody wakes a parked thread: it stays here while the process goes.
    r.changed.wait(g, [&] { return !r.parked; });
    // A resume that came with the park, then an exit before the loop runs again: the exit's
    // quit request was not posted (the thread was not in its loop), so the loop is not entered.
    return !r.exiting;
}

void run_ui_thread();

void ui_thread_main() {
    run_ui_thread();
    runtime& r = rt();
    std::lock_guard<std::mutex> g(r.lock);
    r.thread_ended = true;
    r.changed.notify_all();
}

void run_ui_thread() {
    runtime& r = rt();
    // A host that made its application object since the start was asked for: the next start
    // takes the host's; this thread ends and the waiting callers go on.
    if (QCoreApplication::instance()) {
        finish_start(r, nullptr, nullptr);
        return;
    }
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    qtdisplay::log_qt_messages();
    static int argc = 1;
    static char name[] = "QarnTwainUI";
    static char* argv[] = {name, nullptr};
    // An exit begun during the set-up finds the thread still in Qt: its handler waits for the
    // thread to get out (between the steps below, or at their end), and what was made of Qt
    // stays to the process's end.
    qtdisplay::make_objects_before_the_application();
    if (!register_exit_handler_again(r)) {
        finish_start(r, nullptr, nullptr);
        return;
    }
    auto* app = new QApplication(argc, argv);
    {
        std::lock_guard<std::mutex> g(r.lock);
        r.display.reset();
    }
    if (!qtdisplay::make_first_use_objects([&r] { return register_exit_handler_again(r); })) {
        finish_start(r, nullptr, nullptr);
        return;
    }
    for (void (*step)() : {use_default_font, make_qt_objects_early, make_native_window}) {
        if (!register_exit_handler_again(r)) {
            finish_start(r, nullptr, nullptr);
            return;
        }
        step();
    }
    if (!register_exit_handler_again(r)) {
        finish_start(r, nullptr, nullptr);
        return;
    }
    QCoreApplication::setQuitLockEnabled(false);
    QApplication::setQuitOnLastWindowClosed(false);
    auto* manager = new Manager(true);
    manager->start();
    if (!finish_start(r, manager, app)) return;
    do {
        QApplication::exec();
    } while (park_ui_thread(r));
    {
        std::lock_guard<std::mutex> g(r.lock);
        if (r.manager == manager) r.manager = nullptr;
        r.app = nullptr;
        // The process is ending: what Qt holds goes with it, not through destructors that
        // would meet Qt's own statics already gone.
        if (r.exiting) return;
    }
    delete manager;
    delete app;
    qInstallMessageHandler(nullptr);
}

// The library's own UI thread leaves its event loop before the process takes Qt down under it.
// Registered as the thread starts, again once its application object and what the windows use
// exist, once windows were shown and when the thread parks, so that it runs before the Qt
// statics made so far are destroyed. A parked thread is left where it waits; one still making
// its application object is waited for until it is out of Qt, for a while only.
void end_ui_thread() {
    runtime& r = rt();
    std::thread* thread;
    QApplication* app;
    {
        // The exiting thread may hold the lock itself (a handler's exit): then all is left to
        // the process's end.
        if (r.left_to_process_end) return;
        const auto until = std::chrono::steady_clock::now() + setup_end_limit;
        std::unique_lock<std::mutex> g(r.lock, std::try_to_lock);
        while (!g.owns_lock()) {
            if (std::chrono::steady_clock::now() >= until) {
                r.left_to_process_end = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            g.try_lock();
        }
        r.exiting = true;
        // An exit on the thread that is starting waits for nobody.
        if (r.asking_display == std::this_thread::get_id()) return;
        if (r.thread && r.thread->get_id() == std::this_thread::get_id()) {
            if (r.thread->joinable()) r.thread->detach();
            return;
        }
        if (!r.changed.wait_until(g, until, [&] { return !r.starting; })) {
            r.left_to_process_end = true;
            return;
        }
        thread = r.thread;
        if (!thread || !thread->joinable() || r.parked) return;
        app = r.app;
    }
    // No application object here: the thread ended its set-up seeing the exit, and leaves.
    if (app)
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> g(r.lock);
    if (!r.changed.wait_for(g, loop_end_limit, [&] { return r.thread_ended; })) {
        r.left_to_process_end = true;
        return;
    }
    g.unlock();
    thread->join();
}

}  // namespace

Manager* start_ui() {
    runtime& r = rt();
    std::unique_lock<std::mutex> g(r.lock);
    r.changed.wait(g, [&] { return !r.starting; });
    if (r.exiting) return nullptr;  // no window while the process ends
    if (r.manager) {
        // The events asked for meanwhile wait in the queue for the loop to run again.
        if (r.parked) {
            r.parked = false;
            r.changed.notify_all();
        } else if (r.park_request) {
            r.resume_pending = true;
        }
        return r.manager;
    }
    if (QCoreApplication* host = QCoreApplication::instance()) {
        // The host's application: the Manager, and every window, live on its thread.
        auto* manager = new Manager(false);
        if (host->thread() != QThread::currentThread()) manager->moveToThread(host->thread());
        manager->start();
        r.manager = manager;
        r.own = false;
        return manager;
    }
    if (r.thread) return nullptr;  // our UI thread has ended: no second one
    // From the first thing of Qt made for the start to the set-up's end, an exit waits for the
    // start (for a while): its handler is registered before, and again after each step.
    r.starting = true;
    r.asking_display = std::this_thread::get_id();
    const bool register_end = !r.registered_before_start;
    r.registered_before_start = true;
    g.unlock();
    if (register_end) std::atexit(end_ui_thread);
    auto display = std::make_unique<qtdisplay::display_hold>();
    g.lock();
    r.asking_display = std::thread::id();
    if (r.exiting || !display->usable()) {
        r.starting = false;
        r.changed.notify_all();
        if (r.exiting) return nullptr;
        if (!r.told_no_display)
            UI_LOG(InfoLog,
                   "No display to show dialogs on (%s): the settings library stays hidden.",
                   display->problem().c_str());
        r.told_no_display = true;
        return nullptr;
    }
    r.display = std::move(display);
    // Again, after what the asking made of Qt (the plug-in's loader, the locale).
    g.unlock();
    const bool exit_begun = !register_exit_handler_again(r);
    g.lock();
    if (exit_begun) {
        r.display.reset();
        r.starting = false;
        r.changed.notify_all();
        return nullptr;
    }
    try {
        r.thread = new std::thread(ui_thread_main);
    } catch (const std::system_error&) {
        r.display.reset();
        r.starting = false;
        r.changed.notify_all();
        UI_LOG(InfoLog, "The settings library's UI thread could not start.");
        return nullptr;
    }
    r.changed.wait(g, [&] { return !r.starting; });
    if (r.exiting) return nullptr;  // the thread is the exit handler's to end
    if (!r.manager && r.thread && r.thread->joinable()) {
        // The thread found a host application and ended: use the host's from now on.
        std::thread* ended = r.thread;
        r.thread = nullptr;
        g.unlock();
        ended->join();
        delete ended;
        return start_ui();
    }
    return r.manager;
}

Manager* current_manager() {
    runtime& r = rt();
    std::lock_guard<std::mutex> g(r.lock);
    return r.manager;
}

bool own_ui_thread() {
    runtime& r = rt();
    std::lock_guard<std::mutex> g(r.lock);
    return r.own;
}

void park_ui() {
    runtime& r = rt();
    QApplication* app;
    call_event parked;
    {
        std::lock_guard<std::mutex> g(r.lock);
        if (!r.own || !r.app || r.parked || r.exiting || r.park_request || !r.thread ||
            r.thread->get_id() == std::this_thread::get_id())
            return;
        app = r.app;
        r.park_request = &parked;
    }
    // Behind every request posted so far: the windows close, the posted events run, then the
    // loop ends.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    parked.wait();
}

void windows_shown() {
    runtime& r = rt();
    {
        std::lock_guard<std::mutex> g(r.lock);
        if (!r.own) return;
    }
    register_exit_handler_again(r);
}

void end_host_manager() {
    runtime& r = rt();
    Manager* manager;
    {
        std::lock_guard<std::mutex> g(r.lock);
        if (r.own || !r.manager) return;
        manager = r.manager;
        r.manager = nullptr;
    }
    // Deleted only on its own thread: from another thread the deletion is posted there.
    if (manager->thread() == QThread::currentThread())
        delete manager;
    else
        manager->deleteLater();
}

}  // namespace qarn::twainui
