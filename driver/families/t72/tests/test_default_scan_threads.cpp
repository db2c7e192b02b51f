// What a user gets who changes nothing: a simulated t72 with A4 sheets, scanned through the
// driver's exports at the schema's defaults, gives A4 pages at the chosen resolution.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "support/t72_sim.h"

using namespace qarn;
using namespace qarn::test;

namespace {

const char* const kName = "Tervana Scanner T7200";

TEST(T72DefaultScan, AnA4SheetAtTheDefaultsGivesA4PagesAtTheChosenResolution) {
    clock_mode clock(test_clock::skipping);
    const char* root = getenv("LOCALAPPDATA");
    ASSERT_NE(root, nullptr);
    const std::string dir = std::string(root) + "/usb-default-scan";
    ::mkdir(dir.c_str(), 0700);
    setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
    qarn::usbsim::server server(dir);
    qarn::usbsim::t72_options o;  // the simulator's defaults: A4 sheets, the native 200 dpi
    o.sheets = 1;
    auto device = std::make_shared<qarn::usbsim::t72_device>("t72d", o);
    ASSERT_EQ(server.plug(device), 0);

    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    ASSERT_TRUE(wait_listed(kName));
    scanner_handle h = nullptr;
    ASSERT_EQ(lumo_scanner_open(&h, kName, false, nullptr, nullptr, nullptr, nullptr), 0);

    // A4 is 210 x 297 mm: 1654 x 2339 pixels at 200 dpi, 2480 x 3508 at 300 dpi. The crop may
    // take a pixel or two.
    const struct {
        int dpi;  // 0: the default
        int width, lines;
    } cases[] = {{0, 1654, 2339}, {300, 2480, 3508}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        if (c.dpi) {
            int value = c.dpi;
            unsigned length = sizeof value;
            const int r = lumo_scanner_set_parameter(h, "resolution", &value, &length);
            EXPECT_TRUE(r == 0 || r == SCANNER_ERR_RELOAD_OPT_PARAM ||
                        r == SCANNER_ERR_RELOAD_IMAGE_PARAM)
                << r;
        }
        device->load_sheets(1);
        EXPECT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
        int end = 0;
        const auto images = read_all_images(h, end);
        ASSERT_EQ(images.size(), 2u);  // duplex by default: front and back
        for (const auto& image : images) {
            const scanner_image_record& r = image.record;
            EXPECT_LE(std::abs(int(r.pixels_per_line) - c.width), 2) << r.pixels_per_line;
            EXPECT_LE(std::abs(int(r.lines) - c.lines), 2) << r.lines;
            EXPECT_EQ(r.format, 1u);  // colour by default
            EXPECT_EQ((r.flags >> 4) & 0xFFF, uint32_t(c.dpi ? c.dpi : 200));
        }
        EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
    }

    EXPECT_EQ(lumo_scanner_close(h, true), 0);
    lumo_scanner_uninitialize();
}

}  // namespace
