// The settings window on its own thread over a fake scanner and a real scheme store: its pages,
// the values a user changes, the boxes of refused and adjusted values, the schemes it records
// and asks about, and its ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QarnYuYanBao.h"
#include "dialogs/dlg_base.h"
#include "dialogs/dlg_page.h"
#include "dialogs/dlg_setting.h"
#include "dialogs/fallback_windows.h"
#include "dialogs/templates.h"
#include "schemes/scanner_cfg.h"
#include "support/dialog_test.h"
#include "support/fake_options.h"
#include "support/layer_test_env.h"

using namespace qarn::sane;
using namespace qarn::sane::dialogs;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

// Fills a new store with the scanner's present values, so reset_fake() has to run first. Starts at
// 1 because control() refuses option 0, and skips groups, which have no value. The caller owns the
// store and releases it.
gb::scanner_cfg* make_store() {
    auto* store = new gb::scanner_cfg();
    const SaneEntryTable* t = fake_table();
    for (int n = 1; n < opt_count; ++n) {
        const SANE_Option_Descriptor* d = t->get_option_descriptor(fake_handle(), n);
        if (d->type == SANE_TYPE_GROUP) continue;
        // Holds either kind of value, a text or a 32-bit word; the largest size among the fake's
        // descriptors is 32 bytes.
        char value[64] = {};
        t->control_option(fake_handle(), n, SANE_ACTION_GET_VALUE, value, nullptr);
        // A text is counted without its terminator, so "A4" is stored with length 2; the other
        // types take 4 bytes.
        const size_t length = d->type == SANE_TYPE_STRING ? std::strlen(value) : 4;
        store->add_option_info(n, d->name, d->title, value, length, d->type);
    }
    return store;
}

// One settings window over the fake scanner, with the store and the codes it raises. The window
// runs on a thread of its own, so tests act through input and then wait for the effect, and they
// read the store through synced().
struct settings_session {
    ui_codes& seen = new_ui_codes();
    gb::scanner_cfg* store;
    bool temporary = false;
    // Atomic because the window's side raises it while the test reads it.
    std::atomic<int> applied{0};
    std::string cfg;
    fallback_windows* windows;
    kit::window_handle window = nullptr;

    explicit settings_session(bool with_scan = true) {
        headless();
        // Before make_store(), which copies the scanner's values into the store.
        reset_fake();
        store = make_store();
        cfg = make_program_temp_folder("settings") + "/t72.cfg";
        windows = new fallback_windows(
            store, fake_table(), [this](gb::sane_config_schm*) { ++applied; }, &temporary);
        windows->show_settings(nullptr, std::uint64_t(std::uintptr_t(fake_handle())), with_scan,
                               "t72", cfg, ui_codes::callback, &seen);
        window = static_cast<kit::window_handle>(windows->settings_window());
        // Puts run_here_proc in front of the window's own procedure so that synced() can run code
        // on the window's thread. A window that did not come leaves `window` null, which the tests
        // check first.
        if (window) previous_proc() = qarn::winmsg::set_window_proc(window, run_here_proc);
    }
    // The order matters: the window's thread uses the store, so it has to be gone before the store
    // is emptied and released here.
    ~settings_session() {
        delete windows;  // closes the window and waits for its thread
        // Schemes hold their store: emptying it ends the cycle, as the scanner does.
        store->clear_schemes();
        store->release();
    }
    // The option's main control: the edit of a number, the list of a choice.
    kit::window_handle control(int option, kit::control_kind kind) {
        // The controls of one option share an id, for example 4 above the base for the label,
        // edit, track bar and spin of the brightness, so the kind is needed to tell them apart.
        // All pages are searched, and null means there is no such control.
        for (kit::window_handle page : kit::dialogs_of_template(template_option_page))
            for (kit::window_handle c : kit::controls(page))
                if (kit::control_id(c) == kControlIdBase + option && kit::kind_of(c) == kind)
                    return c;
        return nullptr;
    }
    // Takes the scanner's lock, as the window's thread may be setting a value at the same moment.
    std::int32_t value(int option) {
        std::lock_guard<std::mutex> g(fake().lock);
        return fake().ints[option];
    }
    std::string text_value(int option) {
        std::lock_guard<std::mutex> g(fake().lock);
        return fake().strings[option];
    }
    // The back end is shared by the tests and keeps its boxes, so a test that counts them clears
    // them first.
    size_t boxes() { return headless().boxes().size(); }
    // Reads the store on the window's thread, which owns it.
    static constexpr qarn::winmsg::message_id kRunHere = qarn::winmsg::kUserMessage + 900;
    // A window procedure is a plain function without an object, so the procedure to forward to is
    // kept in a static. There is one slot, which suits one session at a time.
    static qarn::winmsg::window_proc& previous_proc() {
        static qarn::winmsg::window_proc p = nullptr;
        return p;
    }
    // Runs the function whose address comes in `lparam` when the message is kRunHere, and passes
    // everything else on, so the window behaves as before.
    static std::intptr_t run_here_proc(kit::window_handle w, qarn::winmsg::message_id id,
                                       std::uintptr_t wparam, std::intptr_t lparam) {
        if (id == kRunHere) {
            (*reinterpret_cast<std::function<void()>*>(lparam))();
            return 1;
        }
        return qarn::winmsg::call_window_proc(previous_proc(), w, id, wparam, lparam);
    }
    // Runs `f` on the window's thread and returns its result. send_message comes back only when
    // the message is handled, so the references to locals stay valid. The result type needs a
    // default value and an assignment, which rules out void.
    template <typename F>
    auto synced(F f) {
        decltype(f()) result{};
        std::function<void()> run = [&] { result = f(); };
        qarn::winmsg::send_message(window, kRunHere, 0, reinterpret_cast<std::intptr_t>(&run));
        return result;
    }
    size_t scheme_count() {
        return synced([&] { return store->scheme_count(); });
    }
    std::string current_name() {
        return synced([&] { return store->get_current_name(); });
    }
    // find_scheme(nullptr) answers the current scheme with a reference that has to be given back,
    // or null while the defaults are current. After the release the pointer is only compared, not
    // followed.
    bool defaults_current() {
        return synced([&] {
            gb::sane_config_schm* c = store->find_scheme(nullptr);
            if (c) c->release();
            return c == nullptr;
        });
    }
    // The save prompt once it is shown (made and filled).
    kit::window_handle prompt() {
        // A prompt that exists but is not visible yet counts as absent, so a test cannot type into
        // it before it is filled.
        auto list = kit::dialogs_of_template(template_save_scheme);
        return list.empty() || !kit::visible(list.front()) ? nullptr : list.front();
    }
};

}  // namespace

