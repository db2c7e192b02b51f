// A device that stalls for seconds in the middle of a feed, on every family: the simulator's
// process is stopped for a few seconds once its counters show a sheet fed, under Debian's
// scanimage --batch and under one session of SANE's dll loader taking a page per start. Each
// run that follows is scanned until the feeder is empty. Every sheet is delivered whole and in
// order, or the run that missed it ended with an error; no run that missed a fed sheet ends as
// if all went well or the feeder were empty, and no false condition (a cover open, a jam) is
// reported.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::child_ended;
using qarn::sane::test::pages_of_one_session;
using qarn::sane::test::pixels_of;
using qarn::sane::test::preload_sanitizer;
using qarn::sane::test::program_result;
using qarn::sane::test::read_file;
using qarn::sane::test::reference_scan;
using qarn::sane::test::run_program;
using qarn::sane::test::simulator;
using qarn::sane::test::temp_folder;

const char kScanimage[] = "/usr/bin/scanimage";
constexpr int kSheets = 4;
// How long the device stalls: longer than the driver's read wait with its rereads, so that a
// read gives up during it; or a second, which costs nothing at all. Both are within the
// device's own silence limit.
const int kFreezesMs[] = {5000, 1000};
constexpr int kCostsNothingMs = 1000;
// How long the device stalls under a cancel.
constexpr auto kCancelFreeze = std::chrono::seconds(5);

// `keeps_sheets_ms`: the longest of the stalls below that costs the family's scan no sheet; a
// longer one may cost the sheet in transfer, named.
struct family {
    const char* model;
    const char* device;
    int keeps_sheets_ms;
};
const family kFamilies[] = {
    {"t72", "qarnsane:Tervana Scanner T7200", 5000},
    {"t74", "qarnsane:Tervana Scanner T7400", 1000},
    {"t81", "qarnsane:Tervana Scanner T8100", 5000},
    {"t86", "qarnsane:Tervana Scanner T8640", 1000},
};

// The freeze comes once the device has fed this many sheets.
const int kPoints[] = {1, 2, 3};

enum class front_end { batch, session };

struct param {
    family f;
    int fed;
    front_end mode;
    int freeze_ms;
};

std::vector<param> all_params() {
    std::vector<param> out;
    for (const family& f : kFamilies)
        for (int fed : kPoints)
            for (front_end m : {front_end::batch, front_end::session})
                for (int ms : kFreezesMs) out.push_back({f, fed, m, ms});
    return out;
}

// The sheets the device fed so far, from its "status" answer ("ok fed=2 ..."); -1 when unknown.
int fed_of(const std::string& status) {
    const size_t at = status.find(" fed=");
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 5);
}

// One run's outcome: the pages it delivered whole, as indexes into the reference pages
// (sheet - 1) * 2 + side, -1 for a page that is none of them; how it ended.
struct run {
    std::vector<int> pages;
    bool failed = false;
    bool feeder_empty = false;
    std::string err;
};

class Stalls : public ::testing::TestWithParam<param> {
protected:
    void SetUp() override {
        ASSERT_EQ(access(kScanimage, X_OK), 0) << kScanimage << " is missing";
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
    }

    std::vector<std::string> environment(const std::string& dir) const {
        std::vector<std::string> env = {
            "SANE_CONFIG_DIR=" + config_.path(),
            "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib", "QARN_USBSIM_DIR=" + dir};
        return env;
    }

