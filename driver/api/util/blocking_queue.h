// The raw-packet queue between a scanner's USB thread and its image thread. It counts the
// bytes it holds, and once quit it hands every taker the empty item and drops what is put.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace qarn {

class tiny_buffer;

class blocking_queue {
public:
    struct item {
        uint64_t bytes = 0;
        int32_t index = 0;
        std::shared_ptr<tiny_buffer> buffer;
    };

    blocking_queue() = default;
    ~blocking_queue();
    blocking_queue(const blocking_queue&) = delete;
    blocking_queue& operator=(const blocking_queue&) = delete;

    // Appends unless quitting; false when the item was dropped.
    bool put(uint64_t bytes, int32_t index, std::shared_ptr<tiny_buffer> buffer);
    // Waits once, up to `wait_ms` on the driver's clock (all bits set: without limit), while
    // the queue is empty; gives the empty item when quitting or still empty.
    item take(uint32_t wait_ms = 0xFFFFFFFFu);
    void clear();
    void quit();

    uint64_t total_bytes();
    size_t size();
    bool quitting();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<item> items_;
    uint64_t total_ = 0;
    bool quit_ = false;
    bool released_ = false;
    uint64_t wakes_ = 0;  // counts the events that end a taker's wait
};

}  // namespace qarn
