// The dialogs' frame: windows on threads of their own and on the caller's, their ends, and the
// flag that tells the scanner when every dialog thread is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dialogs/dlg_base.h"
#include "dialogs/templates.h"
#include "support/dialog_test.h"

using namespace qarn::sane;
using namespace qarn::sane::dialogs;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

// A self-deleting window on a thread of its own that tells when it is gone.
class own_window : public dlg_base {
public:
    // `gone` is written from the window's side, so the counter must outlive the window; the tests
    // wait for the window's thread before their locals end.
    explicit own_window(std::atomic<int>* gone) : dlg_base(nullptr, template_text_input) {
        delete_on_destroy_ = true;
        set_on_gone([gone] { ++*gone; });
    }
};

// A window that opens a prompt of its own when its OK button is clicked, as the settings
// window does, and keeps the prompt's answer.
class window_with_prompt : public dlg_base {
public:
    window_with_prompt(std::atomic<int>* answer, std::atomic<bool>* prompt_open)
        : dlg_base(nullptr, template_text_input), answer_(answer), open_(prompt_open) {
        delete_on_destroy_ = true;
    }

protected:
    // Runs the prompt inside the handling of the click, so this call does not return until the
    // prompt's own loop has ended. That nesting is what the closing test below needs.
    std::intptr_t handle_message(qarn::winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t) override {
        if (id != kit::kCommand || kit::command_id(wparam) != 1) return 0;
        dlg_base prompt(hwnd(), template_text_input);
        // With no prompt window the click still counts as handled, and `answer_` and `open_` keep
        // their values. Otherwise the answer is stored before `open_` goes back to false, so who
        // sees it fall can read the answer.
        if (!prompt.create(false)) return 1;
        *open_ = true;
        *answer_ = prompt.run_modal(hwnd());
        *open_ = false;
        return 1;
    }

private:
    // Both point to the test's atomics and not to members of its own, because the window may be
    // deleted before the test reads them.
    std::atomic<int>* answer_;
    std::atomic<bool>* open_;
};

}  // namespace

// The window is not touched after close(): from there on it may be deleted on its own thread. The
// test goes by the finished flag and the counter.
TEST(DialogFrame, ClosingAWindowOnItsOwnThreadEndsTheThreadAndDeletesIt) {
    headless();
    std::atomic<int> gone{0};
    auto* w = new own_window(&gone);
    ASSERT_TRUE(w->create(true));
    ASSERT_TRUE(w->hwnd());
    EXPECT_FALSE(dlg_thread_is_finished());
    EXPECT_TRUE(w->show(true, false));
    EXPECT_TRUE(kit::visible(w->hwnd()));
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(wait_until([] { return dlg_thread_is_finished(); }));
    // Exactly one call is expected, and it must have come before the finished flag was seen.
    EXPECT_EQ(gone, 1);
}

TEST(DialogFrame, TheFinishedFlagWaitsForTheLastOfTwoDialogThreads) {
    headless();
    std::atomic<int> gone{0};
    auto* first = new own_window(&gone);
    auto* second = new own_window(&gone);
    ASSERT_TRUE(first->create(true));
    ASSERT_TRUE(second->create(true));
    first->close();
    ASSERT_TRUE(wait_until([&] { return gone == 1; }));
    // The counter tells that the first window is gone, perhaps a little before its thread is. The
    // pause gives that thread time to end, so a flag raised by the first end alone would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(dlg_thread_is_finished()) << "one dialog thread still runs";
    second->close();
    EXPECT_TRUE(wait_until([] { return dlg_thread_is_finished(); }));
}

TEST(DialogFrame, TheFrameCloseOfAWindowOnItsOwnThreadEndsTheThread) {
    headless();
    std::atomic<int> gone{0};
    auto* w = new own_window(&gone);
    ASSERT_TRUE(w->create(true));
    ASSERT_TRUE(kit::input::close_frame(w->hwnd()));
    EXPECT_TRUE(wait_until([&] { return gone == 1 && dlg_thread_is_finished(); }));
}

// Makes window creation fail on the window's thread and checks that the waiting caller is let go.
TEST(DialogFrame, CreateStopsWaitingWhenNoWindowComes) {
    struct unusable : kit::headless_backend {
        bool usable() override { return false; }
    } none;
    // Must come before set_backend: the first call to headless() installs its own back end and
    // would replace `none`.
    headless();
    kit::set_backend(&none);
    std::atomic<int> gone{0};
    own_window* w = new own_window(&gone);
    EXPECT_FALSE(w->create(true));
    EXPECT_TRUE(wait_until([] { return dlg_thread_is_finished(); }));
    // No window came, so no destruction deletes the object and the test has to. It waits for the
    // thread first, which may still be using it.
    delete w;
    // `none` is a local, so the shared back end has to be in place again before this scope ends.
    kit::set_backend(&headless());
    EXPECT_EQ(gone, 0);
}

