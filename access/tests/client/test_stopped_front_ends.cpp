// Front ends that end a feed early, on every family of the simulator: one killed mid-feed
// (SIGKILL) leaves the sheets it did not scan to the next scan, and one that cancels stops the
// feeder at once, the next scan going on from the sheet after the last page delivered or the
// log naming the pages that were scanned and not read.
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::lines_with;
using qarn::sane::test::logs_under;
using qarn::sane::test::pixels_of;
using qarn::sane::test::program_result;
using qarn::sane::test::read_file;
using qarn::sane::test::run_program;
using qarn::sane::test::sane_calls;
using qarn::sane::test::simulator;
using qarn::sane::test::start_sane_session;
using qarn::sane::test::temp_folder;

const char kScanimage[] = "/usr/bin/scanimage";
constexpr int kSheets = 8;
constexpr int kSides = 2;  // the default source scans both sides

struct family_case {
    const char* model;   // the simulator's model, its device named after it
    const char* device;  // the SANE device name
    bool holds;          // the simulator can hold a sheet in the feeder
};

void PrintTo(const family_case& c, std::ostream* out) { *out << c.model; }

// A number of the simulator's status line ("fed=3"), -1 when missing.
int status_number(const std::string& status, const std::string& key) {
    const size_t at = status.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + key.size() + 2);
}

class StoppedFrontEnds : public ::testing::TestWithParam<family_case> {
protected:
    void SetUp() override {
        ASSERT_EQ(access(kScanimage, X_OK), 0)
            << kScanimage << " is missing: install sane-utils (scripts/packages.txt)";
        std::FILE* conf = std::fopen(config_.file("dll.conf").c_str(), "w");
        ASSERT_TRUE(conf);
        std::fputs("qarnsane\n", conf);
        std::fclose(conf);
    }
    std::string model() const { return std::string(GetParam().model); }
    std::string settings(const std::string& extra = "") const {
        return model() + ":" + model() + ",sheets=" + std::to_string(kSheets) + extra;
    }
    std::string status(simulator& sim) { return sim.command("send " + model() + " status"); }
    std::vector<std::string> env(const simulator& sim) const {
        return {"SANE_CONFIG_DIR=" + config_.path(),
                "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
                "QARN_USBSIM_DIR=" + sim.dir(), "LOCALAPPDATA=" + local_.path()};
    }
    // scanimage --batch into files named `prefix`-N.pnm; `pid_file` gets its process id;
    // `meanwhile` as for run_program.
    program_result batch(const simulator& sim, const std::string& prefix,
                         const std::string& pid_file = "",
                         const std::function<void(pid_t)>& meanwhile = {}) {
        std::vector<std::string> args = {kScanimage,
                                         "-d",
                                         GetParam().device,
                                         "--format=pnm",
                                         "--resolution",
                                         "100",
                                         "--batch=" + files_.file(prefix + "-%d.pnm")};
        std::vector<std::string> e = env(sim);
        qarn::sane::test::preload_sanitizer(e);
        if (!pid_file.empty()) {
            args.insert(args.begin(),
                        {"/bin/sh", "-c", "echo $$ > \"$QARN_PID_FILE\"; exec \"$0\" \"$@\""});
            e.push_back("QARN_PID_FILE=" + pid_file);
        }
        return run_program(args, e, "", meanwhile);
    }
    // The pages of a batch, in order.
    std::vector<std::string> pages(const std::string& prefix) {
        std::vector<std::string> out;
        for (int n = 1;; ++n) {
            const std::string page =
                read_file(files_.file(prefix + "-" + std::to_string(n) + ".pnm"));
            if (page.empty()) return out;
            out.push_back(page);
        }
    }
    // Every page of the whole feeder, as one batch on a simulator of its own gives them.
    void reference(std::vector<std::string>& out) {
        simulator sim;
        ASSERT_TRUE(sim.start_devices({settings()}));
        program_result r = batch(sim, "reference");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        out = pages("reference");
        ASSERT_EQ(out.size(), size_t(kSheets * kSides));
    }

    temp_folder config_, files_, local_;
};

