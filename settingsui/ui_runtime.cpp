#include "ui_runtime.h"

#include <dlfcn.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QThread>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "QarnBase.h"
#include "common/ui_log.h"
#include "manager.h"

namespace qarn::twainui {

namespace {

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
};

runtime& rt() {
    static runtime* r = new runtime;
    return *r;
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether an X server answers on $DISPLAY: Qt ends the process when its platform cannot
// connect, so the library asks first, through the same client library Qt's plug-in uses.
bool x_server_answers() {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return false;
    using connect_fn = void* (*)(const char*, int*);
    using error_fn = int (*)(void*);
    using disconnect_fn = void (*)(void*);
    auto connect = reinterpret_cast<connect_fn>(dlsym(xcb, "xcb_connect"));
    auto has_error = reinterpret_cast<error_fn>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<disconnect_fn>(dlsym(xcb, "xcb_disconnect"));
    bool ok = false;
    if (connect && has_error && disconnect) {
        void* c = connect(nullptr, nullptr);
        ok = c && has_error(c) == 0;
        if (c) disconnect(c);
    }
    dlclose(xcb);
    return ok;
}

// Whether windows can be shown at all (else Qt would end the process).
bool display_available() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
    if (!platform || !*platform) {
        if (env_set("WAYLAND_DISPLAY") && !env_set("DISPLAY")) return true;
    }
    return env_set("DISPLAY") && x_server_answers();
}

// Qt's own messages of the library's application go to the log, never to the terminal.
void qt_message_to_log(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg)
        UI_LOG(DebugLog, "Qt: %s", text.toUtf8().constData());
    else
        UI_LOG(InfoLog, "Qt: %s", text.toUtf8().constData());
}

void use_default_font() {
    char path[260] = {};
    LumoBase_GetFontFileName(nullptr, path, sizeof(path));
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) QApplication::setFont(QFont(families.first(), 10));
}

void finish_start(runtime& r, Manager* manager, QApplication* app) {
    std::lock_guard<std::mutex> g(r.lock);
    r.manager = manager;
    r.own = manager != nullptr;
    r.app = app;
    r.starting = false;
    r.changed.notify_all();
}

void end_ui_thread();

void ui_thread_main() {
    runtime& r = rt();
    // A host that made its application object since the start was asked for: the next start
    // takes the host's; this thread ends and the waiting callers go on.
    if (QCoreApplication::instance()) {
        finish_start(r, nullptr, nullptr);
        return;
    }
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    qInstallMessageHandler(qt_message_to_log);
    static int argc = 1;
    static char name[] = "QarnTwainUI";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    std::atexit(end_ui_thread);
    use_default_font();
    QCoreApplication::setQuitLockEnabled(false);
    QApplication::setQuitOnLastWindowClosed(false);
    auto* manager = new Manager(true);
    manager->start();
    finish_start(r, manager, app);
    QApplication::exec();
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
// Registered once the application object exists, so that it runs before Qt's statics made so
// far are destroyed.
void end_ui_thread() {
    runtime& r = rt();
    std::thread* thread;
    QApplication* app;
    {
        std::lock_guard<std::mutex> g(r.lock);
        thread = r.thread;
        app = r.app;
        r.exiting = true;
    }
    if (!thread || !thread->joinable()) return;
    if (thread->get_id() == std::this_thread::get_id()) {
        thread->detach();
        return;
    }
    if (app)
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    thread->join();
}

}  // namespace

Manager* start_ui() {
    runtime& r = rt();
    std::unique_lock<std::mutex> g(r.lock);
    r.changed.wait(g, [&] { return !r.starting; });
    if (r.manager) return r.manager;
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
    if (!display_available()) {
        if (!r.told_no_display)
            UI_LOG(InfoLog, "No display to show dialogs on: the settings library stays hidden.");
        r.told_no_display = true;
        return nullptr;
    }
    r.starting = true;
    try {
        r.thread = new std::thread(ui_thread_main);
    } catch (const std::system_error&) {
        r.starting = false;
        r.changed.notify_all();
        UI_LOG(InfoLog, "The settings library's UI thread could not start.");
        return nullptr;
    }
    r.changed.wait(g, [&] { return !r.starting; });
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
