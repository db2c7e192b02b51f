// qarn-scan, the scan program of the README (and scripts/run.sh around it), on the simulator's
// t72: its exit status says whether every page was written, a page appears only whole, the pages
// before a failure stay, and a command line it cannot run moves no sheet.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::program_result;
using qarn::sane::test::read_file;
using qarn::sane::test::run_program;
using qarn::sane::test::simulator;
using qarn::sane::test::temp_folder;

const char kUnshare[] = "/usr/bin/unshare";
const char kIdentify[] = "/usr/bin/identify";
// A scan that could not be set up in a private mount namespace.
const int kNoNamespace = 97;

std::string qarn_scan() { return qarn::sane::test::binary_dir() + "/bin/qarn-scan"; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The names in a folder, hidden ones too.
std::vector<std::string> names_in(const std::string& folder) {
    program_result r = run_program({"/bin/ls", "-A", folder}, {});
    return lines_of(r.out);
}

class QarnScan : public ::testing::Test {
protected:
    void plug(const std::string& settings) {
        ASSERT_TRUE(sim_.start(settings)) << "the simulator did not start";
    }
    std::vector<std::string> env() const {
        return {"QARN_USBSIM_DIR=" + (sim_dir_.empty() ? sim_.dir() : sim_dir_),
                "LOCALAPPDATA=" + local_.path()};
    }
    program_result scan(std::vector<std::string> args) {
        args.insert(args.begin(), qarn_scan());
        return run_program(args, env());
    }
    // The sheets the simulated t72 has fed.
    std::string fed() {
        const std::string status = sim_.command("send t72 status");
        const size_t at = status.find("fed=");
        return at == std::string::npos ? status : status.substr(at, status.find(' ', at) - at);
    }
    // qarn-scan writing into a file system of its own, mounted on `folder` in a private mount
    // namespace (`mount_options` of a tmpfs), so that nothing of it stays. What the folder
    // held when the scan ended goes to `listing`, its first page to `first_page`.
    program_result scan_into_mount(const std::string& mount_options, const std::string& folder,
                                   const std::string& listing, const std::string& first_page) {
        // Root makes the namespace as it is; another user maps itself to root in one.
        std::vector<std::string> args = {kUnshare, "-m"};
        if (geteuid() != 0) args.push_back("-r");
        const std::string script =
            "mount -t tmpfs -o \"$1\" qarn-scan-test \"$0\" || exit 97\n"
            "shift\n"
            "\"$@\"; status=$?\n"
            "ls -A \"$0\" > \"$0.listing\" 2>&1\n"
            "cp \"$0/page-001.pnm\" \"$0.page\" 2>/dev/null\n"
            "exit $status\n";
        // The listing and the page are written beside the mount point, outside the mount.
        args.insert(args.end(), {"/bin/sh", "-c", script, folder, mount_options, qarn_scan(),
                                 "--duplex", "1", "--output", folder});
        program_result r = run_program(args, env());
        if (r.err.rfind("unshare:", 0) == 0) r.exit_code = kNoNamespace;
        std::rename((folder + ".listing").c_str(), listing.c_str());
        std::rename((folder + ".page").c_str(), first_page.c_str());
        return r;
    }

    simulator sim_;
    std::string sim_dir_;  // another simulator's folder in place of sim_'s
    temp_folder local_, files_;
};

TEST_F(QarnScan, ScansEveryPageAndListsWhatItWrote) {
    plug("sheets=2");
    program_result r = scan({"--duplex", "1", "--output", files_.path()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> pages = {"page-001.pnm", "page-002.pnm", "page-003.pnm",
                                            "page-004.pnm"};
    EXPECT_EQ(names_in(files_.path()), pages);
    std::vector<std::string> listed;
    for (const std::string& p : pages) listed.push_back(files_.file(p));
    EXPECT_EQ(lines_of(r.out), listed);
    struct stat st {};
    ASSERT_EQ(stat(files_.file("page-001.pnm").c_str(), &st), 0);
    EXPECT_EQ(
        st.st_mode & 0777, 0666 & ~[] {
            const mode_t mask = umask(0);
            umask(mask);
            return mask;
        }());
}

// A jam ends the scan with the device's reason and a status that is not success; the pages
// before it stay whole.
TEST_F(QarnScan, AJamIsAFailureThatKeepsThePagesBeforeIt) {
    plug("sheets=5,jam=2");
    program_result r = scan({"--duplex", "1", "--output", files_.path()});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("jam"), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.out),
              std::vector<std::string>({files_.file("page-001.pnm"), files_.file("page-002.pnm")}));
    EXPECT_EQ(names_in(files_.path()), std::vector<std::string>({"page-001.pnm", "page-002.pnm"}));
    program_result id = run_program({kIdentify, files_.file("page-002.pnm")}, {});
    EXPECT_EQ(id.exit_code, 0) << id.err;
}

// A folder it cannot write into is found before any sheet moves.
TEST_F(QarnScan, AMissingFolderFailsBeforeAnySheetMoves) {
    plug("sheets=2");
    program_result r = scan({"--duplex", "1", "--output", files_.file("missing")});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fed(), "fed=0");
}

TEST_F(QarnScan, AReadOnlyFolderFailsBeforeAnySheetMoves) {
    plug("sheets=2");
    const std::string folder = files_.file("scans");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    program_result r =
        scan_into_mount("ro,size=1m", folder, files_.file("listing"), files_.file("first.pnm"));
    if (r.exit_code == kNoNamespace) GTEST_SKIP() << "no private mount namespace: " << r.err;
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("Read-only file system"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(files_.file("listing")), "");
    EXPECT_EQ(fed(), "fed=0");
}

