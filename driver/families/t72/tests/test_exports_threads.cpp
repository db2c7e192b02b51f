// A t72 scan through the driver's exports: the manager lists the simulated t72 by its table
// name, opens it through the family factory, the caller sets the options and reads the
// finished images, front and back of each sheet in order.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "support/t72_sim.h"

using namespace qarn;
using namespace qarn::test;

namespace {

const char* const kName = "Tervana Scanner T7200";

TEST(T72Exports, TheManagerOpensAT72AndItsScansEndWithTheirStatus) {
    clock_mode clock(test_clock::skipping);
    const char* root = getenv("LOCALAPPDATA");
    ASSERT_NE(root, nullptr);
    const std::string dir = std::string(root) + "/usb-exports";
    ::mkdir(dir.c_str(), 0700);
    setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
    qarn::usbsim::server server(dir);
    qarn::usbsim::t72_options o;
    o.sheets = 3;
    o.dpi = 200;
    o.width = 826;  // A6
    o.height = 1165;
    auto device = std::make_shared<qarn::usbsim::t72_device>("t72e", o);
    ASSERT_EQ(server.plug(device), 0);

    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    ASSERT_TRUE(wait_listed(kName));
    scanner_handle h = nullptr;
    ASSERT_EQ(lumo_scanner_open(&h, kName, false, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(h, nullptr);

    // The settings a user makes: A6 at the device's resolution, duplex colour (the schema's
    // defaults), the sheet as scanned.
    // A value taken may ask the caller to reload the options or the image parameters.
    auto accepted = [](int r) {
        return r == 0 || r == SCANNER_ERR_RELOAD_OPT_PARAM || r == SCANNER_ERR_RELOAD_IMAGE_PARAM;
    };
    auto set_text = [&](const char* name, const char* value) {
        std::string v = value;
        std::vector<char> buffer(v.begin(), v.end());
        buffer.resize(256, 0);
        unsigned length = unsigned(buffer.size());
        return lumo_scanner_set_parameter(h, name, buffer.data(), &length);
    };
    auto set_bool = [&](const char* name, bool value) {
        unsigned length = sizeof value;
        return lumo_scanner_set_parameter(h, name, &value, &length);
    };
    auto set_int = [&](const char* name, int value) {
        unsigned length = sizeof value;
        return lumo_scanner_set_parameter(h, name, &value, &length);
    };
    EXPECT_TRUE(accepted(set_text("paper", "A6")));
    EXPECT_TRUE(accepted(set_text("page", "双面")));
    EXPECT_TRUE(accepted(set_text("mode", "24位彩色")));
    EXPECT_TRUE(accepted(set_int("resolution", 200)));
    EXPECT_TRUE(accepted(set_bool("is-anti-skew", false)));
    EXPECT_TRUE(accepted(set_bool("is-erase-black-frame", false)));
    EXPECT_TRUE(accepted(set_int("brightness", 128)));

    EXPECT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
    int end = 0;
    auto images = read_all_images(h, end);
    ASSERT_EQ(images.size(), 6u);
    for (size_t i = 0; i < images.size(); ++i) {
        const cv::Mat expected = qarn::usbsim::t72_side_image(o, int(i / 2) + 1, int(i % 2));
        cv::Mat got = images[i].mat();
        ASSERT_EQ(got.size(), expected.size()) << "image " << i;
        ASSERT_EQ(got.channels(), 3) << "image " << i;
        cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
        EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
    }
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
    EXPECT_EQ(device->pops(), 3);

    // A jam at the second sheet of the next stack.
    device->load_sheets(3);
    device->set_condition(device->sheets_fed() + 2, qarn::usbsim::t72_condition::jam);
    EXPECT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
    images = read_all_images(h, end);
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(end, SCANNER_ERR_DEVICE_PAPER_JAMMED);

    EXPECT_EQ(lumo_scanner_close(h, true), 0);
    lumo_scanner_uninitialize();
}

}  // namespace
