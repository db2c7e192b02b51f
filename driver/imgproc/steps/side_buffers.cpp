/*
 * Provides an OpenCV allocator that keeps a few large freed blocks for reuse. OpenCV calls
 * allocate and deallocate as Mats come and go; these go through take and give_back, which move
 * blocks out of and into the kept list. That list is shared by all threads and is touched only
 * under the mutex.
 */
#include "imgproc/steps/side_buffers.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace qarn {

namespace {

// Only blocks of a side's size are worth keeping; two serve the next duplex sheet.
constexpr size_t smallest_kept = 4u << 20;
constexpr size_t most_kept = 2;

class side_buffer_pool : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step,
                           cv::AccessFlag, cv::UMatUsageFlags) const override {
        // Works from the innermost dimension outwards. For 100 rows of 200 CV_8UC3 pixels, step[1]
        // is 3, step[0] is 600 and the total is 60000 bytes. With caller data, a given step
        // replaces the computed one, so row padding is counted.
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP)
                    total = step[i];
                else
                    step[i] = total;
            }
            total *= size_t(sizes[i]);
        }
        uchar* data = static_cast<uchar*>(data0);
        size_t capacity = total;
        if (!data) {
            data = take(total, capacity);
            if (!data) CV_Error(cv::Error::StsNoMem, "Insufficient memory for a side buffer");
        }
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data;
        // Records the block's real capacity, not the bytes asked for; otherwise a reused block
        // would seem to shrink each time it came back.
        u->size = capacity;
        // Tells deallocate that the pixels belong to the caller, so that it deletes only the
        // header.
        if (data0) u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override {
        return u != nullptr;
    }

    void deallocate(cv::UMatData* u) const override {
        if (!u) return;
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) give_back(u->origdata, u->size);
        delete u;
    }

    void release_all() {
        std::vector<block> dropped;
        {
            // Only the swap needs the lock; freeing happens after it, so other threads do not
            // wait. Blocks still in use are not in the list and can be kept again when they
            // return.
            std::lock_guard<std::mutex> lock(mutex_);
            dropped.swap(kept_);
        }
        for (const block& b : dropped) std::free(b.data);
    }

    size_t kept_bytes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t sum = 0;
        for (const block& b : kept_) sum += b.capacity;
        return sum;
    }

private:
    struct block {
        uchar* data;
        size_t capacity;
    };

    // A kept block that fits without wasting more than a quarter of it, else a new one.
    uchar* take(size_t bytes, size_t& capacity) const {
        if (bytes >= smallest_kept) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t i = 0; i < kept_.size(); ++i) {
                // The slack is measured against the request: 8 MiB accepts a kept block of up to
                // 10 MiB.
                if (kept_[i].capacity >= bytes && kept_[i].capacity - bytes <= bytes / 4) {
                    uchar* data = kept_[i].data;
                    capacity = kept_[i].capacity;
                    kept_.erase(kept_.begin() + long(i));
                    return data;
                }
            }
        }
        capacity = bytes;
        // malloc(0) may return null, which allocate would report as out of memory.
        return static_cast<uchar*>(std::malloc(bytes ? bytes : 1));
    }

    void give_back(uchar* data, size_t capacity) const {
        if (!data) return;
        if (capacity >= smallest_kept) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kept_.size() < most_kept) {
                kept_.push_back({data, capacity});
                return;
            }
        }
        std::free(data);
    }

    // Mutable because OpenCV declares the allocator's allocate and deallocate as const.
    mutable std::mutex mutex_;
    mutable std::vector<block> kept_;
};

// Lives as long as the process: a final image may be freed by a client after everything else.
side_buffer_pool& pool() {
    static side_buffer_pool* instance = new side_buffer_pool;
    return *instance;
}

}  // namespace

cv::MatAllocator* side_buffer_allocator() { return &pool(); }

void release_side_buffers() { pool().release_all(); }

size_t kept_side_buffer_bytes() { return pool().kept_bytes(); }

}  // namespace qarn
