// Which listed devices answer a requested device id, the enumeration that asks again with room
// for every device, and the choice among several matching devices by serial number and the
// settings library's choose_scanner.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QarnSaneXY.h"
#include "invoker/access_folders.h"
#include "invoker/device_match.h"
#include "invoker/ui_binding.h"
#include "support/fake_driver.h"
#include "support/fake_ui/fake_twain_ui.h"
#include "support/layer_test_env.h"

using namespace qarn::sane;

namespace {

constexpr std::uint32_t id(std::uint16_t vid, std::uint16_t pid) {
    return std::uint32_t(vid) << 16 | pid;
}

void write_debug_cfg(const std::string& text) {
    test::write_text_file(access_debug_cfg_path(), text);
}

class DeviceMatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::use_temp_local_app_data();
        fake::install();
        SANE_Int version = 0;
        ASSERT_EQ(sane_qarnsane_init(&version, nullptr), SANE_STATUS_GOOD);
    }
    static void TearDownTestSuite() {
        sane_qarnsane_exit();
        fake::uninstall();
    }
    void SetUp() override {
        fake::install();
        std::remove(access_debug_cfg_path().c_str());
    }
    void TearDown() override { unbind_ui_library(); }

    static void list(std::vector<fake::listed_device> devices) {
        fake::state().devices = std::move(devices);
    }
};

