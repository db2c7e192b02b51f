// Scans through a t72 scanner object against the simulated t72: sheets read over USB, decoded
// and finished by the pipeline, read back in order; device conditions, stop, unplug and a
// device with nothing to report end the scan with their status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "QarnScannerQd.h"
#include "api/status/status_codes.h"
#include "api/util/tiny_buffer.h"
#include "support/t72_sim.h"

using namespace qarn;
using namespace qarn::test;

namespace {

qarn::usbsim::t72_options small_sheets(int sheets) {
    qarn::usbsim::t72_options o;
    o.sheets = sheets;
    // A6 at the device's native 200 dpi, asked for by the scanner too: the pipeline keeps the
    // size.
    o.dpi = 200;
    o.width = 826;
    o.height = 1165;
    o.quality = 92;
    return o;
}

// Checks that image i is side (i % 2) of sheet (i / 2 + 1), or the front of sheet i + 1 in
// simplex, within JPEG tolerance.
void expect_sheet_sides(const t72_bench& bench, const std::vector<finished_image>& images,
                        bool simplex) {
    for (size_t i = 0; i < images.size(); ++i) {
        const int sheet = simplex ? int(i) + 1 : int(i / 2) + 1;
        const int side = simplex ? 0 : int(i % 2);
        const cv::Mat expected = qarn::usbsim::t72_side_image(bench.options(), sheet, side);
        cv::Mat got = images[i].mat();
        ASSERT_EQ(got.cols, expected.cols) << "image " << i;
        ASSERT_EQ(got.rows, expected.rows) << "image " << i;
        if (got.channels() == 3) cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
        EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
        // Not the other side or another sheet.
        const cv::Mat other = qarn::usbsim::t72_side_image(bench.options(), sheet, 1 - side);
        EXPECT_GT(registered_difference(got, other), 6.0) << "image " << i;
        const cv::Mat next = qarn::usbsim::t72_side_image(bench.options(), sheet + 1, side);
        EXPECT_GT(registered_difference(got, next), 6.0) << "image " << i;
    }
}

class T72Scan : public ::testing::Test {
protected:
    clock_mode clock_{test_clock::skipping};
};

TEST_F(T72Scan, DuplexSheetsComeFrontThenBackInOrderWithTheEndStatus) {
    t72_bench bench(small_sheets(3));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    const auto images = read_all_images(*s, end);
    ASSERT_EQ(images.size(), 6u);
    expect_sheet_sides(bench, images, false);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));  // a clean end: no more data
    EXPECT_EQ(bench.device().pops(), 3);
    EXPECT_EQ(s->run_state(), 0u);
}

}  // namespace

namespace {

// Collects the events of an asynchronous scan: images (event 10) and the end (event 12).
class event_sink {
public:
    lumo_scanner::event_callback callback() {
        return [this](lumo_scanner*, int code, void* data, uint32_t* value, void*) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (code == SCANNER_EVENT_IMAGE) {
                const auto* r = static_cast<const scanner_image_record*>(data);
                images_.push_back(r->flags & 0xF);
            } else if (code == SCANNER_EVENT_SCAN_FINISHED) {
                finished_.push_back({static_cast<const char*>(data), value ? *value : 0});
            }
            return 0;
        };
    }
    std::vector<uint32_t> images() {
        std::lock_guard<std::mutex> lock(mutex_);
        return images_;
    }
    std::vector<std::pair<std::string, uint32_t>> finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::vector<uint32_t> images_;  // the status bits of each image
    std::vector<std::pair<std::string, uint32_t>> finished_;
};

