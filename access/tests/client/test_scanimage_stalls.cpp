// A device that stalls for seconds in the middle of a feed, on every family: the simulator's
// process is stopped for a few seconds once its counters show a sheet fed, under Debian's
// scanimage --batch and under one session of SANE's dll loader taking a page per start. Each
// run that follows is scanned until the feeder is empty. Every sheet is delivered whole and in
// order, or the run that missed it ended with an error; no run that missed a fed sheet ends as
// if all went well or the feeder were empty, and no false condition (a cover open, a jam) is
// reported.
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::child_ended;
using qarn::sane::test::pages_of_one_session;
using qarn::sane::test::pixels_of;
using qarn::sane::test::program_result;
using qarn::sane::test::read_file;
using qarn::sane::test::reference_scan;
using qarn::sane::test::run_program;
using qarn::sane::test::sanitizer_preload;
using qarn::sane::test::simulator;
using qarn::sane::test::temp_folder;

const char kScanimage[] = "/usr/bin/scanimage";
constexpr int kSheets = 4;
// How long the device stalls: longer than the driver's read wait with its rereads, so that a
// read gives up during it; or a second, which costs nothing at all. Both are within the
// device's own silence limit.
const int kFreezesMs[] = {5000, 1000};
constexpr int kCostsNothingMs = 1000;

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

    // Stops the simulator for kFreeze once it has fed `fed` sheets, while the front end `child`
    // runs; nothing when the front end ends first.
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
        const std::string preload = sanitizer_preload();
        if (!preload.empty()) {
            env.push_back("LD_PRELOAD=" + preload);
            env.push_back("ASAN_OPTIONS=detect_leaks=0");
        }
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

}  // namespace
