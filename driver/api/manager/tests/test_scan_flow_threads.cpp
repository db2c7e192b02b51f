// The driver's exports over the simulator: initialisation, enumeration, open, scans with
// queued images and with images handed out as events, stop, close and uninitialisation; and
// devices that leave and come back while their scanner is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "api/manager/lumo_scanner_mgr.h"
#include "support/manager_test_support.h"

using namespace qarn;

namespace {

using namespace qarn::test;

constexpr int kWidth = 48;
constexpr int kHeight = 20;
const char* const kNameA = "Tervana Scanner T7400";
const char* const kNameB = "Tervana Scanner T8610";

class ScanFlow : public ::testing::Test {
protected:
    void SetUp() override {
        test_root();
        sim_ = std::make_unique<simulator>();
        set_scanner_factory(&make_fake_scanner);
        event_recorder::get().reset();
        made_scanners().clear();
        next_pages() = {grey_pgm(kWidth, kHeight, 30), grey_pgm(kWidth, kHeight, 31)};
    }
    void TearDown() override {
        lumo_scanner_uninitialize();
        sim_.reset();
        set_scanner_factory(nullptr);
    }

    // The listed names once `n` devices are listed (waits up to five seconds).
    std::vector<std::string> wait_listed(unsigned n) {
        std::vector<std::string> names;
        for (int i = 0; i < 500; ++i) {
            unsigned count = 0;
            lumo_scanner_enum(nullptr, &count, false);
            std::vector<scanner_enum_record> records(count + 1);
            unsigned room = unsigned(records.size());
            if (lumo_scanner_enum(records.data(), &room, false) == 0 && room == n) {
                for (unsigned k = 0; k < room; ++k) names.push_back(records[k].name);
                return names;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return names;
    }

    // Reads every queued image; the status that ended the reads in `end`.
    std::vector<std::vector<uint8_t>> read_images(scanner_handle h, int& end) {
        std::vector<std::vector<uint8_t>> images;
        for (;;) {
            scanner_image_record record{};
            lumo_scanner_get_img_info(h, &record, sizeof record);
            unsigned size = 0;
            int r = lumo_scanner_read_img_data(h, nullptr, &size);
            if (r != SCANNER_ERR_INSUFFICIENT_MEMORY) {
                end = r;
                return images;
            }
            EXPECT_EQ(size, record.bytes);
            std::vector<uint8_t> bytes(size);
            unsigned got = size;
            EXPECT_EQ(lumo_scanner_read_img_data(h, bytes.data(), &got), 0);
            uint8_t spare[8];
            unsigned extra = sizeof spare;
            lumo_scanner_read_img_data(h, spare, &extra);  // the end-of-image read
            images.push_back(bytes);
        }
    }

    // Plugs unit "a" of the T7400 model, starts the driver and waits until the unit is listed.
    void start_with_one_unit(const std::string& serial) {
        sim_->plug("a", 0x7400, serial);
        ASSERT_EQ(lumo_scanner_initialize(&event_recorder::callback, nullptr), 0);
        ASSERT_EQ(wait_listed(1).size(), 1u);
    }
    // Units "a" and "b" of the model, listed as kNameA and kNameA - 1, opened as ha and hb.
    void open_two_units(const std::string& serial_a, const std::string& serial_b,
                        scanner_handle& ha, scanner_handle& hb) {
        ASSERT_NO_FATAL_FAILURE(start_with_one_unit(serial_a));
        sim_->plug("b", 0x7400, serial_b);
        const auto names = wait_listed(2);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(names[0] == second_name() || names[1] == second_name());
        ASSERT_EQ(lumo_scanner_open(&ha, kNameA, false, nullptr, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(lumo_scanner_open(&hb, second_name().c_str(), false, nullptr, nullptr, nullptr,
                                    nullptr),
                  0);
    }
    static std::string second_name() { return std::string(kNameA) + " - 1"; }
    // Plugs a unit and returns the arrival event it raised (the `n`th arrival of the test).
    recorded_event plug_and_wait(const std::string& port, const std::string& serial, size_t n) {
        sim_->plug(port, 0x7400, serial);
        EXPECT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_ARRIVED, n));
        return event_recorder::get().events().back();
    }

    std::unique_ptr<simulator> sim_;
};

size_t index_of(const std::vector<unsigned>& codes, unsigned code) {
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return i;
    return codes.size();
}

TEST_F(ScanFlow, QueuedImagesFromInitialisationToUninitialisation) {
    sim_->plug("a", 0x7400, "SN-A");
    sim_->plug("b", 0x8610, "SN-B");
    const int threads_before = thread_count();

    ASSERT_EQ(lumo_scanner_initialize(&event_recorder::callback, nullptr), 0);
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_ARRIVED, 2));

