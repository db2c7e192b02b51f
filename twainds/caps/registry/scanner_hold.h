// A reference of the opened scanner for one capability request, released when the request ends.
#ifndef QARN_TWAINDS_CAPS_SCANNER_HOLD_H
#define QARN_TWAINDS_CAPS_SCANNER_HOLD_H

#include <QarnSaneInvoker.h>

#include "source.h"

namespace qarn::twain {

class scanner_hold {
public:
    explicit scanner_hold(const veyra_ds& ds) : invoker_(ds.invoker_ref()) {}
    ~scanner_hold() { veyra_ds::release(invoker_); }
    scanner_hold(const scanner_hold&) = delete;
    scanner_hold& operator=(const scanner_hold&) = delete;
    sane::ISaneInvoker* get() const { return invoker_; }
    sane::ISaneInvoker* operator->() const { return invoker_; }
    explicit operator bool() const { return invoker_ != nullptr; }

private:
    sane::ISaneInvoker* invoker_;
};

}  // namespace qarn::twain

#endif
