// Scans through the scanner core with a fake family feeding encoded images on the USB thread
// and the driver's image pipeline on the image thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/clock.h"
#include "support/scanner_test_support.h"

using namespace qarn;

namespace {

using namespace qarn::test;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Pages of one grey level each (10, 11, ...). Each packet is one raw sheet of the device:
// its two sides side by side (the pipeline splits them and keeps one for a one-sided scan).
std::vector<fake_packet> numbered_pages(int count, int width = kWidth, int height = kHeight) {
    std::vector<fake_packet> pages;
    for (int i = 0; i < count; ++i)
        pages.push_back({grey_pgm(2 * width, height, uint8_t(10 + i)), 0});
    return pages;
}

// Reads the next queued image whole; false at the end marker (its status in `end`).
bool read_next(fake_family& s, std::vector<uint8_t>& bytes, uint32_t& end) {
    scanner_image_record record{};
    s.get_image_info(&record, sizeof record);
    unsigned size = 0;
    uint32_t r = s.read_image_data(nullptr, &size);
    if (r != SCANNER_ERR_INSUFFICIENT_MEMORY) {
        end = r;
        return false;
    }
    EXPECT_EQ(size, record.bytes);
    bytes.assign(size, 0);
    unsigned got = size;
    EXPECT_EQ(s.read_image_data(bytes.data(), &got), 0u);
    EXPECT_EQ(got, size);
    unsigned extra = 16;  // the extra end-of-file read of each image
    uint8_t spare[16];
    EXPECT_EQ(s.read_image_data(spare, &extra), 0u);
    EXPECT_EQ(extra, 0u);
    return true;
}

struct recorded_event {
    int code;
    std::string text;
    uint32_t value;
    scanner_image_record image;
    uint8_t first_byte;
};

class event_log {
public:
    lumo_scanner::event_callback callback(int answer_for_images = 0) {
        return
            [this, answer_for_images](lumo_scanner*, int code, void* data, uint32_t* value, void*) {
                recorded_event e{code, "", value ? *value : 0, {}, 0};
                if ((code == 7 || code == 8 || code == 12) && data)
                    e.text = static_cast<char*>(data);
                if (code == SCANNER_EVENT_IMAGE) {
                    std::memcpy(&e.image, data, sizeof e.image);
                    e.first_byte = e.image.data[0];
                }
                std::lock_guard<std::mutex> lock(mutex_);
                events_.push_back(e);
                cv_.notify_all();
                return code == SCANNER_EVENT_IMAGE ? answer_for_images : 0;
            };
    }
    std::vector<recorded_event> events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    int count(int code) {
        int n = 0;
        for (const auto& e : events())
            if (e.code == code) ++n;
        return n;
    }

    // Waits (real time, bounded) until an event with the code arrived.
    bool wait_for(int code, int limit_ms = 20000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] {
            for (const auto& e : events_)
                if (e.code == code) return true;
            return false;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<recorded_event> events_;
};

class ScannerThreads : public ::testing::Test {
protected:
    void SetUp() override { write_debug_cfg(""); }
};

TEST_F(ScannerThreads, QueuedImagesAreReadInOrderAndTheEndMarkerOnce) {
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(4);
    EXPECT_EQ(s.start(), 0u);  // the first image's status

    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    int images = 0;
    while (read_next(s, bytes, end)) {
        ASSERT_EQ(bytes.size(), size_t(kWidth * kHeight));
        EXPECT_EQ(bytes[0], 10 + images);
        EXPECT_EQ(bytes.back(), 10 + images);
        ++images;
    }
    EXPECT_EQ(images, 4);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);  // the end marker of a scan that ended well
    unsigned length = 8;
    uint8_t spare[8];
    EXPECT_EQ(s.read_image_data(spare, &length), SCANNER_ERR_NO_DATA);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(s.get_status(), 0u);
    EXPECT_EQ(s.run_state(), 0u);
}

// The linked pipeline, except that its reset after a pass waits until the test opens the gate:
// the image thread has recorded the scan's end but is not back waiting yet.
struct reset_gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, open = false;
    static reset_gate& get() {
        static reset_gate g;
        return g;
    }
};

