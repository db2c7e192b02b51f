// Scans against the simulated t74: one image per side, fetched on the image-ready records; a
// device error stops the fetching until STOPSCAN, whose drain fetches what the device still
// holds; the end status follows the device's error, the user's stop or the silence limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "QarnScannerQd.h"
#include "support/t74_bench.h"

using namespace qarn;
using namespace qarn::test;

namespace {

constexpr uint32_t image_status_double = 1;  // a final image's status: of a double-fed sheet
constexpr uint32_t clean_end = SCANNER_ERR_NO_DATA;  // what the image reading ends with

qarn::usbsim::t74_options sheets(int n) {
    qarn::usbsim::t74_options o;
    o.sheets = n;
    o.quality = 92;
    return o;
}

// Starts a scan on the scanner and reads it to its end.
std::vector<finished_image> scan(t74_under_test& s, uint32_t& end) {
    const uint32_t started = s.start();
    if (started != 0) {
        end = started;
        return {};
    }
    return read_all_images(s, end);
}

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST(T74Scan, ThreeDuplexSheetsGiveSixImagesThatAreTheGeneratedSides) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(sheets(3));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    uint32_t end = 0;
    const auto images = scan(*s, end);
    ASSERT_EQ(images.size(), 6u);
    for (size_t i = 0; i < images.size(); ++i) {
        const int sheet = int(i / 2) + 1, side = int(i % 2);
        const cv::Mat expected = bench.device().side_image(sheet, side);
        cv::Mat got = images[i].mat();
        ASSERT_EQ(got.size(), expected.size()) << "image " << i;
        ASSERT_EQ(got.channels(), 3) << "image " << i;
        cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
        EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
        EXPECT_GT(registered_difference(got, bench.device().side_image(sheet, 1 - side)), 6.0)
            << "image " << i;
        EXPECT_EQ(images[i].record.flags & 0xF, 0u) << "image " << i;
    }
    EXPECT_EQ(end, clean_end);  // STOPSCAN with nothing wrong ends the scan with 0
    EXPECT_EQ(bench.device().pops(), 6);
    // The settings word and the 4340-byte record went to the device before the start.
    const auto log = bench.device().accesses();
    ASSERT_EQ(values_of(log, true, t74_register::SET_IMAGE_PARAMS), std::vector<uint32_t>{4340u});
    EXPECT_EQ(bench.device().image_record().size(), 4340u);
    EXPECT_EQ(values_of(log, true, t74_register::SET_CONFIG).size(), 1u);
    EXPECT_EQ(values_of(log, true, t74_register::SCAN_CMD), std::vector<uint32_t>{0u});
}

TEST(T74Scan, ASimplexScanGetsTheFrontOfEachSheet) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(sheets(2));
    auto s = bench.open_scanner(true);
    ASSERT_TRUE(s);
    uint32_t end = 0;
    const auto images = scan(*s, end);
    ASSERT_EQ(images.size(), 2u);
    for (size_t i = 0; i < images.size(); ++i) {
        cv::Mat got = images[i].mat();
        cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
        EXPECT_LT(registered_difference(got, bench.device().side_image(int(i) + 1, 0)), 3.0) << i;
    }
    EXPECT_EQ(end, clean_end);
    EXPECT_EQ(bench.device().pops(), 2);
}

// "Scan N sheets" counts sheets: the device, which counts images, is asked for both sides of
// each in duplex.
TEST(T74Scan, AGivenNumberOfSheetsIsScannedWithTheirSides) {
    const struct {
        bool simplex;
        int count;
        size_t images;
    } rows[] = {{false, 2, 4}, {true, 2, 2}, {false, 1, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << (r.simplex ? "simplex " : "duplex ") << r.count);
        clock_mode clock(test_clock::skipping);
        t74_bench bench(sheets(5));
        auto s = bench.open_scanner(r.simplex);
        ASSERT_TRUE(s);
        s->options().set("scan-mode", "扫描指定张数");
        s->options().set("scan-count", r.count);
        uint32_t end = 0;
        EXPECT_EQ(scan(*s, end).size(), r.images);
        EXPECT_EQ(end, clean_end);
        EXPECT_EQ(bench.device().sheets_fed(), r.count);
    }
}

