// What the dialogs' tests share: the headless back end, the UI codes a dialog raised, and waits
// that serve the test thread's messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "qarn_dialogkit/dialogkit.h"

namespace qarn::sane::test {

// Installs the headless back end (once) and answers it.
qarn::dialogkit::headless_backend& headless();

// The UI codes raised to a dialog's callback, in order. The codes arrive on short threads of
// their own that may outlive a test's scope: take one from new_ui_codes(), which keeps it
// until the program ends.
struct ui_codes {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::int32_t> codes;
    ~ui_codes() { std::lock_guard<std::mutex> g(lock); }
    static std::int32_t callback(std::int32_t code, void* self);
    std::vector<std::int32_t> snapshot();
    bool wait_for(std::int32_t code, int ms);
};

ui_codes& new_ui_codes();

// Serves the calling thread's messages until `done` or the time is up.
bool pump_until(const std::function<bool()>& done, int ms = 5000);
// Polls `done` from another thread's view (no pumping) until it holds or the time is up.
bool wait_until(const std::function<bool()>& done, int ms = 5000);

}  // namespace qarn::sane::test