// The fake has two groups, options 1 and 13, hence two pages. The edits show the values of
// reset_fake(): brightness 128, and gamma SANE_FIX(1.0) written with two decimals.
TEST(SettingsWindow, OnePagePerGroupWithTheScanButtonWanted) {
    settings_session s;
    ASSERT_TRUE(s.window);
    EXPECT_TRUE(kit::visible(s.window));
    EXPECT_EQ(kit::dialogs_of_template(template_option_page).size(), 2u);
    EXPECT_TRUE(kit::visible(kit::item(s.window, 1007)));
    EXPECT_FALSE(kit::visible(kit::item(s.window, 1008))) << "no restore option";
    EXPECT_FALSE(kit::visible(kit::item(s.window, 1009))) << "no help option";
    EXPECT_EQ(kit::text(s.control(opt_brightness, kit::control_kind::edit)), "128");
    EXPECT_EQ(kit::text(s.control(opt_gamma, kit::control_kind::edit)), "1.00");
    EXPECT_TRUE(kit::checked(s.control(opt_duplex, kit::control_kind::check_box)) == false);
}

// In another language every button of the bottom row speaks it, the scheme button too.
TEST(SettingsWindow, TheBottomRowSpeaksTheCurrentLanguage) {
    // The language is a setting of the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const LumoUInt before = lang_get_cur_code_page();
    // Code page 20127 is US-ASCII, so a button left untranslated shows up as a byte of 0x80 or
    // more. It is set before the session, whose window takes its texts when it is made.
    ASSERT_EQ(lang_set_code_page(20127), 0);
    {
        settings_session s;
        ASSERT_TRUE(s.window);
        for (int id : {1010, 1011, 1007, 1008, 1}) {
            const std::string text = kit::text(kit::item(s.window, id));
            // The cast matters: where char is signed, a byte above 0x7F is negative and would pass
            // the comparison.
            EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                << id << ": " << text;
        }
        EXPECT_EQ(kit::text(kit::item(s.window, 1011)), "Profile");
    }
    lang_set_code_page(before);
}

