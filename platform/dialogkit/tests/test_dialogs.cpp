// The dialog manager over the headless back end: dialogs from templates, their controls' state,
// the input a back end hands to the dialog's thread, and the lifecycle messages.
#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <vector>

#include "qarn_dialogkit/dialogkit.h"

using namespace qarn::dialogkit;
namespace winmsg = qarn::winmsg;

namespace {

// Installs the shared back end on every call, not just the first, so a test that set one of its
// own puts this one back by calling it again.
headless_backend& headless() {
    static headless_backend b;
    set_backend(&b);
    return b;
}

// What record_proc heard, in order; ids and wparams grow together, so one index means one message
// in both.
struct seen {
    std::vector<message_id> ids;
    std::vector<std::uintptr_t> wparams;
    std::intptr_t init = 0;
};
// record_proc has no parameter for its record and finds it here. Tests point it at a local and
// clear it at their end; while it is null, messages are ignored.
seen* recorder = nullptr;

std::intptr_t record_proc(window_handle w, message_id id, std::uintptr_t wparam,
                          std::intptr_t lparam) {
    if (!recorder) return 0;
    recorder->ids.push_back(id);
    recorder->wparams.push_back(wparam);
    if (id == kInitDialog) recorder->init = lparam;
    return 0;
}

// Controls 8 and 9 are a pair of radio buttons, so checking one must clear the other. The last
// false makes the edit control start hidden.
const dialog_template sample{500,
                             "sample",
                             {0, 0, 200, 100},
                             false,
                             {{1, control_kind::push_button, "OK", {10, 10, 60, 30}},
                              {7, control_kind::check_box, "box", {10, 40, 60, 60}},
                              {8, control_kind::radio_button, "a", {70, 40, 100, 60}},
                              {9, control_kind::radio_button, "b", {110, 40, 140, 60}},
                              {10, control_kind::edit, "text", {10, 70, 90, 90}, false}}};

// Empties the calling thread's queue, including what the handlers post meanwhile, but does not
// wait: a message another thread posts later is missed.
void drain() {
    winmsg::message msg;
    while (winmsg::peek_message(msg)) winmsg::dispatch_message(msg);
}

}  // namespace

TEST(DialogKit, ATemplateMakesItsControlsAndTheDialogHearsInitWithItsParameter) {
    headless();
    seen s;
    recorder = &s;
    window_handle d = create_dialog(sample, nullptr, record_proc, 1234);
    ASSERT_TRUE(d);
    // No drain comes before this check: the dialog has to hear kInitDialog before create_dialog
    // returns.
    EXPECT_EQ(s.init, 1234);
    ASSERT_EQ(controls(d).size(), 5u);
    window_handle box = item(d, 7);
    EXPECT_EQ(kind_of(box), control_kind::check_box);
    EXPECT_EQ(text(box), "box");
    EXPECT_EQ(bounds(box), (rect{10, 40, 60, 60}));
    EXPECT_FALSE(visible(item(d, 10)));
    EXPECT_FALSE(visible(d)) << "dialogs start hidden";
    EXPECT_EQ(winmsg::window_class_name(d), "#32770");
    EXPECT_EQ(item(d, 99), nullptr);
    EXPECT_TRUE(destroy_dialog(d));
    EXPECT_FALSE(winmsg::is_window(d));
    EXPECT_FALSE(winmsg::is_window(box));
    // Only the tail is compared, so other messages may come before the two that end a window's
    // life, whose order is fixed.
    ASSERT_GE(s.ids.size(), 3u);
    EXPECT_EQ(s.ids[s.ids.size() - 2], kDestroy);
    EXPECT_EQ(s.ids.back(), kNcDestroy);
    recorder = nullptr;
}