TEST_F(DeviceMatch, TableOfRecordsAndRequests) {
    const struct {
        std::uint16_t vid, pid;
        std::uint32_t request;
        bool matches;
    } cases[] = {
        // Our vendor: the same ids, or a product id of the requested model code from any vendor.
        {0x3f99, 0x7201, id(0x3f99, 0x7201), true},
        {0x3f99, 0x7201, id(0x1234, 0x7201), false},
        {0x3f99, 0x7201, id(0x3f99, 0x7202), false},
        {0x3f99, 0x7201, id(0x3f99, 0x7200), true},
        {0x3f99, 0x7203, id(0x0000, 0x7200), true},
        {0x3f99, 0x7204, id(0x3f99, 0x7200), false},
        {0x3f99, 0x7401, id(0x3f99, 0x7400), true},
        {0x3f99, 0x7410, id(0x3f99, 0x7400), false},
        {0x3f99, 0x8611, id(0x5555, 0x8610), true},
        {0x3f99, 0x8112, id(0x3f99, 0x8110), true},
        {0x3f99, 0x8112, id(0x3f99, 0x8100), false},
        {0x3f99, 0x7200, id(0x3f99, 0x7200), true},
        // The reseller's one product: its own ids, or our first model without a debug.cfg name.
        {0x3f9a, 0x0001, id(0x3f9a, 0x0001), true},
        {0x3f9a, 0x0001, id(0x3f99, 0x7400), true},
        {0x3f9a, 0x0001, id(0x3f99, 0x7200), false},
        {0x3f9a, 0x0001, id(0x1234, 0x7400), false},
        {0x3f9a, 0x0002, id(0x3f99, 0x7400), false},
        // A vendor outside the table answers every request.
        {0x1234, 0x5678, id(0x3f99, 0x7200), true},
        {0x3072, 0x0139, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device_matches(c.vid, c.pid, c.request), c.matches)
            << std::hex << c.vid << ":" << c.pid << " for " << c.request;
}

TEST_F(DeviceMatch, DebugCfgNameChoosesTheResellersModel) {
    const struct {
        const char* cfg;
        std::uint16_t answered;
    } cases[] = {
        {"[devs_name]\nname=T72\n", 0x7200}, {"[devs_name]\nname=T81\n", 0x8100},
        {"[devs_name]\nname=T91\n", 0x9000}, {"[devs_name]\nname=T99\n", 0x7400},
        {"[devs_name]\nname=\n", 0x7400},    {"[other]\nname=T72\n", 0x7400},
    };
    for (const auto& c : cases) {
        write_debug_cfg(c.cfg);
        for (std::uint16_t pid : {0x7400, 0x7200, 0x8100, 0x9000})
            EXPECT_EQ(device_matches(0x3f9a, 0x0001, id(0x3f99, pid)), pid == c.answered)
                << c.cfg << std::hex << pid;
    }
}

TEST_F(DeviceMatch, EnumerationKeepsTheMatchingNamesInTheDriversOrder) {
    list({{0x3f99, 0x7200, "A", ""},
          {0x3f99, 0x7400, "B", ""},
          {0x3f99, 0x7201, "C", ""},
          {0x1234, 0x0001, "D", ""}});
    int status = -1;
    EXPECT_EQ(enumerate_matching_devices(id(0x3f99, 0x7200), &status),
              (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake::state().enum_capacities, (std::vector<unsigned>{20}));

    list({});
    EXPECT_TRUE(enumerate_matching_devices(id(0x3f99, 0x7200), &status).empty());
    EXPECT_EQ(status, 0);
}

TEST_F(DeviceMatch, EnumerationAsksAgainWithRoomForEveryDevice) {
    std::vector<fake::listed_device> devices;
    std::vector<std::string> expected;
    for (int i = 0; i < 25; ++i) {
        std::string name = "dev-" + std::to_string(i);
        devices.push_back({0x3f99, std::uint16_t(i % 2 ? 0x7400 : 0x7200), name, ""});
        if (i % 2 == 0) expected.push_back(name);
    }
    list(devices);
    int status = -1;
    EXPECT_EQ(enumerate_matching_devices(id(0x3f99, 0x7200), &status), expected);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake::state().enum_capacities, (std::vector<unsigned>{20, 26}));
}

TEST_F(DeviceMatch, ChoiceBySerialNumbers) {
    const struct {
        const char* what;
        const char* serial_a;
        const char* serial_b;
        std::string chosen;
    } cases[] = {
        {"no serial numbers: the first", "", "", "A"},
        {"one serial number: its device", "", "SN-B", "B"},
        {"two without the library: none", "SN-A", "SN-B", ""},
    };
    for (const auto& c : cases) {
        list({{0x3f99, 0x7200, "A", c.serial_a}, {0x3f99, 0x7200, "B", c.serial_b}});
        EXPECT_EQ(choose_device({"A", "B"}), c.chosen) << c.what;
        EXPECT_EQ(fake::state().opened, 0) << c.what << ": every device closed again";
    }
    EXPECT_EQ(choose_device({"A"}), "A");
    EXPECT_EQ(choose_device({}), "");
}

TEST_F(DeviceMatch, ChoiceAmongSeveralAsksTheLibrary) {
    bind_ui_library(QARN_FAKE_UI_DIR);
    test::fake_ui_steering fake(ui_lib().module);
    ASSERT_TRUE(fake.bound());
    list({{0x3f99, 0x7200, "A", "SN-A"}, {0x3f99, 0x7200, "X", ""}, {0x3f99, 0x7200, "B", "SN-B"}});
    const struct {
        std::int32_t answer;
        std::string chosen;
    } cases[] = {{2, "B"}, {1, "A"}, {-1, ""}, {3, ""}, {0, ""}};
    for (const auto& c : cases) {
        fake.reset();
        fake.set_choice(c.answer);
        EXPECT_EQ(choose_device({"A", "X", "B"}), c.chosen) << c.answer;
        // Only the devices with a serial number are offered, numbered from 1.
        EXPECT_EQ(fake.calls(), (std::vector<std::string>{"choose_scanner|2|1|A|SN-A|2|B|SN-B"}));
    }
}

TEST_F(DeviceMatch, ChosenNameIsTheWholeNameBeyondTheRecordsRoom) {
    bind_ui_library(QARN_FAKE_UI_DIR);
    test::fake_ui_steering fake(ui_lib().module);
    const std::string stem(70, 'n');
    list({{0x3f99, 0x7200, stem + "-1", "SN-1"}, {0x3f99, 0x7200, stem + "-2", "SN-2"}});
    fake.reset();
    fake.set_choice(2);
    EXPECT_EQ(choose_device({stem + "-1", stem + "-2"}), stem + "-2");
    // The record holds the first 63 bytes of the name.
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{"choose_scanner|2|1|" + stem.substr(0, 63) +
                                                      "|SN-1|2|" + stem.substr(0, 63) + "|SN-2"}));
}

}  // namespace
