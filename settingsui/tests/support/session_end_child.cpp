// One process's session end as a TWAIN application meets it, for test_session_end.cpp: the
// library loaded by its full path (as the access layer loads it, no Qt application of the
// process's own), a progress dialog shown, the driver's thread reporting the scan's last texts
// and its end just before the source closes (close_ui(-1), unless "--no-close" asks for a host
// that never closes), then main returns. Exit status 0 when the library loaded, the dialog was
// shown and, after the close, its window is gone (4 when not); whatever the process does at its
// exit decides the rest.
#include <dlfcn.h>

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

}  // namespace

int main(int argc, char** argv) {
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
