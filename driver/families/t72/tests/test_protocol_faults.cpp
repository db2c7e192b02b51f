// The command-block exchanges against scripted devices: images that cannot be read, lengths
// the device announces beyond their limits, device texts, board files and the system
// information.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "QarnScannerQd.h"
#include "api/usb/usb_status.h"
#include "support/t72_sim.h"

using namespace qarn;
using namespace qarn::test;

namespace {

class T72Protocol : public ::testing::Test {
protected:
    clock_mode clock_{test_clock::skipping};
};

size_t count_of(const std::vector<uint32_t>& v, uint32_t x) {
    return size_t(std::count(v.begin(), v.end(), x));
}

bool wait_idle(lumo_scanner& s) {
    for (int i = 0; i < 2000; ++i) {
        if (s.run_state() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A t72 whose pipe breaks while it sends the image of one sheet.
class breaking_t72 : public qarn::usbsim::t72_device {
public:
    breaking_t72(const std::string& name, const qarn::usbsim::t72_options& o, int broken_image)
        : t72_device(name, o), broken_image_(broken_image) {}

protected:
    qarn::usbsim::transfer_result on_bulk_out(qarn::usbsim::transfer_context& ctx, uint8_t endpoint,
                                              const uint8_t* data, size_t length) override {
        if (length == 12 && data[0] == 2 && ++images_asked_ == broken_image_) armed_ = true;
        return t72_device::on_bulk_out(ctx, endpoint, data, length);
    }
    qarn::usbsim::transfer_result on_bulk_in(qarn::usbsim::transfer_context& ctx, uint8_t endpoint,
                                             size_t length, qarn::usbsim::bytes& out) override {
        if (armed_) {
            armed_ = false;
            return {qarn::usbsim::error_io, 0};
        }
        return t72_device::on_bulk_in(ctx, endpoint, length, out);
    }

private:
    int broken_image_;
    int images_asked_ = 0;
    bool armed_ = false;
};

TEST_F(T72Protocol, AnImageThatCannotBeReadEndsTheScanWithTheFailureAndIsNotPopped) {
    qarn::usbsim::t72_options o;
    o.sheets = 3;
    o.width = 160;
    o.height = 220;
    o.serial = t72_bench::next_serial();
    auto device = std::make_shared<breaking_t72>("broken" + o.serial, o, 2);
    t72_bench bench(device, o.serial);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    EXPECT_EQ(read_all_images(*s, end).size(), 2u);
    EXPECT_EQ(end, uint32_t(qarn::usb::usb_error_to_status(qarn::usb::LIBUSB_ERROR_IO)));
    EXPECT_NE(end, 0u);
    EXPECT_EQ(device->pops(), 1);  // the unread image stays on the device
}

// A t72 whose pipe breaks while it sends the image of sheet 2, with a jam at sheet 3; with
// `late_answer`, an announcement of sheet 2 that came late (the answer of a poll whose read had
// given up) reaches the pipe just before the answer of the next scan's first poll.
class jam_after_failure_t72 : public breaking_t72 {
public:
    jam_after_failure_t72(const std::string& name, const qarn::usbsim::t72_options& o,
                          bool late_answer)
        : breaking_t72(name, o, 2), late_answer_(late_answer) {}

protected:
    void handle_block(uint32_t command, uint32_t data, uint32_t length) override {
        if (command == 4) armed_ = late_answer_ && ++starts_ == 2;
        if (command == 1 && armed_) {
            armed_ = false;
            reply(1, 71, 0x4000);
        }
        t72_device::handle_block(command, data, length);
    }

private:
    bool late_answer_;
    int starts_ = 0;
    bool armed_ = false;
};

// The board tells a jam once, in the answer of the poll that meets it. After a failed transfer
// that answer is the jam, or a late answer is read first and the jam is behind it: the scan
// ends jammed either way, never as an empty feeder nor with the late answer taken for this one.
TEST_F(T72Protocol, AJamAfterAFailedTransferIsTheAnswerWhateverCameLateBeforeIt) {
    for (const bool late_answer : {false, true}) {
        SCOPED_TRACE(late_answer ? "a late answer before the jam" : "the jam alone");
        qarn::usbsim::t72_options o;
        o.sheets = 5;
        o.width = 160;
        o.height = 220;
        o.conditions[3] = qarn::usbsim::t72_condition::jam;
        o.serial = t72_bench::next_serial();
        auto device = std::make_shared<jam_after_failure_t72>("jam" + o.serial, o, late_answer);
        t72_bench bench(device, o.serial);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->start(), 0u);
        uint32_t end = 0;
        EXPECT_EQ(read_all_images(*s, end).size(), 2u);
        EXPECT_EQ(end, uint32_t(qarn::usb::usb_error_to_status(qarn::usb::LIBUSB_ERROR_IO)));
        ASSERT_TRUE(wait_idle(*s));
        EXPECT_EQ(s->start(), uint32_t(SCANNER_ERR_DEVICE_PAPER_JAMMED));
        ASSERT_TRUE(wait_idle(*s));
        EXPECT_EQ(device->sheets_fed(), 2);
        EXPECT_EQ(device->pending_bulk_in(0x81), 0u);
    }
}

// The board keeps its output buffer across sessions: what the previous one left unread would be
// read as the answers of this one (its serial number, the paper sensor, the states), and every
// exchange after it would be shifted. A leftover longer than one settling read is dropped whole.
TEST_F(T72Protocol, WhatAPreviousSessionLeftOnThePipeIsDroppedBeforeTheFirstBlock) {
    for (const int leftover : {1000, 600000}) {
        SCOPED_TRACE(leftover);
        qarn::usbsim::t72_options o;
        o.sheets = 2;
        o.width = 160;
        o.height = 220;
        o.leftover = leftover;
        o.serial = t72_bench::next_serial();
        t72_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->settled_bytes(), uint64_t(leftover));
        EXPECT_EQ(bench.device().pending_bulk_in(0x81), 0u);
        EXPECT_EQ(s->get_serial_number(), bench.options().serial);
        EXPECT_EQ(s->start(), 0u);
        uint32_t end = 0;
        EXPECT_EQ(read_all_images(*s, end).size(), 4u);
        EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
        EXPECT_EQ(bench.device().pops(), 2);
    }
}

// A busy board (or a loaded machine) answers a status poll after the driver's read has given up:
// the answer then waits on the pipe. The read is made again for it; read as the answer of the
// next block instead, it shifted every exchange after it, the image read took the next answer
// for image data, and the rest of the image was left for the next session.
TEST_F(T72Protocol, AStatusAnswerThatComesLateIsWaitedFor) {
    qarn::usbsim::t72_options o;
    o.sheets = 2;
    o.width = 160;
    o.height = 220;
    o.late = 1;
    o.late_ms = 1200;  // beyond the driver's 500 ms, within its reads again
    t72_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    EXPECT_EQ(read_all_images(*s, end).size(), 4u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(bench.device().pops(), 2);
    EXPECT_EQ(bench.device().pending_bulk_in(0x81), 0u);
    int rollers = 0;
    EXPECT_EQ(s->get_roller_count(rollers), 0u);
    EXPECT_EQ(rollers, 2);
}

// An image whose read failed stays on the device, and so do the bytes of it the device had
// queued: they are dropped before the next block, so that the next scan reads its own answers.
TEST_F(T72Protocol, TheRestOfAnImageThatCouldNotBeReadIsDroppedBeforeTheNextBlock) {
    qarn::usbsim::t72_options o;
    o.sheets = 3;
    o.width = 160;
    o.height = 220;
    o.serial = t72_bench::next_serial();
    auto device = std::make_shared<breaking_t72>("broken" + o.serial, o, 2);
    t72_bench bench(device, o.serial);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    EXPECT_EQ(read_all_images(*s, end).size(), 2u);
    EXPECT_EQ(end, uint32_t(qarn::usb::usb_error_to_status(qarn::usb::LIBUSB_ERROR_IO)));
    ASSERT_TRUE(wait_idle(*s));
    EXPECT_GT(s->settled_bytes(), 0u);
    EXPECT_EQ(device->pending_bulk_in(0x81), 0u);
    // The next scan feeds the third sheet (the unread second one went with the new start).
    EXPECT_EQ(s->start(), 0u);
    EXPECT_EQ(read_all_images(*s, end).size(), 2u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(device->pops(), 2);
    EXPECT_EQ(device->sheets_fed(), 3);
}

TEST_F(T72Protocol, LengthsBeyondTheirLimitsAreRefusedBeforeAnythingIsRead) {
    const struct {
        const char* what;
        uint32_t state;
        uint32_t length;
    } cases[] = {
        {"image", 71, 0xFFFFFFF0u},
        {"empty image", 71, 0},
        {"final text", 202, 0x7FFFFFFFu},
        {"progress text", 198, 0x10000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string serial = t72_bench::next_serial();
        auto device = std::make_shared<block_device>("liar" + serial, serial);
        bool started = false;  // an idle board before the start announces nothing
        device->on_block = [&](block_device& d, uint32_t command, uint32_t, uint32_t) {
            if (command == 4) started = true;
            if (command == 1 && !started) d.reply(1, 0, 0);
            if (command == 1 && started) d.reply(1, c.state, c.length);
            if (command == 13) d.reply(13, 1, 0);
            if (command == 30 || command == 12) d.reply(command, 0, 0);
        };
        t72_bench bench(device, serial);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        s->start();
        ASSERT_TRUE(wait_idle(*s));
        uint32_t end = 0;
        read_all_images(*s, end);
        EXPECT_EQ(s->get_status(), uint32_t(SCANNER_ERR_DATA_DAMAGED));
        const auto commands = device->commands();
        EXPECT_EQ(count_of(commands, 2), 0u);  // no image asked for
        EXPECT_EQ(count_of(commands, 3), 0u);  // nothing popped
        // The first read settles the pipe at the open; none after it is longer than a block.
        const auto reads = device->read_sizes();
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.front(), size_t(usbcb_read_piece));
        EXPECT_TRUE(std::all_of(reads.begin() + 1, reads.end(), [](size_t n) { return n <= 12; }));
    }
}

TEST_F(T72Protocol, DeviceTextsGoToTheEventCallback) {
    const std::string serial = t72_bench::next_serial();
    auto device = std::make_shared<block_device>("texts" + serial, serial);
    int polls = 0;
    bool started = false;  // an idle board before the start announces nothing
    device->on_block = [&](block_device& d, uint32_t command, uint32_t, uint32_t) {
        if (command == 4) started = true;
        if (command == 13) d.reply(13, 1, 0);
        if (command == 30 || command == 12) d.reply(command, 0, 0);
        if (command != 1) return;
        if (!started) return d.reply(1, 0, 0);
        ++polls;
        if (polls == 1) {
            d.reply(1, 198, 8);  // a progress text: the scan goes on
            d.push({'w', 'a', 'r', 'm', 'i', 'n', 'g', ' '});
        } else if (polls == 2) {
            d.reply(1, 202, 4);  // a final text: the scan ends
            d.push({'d', 'o', 'n', 'e'});
        } else {
            d.reply(1, 0, 0);
        }
    };
    t72_bench bench(device, serial);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    std::mutex m;
    std::vector<std::pair<std::string, uint32_t>> texts;
    uint32_t finished = 0xFFFFFFFFu;
    s->set_event_callback(
        [&](lumo_scanner*, int code, void* data, uint32_t* value, void*) {
            std::lock_guard<std::mutex> lock(m);
            if (code == SCANNER_EVENT_STATUS_TEXT)
                texts.push_back({static_cast<const char*>(data), *value});
            if (code == SCANNER_EVENT_SCAN_FINISHED) finished = *value;
            return 0;
        },
        true);
    s->start();
    ASSERT_TRUE(wait_idle(*s));
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].first, "warming ");
    EXPECT_EQ(texts[0].second, 0xDE16u);
    EXPECT_EQ(texts[1].first, "done");
    EXPECT_EQ(texts[1].second, uint32_t(SCANNER_ERR_DEVICE_AUTO_FAIL_OVER));
    EXPECT_EQ(finished, uint32_t(SCANNER_ERR_DEVICE_AUTO_FAIL_OVER));
}

TEST_F(T72Protocol, ABoardFileIsReadInPiecesOfHalfAMebibyte) {
    const std::string serial = t72_bench::next_serial();
    auto device = std::make_shared<block_device>("files" + serial, serial);
    std::vector<uint8_t> file(1300000);
    for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 31 + 7);
    uint32_t announced = uint32_t(file.size());
    device->on_block = [&](block_device& d, uint32_t command, uint32_t, uint32_t length) {
        if (command == 0x301) d.expect_payload = 1;  // the path follows
        if (command == 0x300) d.reply(0x300, 0, announced);
        if (command == 0x302 && length == file.size()) d.push(file);
    };
    t72_bench bench(device, serial);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    std::vector<uint8_t> content;
    EXPECT_EQ(s->board_file_read("/etc/board.json", content), 0u);
    EXPECT_EQ(content, file);
    const auto payloads = device->payloads();
    ASSERT_FALSE(payloads.empty());
    EXPECT_EQ(std::string(payloads.back().begin(), payloads.back().end()), "/etc/board.json");
    auto reads = device->read_sizes();
    ASSERT_GE(reads.size(), 4u);
    reads.erase(reads.begin(), reads.end() - 3);
    EXPECT_EQ(reads, (std::vector<size_t>{524288, 524288, 251424}));

    // A size beyond the limit is refused: the file is not asked for.
    announced = 0xFFFFFFFFu;
    const size_t asked = count_of(device->commands(), 0x302);
    EXPECT_EQ(s->board_file_read("/etc/board.json", content), uint32_t(SCANNER_ERR_DATA_DAMAGED));
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(count_of(device->commands(), 0x302), asked);
}

TEST_F(T72Protocol, TheSystemInformationIsItsAnnouncedLength) {
    const std::string serial = t72_bench::next_serial();
    auto device = std::make_shared<block_device>("sysinfo" + serial, serial);
    const std::string json = R"({"CPU":1,"MemTotal":2048,"DiskTotal":8192})";
    device->on_block = [&](block_device& d, uint32_t command, uint32_t, uint32_t) {
        if (command == 512) d.reply(512, 0, uint32_t(json.size()));
        if (command == 513) d.push(std::vector<uint8_t>(json.begin(), json.end()));
    };
    t72_bench bench(device, serial);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    std::string text;
    EXPECT_EQ(s->read_sysinfo(text), 0u);
    EXPECT_EQ(text, json);
}

TEST_F(T72Protocol, TheSleepStateIsAwakeFor16AndAsleepFor256) {
    const std::string serial = t72_bench::next_serial();
    auto device = std::make_shared<block_device>("sleep" + serial, serial);
    std::atomic<uint32_t> answer{0};
    device->on_block = [&](block_device& d, uint32_t command, uint32_t, uint32_t) {
        if (command == 256) d.reply(256, answer, 0);
    };
    t72_bench bench(device, serial);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    const struct {
        uint32_t answer;
        bool before, after;
    } cases[] = {{16, true, false}, {256, false, true}, {5, true, true}, {5, false, false}};
    for (const auto& c : cases) {
        answer = c.answer;
        bool sleeping = c.before;
        EXPECT_EQ(s->get_is_sleep(sleeping), 0u) << c.answer;
        EXPECT_EQ(sleeping, c.after) << c.answer;
    }
}

TEST_F(T72Protocol, ADeviceTextIsAHeaderOf14ThenTheTextsBytes) {
    const std::string serial = t72_bench::next_serial();
    auto device = std::make_shared<block_device>("text" + serial, serial);
    device->on_block = [&](block_device& d, uint32_t command, uint32_t, uint32_t length) {
        if (command == 28 && length == 14) d.expect_payload = 1;
    };
    t72_bench bench(device, serial);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    const char text[] = "QARN-0001";
    unsigned length = sizeof text - 1;
    EXPECT_EQ(s->send_device_text(text, &length), 0u);
    const auto payloads = device->payloads();
    ASSERT_FALSE(payloads.empty());
    EXPECT_EQ(std::string(payloads.back().begin(), payloads.back().end()), "QARN-0001");
}

}  // namespace