    unsigned count = 0;
    EXPECT_EQ(lumo_scanner_enum(nullptr, &count, false), SCANNER_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(count, 2u);
    std::vector<scanner_enum_record> records(count);
    ASSERT_EQ(lumo_scanner_enum(records.data(), &count, false), 0);
    ASSERT_EQ(count, 2u);
    std::vector<std::string> names = {records[0].name, records[1].name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names[0], kNameA);
    EXPECT_EQ(names[1], kNameB);
    for (const auto& r : records) {
        EXPECT_EQ(r.vendor_id, 0x3f99);
        EXPECT_STREQ(r.type, "ADF Duplex");
        EXPECT_STRNE(r.maker, "");
    }

    scanner_handle h = nullptr;
    ASSERT_EQ(lumo_scanner_open(&h, kNameA, false, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lumo_scanner_get_status(h, 0), 0);
    EXPECT_EQ(lumo_scanner_start(h, nullptr, -1), 0);

    int end = 0;
    auto images = read_images(h, end);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
    ASSERT_EQ(images.size(), 2u);
    for (size_t i = 0; i < images.size(); ++i) {
        ASSERT_EQ(images[i].size(), size_t(kWidth * kHeight));
        EXPECT_EQ(images[i][0], 30 + i);  // the pages came back over USB unchanged
    }
    EXPECT_EQ(lumo_scanner_stop(h), 0);
    EXPECT_EQ(lumo_scanner_close(h, true), 0);
    EXPECT_EQ(lumo_scanner_close(h, true), 0);  // a second close finds nothing to do

    // The events in their order: the service and transfer queries, both arrivals, the scan.
    const auto codes = event_recorder::get().codes();
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ(codes[0], unsigned(LUMO_EVENT_SERVICE_QUERY));
    EXPECT_EQ(codes[1], unsigned(LUMO_EVENT_ASYNC_QUERY));
    EXPECT_EQ(codes[2], unsigned(LUMO_EVENT_DEVICE_ARRIVED));
    EXPECT_EQ(codes[3], unsigned(LUMO_EVENT_DEVICE_ARRIVED));
    EXPECT_LT(index_of(codes, LUMO_EVENT_WORKING), index_of(codes, LUMO_EVENT_USB_PACKET));
    // Queued images end with the end marker the reads met, not with event 12.
    EXPECT_EQ(index_of(codes, LUMO_EVENT_IMAGE), codes.size());

    lumo_scanner_uninitialize();
    // The driver's threads are joined; the simulator's threads of the closed connections end
    // on their own a moment later.
    for (int i = 0; i < 500 && thread_count() != threads_before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(thread_count(), threads_before);
}

TEST_F(ScanFlow, ImagesArriveAsEventsWhenTheCallbackAsksForThem) {
    event_recorder::get().reset(/*async_answer=*/0, /*image_answer=*/0);
    sim_->plug("a", 0x7400, "SN-A");
    ASSERT_EQ(lumo_scanner_initialize(&event_recorder::callback, nullptr), 0);
    ASSERT_EQ(wait_listed(1).size(), 1u);
    scanner_handle h = nullptr;
    ASSERT_EQ(lumo_scanner_open(&h, kNameA, false, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_SCAN_FINISHED));
    const recorded_event finished = event_recorder::get().events().back();
    EXPECT_EQ(finished.code, unsigned(LUMO_EVENT_SCAN_FINISHED));
    EXPECT_EQ(finished.handle, h);
    EXPECT_EQ(finished.value, 0u);
    std::vector<recorded_event> images;
    for (const auto& e : event_recorder::get().events())
        if (e.code == LUMO_EVENT_IMAGE) images.push_back(e);
    ASSERT_EQ(images.size(), 2u);
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].handle, h);
        EXPECT_EQ(images[i].image.lines, unsigned(kHeight));
        EXPECT_EQ(images[i].image.pixels_per_line, unsigned(kWidth));
        ASSERT_EQ(images[i].pixels.size(), size_t(kWidth * kHeight));
        EXPECT_EQ(images[i].pixels[0], 30 + i);
        EXPECT_EQ(images[i].value, i + 1);  // images of this scan so far
    }
    EXPECT_EQ(lumo_scanner_close(h, true), 0);
}

TEST_F(ScanFlow, AnUnpluggedScannerIsLostAndReattachedWhenItReturns) {
    sim_->plug("a", 0x7400, "SN-A");
    ASSERT_EQ(lumo_scanner_initialize(&event_recorder::callback, nullptr), 0);
    ASSERT_EQ(wait_listed(1).size(), 1u);
    scanner_handle h = nullptr;
    ASSERT_EQ(lumo_scanner_open(&h, kNameA, false, nullptr, nullptr, nullptr, nullptr), 0);

    sim_->unplug("a");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT));
    recorded_event left = event_recorder::get().events().back();
    EXPECT_EQ(left.code, unsigned(LUMO_EVENT_DEVICE_LEFT));
    EXPECT_EQ(left.handle, h);
    EXPECT_EQ(left.value, 44u);
    EXPECT_EQ(left.name, kNameA);
    EXPECT_EQ(left.vid, "3f99");
    EXPECT_EQ(left.pid, "7400");
    EXPECT_EQ(left.reconnected, 0);
    EXPECT_EQ(lumo_scanner_get_status(h, 0), SCANNER_ERR_DEVICE_NOT_FOUND);
    // Still listed, offline: counted by the first call, left out of the list.
    unsigned count = 0;
    EXPECT_EQ(lumo_scanner_enum(nullptr, &count, false), SCANNER_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(count, 1u);
    scanner_enum_record record{};
    EXPECT_EQ(lumo_scanner_enum(&record, &count, false), 0);
    EXPECT_EQ(count, 0u);

    sim_->plug("a", 0x7400, "SN-A");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_ARRIVED, 2));
    recorded_event back = event_recorder::get().events().back();
    EXPECT_EQ(back.handle, h);
    EXPECT_EQ(back.value, 0u);  // the reopen's status
    EXPECT_EQ(back.reconnected, 1);
    EXPECT_EQ(lumo_scanner_get_status(h, 0), 0);

    // The scanner works on without being reopened.
    ASSERT_EQ(lumo_scanner_start(h, nullptr, -1), 0);
    int end = 0;
    EXPECT_EQ(read_images(h, end).size(), 2u);
    EXPECT_EQ(lumo_scanner_close(h, true), 0);
}

