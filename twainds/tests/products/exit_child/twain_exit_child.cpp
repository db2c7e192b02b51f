// A TWAIN application that calls exit() in the middle of a session, as one that is ended by its
// own error handling does: one source opened by its product name through the manager of the
// test (ours or the one QARN_TEST_TWAIN_DSM names) on the test's simulator, its indicators on or
// off, then exit() at one moment of a scan with no MSG_CLOSEDS and no MSG_CLOSEDSM.
//
//   twain_exit_child PRODUCT ROAD on|off
//
// ROAD: "feeding" - the first image taken and ended while the feeder holds many more (the source
// is enabled and the scan runs); "disabled" - the first image taken, then MSG_RESET and
// MSG_DISABLEDS; "last-image" - every image of the one loaded sheet taken, the last one without
// its MSG_ENDXFER; "failed-open" - no scanner attached: the open fails (the source shows its
// notice) and the process ends at once, by exit() when the last argument is "exit", else by
// closing the manager and returning from main; "held-open" (last argument "-") - the source is
// held by another application: its open must be refused as in use, status 0 when it is, 3 when
// it answered otherwise. "twain_exit_child - notice exit-while-starting": the dialog kit's notice
// box, as a failed open puts it up, with no source: exit() on a helper thread while the kit's
// GUI thread still sets Qt up (FONTCONFIG_FILE names a FIFO the child makes in TMPDIR, so the
// set-up stops where it first reads the font configuration; the exit begins then, and 20 ms
// later the configuration lets the set-up go on; an alarm ends a process whose exit hangs,
// status 14). Exit status 0 when the process ended cleanly at
// that moment, 2..9 when the session did not get there (the number says where). On the scan
// roads, just before exit() it prints "exit called at NS", NS the monotonic clock's nanoseconds,
// from which its test measures the exit.
//
// ROAD "helper-MS": MS milliseconds after MSG_ENABLEDS a helper thread calls exit() while the
// main thread goes on with the session (every image taken and ended, then it only waits);
// "signal-MS": from that moment on, once the main thread sleeps in a wait, the helper sends
// SIGTERM to the process, whose handler calls exit() on the main thread (the helper itself takes
// no SIGTERM).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "asleep_in_a_wait.h"
#include "exit_while_qt_sets_up.h"
#include "qarn_dialogkit/dialogkit.h"
#include "support/twain_app.h"

using namespace qarn::twain::products;

namespace {

const product* find_product(const char* folder) {
    for (const product& p : all_products())
        if (std::strcmp(p.folder, folder) == 0) return &p;
    return nullptr;
}

[[noreturn]] void exit_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("exit called at %lld\n",
                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    std::exit(0);
}

// An exit from elsewhere finds the application's own image in the middle of its transfer, held
// only where the leak check at exit does not look (the TWAIN thread's registers): the check is
// off on those roads.
bool leak_check_off = false;

}  // namespace

extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() {
    return leak_check_off ? 1 : 0;
}

namespace {

// "exit called at NS" with what a signal handler may call.
void tell_exit_called() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long ns = static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL +
                            static_cast<unsigned long long>(now.tv_nsec);
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + ns % 10);
        ns /= 10;
    } while (ns && n < int(sizeof digits));
    char line[64] = "exit called at ";
    int at = int(std::strlen(line));
    while (n > 0) line[at++] = digits[--n];
    line[at++] = '\n';
    if (write(1, line, size_t(at)) < 0) _exit(10);
}

void exit_from_handler(int) {
    tell_exit_called();
    std::exit(0);
}

// The helper of the helper and signal roads: `ms` after its start, exit() or SIGTERM.
void exit_elsewhere_after(bool by_signal, int ms) {
    std::thread([by_signal, ms] {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (by_signal) {
            // Only while the TWAIN thread sleeps in a wait (asleep_in_a_wait.h says why).
            if (!qarn::test::wait_until_asleep(getpid(), std::chrono::seconds(60))) _exit(11);
            // Set now: a library the session loaded may have set a handler of its own.
            std::signal(SIGTERM, exit_from_handler);
            kill(getpid(), SIGTERM);
            return;
        }
        exit_now();
    }).detach();
}

// The images one sheet gives with the source's defaults: both sides when duplex is on.
int images_per_sheet(twain_app& app) {
    const answer duplex = app.ask(CAP_DUPLEXENABLED, MSG_GETCURRENT);
    return duplex.rc == TWRC_SUCCESS && duplex.reply.current_item() != 0 ? 2 : 1;
}

