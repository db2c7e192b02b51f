// The guard of one running scan. The USB thread and the image thread each hold a reference
// while they work on the scan; dropping the last one runs the owner's end-of-scan work.
#pragma once

#include <cstdint>

namespace qarn {

template <class T>
class do_when_born_and_dead {
public:
    using on_dead = void (T::*)(void* param);

    do_when_born_and_dead(T* owner, on_dead callback, void* param)
        : owner_(owner), callback_(callback), param_(param) {}
    do_when_born_and_dead(const do_when_born_and_dead&) = delete;
    do_when_born_and_dead& operator=(const do_when_born_and_dead&) = delete;
    // Runs the end-of-scan work.
    ~do_when_born_and_dead() { (owner_->*callback_)(param_); }

    // The owner changes the count under its own lock (so nobody takes a reference on a guard
    // whose count reached 0) and deletes the guard outside it.
    int32_t add_ref() { return ++count_; }
    int32_t release() { return --count_; }
    int32_t count() const { return count_; }

private:
    T* owner_;
    on_dead callback_;
    void* param_;
    int32_t count_ = 1;
};

}  // namespace qarn
