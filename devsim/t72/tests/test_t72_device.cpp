// The simulated t72: sheet encoding (JPEG, trailer, 1024-byte side-tagged blocks), the command
// blocks it answers, scripted conditions and its settings.
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "usbsim/client.h"
#include "usbsim/server.h"
#include "usbsim/t72_device.h"

namespace {

using qarn::usbsim::bytes;

// Tests the simulated scanner at three levels: the encoding functions and the settings parser
// called directly, and the whole device driven over a socket as a driver would. For the last, a
// fixture starts a server in a temporary directory, plugs a device in and opens a client handle;
// its helpers send 12-byte blocks and read the answers. The usual round is start, status poll,
// image, pop, repeated until the poll reports a stop. A second fixture fills a folder with flat
// grey images to follow which file became which side. Both remove their directory through this
// callback.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Three 32-bit fields without gaps, the layout of a command and of a status answer alike, so a
// 12-byte answer can be copied straight in.
struct block {
    uint32_t command, data, length;
};

class T72Device : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        // mkdtemp replaces the six X in place, so pattern holds the real name afterwards. Each run
        // gets its own directory for the server's sockets.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/t72dev-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
        server_ = std::make_unique<qarn::usbsim::server>(dir_);
    }
    // The client handle goes before the server it talks to, and the directory last. FTW_DEPTH
    // visits contents before their directory, which remove() needs since it takes only empty ones;
    // FTW_PHYS keeps the walk from following links out of the tree.
    void TearDown() override {
        handle_.reset();
        server_.reset();
        nftw(dir_.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    }
    void plug(qarn::usbsim::t72_options o) {
        // Small sides keep encoding and transfers quick; a test that sets its own width keeps it.
        if (o.width == 0) {
            o.width = 200;
            o.height = 280;
        }
        options_ = o;
        device_ = std::make_shared<qarn::usbsim::t72_device>("t72", o);
        ASSERT_EQ(server_->plug(device_), 0);
        handle_ = std::make_unique<qarn::usbsim::device_handle>(server_->socket_path("t72"));
        ASSERT_EQ(handle_->open(), qarn::usbsim::success);
    }
    // Packs command, data and length at offsets 0, 4 and 8. The numbers used below are 1 status, 2
    // image, 3 pop, 4 start, 5 stop and 9 settings word.
    int send(uint32_t command, uint32_t data = 0, uint32_t length = 0) {
        uint8_t b[12];
        std::memcpy(b, &command, 4);
        std::memcpy(b + 4, &data, 4);
        std::memcpy(b + 8, &length, 4);
        int moved = 0;
        return handle_->bulk_transfer(0x02, b, 12, &moved, 1000);
    }
    int read(bytes& out, size_t n, unsigned timeout_ms = 1000) {
        out.assign(n, 0);
        int moved = 0;
        const int r = handle_->bulk_transfer(0x81, out.data(), int(n), &moved, timeout_ms);
        // Cut to what arrived, so a read that timed out with nothing leaves out empty instead of
        // full of zeros.
        out.resize(size_t(moved));
        return r;
    }
    block ask(uint32_t command, uint32_t data = 0) {
        EXPECT_EQ(send(command, data), qarn::usbsim::success);
        bytes b;
        EXPECT_EQ(read(b, 12), qarn::usbsim::success);
        // Stays all zero when the answer is not 12 bytes long, so a caller comparing fields does
        // not read stray memory.
        block r{};
        if (b.size() == 12) std::memcpy(&r, b.data(), 12);
        return r;
    }
    // Reads the announced image whole and pops it.
    bytes fetch(uint32_t length) {
        EXPECT_EQ(send(2, 0, length), qarn::usbsim::success);
        bytes all, piece;
        // A read may bring less than was asked, so the loop asks for the rest until the announced
        // length is there or a read fails. The pop follows in either case.
        while (all.size() < length && read(piece, length - all.size()) == qarn::usbsim::success)
            all.insert(all.end(), piece.begin(), piece.end());
        EXPECT_EQ(send(3), qarn::usbsim::success);
        return all;
    }

    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
    std::shared_ptr<qarn::usbsim::t72_device> device_;
    std::unique_ptr<qarn::usbsim::device_handle> handle_;
    qarn::usbsim::t72_options options_;
};