// Two units of one model, both open, both unplugged; each comes back at the other's port. Each
// goes back to the scanner with its serial number, never to the one that held the port.
TEST_F(ScanFlow, ReturningUnitsGoBackByTheirSerialNumbersNotByTheirPorts) {
    scanner_handle ha = nullptr, hb = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_two_units("SN-A", "SN-B", ha, hb));
    sim_->unplug("a");
    sim_->unplug("b");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT, 2));

    recorded_event back = plug_and_wait("a", "SN-B", 3);  // the second unit at the first's port
    EXPECT_EQ(back.handle, hb);
    EXPECT_EQ(back.name, second_name());
    EXPECT_EQ(back.reconnected, 1);
    EXPECT_EQ(lumo_scanner_get_status(hb, 0), 0);
    EXPECT_EQ(lumo_scanner_get_status(ha, 0), SCANNER_ERR_DEVICE_NOT_FOUND);

    back = plug_and_wait("b", "SN-A", 4);
    EXPECT_EQ(back.handle, ha);
    EXPECT_EQ(back.name, kNameA);
    EXPECT_EQ(back.reconnected, 1);
    EXPECT_EQ(lumo_scanner_get_status(ha, 0), 0);
    // Each scanner works over its own unit, and the one that moved away leaves with its unit.
    sim_->unplug("a");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT, 3));
    EXPECT_EQ(event_recorder::get().events().back().handle, hb);
    EXPECT_EQ(lumo_scanner_get_status(ha, 0), 0);

    EXPECT_EQ(lumo_scanner_close(ha, true), 0);
    EXPECT_EQ(lumo_scanner_close(hb, true), 0);
}

// Units whose serial number cannot be read are told apart by their ports; with neither to go
// by, the first waiting scanner of the model takes the unit.
TEST_F(ScanFlow, ReturningUnitsWithoutSerialNumbersGoBackByTheirPorts) {
    scanner_handle ha = nullptr, hb = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_two_units("", "", ha, hb));
    sim_->unplug("a");
    sim_->unplug("b");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT, 2));

    recorded_event back = plug_and_wait("b", "", 3);  // the second unit comes back first
    EXPECT_EQ(back.handle, hb);
    EXPECT_EQ(back.reconnected, 1);
    EXPECT_EQ(lumo_scanner_get_status(ha, 0), SCANNER_ERR_DEVICE_NOT_FOUND);

    back = plug_and_wait("c", "", 4);
    EXPECT_EQ(back.handle, ha);
    EXPECT_EQ(back.reconnected, 1);
    EXPECT_EQ(lumo_scanner_get_status(ha, 0), 0);

    EXPECT_EQ(lumo_scanner_close(ha, true), 0);
    EXPECT_EQ(lumo_scanner_close(hb, true), 0);
}