const pipeline_calls& pipeline_held_at_reset() {
    static const pipeline_calls calls = [] {
        pipeline_calls c = linked_pipeline_calls();
        c.reset = [](imgproc* p) {
            reset_gate& g = reset_gate::get();
            std::unique_lock<std::mutex> lock(g.mutex);
            g.entered = true;
            g.cv.notify_all();
            g.cv.wait(lock, [&] { return g.open; });
            lock.unlock();
            linked_pipeline_calls().reset(p);
        };
        return c;
    }();
    return calls;
}

class held_reset_family : public fake_family {
public:
    held_reset_family() : fake_family(original_size) {
        set_pipeline_calls(pipeline_held_at_reset());
    }
    ~held_reset_family() override { shutdown_threads(); }
};

// After the last image the next image information waits until the image thread is done with
// the scan: the status then tells how it ended, never "busy".
TEST_F(ScannerThreads, AfterTheLastImageTheStatusIsTheScansEnd) {
    reset_gate& g = reset_gate::get();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.entered = g.open = false;
    }
    held_reset_family s;
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(1);
    EXPECT_EQ(s.start(), 0u);
    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    ASSERT_TRUE(read_next(s, bytes, end));
    {
        std::unique_lock<std::mutex> lock(g.mutex);
        EXPECT_TRUE(g.cv.wait_for(lock, std::chrono::seconds(60), [&] { return g.entered; }));
    }
    auto status = std::async(std::launch::async, [&] {
        uint32_t part[6] = {};
        s.get_image_info(part, sizeof part);
        return s.get_status();
    });
    // Given a moment to answer early (as it must not), then the image thread goes on.
    status.wait_for(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.open = true;
    }
    g.cv.notify_all();
    EXPECT_EQ(status.get(), 0u);
    EXPECT_FALSE(read_next(s, bytes, end));
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
}

// The driver's log as the USB thread's gate: after the scan's end packet it lets the image
// thread finish its pass and go back to waiting first, so that the USB thread lets the scan go
// last and records its end; right after that it waits until the test opens the gate.
class usb_thread_held_at_the_end {
public:
    usb_thread_held_at_the_end() {
        previous_ = set_driver_log_sink([this](log_level, const std::string& line) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (std::this_thread::get_id() != usb_) {
                if (line.find("[thread_handle_image_process 'EXIT !!!']") != std::string::npos)
                    pass_ended_ = true;
                else if (pass_ended_ && line.find("- Image) --> waiting") != std::string::npos)
                    image_waiting_ = true;
                cv_.notify_all();
                return;
            }
            if (line.find("Scan finished in USB thread") != std::string::npos) {
                cv_.wait_for(lock, std::chrono::seconds(20), [&] { return image_waiting_; });
            } else if (line.find("Main End scan status") != std::string::npos) {
                held_ = true;
                cv_.notify_all();
                cv_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
            }
        });
    }
    ~usb_thread_held_at_the_end() {
        open();
        set_driver_log_sink(previous_);
    }
    // The hook that tells the gate which thread is the USB thread.
    std::function<void(const char*)> entry_hook() {
        return [this](const char* name) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (std::strcmp(name, "USB") == 0) usb_ = std::this_thread::get_id();
        };
    }
    bool wait_held() {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; });
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    driver_log_sink previous_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread::id usb_;
    bool pass_ended_ = false, image_waiting_ = false, held_ = false, open_ = false;
};

// The same when the USB thread lets the scan go last: it records the end before it is back in
// its wait, and the next image information waits for it too.
TEST_F(ScannerThreads, AfterTheLastImageTheStatusWaitsForTheUsbThreadToo) {
    fake_family s(original_size);
    // Made after the scanner, so that it opens before the scanner's threads end.
    usb_thread_held_at_the_end gate;
    s.set_thread_entry_hook(gate.entry_hook());
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(1);
    EXPECT_EQ(s.start(), 0u);
    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    ASSERT_TRUE(read_next(s, bytes, end));
    ASSERT_TRUE(gate.wait_held());
    auto status = std::async(std::launch::async, [&] {
        uint32_t part[6] = {};
        s.get_image_info(part, sizeof part);
        return s.get_status();
    });
    // Given a moment to answer early (as it must not), then the USB thread goes on.
    status.wait_for(std::chrono::milliseconds(300));
    gate.open();
    EXPECT_EQ(status.get(), 0u);
    EXPECT_FALSE(read_next(s, bytes, end));
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
}

