/* Reference counting for C++ objects that several threads or layers share (C++ only; not part
 * of the C exports). An object starts with one reference; the release that drops the last one
 * deletes it through its virtual destructor. */
#ifndef QARNBASE_REFER_H
#define QARNBASE_REFER_H

#include <atomic>
#include <cstdint>

namespace qarn::base {

class refer {
public:
    refer(const refer&) = delete;
    refer& operator=(const refer&) = delete;

    // The new count.
    int32_t add_ref() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The new count; at 0 the object is gone.
    int32_t release() {
        const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    refer() = default;
    virtual ~refer() = default;

private:
    std::atomic<int32_t> count_{1};
};

}  // namespace qarn::base

#endif
