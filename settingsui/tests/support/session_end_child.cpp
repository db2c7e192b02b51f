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
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "QarnTwainUI.h"

namespace {

std::int32_t ignore_code(std::int32_t, void*) { return 0; }

// A status text long enough, in two scripts, that laying it out keeps the UI thread busy.
std::string status_text(int n) {
    std::string text = "Scan " + std::to_string(n) + ": ";
    for (int i = 0; i < 40; ++i) text += "纸张卡住，请检查进纸器 paper jammed, check the feeder ";
    return text;
}

void slow_host_exit_work() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// The font configuration the FIFO gives once the exit has begun.
constexpr char font_config[] =
    "<?xml version=\"1.0\"?><fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf"
    "</include></fontconfig>";

// The FIFO, removed by the process that ends on its alarm, whose exit hung (status 14).
char fifo_path[4096];

void end_on_alarm(int) {
    unlink(fifo_path);
    _exit(14);
}

// Once the UI thread reads the FIFO: exit() on a helper thread, the configuration 20 ms later.
void exit_while_starting(const std::string& fifo) {
    std::thread([fifo] {
        int fd = -1;
        // Opens only once the reader has.
        while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        unlink(fifo.c_str());
        std::thread([fd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (write(fd, font_config, sizeof font_config - 1) < 0) _exit(5);
            close(fd);
        }).detach();
        std::exit(0);
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    const bool exit_while_start = argc == 3 && std::strcmp(argv[1], "--exit-while-starting") == 0;
    if (exit_while_start) {
        alarm(20);
        std::atexit(slow_host_exit_work);
    }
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
    if (exit_while_start) {
        const std::string fifo =
            std::string(argv[2]) + "/fonts-" + std::to_string(getpid()) + ".conf";
        std::snprintf(fifo_path, sizeof fifo_path, "%s", fifo.c_str());
        if (mkfifo(fifo_path, 0600) != 0) return 2;
        std::signal(SIGALRM, end_on_alarm);
        setenv("FONTCONFIG_FILE", fifo_path, 1);
        exit_while_starting(fifo);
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
