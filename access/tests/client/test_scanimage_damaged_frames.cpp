// A sheet whose image comes spoilt (the simulator's corrupt=K: bytes no decoder takes), on every
// family, under Debian's scanimage --batch and under one session of SANE's dll loader taking a
// page per start; on the t72, whose sides are decoded one after the other, also a spoilt back
// (corrupt-back=K). The scan delivers every page before the lost side whole and in order, then
// ends with an I/O error at it; never as if all went well or the feeder were empty. Sheets the
// device fed after it, unread, are named in the log.
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::lines_with;
using qarn::sane::test::logs_under;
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
    const char* settings;  // beyond the sheets
};
const family kFamilies[] = {
    {"t72", "qarnsane:Tervana Scanner T7200", ""},
    {"t74", "qarnsane:Tervana Scanner T7400", ""},
    {"t81", "qarnsane:Tervana Scanner T8100", ""},
    {"t86", "qarnsane:Tervana Scanner T8640", ",frames=jpeg"},
};

enum class front_end { batch, session };

struct param {
    family f;
    int corrupt;  // the spoilt sheet
    bool back;    // its back is spoilt, else its front (or its one image)
    front_end mode;
};

std::vector<param> all_params() {
    std::vector<param> out;
    for (front_end m : {front_end::batch, front_end::session}) {
        for (const family& f : kFamilies)
            for (int sheet : {1, 3}) out.push_back({f, sheet, false, m});
        out.push_back({kFamilies[0], 2, true, m});
    }
    return out;
}

class DamagedFrames : public ::testing::TestWithParam<param> {
protected:
    void SetUp() override {
        ASSERT_EQ(access(kScanimage, X_OK), 0) << kScanimage << " is missing";
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
    }

    std::vector<std::string> environment(const std::string& dir) const {
        return {"SANE_CONFIG_DIR=" + config_.path(),
                "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
                "QARN_USBSIM_DIR=" + dir, "LOCALAPPDATA=" + local_.path()};
    }

    std::string model(const std::string& extra) const {
        const family& f = GetParam().f;
        return std::string(f.model) + ":" + f.model + ",sheets=" + std::to_string(kSheets) +
               f.settings + extra;
    }

    // scanimage --batch into files named `prefix`-N.pnm; the pages' pixels in order.
    program_result batch(simulator& sim, const std::string& prefix,
                         std::vector<std::string>& pages) {
        std::vector<std::string> env = environment(sim.dir());
        preload_sanitizer(env);
        const program_result r = run_program({kScanimage, "-d", GetParam().f.device, "--format=pnm",
                                              "--batch=" + files_.file(prefix + "-%d.pnm")},
                                             env);
        for (int n = 1;; ++n) {
            const std::string page =
                read_file(files_.file(prefix + "-" + std::to_string(n) + ".pnm"));
            if (page.empty()) break;
            pages.push_back(pixels_of(page));
        }
        return r;
    }

    // Both sides of every sheet from an undamaged feeder, all different.
    void take_reference() {
        const family& f = GetParam().f;
        reference_.take(f.model, f.device, kSheets, config_.path(), files_, f.settings);
    }

    int index_of(const std::string& pixels) const { return reference_.index_of_pixels(pixels); }

    temp_folder config_, files_, local_;
    reference_scan reference_;
};

TEST_P(DamagedFrames, EndTheScanWithAnIoErrorAtTheLostSheet) {
    const param p = GetParam();
    ASSERT_NO_FATAL_FAILURE(take_reference());
    simulator sim;
    ASSERT_TRUE(sim.start_devices(
        {model((p.back ? ",corrupt-back=" : ",corrupt=") + std::to_string(p.corrupt))}));
    // The lost page, (sheet - 1) * 2 + side; the pages delivered before the failure.
    const int lost = 2 * (p.corrupt - 1) + (p.back ? 1 : 0);
    std::vector<int> before;
    if (p.mode == front_end::batch) {
        std::vector<std::string> pages;
        const program_result r = batch(sim, "b", pages);
        for (const std::string& page : pages) before.push_back(index_of(page));
        EXPECT_NE(r.exit_code, 0) << "a lost sheet ended as success";
        EXPECT_NE(r.err.find("Error during device I/O"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("out of documents"), std::string::npos) << r.err;
        std::vector<int> expected;
        for (int page = 0; page < lost; ++page) expected.push_back(page);
        EXPECT_EQ(before, expected) << r.err;
        // Sheets the device fed after the lost one went through unread: the log names them.
        const std::string status = sim.command(std::string("send ") + p.f.model + " status");
        const size_t at = status.find(" fed=");
        ASSERT_NE(at, std::string::npos) << status;
        if (std::atoi(status.c_str() + at + 5) > p.corrupt) {
            const std::string log = logs_under(local_.path());
            EXPECT_NE(log.find("the sheets the device fed after it are lost"), std::string::npos)
                << status << ", sheets after the lost one not named:\n"
                << lines_with(log, "thrown away");
        }
        return;
    }
    const auto starts = pages_of_one_session(p.f.device, 2 * kSheets + 2, environment(sim.dir()));
    size_t n = 0;
    for (; n < starts.size() && starts[n].first == SANE_STATUS_GOOD; ++n)
        before.push_back(index_of(starts[n].second));
    ASSERT_LT(n, starts.size()) << "the session never ended";
    // A page-at-a-time front end takes the front of each sheet. A back it cancelled unread is no
    // page it lost: the session may go on past it, to the end of the feeder.
    std::vector<int> expected;
    for (int page = 0; page < lost; page += 2) expected.push_back(page);
    if (p.back && starts[n].first == SANE_STATUS_NO_DOCS) {
        for (int page = lost + 1; page < 2 * kSheets; page += 2) expected.push_back(page);
        EXPECT_EQ(before, expected);
        return;
    }
    EXPECT_EQ(starts[n].first, SANE_STATUS_IO_ERROR);
    EXPECT_EQ(before, expected);
    // Starts after the failure scan the sheets left, fronts in order, none of the lost sheet.
    int next = 2 * p.corrupt;
    for (++n; n < starts.size() && starts[n].first == SANE_STATUS_GOOD; ++n) {
        const int page = index_of(starts[n].second);
        EXPECT_GE(page, next) << "a page doubled, out of order, or none of the sheets";
        EXPECT_EQ(page % 2, 0) << "a single page that is no front";
        next = page + 2;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, DamagedFrames, ::testing::ValuesIn(all_params()),
                         [](const ::testing::TestParamInfo<param>& info) {
                             return std::string(info.param.f.model) + "_sheet" +
                                    std::to_string(info.param.corrupt) +
                                    (info.param.back ? "_back" : "") +
                                    (info.param.mode == front_end::batch ? "_batch" : "_session");
                         });

}  // namespace