// Another unit of the model (a serial number of its own) does not take over an open scanner
// that waits for its unit: it is listed as a new device.
TEST_F(ScanFlow, AnotherUnitOfTheModelIsListedAndLeavesTheWaitingScannerAlone) {
    ASSERT_NO_FATAL_FAILURE(start_with_one_unit("SN-A"));
    scanner_handle ha = nullptr;
    ASSERT_EQ(lumo_scanner_open(&ha, kNameA, false, nullptr, nullptr, nullptr, nullptr), 0);
    sim_->unplug("a");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT));

    for (const char* port : {"c", "a"}) {  // at another port, then at the waiting one's port
        event_recorder::get().reset();
        const recorded_event arrived = plug_and_wait(port, "SN-C", 1);
        EXPECT_EQ(arrived.handle, nullptr) << port;
        EXPECT_EQ(arrived.reconnected, 0) << port;
        EXPECT_NE(arrived.name, kNameA) << port;
        EXPECT_EQ(lumo_scanner_get_status(ha, 0), SCANNER_ERR_DEVICE_NOT_FOUND) << port;
        EXPECT_EQ(wait_listed(1), std::vector<std::string>{arrived.name}) << port;
        sim_->unplug(port);
        ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT)) << port;
    }

    // Its own unit still comes back to it.
    event_recorder::get().reset();
    EXPECT_EQ(plug_and_wait("a", "SN-A", 1).handle, ha);
    EXPECT_EQ(lumo_scanner_get_status(ha, 0), 0);
    EXPECT_EQ(lumo_scanner_close(ha, true), 0);
}

// A re-attached scanner keeps the name it was opened under; the names listed stay unique.
TEST_F(ScanFlow, AReattachedScannerKeepsItsUniqueName) {
    scanner_handle ha = nullptr, hb = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_two_units("SN-A", "SN-B", ha, hb));
    EXPECT_EQ(lumo_scanner_close(ha, true), 0);  // listed, not open

    sim_->unplug("b");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT));
    const recorded_event back = plug_and_wait("b", "SN-B", 3);
    EXPECT_EQ(back.handle, hb);
    EXPECT_EQ(back.name, second_name());
    auto names = wait_listed(2);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kNameA, second_name()}));

    // A third unit gets a name of its own too.
    sim_->plug("c", 0x7400, "SN-C");
    names = wait_listed(3);
    ASSERT_EQ(names.size(), 3u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(lumo_scanner_close(hb, true), 0);
}

TEST_F(ScanFlow, AClosedDeviceThatLeavesIsForgottenAndUnknownDevicesAreIgnored) {
    sim_->plug("a", 0x7400, "SN-A");
    sim_->plug("x", 0x1111, "SN-X");  // not a scanner of ours
    ASSERT_EQ(lumo_scanner_initialize(&event_recorder::callback, nullptr), 0);
    ASSERT_EQ(wait_listed(1).size(), 1u);
    sim_->unplug("a");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_LEFT));
    recorded_event left = event_recorder::get().events().back();
    EXPECT_EQ(left.handle, nullptr);
    EXPECT_EQ(left.value, 44u);
    unsigned count = 5;
    EXPECT_EQ(lumo_scanner_enum(nullptr, &count, false), 0);
    EXPECT_EQ(count, 0u);
    scanner_handle h = reinterpret_cast<scanner_handle>(1);
    EXPECT_EQ(lumo_scanner_open(&h, kNameA, false, nullptr, nullptr, nullptr, nullptr),
              SCANNER_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
}

TEST_F(ScanFlow, ServiceModeWatchesYieldingDevicesAndEndsItsMonitors) {
    event_recorder::get().reset(/*async_answer=*/1, /*image_answer=*/0, /*service_answer=*/1);
    sim_->plug("b", 0x8610, "SN-B");  // a device that can be yielded to another process
    const int threads_before = thread_count();
    ASSERT_EQ(lumo_scanner_initialize(&event_recorder::callback, nullptr), 0);
    ASSERT_EQ(wait_listed(1).size(), 1u);
    // The base scanner cannot serve as a service: the open is refused and nothing stays open.
    scanner_handle h = nullptr;
    EXPECT_EQ(lumo_scanner_open(&h, kNameB, false, nullptr, nullptr, nullptr, nullptr),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);
    EXPECT_EQ(h, nullptr);
    lumo_scanner_uninitialize();
    for (int i = 0; i < 500 && thread_count() != threads_before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(thread_count(), threads_before);  // the device's yield monitor ended too
}

}  // namespace