// A full disk in the middle of page 2 (a 15 MB file system, a page of about 11.6 MB): the
// reason, the status of a failed write, page 1 whole and nothing of page 2.
TEST_F(QarnScan, AFullDiskFailsTheScanAndLeavesNoCutPage) {
    plug("sheets=3");
    const std::string folder = files_.file("scans");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    program_result r =
        scan_into_mount("size=15m", folder, files_.file("listing"), files_.file("first.pnm"));
    if (r.exit_code == kNoNamespace) GTEST_SKIP() << "no private mount namespace: " << r.err;
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("page-002.pnm"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>({folder + "/page-001.pnm"}));
    EXPECT_EQ(read_file(files_.file("listing")), "page-001.pnm\n");
    program_result id = run_program({kIdentify, files_.file("first.pnm")}, {});
    EXPECT_EQ(id.exit_code, 0) << id.err;
}

// A disk that fills after three pages (a 40 MB file system, pages of about 11.6 MB) in the
// middle of a ten-sheet feed, on every family: the feeder stops there, before it ran empty, and
// the message names the pages written and the sheet to feed again from.
TEST_F(QarnScan, AFailedWriteStopsTheFeederAndSaysFromWhichSheetToFeedAgain) {
    for (const char* model : {"t72", "t74", "t81", "t86"}) {
        SCOPED_TRACE(model);
        simulator sim;
        ASSERT_TRUE(sim.start_devices({std::string(model) + ":" + model + ",sheets=10"}));
        sim_dir_ = sim.dir();
        const std::string folder = files_.file(std::string("scans-") + model);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        program_result r =
            scan_into_mount("size=40m", folder, files_.file("listing"), files_.file("first.pnm"));
        if (r.exit_code == kNoNamespace) GTEST_SKIP() << "no private mount namespace: " << r.err;
        EXPECT_EQ(r.exit_code, 3) << r.err;
        const int written = int(lines_of(r.out).size());
        ASSERT_GE(written, 1) << r.err;
        EXPECT_EQ(lines_of(read_file(files_.file("listing"))).size(), size_t(written));
        const std::string failed = folder + "/page-" + std::string(written < 9 ? "00" : "0") +
                                   std::to_string(written + 1) + ".pnm";
        EXPECT_NE(r.err.find("writing " + failed + " failed: No space left on device"),
                  std::string::npos)
            << r.err;
        const std::string kept = "pages 1 to " + std::to_string(written) + " are written";
        EXPECT_NE(r.err.find(kept), std::string::npos) << r.err;
        // Both sides of each sheet: the failed page's sheet is the first to feed again.
        const std::string again =
            "feed the sheets again from sheet " + std::to_string(written / 2 + 1) + " on";
        EXPECT_NE(r.err.find(again), std::string::npos) << r.err;
        const std::string status = sim.command(std::string("send ") + model + " status");
        const size_t at = status.find("loaded=");
        ASSERT_NE(at, std::string::npos) << status;
        EXPECT_GT(std::atoi(status.c_str() + at + 7), 0) << "the feeder ran empty: " << status;
    }
}

// What it cannot run, or a value the device does not offer, is refused with the reason (the
// allowed range for a number) before any sheet moves.
TEST_F(QarnScan, RefusesBadArgumentsBeforeAnySheetMoves) {
    plug("sheets=2");
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--resolution", "abc"}, "not 'abc'"},
        {{"--resolution", "300dpi"}, "not '300dpi'"},
        {{"--resolution", "-5"}, "100..600"},
        {{"--resolution", "0"}, "100..600"},
        {{"--resolution", "12345"}, "100..600"},
        {{"--duplex", "yes"}, "0 or 1"},
        {{"--mode", "Sepia"}, "Color|Gray|Lineart"},
        {{"--resolution"}, "--resolution"},
        {{"--colour"}, "--colour"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--output", files_.path()});
        program_result r = scan(args);
        EXPECT_EQ(r.exit_code, 2) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(fed(), "fed=0");
    EXPECT_TRUE(names_in(files_.path()).empty());
    program_result help = scan({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("usage: qarn-scan", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

// scripts/run.sh run twice into one folder, the second time with fewer sheets: each run lists
// and counts the pages it wrote, not those an earlier run left. The script runs from a copy of
// the scripts folder whose installing and building steps do nothing, over this build.
TEST_F(QarnScan, RunScriptListsOnlyThePagesOfItsOwnScan) {
    const char* source = std::getenv("QARN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    temp_folder root;
    ASSERT_EQ(mkdir(root.file("scripts").c_str(), 0755), 0);
    std::ofstream(root.file("scripts/run.sh"))
        << read_file(std::string(source) + "/scripts/run.sh");
    for (const char* step : {"install-deps.sh", "build.sh"})
        std::ofstream(root.file(std::string("scripts/") + step)) << "#!/bin/sh\nexit 0\n";
    for (const char* script : {"run.sh", "install-deps.sh", "build.sh"})
        ASSERT_EQ(chmod(root.file(std::string("scripts/") + script).c_str(), 0755), 0);
    ASSERT_EQ(symlink(qarn::sane::test::binary_dir().c_str(), root.file("build").c_str()), 0);
    const std::string out = files_.file("scans");
    auto run = [&](const char* sheets) {
        return run_program({"/bin/bash", root.file("scripts/run.sh"), out, sheets},
                           {"LOCALAPPDATA=" + local_.path()});
    };
    program_result first = run("3");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.out.find("6 page(s)"), std::string::npos) << first.out;
    program_result second = run("1");
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(second.out.find("2 page(s)"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("page-002.pnm"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("page-003.pnm"), std::string::npos) << second.out;
}

}  // namespace