// The two sides of interleaved blocks, as the driver's decoder cuts them.
void split_sides(const bytes& raw, bytes& front, bytes& back) {
    // Takes whole blocks; a shorter rest at the end is ignored.
    for (size_t at = 0; at + 1024 <= raw.size(); at += 1024) {
        const uint8_t tag = raw[at + 1023];
        // A tag other than 0x00 picks the back here, but the check below leaves the function
        // before such a block is added.
        bytes& side = tag == 0x00 ? front : back;
        ASSERT_TRUE(tag == 0x00 || tag == 0xFF);
        side.insert(side.end(), raw.begin() + long(at), raw.begin() + long(at + 1023));
    }
}

TEST(T72Encoding, InterleavedBlocksGiveBackEachSideWhole) {
    // Sides of unequal length also cover the stretch where the back runs on alone. The two byte
    // patterns differ, so swapped sides or a lost block would show.
    bytes front(1023 * 3), back(1023 * 5);
    for (size_t i = 0; i < front.size(); ++i) front[i] = uint8_t(i * 7);
    for (size_t i = 0; i < back.size(); ++i) back[i] = uint8_t(i * 13 + 1);
    const bytes raw = qarn::usbsim::t72_interleave(front, back);
    EXPECT_EQ(raw.size(), 8u * 1024);
    EXPECT_EQ(raw[1023], 0x00);
    EXPECT_EQ(raw[2047], 0xFF);  // the sides alternate while both have blocks
    bytes f, b;
    split_sides(raw, f, b);
    EXPECT_EQ(f, front);
    EXPECT_EQ(b, back);
}

TEST(T72Encoding, ASideIsAJpegWithTheTrailerInWholeBlockPayloads) {
    qarn::usbsim::t72_options o;
    o.width = 240;
    o.height = 320;
    // Sheet 2, side 1 is a back; both numbers come back in the trailer text below.
    const cv::Mat image = qarn::usbsim::t72_side_image(o, 2, 1);
    ASSERT_EQ(image.cols, 240);
    ASSERT_EQ(image.rows, 320);
    const bytes side = qarn::usbsim::t72_encode_side(image, 2, 1, 300, 95);
    EXPECT_EQ(side.size() % 1023, 0u);
    ASSERT_GT(side.size(), 8u);
    EXPECT_EQ(side[side.size() - 2], 0xFB);
    EXPECT_EQ(side[side.size() - 1], 0x36);
    const size_t n = side.size();
    // The length is stored high byte first, just before the two closing bytes, and counts the
    // whole trailer.
    const uint32_t l = uint32_t(side[n - 6]) << 24 | uint32_t(side[n - 5]) << 16 |
                       uint32_t(side[n - 4]) << 8 | side[n - 3];
    // Eight is a trailer without text: two bytes in front, four of length and two at the end. The
    // 36 characters expected below make it 44.
    ASSERT_GE(l, 8u);
    ASSERT_LE(l, n);
    const std::string text(side.begin() + long(n - l + 2), side.begin() + long(n - 6));
    EXPECT_EQ(text, "stamp:2\nside:back\npaper-id:2\ndpi:300");
    // The padding and trailer are still attached: a JPEG decoder stops at the end of the image and
    // ignores what follows.
    const cv::Mat decoded = cv::imdecode(side, cv::IMREAD_COLOR);
    ASSERT_EQ(decoded.size(), image.size());
    // The mean difference per colour sample, over 240 * 320 * 3 = 230400 of them. JPEG is lossy,
    // so equality can't be asked; under 3 grey levels counts as the same picture, and over 3 below
    // as another.
    EXPECT_LT(cv::norm(decoded, image, cv::NORM_L1) / double(image.total() * 3), 3.0);
    // Another sheet or side is another image.
    EXPECT_GT(cv::norm(qarn::usbsim::t72_side_image(o, 2, 0), image, cv::NORM_L1) /
                  double(image.total() * 3),
              3.0);
}

