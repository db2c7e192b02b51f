// A client of the access layer's exports alone scans from the simulator's t72 sheet feeder:
// init, device list, open, every option descriptor, resolution, colour mode and duplex, start,
// every page read to its end, cancel, close, exit.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QarnSaneXY.h"
#include "support/client_support.h"
#include "usbsim/t72_device.h"

namespace {

// The simulator program with one t72 holding `sheets` sheets.
class simulator : public qarn::sane::test::simulator {
public:
    bool start(int sheets) {
        return qarn::sane::test::simulator::start("sheets=" + std::to_string(sheets));
    }
};

struct page {
    SANE_Parameters params;
    std::vector<unsigned char> data;
};

struct layer_exit {
    ~layer_exit() { sane_qarnsane_exit(); }
};

// Opens the simulator's device through the exports; null when none was listed.
SANE_Handle open_first_device() {
    SANE_Int version = 0;
    if (sane_qarnsane_init(&version, nullptr) != SANE_STATUS_GOOD) return nullptr;
    const SANE_Device** devices = nullptr;
    for (int i = 0; i < 100; ++i) {
        if (sane_qarnsane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD) return nullptr;
        if (devices[0]) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    SANE_Handle h = nullptr;
    if (!devices[0] || sane_qarnsane_open(devices[0]->name, &h) != SANE_STATUS_GOOD) return nullptr;
    return h;
}

// start, then per page get_parameters and reads to the end of the frame, until the feeder is
// empty.
std::vector<page> scan_all(SANE_Handle h) {
    std::vector<page> pages;
    EXPECT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    SANE_Parameters p;
    int status = SANE_STATUS_GOOD;
    while (pages.size() < 20 &&
           (status = sane_qarnsane_get_parameters(h, &p)) == SANE_STATUS_GOOD) {
        page pg{p, {}};
        std::vector<unsigned char> chunk(256 * 1024);
        SANE_Int got = 0;
        int s;
        while ((s = sane_qarnsane_read(h, chunk.data(), SANE_Int(chunk.size()), &got)) ==
               SANE_STATUS_GOOD)
            pg.data.insert(pg.data.end(), chunk.begin(), chunk.begin() + got);
        EXPECT_EQ(s, SANE_STATUS_EOF) << sane_qarnsane_strstatus(SANE_Status(s));
        EXPECT_EQ(got, 0);
        if (s != SANE_STATUS_EOF) break;
        std::printf("page %zu: %d x %d, %d bytes per line, depth %d, format %d, %zu bytes\n",
                    pages.size() + 1, p.pixels_per_line, p.lines, p.bytes_per_line, p.depth,
                    int(p.format), pg.data.size());
        pages.push_back(std::move(pg));
    }
    EXPECT_EQ(status, SANE_STATUS_NO_DOCS);  // the feeder is empty
    sane_qarnsane_cancel(h);
    SANE_Byte b[16];
    SANE_Int got = 0;
    EXPECT_EQ(sane_qarnsane_read(h, b, 16, &got), SANE_STATUS_CANCELLED);
    return pages;
}

// Generated sheets: whole rows, dark text on light paper.
void expect_generated_sheet(const page& pg) {
    EXPECT_GT(pg.params.pixels_per_line, 1000);
    EXPECT_GT(pg.params.lines, 1000);
    ASSERT_EQ(pg.data.size(), size_t(pg.params.bytes_per_line) * size_t(pg.params.lines));
    size_t dark = 0;
    for (unsigned char v : pg.data) dark += v < 96;
    EXPECT_GT(dark, pg.data.size() / 1000);
    EXPECT_LT(dark, pg.data.size() / 2);
}

TEST(SaneScan, ScansEveryPageOfTheSimulatedFeeder) {
    const int sheets = 2;
    simulator sim;
    ASSERT_TRUE(sim.start(sheets)) << "the simulator did not start";
    setenv("QARN_USBSIM_DIR", sim.dir().c_str(), 1);
    layer_exit at_end;
    SANE_Handle h = open_first_device();
    ASSERT_NE(h, nullptr) << "no device listed or opened";
    SANE_Int count = 0;
    ASSERT_EQ(sane_qarnsane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr),
              SANE_STATUS_GOOD);
    for (SANE_Int n = 0; n < count; ++n)
        EXPECT_NE(sane_qarnsane_get_option_descriptor(h, n), nullptr) << n;
    std::vector<page> pages = scan_all(h);
    sane_qarnsane_close(h);
    ASSERT_GE(pages.size(), size_t(sheets));
    ASSERT_LE(pages.size(), size_t(2 * sheets));
    for (const page& pg : pages) expect_generated_sheet(pg);
}

// The blocked-signal mask of a thread of this process ("SigBlk:" of its status), or all ones
// when it is gone.
unsigned long long blocked_signals(const std::string& task) {
    std::ifstream status("/proc/self/task/" + task + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return ~0ull;
}

std::set<std::string> threads_of_this_process() {
    std::set<std::string> ids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ids.insert(e->d_name);
        closedir(d);
    }
    return ids;
}

// The host's signals stay the host's: the caller's mask is never changed by the layer, during
// its calls or after, so that a one-thread front end takes its Ctrl-C at once; every thread the
// driver and the layer start takes none of them.
TEST(SaneScan, TheCallersSignalsAreNeverHeldAndTheDriversThreadsTakeNone) {
    const int sheets = 2;
    simulator sim;
    ASSERT_TRUE(sim.start(sheets)) << "the simulator did not start";
    setenv("QARN_USBSIM_DIR", sim.dir().c_str(), 1);
    const std::set<std::string> before = threads_of_this_process();
    const std::string caller = std::to_string(syscall(SYS_gettid));
    const unsigned long long callers_mask = blocked_signals(caller);
    // A watcher reads the caller's mask for as long as the caller is inside the layer: the
    // longest stretch it saw it changed. (Making a thread changes it for that moment only.)
    std::atomic<bool> calling{true};
    std::atomic<long long> held_ms{0};
    std::thread watcher([&] {
        using clock = std::chrono::steady_clock;
        clock::time_point since{};
        bool held = false;
        while (calling) {
            const bool now = blocked_signals(caller) != callers_mask;
            const clock::time_point t = clock::now();
            if (now && !held) since = t;
            held = now;
            if (held) {
                const long long ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(t - since).count();
                if (ms > held_ms) held_ms = ms;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::set<std::string> during;
    {
        layer_exit at_end;
        SANE_Handle h = open_first_device();
        if (h) {
            EXPECT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
            during = threads_of_this_process();
            sane_qarnsane_cancel(h);
            sane_qarnsane_close(h);
        }
        calling = false;
        watcher.join();
        ASSERT_NE(h, nullptr) << "no device listed or opened";
        EXPECT_LT(held_ms.load(), 100) << "the caller's signals were held inside a call";
        EXPECT_EQ(blocked_signals(caller), callers_mask);
        unsigned long long host = 0;
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD})
            host |= 1ull << (sig - 1);
        int started = 0;
        for (const std::string& task : during) {
            if (before.count(task) || task == caller) continue;
            const unsigned long long mask = blocked_signals(task);
            if (mask == ~0ull) continue;  // ended meanwhile
            ++started;
            EXPECT_EQ(mask & host, host) << "thread " << task << " takes the host's signals";
        }
        EXPECT_GT(started, 0) << "the scan started no thread to look at";
    }
}

TEST(SaneScan, ScansWithResolutionColourModeAndDuplex) {
    const int sheets = 2;
    simulator sim;
    ASSERT_TRUE(sim.start(sheets)) << "the simulator did not start";
    setenv("QARN_USBSIM_DIR", sim.dir().c_str(), 1);
    layer_exit at_end;
    SANE_Handle h = open_first_device();
    ASSERT_NE(h, nullptr) << "no device listed or opened";
    SANE_Int count = 0;
    ASSERT_EQ(sane_qarnsane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr),
              SANE_STATUS_GOOD);
    if (count <= 1) {
        sane_qarnsane_close(h);
        GTEST_SKIP() << "the driver serves no options for this device yet";
    }
    SANE_Int resolution = 0, mode = 0, duplex = 0;
    for (SANE_Int n = 0; n < count + 3; ++n) {
        const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor(h, n);
        if (n < count) {
            ASSERT_NE(d, nullptr) << n;
        }
        if (!d) continue;
        ASSERT_NE(d->name, nullptr);
        if (!std::strcmp(d->name, "resolution")) resolution = n;
        if (!std::strcmp(d->name, "mode")) mode = n;
        if (!std::strcmp(d->name, "duplex")) duplex = n;
    }
    ASSERT_TRUE(resolution && mode && duplex);
    SANE_Int dpi = 200, info = 0;
    ASSERT_EQ(sane_qarnsane_control_option(h, resolution, SANE_ACTION_SET_VALUE, &dpi, &info),
              SANE_STATUS_GOOD);
    // The second colour mode of the list is 8-bit grey.
    const SANE_Option_Descriptor* md = sane_qarnsane_get_option_descriptor(h, mode);
    ASSERT_EQ(md->constraint_type, SANE_CONSTRAINT_STRING_LIST);
    ASSERT_NE(md->constraint.string_list[1], nullptr);
    std::vector<char> text(size_t(md->size), 0);
    std::strncpy(text.data(), md->constraint.string_list[1], text.size() - 1);
    ASSERT_EQ(sane_qarnsane_control_option(h, mode, SANE_ACTION_SET_VALUE, text.data(), &info),
              SANE_STATUS_GOOD);
    SANE_Word two_sided = SANE_TRUE;
    ASSERT_EQ(sane_qarnsane_control_option(h, duplex, SANE_ACTION_SET_VALUE, &two_sided, &info),
              SANE_STATUS_GOOD);
    SANE_Int applied = 0;
    ASSERT_EQ(sane_qarnsane_control_option(h, resolution, SANE_ACTION_GET_VALUE, &applied, nullptr),
              SANE_STATUS_GOOD);
    EXPECT_EQ(applied, 200);
    std::vector<page> pages = scan_all(h);
    sane_qarnsane_close(h);
    // Both sides of every sheet, in grey.
    ASSERT_EQ(pages.size(), size_t(2 * sheets));
    for (const page& pg : pages) {
        EXPECT_EQ(pg.params.format, SANE_FRAME_GRAY);
        EXPECT_EQ(pg.params.depth, 8);
        expect_generated_sheet(pg);
    }
}

TEST(SaneScan, CallsBeforeInitAnswerNotInitialised) {
    SANE_Int v;
    // SANE statuses only; the driver's "not initialised" text stays readable.
    EXPECT_EQ(sane_qarnsane_control_option(nullptr, 0, SANE_ACTION_GET_VALUE, &v, nullptr),
              SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_start(nullptr), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_read_ext_info(nullptr, nullptr, nullptr), SANE_STATUS_INVAL);
    EXPECT_STREQ(sane_qarnsane_err_desc(SANE_STATUS_INVAL),
                 sane_qarnsane_strstatus(static_cast<SANE_Status>(287)));
    EXPECT_EQ(sane_qarnsane_get_select_fd(nullptr, &v), SANE_STATUS_UNSUPPORTED);
    EXPECT_NE(sane_qarnsane_strstatus(SANE_STATUS_GOOD), nullptr);
    sane_qarnsane_exit();  // safe without init
}

SANE_Status set_word(SANE_Handle h, const char* name, SANE_Word value, SANE_Int* info = nullptr) {
    return sane_qarnsane_control_option_ex(h, name, SANE_ACTION_SET_VALUE, &value, info);
}

// Sets a text option to item `index` of its list (or to `text` when given).
SANE_Status set_text(SANE_Handle h, const char* name, int index, SANE_Int* info = nullptr,
                     const char* text = nullptr) {
    const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor_ex(h, name);
    if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return SANE_STATUS_UNSUPPORTED;
    std::vector<char> buf(size_t(d->size) + 1, 0);
    std::strncpy(buf.data(), text ? text : d->constraint.string_list[index], buf.size() - 1);
    return sane_qarnsane_control_option_ex(h, name, SANE_ACTION_SET_VALUE, buf.data(), info);
}

// At the default paper ("Match original size") the estimate before a scan is the A4 page the
// driver falls back to, at the resolution asked; setting the resolution says the parameters
// changed.
TEST(SaneScan, TheEstimateBeforeAScanFollowsTheResolution) {
    simulator sim;
    ASSERT_TRUE(sim.start(1)) << "the simulator did not start";
    setenv("QARN_USBSIM_DIR", sim.dir().c_str(), 1);
    layer_exit at_end;
    SANE_Handle h = open_first_device();
    ASSERT_NE(h, nullptr) << "no device listed or opened";
    for (SANE_Word dpi : {150, 300}) {
        SANE_Int info = 0;
        ASSERT_EQ(set_word(h, "resolution", dpi, &info), SANE_STATUS_GOOD) << dpi;
        EXPECT_TRUE(info & SANE_INFO_RELOAD_PARAMS) << dpi << ": info " << info;
        SANE_Parameters p{};
        ASSERT_EQ(sane_qarnsane_get_parameters(h, &p), SANE_STATUS_GOOD) << dpi;
        const double width = 210 / 25.4 * dpi, height = 297 / 25.4 * dpi;
        EXPECT_NEAR(p.pixels_per_line, width, width * 0.015) << dpi;
        EXPECT_NEAR(p.lines, height, height * 0.015) << dpi;
    }
    sane_qarnsane_close(h);
}

// The mean difference of two images of one size after the best shift of at most one pixel.
double registered_difference(const cv::Mat& got, const cv::Mat& expected) {
    if (got.size() != expected.size() || got.type() != expected.type() || got.cols < 8 ||
        got.rows < 8)
        return -1;
    const cv::Rect inside(2, 2, got.cols - 4, got.rows - 4);
    double best = -1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            cv::Mat a = got(inside + cv::Point(dx, dy)), b = expected(inside);
            double d = cv::norm(a, b, cv::NORM_L1) / double(a.total() * size_t(a.channels()));
            if (best < 0 || d < best) best = d;
        }
    return best;
}

// The part of a generated side (the paper on the bed) that a scan of `got`'s size shows: the
// paper's own rectangle, found where the scan's size fits best around the centre.
cv::Mat paper_of(const cv::Mat& side, const cv::Mat& got) {
    if (side.cols < got.cols || side.rows < got.rows) return cv::Mat();
    const int x0 = (side.cols - got.cols) / 2, y0 = (side.rows - got.rows) / 2;
    cv::Mat best;
    double best_difference = -1;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            cv::Rect r(x0 + dx, y0 + dy, got.cols, got.rows);
            if (r.x < 0 || r.y < 0 || r.br().x > side.cols || r.br().y > side.rows) continue;
            // Chosen on a band across the text: the whole page is compared once, after.
            const cv::Rect band(0, got.rows / 3, got.cols, 64);
            double d = cv::norm(got(band), side(r)(band), cv::NORM_L1);
            if (best_difference < 0 || d < best_difference) best = side(r), best_difference = d;
        }
    return best;
}