TEST(DialogKit, ClicksToggleBoxesCheckOneRadioButtonAndReachTheDialogAsCommands) {
    headless();
    seen s;
    recorder = &s;
    window_handle d = create_dialog(sample, nullptr, record_proc, 0);
    ASSERT_TRUE(d);
    // Forgets the messages of creation, so that index 0 below is the first click's command.
    s.ids.clear();
    s.wparams.clear();
    EXPECT_TRUE(input::click(item(d, 7)));
    EXPECT_TRUE(input::click(item(d, 8)));
    EXPECT_TRUE(input::click(item(d, 9)));
    EXPECT_FALSE(checked(item(d, 7))) << "the dialog's thread takes the click";
    set_enabled(item(d, 1), false);
    EXPECT_FALSE(input::click(item(d, 1))) << "a disabled button takes no click";
    drain();
    EXPECT_TRUE(checked(item(d, 7)));
    EXPECT_FALSE(checked(item(d, 8)));
    EXPECT_TRUE(checked(item(d, 9)));
    // One command for each accepted click. The refused click adds none, and neither does button 8
    // losing its check when 9 is clicked.
    ASSERT_EQ(s.ids.size(), 3u);
    EXPECT_EQ(s.ids[0], kCommand);
    EXPECT_EQ(command_id(s.wparams[0]), 7);
    EXPECT_EQ(command_code(s.wparams[0]), kClicked);
    destroy_dialog(d);
    recorder = nullptr;
}

namespace {

// A dialog that, on kRefresh, writes the device's values into its controls (as after a change
// that made the device adjust others), and notes what the combo box and the check box hold when
// their notifications come.
constexpr message_id kRefresh = 0x8001;
// The values are read back from the controls when a notification arrives, so they show whether the
// control had already changed by then.
struct refreshing {
    window_handle combo = nullptr;
    std::vector<int> chosen;
    std::vector<bool> ticked;
};
refreshing* refresher = nullptr;

std::intptr_t refresh_proc(window_handle w, message_id id, std::uintptr_t wparam,
                           std::intptr_t lparam) {
    if (!refresher) return 0;
    // Setting values from the program must not look like a user's choice: the test later finds a
    // single entry in chosen, although this branch has also set the selection.
    if (id == kRefresh) {
        set_selection(refresher->combo, 0);
        set_checked(item(w, 7), false);
    }
    // The command's lparam carries the handle of the control that sent it, so the selection is
    // read from the sender itself.
    if (id == kCommand && command_code(wparam) == kSelChange)
        refresher->chosen.push_back(selection(reinterpret_cast<window_handle>(lparam)));
    if (id == kCommand && command_id(wparam) == 7) refresher->ticked.push_back(checked(item(w, 7)));
    return 0;
}

}  // namespace

// The user's choice and click come after what the dialog's thread had queued before them: a
// refresh waiting there cannot undo them, and the notifications carry them.
TEST(DialogKit, AChoiceOrClickIsTakenAfterTheRefreshQueuedBeforeIt) {
    headless();
    refreshing r;
    refresher = &r;
    window_handle d = create_dialog(sample, nullptr, refresh_proc, 0);
    ASSERT_TRUE(d);
    r.combo = create_control(d, control_kind::combo_box, 20, "", {0, 0, 50, 20});
    ASSERT_TRUE(r.combo);
    add_item(r.combo, "Color");
    add_item(r.combo, "Gray");
    set_selection(r.combo, 0);
    // Clears what the setup may have queued, so that the refresh is the first message waiting.
    drain();
    // Queue order is refresh, choice, click. The refresh sets selection 0 and unticks the box,
    // then the choice makes it 1 and the click ticks the box. Were the input applied at once, the
    // refresh would run last and undo both.
    ASSERT_TRUE(winmsg::post_message(d, kRefresh, 0, 0));
    EXPECT_TRUE(input::choose(r.combo, 1));
    EXPECT_TRUE(input::click(item(d, 7)));
    drain();
    EXPECT_EQ(r.chosen, std::vector<int>{1});
    EXPECT_EQ(selection(r.combo), 1);
    EXPECT_EQ(text(r.combo), "Gray");
    EXPECT_EQ(r.ticked, std::vector<bool>{true});
    EXPECT_TRUE(checked(item(d, 7)));
    // A choice the list no longer holds when it is taken changes nothing.
    EXPECT_TRUE(input::choose(r.combo, 0));
    // The choice of entry 0 was accepted while the list had two entries, but it is still queued
    // here; when drain() delivers it the list is empty, so no notification follows and chosen
    // keeps its one entry.
    clear_items(r.combo);
    drain();
    EXPECT_EQ(r.chosen.size(), 1u);
    destroy_dialog(d);
    refresher = nullptr;
}

