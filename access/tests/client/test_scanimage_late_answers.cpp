// A board busy past the driver's read wait, under Debian's scanimage through SANE's dll loader, on
// every family: the simulator holds bulk-IN (interrupt-IN for the t74's sheet announcements) for
// the reads after sheet 2 is announced or its image asked for. A late answer is waited for or
// dropped, never read as the next one: the sheets delivered, in this session and the next ones,
// are the fed ones in order, each whole, less at most the one whose loss was reported; none is
// doubled or fed unseen, and no false condition (a cover open) is reported.
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/client_support.h"

namespace {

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

struct family {
    const char* model;
    const char* device;
};
const family kFamilies[] = {
    {"t72", "qarnsane:Tervana Scanner T7200"},
    {"t74", "qarnsane:Tervana Scanner T7400"},
    {"t81", "qarnsane:Tervana Scanner T8100"},
    {"t86", "qarnsane:Tervana Scanner T8640"},
};

// The reads that come late: one (the driver waits for it), or every read the driver makes for
// the answer (it gives up; the answer then waits on the pipe); the first of them with part of
// the answer, or none of it. A status answer given up costs
// nothing: the board announces its sheet again at the next poll. An image given up may cost its
// sheet, reported.
struct late_case {
    const char* name;
    const char* settings;
    bool may_cost_a_sheet;
};
const late_case kCases[] = {
    {"status_late", "late-status=2,late-reads=1", false},
    {"chunk_late", "late-image=2,late-reads=1", false},
    {"status_after_the_read_gave_up", "late-status=2,late-reads=4", false},
    {"answer_after_the_read_gave_up", "late-image=2,late-reads=4", true},
    // Part of the image comes, the read gives up, the rest follows: the part is the read.
    {"part_then_the_rest", "late-image=2,late-part=1000", false},
    // Part comes and every read after it gives up: the rest is dropped, not read as an answer.
    {"part_then_given_up", "late-image=2,late-part=1000,late-reads=5", true},
};

// scanimage once per page (each run a session of its own), scanimage --batch (until a batch
// ends without an error), or one session of SANE's dll loader taking a page per start.
enum class front_end { single, batch, session };

struct param {
    family f;
    late_case c;
    front_end mode;
};

std::vector<param> all_params() {
    std::vector<param> out;
    for (const family& f : kFamilies)
        for (const late_case& c : kCases)
            for (front_end m : {front_end::single, front_end::batch, front_end::session})
                out.push_back({f, c, m});
    return out;
}

// One scanimage run's outcome: the pages it wrote whole, as indexes into the reference pages
// (sheet - 1) * 2 + side, -1 for a page that is none of them; whether it ended with an error.
struct run {
    std::vector<int> pages;
    bool failed = false;
    bool feeder_empty = false;
    std::string err;
};

class LateAnswers : public ::testing::TestWithParam<param> {
protected:
    void SetUp() override {
        ASSERT_EQ(access(kScanimage, X_OK), 0) << kScanimage << " is missing";
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
    }

    program_result scan(const std::string& dir, std::vector<std::string> args,
                        const std::string& out_file = "") {
        args.insert(args.begin(), {kScanimage, "-d", GetParam().f.device, "--format=pnm"});
        std::vector<std::string> env = {
            "SANE_CONFIG_DIR=" + config_.path(),
            "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib", "QARN_USBSIM_DIR=" + dir};
        preload_sanitizer(env);
        return run_program(args, env, out_file);
    }
    // The starts of one session in this process's child: it has the sanitizer's run-time.
    std::vector<run> session_runs(const std::string& dir) {
        const std::vector<std::string> env = {
            "SANE_CONFIG_DIR=" + config_.path(),
            "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib", "QARN_USBSIM_DIR=" + dir};
        std::vector<run> runs;
        for (const auto& start : pages_of_one_session(GetParam().f.device, 2 * kSheets + 2, env)) {
            run one;
            if (start.first == SANE_STATUS_GOOD)
                one.pages.push_back(reference_.index_of_pixels(start.second));
            one.feeder_empty = start.first == SANE_STATUS_NO_DOCS;
            one.failed = start.first != SANE_STATUS_GOOD && !one.feeder_empty;
            if (one.failed) one.err = "status " + std::to_string(start.first);
            if (start.first == SANE_STATUS_COVER_OPEN) one.err += " cover open";
            runs.push_back(one);
        }
        return runs;
    }

    // The pages of a batch into files named `prefix`-N.pnm, in order, until one is missing.
    std::vector<std::string> batch_pages(const std::string& dir, const std::string& prefix,
                                         program_result& r) {
        r = scan(dir, {"--batch=" + files_.file(prefix + "-%d.pnm")});
        std::vector<std::string> pages;
        for (int n = 1;; ++n) {
            const std::string page =
                read_file(files_.file(prefix + "-" + std::to_string(n) + ".pnm"));
            if (page.empty()) break;
            pages.push_back(page);
        }
        return pages;
    }

