// Driver events reach the scanner of their device on the driver's image thread: images are
// queued, the data source hears of the scan in order, abnormal images follow the user's answer,
// and the end of a scan is reported or the scan restarted.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "invoker/ui_binding.h"
#include "sane/middleware.h"
#include "support/fake_driver.h"
#include "support/scanner_probe.h"

using namespace qarn::sane;
using qarn::sane::test::event_log;
using qarn::sane::test::fake_scanner;

namespace {

std::atomic<int> abnormal_asked{0};
std::atomic<int> abnormal_answer{0};

std::int32_t fake_abnormal_image(const ::scanner_image_record*) {
    ++abnormal_asked;
    return abnormal_answer;
}

// The settings library's abnormal-image question, bound for one test.
struct abnormal_question {
    explicit abnormal_question(int answer) {
        abnormal_asked = 0;
        abnormal_answer = answer;
        ui_lib().abnormal_image = fake_abnormal_image;
    }
    ~abnormal_question() { ui_lib().abnormal_image = nullptr; }
};

class ScannerEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(fake.get().handle(), 0u) << "the fake device did not open";
        fake.get().set_event_callback(event_log::record, &log);
    }
    void start_scan() {
        // As start and its thread do, without a driver scan behind it.
        scanner_probe::set_scanning(fake.get(), true);
        scanner_probe::set_last_error(fake.get(), 0);
        scanner_probe::set_decision(fake.get(), 0);
    }
    fake_scanner fake;
    event_log log;
};

TEST_F(ScannerEvents, AScanReportsWorkingFirstImageAndEndInOrder) {
    memory_limit roomy;
    roomy.max_images = 2;  // both images queued with nobody taking them, without a wait
    scanner_probe::set_limit(fake.get(), roomy);
    start_scan();
    fake.working();
    fake.image(0);
    fake.image(0);
    EXPECT_EQ(scanner_probe::queued(fake.get()), 2u);
    fake.finished(0);
    // The end waits for the data source to take the images.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log.snapshot(), (std::vector<std::int32_t>{8, 0x1004}));
    while (fake.get().discard_first_image()) {
    }
    ASSERT_TRUE(log.wait_for(12, 2000));
    EXPECT_EQ(log.snapshot(), (std::vector<std::int32_t>{8, 0x1004, 12}));
    EXPECT_EQ(fake.get().last_error(), 0);
    EXPECT_EQ(fake.get().wait_image(-1), 0);  // the scan has ended
}

TEST_F(ScannerEvents, ImagesNobodyTakesEndTheScanAfterASecond) {
    start_scan();
    fake.image(0);
    const auto begin = std::chrono::steady_clock::now();
    fake.finished(0);
    ASSERT_TRUE(log.wait_for(12, 5000));
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_EQ(scanner_probe::queued(fake.get()), 1u);
}

TEST_F(ScannerEvents, ACancelledScanEndsAtOnce) {
    start_scan();
    fake.image(0);
    const auto begin = std::chrono::steady_clock::now();
    fake.finished(257);
    ASSERT_TRUE(log.wait_for(12, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(800));
    EXPECT_EQ(fake.get().last_error(), 257);
}

TEST_F(ScannerEvents, AnEmptyImageIsCountedButNotQueued) {
    start_scan();
    fake.image(0, 64, 16, true);
    EXPECT_EQ(scanner_probe::queued(fake.get()), 0u);
    EXPECT_EQ(log.snapshot(), (std::vector<std::int32_t>{0x1004}));
    fake.finished(0);
    ASSERT_TRUE(log.wait_for(12, 2000));
}

TEST_F(ScannerEvents, EventsOfAnotherHandleAreIgnored) {
    unsigned int value = 0;
    EXPECT_EQ(sane_device_event_callback(reinterpret_cast<SANE_Handle>(std::uintptr_t(0x77)), 8,
                                         nullptr, &value, nullptr),
              0);
    EXPECT_TRUE(log.snapshot().empty());
}

TEST_F(ScannerEvents, ADoubleFeedWithoutTheQuestionIsQueuedAfterAPause) {
    start_scan();
    const auto begin = std::chrono::steady_clock::now();
    fake.image(1);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(450));
    ASSERT_EQ(scanner_probe::queued(fake.get()), 1u);
    IScanImg* image = fake.get().take_first_image(transfer_native);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->transfer_mechanism(), 1);  // the image's status: double feed
    image->release();
    fake.finished(0);
    ASSERT_TRUE(log.wait_for(12, 3000));
}