// Follows a whole scan and then checks the counters. States seen here and below are 71 for an
// image ready, 70 for stopped and 0 for nothing to report.
TEST_F(T72Device, FeedsEverySheetThenReportsStoppedOnce) {
    qarn::usbsim::t72_options o;
    o.sheets = 2;
    plug(o);
    EXPECT_EQ(ask(13).data, 1u);  // paper in the feeder
    EXPECT_EQ(ask(1).data, 0u);   // not scanning: nothing to report
    ASSERT_EQ(send(9, 0x1234), qarn::usbsim::success);
    // Asks for far more sheets than are loaded, so it is the empty feeder that ends the scan.
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const block b = ask(1);
        ASSERT_EQ(b.data, 71u);
        ASSERT_GT(b.length, 0u);
        const bytes raw = fetch(b.length);
        ASSERT_EQ(raw.size(), b.length);
        bytes front, back;
        split_sides(raw, front, back);
        EXPECT_FALSE(cv::imdecode(front, cv::IMREAD_COLOR).empty());
        EXPECT_FALSE(cv::imdecode(back, cv::IMREAD_COLOR).empty());
    }
    // The stop is reported by one poll; the next one finds the device idle.
    EXPECT_EQ(ask(1).data, 70u);
    EXPECT_EQ(ask(1).data, 0u);
    EXPECT_EQ(ask(13).data, 0u);  // the feeder is empty
    EXPECT_EQ(device_->config_word(), 0x1234u);
    EXPECT_EQ(device_->start_count(), 0xFFFFu);
    EXPECT_EQ(device_->pops(), 2);
    EXPECT_EQ(ask(12).data, 2u);  // scan count
    EXPECT_EQ(ask(30).data, 2u);  // roller count
    // Clears the roller counter, which had counted the two sheets.
    ASSERT_EQ(send(31, 0, 4), qarn::usbsim::success);
    EXPECT_EQ(ask(30).data, 0u);
}

TEST_F(T72Device, AStartForOneSheetFeedsOne) {
    qarn::usbsim::t72_options o;
    o.sheets = 3;
    plug(o);
    ASSERT_EQ(send(4, 1), qarn::usbsim::success);
    const block b = ask(1);
    ASSERT_EQ(b.data, 71u);
    fetch(b.length);
    // Two sheets are still loaded, so this stop comes from the ordered number being used up.
    EXPECT_EQ(ask(1).data, 70u);
}

// Covers the conditions that end the scan with a report and no image. No settings word is sent, so
// the staple and skew checks are on.
TEST_F(T72Device, ScriptedConditionsAnswerTheirStateAtTheirSheet) {
    const struct {
        qarn::usbsim::t72_condition kind;
        uint32_t state;
    } cases[] = {
        {qarn::usbsim::t72_condition::no_paper, 2},   {qarn::usbsim::t72_condition::jam, 8},
        {qarn::usbsim::t72_condition::cover_open, 1}, {qarn::usbsim::t72_condition::staple, 32},
        {qarn::usbsim::t72_condition::skew, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qarn::usbsim::t72_condition_name(c.kind));
        // Each case needs a fresh server and device, so the fixture is taken down and set up by
        // hand inside the one test.
        TearDown();
        SetUp();
        qarn::usbsim::t72_options o;
        o.sheets = 3;
        // Placed at sheet 2, so that sheet 1 first shows the scan running normally.
        o.conditions[2] = c.kind;
        plug(o);
        ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
        const block b = ask(1);
        ASSERT_EQ(b.data, 71u);
        fetch(b.length);
        // The report, one stop, then idle: the ending phase lasts exactly one poll after the
        // condition.
        EXPECT_EQ(ask(1).data, c.state);
        EXPECT_EQ(ask(1).data, 70u);
        EXPECT_EQ(ask(1).data, 0u);
    }
}

