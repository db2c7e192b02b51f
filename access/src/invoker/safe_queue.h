// A small locked queue that sums a weight per entry; the image queue weighs each image by its
// byte count so that the producer can hold back while too much image data is waiting.
#pragma once

#include <sane/sane.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "invoker/scanned_img.h"

namespace qarn::sane {

template <typename T>
class safe_queue {
public:
    explicit safe_queue(T empty_value = T()) : empty_(empty_value) {}
    virtual ~safe_queue() = default;

    void push(uint64_t weight, T value) {
        {
            std::lock_guard<std::mutex> g(lock_);
            entries_.push_back({weight, value});
            total_ += weight;
        }
        changed_.notify_all();
    }
    T take(bool remove, const std::function<void(T)>& observer = nullptr) {
        T v;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (entries_.empty()) return empty_;
            v = entries_.front().value;
            if (remove) {
                total_ -= entries_.front().weight;
                entries_.pop_front();
            }
            if (observer) observer(v);
        }
        if (remove) changed_.notify_all();
        return v;
    }
    size_t size() {
        std::lock_guard<std::mutex> g(lock_);
        return entries_.size();
    }
    uint64_t total() {
        std::lock_guard<std::mutex> g(lock_);
        return total_;
    }
    // Total and count read together.
    void state(uint64_t& total, size_t& count) {
        std::lock_guard<std::mutex> g(lock_);
        total = total_;
        count = entries_.size();
    }
    void clear() {
        {
            std::lock_guard<std::mutex> g(lock_);
            entries_.clear();
            total_ = 0;
        }
        changed_.notify_all();
    }
    // Wakes the waiters to look again: what they wait for changed outside the queue (a stop
    // flag, an image's data). Taking the lock first means no waiter is between its look and
    // its wait.
    void notify() {
        { std::lock_guard<std::mutex> g(lock_); }
        changed_.notify_all();
    }

protected:
    struct entry {
        uint64_t weight;
        T value;
    };
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<entry> entries_;
    uint64_t total_ = 0;
    T empty_;
};

class safe_img_queue : public safe_queue<scanned_img*> {
public:
    safe_img_queue() : safe_queue<scanned_img*>(nullptr) {}
    ~safe_img_queue() override { clear(); }

    void clear() {
        std::deque<entry> gone;
        {
            std::lock_guard<std::mutex> g(lock_);
            gone.swap(entries_);
            total_ = 0;
        }
        changed_.notify_all();
        for (entry& e : gone) e.value->release();
    }
    // Waits until `ready(total, count)` of the queued images that still hold their data
    // (called under the queue's lock) holds or `timeout` has passed; whether it holds.
    template <typename Ready>
    bool wait_held(std::chrono::milliseconds timeout, Ready ready) {
        std::unique_lock<std::mutex> g(lock_);
        return changed_.wait_for(g, timeout, [&] {
            uint64_t total = 0;
            size_t count = 0;
            for (const entry& e : entries_) {
                if (!e.value->holds_data()) continue;
                total += e.weight;
                ++count;
            }
            return ready(total, count);
        });
    }
    // Waits up to `timeout` for an image to be queued (or for notify); the images queued.
    size_t wait_for_image(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> g(lock_);
        changed_.wait_for(g, timeout, [this] { return !entries_.empty(); });
        return entries_.size();
    }
    // 1 and the first image's parameters, bytes and dpi; 0 (bytes 0) when the queue is empty.
    int peek_first_header(SANE_Parameters* header, unsigned int* bytes, int* dpi) {
        scanned_img* img = nullptr;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!entries_.empty()) {
                img = entries_.front().value;
                img->add_ref();
            }
        }
        if (!img) {
            if (bytes) *bytes = 0;
            return 0;
        }
        if (header) img->copy_header(header);
        if (bytes) *bytes = img->bytes();
        if (dpi) *dpi = img->dpi();
        img->release();
        return 1;
    }
};

// The producer's wait under the memory limit (debug.cfg [mem] "max_img" MiB and "wait"
// seconds). The byte limit is the upper bound. Only images that still hold their data count:
// a transferred image gives its data up at once and waits for the end of its transfer without
// it. The image the data source is transferring is all the scan needs queued; the producer
// copies the next one while the application finishes with that transfer, and the driver keeps
// its image meanwhile, so the producer also waits while `max_images` hold data.
struct memory_limit {
    uint64_t max_img_mib = 400;
    uint32_t wait_ms = 60000;
    size_t max_images = 1;
};

// Reads [mem] of the access layer's debug.cfg in `folder`; missing or non-positive values keep
// the defaults.
memory_limit read_memory_limit(const char* debug_cfg_path);

// Waits while more than the limit or `max_images` images hold data, until the data source takes
// an image or an image gives its data up, `stop` is set (the queue's notify tells), or the wait
// has run out. The image event waits here before it copies the driver's image, so that a
// held-back image is not held twice. True when there is room.
bool wait_for_room(safe_img_queue& queue, const memory_limit& limit, const std::atomic<bool>& stop);

// Queues one image at once (its queue reference moves into the queue). An image without bytes
// is released and not queued (false).
bool push_image(safe_img_queue& queue, scanned_img* image, int status);

// wait_for_room, then push_image: the image is queued anyway.
bool queue_image(safe_img_queue& queue, scanned_img* image, int status, const memory_limit& limit,
                 const std::atomic<bool>& stop);

}  // namespace qarn::sane