// The open fails with no scanner attached; the process ends right after it.
int end_after_failed_open(const product& p, bool by_exit) {
    auto* app = new twain_app(p);
    if (app->open()) return 2;
    if (by_exit) std::exit(0);
    delete app;
    return 0;
}

// The notice, its GUI thread's set-up held on the FIFO; a helper thread exits once it is read.
// No source is loaded: a host's manager unloading one while another thread exits is not this.
int exit_while_notice_starts() {
    qarn::test::slow_host_exit_bounded();
    if (!qarn::test::exit_once_qt_reads_fonts(std::getenv("TMPDIR"))) return 2;
    // The exit is the helper's: this thread only waits once the notice is on its way.
    qarn::dialogkit::notice_box(nullptr, "No scanner found!", "Error",
                                qarn::dialogkit::box_icon::error, "OK");
    for (;;) pause();
}

// The open of a source another application holds: 0 when it is refused as in use (condition
// MaxConnections), 3 for any other answer, whose words go to the output.
int open_held_source(const product& p) {
    twain_app app(p);
    if (app.open()) {
        std::fprintf(stderr, "the open of a source in use succeeded\n");
        return 3;
    }
    const std::string in_use = "condition " + std::to_string(TWCC_MAXCONNECTIONS);
    if (app.failure().size() >= in_use.size() &&
        app.failure().compare(app.failure().size() - in_use.size(), in_use.size(), in_use) == 0)
        return 0;
    std::fprintf(stderr, "%s\n", app.failure().c_str());
    return 3;
}

// Every image of the feed, each taken and ended, until the source has no more or a step fails.
void take_all(twain_app& app) {
    if (!app.wait_for(MSG_XFERREADY, 60000)) return;
    for (;;) {
        image_facts facts;
        TW_UINT16 count = 0;
        if (!app.take(TWSX_NATIVE, facts) || app.end_transfer(&count) != TWRC_SUCCESS || count == 0)
            return;
    }
}

int run(const product& p, const std::string& road, bool indicators) {
    // The application object stays alive: exit() ends the process with the source open.
    auto* app = new twain_app(p);
    if (!app->open() || !app->failure().empty()) {
        std::fprintf(stderr, "%s\n", app->failure().c_str());
        return 2;
    }
    if (app->set_one(CAP_INDICATORS, TWTY_BOOL, indicators ? 1 : 0).rc != TWRC_SUCCESS) return 3;
    const bool elsewhere = road.rfind("helper-", 0) == 0 || road.rfind("signal-", 0) == 0;
    const int images = road == "last-image" ? images_per_sheet(*app) : 1;
    if (!app->enable(TWSX_NATIVE)) return 4;
    if (elsewhere) {
        leak_check_off = true;
        exit_elsewhere_after(road[0] == 's', std::atoi(road.c_str() + 7));
        // The session goes on as far as it can; whatever it meets, the exit comes from elsewhere.
        take_all(*app);
        for (;;) pause();
    }
    if (!app->wait_for(MSG_XFERREADY, 60000)) return 5;
    for (int n = 1; n <= images; ++n) {
        image_facts facts;
        if (!app->take(TWSX_NATIVE, facts)) return 6;
        if (road == "last-image" && n == images) exit_now();
        TW_UINT16 count = 0;
        if (app->end_transfer(&count) != TWRC_SUCCESS) return 7;
        if (road == "last-image" && count == 0) return 8;
    }
    if (road == "disabled") app->reset_and_disable();
    exit_now();
}

}  // namespace

int main(int argc, char** argv) {
    const product* p = argc == 4 ? find_product(argv[1]) : nullptr;
    const std::string road = argc == 4 ? argv[2] : "";
    if (argc == 4 && road == "notice" && std::strcmp(argv[3], "exit-while-starting") == 0)
        return exit_while_notice_starts();
    if (p && road == "failed-open")
        return end_after_failed_open(*p, std::strcmp(argv[3], "exit") == 0);
    if (p && road == "held-open") return open_held_source(*p);
    const bool elsewhere = road.rfind("helper-", 0) == 0 || road.rfind("signal-", 0) == 0;
    if (!p || (road != "feeding" && road != "disabled" && road != "last-image" && !elsewhere)) {
        std::fprintf(stderr,
                     "usage: %s PRODUCT feeding|disabled|last-image|helper-MS|signal-MS on|off\n",
                     argv[0]);
        std::fprintf(stderr, "       %s PRODUCT failed-open exit|return\n", argv[0]);
        std::fprintf(stderr, "       %s PRODUCT held-open -\n", argv[0]);
        std::fprintf(stderr, "       %s - notice exit-while-starting\n", argv[0]);
        return 9;
    }
    return run(*p, road, std::strcmp(argv[3], "on") == 0);
}
