// Front ends call the SANE entry points in orders of their own: scanimage one page a run or a
// batch; scanadf; a session that cancels after every start; one that cancels after a page but not
// after a failed start; one that asks for the parameters before every start and cancels only at the
// end; one that starts page after page and cancels at the end. Through SANE's dll loader, with a
// fault on one sheet of the simulator's feeder, every sheet that went through the feeder is
// delivered, or a start (or read) right there answers an error that names why; no failure reads as
// a page, an empty feeder or a false jam.
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::child_ended;
using qarn::sane::test::logs_under;
using qarn::sane::test::pixels_of;
using qarn::sane::test::preload_sanitizer;
using qarn::sane::test::program_result;
using qarn::sane::test::read_file;
using qarn::sane::test::reference_scan;
using qarn::sane::test::run_program;
using qarn::sane::test::sane_calls;
using qarn::sane::test::simulator;
using qarn::sane::test::start_sane_session;
using qarn::sane::test::temp_folder;

const char kScanimage[] = "/usr/bin/scanimage";
const char kScanadf[] = "/usr/bin/scanadf";
constexpr int kSheets = 5;

struct family {
    const char* model;
    const char* device;
};
const family kT72{"t72", "qarnsane:Tervana Scanner T7200"};
const family kT74{"t74", "qarnsane:Tervana Scanner T7400"};
const family kT81{"t81", "qarnsane:Tervana Scanner T8100"};
const family kT86{"t86", "qarnsane:Tervana Scanner T8640"};

// A fault on one sheet: the statuses that name it, whether it is always told (once the feed
// reaches it), and whether the sheet stays in the feeder for the scans after it.
struct event {
    int sheet;
    std::vector<int> statuses;
    bool always_told;
    bool sheet_stays = false;
    // The device drops the sheet's image, as it may ask to: no error, and the log names it.
    bool dropped = false;
};
// The faults of one feeder, in the order of their sheets.
struct fault {
    const char* name;
    const char* settings;
    std::vector<event> events;
    std::vector<family> families;
};
// The reads of a sheet's image give up: the sheet may be lost, and says so.
const event kImageGivenUp2{2, {SANE_STATUS_IO_ERROR}, false};
const fault kFaults[] = {
    {"image_given_up",
     "late-image=3,late-reads=4",
     {{3, {SANE_STATUS_IO_ERROR}, false}},
     {kT72, kT81, kT86}},
    {"jam", "jam=2", {{2, {SANE_STATUS_JAMMED}, true}}, {kT72, kT74, kT81}},
    {"dropped", "drop=3", {{3, {}, false, false, true}}, {kT86}},
    // A condition the board tells once, at the first poll after a failed transfer.
    {"given_up_image_then_jam",
     "late-image=2,late-reads=4,jam=3",
     {kImageGivenUp2, {3, {SANE_STATUS_JAMMED}, true}},
     {kT72, kT81}},
    {"given_up_image_then_cover_open",
     "late-image=2,late-reads=4,cover-open=3",
     {kImageGivenUp2, {3, {SANE_STATUS_COVER_OPEN}, true, true}},
     {kT72, kT81}},
    // The default handling of a double feed drops the sheet's sides and stops the scan; the
    // board tells it in the sheet's image records, or in its state.
    {"double_marked", "double-marked=3", {{3, {SANE_STATUS_JAMMED}, true}}, {kT74}},
    {"double_feed", "double-feed=3", {{3, {SANE_STATUS_JAMMED}, true}}, {kT74}},
};

// How the front end calls.
enum class order {
    scanimage_single,      // scanimage once per page
    scanimage_batch,       // scanimage --batch, again until a batch ends without an error
    scanadf,               // scanadf, again until it ends without an error
    cancel_every_start,    // start, a frame, cancel; also after a failed start
    no_cancel_on_failure,  // start, a frame, cancel; a failed start is not cancelled
    parameters_first,      // parameters, start, parameters, a frame; cancel at the end
    start_after_start,     // start, parameters, a frame; cancel at the end
};
const struct {
    order o;
    const char* name;
} kOrders[] = {
    {order::scanimage_single, "scanimage_single"},
    {order::scanimage_batch, "scanimage_batch"},
    {order::scanadf, "scanadf"},
    {order::cancel_every_start, "cancel_every_start"},
    {order::no_cancel_on_failure, "no_cancel_on_failure"},
    {order::parameters_first, "parameters_first"},
    {order::start_after_start, "start_after_start"},
};
const char* name_of(order o) {
    for (const auto& n : kOrders)
        if (n.o == o) return n.name;
    return "";
}
// One frame per start (the front) or every frame of the feed (both sides).
bool fronts_only(order o) {
    return o == order::scanimage_single || o == order::cancel_every_start ||
           o == order::no_cancel_on_failure;
}
// The front end goes on starting after an error (a user who tries again), or stops.
bool goes_on_after_errors(order o) {
    return o == order::scanimage_single || o == order::scanimage_batch || o == order::scanadf ||
           o == order::cancel_every_start || o == order::no_cancel_on_failure;
}
// One of the front-end programs, run once per page or batch.
bool is_program(order o) {
    return o == order::scanimage_single || o == order::scanimage_batch || o == order::scanadf;
}