// Waits (real time) until the scanner's threads are idle.
bool wait_idle(lumo_scanner& s) {
    for (int i = 0; i < 2000; ++i) {
        if (s.run_state() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

// While nobody reads the finished images, the rest of the feed stays in the device: the sheet
// whose images wait, the next one and two raw sheets are taken from it, not the whole feed.
// Every page then arrives, in order.
TEST_F(T72Scan, AClientThatReadsNothingLeavesTheFeedInTheDevice) {
    t72_bench bench(small_sheets(12));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    // The feed settles while no image is read; it would run through without the bound.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < until && bench.device().pops() < 12)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(bench.device().pops(), 4);
    uint32_t end = 0;
    const auto images = read_all_images(*s, end);
    ASSERT_EQ(images.size(), 24u);
    expect_sheet_sides(bench, images, false);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
}

// A sheet's back waits for room as a sheet does: with one image read, the client finds at most
// two waiting, not a whole sheet more. Every page then arrives, in order.
TEST_F(T72Scan, TheBackOfASheetWaitsForRoomAsASheetDoes) {
    t72_bench bench(small_sheets(6));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    finished_image first;
    s->get_image_info(&first.record, sizeof first.record);
    unsigned size = 0;
    ASSERT_EQ(s->read_image_data(nullptr, &size), uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    first.bytes.assign(size, 0);
    unsigned got = size;
    ASSERT_EQ(s->read_image_data(first.bytes.data(), &got), 0u);
    uint8_t spare[16];
    unsigned extra = sizeof spare;
    s->read_image_data(spare, &extra);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < until && s->images_waiting() <= 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(s->images_waiting(), 2u);
    uint32_t end = 0;
    auto images = read_all_images(*s, end);
    images.insert(images.begin(), std::move(first));
    ASSERT_EQ(images.size(), 12u);
    expect_sheet_sides(bench, images, false);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
}

TEST_F(T72Scan, SimplexKeepsTheFrontOfEverySheet) {
    t72_bench bench(small_sheets(3));
    auto s = bench.open_scanner(true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    const auto images = read_all_images(*s, end);
    ASSERT_EQ(images.size(), 3u);
    expect_sheet_sides(bench, images, true);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
}

TEST_F(T72Scan, TheResolutionSetByNameSizesTheFinishedImages) {
    // The device scans A6 at its native 200 dpi; the pipeline brings the page to the
    // resolution asked for through the option store.
    for (const int dpi : {200, 300, 150}) {
        SCOPED_TRACE(dpi);
        t72_bench bench(small_sheets(1));
        auto s = bench.open_scanner(true);
        ASSERT_TRUE(s);
        EXPECT_NE(s->options().set("resolution", dpi), uint32_t(SCANNER_ERR_OUT_OF_RANGE));
        nlohmann::json applied;
        ASSERT_TRUE(s->options().get("resolution", applied));
        EXPECT_EQ(applied, dpi);
        EXPECT_EQ(s->start(), 0u);
        uint32_t end = 0;
        const auto images = read_all_images(*s, end);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(s->record().resolution_dst, float(dpi));
        EXPECT_EQ(s->record().resolution_native, 200.0f);
        EXPECT_NEAR(double(images[0].record.pixels_per_line), 826.0 * dpi / 200, 2.0);
        EXPECT_NEAR(double(images[0].record.lines), 1165.0 * dpi / 200, 2.0);
    }
}

TEST_F(T72Scan, TheEndOfAScanComesWithItsStatusAndText) {
    const struct {
        const char* what;
        int sheet;
        qarn::usbsim::t72_condition kind;
        uint32_t status;
        size_t images;
    } cases[] = {
        {"clean", 0, qarn::usbsim::t72_condition::jam, 0, 6},
        {"jam", 2, qarn::usbsim::t72_condition::jam, SCANNER_ERR_DEVICE_PAPER_JAMMED, 2},
        {"cover", 3, qarn::usbsim::t72_condition::cover_open, SCANNER_ERR_DEVICE_COVER_OPENNED, 4},
        // Staple detection is off by default: the case switches it on.
        {"staple", 2, qarn::usbsim::t72_condition::staple, SCANNER_ERR_DEVICE_STAPLE_ON, 2},
        {"skew", 2, qarn::usbsim::t72_condition::skew, SCANNER_ERR_DEVICE_PAPER_SKEW, 2},
        {"no paper", 2, qarn::usbsim::t72_condition::no_paper, SCANNER_ERR_DEVICE_NO_PAPER, 2},
        {"jam first", 1, qarn::usbsim::t72_condition::jam, SCANNER_ERR_DEVICE_PAPER_JAMMED, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qarn::usbsim::t72_options o = small_sheets(3);
        if (c.sheet) o.conditions[c.sheet] = c.kind;
        t72_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        if (c.kind == qarn::usbsim::t72_condition::staple) s->options().set("is-staple", true);
        event_sink events;
        s->set_event_callback(events.callback(), true);
        s->start();
        ASSERT_TRUE(wait_idle(*s));
        EXPECT_EQ(events.images().size(), c.images);
        const auto finished = events.finished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, c.status);
        const char* text = qarn::end_of_scan_text(int(c.status), false);
        EXPECT_EQ(finished[0].first, text ? text : "");
        EXPECT_FALSE(finished[0].first.empty());
    }
}

TEST_F(T72Scan, AJamEndsTheReadScanWithTheJamAfterTheImagesBeforeIt) {
    qarn::usbsim::t72_options o = small_sheets(3);
    o.conditions[2] = qarn::usbsim::t72_condition::jam;
    t72_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    const auto images = read_all_images(*s, end);
    ASSERT_EQ(images.size(), 2u);
    expect_sheet_sides(bench, images, false);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_DEVICE_PAPER_JAMMED));
}

namespace {

// The linked pipeline, except that its 1-bit conversion runs out of memory.
const pipeline_calls& pipeline_failing_mono() {
    static const pipeline_calls calls = [] {
        pipeline_calls c = linked_pipeline_calls();
        c.gray_to_mono = [](imgproc*, const uint8_t*, uint32_t, uint32_t, uint32_t, int32_t, bool,
                            bool) { return std::vector<uint8_t>(); };
        return c;
    }();
    return calls;
}

}  // namespace

TEST_F(T72Scan, AnImageThatCannotBeKeptEndsTheScanWithTheFailure) {
    t72_bench bench(small_sheets(3));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    s->set_pipeline_calls(pipeline_failing_mono());
    s->set_colour_mode(settings_word::color_mode_bw);
    event_sink events;
    s->set_event_callback(events.callback(), true);
    s->start();
    ASSERT_TRUE(wait_idle(*s));
    // No black-and-white page can be made: none is handed out, and the scan does not end as a
    // good one.
    EXPECT_TRUE(events.images().empty());
    const auto finished = events.finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].second, uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
}

TEST_F(T72Scan, FailedImagesAreDumpedIntoTheirFolderWithoutReplacingAnything) {
    t72_bench bench(small_sheets(1));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    const std::string folder = s->failed_image_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.substr(folder.size() - 12), "/failedimgs/");
    tiny_buffer packet(4, nullptr, "t", "dat", 0);
    uint64_t length = 4;
    std::memcpy(packet.data(0, &length), "\xFF\xD8\xFF\xD9", 4);
    // A link planted where the dump goes is neither followed nor replaced.
    const std::string target = folder + "target";
    const std::string planted = folder + "0007-opencv-excep.jpg";
    ::unlink(planted.c_str());
    ::unlink(target.c_str());
    ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0);
    s->dump_failed_image(packet, 7, "opencv-excep");
    struct stat st {};
    EXPECT_NE(::stat(target.c_str(), &st), 0);  // nothing written through the link
    ASSERT_EQ(::stat((folder + "0007-opencv-excep-1.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::unlink(planted.c_str());
    ::unlink((folder + "0007-opencv-excep-1.jpg").c_str());
}

TEST_F(T72Scan, AConditionWhoseDetectionIsOffGoesUnnoticed) {
    const struct {
        const char* what;
        const char* option;
        qarn::usbsim::t72_condition kind;
    } cases[] = {
        {"staple (off by default)", nullptr, qarn::usbsim::t72_condition::staple},
        {"double feed", "is-ultrosonic", qarn::usbsim::t72_condition::double_feed},
        {"skew", "is-check-askew", qarn::usbsim::t72_condition::skew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qarn::usbsim::t72_options o = small_sheets(3);
        o.conditions[2] = c.kind;
        t72_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        if (c.option) s->options().set(c.option, false);
        event_sink events;
        s->set_event_callback(events.callback(), true);
        s->start();
        ASSERT_TRUE(wait_idle(*s));
        EXPECT_EQ(events.images().size(), 6u);
        for (uint32_t st : events.images()) EXPECT_EQ(st, 0u);
        const auto finished = events.finished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, 0u);
    }
}

TEST_F(T72Scan, ADoubleFeedFollowsTheDoubleFeedChoice) {
    constexpr uint32_t image_status_double = 1;  // the final image's status of a double feed
    const struct {
        const char* what;
        int sheet;
        uint32_t choice;  // double_feed_: bit 0 go on after a double feed, bit 1 hand it out
        size_t images;    // duplex: two a sheet
        size_t double_images;
        uint32_t end;
    } cases[] = {
        // The double-fed sheet's images are handed out, marked, only when the choice says so;
        // a choice other than "discard and stop" ends the scan as a normal one.
        {"first, discard and stop", 1, 0, 0, 0, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {"first, hand out and stop", 1, 2, 2, 2, 0},
        {"first, go on without the image", 1, 1, 0, 0, 0},
        {"later, discard and stop", 2, 0, 2, 0, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {"later, hand out and stop", 2, 2, 4, 2, 0},
        {"later, hand out and go on", 2, 3, 4, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qarn::usbsim::t72_options o = small_sheets(3);
        o.conditions[c.sheet] = qarn::usbsim::t72_condition::double_feed;
        t72_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        s->set_double_feed(c.choice);
        event_sink events;
        s->set_event_callback(events.callback(), true);
        s->start();
        ASSERT_TRUE(wait_idle(*s));
        const auto images = events.images();
        ASSERT_EQ(images.size(), c.images);
        size_t marked = 0;
        for (size_t i = 0; i < images.size(); ++i) {
            // The sheets before the double feed are normal images; the double-fed one is
            // marked as such.
            const bool of_double_sheet = i >= size_t(2 * (c.sheet - 1));
            EXPECT_EQ(images[i], of_double_sheet ? image_status_double : 0u) << i;
            if (images[i] == image_status_double) ++marked;
        }
        EXPECT_EQ(marked, c.double_images);
        const auto finished = events.finished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, c.end);
    }
}

TEST_F(T72Scan, StopInTheMiddleEndsCancelledWithTheUsbThreadIdle) {
    qarn::usbsim::t72_options o = small_sheets(5);
    o.hold = 2;  // the second sheet waits: the stop comes while the scan runs
    t72_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    const int stops_at_open = bench.device().stops();  // a previous connection's scan ended
    EXPECT_EQ(s->start(), 0u);
    EXPECT_EQ(s->stop(), 0u);
    EXPECT_FALSE(s->is_usb_thread_running());
    EXPECT_EQ(s->run_state(), 0u);
    EXPECT_EQ(bench.device().stops() - stops_at_open, 1);
    uint32_t end = 0;
    const auto images = read_all_images(*s, end);
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_USER_CANCELED));
    EXPECT_EQ(bench.device().sheets_fed(), 1);
}

TEST_F(T72Scan, AnUnplugMidSheetEndsWithTheLostDevice) {
    qarn::usbsim::t72_options o = small_sheets(3);
    o.conditions[2] = qarn::usbsim::t72_condition::unplug;
    t72_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), 0u);
    uint32_t end = 0;
    const auto images = read_all_images(*s, end);
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_DEVICE_NOT_FOUND));
    EXPECT_TRUE(wait_idle(*s));
    EXPECT_EQ(bench.device().pops(), 1);
}

TEST_F(T72Scan, ADeviceWithNothingToReportTimesOutOnTheDriversClock) {
    qarn::usbsim::t72_options o = small_sheets(3);
    o.conditions[1] = qarn::usbsim::t72_condition::silent;
    t72_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    clock_mode racing(test_clock::racing);  // a real millisecond is a second
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(s->start(), uint32_t(SCANNER_ERR_TIMEOUT));
    uint32_t end = 0;
    EXPECT_TRUE(read_all_images(*s, end).empty());
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));  // the start reported the end already
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}
