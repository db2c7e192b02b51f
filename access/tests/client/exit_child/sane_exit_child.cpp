// A SANE front end that ends its process in the middle of a scan, as a program that is killed
// by its own exit() or returns from main does: the backend through SANE's dll loader or loaded
// directly, a device opened, a scan started (and its first bytes read), then exit() with no
// cancel, close or sane_exit. Links nothing of the suite; every entry is found by dlsym.
//
//   sane_exit_child dll|direct DEVICE started|reading
//   sane_exit_child dll|direct DEVICE worker|helper|signal AFTER
//   sane_exit_child direct DEVICE event
//
// worker: a worker thread scans page after page and the main thread calls exit(0) once the
// worker is AFTER reads in (0: as it calls sane_start). helper: the main thread scans page after
// page and a helper thread calls exit(0) at that moment. signal: the main thread scans, a
// SIGTERM handler calls exit(0), and a helper thread sends the signal to the process from that
// moment on (-1: as the main thread calls sane_init), once the main thread sleeps in a wait: a
// handler's exit that interrupts an allocation or another library's locked work finds the C
// library's lock held, which any exit work waits on (the host's risk, left out). Once the exit
// is on its way, the scanning thread only waits for it.
//
// event: the backend is started with an event callback (its init_ex), and the first event after
// sane_start is called calls sane_exit from inside the event, on the driver's thread; then the main
// thread calls exit(0). The library's unload still ends the layer: when the process's own exit work
// runs after the library's, no other thread is left (exit status 7 otherwise).
//
// Exit status: 0 when the process ended cleanly after the scan had started; 2..5 when the scan
// could not start (the number says where it failed).
#include <dirent.h>
#include <dlfcn.h>
#include <sane/sane.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "asleep_in_a_wait.h"

namespace {

struct entries {
    decltype(&sane_init) init = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_read) read = nullptr;
};

template <typename F>
void find(void* library, const std::string& name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(library, name.c_str()));
}

// Where the scanning thread is: -1 before sane_init, 0 from sane_init on, then one more per read.
std::atomic<int> progress{-2};
std::atomic<bool> starting{false};
std::atomic<bool> exiting{false};

bool reached(int after) { return after == 0 ? starting.load() : progress.load() >= after; }

void wait_for(int after) {
    while (!reached(after)) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// From the start of the exit to the process's end at most this long, else SIGALRM ends it: the
// layer lets calls on other threads finish for ten seconds before it leaves everything as it is.
constexpr unsigned exit_bound_s = 20;

void bound_the_exit() { alarm(exit_bound_s); }

[[noreturn]] void wait_for_the_exit() {
    for (;;) pause();
}

void exit_from_handler(int) { std::exit(0); }

// Page after page until the feeder is empty or the process is ending; the status of a failure
// before the exit was on its way, else 0.
int scan_pages(const entries& e, SANE_Handle h) {
    std::vector<SANE_Byte> chunk(64 * 1024);
    for (;;) {
        starting = true;
        const SANE_Status started = e.start(h);
        if (started == SANE_STATUS_NO_DOCS) return 0;
        if (started != SANE_STATUS_GOOD) return 5;
        SANE_Status read;
        do {
            SANE_Int got = 0;
            read = e.read(h, chunk.data(), SANE_Int(chunk.size()), &got);
            ++progress;
        } while (read == SANE_STATUS_GOOD);
        if (read != SANE_STATUS_EOF) return 5;
    }
}

// The event road: the backend's exit, and whether an event called it.
void (*layer_exit)() = nullptr;
std::atomic<bool> exited_from_event{false};

int exit_from_event(SANE_Handle, unsigned int, void*, unsigned int*, void*) {
    if (starting && !exited_from_event.exchange(true)) layer_exit();
    return 0;
}

// The names of this process's threads other than the calling one.
std::string other_threads() {
    std::string names;
    const std::string self = std::to_string(gettid());
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.' || self == e->d_name) continue;
            char comm[64] = "";
            if (FILE* f = std::fopen(
                    ("/proc/self/task/" + std::string(e->d_name) + "/comm").c_str(), "r")) {
                if (!std::fgets(comm, sizeof comm, f)) comm[0] = 0;
                std::fclose(f);
            }
            names += std::string(" ") + e->d_name + ":" + comm;
        }
        closedir(d);
    }
    return names;
}

// Runs after the library's own exit work (registered before it was loaded). A thread just
// joined may still be listed for a moment.
void no_thread_left() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::string left;
    while (!(left = other_threads()).empty() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!left.empty()) {
        std::fprintf(stderr, "threads left after the library's exit work:%s\n", left.c_str());
        _exit(7);
    }
}

