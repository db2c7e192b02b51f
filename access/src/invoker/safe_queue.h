// A small locked queue that sums a weight per entry; the image queue weighs each image by its
// byte count so that the producer can hold back while too much image data is waiting.
#pragma once

#include <sane/sane.h>

#include <atomic>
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
        std::lock_guard<std::mutex> g(lock_);
        entries_.push_back({weight, value});
        total_ += weight;
    }
    T take(bool remove, const std::function<void(T)>& observer = nullptr) {
        std::lock_guard<std::mutex> g(lock_);
        if (entries_.empty()) return empty_;
        T v = entries_.front().value;
        if (remove) {
            total_ -= entries_.front().weight;
            entries_.pop_front();
        }
        if (observer) observer(v);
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
        std::lock_guard<std::mutex> g(lock_);
        entries_.clear();
        total_ = 0;
    }

protected:
    struct entry {
        uint64_t weight;
        T value;
    };
    std::mutex lock_;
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
        for (entry& e : gone) e.value->release();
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
// seconds). The byte limit is the upper bound; the scan needs no more queued than the image the
// data source is transferring and the one it takes next, so the producer also waits while
// `max_images` are queued.
struct memory_limit {
    uint64_t max_img_mib = 400;
    uint32_t wait_ms = 60000;
    size_t max_images = 2;
};

// Reads [mem] of the access layer's debug.cfg in `folder`; missing or non-positive values keep
// the defaults.
memory_limit read_memory_limit(const char* debug_cfg_path);

// Waits while more than the limit or `max_images` images are queued, until the data source
// takes an image, `stop` is set, or the wait has run out. The image event waits here before it
// copies the driver's image, so that a held-back image is not held twice.
void wait_for_room(safe_img_queue& queue, const memory_limit& limit, const std::atomic<bool>& stop);

// Queues one image at once (its queue reference moves into the queue). An image without bytes
// is released and not queued (false).
bool push_image(safe_img_queue& queue, scanned_img* image, int status);

// wait_for_room, then push_image: the image is queued anyway.
bool queue_image(safe_img_queue& queue, scanned_img* image, int status, const memory_limit& limit,
                 const std::atomic<bool>& stop);

}  // namespace qarn::sane