class SaneClient : public ::testing::Test {
protected:
    void plug(int sheets) {
        ASSERT_TRUE(sim_.start(sheets)) << "the simulator did not start";
        setenv("QARN_USBSIM_DIR", sim_.dir().c_str(), 1);
        h_ = open_first_device();
        ASSERT_NE(h_, nullptr) << "no device listed or opened";
    }
    void TearDown() override {
        if (h_) sane_qarnsane_close(h_);
        sane_qarnsane_exit();
    }
    // Reads the current frame to its end.
    SANE_Status read_frame(std::vector<unsigned char>& data, size_t limit = SIZE_MAX) {
        std::vector<unsigned char> chunk(64 * 1024);
        SANE_Int got = 0;
        SANE_Status s;
        while (data.size() < limit &&
               (s = sane_qarnsane_read(h_, chunk.data(),
                                       SANE_Int(std::min(chunk.size(), limit - data.size())),
                                       &got)) == SANE_STATUS_GOOD)
            data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        return data.size() >= limit ? SANE_STATUS_GOOD : s;
    }
    simulator sim_;
    SANE_Handle h_ = nullptr;
};

// Each side as the simulator generated it, within what its JPEG coding changes: the pipeline's
// deskew and frame removal are off, so the scan is the whole generated side.
TEST_F(SaneClient, ScannedPagesAreTheGeneratedSheets) {
    const int sheets = 2;
    plug(sheets);
    ASSERT_EQ(set_word(h_, "is-anti-skew", SANE_FALSE), SANE_STATUS_GOOD);
    ASSERT_EQ(set_word(h_, "is-erase-black-frame", SANE_FALSE), SANE_STATUS_GOOD);
    // Neutral brightness: the pipeline's tone step leaves the sides as generated.
    ASSERT_EQ(set_word(h_, "brightness", 128), SANE_STATUS_GOOD);
    qarn::usbsim::t72_options o;  // the simulator's defaults
    int pages = 0;
    for (; pages < 2 * sheets + 1; ++pages) {
        SANE_Status s = sane_qarnsane_start(h_);
        if (s != SANE_STATUS_GOOD) {
            EXPECT_EQ(s, SANE_STATUS_NO_DOCS);
            break;
        }
        SANE_Parameters p;
        ASSERT_EQ(sane_qarnsane_get_parameters(h_, &p), SANE_STATUS_GOOD);
        ASSERT_EQ(p.format, SANE_FRAME_RGB);
        std::vector<unsigned char> data;
        ASSERT_EQ(read_frame(data), SANE_STATUS_EOF);
        ASSERT_EQ(data.size(), size_t(p.bytes_per_line) * size_t(p.lines));
        cv::Mat rgb(p.lines, p.pixels_per_line, CV_8UC3, data.data(), size_t(p.bytes_per_line));
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        // The side as generated, the paper cut out of the darker bed around it.
        const cv::Mat expected =
            paper_of(qarn::usbsim::t72_side_image(o, pages / 2 + 1, pages % 2), bgr);
        ASSERT_FALSE(expected.empty()) << "page " << pages << ": " << bgr.cols << " x " << bgr.rows;
        EXPECT_LT(registered_difference(bgr, expected), 3.0) << "page " << pages;
        // The other side differs well beyond that.
        const cv::Mat other =
            paper_of(qarn::usbsim::t72_side_image(o, pages / 2 + 1, 1 - pages % 2), bgr);
        EXPECT_GT(registered_difference(bgr, other), 6.0) << "page " << pages;
    }
    EXPECT_EQ(pages, 2 * sheets);
}

