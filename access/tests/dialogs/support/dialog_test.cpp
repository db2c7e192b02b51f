/*
 * Runs dialog tests on one headless backend per process and records the codes that arrive through
 * a C-style callback. The callback finds its recorder through the `self` pointer, and a mutex lets
 * one thread record while another waits.
 */
#include "support/dialog_test.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "qarn_winmsg/winmsg.h"
#include "support/layer_test_env.h"

namespace qarn::sane::test {

// Built once, on first use, and never deleted, so it is still there during static destruction.
qarn::dialogkit::headless_backend& headless() {
    static qarn::dialogkit::headless_backend* b = [] {
        use_temp_local_app_data();
        auto* made = new qarn::dialogkit::headless_backend;
        qarn::dialogkit::set_backend(made);
        return made;
    }();
    return *b;
}

// Recorders are kept until static destruction, so a late callback outlasting its test still has a
// live `self`; the unique_ptr keeps addresses stable as the vector grows.
ui_codes& new_ui_codes() {
    static std::mutex lock;
    static std::vector<std::unique_ptr<ui_codes>> kept;
    std::lock_guard<std::mutex> g(lock);
    kept.push_back(std::make_unique<ui_codes>());
    return *kept.back();
}

std::int32_t ui_codes::callback(std::int32_t code, void* self) {
    auto* me = static_cast<ui_codes*>(self);
    // Notified under the lock: once it is let go, the recorder is not touched again.
    std::lock_guard<std::mutex> g(me->lock);
    me->codes.push_back(code);
    me->cv.notify_all();
    return 1;
}

std::vector<std::int32_t> ui_codes::snapshot() {
    std::lock_guard<std::mutex> g(lock);
    return codes;
}

// A code recorded before the call counts too.
bool ui_codes::wait_for(std::int32_t code, int ms) {
    std::unique_lock<std::mutex> g(lock);
    return cv.wait_for(g, std::chrono::milliseconds(ms),
                       [&] { return std::find(codes.begin(), codes.end(), code) != codes.end(); });
}

bool pump_until(const std::function<bool()>& done, int ms) {
    return winmsg::pump_until(done, std::chrono::milliseconds(ms)) == winmsg::pump_result::done;
}

// Sleeps between checks without pumping messages; `done` is tested before the clock, so even 0 ms
// gets one check.
bool wait_until(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace qarn::sane::test
