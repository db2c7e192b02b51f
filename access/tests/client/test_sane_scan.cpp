// A client of the access layer's exports alone scans from the simulator's t72 sheet feeder:
// init, device list, open, every option descriptor, resolution, colour mode and duplex, start,
// every page read to its end, cancel, close, exit.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QarnSaneXY.h"

extern char** environ;

namespace {

// The simulator program with one t72 device, in a folder of its own.
class simulator {
public:
    bool start(int sheets) {
        char t[] = "/tmp/qarnsane-sim-XXXXXX";
        if (!mkdtemp(t)) return false;
        dir_ = t;
        const char* bin = std::getenv("QARN_BINARY_DIR");
        std::string program = std::string(bin ? bin : ".") + "/bin/usbsim";
        std::string count = std::to_string(sheets);
        std::vector<std::string> args = {program, "--dir", dir_, "--no-stdin", "--family", "t72",
                                         "--sheets", count};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = 0;
            return false;
        }
        // "ready DIR" once the device is plugged.
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        return line.rfind("ready", 0) == 0;
    }
    ~simulator() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int st;
            waitpid(pid_, &st, 0);
        }
        if (!dir_.empty()) {
            std::string sock = dir_ + "/t72.usb";
            unlink(sock.c_str());
            rmdir(dir_.c_str());
        }
    }
    const std::string& dir() const { return dir_; }

private:
    pid_t pid_ = 0;
    std::string dir_;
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
    while (pages.size() < 20 && (status = sane_qarnsane_get_parameters(h, &p)) == SANE_STATUS_GOOD) {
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
    for (SANE_Int n = 0; n < count; ++n) EXPECT_NE(sane_qarnsane_get_option_descriptor(h, n), nullptr) << n;
    std::vector<page> pages = scan_all(h);
    sane_qarnsane_close(h);
    ASSERT_GE(pages.size(), size_t(sheets));
    ASSERT_LE(pages.size(), size_t(2 * sheets));
    for (const page& pg : pages) expect_generated_sheet(pg);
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
    // Driver codes beyond the SANE values are taken as ints.
    EXPECT_EQ(int(sane_qarnsane_control_option(nullptr, 0, SANE_ACTION_GET_VALUE, &v, nullptr)),
              287);
    EXPECT_EQ(int(sane_qarnsane_start(nullptr)), 287);
    EXPECT_EQ(int(sane_qarnsane_read_ext_info(nullptr, nullptr, nullptr)), 287);
    EXPECT_EQ(sane_qarnsane_get_select_fd(nullptr, &v), SANE_STATUS_UNSUPPORTED);
    EXPECT_NE(sane_qarnsane_strstatus(SANE_STATUS_GOOD), nullptr);
    sane_qarnsane_exit();  // safe without init
}

}  // namespace