TEST(DialogKit, ItemsSelectionAndRangesKeepTheirBounds) {
    headless();
    window_handle d = create_dialog(sample, nullptr, nullptr, 0);
    window_handle list = create_control(d, control_kind::combo_box, 20, "", {0, 0, 50, 20});
    ASSERT_TRUE(list);
    EXPECT_EQ(add_item(list, "one"), 0);
    EXPECT_EQ(add_item(list, "two"), 1);
    EXPECT_TRUE(set_selection(list, 1));
    // Two items allow indexes 0 and 1. The refused call must leave the selection at 1, because the
    // removal check below starts from there.
    EXPECT_FALSE(set_selection(list, 2));
    EXPECT_TRUE(remove_item(list, 0));
    // "two" was selected at index 1 and moves to 0 once "one" is gone.
    EXPECT_EQ(selection(list), 0) << "the selection follows its item";
    window_handle bar = create_control(d, control_kind::track_bar, 21, "", {0, 0, 100, 20});
    set_range(bar, 0, 255);
    // A position beyond the range is clamped to the nearest end, not refused.
    set_pos(bar, 300);
    EXPECT_EQ(pos(bar), 255);
    destroy_dialog(d);
}

TEST(DialogKit, NoUsableBackEndMakesNothing) {
    struct unusable : headless_backend {
        bool usable() override { return false; }
    } none;
    // The back end is a local of this test, so headless() has to replace it before the function
    // returns, or the kit would keep a pointer to a dead object.
    set_backend(&none);
    EXPECT_EQ(create_dialog(sample, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(message_box(nullptr, "t", "c", box_icon::error), 0);
    headless();
}

TEST(DialogKit, AFontWithTallerLinesGrowsTheTemplateInProportionWhereItStands) {
    // Lines 24 pixels high: the template's 16-pixel ones grown by half.
    struct larger_font : headless_backend {
        extent measure(std::string_view text) override {
            // Half as wide again as the usual measure, with a fixed line height whatever the text.
            const extent e = headless_backend::measure(text);
            return {e.width * 3 / 2, 24};
        }
    } larger;
    set_backend(&larger);
    dialog_template placed = sample;
    placed.bounds = {40, 30, 240, 130};
    window_handle d = create_dialog(placed, nullptr, nullptr, 0);
    ASSERT_TRUE(d);
    // The top left corner stays and only the size grows: 200 by 100 becomes 300 by 150, so right
    // is 40 + 300 and bottom 30 + 150.
    EXPECT_EQ(bounds(d), (rect{40, 30, 340, 180}));
    // Control bounds are relative to the dialog, so all four edges scale by 3/2: 10, 40, 60, 60
    // become 15, 60, 90, 90.
    EXPECT_EQ(bounds(item(d, 7)), (rect{15, 60, 90, 90}));
    destroy_dialog(d);
    headless();
}

TEST(DialogKit, TimersFollowTheTestClock) {
    headless();
    // Comes before set_timer so that the deadline is counted on the halted clock and real time
    // spent in the test cannot reach it.
    use_manual_clock(true);
    seen s;
    recorder = &s;
    window_handle d = create_dialog(sample, nullptr, record_proc, 0);
    s.ids.clear();
    s.wparams.clear();
    ASSERT_TRUE(set_timer(d, 1, 3000));
    advance_clock(std::chrono::milliseconds(2999));
    // Real time for the service thread to wake and look at the moved clock; without it an empty
    // queue would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drain();
    EXPECT_TRUE(s.ids.empty()) << "no tick before its time";
    advance_clock(std::chrono::milliseconds(1));
    // The tick is posted from the service thread, so a single drain() could come too early; the
    // five seconds only bound a failing run.
    ASSERT_TRUE(winmsg::pump_until([&] { return !s.ids.empty(); }, std::chrono::seconds(5)) ==
                winmsg::pump_result::done);
    EXPECT_EQ(s.ids[0], kTimer);
    EXPECT_EQ(s.wparams[0], 1u);
    EXPECT_TRUE(kill_timer(d, 1));
    destroy_dialog(d);
    // The clock belongs to the whole process, so later tests would otherwise inherit the halted
    // one.
    use_manual_clock(false);
    recorder = nullptr;
}

TEST(DialogKit, HeadlessMetricsAreEightPixelsACharacter) {
    headless_backend b;
    EXPECT_EQ(b.measure("abcd").width, 32);
    // Two characters of three UTF-8 bytes each: 2 * 8 gives 16, where counting bytes would give
    // 48.
    EXPECT_EQ(b.measure("纸张").width, 16) << "characters, not bytes";
    EXPECT_EQ(b.measure("").height, 16);
}