TEST_F(SaneClient, CancelInTheMiddleOfAPageThenStartBeginsAFreshPage) {
    plug(1);
    ASSERT_EQ(sane_qarnsane_start(h_), SANE_STATUS_GOOD);
    SANE_Parameters p;
    ASSERT_EQ(sane_qarnsane_get_parameters(h_, &p), SANE_STATUS_GOOD);
    std::vector<unsigned char> half;
    const size_t whole = size_t(p.bytes_per_line) * size_t(p.lines);
    ASSERT_EQ(read_frame(half, whole / 2), SANE_STATUS_GOOD);
    sane_qarnsane_cancel(h_);
    SANE_Int got = 0;
    SANE_Byte b[16];
    EXPECT_EQ(sane_qarnsane_read(h_, b, sizeof b, &got), SANE_STATUS_CANCELLED);

    // A new sheet in the feeder: the next start scans it.
    ASSERT_EQ(sim_.command("send t72 load 1").rfind("ok", 0), 0u);
    ASSERT_EQ(sane_qarnsane_start(h_), SANE_STATUS_GOOD);
    SANE_Parameters next;
    ASSERT_EQ(sane_qarnsane_get_parameters(h_, &next), SANE_STATUS_GOOD);
    std::vector<unsigned char> page;
    ASSERT_EQ(read_frame(page), SANE_STATUS_EOF);
    // A whole page, as announced, not the rest of the cancelled one.
    EXPECT_EQ(page.size(), size_t(next.bytes_per_line) * size_t(next.lines));
    EXPECT_GT(next.lines, 1000);
}