// In every language the bottom row's shown buttons lie side by side inside the window, each as
// wide as its text needs.
TEST(SettingsWindow, TheBottomRowFitsInEveryLanguage) {
    const LumoUInt before = lang_get_cur_code_page();
    // Simplified Chinese, traditional Chinese, Vietnamese and ASCII. Each round makes a new
    // session, so the row is laid out anew for that language's texts.
    for (LumoUInt code_page : {936u, 950u, 1258u, 20127u}) {
        ASSERT_EQ(lang_set_code_page(code_page), 0);
        settings_session s;
        ASSERT_TRUE(s.window);
        const int width = kit::bounds(s.window).width();
        std::vector<kit::rect> row;
        for (int id : {1007, 1010, 1011, 1009, 1008, 1}) {
            const kit::window_handle b = kit::item(s.window, id);
            // A hidden button takes no room in the row, so its bounds say nothing about the
            // layout.
            if (!kit::visible(b)) continue;
            const kit::rect r = kit::bounds(b);
            EXPECT_GE(r.left, 0) << code_page << ": " << id;
            EXPECT_LE(r.right, width) << code_page << ": " << id;
            EXPECT_GE(r.width(), kit::control_extent(kit::kind_of(b), kit::text(b)).width)
                << code_page << ": " << id << " " << kit::text(b);
            // Two buttons are apart when one starts at or after the other's right edge; touching
            // edges are allowed. Comparing with the buttons already collected covers every pair
            // once.
            for (const kit::rect& other : row)
                EXPECT_TRUE(r.left >= other.right || r.right <= other.left)
                    << code_page << ": " << id << " overlaps another button";
            row.push_back(r);
        }
        // Six ids less the restore and help buttons, which this scanner does not offer, leave
        // four. This keeps the loop from passing because nothing was shown.
        EXPECT_GE(row.size(), 4u) << code_page;
    }
    lang_set_code_page(before);
}

// A track bar counts in whole numbers, so the fixed range 0.01 to 5.00 becomes 1 to 500 and a
// gamma of 1.00 stands at 100.
TEST(SettingsWindow, TrackBarsAreWideForLongRangesAndFixedRangesCountHundredths) {
    settings_session s;
    kit::window_handle brightness = s.control(opt_brightness, kit::control_kind::track_bar);
    kit::window_handle threshold = s.control(opt_threshold, kit::control_kind::track_bar);
    kit::window_handle gamma = s.control(opt_gamma, kit::control_kind::track_bar);
    ASSERT_TRUE(brightness && threshold && gamma);
    EXPECT_EQ(kit::bounds(brightness).width(), 100) << "0..255 step 1";
    EXPECT_EQ(kit::bounds(threshold).width(), 200) << "0..1000 step 1";
    EXPECT_EQ(kit::range_min(gamma), 1);
    EXPECT_EQ(kit::range_max(gamma), 500);
    EXPECT_EQ(kit::pos(gamma), 100);
}

TEST(SettingsWindow, ATrackBarSendsItsValueWhileItIsDragged) {
    settings_session s;
    kit::window_handle bar = s.control(opt_brightness, kit::control_kind::track_bar);
    ASSERT_TRUE(bar);
    // Two drags, each seen at the scanner before the next step, show that values are sent on the
    // way and not only by the slide at the end.
    ASSERT_TRUE(kit::input::drag(bar, 90));
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 90; }));
    ASSERT_TRUE(kit::input::drag(bar, 95));
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 95; }));
    // The window's thread writes the edit once the value has gone to the scanner.
    kit::window_handle edit = s.control(opt_brightness, kit::control_kind::edit);
    EXPECT_TRUE(wait_until([&] { return kit::text(edit) == "95"; })) << kit::text(edit);
    ASSERT_TRUE(kit::input::slide(bar, 100));
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 100; }));
}

// The last argument of type() says whether the focus leaves the edit afterwards: with false the
// scanner keeps 128, with true it gets 200.
TEST(SettingsWindow, AnEditSendsItsValueWhenItLosesTheFocus) {
    settings_session s;
    kit::window_handle edit = s.control(opt_brightness, kit::control_kind::edit);
    kit::input::type(edit, "200", false);
    // Nothing can be waited for when nothing should happen, so the test gives a wrong send 50 ms
    // to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.value(opt_brightness), 128) << "typing alone sends nothing";
    kit::input::type(edit, "200", true);
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 200; }));
    // The first change while the defaults are current makes a scheme that records it.
    ASSERT_TRUE(wait_until([&] { return s.scheme_count() == 1; }));
    EXPECT_EQ(kit::pos(s.control(opt_brightness, kit::control_kind::track_bar)), 200);
}

