// The access layer as a SANE backend under a real front end: Debian's scanimage, through
// SANE's own dll loader (libsane), scans the simulator's t72 (and its t74, t81 and t86). The
// loader finds the backend "qarnsane" by dll.conf in SANE_CONFIG_DIR and libsane-qarnsane.so.1 in
// LD_LIBRARY_PATH.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sane/sane.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::preload_sanitizer;
using qarn::sane::test::program_result;
using qarn::sane::test::read_file;
using qarn::sane::test::run_program;
using qarn::sane::test::sane_calls;
using qarn::sane::test::simulator;
using qarn::sane::test::start_sane_session;
using qarn::sane::test::temp_folder;

const char kScanimage[] = "/usr/bin/scanimage";
const char kIdentify[] = "/usr/bin/identify";
const char kDevice[] = "qarnsane:Tervana Scanner T7200";

bool converts_to_cp950(const std::string& text) {
    iconv_t cd = iconv_open("CP950", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    std::string in = text;
    std::vector<char> out(in.size() * 2 + 4);
    char* src = &in[0];
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const bool ok = iconv(cd, &src, &left, &dst, &room) != size_t(-1) && left == 0;
    iconv_close(cd);
    return ok;
}

// A PNM file: its kind (P4, P5, P6), size and pixel bytes.
struct pnm {
    std::string magic;
    int width = 0, height = 0;
    std::string data;
    bool read(const std::string& bytes) {
        std::istringstream in(bytes);
        in >> magic;
        auto number = [&in](int& v) {
            in >> std::ws;
            while (in.peek() == '#') {
                std::string comment;
                std::getline(in, comment);
                in >> std::ws;
            }
            return bool(in >> v);
        };
        int maxval = 1;
        if (!number(width) || !number(height)) return false;
        if (magic != "P4" && !number(maxval)) return false;
        in.get();  // the one blank before the pixels
        data.assign(std::istreambuf_iterator<char>(in), {});
        return true;
    }
    bool bit(int x, int y) const {
        const int stride = (width + 7) / 8;
        return (static_cast<unsigned char>(data[size_t(y) * stride + x / 8]) >> (7 - x % 8)) & 1;
    }
};

class Scanimage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access(kScanimage, X_OK), 0)
            << kScanimage << " is missing: install sane-utils (scripts/packages.txt)";
        ASSERT_FALSE(config_.path().empty());
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
    }
    // Starts the simulated t72 with these settings.
    void plug(const std::string& settings) {
        ASSERT_TRUE(sim_.start(settings)) << "the simulator did not start";
    }
    // scanimage with the device and the arguments; standard output to `out_file` or caught.
    program_result scan(std::vector<std::string> args, const std::string& out_file = "",
                        std::vector<std::string> env = {}) {
        args.insert(args.begin(), {kScanimage, "-d", device_});
        for (const std::string& e : env)
            if (e.rfind("QARN_PID_FILE=", 0) == 0)
                args.insert(args.begin(),
                            {"/bin/sh", "-c", "echo $$ > \"$QARN_PID_FILE\"; exec \"$0\" \"$@\""});
        env.push_back("SANE_CONFIG_DIR=" + config_.path());
        env.push_back("LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib");
        env.push_back("QARN_USBSIM_DIR=" + (sim_dir_.empty() ? sim_.dir() : sim_dir_));
        preload_sanitizer(env);
        return run_program(args, env, out_file);
    }
    // The option names scanimage -A lists (its short forms turned back into the names) and
    // the number of group titles.
    static std::set<std::string> listed_options(const std::string& help, int* groups,
                                                std::vector<std::string>* lines = nullptr) {
        std::set<std::string> names;
        std::istringstream in(help);
        std::string line;
        bool in_device_part = false;
        *groups = 0;
        while (std::getline(in, line)) {
            if (line.rfind("All options specific to device", 0) == 0) {
                in_device_part = true;
                continue;
            }
            if (!in_device_part) continue;
            if (line.rfind("    --", 0) == 0) {
                std::string name = line.substr(6);
                name = name.substr(0, name.find_first_of(" [="));
                names.insert(name);
                if (lines) lines->push_back(line);
            } else if (line.size() > 6 && line.rfind("    -", 0) == 0 && line[6] == ' ') {
                static const char* const shorts[][2] = {
                    {"l", "tl-x"}, {"t", "tl-y"}, {"x", "br-x"}, {"y", "br-y"}};
                for (const auto& s : shorts)
                    if (line[5] == s[0][0]) names.insert(s[1]);
                if (lines) lines->push_back(line);
            } else if (line.size() > 3 && line.rfind("  ", 0) == 0 && line[2] != ' ' &&
                       line.back() == ':') {
                ++*groups;
            }
        }
        return names;
    }

    // The fronts of three sheets of `model` ("t72:t72", ...) as one --batch scan of both sides
    // gives them, on a simulator of their own: what single-page scans must give.
    void batch_fronts(const std::string& model, std::vector<std::string>& fronts) {
        simulator reference;
        ASSERT_TRUE(reference.start_devices({model + ",sheets=3"}));
        sim_dir_ = reference.dir();
        program_result r = scan({"--format=pnm", "--batch=" + files_.file("ref-%d.pnm")});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Both sides of each sheet: the fronts are the odd pages.
        for (int n = 1; n <= 5; n += 2) {
            pnm page;
            ASSERT_TRUE(page.read(read_file(files_.file("ref-" + std::to_string(n) + ".pnm"))))
                << "reference page " << n;
            fronts.push_back(page.data);
        }
        ASSERT_FALSE(read_file(files_.file("ref-6.pnm")).empty()) << "a batch lost its pace";
    }

    temp_folder config_, files_;
    simulator sim_;
    std::string sim_dir_;  // another simulator's folder in place of sim_'s
    std::string device_ = kDevice;
};