TEST_F(SaneClient, ParametersBeforeStartAreTheEstimateOfTheSettings) {
    plug(1);
    struct row {
        int mode_index;  // in the colour mode's list: colour, grey, black and white
        SANE_Frame format;
        int depth;
    } rows[] = {{2, SANE_FRAME_GRAY, 1}, {0, SANE_FRAME_RGB, 8}, {1, SANE_FRAME_GRAY, 8}};
    for (const row& r : rows) {
        ASSERT_EQ(set_text(h_, "mode", r.mode_index), SANE_STATUS_GOOD);
        SANE_Parameters p{};
        ASSERT_EQ(sane_qarnsane_get_parameters(h_, &p), SANE_STATUS_GOOD) << r.mode_index;
        EXPECT_EQ(p.format, r.format) << r.mode_index;
        EXPECT_EQ(p.depth, r.depth) << r.mode_index;
        EXPECT_GT(p.pixels_per_line, 1000);
        EXPECT_GT(p.lines, 1000);
        const int samples = r.format == SANE_FRAME_RGB ? 3 : 1;
        EXPECT_EQ(p.bytes_per_line,
                  r.depth == 1 ? (p.pixels_per_line + 7) / 8 : samples * p.pixels_per_line)
            << r.mode_index;
    }
    // The paper and the resolution give the size: A5 at 100 dpi.
    ASSERT_EQ(set_text(h_, "paper", 0, nullptr, "A5"), SANE_STATUS_GOOD);
    ASSERT_EQ(set_word(h_, "resolution", 100), SANE_STATUS_GOOD);
    SANE_Parameters p{};
    ASSERT_EQ(sane_qarnsane_get_parameters(h_, &p), SANE_STATUS_GOOD);
    EXPECT_EQ(p.pixels_per_line, 583);
    EXPECT_EQ(p.lines, 827);
}