// The fake refuses 999 for the threshold and keeps 500. The box names the option by its title and
// shows the refused value; afterwards the edit reads what the scanner holds.
TEST(SettingsWindow, ARefusedValueShowsItsBoxAndTheControlTakesTheScannersValueBack) {
    settings_session s;
    // Boxes of earlier tests would spoil the count of one below.
    headless().clear_boxes();
    kit::window_handle edit = s.control(opt_threshold, kit::control_kind::edit);
    kit::input::type(edit, "999");
    ASSERT_TRUE(wait_until([&] { return s.boxes() == 1; }));
    const auto box = headless().boxes().front();
    EXPECT_EQ(box.caption, tr("参数错误"));
    EXPECT_EQ(box.ok_text, tr("确定")) << "the button in the language of the box's texts";
    EXPECT_NE(box.text.find("\"阈值\""), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(": 999"), std::string::npos) << box.text;
    // Waited for, because the box is recorded before the window's thread has put the old value
    // back.
    EXPECT_TRUE(wait_until([&] { return kit::text(edit) == "500"; }));
    EXPECT_EQ(s.value(opt_threshold), 500);
}

// The fake rounds 230 to 250, so the box has to show the typed text as well as the applied one,
// and both the edit and the track bar move to 250.
TEST(SettingsWindow, AnAdjustedValueShowsBothTextsAndEveryControlTheNewOne) {
    settings_session s;
    headless().clear_boxes();
    kit::window_handle edit = s.control(opt_resolution, kit::control_kind::edit);
    kit::input::type(edit, "230");
    ASSERT_TRUE(wait_until([&] { return s.boxes() == 1; }));
    const auto box = headless().boxes().front();
    EXPECT_EQ(box.caption, tr("参数调整"));
    EXPECT_NE(box.text.find("\"230\""), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("250"), std::string::npos) << box.text;
    EXPECT_TRUE(wait_until([&] {
        // Both controls are checked in one condition, since they are written one after the other
        // on the window's thread.
        return kit::text(edit) == "250" &&
               kit::pos(s.control(opt_resolution, kit::control_kind::track_bar)) == 250;
    }));
}

TEST(SettingsWindow, AColourChoiceGoesToTheScannerAndOkRaisesFourWithoutAQuestion) {
    settings_session s;
    kit::window_handle colour = s.control(opt_colour, kit::control_kind::combo_box);
    ASSERT_TRUE(colour);
    kit::input::choose(colour, 1);
    // Entry 1 of the list is the second colour; the scanner gets its text, not its index.
    ASSERT_TRUE(wait_until([&] { return s.text_value(opt_colour) == "256级灰度"; }));
    kit::input::click(kit::item(s.window, 1));
    EXPECT_TRUE(s.seen.wait_for(ui_ok, 5000));
    // The choice made a scheme, but one made since the window opened counts as wanted, so OK goes
    // through without the save prompt.
    EXPECT_EQ(s.prompt(), nullptr) << "a scheme made in this window is kept without asking";
}

// Walks the whole way of a changed stored scheme: make it, keep it with OK, change it again, and
// leave by the scan button. The prompt then has to refuse a taken name, accept a new one and only
// after that let the scan go on.
TEST(SettingsWindow, ChangesToAStoredSchemeAreAskedAboutAndSavedAsNew) {
    settings_session s;
    // A first change makes and keeps a scheme; OK ends its editing.
    kit::input::type(s.control(opt_brightness, kit::control_kind::edit), "10");
    // The change has to be recorded before OK is clicked, or there would be no scheme to keep.
    ASSERT_TRUE(wait_until([&] { return s.scheme_count() == 1; }));
    kit::input::click(kit::item(s.window, 1));
    ASSERT_TRUE(s.seen.wait_for(ui_ok, 5000));
    // A second change to the stored scheme asks at OK.
    kit::input::type(s.control(opt_brightness, kit::control_kind::edit), "20");
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 20; }));
    // The scan button and not OK: its code ui_scan has not been raised so far, so waiting for it
    // below cannot be satisfied by the earlier ui_ok.
    kit::input::click(kit::item(s.window, 1007));
    ASSERT_TRUE(wait_until([&] { return s.prompt() != nullptr; }));
    kit::window_handle prompt = s.prompt();
    EXPECT_TRUE(kit::enabled(kit::item(prompt, 1036))) << "overwrite is offered";
    // An existing name is refused and the prompt stays.
    headless().clear_boxes();
    kit::input::click(kit::item(prompt, 1037));
    // The name edit is enabled only by the choice to save as new, and this happens on the window's
    // thread, so typing has to wait.
    ASSERT_TRUE(wait_until([&] { return kit::enabled(kit::item(prompt, 1038)); }));
    // The current scheme's own name is certainly taken, which brings the refusal.
    kit::input::type(kit::item(prompt, 1038), s.current_name());
    kit::input::click(kit::item(prompt, 1));
    ASSERT_TRUE(wait_until([&] { return s.boxes() == 1; }));
    EXPECT_NE(headless().boxes().front().text.find(tr("已经存在，请重新输入。")),
              std::string::npos);
    EXPECT_TRUE(s.prompt());
    // After the box is closed the prompt serves input again; the second name is typed only once
    // the edit can take it.
    ASSERT_TRUE(wait_until([&] { return kit::enabled(kit::item(prompt, 1038)); }));
    kit::input::type(kit::item(prompt, 1038), "light");
    kit::input::click(kit::item(prompt, 1));
    ASSERT_TRUE(s.seen.wait_for(ui_scan, 5000));
    // The first scheme stays beside the new one, and the new one becomes current.
    EXPECT_EQ(s.scheme_count(), 2u);
    EXPECT_EQ(s.current_name(), "light");
}

