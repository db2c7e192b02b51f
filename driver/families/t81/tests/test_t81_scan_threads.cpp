// Scans through the driver's exports against the simulated t81: each sheet comes as one image of
// both sides and the finished images are the generated sides in order; collected conditions end
// the scan once the device reports stopped, a user stop alone ends it as cancelled, and a device
// that falls silent ends it as a time-out on the test clock.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "families/t81/lumo_scanner_t81.h"
#include "test_support/scanned_images.h"
#include "test_support/test_clock.h"
#include "usbsim/server.h"
#include "usbsim/t81_device.h"

using namespace qarn;
using namespace qarn::test;

namespace {

const char* const kName = "Tervana Scanner T8100";

// A simulated t81 holding A6 sheets, served while the test runs, opened through the exports
// with the settings a user makes: A6 at 200 dpi, duplex colour, the sheet as scanned.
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
    static bool accepted(int r) {
        return r == 0 || r == SCANNER_ERR_RELOAD_OPT_PARAM || r == SCANNER_ERR_RELOAD_IMAGE_PARAM;
    }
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
    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }

    std::unique_ptr<qarn::usbsim::server> server_;
    std::shared_ptr<qarn::usbsim::t81_device> device_;
    scanner_handle h_ = nullptr;
    bool initialized_ = false;
};

TEST_F(T81Scan, ThreeDuplexSheetsGiveSixImagesThatAreTheGeneratedSides) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 3;
    open(o);
    EXPECT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    const auto images = read_all_images(h_, end);
    ASSERT_EQ(images.size(), 6u);
    for (size_t i = 0; i < images.size(); ++i) {
        const int sheet = int(i / 2) + 1, side = int(i % 2);
        const cv::Mat expected = device_->side_image(sheet, side);
        cv::Mat got = images[i].mat();
        ASSERT_EQ(got.size(), expected.size()) << "image " << i;
        ASSERT_EQ(got.channels(), 3) << "image " << i;
        cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
        EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
        EXPECT_GT(registered_difference(got, device_->side_image(sheet, 1 - side)), 6.0)
            << "image " << i;
    }
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);         // a clean end
    EXPECT_EQ(device_->pops(), 3);               // one image per sheet
    EXPECT_EQ(device_->start_count(), 0xFFFFu);  // every sheet of the feeder
}

TEST_F(T81Scan, ACollectedConditionIsTheResultOnceTheDeviceStops) {
    clock_mode clock(test_clock::skipping);
    const struct {
        qarn::usbsim::t81_condition kind;
        uint32_t end;
    } cases[] = {
        {qarn::usbsim::t81_condition::jam, SCANNER_ERR_DEVICE_PAPER_JAMMED},
        {qarn::usbsim::t81_condition::no_paper, SCANNER_ERR_DEVICE_NO_PAPER},
        {qarn::usbsim::t81_condition::double_feed, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {qarn::usbsim::t81_condition::hole, SCANNER_ERR_DEVICE_MAYBE_IS_HOLE},
    };
    qarn::usbsim::t81_options o;
    o.sheets = 0;
    open(o);
    for (const auto& c : cases) {
        SCOPED_TRACE(qarn::usbsim::t81_condition_name(c.kind));
        device_->load_sheets(3);
        device_->set_condition(device_->sheets_fed() + 2, c.kind);
        int end = 0;
        scan(end);
        EXPECT_EQ(uint32_t(end), c.end);
    }
}

TEST_F(T81Scan, ADoubleFeedStaysTheResultAfterAUserStop) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 2;
    o.conditions[1] = qarn::usbsim::t81_condition::double_feed;
    open(o);
    std::thread stopper([&] {
        eventually([&] { return device_->pops() >= 1; });
        lumo_scanner_stop(h_);
    });
    int end = 0;
    scan(end);
    stopper.join();
    EXPECT_EQ(uint32_t(end), SCANNER_ERR_DEVICE_DOUBLE_FEEDING);
}

TEST_F(T81Scan, AUserStopWithNothingCollectedEndsAsCancelled) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 3;
    o.conditions[1] = qarn::usbsim::t81_condition::silent;
    open(o);
    auto polls = [&] {
        const auto c = device_->commands();
        return std::count(c.begin(), c.end(), 1u);
    };
    std::thread stopper([&] {
        eventually([&] { return polls() >= 5; });
        lumo_scanner_stop(h_);
    });
    int end = 0;
    const auto images = scan(end);
    stopper.join();
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(uint32_t(end), SCANNER_ERR_USER_CANCELED);
}

TEST_F(T81Scan, ADeviceThatFallsSilentEndsTheScanAsATimeOut) {
    qarn::usbsim::t81_options o;
    o.sheets = 3;
    o.conditions[1] = qarn::usbsim::t81_condition::silent;
    {
        clock_mode clock(test_clock::skipping);
        open(o);
    }
    clock_mode clock(test_clock::racing);  // 30 s pass in 30 ms
    int end = 0;
    const auto images = scan(end);
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(uint32_t(end), SCANNER_ERR_TIMEOUT);
}

TEST_F(T81Scan, AnImageThatNeverComesEndsTheScanAsATimeOut) {
    // The piece is asked for again a bounded number of times, then the scan stops: the device
    // lock is not held for ever.
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 2;
    o.conditions[1] = qarn::usbsim::t81_condition::stuck;
    open(o);
    int end = 0;
    const auto images = scan(end);
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(uint32_t(end), SCANNER_ERR_TIMEOUT);
    EXPECT_GE(device_->stops(), 1);  // the failed image stops the scan
}

TEST_F(T81Scan, WhatAPreviousSessionLeftOnThePipeIsDrainedAtOpen) {
    // The bytes waiting on bulk-IN and the 14-byte answer of the drain's own serial request are
    // read and thrown away: the first reply after the open is the device's real answer.
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 1;
    o.leftover = 1000;
    open(o);
    EXPECT_EQ(device_->pending_bulk_in(0x81), 0u);
    EXPECT_EQ(static_cast<lumo_scanner_t81*>(static_cast<lumo_scanner*>(h_))->drained_bytes(),
              1000u);
    int end = 0;
    EXPECT_EQ(scan(end).size(), 2u);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
}

TEST_F(T81Scan, AFirmwareVersionWithoutADateCodeStillOpens) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 1;
    o.family = "T81";
    o.date_code.clear();
    open(o);
    auto* s = static_cast<lumo_scanner_t81*>(static_cast<lumo_scanner*>(h_));
    EXPECT_FALSE(s->features().known);
    EXPECT_FALSE(s->features().dpi_600);
}

TEST_F(T81Scan, DeviceCodeAndValueAnswerTheTransfersFailure) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    open(o);
    auto* s = static_cast<lumo_scanner_t81*>(static_cast<lumo_scanner*>(h_));
    std::string code;
    EXPECT_EQ(s->set_device_code("77"), 0u);
    EXPECT_EQ(s->get_device_code(code), 0u);
    EXPECT_EQ(code, "77");
    int value = 5;
    unsigned length = sizeof value;
    EXPECT_EQ(s->set_device_value_39(&value, &length), 0u);

    qarn::usbsim::fault f;
    f.kind = qarn::usbsim::fault_kind::error;
    f.endpoint = 0x02;
    f.error = qarn::usbsim::error_pipe;
    device_->inject(f);
    EXPECT_NE(s->get_device_code(code), 0u);
    EXPECT_EQ(code, "0");
    device_->inject(f);
    EXPECT_NE(s->set_device_value_39(&value, &length), 0u);
}

}  // namespace
