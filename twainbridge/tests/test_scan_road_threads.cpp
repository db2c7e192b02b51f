// The whole road through our manager, the T5516 source and the access layer to a simulated t72:
// the five sources listed, pages of three duplex sheets in colour, gray and black-and-white, the
// one-page enable, a disable from inside the image callback, the device's own records and the
// logs saved through the source.
#include <fcntl.h>
#include <glob.h>
#include <gtest/gtest.h>
#include <qarn_twain/twain.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qarnbase/image.h"
#include "support/bridge_session.h"

extern char** environ;

using namespace qarn::twainbridge::test;
namespace wm = qarn::winmsg;

namespace {

constexpr char kT5516[] = "Tervana RV41 Scanner";

// A simulated t72 named "t72" in a folder of its own; it runs until its standard input closes,
// and reads its commands there.
class Simulator {
public:
    explicit Simulator(const std::string& settings)
        : dir_(make_program_temp_folder("bridge")), log_(dir_ + "/usbsim.log") {
        // A simulator that has died fails the test's next command instead of ending the program
        // (which would leave its folders behind).
        std::signal(SIGPIPE, SIG_IGN);
        setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const std::string program = env_or_fail("QARN_USBSIM");
        const std::string device = "t72:t72," + settings;
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--dir"),
                        const_cast<char*>(dir_.c_str()), const_cast<char*>(device.c_str()),
                        nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[0]);
        input_ = pipe_fds[1];
        // A bound that only guards a simulator that never starts: a loaded machine is slow.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!plugged() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~Simulator() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool plugged() const {
        glob_t found{};
        const bool any = glob((dir_ + "/*.usb").c_str(), 0, nullptr, &found) == 0;
        globfree(&found);
        return any;
    }
    // The simulator answers each command with one line once it has carried it out: the test
    // goes on when that line is there, with the device changed.
    void command(const std::string& line) {
        std::size_t from = logged().size();
        const std::string text = line + "\n";
        ASSERT_EQ(write(input_, text.data(), text.size()), ssize_t(text.size()));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const std::string now = logged();
            const std::size_t end = now.find('\n', from);
            if (end != std::string::npos) {
                const std::string reply = now.substr(from, end - from);
                from = end + 1;
                // Its start line may come after the device is plugged in.
                if (reply.rfind("ready ", 0) == 0) continue;
                ASSERT_EQ(reply.rfind("ok", 0), 0u) << line << ": " << reply;
                return;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), until) << line << ": no answer";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    std::string logged() const {
        std::ifstream in(log_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
    std::string log_;
    pid_t pid_ = -1;
    int input_ = -1;
};

class ScanRoad : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string manager = session_manager();
        if (manager.empty()) GTEST_SKIP() << kNoReferenceManager;
        use_manager(manager, env_or_fail("QARN_TWAIN_LIB") + "/twain");
        window_ = wm::create_window();
        ASSERT_EQ(LumoTwain_CreateDSM(window_, &dsm_), 0u);
    }
    void TearDown() override {
        if (ds_) {
            EXPECT_EQ(LumoTwain_DestroyDS(ds_), 0u);
        }
        if (dsm_) {
            EXPECT_EQ(LumoTwain_DestroyDSM(dsm_), 0u);
        }
        wm::destroy_window(window_);
    }
    void open_t5516() {
        LumoUInt count = 0;
        ASSERT_EQ(LumoTwain_GetDSCount(dsm_, &count), 0u);
        for (LumoUInt i = 0; i < count; ++i) {
            char name[64];
            ASSERT_EQ(LumoTwain_GetDSNameWithIndex(dsm_, i, name, sizeof name), 0u);
            if (std::string(name) == kT5516) {
                ASSERT_EQ(LumoTwain_CreateDS(dsm_, i, &ds_), 0u);
            }
        }
        ASSERT_NE(ds_, nullptr) << kT5516 << " is not listed";
        ASSERT_EQ(LumoTwain_OpenDS(ds_), 0u);
    }
    // One enable without the source's dialog, until the loop's end.
    void scan(ScanLog& log) {
        ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0u);
        ASSERT_TRUE(pump_until_event(log, 2));
        ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
    }
    void set_colour_mode(const char* mode) {
        LumoTwainCapValue v{};
        v.type = 12;
        std::strcpy(v.value.stringValue, mode);
        ASSERT_EQ(LumoTwain_SetCapbility(ds_, 0x8803, &v, 0), 0u) << mode;
    }
    std::int16_t xfer_count() {
        LumoTwainCapValue v{};
        EXPECT_EQ(LumoTwain_GetCapbility(ds_, CAP_XFERCOUNT, &v), 0u);
        EXPECT_EQ(v.type, 3u);
        return v.value.int16Value;
    }

    wm::window_handle window_ = nullptr;
    LumoTwainDSM* dsm_ = nullptr;
    LumoTwainDS* ds_ = nullptr;
};

