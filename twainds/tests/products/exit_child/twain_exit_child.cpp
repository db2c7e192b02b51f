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
// it answered otherwise. Exit status 0 when the process ended cleanly at
// that moment, 2..9 when the session did not get there (the number says where). On the scan
// roads, just before exit() it prints "exit called at NS", NS the monotonic clock's nanoseconds,
// from which its test measures the exit.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

int run(const product& p, const std::string& road, bool indicators) {
    // The application object stays alive: exit() ends the process with the source open.
    auto* app = new twain_app(p);
    if (!app->open() || !app->failure().empty()) {
        std::fprintf(stderr, "%s\n", app->failure().c_str());
        return 2;
    }
    if (app->set_one(CAP_INDICATORS, TWTY_BOOL, indicators ? 1 : 0).rc != TWRC_SUCCESS) return 3;
    const int images = road == "last-image" ? images_per_sheet(*app) : 1;
    if (!app->enable(TWSX_NATIVE)) return 4;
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
    if (p && road == "failed-open")
        return end_after_failed_open(*p, std::strcmp(argv[3], "exit") == 0);
    if (p && road == "held-open") return open_held_source(*p);
    if (!p || (road != "feeding" && road != "disabled" && road != "last-image")) {
        std::fprintf(stderr, "usage: %s PRODUCT feeding|disabled|last-image on|off\n", argv[0]);
        std::fprintf(stderr, "       %s PRODUCT failed-open exit|return\n", argv[0]);
        std::fprintf(stderr, "       %s PRODUCT held-open -\n", argv[0]);
        return 9;
    }
    return run(*p, road, std::strcmp(argv[3], "on") == 0);
}
