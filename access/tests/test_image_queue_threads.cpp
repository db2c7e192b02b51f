// The image queue: the producer waits while more than the memory limit or one image holds its
// data, and a stop, a taken image, an image that gave its data up or the end of the wait
// releases it; the image is queued in every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "invoker/safe_queue.h"

using qarn::sane::scanned_img;

namespace {

// An image of about `mib` MiB (8-bit grey, 1024 bytes a row).
scanned_img* image_of(int mib, std::vector<unsigned char>& rows) {
    SANE_Parameters p{SANE_FRAME_GRAY, SANE_TRUE, 1024, 1024, mib * 1024, 8};
    rows.assign(size_t(1024) * 1024 * mib, 1);
    return new scanned_img(1, p, rows.data(), rows.size(), 200, nullptr, nullptr);
}

TEST(ImageQueue, AtTheLimitThereIsNoWait) {
    qarn::sane::safe_img_queue q;
    std::vector<unsigned char> rows;
    qarn::sane::memory_limit limit{1, 60000, 2};
    std::atomic<bool> stop{false};
    // One image of 1 MiB + header: total / MiB == 1, not above the limit.
    ASSERT_TRUE(qarn::sane::queue_image(q, image_of(1, rows), 0, limit, stop));
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(qarn::sane::queue_image(q, image_of(1, rows), 2, limit, stop));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(q.size(), 2u);
    SANE_Parameters p;
    unsigned int bytes = 0;
    int dpi = 0;
    EXPECT_EQ(q.peek_first_header(&p, &bytes, &dpi), 1);
    EXPECT_EQ(bytes, 1024u * 1024 + 1078);
    EXPECT_EQ(dpi, 200);
}

TEST(ImageQueue, StopReleasesTheWaitingProducer) {
    qarn::sane::safe_img_queue q;
    std::vector<unsigned char> rows;
    qarn::sane::memory_limit limit{1, 600000};  // a wait of ten minutes unless stopped
    std::atomic<bool> stop{false};
    ASSERT_TRUE(qarn::sane::queue_image(q, image_of(2, rows), 0, limit, stop));
    std::atomic<bool> done{false};
    scanned_img* next = image_of(1, rows);
    std::thread producer([&] {
        qarn::sane::queue_image(q, next, 0, limit, stop);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);  // waiting under the limit
    EXPECT_EQ(q.size(), 1u);
    stop = true;
    q.notify();  // as the scanner's stop does
    producer.join();
    EXPECT_EQ(q.size(), 2u);  // queued anyway
}

TEST(ImageQueue, ATakenImageReleasesTheWaitingProducer) {
    qarn::sane::safe_img_queue q;
    std::vector<unsigned char> rows;
    qarn::sane::memory_limit limit{1, 600000};
    std::atomic<bool> stop{false};
    ASSERT_TRUE(qarn::sane::queue_image(q, image_of(2, rows), 0, limit, stop));
    ASSERT_TRUE(
        qarn::sane::queue_image(q, image_of(2, rows), 0, qarn::sane::memory_limit{100, 1}, stop));
    scanned_img* next = image_of(1, rows);
    // The producer must be waiting before the take: started late, it would see the queue after
    // the take and wait its whole time.
    std::atomic<bool> started{false};
    std::thread producer([&] {
        started = true;
        qarn::sane::queue_image(q, next, 0, limit, stop);
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    scanned_img* first = q.take(true);
    ASSERT_NE(first, nullptr);
    first->release();
    producer.join();  // the total is still above the limit, but the data source took one
    EXPECT_EQ(q.size(), 2u);
}

TEST(ImageQueue, TheImageInTransferHoldsTheProducerUnderTheByteLimit) {
    qarn::sane::safe_img_queue q;
    std::vector<unsigned char> rows;
    const qarn::sane::memory_limit limit;  // the defaults: 400 MiB, far above these images
    std::atomic<bool> stop{false};
    ASSERT_TRUE(qarn::sane::queue_image(q, image_of(1, rows), 0, limit, stop));
    scanned_img* next = image_of(1, rows);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        qarn::sane::queue_image(q, next, 0, limit, stop);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    EXPECT_EQ(q.size(), 1u);
    q.take(true)->release();  // the data source ends a transfer
    producer.join();
    EXPECT_EQ(q.size(), 1u);
}

TEST(ImageQueue, AnImageThatGaveItsDataUpMakesRoom) {
    qarn::sane::safe_img_queue q;
    std::vector<unsigned char> rows;
    std::atomic<bool> stop{false};
    const qarn::sane::memory_limit limit{400, 5000};  // a wait of five seconds unless woken
    ASSERT_TRUE(qarn::sane::queue_image(q, image_of(1, rows), 0, limit, stop));
    scanned_img* next = image_of(1, rows);
    std::atomic<bool> started{false}, room{false};
    std::thread producer([&] {
        started = true;
        room = qarn::sane::wait_for_room(q, limit, stop);
        qarn::sane::push_image(q, next, 0);
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The application has the first image; its entry stays until the end of the transfer.
    scanned_img* sent = q.take(false);
    ASSERT_NE(sent, nullptr);
    sent->drop_data();
    q.notify();
    producer.join();
    EXPECT_TRUE(room);
    EXPECT_EQ(q.size(), 2u);
    EXPECT_FALSE(sent->holds_data());
    EXPECT_EQ(sent->bytes(), 1024u * 1024 + 1078);  // what it held, for its header's readers
    unsigned int length = 1;
    EXPECT_EQ(sent->data(0, &length), nullptr);
}

TEST(ImageQueue, AFeedNeverHoldsMoreThanOneImage) {
    qarn::sane::safe_img_queue q;
    std::atomic<bool> stop{false};
    const int count = 30;
    std::thread producer([&] {
        std::vector<unsigned char> rows;
        for (int i = 0; i < count; ++i)
            qarn::sane::queue_image(q, image_of(1, rows), 0, qarn::sane::memory_limit{}, stop);
    });
    size_t most = 0;
    for (int taken = 0; taken < count;) {
        most = std::max(most, q.size());
        if (scanned_img* img = q.take(true)) {
            img->release();
            ++taken;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    producer.join();
    EXPECT_LE(most, 1u);
    EXPECT_EQ(q.total(), 0u);
}

TEST(ImageQueue, TheWaitEndsAfterItsTime) {
    qarn::sane::safe_img_queue q;
    std::vector<unsigned char> rows;
    std::atomic<bool> stop{false};
    ASSERT_TRUE(
        qarn::sane::queue_image(q, image_of(2, rows), 0, qarn::sane::memory_limit{1, 1}, stop));
    // A wait of 40 ms, which nothing ends early.
    ASSERT_TRUE(
        qarn::sane::queue_image(q, image_of(1, rows), 0, qarn::sane::memory_limit{1, 40}, stop));
    EXPECT_EQ(q.size(), 2u);
}

TEST(ImageQueue, EmptyImagesAreNotQueuedAndTakesOfAnEmptyQueue) {
    qarn::sane::safe_img_queue q;
    std::atomic<bool> stop{false};
    std::vector<unsigned char> none(4, 0);
    SANE_Parameters bad{SANE_FRAME_GRAY, SANE_TRUE, 4, 4, 3, 8};  // 12 bytes needed, 4 given
    scanned_img* img = new scanned_img(1, bad, none.data(), none.size(), 200, nullptr, nullptr);
    EXPECT_FALSE(qarn::sane::queue_image(q, img, 0, qarn::sane::memory_limit{}, stop));
    EXPECT_EQ(q.size(), 0u);
    EXPECT_EQ(q.take(true), nullptr);
    unsigned int bytes = 7;
    EXPECT_EQ(q.peek_first_header(nullptr, &bytes, nullptr), 0);
    EXPECT_EQ(bytes, 0u);
    qarn::sane::safe_queue<int> events(0);
    EXPECT_EQ(events.take(true), 0);
}

TEST(ImageQueue, ProducersAndConsumersOnSeveralThreads) {
    qarn::sane::safe_img_queue q;
    std::atomic<bool> stop{false};
    const int count = 40;
    std::thread producer([&] {
        std::vector<unsigned char> rows(64 * 64, 3);
        for (int i = 0; i < count; ++i) {
            SANE_Parameters p{SANE_FRAME_GRAY, SANE_TRUE, 64, 64, 64, 8};
            qarn::sane::queue_image(
                q, new scanned_img(1, p, rows.data(), rows.size(), 200, nullptr, nullptr), 0,
                qarn::sane::memory_limit{0, 10000}, stop);
        }
    });
    int taken = 0;
    while (taken < count) {
        scanned_img* img = q.take(false);
        if (!img) {
            std::this_thread::yield();
            continue;
        }
        img->add_ref();
        img->begin_transfer(scanned_img::transfer_memory);
        img->release();
        q.take(true)->release();
        ++taken;
    }
    producer.join();
    EXPECT_EQ(q.total(), 0u);
}

}  // namespace
