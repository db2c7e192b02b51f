// A SANE front end that ends its process while a scan runs (exit() right after sane_start, or
// after the first bytes of the page, with no cancel, close or sane_exit): the backend's unload
// stops the scan while the driver's threads still feed sheets, and the process ends with
// status 0. Each run is a child program of its own (exit_child/sane_exit_child.cpp) on one
// family's simulated scanner holding many sheets, through SANE's dll loader and with the
// library loaded directly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::binary_dir;
using qarn::sane::test::program_result;
using qarn::sane::test::run_program;
using qarn::sane::test::simulator;
using qarn::sane::test::temp_folder;

struct family {
    const char* model;
    const char* device;  // the device's name without the backend's prefix
};
const family families[] = {{"t72", "Tervana Scanner T7200"},
                           {"t74", "Tervana Scanner T7400"},
                           {"t81", "Tervana Scanner T8100"},
                           {"t86", "Tervana Scanner T8640"}};

constexpr int runs_per_loader = 20;
constexpr int sheets = 40;

class ExitMidScan : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(config_.path().empty());
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
        std::vector<std::string> models;
        for (const family& f : families)
            models.push_back(std::string(f.model) + ":" + f.model +
                             ",sheets=" + std::to_string(sheets));
        ASSERT_TRUE(sim_.start_devices(models));
    }
    // One child per family at once, each on its own device; what went wrong, one line each.
    std::vector<std::string> one_round(const char* loader, const char* when) {
        std::vector<program_result> results(std::size(families));
        std::vector<std::thread> children;
        for (size_t i = 0; i < std::size(families); ++i) {
            // A full feeder for every run: the scan is still feeding when the child ends.
            sim_.command(std::string("send ") + families[i].model + " load " +
                         std::to_string(sheets));
            const std::string device = std::string(loader) == "dll"
                                           ? std::string("qarnsane:") + families[i].device
                                           : families[i].device;
            children.emplace_back([this, &results, i, loader, when, device] {
                results[i] = run_program(
                    {binary_dir() + "/bin/tests/access_sane_exit_child", loader, device, when},
                    {"SANE_CONFIG_DIR=" + config_.path(),
                     "LD_LIBRARY_PATH=" + binary_dir() + "/lib",
                     "QARN_SANE_LIBRARY=" + binary_dir() + "/lib/libQarnSaneXY.so",
                     "QARN_USBSIM_DIR=" + sim_.dir()});
            });
        }
        for (std::thread& t : children) t.join();
        std::vector<std::string> faults;
        for (size_t i = 0; i < results.size(); ++i)
            if (results[i].exit_code != 0)
                faults.push_back(std::string(families[i].model) + " " + loader + " " + when +
                                 ": exit " + std::to_string(results[i].exit_code) + "\n" +
                                 results[i].err);
        return faults;
    }
    void exit_many_times(const char* loader) {
        const char* moments[] = {"started", "reading"};
        for (int n = 0; n * int(std::size(families)) < runs_per_loader; ++n) {
            for (const std::string& fault : one_round(loader, moments[n % 2]))
                ADD_FAILURE() << fault;
            if (HasFailure()) return;
        }
    }
    temp_folder config_;
    simulator sim_;
};

TEST_F(ExitMidScan, ThroughSanesLoader) { exit_many_times("dll"); }

TEST_F(ExitMidScan, WithTheLibraryLoadedDirectly) { exit_many_times("direct"); }

}  // namespace
