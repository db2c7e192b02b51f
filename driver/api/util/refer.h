// Reference-counted base of objects shared between the driver's threads. Objects start with
// one reference and delete themselves when the last one is released.
#pragma once

#include <cstdint>
#include <mutex>

class refer {
public:
    refer() = default;
    refer(const refer&) = delete;
    refer& operator=(const refer&) = delete;

    int32_t add_ref();
    // Returns the new count; the object is gone when it returns 0.
    int32_t release();

protected:
    virtual ~refer() = default;

private:
    std::mutex lock_;
    int32_t count_ = 1;
};
