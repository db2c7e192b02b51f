// A t72 scan through the driver's exports: the manager lists the simulated t72 by its table
// name, opens it through the family factory, and the caller reads the finished images.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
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

std::vector<scanner_image_record> read_images(scanner_handle h, int& end) {
    std::vector<scanner_image_record> images;
    for (;;) {
        scanner_image_record record{};
        lumo_scanner_get_img_info(h, &record, sizeof record);
        unsigned size = 0;
        const int r = lumo_scanner_read_img_data(h, nullptr, &size);
        if (r != SCANNER_ERR_INSUFFICIENT_MEMORY) {
            end = r;
            return images;
        }
        std::vector<uint8_t> bytes(size);
        unsigned got = size;
        EXPECT_EQ(lumo_scanner_read_img_data(h, bytes.data(), &got), 0);
        EXPECT_EQ(got, record.bytes);
        uint8_t spare[8];
        unsigned extra = sizeof spare;
        lumo_scanner_read_img_data(h, spare, &extra);
        images.push_back(record);
    }
}

TEST(T72Exports, TheManagerOpensAT72AndItsScansEndWithTheirStatus) {
    clock_scope clock(std::make_shared<skipping_clock>());
    const char* root = getenv("LOCALAPPDATA");
    ASSERT_NE(root, nullptr);
    const std::string dir = std::string(root) + "/usb-exports";
    ::mkdir(dir.c_str(), 0700);
    setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
    usbsim::server server(dir);
    usbsim::t72_options o;
    o.sheets = 3;
    o.dpi = 200;
    o.width = 826;  // A6
    o.height = 1165;
    auto device = std::make_shared<usbsim::t72_device>("t72e", o);
    ASSERT_EQ(server.plug(device), 0);

    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    ASSERT_TRUE(wait_listed(kName));
    scanner_handle h = nullptr;
    ASSERT_EQ(lumo_scanner_open(&h, kName, false, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(h, nullptr);

    // The scanner's default settings: one side of each sheet.
    EXPECT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
    int end = 0;
    auto images = read_images(h, end);
    EXPECT_EQ(images.size(), 3u);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
    EXPECT_EQ(device->pops(), 3);

    // A jam at the second sheet of the next stack.
    device->load_sheets(3);
    device->set_condition(device->sheets_fed() + 2, usbsim::t72_condition::jam);
    EXPECT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
    images = read_images(h, end);
    EXPECT_EQ(images.size(), 1u);
    EXPECT_EQ(end, SCANNER_ERR_DEVICE_PAPER_JAMMED);

    EXPECT_EQ(lumo_scanner_close(h, true), 0);
    lumo_scanner_uninitialize();
}

}  // namespace
