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
#include "support/t81_scan.h"
#include "test_support/scanned_images.h"
#include "test_support/test_clock.h"
#include "usbsim/server.h"
#include "usbsim/t81_device.h"

using namespace qarn;
using namespace qarn::test;

namespace {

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

TEST_F(T81Scan, ADirtyLensIsTheResultWhetherTheScanGoesOnOrStops) {
    clock_mode clock(test_clock::skipping);
    const struct {
        qarn::usbsim::t81_condition kind;
        size_t images;  // of three sheets, the dirty lens seen at the second
    } cases[] = {
        {qarn::usbsim::t81_condition::lens_dirty, 6},       // 204: the scan goes on
        {qarn::usbsim::t81_condition::lens_dirty_stop, 2},  // 205: it ends there
    };
    qarn::usbsim::t81_options o;
    o.sheets = 0;
    open(o);
    EXPECT_TRUE(accepted(set_bool("is-lens-dirty", true)));
    for (const auto& c : cases) {
        SCOPED_TRACE(qarn::usbsim::t81_condition_name(c.kind));
        device_->load_sheets(3);
        device_->set_condition(device_->sheets_fed() + 2, c.kind);
        int end = 0;
        EXPECT_EQ(scan(end).size(), c.images);
        EXPECT_EQ(uint32_t(end), uint32_t(SCANNER_ERR_DEVICE_LENS_DIRTY));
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

// The settings word of a start carries that start's quality choice: the first scan of a session
// at 300 dpi "Quality first" asks the board for 300 dpi, and a switch within the session is sent
// with the very next start.
TEST_F(T81Scan, EveryStartSendsTheQualityChoiceOfThatScan) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 1;
    open(o);
    ASSERT_TRUE(accepted(set_int("resolution", 300)));
    const struct {
        const char* quality;
        uint32_t dpi_code;  // 1 = 200, 2 = 300
    } steps[] = {{"Quality first", 2}, {"Speed first", 1}, {"Quality first", 2}};
    for (const auto& step : steps) {
        ASSERT_TRUE(accepted(set_text("image-quality", step.quality))) << step.quality;
        device_->load_sheets(1);
        int end = 0;
        EXPECT_EQ(scan(end).size(), 2u) << step.quality;
        EXPECT_EQ(t81_3288::get(device_->config_word(), t81_3288::dpi), step.dpi_code)
            << step.quality;
    }
}

// A board busy past the driver's 2-second read: the reads after sheet 2's announcement, or after
// its image was asked for, give up taking nothing, once (the answer is waited for) or as often
// as the driver reads (it gives up; the answer then waits on the pipe and is dropped before the
// next block). Read as the next answer, it shifted every exchange after it: wrong states (a
// cover open), images that did not decode, sheets fed and never delivered. The sheets that come
// are the fed ones, whole and in order, in that scan and the next; a sheet that was lost ends
// its scan with an error.
TEST_F(T81Scan, ALateAnswerCostsAtMostItsSheetAndShiftsNothing) {
    clock_mode clock(test_clock::skipping);
    const struct {
        const char* name;
        bool image;
        unsigned reads;
        bool lost;  // sheet 2 is lost, and the scan ends with an error
    } cases[] = {
        {"status answer late", false, 1, false},
        {"image piece late", true, 1, false},
        {"status answer after the read gave up", false, 4, false},
        // The image stays on the board: it is asked for again once the board answers.
        {"image piece after the read gave up", true, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qarn::usbsim::t81_options o;
        o.sheets = 3;
        (c.image ? o.late.image_sheet : o.late.status_sheet) = 2;
        o.late.reads = c.reads;
        open(o);
        std::vector<int> sheets;  // of each image, by its content
        auto record = [&](const std::vector<finished_image>& images) {
            for (size_t i = 0; i < images.size(); ++i) {
                cv::Mat got = images[i].mat();
                cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
                int sheet = 0;
                for (int n = 1; n <= 5 && !sheet; ++n)
                    if (got.size() == device_->side_image(n, int(i % 2)).size() &&
                        registered_difference(got, device_->side_image(n, int(i % 2))) < 3.0)
                        sheet = n;
                sheets.push_back(sheet);
            }
        };
        int end = 0;
        record(scan(end));
        if (c.lost) {
            EXPECT_NE(end, SCANNER_ERR_NO_DATA);
            EXPECT_NE(uint32_t(end), uint32_t(SCANNER_ERR_DEVICE_COVER_OPENNED));
        } else {
            EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
        }
        // The next scan of the session, two sheets in the feeder: after a loss the one left
        // (sheet 3) and a new one.
        device_->load_sheets(2);
        record(scan(end));
        EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
        const std::vector<int> expected = c.lost ? std::vector<int>{1, 1, 3, 3, 4, 4}
                                                 : std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
        EXPECT_EQ(sheets, expected);
        TearDown();
        h_ = nullptr;
        initialized_ = false;
    }
}

// A block that reached the board although its write reported a time-out (on a busy machine):
// the board's answer waited on the pipe, the next block read it as its own, and every exchange
// after it was one behind, so that every later start failed. The start that saw the failure
// fails; the next one scans every sheet in order.
TEST_F(T81Scan, AnAnswerToABlockWhoseWriteTimedOutIsDroppedBeforeTheNextBlock) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t81_options o;
    o.sheets = 2;
    open(o);
    qarn::usbsim::fault f;
    f.kind = qarn::usbsim::fault_kind::partial_transfer;  // the block moves, then a time-out
    f.endpoint = 0x02;
    f.length = 12;
    device_->inject(f);
    int end = 0;
    EXPECT_TRUE(scan(end).empty());
    EXPECT_NE(end, 0);
    const auto images = scan(end);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
    ASSERT_EQ(images.size(), 4u);
    for (size_t i = 0; i < images.size(); ++i) {
        cv::Mat got = images[i].mat();
        cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
        EXPECT_LT(registered_difference(got, device_->side_image(int(i / 2) + 1, int(i % 2))), 3.0)
            << "image " << i;
    }
}

}  // namespace