// Closing the prompt's frame is neither yes nor no: the window stays open, OK raises no code, and
// the scheme keeps its unsaved change.
TEST(SettingsWindow, APromptClosedByItsFrameDropsTheCommandAndDiscardsNothing) {
    settings_session s;
    kit::input::type(s.control(opt_brightness, kit::control_kind::edit), "10");
    ASSERT_TRUE(wait_until([&] { return s.scheme_count() == 1; }));
    kit::input::click(kit::item(s.window, 1));
    ASSERT_TRUE(s.seen.wait_for(ui_ok, 5000));
    kit::input::type(s.control(opt_brightness, kit::control_kind::edit), "30");
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 30; }));
    // The first OK has left a code in the list, so the test compares the count before and after
    // and does not look for ui_ok.
    const size_t codes = s.seen.snapshot().size();
    kit::input::click(kit::item(s.window, 1));
    ASSERT_TRUE(wait_until([&] { return s.prompt() != nullptr; }));
    kit::input::close_frame(s.prompt());
    ASSERT_TRUE(wait_until([&] { return kit::dialogs_of_template(template_save_scheme).empty(); }));
    // The prompt being gone does not yet show what became of OK; the pause lets a code raised by
    // mistake arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.seen.snapshot().size(), codes) << "OK is dropped";
    // Asked on the window's thread. The reference is given back before the answer is returned, so
    // the flag has to be read first.
    EXPECT_TRUE(s.synced([&] {
        gb::sane_config_schm* current = s.store->find_scheme(nullptr);
        const bool changed = current && current->has_changed();
        if (current) current->release();
        return changed;
    })) << "the edits are still there";
}

// Closing by the frame raises ui_cancel, then the thread ends, the holder drops its pointer and
// the store is on disk. The fixture's destructor still runs afterwards and has to cope with a
// window that is already gone.
TEST(SettingsWindow, TheFrameCloseIsCancelAndEndsTheWindowAndItsThread) {
    settings_session s;
    kit::input::close_frame(s.window);
    ASSERT_TRUE(s.seen.wait_for(ui_cancel, 5000));
    EXPECT_TRUE(wait_until([&] { return !s.windows->dialog_thread_running(); }));
    EXPECT_EQ(s.windows->settings_window(), nullptr) << "the holder forgot the window";
    struct stat st;
    // stat answers 0 only when the file exists, so this checks that a file was written, not what
    // it holds.
    EXPECT_EQ(stat(s.cfg.c_str(), &st), 0) << "closing saves the store";
}

// At the moment of closing, the window's thread is inside the prompt's own message loop, nested in
// the handling of OK. The request therefore has to end the inner loop first and then the outer
// one.
TEST(SettingsWindow, ClosingTheWindowWithAPromptOpenEndsItsThread) {
    settings_session s;
    kit::input::type(s.control(opt_brightness, kit::control_kind::edit), "10");
    ASSERT_TRUE(wait_until([&] { return s.scheme_count() == 1; }));
    kit::input::click(kit::item(s.window, 1));
    ASSERT_TRUE(s.seen.wait_for(ui_ok, 5000));
    kit::input::type(s.control(opt_brightness, kit::control_kind::edit), "40");
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 40; }));
    kit::input::click(kit::item(s.window, 1));
    // Without this wait the close could overtake the prompt and the nested loop would not be
    // tested.
    ASSERT_TRUE(wait_until([&] { return s.prompt() != nullptr; }));
    // Called from the test's thread, while the prompt is still unanswered.
    s.windows->close_settings();
    EXPECT_TRUE(wait_until([&] { return !s.windows->dialog_thread_running(); }))
        << "the prompt's loop kept the window's thread";
    EXPECT_TRUE(kit::dialogs_of_template(template_save_scheme).empty());
}