struct param {
    fault f;
    family fam;
    order o;
};

void PrintTo(const param& p, std::ostream* os) {
    *os << p.fam.model << " " << p.f.name << " " << name_of(p.o);
}

std::vector<param> all_params() {
    std::vector<param> out;
    for (const fault& f : kFaults)
        for (const family& fam : f.families)
            for (const auto& o : kOrders) out.push_back({f, fam, o.o});
    return out;
}

std::string status_name(int status) {
    static const char* const names[] = {"good",       "unsupported", "cancelled", "busy",
                                        "inval",      "eof",         "jammed",    "no docs",
                                        "cover open", "io error",    "no mem",    "access denied"};
    return status >= 0 && status < 12 ? names[status] : "status " + std::to_string(status);
}

// What one call answered: a page (status GOOD and its pixels) or a failing status.
struct answer {
    int status;
    std::string pixels;
};

// The front end's session through SANE's own dll loader, in a child process.
// `meanwhile` runs with the child's process id while it runs.
std::vector<answer> session(order o, const std::string& device, int starts,
                            const std::vector<std::string>& env,
                            const std::function<void(pid_t)>& meanwhile = {}) {
    FILE* results = std::tmpfile();
    const int file = fileno(results);
    const pid_t child = start_sane_session(device, env, [&](const sane_calls& sane, SANE_Handle h) {
        auto put = [file](int32_t status, const std::string& page) {
            const uint64_t size = page.size();
            if (write(file, &status, sizeof status) != sizeof status ||
                write(file, &size, sizeof size) != sizeof size ||
                write(file, page.data(), page.size()) != ssize_t(page.size()))
                _exit(6);
        };
        std::vector<SANE_Byte> chunk(256 * 1024);
        const bool cancel_after_page =
            o == order::cancel_every_start || o == order::no_cancel_on_failure;
        for (int n = 0; n < starts; ++n) {
            SANE_Parameters p;
            // The answer before a start goes unread, as such front ends leave it.
            if (o == order::parameters_first) (void)sane.parameters(h, &p);
            int32_t status = sane.start(h);
            if (status == SANE_STATUS_GOOD && o != order::cancel_every_start &&
                o != order::no_cancel_on_failure)
                status = sane.parameters(h, &p);
            std::string page;
            if (status == SANE_STATUS_GOOD) {
                SANE_Int got = 0;
                SANE_Status s;
                while ((s = sane.read(h, chunk.data(), SANE_Int(chunk.size()), &got)) ==
                       SANE_STATUS_GOOD)
                    page.append(reinterpret_cast<const char*>(chunk.data()), size_t(got));
                if (s != SANE_STATUS_EOF) status = s;
            }
            put(status, status == SANE_STATUS_GOOD ? page : std::string());
            if (status == SANE_STATUS_GOOD) {
                if (cancel_after_page) sane.cancel(h);
                continue;
            }
            if (o == order::cancel_every_start) sane.cancel(h);
            if (status == SANE_STATUS_NO_DOCS) break;
            if (o == order::parameters_first || o == order::start_after_start) break;
        }
        sane.cancel(h);
    });
    if (meanwhile && child > 0) meanwhile(child);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::vector<answer> out;
    lseek(file, 0, SEEK_SET);
    int32_t code = 0;
    uint64_t size = 0;
    while (::read(file, &code, sizeof code) == sizeof code &&
           ::read(file, &size, sizeof size) == sizeof size) {
        std::string page(size, '\0');
        if (size && ::read(file, &page[0], size) != ssize_t(size)) break;
        out.push_back({code, page});
    }
    std::fclose(results);
    return out;
}