// The frame is closed before the loop starts, so run_modal has to notice an end that came earlier
// and not wait for another one.
TEST(DialogFrame, APromptClosedByItsFrameAnswersNothing) {
    headless();
    dlg_base prompt(nullptr, template_text_input);
    ASSERT_TRUE(prompt.create(false));
    kit::input::close_frame(prompt.hwnd());
    EXPECT_EQ(prompt.run_modal(nullptr), 0);
    EXPECT_EQ(prompt.hwnd(), nullptr) << "the window is gone";
}

TEST(DialogFrame, APromptEndsWithTheResultItsButtonSets) {
    headless();
    struct ok_prompt : dlg_base {
        ok_prompt() : dlg_base(nullptr, template_text_input) {}
        std::intptr_t handle_message(qarn::winmsg::message_id id, std::uintptr_t wparam,
                                     std::intptr_t) override {
            // The button's id is the prompt's result, so the click on item 2 below makes run_modal
            // answer 2.
            if (id == kit::kCommand) set_result(kit::command_id(wparam));
            return id == kit::kCommand;
        }
    } prompt;
    ASSERT_TRUE(prompt.create(false));
    kit::input::click(prompt.item(2));
    EXPECT_EQ(prompt.run_modal(nullptr), 2);
}

TEST(DialogFrame, ClosingAWindowWhosePromptIsOpenEndsItsThread) {
    headless();
    // Starts at -1, a value no ending gives here, so the 0 expected at the end proves that
    // run_modal returned.
    std::atomic<int> answer{-1};
    std::atomic<bool> open{false};
    auto* w = new window_with_prompt(&answer, &open);
    ASSERT_TRUE(w->create(true));
    kit::input::click(w->item(1));
    // Closing before the prompt is open would test only the plain end of a window.
    ASSERT_TRUE(wait_until([&] { return open.load(); }));
    w->close();
    EXPECT_TRUE(wait_until([] { return dlg_thread_is_finished(); }))
        << "the prompt's loop swallowed the end of the thread";
    EXPECT_EQ(answer, 0);
}

// At 8 pixels a character, 16 characters need 128, so a width of 98 grows by 30. Nine need 72 and
// leave a width of 100 alone. Four need 32, and 100 shrinks by 18 to 82, still 50 more than the
// text.
TEST(DialogFrame, FitItemToTextGrowsShrinksOrKeeps) {
    headless();
    struct cases {
        const char* text;  // 8 pixels a character
        int change;
    } table[] = {{"0123456789abcdef", 30}, {"012345678", 0}, {"0123", -18}};
    for (const cases& c : table) {
        dlg_base d(nullptr, template_text_input);
        ASSERT_TRUE(d.create(false));
        kit::rect r = kit::bounds(d.item(1));
        r.right = r.left + (c.change == 30 ? 98 : 100);
        kit::set_bounds(d.item(1), r);
        d.set_item_text(1, c.text);
        // Read back from the control, so the second check measures the change made by
        // fit_item_to_text alone.
        const int width = kit::bounds(d.item(1)).width();
        EXPECT_EQ(d.fit_item_to_text(1), c.change) << c.text;
        EXPECT_EQ(kit::bounds(d.item(1)).width(), width + c.change) << c.text;
        kit::destroy_dialog(d.hwnd());
    }
}

TEST(DialogFrame, UiCodesOtherThanScanArriveOnAThreadOfTheirOwn) {
    headless();
    ui_codes& seen = new_ui_codes();
    dlg_base d(nullptr, template_text_input);
    d.set_ui_event_callback(ui_codes::callback, &seen);
    d.notify_ui_event(ui_scan);
    EXPECT_EQ(seen.snapshot(), std::vector<std::int32_t>{ui_scan}) << "scan is called at once";
    d.notify_ui_event(ui_ok);
    EXPECT_TRUE(seen.wait_for(ui_ok, 5000));
}

// A cut inside a character falls back to that character's start: 5 bytes hold the first character
// and two thirds of the second, so 3 remain. With 2 bytes not even the first fits and the result
// is empty.
TEST(DialogFrame, Utf8CutsNeverSplitACharacter) {
    const std::string name = "扫描ab";  // 3 + 3 + 2 bytes
    EXPECT_EQ(cut_utf8(name, 8), name);
    EXPECT_EQ(cut_utf8(name, 5), "扫");
    EXPECT_EQ(cut_utf8(name, 2), "");
    EXPECT_EQ(cut_utf8(name, 7), "扫描a");
}