// A front end killed mid-feed, with a sheet held in the feeder or while sheets go through: the
// next scan delivers every sheet the killed one did not feed, in order, and the feeder ends
// empty.
TEST_P(StoppedFrontEnds, AKilledFrontEndLeavesTheRestOfTheFeederToTheNextScan) {
    std::vector<std::string> all;
    ASSERT_NO_FATAL_FAILURE(reference(all));
    for (const char* hold : {",hold=3", ""}) {
        if (hold[0] && !GetParam().holds) continue;
        SCOPED_TRACE(hold[0] ? "a held sheet" : "mid-feed");
        simulator sim;
        ASSERT_TRUE(sim.start_devices({settings(hold)}));
        const std::string pid_file = files_.file("pid");
        std::remove(pid_file.c_str());
        program_result killed;
        std::thread front_end([&] { killed = batch(sim, "killed", pid_file); });
        pid_t pid = 0;
        for (int i = 0; i < 12000 && pid == 0; ++i) {
            if (status_number(status(sim), "fed") >= 2)
                pid = pid_t(std::atoi(read_file(pid_file).c_str()));
            if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pid > 0) kill(pid, SIGKILL);
        front_end.join();
        ASSERT_GT(pid, 0) << "the scan never fed its second sheet";
        EXPECT_EQ(killed.exit_code, -1) << "the front end was not killed: " << killed.err;
        if (hold[0]) {
            ASSERT_EQ(sim.command("send " + model() + " release"), "ok");
        }
        const std::string after_kill = status(sim);
        const int fed = status_number(after_kill, "fed");
        ASSERT_GE(fed, 2);
        ASSERT_LT(fed, kSheets) << "the killed scan fed the whole feeder";
        program_result next = batch(sim, "next");
        EXPECT_EQ(next.exit_code, 0) << next.err;
        // A sheet the board had scanned and the killed front end never took off it is named.
        const int pops = status_number(after_kill, "pops");
        if (pops >= 0 && pops < fed) {
            const std::string named =
                std::to_string(fed - pops) + " image(s) thrown away; feed those sheets again";
            const std::string log = logs_under(local_.path());
            EXPECT_NE(log.find(named), std::string::npos)
                << fed << " sheet(s) fed, " << pops << " taken off the board, and not named (\""
                << named << "\"):\n"
                << lines_with(log, "thrown away");
        }
        const std::vector<std::string> got = pages("next");
        const std::string end = status(sim);
        EXPECT_EQ(status_number(end, "fed"), kSheets) << end;
        EXPECT_EQ(status_number(end, "loaded"), 0) << end;
        ASSERT_EQ(got.size(), size_t((kSheets - fed) * kSides))
            << fed << " sheet(s) fed before the next scan: " << next.err;
        for (size_t n = 0; n < got.size(); ++n)
            EXPECT_TRUE(got[n] == all[size_t(fed * kSides) + n])
                << "page " << n + 1 << " of the next scan is not page " << fed * kSides + int(n) + 1
                << " of the feeder";
        for (int n = 1; n <= kSheets * kSides; ++n) {
            std::remove(files_.file("killed-" + std::to_string(n) + ".pnm").c_str());
            std::remove(files_.file("next-" + std::to_string(n) + ".pnm").c_str());
        }
    }
}