class FrontEndCallOrders : public ::testing::TestWithParam<param> {
protected:
    void SetUp() override {
        ASSERT_EQ(access(kScanimage, X_OK), 0) << kScanimage << " is missing";
        ASSERT_EQ(access(kScanadf, X_OK), 0)
            << kScanadf << " is missing: install sane (scripts/packages.txt)";
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
    }

    std::vector<std::string> environment(const std::string& dir) const {
        return {"SANE_CONFIG_DIR=" + config_.path(),
                "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
                "QARN_USBSIM_DIR=" + dir, "LOCALAPPDATA=" + logs_.path()};
    }
    program_result scanimage(const std::string& dir, std::vector<std::string> args,
                             const std::string& out_file = "") {
        args.insert(args.begin(), {kScanimage, "-d", GetParam().fam.device, "--format=pnm"});
        return program(dir, args, out_file);
    }
    program_result program(const std::string& dir, const std::vector<std::string>& args,
                           const std::string& out_file = "") {
        std::vector<std::string> env = environment(dir);
        preload_sanitizer(env);
        return run_program(args, env, out_file);
    }
    // The pages of one --batch run, in order; its outcome in `r`.
    std::vector<std::string> batch(const std::string& dir, const std::string& prefix,
                                   program_result& r, bool adf = false) {
        if (adf)
            r = program(dir, {kScanadf, "-d", GetParam().fam.device, "-o",
                              files_.file(prefix + "-%d.pnm")});
        else
            r = scanimage(dir, {"--batch=" + files_.file(prefix + "-%d.pnm")});
        std::vector<std::string> pages;
        for (int n = 1;; ++n) {
            const std::string page =
                read_file(files_.file(prefix + "-" + std::to_string(n) + ".pnm"));
            if (page.empty()) break;
            pages.push_back(pixels_of(page));
        }
        return pages;
    }

    // Both sides of every sheet from a feeder without faults, once per family.
    void take_reference() {
        static std::map<std::string, reference_scan> taken;
        reference_scan& scan = taken[GetParam().fam.model];
        if (!scan.taken()) {
            ASSERT_NO_FATAL_FAILURE(scan.take(GetParam().fam.model, GetParam().fam.device, kSheets,
                                              config_.path(), files_));
        }
        reference_ = &scan;
    }

    // What the front end was answered, page by page.
    std::vector<answer> answers(const std::string& dir) {
        const order o = GetParam().o;
        const int bound = 2 * kSheets + 4;
        if (!is_program(o)) return session(o, GetParam().fam.device, bound, environment(dir));
        const bool batches = o != order::scanimage_single;
        std::vector<answer> out;
        for (int n = 0; n < bound; ++n) {
            program_result r;
            int status = SANE_STATUS_GOOD;
            if (batches) {
                for (const std::string& page :
                     batch(dir, "b" + std::to_string(n), r, o == order::scanadf))
                    out.push_back({SANE_STATUS_GOOD, page});
            } else {
                const std::string file = files_.file("single-" + std::to_string(n) + ".pnm");
                r = scanimage(dir, {}, file);
                if (r.exit_code == 0) out.push_back({SANE_STATUS_GOOD, pixels_of(read_file(file))});
            }
            // A batch ends without an error at the empty feeder.
            if (r.exit_code == 0 && batches) {
                out.push_back({SANE_STATUS_NO_DOCS, ""});
                break;
            }
            if (r.exit_code == 0) continue;
            // The program names the status in its words.
            status = SANE_STATUS_IO_ERROR;
            if (r.err.find("out of documents") != std::string::npos) status = SANE_STATUS_NO_DOCS;
            if (r.err.find("jammed") != std::string::npos) status = SANE_STATUS_JAMMED;
            if (r.err.find("cover") != std::string::npos) status = SANE_STATUS_COVER_OPEN;
            // Its line that names the failing call.
            std::string said;
            std::istringstream lines(r.err);
            for (std::string line; std::getline(lines, line);)
                if (line.find(": sane_") != std::string::npos) said = line;
            out.push_back({status, said});
            if (status == SANE_STATUS_NO_DOCS) break;
        }
        return out;
    }

    int index_of(const std::string& pixels) const { return reference_->index_of_pixels(pixels); }

    temp_folder config_, files_, logs_;
    const reference_scan* reference_ = nullptr;
};