TEST_F(ScannerThreads, StartAnswersTheStatusOfTheFirstImage) {
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.set_double_feed(2);  // hand the double-fed image out, then stop
    s.packets = numbered_pages(1);
    s.packets[0].result = 1;
    EXPECT_EQ(s.start(), uint32_t(SCANNER_ERR_DEVICE_DOUBLE_FEEDING));
    // The short parameter part reports the double feed too.
    uint32_t part[6] = {};
    EXPECT_EQ(s.get_image_info(part, sizeof part), uint32_t(SCANNER_ERR_DEVICE_DOUBLE_FEEDING));
    EXPECT_EQ(part[3], uint32_t(kWidth));
    EXPECT_EQ(part[4], uint32_t(kHeight));
    // A second start while that image is queued does not reach the device.
    EXPECT_EQ(s.start(), uint32_t(SCANNER_ERR_DEVICE_DOUBLE_FEEDING));
    EXPECT_EQ(s.starts(), 1);
}

TEST_F(ScannerThreads, APageScannedAtAPaperSizeComesOutAtThatSize) {
    fake_family s;  // the initial settings: A4 paper at 200 dpi, no automatic crop
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = {{grey_pgm(2 * kWidth, kHeight, 200), 0}};  // a light page: its outline is found
    EXPECT_EQ(s.start(), 0u);
    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    uint32_t part[6] = {};
    s.get_image_info(part, sizeof part);
    ASSERT_TRUE(read_next(s, bytes, end));
    EXPECT_EQ(part[3], 1653u);  // 210 x 297 mm at 200 dpi, in whole pixels
    EXPECT_EQ(part[4], 2338u);
    ASSERT_EQ(bytes.size(), size_t(part[3]) * part[4]);
    EXPECT_EQ(bytes[size_t(part[4] / 2) * part[3] + part[3] / 2], 200);  // the page itself
    EXPECT_FALSE(read_next(s, bytes, end));
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
}

TEST_F(ScannerThreads, AScanWithoutPaperEndsStartWithNoPaper) {
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.loop_result = SCANNER_ERR_DEVICE_NO_PAPER;
    EXPECT_EQ(s.start(), uint32_t(SCANNER_ERR_DEVICE_NO_PAPER));
    unsigned length = 8;
    uint8_t spare[8];
    EXPECT_EQ(s.read_image_data(spare, &length), SCANNER_ERR_NO_DATA);  // reported once only
}

TEST_F(ScannerThreads, EventsCarryImagesAndTextsInOrder) {
    fake_family s(original_size);
    event_log log;
    s.set_event_callback(log.callback(), true);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(3);
    EXPECT_EQ(s.start(), 0u);
    ASSERT_TRUE(log.wait_for(SCANNER_EVENT_SCAN_FINISHED));

    const auto events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, SCANNER_EVENT_WORKING);
    EXPECT_EQ(events.front().text, "正在扫描……");
    EXPECT_EQ(events.back().code, SCANNER_EVENT_SCAN_FINISHED);
    EXPECT_EQ(events.back().value, 0u);
    EXPECT_EQ(events.back().text, "扫描完成");
    EXPECT_EQ(log.count(SCANNER_EVENT_WORKING), 1);
    EXPECT_EQ(log.count(SCANNER_EVENT_SCAN_FINISHED), 1);
    EXPECT_EQ(log.count(SCANNER_EVENT_USB_PACKET), 3);

    int images = 0;
    for (const auto& e : events) {
        if (e.code == SCANNER_EVENT_USB_PACKET) {
            EXPECT_GT(e.value, 0u);
        }
        if (e.code != SCANNER_EVENT_IMAGE) continue;
        EXPECT_EQ(e.value, uint32_t(images + 1));  // the count of final images so far
        EXPECT_EQ(e.image.format, 0u);
        EXPECT_EQ(e.image.last_frame, 1u);
        EXPECT_EQ(e.image.pixels_per_line, uint32_t(kWidth));
        EXPECT_EQ(e.image.lines, uint32_t(kHeight));
        EXPECT_EQ(e.image.depth, 8u);
        EXPECT_EQ(e.image.bytes, uint32_t(kWidth * kHeight));
        EXPECT_EQ(e.image.flags, 200u << 4);
        EXPECT_EQ(e.first_byte, 10 + images);
        ++images;
    }
    EXPECT_EQ(images, 3);
}

