/*
 * Runs the final image list with one thread appending and another reading or clearing, and checks
 * that bytes and totals stay right. In run, both sides work out sizes and contents from the image
 * number, so the reader can check each byte without sharing data with the writer. A closing entry
 * without bytes tells the reader to stop. The last test mixes in clear, where only the totals can
 * be predicted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "api/util/final_image_list.h"
#include "api/util/tiny_buffer.h"
#include "support/util_test_support.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// Depends on the image as well as the position, so a byte taken from a neighbouring image shows up
// as a mismatch.
uint8_t byte_at(uint32_t image, uint64_t i) { return static_cast<uint8_t>(image * 31 + i); }

// The image thread appends while a caller's thread reads image after image, as the driver's
// read call does: an entry without bytes is the end marker and is removed by the reader.
void run(bool extra_eof, bool file_backed) {
    temp_folder tmp;
    final_image_list list;
    list.set_extra_eof(extra_eof);
    const uint32_t images = 300;
    uint64_t put_bytes = 0;
    // Must use the same formula as the writer below. Sizes run from 1 to 5000 and are never 0, as
    // an entry without bytes would be taken for the end marker: image 0 has 1 byte, image 1 has
    // 2920, image 2 has 839.
    for (uint32_t i = 0; i < images; ++i) put_bytes += 1 + (i * 7919) % 5000;

    // Set by either thread and checked once after the join. The total is signed, so bytes
    // subtracted before they were added would show as a negative value.
    std::atomic<bool> bad_total{false};
    std::thread image_thread([&] {
        for (uint32_t i = 0; i < images; ++i) {
            const uint64_t n = 1 + (i * 7919) % 5000;
            std::vector<uint8_t> data(n);
            for (uint64_t k = 0; k < n; ++k) data[k] = byte_at(i, k);
            if (file_backed) {
                auto b = std::make_shared<tiny_buffer>(n, tmp.path().c_str(), "final", "dat", i,
                                                       true, false, 4096);
                for (uint64_t off = 0; off < n;) {
                    uint64_t len = n - off;
                    uint8_t* p = b->data(off, &len);
                    ASSERT_NE(p, nullptr);
                    std::memcpy(p, data.data() + off, len);
                    off += len;
                }
                final_image_info info{};
                // put takes the image id as an argument, but here it must be set in the info,
                // since the reader works out the expected bytes from it.
                info.image_id = i;
                ASSERT_TRUE(list.put_buffer(info, b, nullptr));
            } else {
                ASSERT_TRUE(list.put(static_cast<uint32_t>(n), 1, 8, 1, static_cast<uint32_t>(n),
                                     data.data(), n, 0, tmp.path().c_str(), "final", "dat", i, i,
                                     nullptr));
            }
            if (list.total_bytes() < 0) bad_total = true;
        }
        // The end marker goes in last; its return value is ignored because put gives false for
        // null data.
        list.put(0, 0, 0, 0, 0, nullptr, 0, 0, "", "final", "dat", images, 0, nullptr);
    });

    uint64_t read_bytes = 0;
    uint32_t read_images = 0;
    bool ended = false;
    std::vector<uint8_t> buf(1000);
    while (!ended) {
        final_image_info info{};
        // An empty list only means that the writer is behind, so the reader tries again instead of
        // ending.
        if (!list.front(info)) {
            std::this_thread::yield();
            continue;
        }
        if (info.bytes == 0) {
            list.pop_front();
            ended = true;
            break;
        }
        uint64_t position = 0;
        bool finished = false;
        while (!finished) {
            // Asks for 1 to 1000 bytes, changing with image and position, so reads end at shifting
            // places. Image 1 starts with a request for 2 bytes, and at position 2 it asks for 4.
            uint64_t length = 1 + (read_images + position) % buf.size();
            ASSERT_EQ(list.fetch(buf.data(), &length, &finished), 0u);
            for (uint64_t k = 0; k < length; ++k)
                ASSERT_EQ(buf[k], byte_at(info.image_id, position + k));
            position += length;
            if (list.total_bytes() < 0) bad_total = true;
        }
        // With extra-eof the last call adds 0 bytes, so the sum equals the announced size in both
        // modes.
        EXPECT_EQ(position, info.bytes);
        read_bytes += position;
        ++read_images;
    }
    image_thread.join();
    EXPECT_EQ(read_images, images);
    EXPECT_EQ(read_bytes, put_bytes);
    EXPECT_EQ(list.total_bytes(), 0);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_FALSE(bad_total);
}

TEST(FinalImageListThreads, ByteCountsStayRightWithExtraEof) { run(true, false); }
TEST(FinalImageListThreads, ByteCountsStayRightWithoutExtraEof) { run(false, false); }
TEST(FinalImageListThreads, FileBackedImagesStayRight) { run(true, true); }

// The writer appends without pause while this thread reads and clears on every hundredth pass. A
// 300-byte image needs more than two 128-byte reads, so a clear can hit a half-read image.
TEST(FinalImageListThreads, ClearWhileReadingLeavesZero) {
    final_image_list list;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::vector<uint8_t> data(300, 1);
        while (!stop)
            list.put(300, 1, 8, 1, 300, data.data(), data.size(), 0, "", "f", "dat", 0, 0, nullptr);
    });
    std::vector<uint8_t> buf(128);
    for (int i = 0; i < 2000; ++i) {
        uint64_t length = buf.size();
        bool finished = false;
        // The result is not checked, since the list may be empty or just cleared at this moment.
        list.fetch(buf.data(), &length, &finished);
        if (i % 100 == 0) list.clear();
        EXPECT_GE(list.total_bytes(), 0);
    }
    stop = true;
    writer.join();
    // Needed after the join, because the writer may have appended since the last clear in the
    // loop.
    list.clear();
    EXPECT_EQ(list.total_bytes(), 0);
}

}  // namespace