TEST_P(FrontEndCallOrders, EverySheetFedIsDeliveredOrItsLossIsNamed) {
    const param p = GetParam();
    ASSERT_NO_FATAL_FAILURE(take_reference());
    simulator sim;
    const std::string model = std::string(p.fam.model) + ":" + p.fam.model;
    ASSERT_TRUE(
        sim.start_devices({model + ",sheets=" + std::to_string(kSheets) + "," + p.f.settings}));
    const std::vector<answer> got = answers(sim.dir());
    ASSERT_FALSE(got.empty());
    const std::string status = sim.command(std::string("send ") + p.fam.model + " status");
    const size_t at = status.find("loaded=");
    ASSERT_NE(at, std::string::npos) << status;
    const int left = std::atoi(status.c_str() + at + 7);

    // The story: pages as (sheet - 1) * 2 + side (-1: none of them), errors as error_base - status.
    constexpr int error_base = -100;
    std::vector<int> story;
    std::string told;
    for (const answer& a : got) {
        if (a.status == SANE_STATUS_GOOD) {
            story.push_back(index_of(a.pixels));
            told += " " + std::to_string(story.back());
            continue;
        }
        story.push_back(error_base - a.status);
        told += std::string(" (") + status_name(a.status);
        if (is_program(p.o)) told += ": " + a.pixels;
        told += ")";
    }
    SCOPED_TRACE(std::string(name_of(p.o)) + ", sheets left " + std::to_string(left) +
                 ", pages (sheet - 1) * 2 + side:" + told);

    const std::vector<event>& events = p.f.events;
    auto sheet_of = [](int page) { return page / 2 + 1; };
    // The events each error named, in the order of the errors.
    std::vector<bool> named(events.size(), false);
    int last_page = -1, errors = 0;
    for (size_t i = 0; i < story.size(); ++i) {
        const int s = story[i];
        if (s > error_base) {
            ASSERT_GE(s, 0) << "a page that is no sheet's side";
            EXPECT_GT(s, last_page) << "pages doubled or out of order";
            if (fronts_only(p.o)) {
                EXPECT_EQ(s % 2, 0) << "a single page that is no front";
            }
            last_page = s;
            continue;
        }
        const int code = error_base - s;
        if (code == SANE_STATUS_NO_DOCS) {
            EXPECT_EQ(i + 1, story.size()) << "a start after the feeder was empty";
            EXPECT_EQ(left, 0) << "an empty feeder answered with sheets in it";
            continue;
        }
        // An error names a fault, where it is: after the sheets before it, before those after.
        ++errors;
        const int after = last_page < 0 ? 0 : sheet_of(last_page);
        size_t e = 0;
        while (e < events.size() && (named[e] || events[e].sheet <= after ||
                                     std::find(events[e].statuses.begin(), events[e].statuses.end(),
                                               code) == events[e].statuses.end()))
            ++e;
        if (e == events.size()) {
            ADD_FAILURE() << "an error (" << status_name(code)
                          << ") that names no fault after sheet " << after;
            continue;
        }
        named[e] = true;
        if (i + 1 < story.size() && story[i + 1] >= 0) {
            EXPECT_GE(sheet_of(story[i + 1]), events[e].sheet + (events[e].sheet_stays ? 0 : 1))
                << "a page of the fault's sheet after its error, or of one before it";
        }
    }
    // A front end that tries again reaches the empty feeder; one that stops at an error ends there.
    const bool ends_empty = story.back() == error_base - SANE_STATUS_NO_DOCS;
    if (goes_on_after_errors(p.o) || errors == 0) {
        EXPECT_TRUE(ends_empty) << "the session did not end at an empty feeder";
    }

    // Every sheet that went through the feeder was delivered (each side the front end takes),
    // but a fault's sheet, whose loss one error named.
    const int gone = kSheets - left;
    EXPECT_LE(errors, int(events.size())) << "errors beyond the faults";
    auto missing = [&](int sheet) {
        for (int side = 0; side < (fronts_only(p.o) ? 1 : 2); ++side)
            if (std::find(story.begin(), story.end(), (sheet - 1) * 2 + side) == story.end())
                return true;
        return false;
    };
    for (size_t e = 0; e < events.size(); ++e) {
        if (events[e].sheet > gone) continue;  // the session ended before it
        if (events[e].always_told) {
            EXPECT_TRUE(named[e]) << "the fault at sheet " << events[e].sheet
                                  << " was not reported";
        }
        if (events[e].dropped) {
            EXPECT_TRUE(missing(events[e].sheet)) << "a dropped sheet delivered";
            const std::string log = logs_under(logs_.path());
            EXPECT_NE(log.find("The device dropped the image of sheet"), std::string::npos)
                << "the dropped sheet " << events[e].sheet << " not named in the log";
            EXPECT_NE(log.find("image(s) thrown away; feed those sheets again"), std::string::npos)
                << "the dropped sheet " << events[e].sheet << " not named in the log";
        } else if (events[e].sheet_stays) {
            EXPECT_FALSE(missing(events[e].sheet))
                << "sheet " << events[e].sheet << " stayed in the feeder and was not delivered";
        } else {
            EXPECT_EQ(named[e], missing(events[e].sheet))
                << "sheet " << events[e].sheet
                << ": the fault's sheet lost without a word, or an error for a sheet delivered";
        }
    }
    for (int sheet = 1; sheet <= gone; ++sheet) {
        const bool of_a_fault = std::any_of(events.begin(), events.end(),
                                            [&](const event& e) { return e.sheet == sheet; });
        if (!of_a_fault && missing(sheet)) {
            ADD_FAILURE() << "sheet " << sheet << " went through the feeder and was not delivered";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAFault, FrontEndCallOrders, ::testing::ValuesIn(all_params()),
                         [](const ::testing::TestParamInfo<param>& info) {
                             return std::string(info.param.fam.model) + "_" + info.param.f.name +
                                    "_" + name_of(info.param.o);
                         });

// The device dies (the simulator killed) with sheet 2 in the paper path, under a front end that
// starts page after page and one that cancels after every start: the call that meets it, and
// every start after it, answer an I/O error, never an empty feeder nor a clean end.
struct dead_case {
    family fam;
    order o;
};

void PrintTo(const dead_case& c, std::ostream* os) { *os << c.fam.model << " " << name_of(c.o); }

class DeviceDiesMidFeed : public ::testing::TestWithParam<dead_case> {};

TEST_P(DeviceDiesMidFeed, TheCallsAfterItAnswerAnIoError) {
    const dead_case c = GetParam();
    temp_folder config;
    std::ofstream(config.file("dll.conf")) << "qarnsane\n";
    simulator sim;
    const std::string model = std::string(c.fam.model) + ":" + c.fam.model;
    ASSERT_TRUE(sim.start_devices({model + ",sheets=6"}));
    const std::vector<std::string> env = {
        "SANE_CONFIG_DIR=" + config.path(),
        "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
        "QARN_USBSIM_DIR=" + sim.dir()};
    const std::string status = std::string("send ") + c.fam.model + " status";
    bool killed = false;
    const std::vector<answer> got = session(c.o, c.fam.device, 6, env, [&](pid_t child) {
        while (!child_ended(child)) {
            const std::string line = sim.command(status);
            const size_t at = line.find(" fed=");
            if (at != std::string::npos && std::atoi(line.c_str() + at + 5) >= 2) {
                killed = kill(sim.pid(), SIGKILL) == 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ASSERT_TRUE(killed) << "the session ended before sheet 2 was fed";
    std::string told;
    bool failed = false;
    for (const answer& a : got) told += " " + status_name(a.status);
    for (const answer& a : got) {
        if (a.status == SANE_STATUS_GOOD) {
            EXPECT_FALSE(failed) << "a page after the device died, answers:" << told;
            continue;
        }
        failed = true;
        EXPECT_EQ(a.status, SANE_STATUS_IO_ERROR)
            << "the dead device answered as " << status_name(a.status) << ", answers:" << told;
    }
    EXPECT_TRUE(failed) << "the session ended well with the device dead, answers:" << told;
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, DeviceDiesMidFeed,
                         ::testing::Values(dead_case{kT72, order::start_after_start},
                                           dead_case{kT72, order::cancel_every_start},
                                           dead_case{kT74, order::start_after_start},
                                           dead_case{kT74, order::cancel_every_start},
                                           dead_case{kT81, order::start_after_start},
                                           dead_case{kT81, order::cancel_every_start},
                                           dead_case{kT86, order::start_after_start},
                                           dead_case{kT86, order::cancel_every_start}),
                         [](const ::testing::TestParamInfo<dead_case>& info) {
                             return std::string(info.param.fam.model) + "_" + name_of(info.param.o);
                         });

}  // namespace
