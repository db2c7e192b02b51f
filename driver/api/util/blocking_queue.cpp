#include "api/util/blocking_queue.h"

#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"

namespace qarn {

blocking_queue::~blocking_queue() { quit(); }

bool blocking_queue::put(uint64_t bytes, int32_t index, std::shared_ptr<tiny_buffer> buffer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quit_) return false;
        items_.push_back(item{bytes, index, std::move(buffer)});
        total_ += bytes;
        ++wakes_;
    }
    cv_.notify_all();
    return true;
}

blocking_queue::item blocking_queue::take(uint32_t wait_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (items_.empty() && !quit_) {
        // One wait: whatever wakes it (a put, a clear, a quit) ends it; without an item the
        // taker gets the empty item.
        const uint64_t seen = wakes_;
        auto woken = [&] { return wakes_ != seen; };
        if (wait_ms == 0xFFFFFFFFu) {
            cv_.wait(lock, woken);
        } else {
            qarn::current_clock().wait_for(cv_, lock, wait_ms, woken);
        }
    }
    if (quit_ || items_.empty()) return item();
    item front = std::move(items_.front());
    items_.pop_front();
    total_ = front.bytes > total_ ? 0 : total_ - front.bytes;
    return front;
}

void blocking_queue::clear() {
    std::deque<item> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(items_);
        total_ = 0;
        ++wakes_;
    }
    cv_.notify_all();
}

void blocking_queue::quit() {
    std::deque<item> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (released_) return;
        quit_ = true;
        released_ = true;
        dropped.swap(items_);
        total_ = 0;
        ++wakes_;
    }
    cv_.notify_all();
    driver_log(log_level::debug, "blocking queue release");
}

uint64_t blocking_queue::total_bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
}

size_t blocking_queue::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
}

bool blocking_queue::quitting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return quit_;
}

}  // namespace qarn