TEST(T74Scan, AMidScanDoubleFeedIsDrainedWithTheImagesMarked) {
    clock_mode clock(test_clock::skipping);
    const struct {
        const char* what;
        uint32_t choice;  // the double-feed image option
        size_t marked;    // images that carry the double-feed mark
    } cases[] = {
        {"images of the double-fed sheet wanted", 3, 2},
        {"not wanted", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = sheets(3);
        o.conditions[2] = qarn::usbsim::t74_condition::double_feed;
        t74_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        s->set_double_feed(c.choice);
        uint32_t end = 0;
        const auto images = scan(*s, end);
        // The first sheet as usual; the double-fed sheet's two sides wait in the device until
        // the STOPSCAN drain fetches them; the third sheet is never fed.
        EXPECT_EQ(bench.device().pops(), 4);
        EXPECT_EQ(bench.device().sheets_fed(), 2);
        size_t marked = 0;
        for (const auto& i : images)
            if ((i.record.flags & 0xF) == image_status_double) ++marked;
        EXPECT_EQ(marked, c.marked);
        EXPECT_GE(images.size(), 2u);
        if (c.choice) {
            EXPECT_EQ(images.size(), 4u);
            EXPECT_EQ(end, clean_end);  // the double feed's images were wanted: a normal end
        } else {
            EXPECT_EQ(end, uint32_t(SCANNER_ERR_DEVICE_DOUBLE_FEEDING));
        }
    }
}

TEST(T74Scan, AnImageReadyRecordMarkedDoubleFedIsFetchedAtOnceAndTheScanGoesOn) {
    clock_mode clock(test_clock::skipping);
    auto o = sheets(3);
    o.conditions[2] = qarn::usbsim::t74_condition::double_marked;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    s->set_double_feed(3);
    uint32_t end = 0;
    const auto images = scan(*s, end);
    ASSERT_EQ(images.size(), 6u);
    for (size_t i = 0; i < images.size(); ++i)
        EXPECT_EQ(images[i].record.flags & 0xF, (i == 2 || i == 3) ? image_status_double : 0u) << i;
    EXPECT_TRUE(s->device_errors().empty());
}

TEST(T74Scan, DeviceErrorsEndTheScanWithTheirStatus) {
    clock_mode clock(test_clock::skipping);
    const struct {
        qarn::usbsim::t74_condition kind;
        uint32_t end;
    } cases[] = {
        {qarn::usbsim::t74_condition::jam, SCANNER_ERR_DEVICE_PAPER_JAMMED},
        {qarn::usbsim::t74_condition::no_paper, SCANNER_ERR_DEVICE_NO_PAPER},
        {qarn::usbsim::t74_condition::cover_open, SCANNER_ERR_DEVICE_COVER_OPENNED},
        {qarn::usbsim::t74_condition::skew, SCANNER_ERR_DEVICE_PAPER_SKEW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.end));
        auto o = sheets(3);
        o.conditions[2] = c.kind;
        t74_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        uint32_t end = 0;
        EXPECT_EQ(scan(*s, end).size(), 2u);
        EXPECT_EQ(end, c.end);
    }
}

// A start on an empty feeder: the board reports its paper sensor before STOPSCAN, so the scan
// itself ends as no paper (what a caller told of the end by event hears), besides the start's
// answer for a scan that gave no image.
TEST(T74Scan, AStartOnAnEmptyFeederEndsTheScanAsNoPaper) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(sheets(0));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start(), uint32_t(SCANNER_ERR_DEVICE_NO_PAPER));
    EXPECT_EQ(s->status_word(), uint32_t(SCANNER_ERR_DEVICE_NO_PAPER));
    EXPECT_EQ(bench.device().sheets_fed(), 0);
}