// Saves under a name of 150 characters, then leaves the scheme and returns to it by menu commands.
// A name cut short on the way would fail the comparison with `long_name`.
TEST(SettingsWindow, TheSchemeMenuNamesSchemesWholeAndSavesUnderANewName) {
    settings_session s;
    const std::string long_name(150, 'n');  // longer than a menu text used to be cut to
    kit::input::type(s.control(opt_brightness, kit::control_kind::edit), "77");
    ASSERT_TRUE(wait_until([&] { return s.scheme_count() == 1; }));
    kit::input::menu_command(s.window, kSaveAsNewCommand);
    // The input opens on the window's thread, so the test waits until it is there and visible
    // before it types.
    ASSERT_TRUE(wait_until([] {
        auto list = kit::dialogs_of_template(template_text_input);
        return list.size() == 1 && kit::visible(list.front());
    }));
    kit::window_handle input = kit::dialogs_of_template(template_text_input).front();
    kit::input::type(kit::item(input, 1033), long_name, false);
    kit::input::click(kit::item(input, 1));
    ASSERT_TRUE(wait_until([&] { return s.current_name() == long_name; }));
    // To the defaults and back by the menu: the whole name picks the scheme.
    kit::window_handle menu = kit::item(s.window, 1011);
    kit::input::click(menu);
    // The menu is filled by the click. Commands follow the positions, counted from
    // kSaveAsNewCommand: 2 is the defaults and 4 the new scheme, the fifth and last entry.
    ASSERT_TRUE(wait_until([&] { return kit::item_count(menu) == 5; }));
    EXPECT_EQ(kit::item_text(menu, 4), long_name);
    kit::input::menu_command(s.window, kSaveAsNewCommand + 2);
    // Waits for the switch to the defaults. The new scheme was current before it, so going
    // straight on could pass without any switch.
    ASSERT_TRUE(wait_until([&] { return s.defaults_current(); }));
    kit::input::menu_command(s.window, kSaveAsNewCommand + 4);
    ASSERT_TRUE(wait_until([&] { return s.current_name() == long_name; }));
    EXPECT_GE(s.applied, 2) << "each switch applied its scheme";
}

TEST(SettingsWindow, TheWheelOverANumberEditStepsOnlyItsText) {
    settings_session s;
    kit::window_handle brightness = s.control(opt_brightness, kit::control_kind::edit);
    kit::window_handle gamma = s.control(opt_gamma, kit::control_kind::edit);
    ASSERT_TRUE(brightness && gamma);
    kit::window_handle page = kit::control_dialog(brightness);
    // The wheel goes to the page with a point two pixels inside the control, so it is the page
    // that has to find out which control lies under the pointer.
    auto over = [](kit::window_handle c, int notches) {
        const kit::rect r = kit::bounds(c);
        kit::input::wheel(kit::control_dialog(c), r.left + 2, r.top + 2, notches);
    };
    over(brightness, 1);
    ASSERT_TRUE(wait_until([&] { return kit::text(brightness) == "129"; }));
    // From 129 two notches down give 127, one below the start, so the result cannot be confused
    // with the untouched 128.
    over(brightness, -1);
    over(brightness, -1);
    ASSERT_TRUE(wait_until([&] { return kit::text(brightness) == "127"; }));
    over(gamma, 1);
    ASSERT_TRUE(wait_until([&] { return kit::text(gamma) == "1.01"; }));
    // Only the text: the edits send when they are left.
    EXPECT_EQ(s.value(opt_brightness), 128);
    EXPECT_EQ(s.value(opt_gamma), SANE_FIX(1.0));
    // Over a label the wheel changes nothing.
    over(kit::item(page, kControlIdBase + opt_brightness), 1);
    // Typing the same text and leaving the edit sends it. Had the wheel over the label counted,
    // the text and the value sent would be 128.
    kit::input::type(brightness, kit::text(brightness), true);
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 127; }));
    EXPECT_EQ(kit::text(brightness), "127");
}