TEST_F(SaneClient, ValuesAreHeldToTheirConstraints) {
    plug(1);
    const SANE_Option_Descriptor* res = sane_qarnsane_get_option_descriptor_ex(h_, "resolution");
    const SANE_Option_Descriptor* brx = sane_qarnsane_get_option_descriptor_ex(h_, "br-x");
    ASSERT_TRUE(res && res->constraint_type == SANE_CONSTRAINT_RANGE);
    ASSERT_TRUE(brx && brx->constraint_type == SANE_CONSTRAINT_RANGE);
    ASSERT_EQ(brx->type, SANE_TYPE_FIXED);
    struct word_row {
        const char* name;
        SANE_Word value, expected;
        bool inexact;
    } words[] = {
        {"resolution", 12345, res->constraint.range->max, true},
        {"resolution", 1, res->constraint.range->min, true},
        {"resolution", 300, 300, false},
        {"br-x", SANE_FIX(500), brx->constraint.range->max, true},
    };
    for (const word_row& r : words) {
        SANE_Word v = r.value;
        SANE_Int info = 0;
        ASSERT_EQ(sane_qarnsane_control_option_ex(h_, r.name, SANE_ACTION_SET_VALUE, &v, &info),
                  SANE_STATUS_GOOD)
            << r.name << " " << r.value;
        EXPECT_EQ(v, r.expected) << r.name << " " << r.value;
        EXPECT_EQ((info & SANE_INFO_INEXACT) != 0, r.inexact) << r.name << " " << r.value;
        SANE_Word stored = 0;
        ASSERT_EQ(
            sane_qarnsane_control_option_ex(h_, r.name, SANE_ACTION_GET_VALUE, &stored, nullptr),
            SANE_STATUS_GOOD);
        EXPECT_EQ(stored, r.expected) << r.name << " " << r.value;
    }
    // A text outside its list is refused and the value stays.
    for (const char* name : {"mode", "source"}) {
        const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor_ex(h_, name);
        ASSERT_NE(d, nullptr) << name;
        std::vector<char> before(size_t(d->size) + 1, 0), after(size_t(d->size) + 1, 0);
        sane_qarnsane_control_option_ex(h_, name, SANE_ACTION_GET_VALUE, before.data(), nullptr);
        EXPECT_EQ(set_text(h_, name, 0, nullptr, name == std::string("mode") ? "Sepia" : "Flatbed"),
                  SANE_STATUS_INVAL)
            << name;
        sane_qarnsane_control_option_ex(h_, name, SANE_ACTION_GET_VALUE, after.data(), nullptr);
        EXPECT_STREQ(after.data(), before.data()) << name;
    }
}

