// One process's session end as a TWAIN application meets it, for test_session_end.cpp: the
// library loaded by its full path (as the access layer loads it, no Qt application of the
// process's own), a progress dialog shown, the driver's thread reporting the scan's last texts
// and its end just before the source closes (close_ui(-1), unless "--no-close" asks for a host
// that never closes), then main returns. Exit status 0 when the library loaded, the dialog was
// shown and, after the close, its window is gone (4 when not); whatever the process does at its
// exit decides the rest.
//
// "--exit-while-starting FOLDER": the process ends while the library's UI thread sets itself up.
// FONTCONFIG_FILE names a FIFO the child makes in FOLDER, so the set-up stops where it first
// reads the font configuration, past Qt's application object; a helper thread then calls exit()
// while the first call into the library still waits for the start, and 20 ms later another one
// lets the set-up go on, as a slow set-up meets an exit. The host's own exit work takes a while
// (it was registered before the library was loaded, so it runs after the library's and Qt's).
// Exit status 0 when the process ended cleanly; an alarm ends one whose exit hangs (status 14).
//
// "--exit-while-held": the progress dialog shown, the host puts work on the library's UI thread
// that never returns (as a platform library does whose own objects the exit destroyed under it),
// then exits: the exit gives the thread a while to leave its loop, then leaves it to the
// process's end. The alarm (signal 14) ends an exit that waits for it without end.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "QarnTwainUI.h"
#include "exit_while_qt_sets_up.h"

namespace {

std::int32_t ignore_code(std::int32_t, void*) { return 0; }

// A status text long enough, in two scripts, that laying it out keeps the UI thread busy.
std::string status_text(int n) {
    std::string text = "Scan " + std::to_string(n) + ": ";
    for (int i = 0; i < 40; ++i) text += "纸张卡住，请检查进纸器 paper jammed, check the feeder ";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool exit_while_start = argc == 3 && std::strcmp(argv[1], "--exit-while-starting") == 0;
    if (exit_while_start) qarn::test::slow_host_exit_bounded();
    const bool close = !(argc > 1 && std::strcmp(argv[1], "--no-close") == 0);
    const char* path = std::getenv("QARN_TWAINUI_LIB");
    void* module = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!module) {
        std::fprintf(stderr, "cannot load the library: %s\n", path ? dlerror() : "no path");
        return 2;
    }
    auto show = reinterpret_cast<decltype(&::show_progress_ui)>(dlsym(module, "show_progress_ui"));
    auto close_ui = reinterpret_cast<decltype(&::close_ui)>(dlsym(module, "close_ui"));
    auto window = reinterpret_cast<decltype(&::get_ui_handle)>(dlsym(module, "get_ui_handle"));
    if (!show || !close_ui || !window) return 2;
    if (argc == 2 && std::strcmp(argv[1], "--exit-while-held") == 0) {
        alarm(20);
        show(nullptr, ignore_code, nullptr, nullptr, nullptr);
        // The library's own application object, on its UI thread.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return 3;
        static std::atomic<bool> held{false};
        QMetaObject::invokeMethod(
            app,
            [] {
                held = true;
                for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
            },
            Qt::QueuedConnection);
        while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::exit(0);
    }
    if (exit_while_start) {
        if (!qarn::test::exit_once_qt_reads_fonts(argv[2])) return 2;
        show(nullptr, ignore_code, nullptr, nullptr, nullptr);
        for (;;) pause();
    }
    qarn::sane::progress_notify_func notify = nullptr;
    void* context = nullptr;
    show(nullptr, ignore_code, nullptr, &notify, &context);
    if (!notify) {
        std::fprintf(stderr, "no progress dialog\n");
        return 3;
    }
    std::thread driver([&] {
        for (int i = 0; i < 60; ++i) {
            std::string text = status_text(i);
            notify(8, text.data(), 1, context);
            notify(10, nullptr, i + 1, context);
        }
        std::string end = status_text(60);
        notify(12, end.data(), 0xDE0A, context);
    });
    driver.join();
    if (close) {
        close_ui(-1);
        // The close returns once the UI thread has done its work: the dialog is gone.
        if (window(1)) return 4;
    }
    return 0;
}