TEST_F(ScannerThreads, AnImageTheCallbackHoldsBackIsQueued) {
    fake_family s(original_size);
    event_log log;
    s.set_event_callback(log.callback(-1), true);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(2);
    EXPECT_EQ(s.start(), 0u);
    ASSERT_TRUE(log.wait_for(SCANNER_EVENT_SCAN_FINISHED));
    EXPECT_EQ(log.count(SCANNER_EVENT_IMAGE), 2);
    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    ASSERT_TRUE(read_next(s, bytes, end));
    EXPECT_EQ(bytes[0], 10);
    ASSERT_TRUE(read_next(s, bytes, end));
    EXPECT_EQ(bytes[0], 11);
}

TEST_F(ScannerThreads, StopWaitsForIdleThreadsAndTheScanEndsCancelled) {
    fake_family s(original_size);
    event_log log;
    s.set_event_callback(log.callback(), true);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(5);
    s.hold_after_first = true;  // the device keeps feeding until told to stop
    EXPECT_EQ(s.start(), 0u);
    EXPECT_EQ(s.stop(), 0u);
    EXPECT_EQ(s.run_state(), 0u);
    EXPECT_EQ(s.stops(), 1);
    EXPECT_EQ(s.fed(), 1);

    const auto events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, SCANNER_EVENT_SCAN_FINISHED);
    EXPECT_EQ(events.back().value, uint32_t(SCANNER_ERR_USER_CANCELED));
    EXPECT_EQ(events.back().text, "扫描已取消");
    EXPECT_EQ(log.count(SCANNER_EVENT_SCAN_FINISHED), 1);
    EXPECT_EQ(s.get_status(), uint32_t(SCANNER_ERR_USER_CANCELED));
}

TEST_F(ScannerThreads, StoppedScanLeavesItsStatusInTheQueue) {
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(5);
    s.hold_after_first = true;
    EXPECT_EQ(s.start(), 0u);
    EXPECT_EQ(s.stop(), 0u);
    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    ASSERT_TRUE(read_next(s, bytes, end));
    EXPECT_FALSE(read_next(s, bytes, end));
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_USER_CANCELED));
}

TEST_F(ScannerThreads, AThreadThatDoesNotStartInTimeFailsTheOpen) {
    auto clock = std::make_shared<qarn::manual_clock>();
    auto previous = qarn::set_clock(clock);
    std::mutex gate_mutex;
    std::condition_variable gate_cv;
    bool open_gate = false;
    {
        fake_family s(original_size);
        s.set_thread_entry_hook([&](const char* thread) {
            if (std::strcmp(thread, "USB") != 0) return;
            std::unique_lock<std::mutex> lock(gate_mutex);
            gate_cv.wait(lock, [&] { return open_gate; });
        });
        EXPECT_EQ(s.open_device(), 286u);
        EXPECT_EQ(s.status_word(), 286u);
        EXPECT_STREQ(lumo_scanner_err_description(286), "Failed to start USB thread");
        EXPECT_GE(clock->now_ms(), 2000u);  // the default start time-out passed
        {
            std::lock_guard<std::mutex> lock(gate_mutex);
            open_gate = true;
        }
        gate_cv.notify_all();
        qarn::set_clock(previous);
    }
}

// The scanner takes its memory, wait and row keys from the one reader of each: its range
// checked (a limit of 0 megabytes is the default's 600) and what it took logged.
TEST_F(ScannerThreads, TheScannersConfigurationKeysAreCheckedAndLogged) {
    write_debug_cfg("[mem]\nmax_img=0\nwait=7\n[image]\nline-align=4\n");
    log_capture log;
    fake_family s(original_size);
    EXPECT_EQ(s.memory_limit_mb(), 600u);
    EXPECT_TRUE(log.contains("Get the config file --->memory_size_ set is :600"));
    EXPECT_TRUE(log.contains("Get the config file --->wait_mem_seconds_ set is :7"));
    EXPECT_TRUE(log.contains("BMP line align to 4 bytes"));
    EXPECT_TRUE(log.contains(log_level::warning, "[mem] max_img = 0 is outside"));
}