    int index_of(const std::string& page) const { return reference_.index_of(page); }

    // Both sides of every sheet, from a simulator that answers in time.
    void take_reference() {
        reference_.take(GetParam().f.model, GetParam().f.device, kSheets, config_.path(), files_);
    }

    // scanimage runs until the feeder is empty (or a bound on the runs is reached).
    std::vector<run> scan_until_empty(const std::string& dir) {
        if (GetParam().mode == front_end::session) return session_runs(dir);
        const bool batch = GetParam().mode == front_end::batch;
        std::vector<run> runs;
        for (int n = 0; n < 2 * kSheets + 2; ++n) {
            run one;
            program_result r;
            if (batch) {
                for (const std::string& page : batch_pages(dir, "b" + std::to_string(n), r))
                    one.pages.push_back(index_of(page));
            } else {
                const std::string file = files_.file("single-" + std::to_string(n) + ".pnm");
                r = scan(dir, {}, file);
                if (r.exit_code == 0) one.pages.push_back(index_of(read_file(file)));
            }
            one.err = r.err;
            one.feeder_empty = r.err.find("out of documents") != std::string::npos;
            one.failed = r.exit_code != 0 && !one.feeder_empty;
            const bool batch_done = batch && r.exit_code == 0;
            runs.push_back(one);
            if (one.feeder_empty || batch_done) break;
        }
        return runs;
    }

    temp_folder config_, files_;
    reference_scan reference_;
};

TEST_P(LateAnswers, CostAtMostTheirPageAndShiftNothing) {
    const param p = GetParam();
    const bool batch = p.mode == front_end::batch;
    ASSERT_NO_FATAL_FAILURE(take_reference());
    simulator sim;
    const std::string model = std::string(p.f.model) + ":" + p.f.model;
    ASSERT_TRUE(
        sim.start_devices({model + ",sheets=" + std::to_string(kSheets) + "," + p.c.settings}));
    const std::vector<run> runs = scan_until_empty(sim.dir());
    ASSERT_FALSE(runs.empty());

    // The pages delivered in order, and where a run reported an error.
    constexpr int reported = -100;
    std::vector<int> story;
    std::string told;
    int failures = 0;
    for (const run& r : runs) {
        for (int page : r.pages) {
            story.push_back(page);
            told += " " + std::to_string(page);
        }
        if (r.failed) {
            story.push_back(reported);
            told += " (" + r.err.substr(0, r.err.find('\n')) + ")";
            ++failures;
            EXPECT_EQ(r.err.find("cover"), std::string::npos) << "a false condition: " << r.err;
        }
    }
    SCOPED_TRACE("pages (sheet - 1) * 2 + side:" + told);
    EXPECT_TRUE(runs.back().feeder_empty || (batch && !runs.back().failed))
        << "the runs never emptied the feeder";
    // A front end that takes one page per start gets the fronts; a batch both sides.
    std::vector<int> pages;
    for (int page : story)
        if (page != reported) pages.push_back(page);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i] >= 0 && pages[i] < 2 * kSheets) << "a page that is no sheet's side";
        if (!batch) {
            EXPECT_EQ(pages[i] % 2, 0) << "a single page that is no front";
        }
        if (i) {
            EXPECT_GT(pages[i], pages[i - 1]) << "pages doubled or out of order";
        }
    }
    std::vector<int> missing;
    for (int page = 0; page < 2 * kSheets; page += batch ? 1 : 2)
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) missing.push_back(page);
    if (!p.c.may_cost_a_sheet) {
        EXPECT_TRUE(missing.empty()) << "a late answer that was waited for cost a page";
        EXPECT_EQ(failures, 0) << "a late answer that was waited for was reported";
        return;
    }
    // At most one sheet lost, and its loss reported right where it is missing.
    EXPECT_EQ(failures, missing.empty() ? 0 : 1) << "errors reported for no page lost, or none";
    for (int page : missing) EXPECT_EQ(page / 2, missing.front() / 2) << "more than a sheet lost";
    if (!missing.empty() && failures == 1) {
        const size_t at = size_t(std::find(story.begin(), story.end(), reported) - story.begin());
        const int before = at > 0 ? story[at - 1] : -1;
        const int after = at + 1 < story.size() ? story[at + 1] : 2 * kSheets;
        EXPECT_TRUE(before < missing.front() && missing.back() < after)
            << "a sheet lost away from its reported error";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LateAnswers, ::testing::ValuesIn(all_params()),
                         [](const ::testing::TestParamInfo<param>& info) {
                             return std::string(info.param.f.model) + "_" + info.param.c.name +
                                    (info.param.mode == front_end::batch     ? "_batch"
                                     : info.param.mode == front_end::session ? "_session"
                                                                             : "_single");
                         });

}  // namespace