void expect_types(ScanLog& log, std::size_t count, LumoUInt type) {
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.images.size(), count);
    for (LumoImage image : log.images) {
        LumoImageInfo info{};
        ASSERT_EQ(LumoBase_GetImageInfo(image, &info), 0u);
        EXPECT_EQ(info.type, type);
        EXPECT_GT(info.width, 100u);
        EXPECT_GT(info.height, 100u);
    }
    EXPECT_EQ(log.events.front(), 1u);
}

}  // namespace

TEST_F(ScanRoad, FiveSourcesAndThreeDuplexSheetsInEachDepth) {
    LumoUInt count = 0;
    ASSERT_EQ(LumoTwain_GetDSCount(dsm_, &count), 0u);
    EXPECT_EQ(count, 5u) << "the five sources of the build, and not the manager's fakes";
    Simulator sim("sheets=3");
    ASSERT_TRUE(sim.plugged());
    open_t5516();

    ScanLog colour;
    scan(colour);
    expect_types(colour, 6, 3);

    const struct {
        const char* mode;
        LumoUInt type;
    } depths[] = {{"256级灰度", 2}, {"黑白", 1}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.mode);
        set_colour_mode(d.mode);
        sim.command("send t72 load 3");
        ScanLog log;
        scan(log);
        expect_types(log, 6, d.type);
    }
}

TEST_F(ScanRoad, OnePageModeNeedsTheTransferCount) {
    Simulator sim("sheets=3");
    ASSERT_TRUE(sim.plugged());
    open_t5516();
    LumoTwainCapValue count{};
    if (LumoTwain_GetCapbility(ds_, CAP_XFERCOUNT, &count) != 0) {
        // The source does not answer CAP_XFERCOUNT yet: the one-page enable says so and asks for
        // no scan.
        ScanLog one;
        EXPECT_EQ(LumoTwain_EnableDSWithSingleScan(ds_, window_, on_event, &one, on_image, &one),
                  0x1005u);
        EXPECT_EQ(LumoTwain_DisableDS(ds_), 0x1001u);
        return;
    }
    const std::int16_t before = xfer_count();
    ScanLog one;
    ASSERT_EQ(LumoTwain_EnableDSWithSingleScan(ds_, window_, on_event, &one, on_image, &one), 0u);
    // One sheet: the source reads a count of 1 back as the sheet's two images when it scans both
    // sides.
    const std::int16_t asked = xfer_count();
    EXPECT_TRUE(asked == 1 || asked == 2) << asked;
    ASSERT_TRUE(pump_until_event(one, 2));
    EXPECT_EQ(one.image_count(), std::size_t(asked));
    ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
    EXPECT_EQ(xfer_count(), before);
}

TEST_F(ScanRoad, ADisableInsideTheCallbackEndsTheScanAndTheNextOneWorks) {
    Simulator sim("sheets=3");
    ASSERT_TRUE(sim.plugged());
    open_t5516();
    // The application's low-space stop: the scan ends after the page, the source is back in
    // state 4 (a new enable is accepted) and the next scan works.
    ScanLog stopped;
    std::vector<LumoUInt> disabled;
    stopped.inside = [&](LumoTwainDS* ds, std::size_t) {
        disabled.push_back(LumoTwain_DisableDS(ds));
    };
    ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &stopped, on_image, &stopped), 0u);
    ASSERT_TRUE(pump_until_event(stopped, 2));
    EXPECT_EQ(stopped.image_count(), 1u);
    EXPECT_EQ(disabled, (std::vector<LumoUInt>{0}));
    EXPECT_EQ(LumoTwain_DisableDS(ds_), 0x1001u);

    sim.command("send t72 load 2");
    ScanLog next;
    scan(next);
    EXPECT_GE(next.image_count(), 2u);
}