// The two kinds of spin work differently: an int spin has the edit as its buddy and only changes
// the text, while a fixed spin has none, counts hundredths and sends its value itself.
TEST(SettingsWindow, AnIntSpinWritesItsEditAndAFixedSpinSendsAtOnce) {
    settings_session s;
    kit::window_handle spin = s.control(opt_brightness, kit::control_kind::up_down);
    kit::window_handle edit = s.control(opt_brightness, kit::control_kind::edit);
    ASSERT_TRUE(spin && edit);
    EXPECT_EQ(kit::buddy(spin), edit);
    ASSERT_TRUE(kit::input::spin(spin, 1));
    EXPECT_EQ(kit::text(edit), "129");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.value(opt_brightness), 128) << "the edit sends when it is left";
    // The text is unchanged; it is leaving the edit that sends it.
    kit::input::type(edit, kit::text(edit), true);
    ASSERT_TRUE(wait_until([&] { return s.value(opt_brightness) == 129; }));

    kit::window_handle gamma_spin = s.control(opt_gamma, kit::control_kind::up_down);
    ASSERT_TRUE(gamma_spin);
    EXPECT_EQ(kit::buddy(gamma_spin), nullptr) << "a fixed spin counts hundredths";
    ASSERT_TRUE(kit::input::spin(gamma_spin, 1));
    // Waits for a change and not for an exact number, because 1.01 has no exact 16.16 form: 66191
    // / 65536 is about 1.009995, which the tolerance below allows.
    ASSERT_TRUE(wait_until([&] { return s.value(opt_gamma) != SANE_FIX(1.0); }));
    EXPECT_NEAR(SANE_UNFIX(s.value(opt_gamma)), 1.01, 0.0001);
    ASSERT_TRUE(wait_until(
        [&] { return kit::text(s.control(opt_gamma, kit::control_kind::edit)) == "1.01"; }));
    // At the top of its range a spin stays there.
    kit::window_handle threshold_spin = s.control(opt_threshold, kit::control_kind::up_down);
    // Set directly to the upper end of 0..1000, so one more step up has nowhere to go.
    kit::set_pos(threshold_spin, 1000);
    kit::input::spin(threshold_spin, 1);
    EXPECT_EQ(kit::pos(threshold_spin), 1000);
}

TEST(SettingsWindow, AnOptionsDescriptionIsItsTooltip) {
    settings_session s;
    // Of the options in the fake, brightness alone is given a description; the others keep the
    // empty one that make() sets.
    EXPECT_EQ(kit::tooltip(s.control(opt_brightness, kit::control_kind::edit)), "调整图像的亮度");
    EXPECT_EQ(kit::tooltip(s.control(opt_gamma, kit::control_kind::edit)), "")
        << "no description, no tooltip";
}

// Works on a page without its settings window and on the test's own thread, so the test serves the
// messages itself with pump_until; wait_until would leave the scrolling undone.
TEST(SettingsWindow, APageLargerThanItsViewShowsScrollBarsThatMoveItsControls) {
    headless();
    reset_fake();
    auto* page = new dlg_page(nullptr, "page", fake_table(), fake_handle());
    for (int n : {opt_resolution, opt_brightness, opt_duplex, opt_gamma, opt_threshold}) {
        char value[64] = {};
        fake_table()->control_option(fake_handle(), n, SANE_ACTION_GET_VALUE, value, nullptr);
        page->add_option(n, fake_table()->get_option_descriptor(fake_handle(), n), value);
    }
    // The columns are aligned before the size is taken, since the layout decides how much room the
    // content needs.
    page->align_columns();
    const kit::extent content = page->content_size();
    page->set_view_size(content.width + 100, content.height + 100);
    EXPECT_FALSE(kit::get_scroll_bar(page->hwnd(), true).shown);
    EXPECT_FALSE(kit::get_scroll_bar(page->hwnd(), false).shown);

    // Only the height is too small, so the vertical bar appears and the horizontal one stays
    // hidden.
    page->set_view_size(content.width + 100, 60);
    const kit::scroll_bar bar = kit::get_scroll_bar(page->hwnd(), true);
    EXPECT_TRUE(bar.shown);
    // The range is what does not fit: the content and 30 pixels more, less the 60 visible ones. A
    // content height of 200 would give 170.
    EXPECT_EQ(bar.max, content.height + 30 - 60);
    EXPECT_EQ(bar.page, 60);
    EXPECT_EQ(bar.pos, 0);
    EXPECT_FALSE(kit::get_scroll_bar(page->hwnd(), false).shown);
    kit::window_handle first = kit::controls(page->hwnd()).front();
    const int top = kit::bounds(first).top;
    kit::input::scroll(page->hwnd(), true, 3, 0);  // a page down
    // A page down moves by the visible height, from 0 to 60, and the controls move up by as much.
    ASSERT_TRUE(pump_until([&] { return kit::get_scroll_bar(page->hwnd(), true).pos == 60; }));
    EXPECT_EQ(kit::bounds(first).top, top - 60);
    // A position past the end is held at the maximum, so the first control ends exactly `bar.max`
    // above its starting place.
    kit::input::scroll(page->hwnd(), true, 5, 10000);  // the thumb dragged past the end
    ASSERT_TRUE(pump_until([&] { return kit::get_scroll_bar(page->hwnd(), true).pos == bar.max; }));
    EXPECT_EQ(kit::bounds(first).top, top - bar.max);
    kit::destroy_dialog(page->hwnd());
}