// One front end's session through SANE's dll loader in a child process: a start and the reads
// of each page, the session's way of taking a feeder; a cancel after `first` pages; then a start
// and the reads of the pages to the feeder's end. The pages, each after its length, in `file`;
// the child's exit status says where it failed.
int cancelled_session(const std::string& device, int first, const std::vector<std::string>& env,
                      int file) {
    const pid_t child = start_sane_session(device, env, [&](const sane_calls& sane, SANE_Handle h) {
        for (SANE_Int n = 1; n < 200; ++n) {
            const SANE_Option_Descriptor* d = sane.descriptor(h, n);
            if (d && d->name && std::strcmp(d->name, "resolution") == 0) {
                SANE_Int dpi = 100;
                if (sane.control(h, n, SANE_ACTION_SET_VALUE, &dpi, nullptr) != SANE_STATUS_GOOD)
                    _exit(4);
                break;
            }
        }
        std::vector<SANE_Byte> chunk(256 * 1024);
        auto one_page = [&](std::string& page) {
            SANE_Status s = sane.start(h);
            if (s != SANE_STATUS_GOOD) return s;
            SANE_Int got = 0;
            while ((s = sane.read(h, chunk.data(), SANE_Int(chunk.size()), &got)) ==
                   SANE_STATUS_GOOD)
                page.append(reinterpret_cast<const char*>(chunk.data()), size_t(got));
            return s == SANE_STATUS_EOF ? SANE_STATUS_GOOD : s;
        };
        auto keep = [&](const std::string& page) {
            const uint64_t size = page.size();
            if (write(file, &size, sizeof size) != sizeof size ||
                write(file, page.data(), page.size()) != ssize_t(page.size()))
                _exit(6);
        };
        for (int n = 0; n < first; ++n) {
            std::string page;
            if (one_page(page) != SANE_STATUS_GOOD) _exit(5);
            keep(page);
        }
        sane.cancel(h);
        keep("");  // the cancel
        for (;;) {
            std::string page;
            const SANE_Status s = one_page(page);
            if (s == SANE_STATUS_NO_DOCS) break;
            if (s != SANE_STATUS_GOOD) _exit(7);
            keep(page);
        }
        sane.cancel(h);
    });
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pages of a session's file: those before its cancel and those after.
void session_pages(int file, std::vector<std::string>& before, std::vector<std::string>& after) {
    lseek(file, 0, SEEK_SET);
    uint64_t size = 0;
    bool cancelled = false;
    while (read(file, &size, sizeof size) == sizeof size) {
        std::string page(size, '\0');
        if (size > 0 && read(file, &page[0], size) != ssize_t(size)) break;
        if (size == 0)
            cancelled = true;
        else
            (cancelled ? after : before).push_back(page);
    }
}

// A cancel after three pages of a feed, then a scan of the feeder in the same session: the
// feeder stopped at once. Every sheet is delivered by one of the two scans or named in the log
// as scanned and not read; no more than the sheet in the paper path goes through unread
// without being named, and the second scan's pages are the feeder's pages from where it
// starts.
TEST_P(StoppedFrontEnds, ACancelStopsTheFeederAndTheNextScanGoesOnFromTheSheetsLeft) {
    std::vector<std::string> all;
    ASSERT_NO_FATAL_FAILURE(reference(all));
    simulator sim;
    ASSERT_TRUE(sim.start_devices({settings()}));
    std::FILE* tmp = std::tmpfile();
    ASSERT_TRUE(tmp);
    const int file = fileno(tmp);
    const int first = 3;
    EXPECT_EQ(cancelled_session(GetParam().device, first, env(sim), file), 0);
    std::vector<std::string> before, after;
    session_pages(file, before, after);
    std::fclose(tmp);
    ASSERT_EQ(before.size(), size_t(first));
    for (int n = 0; n < first; ++n)
        EXPECT_TRUE(before[size_t(n)] == pixels_of(all[size_t(n)])) << "page " << n + 1;
    // Where the second scan starts in the feeder (at its end when the driver had scanned every
    // sheet before the cancel, as a loaded machine's slow front end may let it).
    size_t from = after.empty() ? all.size() : 0;
    while (from < all.size() && pixels_of(all[from]) != after[0]) ++from;
    ASSERT_TRUE(after.empty() || from < all.size())
        << "the second scan's first page is none of the feeder's";
    ASSERT_GE(from, size_t(first));
    ASSERT_EQ(after.size(), all.size() - from);
    for (size_t n = 0; n < after.size(); ++n)
        EXPECT_TRUE(after[n] == pixels_of(all[from + n])) << "page " << from + n + 1;
    const std::string end = status(sim);
    EXPECT_EQ(status_number(end, "loaded"), 0) << end;
    // The pages skipped: those of the sheet in the paper path, or pages the log names.
    const size_t skipped = from - size_t(first);
    if (skipped > size_t(kSides)) {
        const std::string log = logs_under(local_.path());
        const std::string named = "pages " + std::to_string(first + 1) + " to " +
                                  std::to_string(from) + " of the scan were scanned and not read";
        EXPECT_NE(log.find(named), std::string::npos)
            << skipped << " page(s) skipped and not named (\"" << named << "\"):\n"
            << lines_with(log, "thrown away");
    }
}

// True once the process's first thread has slept in one system call for a tenth of a second, as
// a front end's one thread does inside a start that waits for the device; false when it ended.
bool waits_in_a_call(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string last;
    for (int same = 0; same < 20;) {
        if (qarn::sane::test::child_ended(pid)) return false;
        const std::string call = read_file(proc + "/syscall");
        const bool asleep = read_file(proc + "/stat").find(") S ") != std::string::npos;
        same = asleep && !call.empty() && call[0] != 'r' && call == last ? same + 1 : 0;
        last = call;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Ctrl-C to a one-thread front end while the device is stalled (the simulator stopped for the
// whole test): its own thread takes the signal at once, its handler asks for a cancel, the read
// under way answers CANCELLED and the front end's close and exit return without waiting for the
// silent device. One signal: a second would make scanimage end itself without its close.
TEST_P(StoppedFrontEnds, CtrlCEndsAFrontEndAtOnceWhileTheDeviceIsStalled) {
    using clock = std::chrono::steady_clock;
    simulator sim;
    ASSERT_TRUE(sim.start_devices({settings()}));
    bool stalled = false;
    clock::duration took{};
    const program_result r = batch(sim, "stalled", "", [&](pid_t child) {
        while (!qarn::sane::test::child_ended(child) && status_number(status(sim), "fed") < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (kill(sim.pid(), SIGSTOP) != 0) return;
        stalled = waits_in_a_call(child);
        if (stalled) {
            const clock::time_point sent = clock::now();
            kill(child, SIGINT);
            // Far beyond the bound below, far below the driver's own wait for the device.
            while (!qarn::sane::test::child_ended(child) &&
                   clock::now() - sent < std::chrono::seconds(30))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            took = clock::now() - sent;
            if (!qarn::sane::test::child_ended(child)) kill(child, SIGKILL);
        }
        kill(sim.pid(), SIGCONT);
    });
    ASSERT_TRUE(stalled) << "the batch ended before its second sheet: " << r.err;
    EXPECT_LT(took, std::chrono::seconds(4))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms from the signal to the front end's end";
    EXPECT_NE(r.err.find("received signal 2"), std::string::npos) << r.err;
    EXPECT_NE(r.exit_code, -1) << "the front end ended by a signal: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamily, StoppedFrontEnds,
    ::testing::Values(family_case{"t72", "qarnsane:Tervana Scanner T7200", true},
                      family_case{"t74", "qarnsane:Tervana Scanner T7400", true},
                      family_case{"t81", "qarnsane:Tervana Scanner T8100", true},
                      family_case{"t86", "qarnsane:Tervana Scanner T8640", false}),
    [](const ::testing::TestParamInfo<family_case>& info) {
        return std::string(info.param.model);
    });

}  // namespace
