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

namespace {

const char* const kName = "Tervana Scanner T7200";

bool wait_listed(const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        unsigned count = 0;
        lumo_scanner_enum(nullptr, &count, false);
        std::vector<scanner_enum_record> records(count + 1);
        unsigned room = unsigned(records.size());
        if (lumo_scanner_enum(records.data(), &room, false) == 0)
            for (unsigned k = 0; k < room; ++k)
                if (name == records[k].name) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The records of every finished image of the scan; `end` gets the read's final answer.
std::vector<scanner_image_record> scan_records(scanner_handle h, int& end) {
    std::vector<scanner_image_record> records;
    EXPECT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
    for (;;) {
        scanner_image_record record{};
        lumo_scanner_get_img_info(h, &record, sizeof record);
        unsigned size = 0;
        const int r = lumo_scanner_read_img_data(h, nullptr, &size);
        if (r != SCANNER_ERR_INSUFFICIENT_MEMORY) {
            end = r;
            return records;
        }
        std::vector<uint8_t> bytes(size);
        unsigned got = size;
        EXPECT_EQ(lumo_scanner_read_img_data(h, bytes.data(), &got), 0);
        uint8_t spare[8];
        unsigned extra = sizeof spare;
        lumo_scanner_read_img_data(h, spare, &extra);
        records.push_back(record);
    }
}

TEST(T72DefaultScan, AnA4SheetAtTheDefaultsGivesA4PagesAtTheChosenResolution) {
    clock_mode clock(test_clock::skipping);
    const char* root = getenv("LOCALAPPDATA");
    ASSERT_NE(root, nullptr);
    const std::string dir = std::string(root) + "/usb-default-scan";
    ::mkdir(dir.c_str(), 0700);
    setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
    usbsim::server server(dir);
    usbsim::t72_options o;  // the simulator's defaults: A4 sheets, the native 200 dpi
    o.sheets = 1;
    auto device = std::make_shared<usbsim::t72_device>("t72d", o);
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
        int end = 0;
        const auto records = scan_records(h, end);
        ASSERT_EQ(records.size(), 2u);  // duplex by default: front and back
        for (const auto& r : records) {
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