// A refused start on an empty feeder keeps its reason: the source tells it as an operation error
// with the condition as its data, and the caller reads the empty feeder itself.
TEST_F(ScanRoad, AnEmptyFeederRefusesTheStartWithNoMedia) {
    Simulator sim("sheets=0");
    ASSERT_TRUE(sim.plugged());
    open_t5516();
    // Without the source's progress window: nobody is there to close it.
    LumoTwainCapValue indicators{};
    indicators.type = LUMO_TWAIN_BOOL;
    indicators.value.boolValue = 0;
    ASSERT_EQ(LumoTwain_SetCapbility(ds_, CAP_INDICATORS, &indicators, 0), 0u);
    const struct {
        const char* name;
        bool single;
    } starts[] = {{"a scan", false}, {"a one-page scan", true}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        ScanLog log;
        const LumoUInt rc =
            start.single
                ? LumoTwain_EnableDSWithSingleScan(ds_, window_, on_event, &log, on_image, &log)
                : LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log);
        if (start.single && rc == LUMO_TWAIN_NOT_SUPPORTED) continue;
        EXPECT_EQ(rc, LUMO_TWAIN_REQUEST_FAILED);
        LumoUInt condition = 0;
        ASSERT_EQ(LumoTwain_GetDSEndCondition(ds_, &condition), 0u);
        EXPECT_EQ(condition, LumoUInt(TWCC_NOMEDIA));
    }
}

TEST_F(ScanRoad, TheDevicesOwnRecords) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    open_t5516();
    char name[256] = {};
    ASSERT_EQ(LumoTwain_GetDSDeviceName(ds_, name, sizeof name), 0u);
    EXPECT_STRNE(name, "");
    LumoTwainDeviceCustomInfo info;
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(LumoTwain_GetDSDeviceCustomInfo(ds_, &info), 0u);
    EXPECT_EQ(info.vid, 0x3f99);
    EXPECT_EQ(info.pid, 0x7200);
    EXPECT_GE(info.rollerCount, 0);
    EXPECT_STREQ(info.mac, "") << "the source does not answer 0x8859";
    EXPECT_STRNE(info.model, "");
    EXPECT_STRNE(info.company, "");
    std::printf("device %s, model %s, serial %s, firmware %s, driver %s, rollers %d, total %d\n",
                name, info.model, info.serialNumber, info.firmwareVersion, info.driverVersion,
                info.rollerCount, info.totalCount);
}

namespace {

// Whole file, or "missing" when it cannot be opened.
std::string file_text_or_missing(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "missing";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The driver's log is written into the file the application names, once it has signed in; a
// file that cannot be written, or no sign-in, is a failure. The t72 keeps no log of its own: the
// device's log is refused.
TEST_F(ScanRoad, TheDriversLogIsWrittenWhereTheApplicationAsks) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    open_t5516();
    const std::string folder = make_program_temp_folder("bridge");
    const std::string driver = folder + "/driver.log";
    EXPECT_NE(LumoTwain_GetDSDriverLog(ds_, driver.c_str()), 0u) << "before the sign-in";
    EXPECT_EQ(file_text_or_missing(driver), "missing");

    ASSERT_EQ(LumoTwain_LoginDS(ds_, "user", "plovexan"), 0u);
    ASSERT_EQ(LumoTwain_GetDSDriverLog(ds_, driver.c_str()), 0u);
    const std::string text = file_text_or_missing(driver);
    EXPECT_NE(text, "missing");
    EXPECT_NE(text.find('\n'), std::string::npos) << "no log line in " << driver;

    const std::string nowhere = folder + "/missing/driver.log";
    EXPECT_NE(LumoTwain_GetDSDriverLog(ds_, nowhere.c_str()), 0u);
    EXPECT_EQ(file_text_or_missing(nowhere), "missing");
    const std::string device = folder + "/device.log";
    EXPECT_NE(LumoTwain_GetDSDeviceLog(ds_, device.c_str()), 0u);
    EXPECT_EQ(file_text_or_missing(device), "missing");
}