namespace {

// A scanner with one group of many check boxes: a page far taller than any screen.
constexpr int tall_count = 80;

// Builds the list once and keeps it, so the pointers handed out stay valid. Entry 0 remains
// zeroed, and asking for it answers null, as does a number past 79.
const SANE_Option_Descriptor* tall_descriptor(SANE_Handle, SANE_Int option) {
    static const std::vector<SANE_Option_Descriptor> list = [] {
        static std::vector<std::string> names;
        // The descriptors point into these strings. Without the reservation a growing vector would
        // move them and leave earlier c_str() pointers dangling; 78 names fit into the 80 places.
        // The vector is static for the same reason: it has to outlive the lambda.
        names.reserve(tall_count);
        std::vector<SANE_Option_Descriptor> v(tall_count);
        v[1].name = "group";
        v[1].title = "基本设置";
        v[1].type = SANE_TYPE_GROUP;
        for (int n = 2; n < tall_count; ++n) {
            names.push_back("option-" + std::to_string(n));
            v[size_t(n)].name = names.back().c_str();
            v[size_t(n)].title = names.back().c_str();
            v[size_t(n)].type = SANE_TYPE_BOOL;
            v[size_t(n)].size = 4;
            v[size_t(n)].cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
        }
        return v;
    }();
    return option > 0 && option < tall_count ? &list[size_t(option)] : nullptr;
}

// Each option reads as 0, an unchecked box; a set is accepted and forgotten.
SANE_Status tall_control(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int*) {
    if (option <= 0 || option >= tall_count || !value) return SANE_STATUS_INVAL;
    if (action == SANE_ACTION_GET_VALUE) *static_cast<SANE_Int*>(value) = 0;
    return SANE_STATUS_GOOD;
}

}  // namespace

// However tall its page, the window fits the smallest screen it is made for (1366×768, what
// counts when the back end names none): the page scrolls, the bottom row stays in the window.
TEST(SettingsWindow, ATallPageScrollsInAWindowThatFitsTheScreen) {
    headless();
    // Only two entries are filled; the rest, io_control among them, stay null.
    SaneEntryTable table{};
    table.get_option_descriptor = tall_descriptor;
    table.control_option = tall_control;
    auto* store = new gb::scanner_cfg();
    bool temporary = false;
    ui_codes& seen = new_ui_codes();
    {
        // Lives in an inner scope so that it is destroyed, and its window with it, before the
        // store is released below.
        fallback_windows windows(
            store, &table, [](gb::sane_config_schm*) {}, &temporary);
        windows.show_settings(nullptr, std::uint64_t(std::uintptr_t(fake_handle())), true, "t72",
                              make_program_temp_folder("tall") + "/t72.cfg", ui_codes::callback,
                              &seen);
        auto window = static_cast<kit::window_handle>(windows.settings_window());
        ASSERT_TRUE(window);
        const kit::rect client = kit::bounds(window);
        // The client area has to leave 60 of the 768 pixels free.
        EXPECT_LE(client.height() + 60, 768);
        for (int id : {1007, 1010, 1009, 1008, 1}) {
            const kit::rect r = kit::bounds(kit::item(window, id));
            // Bounds count from the window's client area, so a bottom edge beyond its height would
            // put the button out of sight.
            EXPECT_LE(r.bottom, client.height()) << id << " below the window";
            EXPECT_GE(r.top, 0) << id;
        }
        auto pages = kit::dialogs_of_template(template_option_page);
        // The scanner has a single group, so its 78 check boxes share one page, and that page is
        // the one that must scroll.
        ASSERT_EQ(pages.size(), 1u);
        const kit::scroll_bar bar = kit::get_scroll_bar(pages.front(), true);
        EXPECT_TRUE(bar.shown) << "the page scrolls";
        EXPECT_GT(bar.max, 0);
    }
    store->release();
}