TEST_F(T72Device, ADoubleFeedIsReportedThenItsImageFollowsAndTheScanEnds) {
    qarn::usbsim::t72_options o;
    o.sheets = 3;
    plug(o);
    // Sent as a command to the plugged device, which covers the text route as well as the setting
    // used in the other tests.
    EXPECT_EQ(device_->command({"condition", "double-feed", "1"}), "ok");
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    EXPECT_EQ(ask(1).data, 16u);
    const block b = ask(1);
    ASSERT_EQ(b.data, 71u);
    fetch(b.length);
    // Two sheets remain in the feeder, so it is the pop of the double-fed image that ended the
    // scan.
    EXPECT_EQ(ask(1).data, 70u);
}

TEST_F(T72Device, ASilentDeviceReportsNothingUntilStopped) {
    qarn::usbsim::t72_options o;
    o.sheets = 3;
    o.conditions[1] = qarn::usbsim::t72_condition::silent;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    // Repeated polls show that the silence lasts although the condition itself was erased at the
    // first one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ask(1).data, 0u);
    ASSERT_EQ(send(5), qarn::usbsim::success);
    // A stop request gets past the silence, so the driver can still end the scan.
    EXPECT_EQ(ask(1).data, 70u);
    EXPECT_EQ(device_->stops(), 1);
}

TEST_F(T72Device, AHeldStackWaitsForRelease) {
    qarn::usbsim::t72_options o;
    o.sheets = 2;
    // Sheet 1 feeds freely and the wait starts at sheet 2.
    o.hold = 2;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    block b = ask(1);
    ASSERT_EQ(b.data, 71u);
    fetch(b.length);
    // Nothing to report, and not 70: the scan is still open while the sheet is held.
    EXPECT_EQ(ask(1).data, 0u);
    EXPECT_EQ(device_->command({"release"}), "ok");
    EXPECT_EQ(ask(1).data, 71u);
}

TEST_F(T72Device, AnUnplugHalfwayThroughASheetEndsTheReadWithTheDeviceGone) {
    qarn::usbsim::t72_options o;
    o.sheets = 2;
    o.conditions[1] = qarn::usbsim::t72_condition::unplug;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    const block b = ask(1);
    ASSERT_EQ(b.data, 71u);
    ASSERT_EQ(send(2, 0, b.length), qarn::usbsim::success);
    bytes piece;
    size_t got = 0;
    int r = qarn::usbsim::success;
    // Only successful reads are added up, so got is what arrived before the device left and r is
    // the error that ended the loop.
    while (got < b.length && (r = read(piece, b.length - got)) == qarn::usbsim::success)
        got += piece.size();
    EXPECT_EQ(r, qarn::usbsim::error_no_device);
    // The announced size is the full one; half of it is sent before the device goes.
    EXPECT_EQ(got, b.length / 2);
    EXPECT_FALSE(device_->plugged());
}

TEST_F(T72Device, ALateAnswerStaysOnThePipeForTheReadAfterTheOneThatGaveUp) {
    qarn::usbsim::t72_options o;
    o.sheets = 2;
    // The delay of 800 ms lies between the two waits used below: 200 ms gives up too early, 5000
    // ms is ample.
    o.late = 2;
    o.late_ms = 800;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    const block first = ask(1);  // sheet 1 answers at once
    ASSERT_EQ(first.data, 71u);
    fetch(first.length);
    // Sent without ask(), which would wait long enough to take the answer itself.
    ASSERT_EQ(send(1), qarn::usbsim::success);
    bytes b;
    EXPECT_EQ(read(b, 12, 200), qarn::usbsim::error_timeout);  // the board is still busy
    EXPECT_TRUE(b.empty());
    // The late answer already counts as pending although it can't be read yet.
    EXPECT_EQ(device_->pending_bulk_in(0x81), 12u);  // nothing was taken away
    ASSERT_EQ(read(b, 12, 5000), qarn::usbsim::success);
    ASSERT_EQ(b.size(), 12u);
    block late{};
    std::memcpy(&late, b.data(), 12);
    EXPECT_EQ(late.command, 1u);
    EXPECT_EQ(late.data, 71u);
    // The second read took the waiting answer and no further poll was sent, so sheet 2 was fed
    // once.
    EXPECT_EQ(device_->sheets_fed(), 2);
}

