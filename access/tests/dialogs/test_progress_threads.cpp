// The progress window: its counters, its end with the total or the error, the timer that closes
// it, and its button and frame.
#include <gtest/gtest.h>

#include <thread>

#include "dialogs/dlg_base.h"
#include "dialogs/dlg_indicator.h"
#include "support/dialog_test.h"

using namespace qarn::sane;
using namespace qarn::sane::dialogs;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

// One progress window on its own thread and the codes it raised. A test whose window has already
// ended sets `window` to null, so that the destructor does not use it.
struct progress_window {
    ui_codes& seen = new_ui_codes();
    dlg_indicator* window = new dlg_indicator(nullptr);
    progress_window() {
        // Set before the thread starts, so no code can be raised without a receiver. If create
        // fails, the window is simply not shown and its handle stays null.
        window->set_ui_event_callback(ui_codes::callback, &seen);
        if (window->create(true)) window->show(true, false);
    }
    ~progress_window() {
        if (window) window->close();
        // The flag covers every dialog thread, so waiting here keeps one test's window from
        // running on into the next.
        wait_until([] { return dlg_thread_is_finished(); });
    }
    std::string text(int id) { return kit::text(window->item(id)); }
    kit::colour ink_at_final_text() { return kit::text_colour(window->item(1005)); }
};

}  // namespace

// Five notifications of 1 make item 1002 read "5" and four of 0 make item 1001 read "4". The
// counts differ on purpose, so swapped counters would be noticed.
TEST(ProgressWindow, FiveImagesEndWithTheTotalAndCloseThreeSecondsLater) {
    headless();
    // Switched before the window is made, so its timer runs on the clock the test moves and the
    // three seconds cost no real waiting.
    kit::use_manual_clock(true);
    progress_window p;
    ASSERT_TRUE(p.window->hwnd());
    for (int i = 0; i < 5; ++i) p.window->notify(1);
    for (int i = 0; i < 4; ++i) p.window->notify(0);
    ASSERT_TRUE(wait_until([&] { return p.text(1002) == "5" && p.text(1001) == "4"; }));
    p.window->notify_finished("", false);
    // The end is handled on the window's thread; once the final text is visible the other items
    // can be checked.
    ASSERT_TRUE(wait_until([&] { return kit::visible(p.window->item(1005)); }));
    EXPECT_NE(p.text(1005).find(": 5"), std::string::npos) << p.text(1005);
    EXPECT_FALSE(kit::visible(p.window->item(1001)));
    EXPECT_TRUE(kit::enabled(p.window->item(2)));
    EXPECT_TRUE(wait_until([&] { return p.ink_at_final_text() == kit::rgb(0, 0, 0); }));
    // 2900 ms is just short of the limit and the 100 ms below complete 3000. The real pause
    // between them lets a code raised too early arrive, as codes come on threads of their own.
    kit::advance_clock(std::chrono::milliseconds(2900));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(p.seen.snapshot().empty()) << "nothing before three seconds";
    kit::advance_clock(std::chrono::milliseconds(100));
    EXPECT_TRUE(p.seen.wait_for(ui_progress_closed, 5000));
    // The whole list is compared, so a second closing code or a stray stop would fail.
    EXPECT_EQ(p.seen.snapshot(), std::vector<std::int32_t>{ui_progress_closed});
    kit::use_manual_clock(false);
}

// An error sets no closing timer: 10000 ms pass, more than three times the delay of a normal end,
// without a code. Only the button then closes the window.
TEST(ProgressWindow, AnErrorShowsItsTextInRedAndWaitsForClose) {
    headless();
    kit::use_manual_clock(true);
    progress_window p;
    p.window->notify_finished("卡纸", true);
    ASSERT_TRUE(wait_until([&] { return kit::visible(p.window->item(1005)); }));
    EXPECT_EQ(p.text(1005), "卡纸");
    EXPECT_TRUE(wait_until([&] { return p.ink_at_final_text() == kit::rgb(255, 0, 0); }));
    kit::advance_clock(std::chrono::milliseconds(10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(p.seen.snapshot().empty());
    kit::input::click(p.window->item(2));
    EXPECT_TRUE(p.seen.wait_for(ui_progress_closed, 5000));
    kit::use_manual_clock(false);
}

// The same button has two meanings: during the scan it raises ui_stop and goes disabled; once
// notify_finished enables it again, it raises ui_progress_closed.
TEST(ProgressWindow, CancelDuringTheScanAsksToStopOnceAndTheEndEnablesClose) {
    headless();
    progress_window p;
    ASSERT_TRUE(kit::input::click(p.window->item(2)));
    ASSERT_TRUE(p.seen.wait_for(ui_stop, 5000));
    ASSERT_TRUE(wait_until([&] { return !kit::enabled(p.window->item(2)); }));
    EXPECT_FALSE(kit::input::click(p.window->item(2))) << "the button waits for the end";
    EXPECT_TRUE(wait_until([&] { return kit::text(p.window->hwnd()) == tr("正在停止扫描……"); }));
    p.window->notify_finished("", false);
    ASSERT_TRUE(wait_until([&] { return kit::enabled(p.window->item(2)); }));
    kit::input::click(p.window->item(2));
    EXPECT_TRUE(p.seen.wait_for(ui_progress_closed, 5000));
    // The exact list shows that the click on the disabled button raised no second stop.
    EXPECT_EQ(p.seen.snapshot(), (std::vector<std::int32_t>{ui_stop, ui_progress_closed}));
}

// Each round makes a window of its own: closing the frame raises ui_stop while scanning and
// ui_progress_closed after the end, and in both cases the thread ends.
TEST(ProgressWindow, TheFrameCloseIsTheButtonAndEndsTheWindow) {
    headless();
    for (bool finished : {false, true}) {
        progress_window p;
        if (finished) {
            p.window->notify_finished("", false);
            ASSERT_TRUE(wait_until([&] { return kit::enabled(p.window->item(2)); }));
        }
        // Copied before closing, since the window object may be gone by the time the handle is
        // checked.
        kit::window_handle w = p.window->hwnd();
        kit::input::close_frame(w);
        EXPECT_TRUE(p.seen.wait_for(finished ? ui_progress_closed : ui_stop, 5000));
        EXPECT_TRUE(wait_until([] { return dlg_thread_is_finished(); }))
            << "the window's thread goes on";
        EXPECT_FALSE(qarn::winmsg::is_window(w));
        // The window has ended already; null keeps the fixture's destructor from closing it again.
        p.window = nullptr;
    }
}