TEST_F(Scanimage, PageOnStandardOutputIsAPnmFileAndNothingElseIsPrinted) {
    plug("sheets=2");
    const std::string file = files_.file("page.pnm");
    program_result r = scan({"--format=pnm"}, file);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no library writes on its own, neither here nor on stdout
    pnm page;
    ASSERT_TRUE(page.read(read_file(file)));
    EXPECT_EQ(page.magic, "P6");
    EXPECT_GT(page.width, 1000);
    EXPECT_GT(page.height, 1000);
    EXPECT_EQ(page.data.size(), size_t(page.width) * size_t(page.height) * 3);
    program_result id = run_program({kIdentify, file}, {});
    EXPECT_EQ(id.exit_code, 0) << id.err;
    EXPECT_NE(id.out.find(std::to_string(page.width) + "x" + std::to_string(page.height)),
              std::string::npos)
        << id.out;
}

TEST_F(Scanimage, ListsEveryOptionAlsoAfterASetThatReloadsThem) {
    plug("sheets=1");
    // Option 0 counts every option: scanimage shows each one within the count.
    program_result first = scan({"-A"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    int groups = 0;
    std::set<std::string> names = listed_options(first.out, &groups);
    for (const char* name : {"mode", "resolution", "paper", "source", "duplex", "page-width",
                             "page-height", "br-x", "br-y"})
        EXPECT_TRUE(names.count(name)) << name << " is not listed:\n" << first.out;
    // A paper answers "reload the options"; every option is listed as before, and its new
    // range is known.
    program_result after = scan({"--paper", "A5", "-A"});
    ASSERT_EQ(after.exit_code, 0) << after.err;
    int groups_after = 0;
    std::vector<std::string> lines;
    EXPECT_EQ(listed_options(after.out, &groups_after, &lines), names) << after.out;
    EXPECT_EQ(groups_after, groups);
    // Options are still known after the reload.
    program_result set = scan({"--paper", "A5", "--resolution", "auto", "--mode", "Lineart", "-n"});
    EXPECT_EQ(set.exit_code, 0) << set.err;
    EXPECT_EQ(set.err.find("unrecognized option"), std::string::npos) << set.err;
}

TEST_F(Scanimage, LineartSimplexPageOfAGivenSizeIsBlackTextOnAWhiteMargin) {
    plug("sheets=1");
    const std::string file = files_.file("lineart.pnm");
    program_result r = scan({"--format=pnm", "--duplex=no", "--mode", "Lineart", "--page-width",
                             "210", "--page-height", "297"},
                            file);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    pnm page;
    ASSERT_TRUE(page.read(read_file(file)));
    ASSERT_EQ(page.magic, "P4");
    ASSERT_EQ(page.data.size(), size_t((page.width + 7) / 8) * size_t(page.height));
    // The sheet's left margin (no marks there) is white: 0 bits; the text block is black: 1.
    size_t margin_black = 0, black = 0;
    for (int y = page.height / 10; y < page.height * 9 / 10; ++y)
        for (int x = 4; x < page.width / 25; ++x) margin_black += page.bit(x, y);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) black += page.bit(x, y);
    EXPECT_EQ(margin_black, 0u);
    const size_t pixels = size_t(page.width) * size_t(page.height);
    EXPECT_GT(black, pixels / 50);
    EXPECT_LT(black, pixels / 2);
}

TEST_F(Scanimage, AnEmptyFeederEndsTheBatch) {
    plug("sheets=2");
    const std::string pattern = files_.file("page%d.pnm");
    program_result r = scan({"--format=pnm", "--batch=" + pattern});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Document feeder out of documents"), std::string::npos) << r.err;
    // Both sides of both sheets.
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "page%d.pnm", n);
        pnm page;
        EXPECT_TRUE(page.read(read_file(files_.file(name))) && page.magic == "P6") << name;
    }
}

