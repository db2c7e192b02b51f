#include "sane/driver_calls.h"

#include <atomic>

namespace qarn::sane {

namespace {
std::atomic<const driver_calls*> replaced{nullptr};
}

const driver_calls& driver() {
    const driver_calls* c = replaced.load();
    return c ? *c : driver_exports();
}

void set_driver_calls(const driver_calls* calls) { replaced.store(calls); }

}  // namespace qarn::sane