TEST_F(ScannerThreads, ReadingBlocksTheUsbThreadUnderTheMemoryLimitUntilImagesAreRead) {
    write_debug_cfg("[mem]\nmax_img=1\n");
    fake_family s(original_size);
    ASSERT_EQ(s.memory_limit_mb(), 1u);
    log_capture log;
    ASSERT_EQ(s.open_device(), 0u);
    // Each page decodes to 700 000 bytes: two queued pages pass the 1 MB limit.
    constexpr int pages = 6;
    s.packets = numbered_pages(pages, 1000, 700);
    s.pace_by_images = true;
    EXPECT_EQ(s.start(), 0u);

    ASSERT_TRUE(log.wait_for("Memory Usage is Too big", 20000));
    // The USB thread waits with pages still unsent while nothing has been read.
    EXPECT_LT(s.fed(), pages);

    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    std::vector<int> seen;
    while (read_next(s, bytes, end)) {
        ASSERT_EQ(bytes.size(), size_t(1000 * 700));
        seen.push_back(bytes[0] - 10);
    }
    ASSERT_EQ(seen.size(), size_t(pages));  // none lost, none twice
    for (int i = 0; i < pages; ++i) EXPECT_EQ(seen[size_t(i)], i);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
    EXPECT_FALSE(log.contains("maybe leading exception"));
}

// The finished images waiting for the client (io-control 0x0C0DE124).
unsigned images_waiting(fake_family& s) {
    unsigned count = 0;
    s.device_io_control(0x0C0DE124, nullptr, &count);
    return count;
}

