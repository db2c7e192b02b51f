// A scan that fails under the settings library's progress dialog keeps start() waiting until
// the dialog is closed: by the user, also when the dialog lives on the thread that waits in
// start() (a host's GUI thread, whose UI events the wait runs), or by the data source when the
// application disables the session. Each close ends the wait with the scan's status.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "invoker/ui_binding.h"
#include "sane/driver_calls.h"
#include "support/fake_driver.h"
#include "support/scanner_probe.h"

using namespace qarn::sane;
using qarn::sane::test::event_log;
using qarn::sane::test::fake_scanner;

namespace {

constexpr std::int32_t driver_timeout = 270;
constexpr std::int32_t driver_no_paper = 0xDE07;

// The progress dialog of the settings library: it keeps the layer's UI callback and records the
// events it is told. Closing it from the data source raises no UI event, as the library's own.
struct progress_dialog {
    std::mutex lock;
    std::vector<std::int32_t> told;
    ui_event_callback callback = nullptr;
    void* context = nullptr;
    int closes = 0;
};
progress_dialog dialog;

void dialog_notify(std::int32_t event, void*, std::int32_t, void*) {
    std::lock_guard<std::mutex> g(dialog.lock);
    dialog.told.push_back(event);
}

std::int32_t show_progress(window_handle, ui_event_callback callback, void* context,
                           progress_notify_func* notify, void** notify_context) {
    std::lock_guard<std::mutex> g(dialog.lock);
    dialog.callback = callback;
    dialog.context = context;
    *notify = dialog_notify;
    *notify_context = nullptr;
    return 0;
}

std::int32_t close_dialogs(std::int32_t) {
    std::lock_guard<std::mutex> g(dialog.lock);
    ++dialog.closes;
    return 0;
}

bool dialog_told(std::int32_t event, int ms) {
    for (int waited = 0; waited <= ms; waited += 5) {
        {
            std::lock_guard<std::mutex> g(dialog.lock);
            for (std::int32_t e : dialog.told)
                if (e == event) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A dialog on the thread that waits in start(): the user's Close, pressed meanwhile, reaches the
// dialog only through that thread's UI events, which the library's pump runs.
std::atomic<bool> close_pressed{false};
std::atomic<std::thread::id> dialog_thread{};

std::int32_t pump_dialog_events(void*) {
    if (std::this_thread::get_id() != dialog_thread.load() || !close_pressed.exchange(false))
        return 0;
    ui_event_callback callback;
    void* context;
    {
        std::lock_guard<std::mutex> g(dialog.lock);
        callback = dialog.callback;
        context = dialog.context;
    }
    if (callback) callback(1, context);
    return 0;
}

driver_calls failing_calls;
int failing_start(std::uint64_t, std::uintptr_t, int) { return driver_no_paper; }

enum class failure { driver_start, scan_without_image };
enum class closer { user, user_on_callers_thread, data_source };

class ScannerSessionEnd : public ::testing::TestWithParam<std::tuple<failure, closer>> {
protected:
    void SetUp() override {
        ASSERT_NE(fake.get().handle(), 0u) << "the fake device did not open";
        dialog.told.clear();
        dialog.callback = nullptr;
        dialog.context = nullptr;
        dialog.closes = 0;
        close_pressed = false;
        dialog_thread = std::thread::id();
        ui_lib().show_progress_ui = show_progress;
        ui_lib().pump_ui_message = pump_dialog_events;
        ui_lib().close_ui = close_dialogs;
        fake.get().set_event_callback(event_log::record, &log);
    }
    void TearDown() override {
        set_driver_calls(calls_before);
        ui_lib().show_progress_ui = nullptr;
        ui_lib().close_ui = nullptr;
        ui_lib().pump_ui_message = nullptr;
    }

    fake_scanner fake;
    const driver_calls* calls_before = &driver();  // the fake's, made with it
    event_log log;
};

TEST_P(ScannerSessionEnd, ClosingTheProgressDialogEndsTheWaitOfStart) {
    const auto [how, who] = GetParam();
    scanner& s = fake.get();
    ASSERT_TRUE(s.ui_show_progress(nullptr, true));
    if (how == failure::driver_start) {
        failing_calls = driver();
        failing_calls.start = failing_start;
        set_driver_calls(&failing_calls);
    }
    auto started = std::async(std::launch::async, [&s] {
        dialog_thread = std::this_thread::get_id();
        return s.start();
    });
    // A failed assertion below must not leave the future's end waiting for start.
    struct release_on_exit {
        scanner& s;
        ~release_on_exit() { scanner_probe::set_scanning(s, false); }
    } release{s};
    const std::int32_t expected = how == failure::driver_start ? driver_no_paper : driver_timeout;
    if (how == failure::scan_without_image) {
        // The driver gives up on the device: the end comes without an image.
        for (int i = 0; i < 600 && fake_scanner::starts() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(fake_scanner::starts(), 1);
        fake.finished(std::uint32_t(driver_timeout), "time-out");
    }
    // The dialog shows the failure; start waits for it to be closed.
    ASSERT_TRUE(dialog_told(12, 3000));
    EXPECT_EQ(started.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

    if (who == closer::user) {
        ui_event_callback callback;
        void* context;
        {
            std::lock_guard<std::mutex> g(dialog.lock);
            callback = dialog.callback;
            context = dialog.context;
        }
        ASSERT_NE(callback, nullptr);
        callback(1, context);
    } else if (who == closer::user_on_callers_thread) {
        close_pressed = true;
    } else {
        // The application disables the session: the source stops the scanner and hides its UI.
        s.stop();
        s.ui_hide();
        EXPECT_EQ(dialog.closes, 1);
    }
    const bool ended = started.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "start still waits after the progress dialog was closed";
    if (!ended) {
        scanner_probe::set_scanning(s, false);  // frees the test
        if (started.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            std::fprintf(stderr, "start did not end\n");
            std::_Exit(1);
        }
    }
    EXPECT_EQ(started.get(), expected);
    EXPECT_EQ(s.last_error(), expected);
    // Only the user's close is heard by the data source.
    if (who != closer::data_source)
        EXPECT_TRUE(log.wait_for(0x1001, 3000));
    else
        EXPECT_FALSE(log.wait_for(0x1001, 200));
}

// The cases' names: which failure, closed by whom.
std::string case_name(const ::testing::TestParamInfo<std::tuple<failure, closer>>& info) {
    const failure how = std::get<0>(info.param);
    const closer who = std::get<1>(info.param);
    const char* closed = who == closer::user ? "ClosedByTheUser"
                         : who == closer::user_on_callers_thread
                             ? "ClosedByTheUserOnTheWaitingThread"
                             : "SessionDisabled";
    return std::string(how == failure::driver_start ? "StartFailed" : "ScanFailed") + closed;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ScannerSessionEnd,
    ::testing::Combine(::testing::Values(failure::driver_start, failure::scan_without_image),
                       ::testing::Values(closer::user, closer::user_on_callers_thread,
                                         closer::data_source)),
    case_name);

}  // namespace