TEST(T74Scan, TheImagesAreCountedAgainstTheRollerCount) {
    // Two packets per duplex sheet: three sheets and six images agree; a sheet whose sides never
    // come leaves four images for three sheets on the roller.
    clock_mode clock(test_clock::skipping);
    const struct {
        const char* what;
        bool lose;
        size_t images;
        uint32_t end;
    } cases[] = {{"every side", false, 6, clean_end},
                 {"sheet 2 lost", true, 4, uint32_t(SCANNER_ERR_CHECK_IMAGE_COUNT)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = sheets(3);
        if (c.lose) o.conditions[2] = qarn::usbsim::t74_condition::lose;
        t74_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        s->count_packets_per_sheet(2);
        uint32_t end = 0;
        EXPECT_EQ(scan(*s, end).size(), c.images);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(bench.device().pops(), int(c.images));
    }
}

// Sheet 3's front never comes off the board: every read of it times out. Asked for again until
// the silence limit, it ends the scan with the time-out, not clean, after the sides of sheets 1
// and 2; also on the board whose STOPSCAN ends the scan while it is still busy.
TEST(T74Scan, AnImageTheBoardCannotHandOverEndsTheScanWithAnError) {
    for (const uint16_t product : {uint16_t(PID_T74_A), uint16_t(PID_T74_B)}) {
        SCOPED_TRACE(product);
        auto o = sheets(3);
        o.product_id = product;
        o.late.image_sheet = 3;
        o.late.reads = 100000;
        t74_bench bench(o);
        std::unique_ptr<t74_under_test> s;
        {
            clock_mode clock(test_clock::skipping);
            s = bench.open_scanner();
            ASSERT_TRUE(s);
            ASSERT_EQ(s->start(), 0u);
        }
        clock_mode clock(test_clock::racing);  // the silence limit passes in 120 ms
        ASSERT_TRUE(eventually([&] { return !s->is_usb_thread_running(); }));
        uint32_t end = 0;
        const auto images = read_all_images(*s, end);
        ASSERT_EQ(images.size(), 4u);
        for (size_t i = 0; i < images.size(); ++i) {
            cv::Mat got = images[i].mat();
            cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
            const cv::Mat expected = bench.device().side_image(int(i / 2) + 1, int(i % 2));
            EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
        }
        EXPECT_EQ(end, uint32_t(SCANNER_ERR_TIMEOUT));
        EXPECT_EQ(bench.device().pops(), 4);
    }
}

// A board whose count keeps announcing an image that every read fails to bring, while its
// interrupt pipe is silent (each read of it times out at once): a failed fetch is no progress,
// and the scan ends with the silence time-out once the limit has passed on the driver's clock
// since the last record, not by asking on for ever.
TEST(T74Scan, FetchesThatKeepFailingEndTheScanAtTheSilenceLimit) {
    auto o = sheets(3);
    o.quality = 5;  // each request queues the side again on the unread pipe: small ones
    t74_bench bench(o);
    std::unique_ptr<t74_under_test> s;
    {
        clock_mode clock(test_clock::skipping);
        s = bench.open_scanner();
    }
    ASSERT_TRUE(s);
    std::atomic<uint64_t> timed_out_at{0};  // on the driver's clock
    s->set_event_callback(
        [&](lumo_scanner*, int event, void*, uint32_t* value, void*) {
            if (event == SCANNER_EVENT_ERROR_TEXT && value && *value == SCANNER_ERR_TIMEOUT)
                timed_out_at = current_clock().now_ms();
            return 0;
        },
        false);
    const auto fetches = [&] {
        return values_of(bench.device().accesses(), true, t74_register::REQUEST_IMAGE).size();
    };
    qarn::usbsim::fault unreadable;
    unreadable.endpoint = 0x81;  // bulk-IN: every read of an image fails at once
    unreadable.count = 0;
    bench.device().inject(unreadable);
    // The start answers once the scan gives an image or ends.
    std::future<uint32_t> started;
    {
        clock_mode clock(test_clock::skipping);
        started = std::async(std::launch::async, [&] { return s->start(); });
        // The first sheet's two image-ready records, a failed fetch each; the board holds the
        // sides and reports nothing more.
        ASSERT_TRUE(eventually([&] { return fetches() >= 2; }));
        qarn::usbsim::fault silent;
        silent.endpoint = 0x83;
        silent.count = 0;
        silent.error = qarn::usbsim::error_timeout;
        bench.device().inject(silent);
        // A fetch that follows a read of the silent pipe, before the time races.
        const size_t seen = fetches();
        ASSERT_TRUE(eventually([&] { return fetches() >= seen + 2; }));
    }
    clock_mode clock(test_clock::racing);
    const uint64_t racing_from = current_clock().now_ms();
    while (s->is_usb_thread_running() &&
           current_clock().now_ms() - racing_from < 3 * t74_silence_limit_ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool ended = !s->is_usb_thread_running();
    if (!ended) s->stop();
    const uint32_t answer = started.get();
    ASSERT_TRUE(ended) << "the failed fetches go on past the silence limit";
    ASSERT_NE(timed_out_at.load(), 0u);
    EXPECT_LT(timed_out_at - racing_from, t74_silence_limit_ms + t74_silence_limit_ms / 2);
    EXPECT_EQ(answer, uint32_t(SCANNER_ERR_TIMEOUT));
    EXPECT_EQ(bench.device().pops(), 0);
}

// A request for an image that the board carried out while its answer was lost: the image's
// bytes wait on the pipe unasked for, and are dropped before the image is asked for again;
// every side comes once, in order.
TEST(T74Scan, AnImageRequestAnsweredWithATimeOutIsAskedForAgainOnASettledPipe) {
    auto o = sheets(3);
    o.request_timeout = 2;
    clock_mode clock(test_clock::skipping);
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    uint32_t end = 0;
    const auto images = scan(*s, end);
    ASSERT_EQ(images.size(), 6u);
    for (size_t i = 0; i < images.size(); ++i) {
        cv::Mat got = images[i].mat();
        cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
        const cv::Mat expected = bench.device().side_image(int(i / 2) + 1, int(i % 2));
        ASSERT_EQ(got.size(), expected.size()) << "image " << i;
        EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
    }
    EXPECT_EQ(end, clean_end);
    EXPECT_EQ(bench.device().pops(), 6);
}

// The pop of a delivered side that times out: a board that carried it out and lost its answer
// is not asked again (that would drop the next side unread), one that stalls is asked again
// until it takes it (or the side would come twice). Every side comes once, in order. At the
// last sheet only the STOPSCAN drain's fetch is left to make a pop given up, and the drain
// stops at its failure: the board that ends the scan while still busy would keep the last side.
TEST(T74Scan, APopThatTimesOutIsMadeAgainOnlyWhenTheBoardDidNotCarryItOut) {
    const struct {
        const char* what;
        uint16_t product;
        int pop_timeout;
        int unheard_sheet;
        int unheard_times;
    } cases[] = {{"the pop carried out, its answer lost", PID_T74_A, 2, 0, 0},
                 {"five pops the stalled board did not hear", PID_T74_A, 0, 2, 5},
                 {"six pops not heard at the last sheet", PID_T74_B, 0, 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = sheets(3);
        o.product_id = c.product;
        o.pop_timeout = c.pop_timeout;
        o.unheard_pops.sheet = c.unheard_sheet;
        o.unheard_pops.times = c.unheard_times;
        clock_mode clock(test_clock::skipping);
        t74_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        uint32_t end = 0;
        const auto images = scan(*s, end);
        ASSERT_EQ(images.size(), 6u);
        for (size_t i = 0; i < images.size(); ++i) {
            cv::Mat got = images[i].mat();
            cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
            const cv::Mat expected = bench.device().side_image(int(i / 2) + 1, int(i % 2));
            ASSERT_EQ(got.size(), expected.size()) << "image " << i;
            EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
        }
        EXPECT_EQ(end, clean_end);
        EXPECT_EQ(bench.device().pops(), 6);
    }
}

// A board that never takes the pop of sheet 2's front: a stop ends the pops at once, not after
// the two minutes a silent board is waited for.
TEST(T74Scan, AStopEndsThePopsOfABoardThatDoesNotTakeThem) {
    clock_mode clock(test_clock::skipping);
    auto o = sheets(3);
    o.unheard_pops.sheet = 2;
    o.unheard_pops.times = 1000000;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->start(), 0u);
    const auto pop_writes = [&] {
        return values_of(bench.device().accesses(), true, t74_register::POP_IMAGE).size();
    };
    ASSERT_TRUE(eventually([&] { return pop_writes() >= 4; }));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(s->stop(), 0u);
    EXPECT_TRUE(eventually([&] { return !s->is_usb_thread_running(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
    uint32_t end = 0;
    EXPECT_EQ(read_all_images(*s, end).size(), 3u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_USER_CANCELED));
}

// The end of a scan is clean only when the board holds no image, or when it cannot say and the
// last fetch went through: a board that does not answer after a failed fetch may hold the sheet.
TEST(T74Scan, AnUnknownCountOfImagesLeftAfterAFailedFetchIsNoCleanEnd) {
    const struct {
        const char* what;
        bool count_unreadable;
        uint32_t last_fetch;
        uint32_t end;
    } cases[] = {
        {"the board holds none", false, SCANNER_ERR_TIMEOUT, 0},
        {"no answer, the last fetch went through", true, 0, 0},
        {"no answer after a fetch that timed out", true, SCANNER_ERR_TIMEOUT, SCANNER_ERR_TIMEOUT},
        {"no answer after a fetch that failed", true, SCANNER_ERR_IO, SCANNER_ERR_IO},
    };
    clock_mode clock(test_clock::skipping);
    t74_bench bench(sheets(1));
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.count_unreadable) {
            qarn::usbsim::fault silent;
            silent.kind = qarn::usbsim::fault_kind::error;
            silent.endpoint = 0;
            silent.count = 0;
            bench.device().inject(silent);
        }
        EXPECT_EQ(s->undelivered_after(c.last_fetch), c.end);
        bench.device().clear_faults();
    }
}

// A scan a previous connection left running (its program gone mid-feed): the next start stops
// the board before it throws the board's images away, so that the board does not feed on into
// the drain.
TEST(T74Scan, AScanAPreviousConnectionLeftRunningIsStoppedBeforeItsDrain) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(sheets(4));
    uint8_t start[4] = {0, 0, 0, 0};
    int length = sizeof start;
    ASSERT_EQ(bench.io()->control_io(0x40, 100, t74_register::SCAN_CMD, 0, start, &length), 0);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->start(), 0u);
    EXPECT_EQ(values_of(bench.device().accesses(), true, t74_register::SCAN_CMD),
              (std::vector<uint32_t>{0u, 1u, 0u}));
}

TEST(T74Scan, AUserStopEndsTheScanAsCancelled) {
    clock_mode clock(test_clock::skipping);
    auto o = sheets(5);
    o.hold = 2;  // the second sheet waits: the stop comes while the scan runs
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->start(), 0u);
    ASSERT_TRUE(eventually([&] { return bench.device().pops() >= 2; }));
    EXPECT_EQ(s->stop(), 0u);
    uint32_t end = 0;
    const auto images = read_all_images(*s, end);
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_USER_CANCELED));
    EXPECT_EQ(values_of(bench.device().accesses(), true, t74_register::SCAN_CMD),
              (std::vector<uint32_t>{0u, 1u}));
}