int exit_after_an_event(void* library, const char* device) {
    using init_ex_fn = SANE_Status (*)(
        SANE_Int*, int (*)(SANE_Handle, unsigned int, void*, unsigned int*, void*), const void*);
    init_ex_fn init_ex = nullptr;
    find(library, "sane_qarnsane_init_ex", init_ex);
    find(library, "sane_qarnsane_exit", layer_exit);
    decltype(&sane_open) open = nullptr;
    decltype(&sane_start) start = nullptr;
    find(library, "sane_qarnsane_open", open);
    find(library, "sane_qarnsane_start", start);
    if (!init_ex || !layer_exit || !open || !start) return 2;
    SANE_Int version = 0;
    if (init_ex(&version, exit_from_event, nullptr) != SANE_STATUS_GOOD) return 3;
    SANE_Handle h = nullptr;
    if (const SANE_Status opened = open(device, &h); opened != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "sane_open: status %d\n", int(opened));
        return 4;
    }
    starting = true;
    start(h);
    while (!exited_from_event) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bound_the_exit();
    std::exit(0);
}

// Opens the device: 0, or where it failed.
int open_device(const entries& e, const char* device, SANE_Handle* h) {
    SANE_Int version = 0;
    progress = -1;
    if (e.init(&version, nullptr) != SANE_STATUS_GOOD) return 3;
    progress = 0;
    if (const SANE_Status opened = e.open(device, h); opened != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "sane_open: status %d\n", int(opened));
        return 4;
    }
    return 0;
}

// The exit of another thread than the one in the backend, or of a signal's handler.
int exit_elsewhere(const entries& e, const char* device, const std::string& road, int after) {
    SANE_Handle h = nullptr;
    if (road == "worker") {
        if (int failed = open_device(e, device, &h)) return failed;
        std::thread([&e, h] {
            if (scan_pages(e, h) != 0 && !exiting) std::fprintf(stderr, "the scan failed\n");
        }).detach();
        wait_for(after);
        exiting = true;
        bound_the_exit();
        std::exit(0);
    }
    if (road == "signal") std::signal(SIGTERM, exit_from_handler);
    std::thread([road, after] {
        if (road == "signal") {
            // The handler runs on the main thread, and only while it sleeps in a wait
            // (asleep_in_a_wait.h says why).
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &term, nullptr);
        }
        wait_for(after);
        exiting = true;
        if (road != "signal") {
            bound_the_exit();
            std::exit(0);
        }
        if (!qarn::test::wait_until_asleep(getpid(), std::chrono::seconds(60))) _exit(11);
        bound_the_exit();
        kill(getpid(), SIGTERM);
    }).detach();
    int failed = open_device(e, device, &h);
    if (!failed) failed = scan_pages(e, h);
    if (exiting) wait_for_the_exit();
    return failed ? failed : 6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: %s dll|direct DEVICE started|reading|worker|helper|signal [AFTER]\n",
                     argv[0]);
        return 2;
    }
    const bool through_dll = std::strcmp(argv[1], "dll") == 0;
    if (std::strcmp(argv[3], "event") == 0) std::atexit(no_thread_left);
    // SANE's loader finds the backend by dll.conf and LD_LIBRARY_PATH; the library itself is
    // named by its full path, as a front end that binds it loads it.
    const std::string path =
        through_dll ? "libsane.so.1" : std::string(std::getenv("QARN_SANE_LIBRARY") ?: "");
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        return 2;
    }
    const std::string prefix = through_dll ? "sane_" : "sane_qarnsane_";
    entries e;
    find(library, prefix + "init", e.init);
    find(library, prefix + "open", e.open);
    find(library, prefix + "start", e.start);
    find(library, prefix + "read", e.read);
    if (!e.init || !e.open || !e.start || !e.read) return 2;
    if (argc == 5) return exit_elsewhere(e, argv[2], argv[3], std::atoi(argv[4]));
    if (std::strcmp(argv[3], "event") == 0) return exit_after_an_event(library, argv[2]);
    SANE_Int version = 0;
    SANE_Handle h = nullptr;
    if (e.init(&version, nullptr) != SANE_STATUS_GOOD) return 3;
    if (e.open(argv[2], &h) != SANE_STATUS_GOOD) return 4;
    if (e.start(h) != SANE_STATUS_GOOD) return 5;
    if (std::strcmp(argv[3], "reading") == 0) {
        std::vector<SANE_Byte> chunk(64 * 1024);
        SANE_Int got = 0;
        if (e.read(h, chunk.data(), SANE_Int(chunk.size()), &got) != SANE_STATUS_GOOD) return 5;
    }
    std::exit(0);
}