TEST_F(Scanimage, AT74ScansBothSidesOfEverySheetThroughTheAccessLayer) {
    // The register family: control registers, interrupt records, one image per side.
    ASSERT_TRUE(sim_.start_devices({"t74:t74,sheets=2,paper=A6"}));
    device_ = "qarnsane:Tervana Scanner T7400";
    const std::string pattern = files_.file("side%d.pnm");
    program_result r = scan({"--format=pnm", "--source=ADF Duplex", "--batch=" + pattern});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Document feeder out of documents"), std::string::npos) << r.err;
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "side%d.pnm", n);
        pnm page;
        ASSERT_TRUE(page.read(read_file(files_.file(name)))) << name;
        EXPECT_EQ(page.magic, "P6") << name;
        EXPECT_GT(page.width, 700) << name;  // A6 at 200 dpi with the bed around it
        EXPECT_EQ(page.data.size(), size_t(page.width) * size_t(page.height) * 3) << name;
    }
    EXPECT_EQ(access(files_.file("side5.pnm").c_str(), F_OK), -1);
}

// Two scanners of one model, each in a simulator folder of its own, are two devices: while one
// scan holds the first (its second sheet waits in the feeder), the second scans.
TEST_F(Scanimage, TwoScannersOfOneModelScanSideBySide) {
    plug("sheets=2,hold=2");
    simulator second;
    ASSERT_TRUE(second.start("sheets=1"));
    program_result first;
    std::thread held([&] {
        first = scan({"--format=pnm", "--batch=" + files_.file("first%d.pnm")});
    });
    // The first scan runs once its first sheet went through.
    bool running = false;
    for (int i = 0; i < 1000 && !running; ++i) {
        running = sim_.command("send t72 status").find("fed=1 ") != std::string::npos;
        if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> env = {"SANE_CONFIG_DIR=" + config_.path(),
                                    "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
                                    "QARN_USBSIM_DIR=" + second.dir()};
    preload_sanitizer(env);
    const std::string file = files_.file("second.pnm");
    program_result other = run_program({kScanimage, "-d", kDevice, "--format=pnm"}, env, file);
    sim_.command("send t72 release");
    held.join();
    ASSERT_TRUE(running) << "the first scan never fed its first sheet";
    EXPECT_EQ(other.exit_code, 0) << other.err;
    pnm page;
    EXPECT_TRUE(page.read(read_file(file)) && page.magic == "P6") << other.err;
    EXPECT_EQ(first.exit_code, 0) << first.err;
    for (const char* name : {"first1.pnm", "first4.pnm"})
        EXPECT_TRUE(page.read(read_file(files_.file(name))) && page.magic == "P6") << name;
}

// A front end that crashes mid-scan leaves a crash record in the local configuration folder.
TEST_F(Scanimage, AFrontEndThatCrashesMidScanLeavesACrashRecord) {
    plug("sheets=2,hold=2");
    temp_folder local;
    const std::string pid_file = files_.file("pid");
    program_result crashed;
    // The shell gives its process to scanimage: the process id written is the front end's.
    std::thread front_end([&] {
        crashed = scan({}, files_.file("page.pnm"),
                       {"LOCALAPPDATA=" + local.path(), "QARN_PID_FILE=" + pid_file});
    });
    pid_t pid = 0;
    for (int i = 0; i < 1000 && pid == 0; ++i) {
        if (sim_.command("send t72 status").find("fed=1 ") != std::string::npos)
            pid = pid_t(std::atoi(read_file(pid_file).c_str()));
        if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid > 0) kill(pid, SIGSEGV);
    sim_.command("send t72 release");
    front_end.join();
    ASSERT_GT(pid, 0) << "the scan never fed its first sheet";
    EXPECT_NE(crashed.exit_code, 0);
    const std::string dump = read_file(local.path() + "/TervanaScan/config/crash.dmp");
    EXPECT_EQ(dump.rfind("qarn crash dump", 0), 0u) << dump.substr(0, 80);
}

// A sheet whose image header announces a size that wraps is the device's fault: the batch
// ends with an I/O error after the good pages, not as if the feeder were empty.
TEST_F(Scanimage, AnImpossibleImageHeaderEndsTheBatchWithAnIoError) {
    ASSERT_TRUE(sim_.start_devices({"t86:t86,sheets=3,width=826,height=1165,wrapping-header=2"}));
    device_ = "qarnsane:Tervana Scanner T8640";
    program_result r = scan({"--format=pnm", "--batch=" + files_.file("page%d.pnm")});
    EXPECT_NE(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("sane_start: Error during device I/O"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("out of documents"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("End of file"), std::string::npos) << r.err;
}

TEST_F(Scanimage, AnUnplugMidBatchEndsWithAnError) {
    plug("sheets=4,unplug=2");
    program_result r = scan({"--format=pnm", "--batch=" + files_.file("page%d.pnm")});
    EXPECT_NE(r.exit_code, 0) << r.err;
}

TEST_F(Scanimage, AT81FromTheSimulatorsFamilyOptionScansABatchOfDuplexPages) {
    ASSERT_TRUE(sim_.start_devices({"--family", "t81", "--sheets", "2"}));
    device_ = "qarnsane:Tervana Scanner T8100";
    const std::string pattern = files_.file("t81-%d.pnm");
    program_result r = scan({"--format=pnm", "--batch=" + pattern});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Document feeder out of documents"), std::string::npos) << r.err;
    // Both sides of both sheets, each one side of the board's side-by-side image.
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "t81-%d.pnm", n);
        pnm page;
        ASSERT_TRUE(page.read(read_file(files_.file(name)))) << name;
        EXPECT_EQ(page.magic, "P6") << name;
        EXPECT_GT(page.width, 1000) << name;
        EXPECT_GT(page.height, page.width) << name;  // an upright A4 side, not both at once
        program_result id = run_program({kIdentify, files_.file(name)}, {});
        EXPECT_EQ(id.exit_code, 0) << id.err;
    }
    char fifth[32];
    std::snprintf(fifth, sizeof fifth, "t81-%d.pnm", 5);
    EXPECT_EQ(read_file(files_.file(fifth)), "");
}

TEST_F(Scanimage, EnglishIsTheLanguageWithoutASetting) {
    plug("sheets=1");
    program_result r = scan({"-A"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int groups = 0;
    std::vector<std::string> lines;
    listed_options(r.out, &groups, &lines);
    std::string mode;
    for (const std::string& l : lines)
        if (l.rfind("    --mode ", 0) == 0) mode = l;
    // SANE's well-known colour modes, in English.
    EXPECT_NE(mode.find("Color|Gray|Lineart"), std::string::npos) << mode;
    EXPECT_NE(r.out.find("  Basic settings:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Match original size"), std::string::npos);
    // The t72 has no back-only source.
    EXPECT_NE(r.out.find("--source auto|ADF Duplex|ADF Front ["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Sets \"Resolution\"."), std::string::npos) << r.out;
    // The emulated options say what they do.
    EXPECT_NE(r.out.find("Scans both sides of every sheet"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Width of the scanned page in millimetres"), std::string::npos) << r.out;
    // Every title, description and value in English: nothing but ASCII.
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        for (unsigned char c : line) ASSERT_LT(c, 0x80) << line;
}

TEST_F(Scanimage, ASourceSetInEnglishIsTaken) {
    plug("sheets=1");
    for (const char* source : {"ADF Front", "ADF Duplex"}) {
        program_result r = scan({"--source", source, "-A"});
        ASSERT_EQ(r.exit_code, 0) << source << ": " << r.err;
        int groups = 0;
        std::vector<std::string> lines;
        listed_options(r.out, &groups, &lines);
        std::string line;
        for (const std::string& l : lines)
            if (l.rfind("    --source ", 0) == 0) line = l;
        EXPECT_NE(line.find(std::string(" [") + source + "]"), std::string::npos) << line;
    }
    program_result wrong = scan({"--source", "ADF双面", "-A"});
    EXPECT_NE(wrong.exit_code, 0) << wrong.out;
}

TEST_F(Scanimage, TraditionalChineseWithItsCodePage) {
    plug("sheets=1");
    temp_folder local;
    const std::string config = local.path() + "/TervanaScan/config";
    ASSERT_EQ(mkdir((local.path() + "/TervanaScan").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    std::ofstream(config + "/debug.cfg") << "[language]\ncode-page=950\n";
    program_result r = scan({"-A"}, "", {"LOCALAPPDATA=" + local.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("  基本設定:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("256級灰度"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ADF雙面|ADF正面 ["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("設定“解析度”。"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("掃描每張紙的兩面"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("掃描頁面的高度"), std::string::npos) << r.out;
    // Simplified forms have no code page 950 form, or a Traditional one of their own.
    EXPECT_TRUE(converts_to_cp950(r.out));
    for (const char* simplified : {"设置", "启用或关闭", "设备类别"})
        EXPECT_EQ(r.out.find(simplified), std::string::npos) << simplified;
}

TEST_F(Scanimage, ScansTheZynqBoardsShuffledFrames) {
    ASSERT_TRUE(sim_.start_devices({"t86:t86,sheets=1,width=826,height=1165,frame-height=389"}));
    device_ = "qarnsane:Tervana Scanner T8640";
    const std::string file = files_.file("zynq.pnm");
    program_result r = scan({"--format=pnm"}, file);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    pnm page;
    ASSERT_TRUE(page.read(read_file(file)));
    EXPECT_EQ(page.magic, "P6");
    EXPECT_EQ(page.data.size(), size_t(page.width) * size_t(page.height) * 3);
    EXPECT_GT(page.width, 500);
    EXPECT_GT(page.height, 500);
}

// The mean grey difference of two pages of about one size, each shrunk to a 60 x 85 grid.
double page_difference(const pnm& a, const pnm& b) {
    auto grey = [](const pnm& p, int gx, int gy) {
        const int x = std::min(p.width - 1, gx * p.width / 60);
        const int y = std::min(p.height - 1, gy * p.height / 85);
        const size_t at = (size_t(y) * p.width + x) * 3;
        return (static_cast<unsigned char>(p.data[at]) +
                static_cast<unsigned char>(p.data[at + 1]) +
                static_cast<unsigned char>(p.data[at + 2])) /
               3.0;
    };
    double sum = 0;
    for (int gy = 0; gy < 85; ++gy)
        for (int gx = 0; gx < 60; ++gx) sum += std::fabs(grey(a, gx, gy) - grey(b, gx, gy));
    return sum / (60 * 85);
}

struct family_case {
    const char* model;   // the simulator's model, its device named after it
    const char* device;  // the SANE device name
    bool back_source;    // the family offers "ADF Back"
};

void PrintTo(const family_case& c, std::ostream* out) { *out << c.model; }

class ScanimageFamilies : public Scanimage, public ::testing::WithParamInterface<family_case> {};

// Every family at the settings a user gets and the resolution asked: an A4 sheet is an A4 page
// at that resolution, and "ADF Back" gives the backs.
TEST_P(ScanimageFamilies, AnA4SheetIsAnA4PageAtTheAskedResolution) {
    const family_case c = GetParam();
    // Every sheet alike: the back scanned alone is the back scanned with its front.
    ASSERT_TRUE(sim_.start_devices({std::string(c.model) + ":" + c.model + ",sheets=0,variety=1"}));
    device_ = c.device;
    const std::string load = std::string("send ") + c.model + " load 1";
    for (int dpi : {150, 300}) {
        ASSERT_EQ(sim_.command(load), "ok");
        const std::string pattern = files_.file(std::to_string(dpi) + "-%d.pnm");
        program_result r = scan({"--format=pnm", "--resolution", std::to_string(dpi),
                                 "--source=ADF Duplex", "--batch=" + pattern});
        ASSERT_EQ(r.exit_code, 0) << dpi << ": " << r.err;
        pnm front, back;
        ASSERT_TRUE(front.read(read_file(files_.file(std::to_string(dpi) + "-1.pnm")))) << dpi;
        ASSERT_TRUE(back.read(read_file(files_.file(std::to_string(dpi) + "-2.pnm")))) << dpi;
        const double width = 210 / 25.4 * dpi, height = 297 / 25.4 * dpi;
        for (const pnm* page : {&front, &back}) {
            EXPECT_EQ(page->magic, "P6") << dpi;
            EXPECT_NEAR(page->width, width, width * 0.015) << dpi << " dpi";
            EXPECT_NEAR(page->height, height, height * 0.015) << dpi << " dpi";
        }
        if (!c.back_source) continue;
        ASSERT_EQ(sim_.command(load), "ok");
        const std::string file = files_.file(std::to_string(dpi) + "-back.pnm");
        r = scan({"--format=pnm", "--resolution", std::to_string(dpi), "--source=ADF Back"}, file);
        ASSERT_EQ(r.exit_code, 0) << dpi << ": " << r.err;
        pnm alone;
        ASSERT_TRUE(alone.read(read_file(file))) << dpi;
        EXPECT_NEAR(alone.width, width, width * 0.015) << dpi << " dpi";
        EXPECT_NEAR(alone.height, height, height * 0.015) << dpi << " dpi";
        EXPECT_LT(page_difference(alone, back) * 3, page_difference(alone, front)) << dpi;
    }
}

// A custom scan area is what every family scans: scanimage's -x and -y are the area's width
// and height from its top-left corner at -l, -t.
TEST_P(ScanimageFamilies, ACustomAreaIsThePageScanned) {
    const family_case c = GetParam();
    ASSERT_TRUE(sim_.start_devices({std::string(c.model) + ":" + c.model + ",sheets=1"}));
    device_ = c.device;
    const std::string file = files_.file("area.pnm");
    program_result r =
        scan({"--format=pnm", "--resolution", "200", "--paper", "A4", "--is-custom-area=yes", "-l",
              "10", "-t", "20", "-x", "100", "-y", "150"},
             file);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    pnm page;
    ASSERT_TRUE(page.read(read_file(file)));
    EXPECT_NEAR(page.width, 100 / 25.4 * 200, 3);
    EXPECT_NEAR(page.height, 150 / 25.4 * 200, 3);
}

// The pages of one front end's session through SANE's own dll loader, in a child process of
// its own: per page a start, reads to the end of the frame, a cancel. The pages' bytes, empty
// when the child failed.
std::vector<std::string> single_pages_in_one_session(const std::string& device, int pages,
                                                     const std::vector<std::string>& env) {
    const int file = fileno(std::tmpfile());
    const pid_t child = start_sane_session(device, env, [&](const sane_calls& sane, SANE_Handle h) {
        std::vector<SANE_Byte> chunk(256 * 1024);
        for (int n = 0; n < pages; ++n) {
            if (sane.start(h) != SANE_STATUS_GOOD) _exit(4);
            std::string page;
            SANE_Int got = 0;
            SANE_Status s;
            while ((s = sane.read(h, chunk.data(), SANE_Int(chunk.size()), &got)) ==
                   SANE_STATUS_GOOD)
                page.append(reinterpret_cast<const char*>(chunk.data()), size_t(got));
            if (s != SANE_STATUS_EOF) _exit(5);
            sane.cancel(h);
            const uint64_t size = page.size();
            if (write(file, &size, sizeof size) != sizeof size ||
                write(file, page.data(), page.size()) != ssize_t(page.size()))
                _exit(6);
        }
    });
    int status = -1;
    waitpid(child, &status, 0);
    std::vector<std::string> out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    lseek(file, 0, SEEK_SET);
    uint64_t size = 0;
    while (read(file, &size, sizeof size) == sizeof size) {
        std::string page(size, '\0');
        if (read(file, &page[0], size) != ssize_t(size)) break;
        out.push_back(page);
    }
    close(file);
    return out;
}

// A front end that takes one page per start and cancels (scanimage without --batch run three
// times; three start-read-cancel rounds of one session) gets the fronts of sheets 1, 2 and 3
// of six, as a batch of three sheets gives them; "a given number of sheets" with count 1 too.
TEST_P(ScanimageFamilies, SinglePageScansGiveConsecutiveSheets) {
    const family_case c = GetParam();
    device_ = c.device;
    const std::string model = std::string(c.model) + ":" + c.model;
    std::vector<std::string> fronts;
    ASSERT_NO_FATAL_FAILURE(batch_fronts(model, fronts));
    const struct {
        const char* name;
        std::vector<std::string> options;
    } runs[] = {
        {"continuous", {}},
        {"one sheet of a given number",
         {"--scan-mode=Scan a given number of sheets", "--scan-count=1"}},
    };
    for (const auto& run : runs) {
        simulator sim;
        ASSERT_TRUE(sim.start_devices({model + ",sheets=6"}));
        sim_dir_ = sim.dir();
        for (int n = 0; n < 3; ++n) {
            std::vector<std::string> args = {"--format=pnm"};
            args.insert(args.end(), run.options.begin(), run.options.end());
            const std::string file = files_.file("single.pnm");
            program_result r = scan(args, file);
            EXPECT_EQ(r.exit_code, 0) << run.name << " " << n << ": " << r.err;
            pnm page;
            EXPECT_TRUE(page.read(read_file(file)));
            EXPECT_TRUE(page.data == fronts[size_t(n)])
                << run.name << ": scan " << n + 1 << " is not sheet " << n + 1;
        }
    }
    simulator sim;
    ASSERT_TRUE(sim.start_devices({model + ",sheets=6"}));
    std::vector<std::string> env = {"SANE_CONFIG_DIR=" + config_.path(),
                                    "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
                                    "QARN_USBSIM_DIR=" + sim.dir()};
    sim_dir_.clear();
    const std::vector<std::string> pages = single_pages_in_one_session(device_, 3, env);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        // The session's frames are the files' pictures without their header.
        EXPECT_TRUE(pages[n] == fronts[n]) << "round " << n + 1 << " is not sheet " << n + 1;
    }
}

// `scanimage -d DEV --help` lists the device's options after scanimage's own: no option of the
// device has a name scanimage takes for itself (it read the help button's as its own --help,
// pressed it and listed nothing).
TEST_P(ScanimageFamilies, HelpListsTheDevicesOptionsUnderNamesOfTheirOwn) {
    const family_case c = GetParam();
    device_ = c.device;
    simulator sim;
    ASSERT_TRUE(sim.start_devices({std::string(c.model) + ":" + c.model + ",sheets=1"}));
    sim_dir_ = sim.dir();
    const program_result r = scan({"--help"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::set<std::string> own, device;
    std::istringstream in(r.out);
    std::string line;
    bool device_part = false;
    while (std::getline(in, line)) {
        if (line.rfind("Options specific to device", 0) == 0) {
            device_part = true;
            continue;
        }
        if (device_part) {
            if (line.rfind("    --", 0) == 0)
                device.insert(line.substr(6, line.find_first_of(" [=", 6) - 6));
            continue;
        }
        for (size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
            const std::string name =
                line.substr(at + 2, line.find_first_of(" [=,", at + 2) - at - 2);
            if (!name.empty() && std::isalpha(static_cast<unsigned char>(name[0])))
                own.insert(name);
        }
    }
    for (const char* name : {"help", "device-name", "batch", "format", "list-devices"})
        EXPECT_TRUE(own.count(name)) << name << " is not among scanimage's own:\n" << r.out;
    for (const char* name : {"mode", "resolution", "source", "open-help"})
        EXPECT_TRUE(device.count(name)) << name << " is not listed:\n" << r.out;
    for (const std::string& name : device)
        EXPECT_FALSE(own.count(name)) << name << " is one of scanimage's own options";
}

// A board busy past the driver's wait answers a status poll late: in the ASan run on a loaded
// machine, the first poll of the second of three one-sheet scans of a given count was answered
// after its read had given up. The answer stayed on the pipe and was taken for the answer of the
// next block, the image read for image data, and the second scan ended with "Error during device
// I/O", the third with "Document feeder out of documents". The simulated t72 answers that poll
// late on purpose; every scan still gives its own sheet.
TEST_F(Scanimage, ALateStatusAnswerLeavesEveryScanItsOwnSheet) {
    const std::string model = "t72:t72";
    std::vector<std::string> fronts;
    ASSERT_NO_FATAL_FAILURE(batch_fronts(model, fronts));
    simulator sim;
    ASSERT_TRUE(sim.start_devices({model + ",sheets=6,late=2,late-ms=1500"}));
    sim_dir_ = sim.dir();
    for (int n = 0; n < 3; ++n) {
        const std::string file = files_.file("single.pnm");
        program_result r = scan(
            {"--format=pnm", "--scan-mode=Scan a given number of sheets", "--scan-count=1"}, file);
        EXPECT_EQ(r.exit_code, 0) << "scan " << n + 1 << ": " << r.err;
        pnm page;
        EXPECT_TRUE(page.read(read_file(file)));
        EXPECT_TRUE(page.data == fronts[size_t(n)])
            << "scan " << n + 1 << " is not sheet " << n + 1;
    }
    EXPECT_EQ(sim.command("send t72 status").rfind("ok fed=3 loaded=3 pops=3", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamily, ScanimageFamilies,
    ::testing::Values(family_case{"t72", "qarnsane:Tervana Scanner T7200", false},
                      family_case{"t74", "qarnsane:Tervana Scanner T7400", true},
                      family_case{"t81", "qarnsane:Tervana Scanner T8100", true},
                      family_case{"t86", "qarnsane:Tervana Scanner T8640", true}),
    [](const ::testing::TestParamInfo<family_case>& info) {
        return std::string(info.param.model);
    });

}  // namespace
