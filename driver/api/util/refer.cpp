#include "api/util/refer.h"

int32_t refer::add_ref() {
    std::lock_guard<std::mutex> lock(lock_);
    return ++count_;
}

int32_t refer::release() {
    int32_t left;
    {
        std::lock_guard<std::mutex> lock(lock_);
        left = --count_;
    }
    // Deleted outside the lock: the lock is a member of the object.
    if (left == 0) delete this;
    return left;
}