// late-reads: that many reads give up at their time-out taking nothing, whatever their wait;
// the answer is there for the read after them. late-image does the same after GET_IMAGE.
TEST_F(T72Device, LateReadsTakeNothingAndLeaveTheAnswerForTheReadAfterThem) {
    qarn::usbsim::t72_options o;
    o.sheets = 2;
    // The status answer is late for sheet 1 and the image for sheet 2, each by two reads, so one
    // scan covers both settings and shows that neither touches the other's sheet.
    o.late_reads.status_sheet = 1;
    o.late_reads.image_sheet = 2;
    o.late_reads.reads = 2;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    for (int sheet = 1; sheet <= 2; ++sheet) {
        SCOPED_TRACE(sheet);
        ASSERT_EQ(send(1), qarn::usbsim::success);
        bytes b;
        const int late_reads = sheet == 1 ? 2 : 0;
        // The count is what matters, not the time: both reads fail however long they wait, and the
        // third succeeds at once.
        for (int n = 0; n < late_reads; ++n) {
            EXPECT_EQ(read(b, 12, 100), qarn::usbsim::error_timeout);
            EXPECT_TRUE(b.empty());
        }
        ASSERT_EQ(read(b, 12, 100), qarn::usbsim::success);
        block state{};
        std::memcpy(&state, b.data(), 12);
        ASSERT_EQ(state.data, 71u);
        ASSERT_EQ(send(2, 0, state.length), qarn::usbsim::success);
        for (int n = 0; n < (sheet == 2 ? 2 : 0); ++n)
            EXPECT_EQ(read(b, 1024, 100), qarn::usbsim::error_timeout);
        // The whole image is still queued after the failed reads, so the driver loses none of it.
        EXPECT_EQ(device_->pending_bulk_in(0x81), state.length);  // nothing was taken away
        ASSERT_EQ(read(b, state.length, 1000), qarn::usbsim::success);
        ASSERT_EQ(send(3), qarn::usbsim::success);
    }
}

TEST_F(T72Device, WhatAPreviousSessionLeftWaitsOnThePipeWhenPlugged) {
    qarn::usbsim::t72_options o;
    o.leftover = 100;
    plug(o);
    EXPECT_EQ(device_->pending_bulk_in(0x81), 100u);
    bytes b;
    // Asks for 1 MiB and gets the 100 bytes there are: a short transfer ends the read with
    // success.
    EXPECT_EQ(read(b, 1 << 20), qarn::usbsim::success);
    EXPECT_EQ(b.size(), 100u);
    // Draining once is enough; the pipe is empty afterwards.
    EXPECT_EQ(read(b, 12, 50), qarn::usbsim::error_timeout);
}

TEST(T72Options, SettingsAreReadAndBadOnesRefused) {
    qarn::usbsim::t72_options o;
    std::string error;
    ASSERT_TRUE(qarn::usbsim::parse_t72_options({{"sheets", "50"},
                                                 {"dpi", "300"},
                                                 {"colour", "0"},
                                                 {"jam", "2"},
                                                 {"unplug", "4"},
                                                 {"rollers", "445500"},
                                                 {"late", "3"},
                                                 {"late-ms", "900"},
                                                 {"leftover", "14"},
                                                 {"late-status", "2"},
                                                 {"late-image", "3"},
                                                 {"late-reads", "4"}},
                                                o, error))
        << error;
    // late and late-ms delay one answer by time, while late-status, late-image and late-reads
    // count failed reads; the similar names must end up in different fields.
    EXPECT_EQ(o.late, 3);
    EXPECT_EQ(o.late_ms, 900);
    EXPECT_EQ(o.leftover, 14);
    EXPECT_EQ(o.late_reads.status_sheet, 2);
    EXPECT_EQ(o.late_reads.image_sheet, 3);
    EXPECT_EQ(o.late_reads.reads, 4u);
    EXPECT_EQ(o.sheets, 50);
    EXPECT_EQ(o.rollers, 445500u);
    EXPECT_EQ(o.dpi, 300);
    EXPECT_FALSE(o.colour);
    EXPECT_EQ(o.conditions.at(2), qarn::usbsim::t72_condition::jam);
    EXPECT_EQ(o.conditions.at(4), qarn::usbsim::t72_condition::unplug);
    // Each entry has a single fault: no number, a value out of range such as sheet 0, a width
    // without its height, or a key that does not exist.
    const qarn::usbsim::settings bad[] = {
        {{"sheets", "many"}},  {{"jam", "0"}},         {{"dpi", "10"}},       {{"width", "100"}},
        {{"quality", "0"}},    {{"feeder", "1"}},      {{"rollers", "worn"}}, {{"late", "0"}},
        {{"late-ms", "soon"}}, {{"leftover", "some"}}, {{"late-reads", "0"}}, {{"late-image", "x"}},
    };
    for (const auto& s : bad) {
        // Fresh options for each entry, so a refusal can't come from an earlier one.
        qarn::usbsim::t72_options kept;
        error.clear();
        EXPECT_FALSE(qarn::usbsim::parse_t72_options(s, kept, error)) << s.begin()->first;
        EXPECT_FALSE(error.empty());
    }
}

