// The access layer's own progress window, when the settings library is absent: it never runs
// on the data source's thread, not even under the settings window, since that thread waits in
// start() for the scan while the window would wait for the thread.
#include <gtest/gtest.h>

#include <vector>

#include "qarn_winmsg/winmsg.h"
#include "support/scanner_probe.h"

using namespace qarn::sane;
using qarn::sane::test::fake_scanner;
namespace winmsg = qarn::winmsg;

namespace {

// Records how the scanner asks for its windows.
class recording_dialogs : public fallback_dialogs {
public:
    struct progress_call {
        window_handle parent;
        bool own_thread;
    };
    std::vector<progress_call> progress;
    window_handle settings = nullptr;

    bool show_settings(window_handle, std::uint64_t, bool, const std::string&, const std::string&,
                       ui_event_callback, void*) override {
        return true;
    }
    bool show_progress(window_handle parent, bool own_thread, ui_event_callback, void*) override {
        progress.push_back({parent, own_thread});
        return true;
    }
    window_handle settings_window() override { return settings; }
    bool has_progress() override { return !progress.empty(); }
    void progress_working() override {}
    void progress_image(int) override {}
    void progress_finished(const std::string&, bool) override {}
    void close_settings() override {}
    void close_progress() override {}
    bool dialog_thread_running() override { return false; }
};

TEST(FallbackProgress, RunsOnAThreadOfItsOwnAlsoUnderTheSettingsWindow) {
    fake_scanner fake;
    recording_dialogs dialogs;
    scanner_probe::set_fallback(fake.get(), &dialogs);
    winmsg::window_handle settings = winmsg::create_window();
    winmsg::set_window_visible(settings, true);
    winmsg::window_handle caller = winmsg::create_window();
    winmsg::set_window_visible(caller, true);

    dialogs.settings = settings;
    EXPECT_TRUE(fake.get().ui_show_progress(caller, true));
    dialogs.settings = nullptr;
    EXPECT_TRUE(fake.get().ui_show_progress(caller, true));

    ASSERT_EQ(dialogs.progress.size(), 2u);
    EXPECT_EQ(dialogs.progress[0].parent, settings);
    EXPECT_TRUE(dialogs.progress[0].own_thread) << "on the data source's thread";
    EXPECT_EQ(dialogs.progress[1].parent, caller);
    EXPECT_TRUE(dialogs.progress[1].own_thread);
    scanner_probe::set_fallback(fake.get(), nullptr);
    winmsg::destroy_window(settings);
    winmsg::destroy_window(caller);
}

}  // namespace