// Every text and constraint a caller was given stays readable until the device closes, also
// when a set makes the layer reload the descriptors (under AddressSanitizer a freed one is a
// reported error, not only a wrong text).
TEST_F(SaneClient, DescriptorsStayReadableAcrossAReload) {
    plug(1);
    struct kept {
        const SANE_Option_Descriptor* d;
        const char *name, *title, *desc;
        std::string name_text, title_text, desc_text;
        std::vector<std::pair<const char*, std::string>> items;
        const SANE_Range* range;
        SANE_Range range_copy;
    };
    std::vector<kept> held;
    SANE_Int count = 0;
    ASSERT_EQ(sane_qarnsane_control_option(h_, 0, SANE_ACTION_GET_VALUE, &count, nullptr),
              SANE_STATUS_GOOD);
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor(h_, n);
        ASSERT_NE(d, nullptr) << n;
        kept k{d,
               d->name,
               d->title,
               d->desc,
               d->name ? d->name : "",
               d->title ? d->title : "",
               d->desc ? d->desc : "",
               {},
               nullptr,
               {}};
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (const SANE_String_Const* i = d->constraint.string_list; *i; ++i)
                k.items.push_back({*i, *i});
        if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            k.range = d->constraint.range;
            k.range_copy = *k.range;
        }
        held.push_back(std::move(k));
    }
    // A paper changes the ranges of the area options and answers "reload the options".
    SANE_Int info = 0;
    ASSERT_EQ(set_text(h_, "paper", 0, &info, "A5"), SANE_STATUS_GOOD);
    ASSERT_TRUE(info & SANE_INFO_RELOAD_OPTIONS);
    for (const kept& k : held) {
        EXPECT_STREQ(k.name, k.name_text.c_str());
        EXPECT_STREQ(k.title, k.title_text.c_str()) << k.name_text;
        EXPECT_STREQ(k.desc, k.desc_text.c_str()) << k.name_text;
        for (const auto& item : k.items)
            EXPECT_STREQ(item.first, item.second.c_str()) << k.name_text;
        if (k.range) {
            EXPECT_EQ(k.range->min, k.range_copy.min) << k.name_text;
            EXPECT_EQ(k.range->max, k.range_copy.max) << k.name_text;
        }
        // The descriptor object itself is still the option's.
        EXPECT_STREQ(k.d->name, k.name_text.c_str());
    }
    // The new ranges are served: A5 is 148 mm wide.
    const SANE_Option_Descriptor* brx = sane_qarnsane_get_option_descriptor_ex(h_, "br-x");
    ASSERT_TRUE(brx && brx->constraint_type == SANE_CONSTRAINT_RANGE);
    EXPECT_EQ(brx->constraint.range->max, SANE_FIX(148));
}

}  // namespace