TEST_F(ScannerEvents, TheUserIsAskedOncePerRunOfAbnormalImages) {
    abnormal_question question(1);  // keep
    memory_limit roomy;
    roomy.max_images = 8;  // four images queued with nobody taking them, without a wait
    scanner_probe::set_limit(fake.get(), roomy);
    start_scan();
    fake.image(1);
    fake.image(2);
    EXPECT_EQ(abnormal_asked, 1);
    fake.image(0);
    EXPECT_EQ(scanner_probe::decision(fake.get()), 0);
    fake.image(1);
    EXPECT_EQ(abnormal_asked, 2);
    EXPECT_EQ(scanner_probe::queued(fake.get()), 4u);
    fake.finished(257);
    ASSERT_TRUE(log.wait_for(12, 3000));
}

TEST_F(ScannerEvents, DiscardedAbnormalImagesAreNotQueued) {
    abnormal_question question(0);  // discard
    start_scan();
    fake.image(1);
    fake.image(1);
    EXPECT_EQ(abnormal_asked, 1);
    EXPECT_EQ(scanner_probe::queued(fake.get()), 0u);
    fake.finished(0);
    ASSERT_TRUE(log.wait_for(12, 3000));
}

// A data source that closes the scanner when it hears of the end: the last release runs on the
// scan-done thread itself.
struct releasing_source {
    scanner* s = nullptr;
    std::atomic<bool> released{false};
    static void callback(std::int32_t code, void* self) {
        auto* r = static_cast<releasing_source*>(self);
        if (code != 12) return;
        r->s->release();
        r->released = true;
    }
};