    // Stops the simulator for the case's stall once it has fed `fed` sheets, while the front end
    // `child` runs; nothing when the front end ends first.
    void freeze_once_fed(simulator& sim, pid_t child) {
        if (frozen_) return;
        const std::string status = std::string("send ") + GetParam().f.model + " status";
        while (!child_ended(child)) {
            if (fed_of(sim.command(status)) >= GetParam().fed) {
                ASSERT_EQ(kill(sim.pid(), SIGSTOP), 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().freeze_ms));
                ASSERT_EQ(kill(sim.pid(), SIGCONT), 0);
                frozen_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The pages of one scanimage --batch into files named `prefix`-N.pnm, in order.
    run batch(simulator& sim, const std::string& prefix, bool freeze) {
        std::vector<std::string> args = {kScanimage, "-d", GetParam().f.device, "--format=pnm",
                                         "--batch=" + files_.file(prefix + "-%d.pnm")};
        std::vector<std::string> env = environment(sim.dir());
        preload_sanitizer(env);
        const program_result r = run_program(args, env, "", [&](pid_t child) {
            if (freeze) freeze_once_fed(sim, child);
        });
        run one;
        for (int n = 1;; ++n) {
            const std::string page =
                read_file(files_.file(prefix + "-" + std::to_string(n) + ".pnm"));
            if (page.empty()) break;
            one.pages.push_back(index_of(pixels_of(page)));
        }
        one.err = r.err;
        one.feeder_empty = r.err.find("out of documents") != std::string::npos;
        one.failed = r.exit_code != 0 && !one.feeder_empty;
        if (r.exit_code == 0 && one.pages.empty()) one.feeder_empty = true;
        return one;
    }

    // The starts of one session: one run each.
    std::vector<run> session(simulator& sim, bool freeze) {
        std::vector<run> runs;
        const auto starts = pages_of_one_session(GetParam().f.device, 2 * kSheets + 2,
                                                 environment(sim.dir()), [&](pid_t child) {
                                                     if (freeze) freeze_once_fed(sim, child);
                                                 });
        for (const auto& start : starts) {
            run one;
            if (start.first == SANE_STATUS_GOOD) one.pages.push_back(index_of(start.second));
            one.feeder_empty = start.first == SANE_STATUS_NO_DOCS;
            one.failed = start.first != SANE_STATUS_GOOD && !one.feeder_empty;
            if (one.failed) one.err = "status " + std::to_string(start.first);
            if (start.first == SANE_STATUS_COVER_OPEN) one.err += " cover open";
            if (start.first == SANE_STATUS_JAMMED) one.err += " jammed";
            runs.push_back(one);
        }
        return runs;
    }

    int index_of(const std::string& pixels) const { return reference_.index_of_pixels(pixels); }

    // Both sides of every sheet, from a simulator left alone.
    void take_reference() {
        reference_.take(GetParam().f.model, GetParam().f.device, kSheets, config_.path(), files_);
    }

    temp_folder config_, files_;
    reference_scan reference_;
    bool frozen_ = false;
};

TEST_P(Stalls, DeliverEverySheetOrReportTheLoss) {
    const param p = GetParam();
    const bool batch_mode = p.mode == front_end::batch;
    ASSERT_NO_FATAL_FAILURE(take_reference());
    simulator sim;
    const std::string model = std::string(p.f.model) + ":" + p.f.model;
    ASSERT_TRUE(sim.start_devices({model + ",sheets=" + std::to_string(kSheets)}));

    // Front ends until one finds the feeder empty; the first is frozen.
    std::vector<run> runs;
    for (int n = 0; n < 2 * kSheets + 2; ++n) {
        if (batch_mode) {
            runs.push_back(batch(sim, "b" + std::to_string(n), n == 0));
        } else {
            for (const run& r : session(sim, n == 0)) runs.push_back(r);
        }
        ASSERT_FALSE(runs.empty());
        if (runs.back().feeder_empty) break;
    }
    ASSERT_TRUE(frozen_) << "the scan ended before sheet " << p.fed << " was fed";

    constexpr int reported = -100;
    std::vector<int> story;
    std::string told;
    for (const run& r : runs) {
        for (int page : r.pages) {
            story.push_back(page);
            told += " " + std::to_string(page);
        }
        if (r.failed) {
            story.push_back(reported);
            told += " (" + r.err.substr(0, r.err.find('\n')) + ")";
        }
        told += r.feeder_empty ? " |empty|" : " |";
        for (const char* condition : {"cover", "jam", "Cover", "Jam"})
            EXPECT_EQ(r.err.find(condition), std::string::npos) << "a false condition: " << r.err;
    }
    SCOPED_TRACE("pages (sheet - 1) * 2 + side:" + told);
    ASSERT_TRUE(runs.back().feeder_empty) << "the runs never emptied the feeder";

    // A page-at-a-time front end gets the fronts, a batch both sides: each whole, in order,
    // none twice.
    const int step = batch_mode ? 1 : 2;
    int expected = 0;
    bool loss_reported = false;
    for (int page : story) {
        if (page == reported) {
            loss_reported = true;
            continue;
        }
        ASSERT_GE(page, 0) << "a page that is no sheet's side";
        ASSERT_EQ(page % step, 0) << "a single page that is no front";
        ASSERT_GE(page, expected) << "pages doubled or out of order";
        if (page > expected) {
            EXPECT_TRUE(loss_reported) << "page " << expected << " lost with no error reported";
        }
        expected = page + step;
        loss_reported = false;
    }
    if (expected < 2 * kSheets) {
        EXPECT_TRUE(loss_reported) << "page " << expected << " on lost with no error reported";
    }
    // A short stall costs nothing; one the family rides out costs no sheet.
    const bool any_failed =
        std::any_of(runs.begin(), runs.end(), [](const run& r) { return r.failed; });
    if (p.freeze_ms <= kCostsNothingMs) {
        EXPECT_FALSE(any_failed) << "a stall of " << p.freeze_ms << " ms cost an error";
    }
    if (p.freeze_ms <= p.f.keeps_sheets_ms) {
        EXPECT_EQ(std::count_if(story.begin(), story.end(), [](int page) { return page >= 0; }),
                  batch_mode ? 2 * kSheets : kSheets)
            << "a stall of " << p.freeze_ms << " ms cost a sheet";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, Stalls, ::testing::ValuesIn(all_params()),
                         [](const ::testing::TestParamInfo<param>& info) {
                             return std::string(info.param.f.model) + "_fed" +
                                    std::to_string(info.param.fed) + "_" +
                                    std::to_string(info.param.freeze_ms) + "ms" +
                                    (info.param.mode == front_end::batch ? "_batch" : "_session");
                         });

// A cancel while the device is frozen mid-feed: three pages and half of the fourth read, the
// simulator stopped, the front end's signal handler cancels (SANE allows sane_cancel there), the
// simulator goes on after kCancelFreeze, and the front end starts again. The cancel returns at
// once, the next read answers cancelled, and the feeder stops once the device is back: the next
// start scans a sheet left in it (not the device's drain of the whole feeder), and sheets stay.
class CancelDuringStall : public ::testing::TestWithParam<family> {
protected:
    static constexpr int sheets = 12;
    temp_folder config_;
};

// The child's handler: how long its sane_cancel took, in microseconds.
void (*g_cancel)(SANE_Handle) = nullptr;
SANE_Handle g_handle = nullptr;
volatile sig_atomic_t g_cancel_us = -1;

void cancel_from_handler(int) {
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    g_cancel(g_handle);
    clock_gettime(CLOCK_MONOTONIC, &b);
    g_cancel_us = sig_atomic_t((b.tv_sec - a.tv_sec) * 1000000 + (b.tv_nsec - a.tv_nsec) / 1000);
}

// What the child reports: the cancel's time, the status of the read after it and of the next
// start.
struct cancel_report {
    int32_t ready = 0;  // 1 once three and a half pages are read
    int32_t cancel_us = -1;
    int32_t read_after = -1;
    int32_t next_start = -1;
};

TEST_P(CancelDuringStall, StopsTheFeederAndReturnsAtOnce) {
    std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
    simulator sim;
    const std::string model = std::string(GetParam().model) + ":" + GetParam().model;
    ASSERT_TRUE(sim.start_devices({model + ",sheets=" + std::to_string(sheets)}));
    const std::vector<std::string> env = {
        "SANE_CONFIG_DIR=" + config_.path(),
        "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
        "QARN_USBSIM_DIR=" + sim.dir()};
    int to_parent[2], to_child[2];
    ASSERT_EQ(pipe(to_parent), 0);
    ASSERT_EQ(pipe(to_child), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        void* sane = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!sane) _exit(2);
        auto sym = [sane](const char* name) { return dlsym(sane, name); };
        auto init =
            reinterpret_cast<SANE_Status (*)(SANE_Int*, SANE_Auth_Callback)>(sym("sane_init"));
        auto open =
            reinterpret_cast<SANE_Status (*)(SANE_String_Const, SANE_Handle*)>(sym("sane_open"));
        auto start = reinterpret_cast<SANE_Status (*)(SANE_Handle)>(sym("sane_start"));
        auto params = reinterpret_cast<SANE_Status (*)(SANE_Handle, SANE_Parameters*)>(
            sym("sane_get_parameters"));
        auto read = reinterpret_cast<SANE_Status (*)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*)>(
            sym("sane_read"));
        auto close = reinterpret_cast<void (*)(SANE_Handle)>(sym("sane_close"));
        auto done = reinterpret_cast<void (*)()>(sym("sane_exit"));
        g_cancel = reinterpret_cast<void (*)(SANE_Handle)>(sym("sane_cancel"));
        SANE_Int version = 0;
        if (init(&version, nullptr) != SANE_STATUS_GOOD || open(GetParam().device, &g_handle) != 0)
            _exit(3);
        struct sigaction action {};
        action.sa_handler = cancel_from_handler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, nullptr);
        cancel_report report;
        std::vector<SANE_Byte> chunk(16 * 1024);
        SANE_Int got = 0;
        for (int page = 1; page <= 4; ++page) {
            if (start(g_handle) != SANE_STATUS_GOOD) _exit(4);
            SANE_Parameters p{};
            if (params(g_handle, &p) != SANE_STATUS_GOOD) _exit(5);
            const int64_t half = int64_t(p.bytes_per_line) * p.lines / 2;
            int64_t taken = 0;
            SANE_Status s;
            while ((page < 4 || taken < half) &&
                   (s = read(g_handle, chunk.data(), SANE_Int(chunk.size()), &got)) ==
                       SANE_STATUS_GOOD)
                taken += got;
            if (page < 4 && s != SANE_STATUS_EOF) _exit(6);
        }
        report.ready = 1;
        if (write(to_parent[1], &report, sizeof report) != sizeof report) _exit(7);
        // The parent freezes the device and signals; the handler cancels.
        char go = 0;
        while (g_cancel_us < 0)
            if (::read(to_child[0], &go, 1) == 0) break;
        report.cancel_us = g_cancel_us;
        report.read_after = read(g_handle, chunk.data(), SANE_Int(chunk.size()), &got);
        if (write(to_parent[1], &report, sizeof report) != sizeof report) _exit(7);
        report.next_start = start(g_handle);
        if (report.next_start == SANE_STATUS_GOOD)
            while (read(g_handle, chunk.data(), SANE_Int(chunk.size()), &got) == SANE_STATUS_GOOD) {
            }
        if (write(to_parent[1], &report, sizeof report) != sizeof report) _exit(7);
        close(g_handle);
        done();
        _exit(0);
    }
    ::close(to_parent[1]);
    ::close(to_child[0]);
    cancel_report report;
    ASSERT_EQ(::read(to_parent[0], &report, sizeof report), ssize_t(sizeof report));
    ASSERT_EQ(report.ready, 1);
    const std::string status_command = std::string("send ") + GetParam().model + " status";
    const std::string before = sim.command(status_command);
    ASSERT_EQ(kill(sim.pid(), SIGSTOP), 0);
    const auto frozen_at = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(child, SIGUSR1), 0);
    const bool answered = ::read(to_parent[0], &report, sizeof report) == ssize_t(sizeof report);
    const auto answered_after = std::chrono::steady_clock::now() - frozen_at;
    if (answered_after < kCancelFreeze) std::this_thread::sleep_for(kCancelFreeze - answered_after);
    ASSERT_EQ(kill(sim.pid(), SIGCONT), 0);
    ::close(to_child[1]);
    const bool reported = ::read(to_parent[0], &report, sizeof report) == ssize_t(sizeof report);
    int status = -1;
    waitpid(child, &status, 0);
    ::close(to_parent[0]);
    const std::string after = sim.command(status_command);
    SCOPED_TRACE("at the freeze: " + before + "; at the end: " + after);
    ASSERT_TRUE(answered && reported) << "the child did not report";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_GE(report.cancel_us, 0);
    EXPECT_LT(report.cancel_us, 200000) << "sane_cancel waited for the frozen device";
    EXPECT_EQ(report.read_after, SANE_STATUS_CANCELLED);
    EXPECT_EQ(report.next_start, SANE_STATUS_GOOD) << "the start after the cancel found no sheet";
    const size_t at = after.find(" loaded=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::atoi(after.c_str() + at + 8), 0) << "the feeder went on after the cancel";
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, CancelDuringStall, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<family>& info) {
                             return std::string(info.param.model);
                         });

}  // namespace
