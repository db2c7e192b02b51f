// A simulated t81 served while a test runs and opened through the driver's exports with the
// settings a user makes: A6 at 200 dpi, duplex colour, the sheet as scanned.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "families/t81/lumo_scanner_t81.h"
#include "test_support/scanned_images.h"
#include "usbsim/server.h"
#include "usbsim/t81_device.h"

namespace qarn::test {

inline const char* const kName = "Tervana Scanner T8100";

class T81Scan : public ::testing::Test {
protected:
    void open(qarn::usbsim::t81_options o) {
        const char* root = getenv("LOCALAPPDATA");
        ASSERT_NE(root, nullptr);
        // A folder and a serial number of each test's own: the USB layer of the program
        // outlives single tests.
        static int count = 0;
        ++count;
        const std::string dir = std::string(root) + "/usb-t81-" + std::to_string(count);
        ::mkdir(dir.c_str(), 0700);
        setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
        server_ = std::make_unique<qarn::usbsim::server>(dir);
        o.layout.width = 826;  // A6 at 200 dpi
        o.layout.height = 1165;
        o.quality = 92;
        o.serial = "T81S20260000" + std::to_string(10 + count);
        device_ = std::make_shared<qarn::usbsim::t81_device>("t81", o);
        ASSERT_EQ(server_->plug(device_), 0);
        ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
        initialized_ = true;
        ASSERT_TRUE(wait_listed(kName));
        ASSERT_EQ(lumo_scanner_open(&h_, kName, false, nullptr, nullptr, nullptr, nullptr), 0);
        ASSERT_NE(h_, nullptr);
        EXPECT_TRUE(accepted(set_text("paper", "A6")));
        EXPECT_TRUE(accepted(set_text("page", "双面")));
        EXPECT_TRUE(accepted(set_text("mode", "24位彩色")));
        EXPECT_TRUE(accepted(set_int("resolution", 200)));
        EXPECT_TRUE(accepted(set_bool("is-anti-skew", false)));
        EXPECT_TRUE(accepted(set_bool("is-erase-black-frame", false)));
        EXPECT_TRUE(accepted(set_int("brightness", 128)));
    }
    void TearDown() override {
        if (h_) {
            EXPECT_EQ(lumo_scanner_close(h_, true), 0);
        }
        if (initialized_) lumo_scanner_uninitialize();
        server_.reset();
    }
    static bool accepted(int r);
    int set_text(const char* name, const char* value) {
        std::string v = value;
        std::vector<char> buffer(v.begin(), v.end());
        buffer.resize(256, 0);
        unsigned length = unsigned(buffer.size());
        return lumo_scanner_set_parameter(h_, name, buffer.data(), &length);
    }
    int set_bool(const char* name, bool value) {
        unsigned length = sizeof value;
        return lumo_scanner_set_parameter(h_, name, &value, &length);
    }
    int set_int(const char* name, int value) {
        unsigned length = sizeof value;
        return lumo_scanner_set_parameter(h_, name, &value, &length);
    }
    // Starts a scan and reads it to its end. A scan that ended before the start returned
    // answers its end status from the start.
    std::vector<finished_image> scan(int& end) {
        const int started = lumo_scanner_start(h_, nullptr, -1);
        if (started != 0) {
            end = started;
            return {};
        }
        return read_all_images(h_, end);
    }
    // Waits (real time, bounded) until `done` holds.
    static bool eventually(const std::function<bool()>& done);
    // The family object behind the handle.
    qarn::lumo_scanner_t81* scanner() const;

    std::unique_ptr<qarn::usbsim::server> server_;
    std::shared_ptr<qarn::usbsim::t81_device> device_;
    scanner_handle h_ = nullptr;
    bool initialized_ = false;
};

}  // namespace qarn::test