TEST_F(ScannerEvents, TheLastReleaseOnTheEndOfTheScanEndsTheScanner) {
    releasing_source source;
    source.s = &fake.get();
    fake.get().set_event_callback(releasing_source::callback, &source);
    start_scan();
    fake.image(0);
    while (fake.get().discard_first_image()) {
    }
    const std::uint64_t handle = fake.get().handle();
    scanner* s = fake.take();
    ASSERT_EQ(s, source.s);
    unsigned int value = 0;
    sane_device_event_callback(reinterpret_cast<SANE_Handle>(std::uintptr_t(handle)), 12, nullptr,
                               &value, nullptr);
    for (int i = 0; i < 400 && !source.released; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(source.released);
    // The device was closed: its events find no scanner.
    for (int i = 0; i < 400 && fake::state().opened != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fake::state().opened, 0);
}

// A data source still inside its callback when it unhooks from another thread (one that ends
// while the scan ends): the unhook returns only once that call has left the source.
struct held_source {
    std::atomic<bool> entered{false}, go_on{false}, left{false};
    static void callback(std::int32_t code, void* self) {
        auto* r = static_cast<held_source*>(self);
        if (code != 12) return;
        r->entered = true;
        while (!r->go_on) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        r->left = true;
    }
};

TEST_F(ScannerEvents, UnhookingWaitsForACallOfTheCallbackUnderWay) {
    held_source source;
    fake.get().set_event_callback(held_source::callback, &source);
    start_scan();
    fake.finished(0);
    for (int i = 0; i < 2000 && !source.entered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(source.entered);
    scanner& s = fake.get();
    auto unhooked = std::async(std::launch::async, [&] {
        s.set_event_callback(nullptr, nullptr);
        return source.left.load();
    });
    EXPECT_EQ(unhooked.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    source.go_on = true;
    ASSERT_EQ(unhooked.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(unhooked.get()) << "the unhook returned while the callback still ran";
}

// A data source that keeps the scan's error when it hears of the end, and takes its time.
struct error_keeping_source {
    scanner* s = nullptr;
    std::atomic<std::int32_t> kept{0};
    static void callback(std::int32_t code, void* self) {
        auto* r = static_cast<error_keeping_source*>(self);
        if (code != 12 && code != 0x1001) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        r->kept = r->s->last_error();
    }
};

// Both ends of a scan (the driver's, and the progress dialog closed) reach the data source
// before the waits for images end: a wait that ends without an image finds the error kept.
TEST_F(ScannerEvents, AWaitThatEndsWithoutAnImageFindsTheEndsErrorKept) {
    error_keeping_source source;
    source.s = &fake.get();
    fake.get().set_event_callback(error_keeping_source::callback, &source);
    const struct {
        const char* end;
        std::function<void()> raise;
    } ends[] = {{"scan finished", [&] { fake.finished(257); }},
                {"progress closed", [&] {
                     scanner_probe::set_last_error(fake.get(), 0xDE0A);
                     fake.get().notify_event(0x1001);
                 }}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.end);
        start_scan();
        source.kept = 0;
        std::thread ender(e.raise);
        EXPECT_EQ(fake.get().wait_image(-1), 0);
        EXPECT_NE(source.kept.load(), 0);
        EXPECT_EQ(source.kept.load(), fake.get().last_error());
        ender.join();
        EXPECT_FALSE(scanner_probe::scanning(fake.get()));
    }
}

// A scan that ends without an image and without an error (a device that fed nothing and said
// nothing) answers its start as no paper: the data source is never told to expect an image. One
// that ends with an error answers that error.
TEST_F(ScannerEvents, AScanThatEndsWithNothingAnswersItsStartAsNoPaper) {
    const struct {
        const char* what;
        std::uint32_t end;
        std::int32_t answer;
    } cases[] = {{"no error", 0, 0xDE07}, {"a jam", 0xDE0A, 0xDE0A}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scanner& s = fake.get();
        const int before = fake_scanner::starts();
        auto started = std::async(std::launch::async, [&s] { return s.start(); });
        for (int i = 0; i < 600 && fake_scanner::starts() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(fake_scanner::starts(), before + 1);
        fake.finished(c.end);
        ASSERT_EQ(started.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(started.get(), c.answer);
        EXPECT_EQ(s.last_error(), c.answer);
    }
}

// The end of a scan after the user's answer about an abnormal image: a kept image restarts the
// scan only when it stopped on the abnormal sheet itself; a discard makes a normal end of that
// status only.
TEST_F(ScannerEvents, TheEndAfterAnAbnormalImageFollowsTheAnswer) {
    struct end_case {
        int answer;  // 1 keep, 0 discard
        std::uint32_t status;
        bool restarts;
        std::int32_t last_error;
    };
    const end_case cases[] = {
        {1, 0xDE09, true, 0xDE09},  {1, 0xDE0A, true, 0xDE0A},  {1, 257, false, 257},
        {1, 0xDE00, false, 0xDE00}, {1, 0x10D, false, 0x10D},   {1, 0, false, 0},
        {1, 0xDE27, false, 0xDE27}, {0, 0xDE09, false, 0},      {0, 0xDE0A, false, 0},
        {0, 257, false, 257},       {0, 0xDE00, false, 0xDE00}, {0, 0xDE27, false, 0xDE27},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "answer " << c.answer << ", status 0x" << std::hex << c.status);
        abnormal_question question(c.answer);
        {
            std::lock_guard<std::mutex> g(log.lock);
            log.codes.clear();
        }
        start_scan();
        fake.working();
        fake.image(1);
        const int starts_before = fake_scanner::starts();
        fake.finished(c.status, "the driver's end text");
        if (c.restarts) {
            // The driver is started again and no end is reported.
            for (int i = 0; i < 400 && fake_scanner::starts() == starts_before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(fake_scanner::starts(), starts_before + 1);
            EXPECT_FALSE(log.wait_for(12, 300));
            // The restarted scan ends as any other.
            fake.finished(0);
        }
        while (fake.get().discard_first_image()) {
        }
        ASSERT_TRUE(log.wait_for(12, 3000));
        EXPECT_EQ(fake.get().last_error(), c.restarts ? 0 : c.last_error);
        // Only a masked end loses the driver's text.
        const bool masked = c.answer == 0 && (c.status == 0xDE09 || c.status == 0xDE0A);
        if (!c.restarts) {
            EXPECT_EQ(scanner_probe::final_message(fake.get()),
                      masked ? "OK" : "the driver's end text");
        }
    }
}

// The data source's callback runs inside the image thread's events and reads an option: the
// middleware's lock must be free for it.
void read_option_in_event(std::int32_t code, void* self) {
    event_log::record(code, self);
    if (code != 0x1004 && code != 8) return;
    lumo_sane_middleware* mw = lumo_sane_middleware::existing();
    SANE_Int dpi = 0;
    mw->control_option(fake::device_handle ^ (fake::device_handle >> 32),
                       std::int64_t(reinterpret_cast<std::uintptr_t>("resolution")),
                       SANE_ACTION_GET_VALUE, &dpi, nullptr);
}

TEST_F(ScannerEvents, StopEndsAMemoryLimitWaitOfTheImageThread) {
    fake.get().set_event_callback(read_option_in_event, &log);
    memory_limit tight;
    tight.max_img_mib = 0;  // any queued image is over the limit
    tight.wait_ms = 60000;
    scanner_probe::set_limit(fake.get(), tight);
    start_scan();
    fake.image(0, 1024, 1100);  // a little over 1 MiB
    // The driver's image thread: its next image waits under the limit, holding the list's mutex.
    std::thread image_thread([this] {
        fake.image(0, 1024, 1100);
        // Its next event reads an option while the data source's thread is in the driver's stop.
        fake.working();
        fake.finished(257);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The driver's stop waits for the image thread, as the real driver's does.
    fake::state().on_stop = [&image_thread] {
        if (image_thread.joinable()) image_thread.join();
    };
    auto stopped = std::async(std::launch::async, [this] { return fake.get().stop(); });
    const bool in_time = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!in_time) scanner_probe::set_stop_requested(fake.get(), true);  // frees the test
    if (stopped.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Nothing frees a deadlock: say so and end the program instead of hanging.
        std::fprintf(stderr, "stop deadlocked with the image thread's event\n");
        std::_Exit(1);
    }
    fake::state().on_stop = nullptr;
    EXPECT_TRUE(in_time) << "stop did not end the image thread's wait";
    ASSERT_TRUE(log.wait_for(12, 3000));
    EXPECT_EQ(fake.get().last_error(), 257);
}

// The driver's image thread with an image while two are queued: it waits for room before it
// copies the driver's rows, so that the held-back image is not held twice.
class HeldBackImage : public ScannerEvents {
protected:
    void SetUp() override {
        ScannerEvents::SetUp();
        start_scan();
        fake.image(0);
        ASSERT_EQ(scanner_probe::queued(fake.get()), 1u);
        rows.assign(64 * 16, 0x11);
        const std::uint64_t handle = fake.get().handle();
        image_thread = std::thread([this, handle] {
            fake_scanner::image_of_rows(handle, 2, rows.data(), 64, 16);
            done = true;
        });
    }
    void TearDown() override {
        // A wait the test could not end is ended here, by either of its ways out.
        if (!done) {
            scanner_probe::set_stop_requested(fake.get(), true);
            while (fake.get().discard_first_image()) {
            }
        }
        if (image_thread.joinable()) image_thread.join();
    }
    // True when the image thread has returned within `ms`.
    bool returned_within(int ms) {
        for (int i = 0; i < ms / 5 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done;
    }
    std::vector<std::uint8_t> rows;
    std::atomic<bool> done{false};
    std::thread image_thread;
};

TEST_F(HeldBackImage, IsCopiedOnceThereIsRoom) {
    EXPECT_FALSE(returned_within(100));  // the default limit holds one image
    // The driver's rows change while the image waits: the copy made after the wait has them.
    std::fill(rows.begin(), rows.end(), 0x22);
    ASSERT_TRUE(fake.get().discard_first_image());
    ASSERT_TRUE(returned_within(5000));
    ASSERT_EQ(scanner_probe::queued(fake.get()), 1u);
    IScanImg* image = fake.get().take_first_image(0);
    ASSERT_NE(image, nullptr);
    unsigned int length = 1;
    const unsigned char* first = image->data(image->header_size(), &length);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 0x22);
    image->release();
}

TEST_F(HeldBackImage, ATransferredImageMakesRoomBeforeItsEnd) {
    EXPECT_FALSE(returned_within(50));
    IScanImg* sent = fake.get().take_first_image(0);
    ASSERT_NE(sent, nullptr);
    fake.get().image_transferred(sent);
    EXPECT_TRUE(returned_within(5000)) << "the transferred image still held the room";
    // The transferred image stays queued until the end of its transfer, without its data.
    EXPECT_EQ(scanner_probe::queued(fake.get()), 2u);
    unsigned int length = 1;
    EXPECT_EQ(sent->data(0, &length), nullptr);
    EXPECT_NE(sent->bytes(), 0u);
    sent->release();
    ASSERT_TRUE(fake.get().discard_first_image());
    IScanImg* next = fake.get().take_first_image(0);
    ASSERT_NE(next, nullptr);
    length = 1;
    const unsigned char* first = next->data(next->header_size(), &length);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 0x11);
    next->release();
}

TEST_F(HeldBackImage, StopEndsTheWait) {
    EXPECT_FALSE(returned_within(50));
    fake.get().stop();
    EXPECT_TRUE(returned_within(5000)) << "stop left the image thread waiting";
}

TEST_F(HeldBackImage, CloseEndsTheWait) {
    EXPECT_FALSE(returned_within(50));
    auto closed = std::async(std::launch::async, [this] { scanner_probe::close(fake.get()); });
    EXPECT_TRUE(returned_within(5000)) << "close left the image thread waiting";
    if (!done) scanner_probe::set_stop_requested(fake.get(), true);  // frees the test
    closed.wait();
    EXPECT_EQ(scanner_probe::queued(fake.get()), 0u);
}

TEST(RollerWarning, DueAtNinetyNinePercentOfAKnownLife) {
    struct roller_case {
        std::int32_t count, life;
        bool due;
    };
    const roller_case cases[] = {
        {99, 100, true}, {98, 100, false}, {100000, 0, false}, {5, -1, false},
        {0, 0, false},   {0, 50, true},    {198, 200, true},   {197, 200, false},
    };
    for (const roller_case& c : cases)
        EXPECT_EQ(roller_warning_due(c.count, c.life), c.due) << c.count << " of " << c.life;
}

}  // namespace
