// The simulated t81: one JPEG per sheet with both sides and the trailer, the command blocks it
// answers, its version text, scripted conditions reported once at their sheet, and its settings.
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
#include "usbsim/t81_device.h"

namespace {

using qarn::usbsim::bytes;
using qarn::usbsim::t81_condition;

// Checks a simulated scanner from the client's side of a socket: the fixture starts a server in a
// temporary directory, plugs a device into it and opens a handle, and the tests then talk through
// bulk transfers. A command goes out on endpoint 0x02 as three words, and replies, texts and
// images come back on 0x81 in the order they were queued, so a reply left unread is met by the
// next read. The helpers build on each other, from single transfers to a poll that also reads and
// pops the image it announces. They need plug() first, since the handle is null before it. The
// encoder and settings tests run without a device.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Three 32-bit words with no padding, exactly the 12 bytes of a reply, so ask() can copy one
// straight in. send() writes the same order by hand.
struct block {
    uint32_t command, data, length;
};

class T81Device : public ::testing::Test {
protected:
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer and the path
    // is taken from the pattern afterwards. A TMPDIR that is set but empty counts as unset.
    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/t81dev-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
        server_ = std::make_unique<qarn::usbsim::server>(dir_);
    }
    // The handle goes before the server it is connected to, and the files go last. FTW_DEPTH
    // visits a directory after its contents, so remove() finds it empty; FTW_PHYS keeps the walk
    // from following symbolic links out of the directory.
    void TearDown() override {
        handle_.reset();
        server_.reset();
        nftw(dir_.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    }
    // A width of 0 means the test chose no layout, and 200 by 280 keeps the images small. The
    // options come by value, so the caller's copy keeps its 0.
    void plug(qarn::usbsim::t81_options o) {
        if (o.layout.width == 0) {
            o.layout.width = 200;
            o.layout.height = 280;
        }
        device_ = std::make_shared<qarn::usbsim::t81_device>("t81", o);
        ASSERT_EQ(server_->plug(device_), 0);
        handle_ = std::make_unique<qarn::usbsim::device_handle>(server_->socket_path("t81"));
        ASSERT_EQ(handle_->open(), qarn::usbsim::success);
    }
    int send(uint32_t command, uint32_t data = 0, uint32_t length = 0) {
        uint8_t b[12];
        std::memcpy(b, &command, 4);
        std::memcpy(b + 4, &data, 4);
        std::memcpy(b + 8, &length, 4);
        int moved = 0;
        return handle_->bulk_transfer(0x02, b, 12, &moved, 1000);
    }
    // Shrinks the buffer to what arrived, so a short read shows in its size and a timeout with no
    // data leaves it empty.
    int read(bytes& out, size_t n, unsigned timeout_ms = 1000) {
        out.assign(n, 0);
        int moved = 0;
        const int r = handle_->bulk_transfer(0x81, out.data(), int(n), &moved, timeout_ms);
        out.resize(size_t(moved));
        return r;
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. A reply that is
    // not 12 bytes long comes back as zeros.
    block ask(uint32_t command, uint32_t data = 0) {
        EXPECT_EQ(send(command, data), qarn::usbsim::success);
        bytes b;
        EXPECT_EQ(read(b, 12), qarn::usbsim::success);
        block r{};
        if (b.size() == 12) std::memcpy(&r, b.data(), 12);
        return r;
    }
    // The wanted length travels in the data word here, not in the length word as in fetch(), and
    // the text arrives bare, with no 12-byte block before it.
    std::string text(uint32_t command, uint32_t length) {
        EXPECT_EQ(send(command, length), qarn::usbsim::success);
        bytes b;
        EXPECT_EQ(read(b, length), qarn::usbsim::success);
        return std::string(b.begin(), b.end());
    }
    // Reads the announced side whole and pops it.
    bytes fetch(uint32_t length) {
        EXPECT_EQ(send(2, 0, length), qarn::usbsim::success);
        bytes all, piece;
        // A side may arrive in several pieces, so each read asks for just the remainder. A failed
        // read ends the loop and leaves the result short, which the caller sees by its size.
        while (all.size() < length && read(piece, length - all.size()) == qarn::usbsim::success)
            all.insert(all.end(), piece.begin(), piece.end());
        EXPECT_EQ(send(3), qarn::usbsim::success);
        return all;
    }
    // The state of the next poll; a side it announces is fetched and popped.
    uint32_t poll_and_fetch() {
        const block b = ask(1);
        // 71 and 203 are the states that come with an image. Other states that carry data, such as
        // the calibration's 198, are not read here.
        if ((b.data == 71 || b.data == 203) && b.length) fetch(b.length);
        return b.data;
    }

    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
    // Shared with the server, so a test can still look at the counters and the plugged state after
    // the device has gone.
    std::shared_ptr<qarn::usbsim::t81_device> device_;
    std::unique_ptr<qarn::usbsim::device_handle> handle_;
};

// The mean absolute difference per channel value, in grey levels. For a 240 by 320 colour side
// that is 230,400 values, so a limit of 3.0 allows a total of 691,200. Both images must have the
// same size and type.
double mean_difference(const cv::Mat& a, const cv::Mat& b) {
    return cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
}

// The two sides of a decoded sheet image: the front is the right half, the back the left.
void halves(const cv::Mat& both, cv::Mat& front, cv::Mat& back) {
    // The results are views into the decoded image, not copies. With 480 columns the back is 0 to
    // 239 and the front 240 to 479; an odd last column would be left out.
    const int half = both.cols / 2;
    front = both.colRange(half, half * 2);
    back = both.colRange(0, half);
}

TEST(T81Encoding, ASheetIsOneJpegOfBothSidesFollowedByTheTrailer) {
    qarn::usbsim::sheet_layout l;
    l.width = 240;
    l.height = 320;
    const cv::Mat front = qarn::usbsim::scanned_side(l, 2, 0);
    const cv::Mat back = qarn::usbsim::scanned_side(l, 2, 1);
    const bytes sheet = qarn::usbsim::t81_encode_sheet(front, back, 2, 300, 95);
    ASSERT_GT(sheet.size(), 8u);
    EXPECT_EQ(sheet[0], 0xFF);  // the JPEG starts the data: no blocks, no tags
    EXPECT_EQ(sheet[1], 0xD8);
    const size_t n = sheet.size();
    EXPECT_EQ(sheet[n - 2], 0xFB);
    EXPECT_EQ(sheet[n - 1], 0x36);
    // The trailer's length, most significant byte first, sits just before the two closing bytes.
    const uint32_t l32 = uint32_t(sheet[n - 6]) << 24 | uint32_t(sheet[n - 5]) << 16 |
                         uint32_t(sheet[n - 4]) << 8 | sheet[n - 3];
    // The length counts the whole trailer: 2 opening bytes, the text, these 4 bytes and the 2
    // closing ones. The 37 characters expected below make it 45. Less than 8 would put the start
    // of the text range past its end.
    ASSERT_GE(l32, 8u);
    ASSERT_LE(l32, n);
    EXPECT_EQ(sheet[n - l32 - 2], 0xFF);  // the JPEG's end marker right before the trailer
    EXPECT_EQ(sheet[n - l32 - 1], 0xD9);
    EXPECT_EQ(std::string(sheet.begin() + long(n - l32 + 2), sheet.begin() + long(n - 6)),
              "stamp:2\nside:front\npaper-id:2\ndpi:300");
    const cv::Mat decoded = cv::imdecode(sheet, cv::IMREAD_COLOR);
    ASSERT_EQ(decoded.size(), cv::Size(480, 320));
    cv::Mat f, b;
    halves(decoded, f, b);
    EXPECT_LT(mean_difference(f, front), 3.0);
    EXPECT_LT(mean_difference(b, back), 3.0);
    // Shows that the two sides differ enough for the checks above to notice swapped halves.
    EXPECT_GT(mean_difference(f, back), 3.0);
}

TEST_F(T81Device, FeedsEachSheetAsOneImageThenReportsStoppedOnce) {
    qarn::usbsim::t81_options o;
    o.sheets = 2;
    plug(o);
    EXPECT_EQ(ask(13).data, 1u);                        // paper in the feeder
    EXPECT_EQ(ask(256).data, 16u);                      // awake
    EXPECT_EQ(ask(1).data, 0u);                         // not scanning: nothing to report
    // The shifts bind tighter than the ors, so the word is 0x204A0.
    const uint32_t word = 0x20400 | 1u << 5 | 2u << 6;  // colour, 300 dpi
    ASSERT_EQ(send(9, word), qarn::usbsim::success);
    // The count asked for is far above the two sheets loaded, so it is the empty feeder that ends
    // the scan.
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    for (int sheet = 1; sheet <= 2; ++sheet) {
        SCOPED_TRACE("sheet " + std::to_string(sheet));
        const block b = ask(1);
        ASSERT_EQ(b.data, 71u);
        const bytes raw = fetch(b.length);
        ASSERT_EQ(raw.size(), b.length);
        const cv::Mat decoded = cv::imdecode(raw, cv::IMREAD_COLOR);
        ASSERT_EQ(decoded.size(), cv::Size(400, 280));
        cv::Mat front, back;
        halves(decoded, front, back);
        EXPECT_LT(mean_difference(front, device_->side_image(sheet, 0)), 3.0);
        EXPECT_LT(mean_difference(back, device_->side_image(sheet, 1)), 3.0);
        // The text ends 6 bytes before the end of the data, so 60 bytes take in the resolution
        // line with room to spare.
        const std::string tail(raw.end() - 60, raw.end());
        EXPECT_NE(tail.find("dpi:300"), std::string::npos);  // the word's resolution
    }
    EXPECT_EQ(ask(1).data, 70u);
    EXPECT_EQ(ask(1).data, 0u);
    EXPECT_EQ(ask(13).data, 0u);  // the feeder is empty
    EXPECT_EQ(device_->config_word(), word);
    EXPECT_EQ(device_->start_count(), 0xFFFFu);
    EXPECT_EQ(device_->pops(), 2);
    EXPECT_EQ(ask(12).data, 2u);  // scan count
    EXPECT_EQ(ask(30).data, 2u);  // roller count
    ASSERT_EQ(send(32, 0, 4), qarn::usbsim::success);
    EXPECT_EQ(ask(12).data, 0u);
}

TEST_F(T81Device, AnswersItsVersionTextSerialAndValues) {
    qarn::usbsim::t81_options o;
    o.family = "G81B";
    o.date_code = "231021";
    plug(o);
    // Ten characters: the family's four followed by the six of the date code.
    EXPECT_EQ(text(7, 10), "G81B231021");
    EXPECT_EQ(text(29, 14), "T81S2026000001");
    ASSERT_EQ(send(52, 0x1234), qarn::usbsim::success);
    EXPECT_EQ(ask(53).data, 0x1234u);
    ASSERT_EQ(send(42, 77), qarn::usbsim::success);
    EXPECT_EQ(ask(43).data, 77u);
    ASSERT_EQ(send(39, 0x7FFFFFFF), qarn::usbsim::success);
    EXPECT_EQ(ask(40).data, 0x7FFFFFFFu);
}

TEST_F(T81Device, TheSerialReplyStaysOnThePipeUntilRead) {
    // What a previous session left unread is still there when the device is opened again, and
    // the 14 bytes of a serial request wait until somebody reads them.
    qarn::usbsim::t81_options o;
    o.leftover = 100;
    plug(o);
    EXPECT_EQ(device_->pending_bulk_in(0x81), 100u);
    ASSERT_EQ(send(29, 14), qarn::usbsim::success);
    EXPECT_EQ(device_->pending_bulk_in(0x81), 114u);
    bytes b;
    // Asks for far more than is waiting: the read still succeeds, short, with the 100 old bytes
    // and the 14 new ones together.
    EXPECT_EQ(read(b, 1 << 20), qarn::usbsim::success);
    EXPECT_EQ(b.size(), 114u);
    // The pipe is now empty, and the short timeout keeps the wait for nothing brief.
    EXPECT_EQ(read(b, 12, 50), qarn::usbsim::error_timeout);
}

TEST_F(T81Device, ConditionsAreReportedOnceAtTheirSheet) {
    // After a state that ends the scan, 70 follows and then 0, with sheets 2 and 3 never
    // announced. After one that does not, such as hole, sheets 2 and 3 still come as 71 each
    // before the 70.
    const struct {
        t81_condition kind;
        std::vector<uint32_t> states;  // the polls from sheet 2 on (sheet 1 fed and read)
    } cases[] = {
        {t81_condition::no_paper, {2, 70, 0}},
        {t81_condition::jam, {8, 70, 0}},
        {t81_condition::cover_open, {1, 70, 0}},
        {t81_condition::hole, {84, 71, 71, 70}},  // the scan goes on
        {t81_condition::lens_dirty, {204, 71, 71, 70}},
        {t81_condition::lens_dirty_stop, {205, 70, 0}},  // too dirty to go on
        {t81_condition::double_feed, {16, 203, 70, 0}},  // its image, then the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qarn::usbsim::t81_condition_name(c.kind));
        // The framework has already run SetUp once and will run TearDown after the last case, so
        // each case first clears what stands and then starts a fresh server, where the same device
        // name can be plugged again.
        TearDown();
        SetUp();
        qarn::usbsim::t81_options o;
        o.sheets = 3;
        // Conditions are keyed by sheet number, counted from 1. No configuration word is sent in
        // this test, and the double feed is still detected.
        o.conditions[2] = c.kind;
        plug(o);
        ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
        EXPECT_EQ(poll_and_fetch(), 71u);
        std::vector<uint32_t> seen;
        for (size_t i = 0; i < c.states.size(); ++i) seen.push_back(poll_and_fetch());
        EXPECT_EQ(seen, c.states);
    }
}

TEST_F(T81Device, AFlatFieldCalibrationSendsProgressTextsThenItsFinalText) {
    qarn::usbsim::t81_options o;
    plug(o);
    ASSERT_EQ(send(18, 1), qarn::usbsim::success);
    const struct {
        uint32_t state;
        const char* text;
    } expected[] = {
        {198, "flat-field 1"},
        {198, "flat-field 2"},
        {198, "flat-field 3"},
        {202, "flat-field done"},
    };
    for (const auto& e : expected) {
        const block b = ask(1);
        EXPECT_EQ(b.data, e.state);
        bytes t;
        // The text follows its block directly, without the read and pop commands a sheet needs.
        // Left unread, it would be taken for the next poll's reply.
        ASSERT_EQ(read(t, b.length), qarn::usbsim::success);
        EXPECT_EQ(std::string(t.begin(), t.end()), e.text);
    }
    EXPECT_EQ(ask(1).data, 0u);  // over: nothing to report
}

TEST_F(T81Device, ADoubleFeedGoesUnnoticedWhenTheWordSwitchesTheCheckOff) {
    qarn::usbsim::t81_options o;
    o.sheets = 1;
    o.conditions[1] = t81_condition::double_feed;
    plug(o);
    ASSERT_EQ(send(9, 0x20400), qarn::usbsim::success);  // no ultrasonic check
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    // An ordinary 71, where the same condition with the check on gives 16 and then 203.
    EXPECT_EQ(poll_and_fetch(), 71u);
    EXPECT_EQ(poll_and_fetch(), 70u);
}

TEST_F(T81Device, ASilentDeviceReportsNothingUntilStopped) {
    qarn::usbsim::t81_options o;
    o.sheets = 3;
    o.conditions[1] = t81_condition::silent;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    // 0 is also what an idle device answers, so the state alone does not tell a silent scan from
    // none.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ask(1).data, 0u);
    ASSERT_EQ(send(5), qarn::usbsim::success);
    EXPECT_EQ(ask(1).data, 70u);
    EXPECT_EQ(device_->stops(), 1);
}

TEST_F(T81Device, AStopLetsTheSheetInFlightBeRead) {
    qarn::usbsim::t81_options o;
    o.sheets = 3;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    const block b = ask(1);
    ASSERT_EQ(b.data, 71u);
    ASSERT_EQ(send(5), qarn::usbsim::success);
    EXPECT_EQ(ask(1).data, 71u);  // still announced until read
    // The length from the first poll still holds, because polling again neither pops nor replaces
    // the sheet.
    fetch(b.length);
    EXPECT_EQ(ask(1).data, 70u);
    EXPECT_EQ(device_->sheets_fed(), 1);
}

TEST_F(T81Device, AnUnplugHalfwayThroughASheetEndsTheReadWithTheDeviceGone) {
    qarn::usbsim::t81_options o;
    o.sheets = 2;
    o.conditions[1] = t81_condition::unplug;
    plug(o);
    ASSERT_EQ(send(4, 0xFFFF), qarn::usbsim::success);
    const block b = ask(1);
    ASSERT_EQ(b.data, 71u);
    // Sent by hand because fetch() expects its closing pop to succeed, which it cannot once the
    // device is gone.
    ASSERT_EQ(send(2, 0, b.length), qarn::usbsim::success);
    bytes piece;
    size_t got = 0;
    int r = qarn::usbsim::success;
    while (got < b.length && (r = read(piece, b.length - got)) == qarn::usbsim::success)
        got += piece.size();
    EXPECT_EQ(r, qarn::usbsim::error_no_device);
    // Whole-number division: an odd length such as 1001 would give 500.
    EXPECT_EQ(got, b.length / 2);
    EXPECT_FALSE(device_->plugged());
}

TEST(T81Options, SettingsAreReadAndBadOnesRefused) {
    qarn::usbsim::t81_options o;
    std::string error;
    // For a condition the value is the sheet it strikes, so double-feed 2 becomes conditions[2].
    ASSERT_TRUE(qarn::usbsim::parse_t81_options({{"sheets", "50"},
                                                 {"dpi", "300"},
                                                 {"colour", "0"},
                                                 {"date-code", "230303"},
                                                 {"double-feed", "2"},
                                                 {"unplug", "4"},
                                                 {"leftover", "14"},
                                                 {"lens-dirty-stop", "3"},
                                                 {"upgrade", "refuse"},
                                                 {"backup", "fails"}},
                                                o, error))
        << error;
    EXPECT_EQ(o.sheets, 50);
    EXPECT_EQ(o.layout.dpi, 300);
    EXPECT_FALSE(o.layout.colour);
    EXPECT_EQ(o.firmware(), "T81A230303");
    EXPECT_EQ(o.leftover, 14);
    EXPECT_EQ(o.conditions.at(2), t81_condition::double_feed);
    EXPECT_EQ(o.conditions.at(4), t81_condition::unplug);
    EXPECT_EQ(o.conditions.at(3), t81_condition::lens_dirty_stop);
    EXPECT_EQ(o.upgrade, "refuse");
    EXPECT_FALSE(o.backup_works);
    // The firmware setting replaces the whole version text, family and date code together, and may
    // be shorter than the usual ten characters.
    qarn::usbsim::t81_options short_version;
    ASSERT_TRUE(qarn::usbsim::parse_t81_options({{"firmware", "T81"}}, short_version, error));
    EXPECT_EQ(short_version.firmware(), "T81");
    // One setting per entry, so a refusal can be blamed on it and the failure message can name it
    // by the first key.
    const qarn::usbsim::settings bad[] = {
        {{"sheets", "many"}},    {{"jam", "0"}},
        {{"dpi", "10"}},         {{"width", "100"}},
        {{"quality", "0"}},      {{"feeder", "1"}},
        {{"date-code", "2303"}}, {{"date-code", "23a303"}},
        {{"paper", "A9"}},       {{"upgrade", "maybe"}},
        {{"backup", "1"}},
    };
    for (const auto& s : bad) {
        qarn::usbsim::t81_options kept;
        // Emptied each time, so the check below sees this call's message and not one left by the
        // entry before.
        error.clear();
        EXPECT_FALSE(qarn::usbsim::parse_t81_options(s, kept, error)) << s.begin()->first;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