TEST(T74Scan, TwoMinutesOfSilenceEndTheScanAsATimeOut) {
    auto o = sheets(3);
    o.conditions[2] = qarn::usbsim::t74_condition::silent;
    t74_bench bench(o);
    std::unique_ptr<t74_under_test> s;
    {
        clock_mode clock(test_clock::skipping);
        s = bench.open_scanner();
    }
    ASSERT_TRUE(s);
    std::vector<std::pair<int, uint32_t>> texts;
    s->set_event_callback(
        [&](lumo_scanner*, int event, void*, uint32_t* value, void*) {
            if (event == SCANNER_EVENT_ERROR_TEXT) texts.emplace_back(event, value ? *value : 0);
            return 0;
        },
        false);
    uint32_t end = 0;
    {
        clock_mode clock(test_clock::skipping);
        ASSERT_EQ(s->start(), 0u);
    }
    clock_mode clock(test_clock::racing);  // 120 s pass in 120 ms
    ASSERT_TRUE(eventually([&] { return !s->is_usb_thread_running(); }));
    const auto images = read_all_images(*s, end);
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_TIMEOUT));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].second, uint32_t(SCANNER_ERR_TIMEOUT));
}

TEST(T74Scan, AnUnplugDuringTheStopscanDrainEndsTheScan) {
    // The device reports a double feed and STOPSCAN while still busy, then leaves: the status
    // register's failed read is no busy device, and the drain ends at once with the loss.
    clock_mode clock(test_clock::skipping);
    auto o = sheets(3);
    o.conditions[2] = qarn::usbsim::t74_condition::drain_unplug;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    auto ended = std::async(std::launch::async, [&] {
        uint32_t end = 0;
        const auto images = scan(*s, end);
        return std::make_pair(images.size(), end);
    });
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the drain does not end";
    const auto r = ended.get();
    EXPECT_EQ(r.first, 2u);
    EXPECT_NE(r.second, 0u);
    EXPECT_NE(r.second, uint32_t(SCANNER_ERR_NO_DATA));
}