// Waits (real time, bounded) until the feed has not moved for a while.
void wait_until_the_feed_settles(fake_family& s) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int last = -1, still = 0;
    while (still < 40 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int now = s.fed();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// A client that reads image by image finds only a few finished images waiting: while it does
// not read, the image thread holds back instead of finishing the whole feed. Every page still
// arrives, in order.
TEST_F(ScannerThreads, AClientThatDoesNotReadFindsOnlyAFewFinishedImagesWaiting) {
    fake_family s(original_size);
    event_log log;
    s.set_event_callback(log.callback(), false);
    ASSERT_EQ(s.open_device(), 0u);
    constexpr int pages = 20;
    s.packets = numbered_pages(pages);
    EXPECT_EQ(s.start(), 0u);
    wait_until_the_feed_settles(s);
    EXPECT_LE(images_waiting(s), 2u);
    EXPECT_LT(s.fed(), pages);

    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    std::vector<int> seen;
    unsigned most = 0;
    while (read_next(s, bytes, end)) {
        seen.push_back(bytes[0] - 10);
        most = std::max(most, images_waiting(s));
    }
    EXPECT_LE(most, 2u);
    ASSERT_EQ(seen.size(), size_t(pages));
    for (int i = 0; i < pages; ++i) EXPECT_EQ(seen[size_t(i)], i);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
}

// A stop while the image thread waits for the client ends the scan at once.
TEST_F(ScannerThreads, AStopWakesTheImageThreadWaitingForTheClient) {
    fake_family s(original_size);
    event_log log;
    s.set_event_callback(log.callback(), false);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(20);
    EXPECT_EQ(s.start(), 0u);
    wait_until_the_feed_settles(s);
    ASSERT_EQ(images_waiting(s), 2u);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(s.stop(), 0u);
    EXPECT_EQ(s.run_state(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(s.stops(), 1);
}

// While the client holds the image thread, the USB thread leaves the rest of the feed in the
// device: the road holds a few raw sides, not the whole feed. Every page then arrives, in order.
TEST_F(ScannerThreads, AHeldPipelineKeepsOnlyAFewRawSidesInFlight) {
    fake_family s(original_size);
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::vector<int> seen;
    s.set_event_callback(
        [&](lumo_scanner*, int code, void* data, uint32_t*, void*) {
            if (code != SCANNER_EVENT_IMAGE) return 0;
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
            seen.push_back(static_cast<scanner_image_record*>(data)->data[0] - 10);
            return 0;
        },
        true);
    ASSERT_EQ(s.open_device(), 0u);
    constexpr int pages = 20;
    s.packets = numbered_pages(pages);
    EXPECT_EQ(s.start(), 0u);
    // The feed settles while the first image is held; it would run through without the bound.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until && s.fed() < pages)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(s.fed(), 6);
    {
        std::lock_guard<std::mutex> lock(m);
        open = true;
    }
    cv.notify_all();
    {
        std::unique_lock<std::mutex> lock(m);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (seen.size() < size_t(pages) && std::chrono::steady_clock::now() < limit) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lock.lock();
        }
        ASSERT_EQ(seen.size(), size_t(pages));
    }
    for (int i = 0; i < pages; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(ScannerThreads, CloseDuringATransferWaitsForTheScanToEnd) {
    fake_family s(original_size);
    event_log log;
    s.set_event_callback(log.callback(), true);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(40);
    s.transfer_under_lock = true;
    EXPECT_EQ(s.start(), 0u);
    EXPECT_EQ(s.close(true), 0u);
    EXPECT_LT(s.fed(), 40);  // the loop ended early
    EXPECT_EQ(s.reset(), uint32_t(SCANNER_ERR_NOT_OPEN));
    EXPECT_EQ(s.get_status(), uint32_t(SCANNER_ERR_DEVICE_NOT_FOUND));
    EXPECT_EQ(log.count(SCANNER_EVENT_SCAN_FINISHED), 1);
}

TEST_F(ScannerThreads, AFamilyCodeOfFiveRaisesThePacketEventForOddPacketsOnly) {
    fake_family s(5, PID_T74_A);
    event_log log;
    s.set_event_callback(log.callback(), true);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(5);
    EXPECT_EQ(s.start(), 0u);
    ASSERT_TRUE(log.wait_for(SCANNER_EVENT_SCAN_FINISHED));
    EXPECT_EQ(log.count(SCANNER_EVENT_USB_PACKET), 3);
    EXPECT_EQ(s.image_count(), 2u);  // five packets of a t74 model count as two images
}

TEST_F(ScannerThreads, WaitsForAHungScanEndWithATimeOut) {
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(1);
    s.hang = true;
    auto clock = std::make_shared<qarn::manual_clock>();
    auto previous = qarn::set_clock(clock);
    // No image and no end within the limit: the start reports a time-out.
    EXPECT_EQ(s.start(), uint32_t(SCANNER_ERR_TIMEOUT));
    EXPECT_EQ(s.stop(), uint32_t(SCANNER_ERR_TIMEOUT));
    EXPECT_EQ(s.close(true), uint32_t(SCANNER_ERR_TIMEOUT));
    EXPECT_GE(clock->now_ms(), 3u * lumo_scanner::idle_wait_limit_ms);
    qarn::set_clock(previous);
    s.release();  // the scan ends; the destructor joins the threads
}

// A cancel (ask_stop, as a front end's signal handler makes it) ends a start that waits for a
// previous scan which does not end, at once rather than at the idle limit.
TEST_F(ScannerThreads, ACancelEndsAStartThatWaitsForThePreviousScan) {
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(1);
    s.hang = true;
    for (const char* start : {"the scan's own start", "a start after it"}) {
        SCOPED_TRACE(start);
        auto started = std::async(std::launch::async, [&] { return s.start(); });
        ASSERT_EQ(started.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        s.ask_stop();
        const bool ended = started.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) s.release();  // lets the start return
        EXPECT_TRUE(ended) << "the start went on waiting after the cancel";
        EXPECT_EQ(started.get(), uint32_t(SCANNER_ERR_USER_CANCELED));
        if (!ended) return;
    }
    s.release();  // the scan ends; the destructor joins the threads
}

TEST_F(ScannerThreads, AHandedOutDoubleFeedEndsTheScanWell) {
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.set_double_feed(3);
    s.packets = numbered_pages(1);
    s.loop_result = SCANNER_ERR_DEVICE_DOUBLE_FEEDING;
    EXPECT_EQ(s.start(), 0u);
    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    EXPECT_TRUE(read_next(s, bytes, end));
    EXPECT_FALSE(read_next(s, bytes, end));
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
}

TEST_F(ScannerThreads, TheImageCountCheckCanBeMadeToFail) {
    write_debug_cfg("[test]\npackets-err=1\n");
    fake_family s(original_size);
    ASSERT_EQ(s.open_device(), 0u);
    s.packets = numbered_pages(2);
    EXPECT_EQ(s.start(), 0u);
    std::vector<uint8_t> bytes;
    uint32_t end = 0;
    while (read_next(s, bytes, end)) {
    }
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_CHECK_IMAGE_COUNT));
}

}  // namespace
