// A waitable flag shared between the source's threads: manual reset (stays set until reset) or
// automatic reset (one waiter takes it).
#ifndef QARN_TWAINDS_EVENT_H
#define QARN_TWAINDS_EVENT_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qarn::twain {

class ds_event {
public:
    explicit ds_event(bool manual_reset) : manual_(manual_reset) {}

    void set() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = false;
    }
    bool is_set() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return set_;
    }
    // Waits until set (at most `limit`); true when it was set.
    bool wait(std::chrono::milliseconds limit = std::chrono::milliseconds::max()) {
        std::unique_lock<std::mutex> lock(mutex_);
        bool got = limit == std::chrono::milliseconds::max()
                       ? (changed_.wait(lock, [this] { return set_; }), true)
                       : changed_.wait_for(lock, limit, [this] { return set_; });
        if (got && !manual_) set_ = false;
        return got;
    }

private:
    const bool manual_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

}  // namespace qarn::twain

#endif