TEST(T74Scan, ADeviceThatStaysBusyAfterStopscanIsDrainedOnlyUntilTheDeadline) {
    auto o = sheets(3);
    o.conditions[2] = qarn::usbsim::t74_condition::busy_stop;
    t74_bench bench(o);
    std::unique_ptr<t74_under_test> s;
    {
        clock_mode clock(test_clock::skipping);
        s = bench.open_scanner();
    }
    ASSERT_TRUE(s);
    uint32_t end = 0;
    {
        clock_mode clock(test_clock::skipping);
        ASSERT_EQ(s->start(), 0u);
    }
    clock_mode clock(test_clock::racing);  // the two minutes pass in 120 ms
    ASSERT_TRUE(eventually([&] { return !s->is_usb_thread_running(); }));
    EXPECT_EQ(read_all_images(*s, end).size(), 2u);
    // The jam the device reported stays the result.
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_DEVICE_PAPER_JAMMED));
}

TEST(T74Scan, AStartOnASleepingDeviceWakesItAndDoesNotScan) {
    clock_mode clock(test_clock::skipping);
    auto o = sheets(2);
    o.sleeping = true;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    bench.device().clear_accesses();
    EXPECT_EQ(s->start(), uint32_t(SCANNER_ERR_DEVICE_SLEEPING));
    const auto log = bench.device().accesses();
    EXPECT_EQ(values_of(log, true, t74_register::WAKE), std::vector<uint32_t>{0u});
    EXPECT_TRUE(values_of(log, true, t74_register::SCAN_CMD).empty());
}

}  // namespace
