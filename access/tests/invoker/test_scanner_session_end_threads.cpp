// A scan that fails under the settings library's progress dialog: the dialog shows the failure
// and start() answers with the scan's status at once, without waiting for anybody to close it.
// The dialog's close that follows is heard by the data source when the user closes it, and not
// when the data source closes it as the application disables the session.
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

driver_calls failing_calls;
int failing_start(std::uint64_t, std::uintptr_t, int) { return driver_no_paper; }

enum class failure { driver_start, scan_without_image };
enum class closer { user, data_source };

class ScannerSessionEnd : public ::testing::TestWithParam<std::tuple<failure, closer>> {
protected:
    void SetUp() override {
        ASSERT_NE(fake.get().handle(), 0u) << "the fake device did not open";
        dialog.told.clear();
        dialog.callback = nullptr;
        dialog.context = nullptr;
        dialog.closes = 0;
        ui_lib().show_progress_ui = show_progress;
        ui_lib().close_ui = close_dialogs;
        fake.get().set_event_callback(event_log::record, &log);
    }
    void TearDown() override {
        set_driver_calls(calls_before);
        ui_lib().show_progress_ui = nullptr;
        ui_lib().close_ui = nullptr;
    }

    fake_scanner fake;
    const driver_calls* calls_before = &driver();  // the fake's, made with it
    event_log log;
};

TEST_P(ScannerSessionEnd, StartAnswersWhileTheProgressDialogShowsTheFailure) {
    const auto [how, who] = GetParam();
    scanner& s = fake.get();
    ASSERT_TRUE(s.ui_show_progress(nullptr, true));
    if (how == failure::driver_start) {
        failing_calls = driver();
        failing_calls.start = failing_start;
        set_driver_calls(&failing_calls);
    }
    auto started = std::async(std::launch::async, [&s] { return s.start(); });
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
    // The dialog shows the failure; start answers without waiting for it to be closed.
    ASSERT_TRUE(dialog_told(12, 3000));
    const bool ended = started.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "start waits for the progress dialog to be closed";
    if (!ended) {
        scanner_probe::set_scanning(s, false);  // frees the test
        if (started.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            std::fprintf(stderr, "start did not end\n");
            std::_Exit(1);
        }
    }
    EXPECT_EQ(started.get(), expected);
    EXPECT_EQ(s.last_error(), expected);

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
        // The user's close is heard by the data source.
        EXPECT_TRUE(log.wait_for(0x1001, 3000));
    } else {
        // The application disables the session: the source stops the scanner and hides its UI.
        s.stop();
        s.ui_hide();
        EXPECT_EQ(dialog.closes, 1);
        EXPECT_FALSE(log.wait_for(0x1001, 200));
    }
}

// The cases' names: which failure, closed by whom.
std::string case_name(const ::testing::TestParamInfo<std::tuple<failure, closer>>& info) {
    const failure how = std::get<0>(info.param);
    const closer who = std::get<1>(info.param);
    const char* closed = who == closer::user ? "ClosedByTheUser" : "SessionDisabled";
    return std::string(how == failure::driver_start ? "StartFailed" : "ScanFailed") + closed;
}

INSTANTIATE_TEST_SUITE_P(Failures, ScannerSessionEnd,
                         ::testing::Combine(::testing::Values(failure::driver_start,
                                                              failure::scan_without_image),
                                            ::testing::Values(closer::user, closer::data_source)),
                         case_name);

}  // namespace