// A folder of side images: a, b and c, each of one grey level, and what the device makes of it.
class T72SideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/t72sides-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { nftw(dir_.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS); }
    // One flat grey level per file lets the mean of a side tell which file it came from. cv::Mat
    // takes rows first, so the image is 90 wide and 120 high.
    void write(const std::string& name, int level, int channels = 3) {
        const cv::Mat image(120, 90, channels == 3 ? CV_8UC3 : CV_8UC1, cv::Scalar::all(level));
        ASSERT_TRUE(cv::imwrite(dir_ + "/" + name, image));
    }
    std::string dir_;
};

TEST_F(T72SideFiles, SidesComeFromTheFilesInNameOrderAndStartAgain) {
    // Written out of order, so that the result depends on sorting and not on the order of
    // creation. c.png has one channel, yet must come back with three in colour.
    write("c.png", 30, 1);
    write("a.png", 200);
    write("b.jpg", 120);
    qarn::usbsim::t72_options o;
    std::string error;
    ASSERT_TRUE(qarn::usbsim::parse_t72_options({{"sides", dir_}}, o, error)) << error;
    ASSERT_EQ(o.side_files.size(), 3u);
    const struct {
        int sheet, side, level;
    } cases[] = {{1, 0, 200}, {1, 1, 120}, {2, 0, 30}, {2, 1, 200}, {3, 0, 120}};
    for (const auto& c : cases) {
        const cv::Mat image = qarn::usbsim::t72_side_image(o, c.sheet, c.side);
        ASSERT_EQ(image.size(), cv::Size(90, 120));
        EXPECT_EQ(image.channels(), 3);
        // The margin of 3 allows for the loss in b.jpg.
        EXPECT_NEAR(cv::mean(image)[0], c.level, 3) << c.sheet << "/" << c.side;
    }
    o.colour = false;
    EXPECT_EQ(qarn::usbsim::t72_side_image(o, 1, 0).channels(), 1);
}

// Goes through the three refusals in the order the parser meets them: no folder, no image files,
// and a file that can't be decoded.
TEST_F(T72SideFiles, AFolderWithoutReadableImagesIsRefused) {
    qarn::usbsim::t72_options o;
    std::string error;
    EXPECT_FALSE(qarn::usbsim::parse_t72_options({{"sides", dir_ + "/missing"}}, o, error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(qarn::usbsim::parse_t72_options({{"sides", dir_}}, o, error));
    EXPECT_NE(error.find("no image files"), std::string::npos) << error;
    // A good image sits beside the bad one, to show that one unreadable file refuses the whole
    // folder and is named in the error.
    write("a.png", 100);
    FILE* f = fopen((dir_ + "/b.png").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("not an image", f);
    fclose(f);
    error.clear();
    EXPECT_FALSE(qarn::usbsim::parse_t72_options({{"sides", dir_}}, o, error));
    EXPECT_NE(error.find("b.png"), std::string::npos) << error;
    // Even the good a.png left no trace, since the parser changes the caller's options only when
    // all settings pass.
    EXPECT_TRUE(o.side_files.empty());
}

}  // namespace
