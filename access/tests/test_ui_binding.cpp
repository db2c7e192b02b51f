// Binding the settings user interface library at run time: every entry point from the fake
// library, none without it (logged, not fatal), rebinding frees the library held before, and the
// loader's answers for the paths it is given.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/layer_log.h"
#include "invoker/scanner.h"
#include "invoker/ui_binding.h"
#include "qarn_winmsg/winmsg.h"
#include "support/fake_ui/fake_twain_ui.h"
#include "support/layer_test_env.h"

using namespace qarn::sane;

namespace {

// Checks how the settings library is loaded, bound and released, using a fake library built for
// the tests. bind_ui_library fills the table that ui_lib() returns, and the tests read its
// entries, call through them and steer the fake by its module handle. Failures are checked through
// the log and the null entries left behind, and unloading by asking the dynamic loader whether the
// fake is still mapped. The binding belongs to the process, so the fixture drops it after each
// test.
const std::string fake_folder = QARN_FAKE_UI_DIR;
const std::string fake_path = fake_folder + "/" + ui_library_file;

// Casts the entries to one pointer type so that a single loop can check them. An entry added to
// ui_library is checked only once it is listed here too.
std::vector<void*> entries(const ui_library& lib) {
    return {reinterpret_cast<void*>(lib.choose_scanner),
            reinterpret_cast<void*>(lib.apply_current_config),
            reinterpret_cast<void*>(lib.show_setting_ui),
            reinterpret_cast<void*>(lib.show_progress_ui),
            reinterpret_cast<void*>(lib.show_messagebox_ui),
            reinterpret_cast<void*>(lib.close_ui),
            reinterpret_cast<void*>(lib.twain_ui_free),
            reinterpret_cast<void*>(lib.apply_given_config),
            reinterpret_cast<void*>(lib.get_config_content),
            reinterpret_cast<void*>(lib.pump_ui_message),
            reinterpret_cast<void*>(lib.abnormal_image),
            reinterpret_cast<void*>(lib.get_ui_handle)};
}

// Whether the fake is still mapped into the process.
bool fake_loaded() {
    // RTLD_NOLOAD never loads the library, but a successful call still adds a reference. Without
    // the dlclose the probe itself would keep the fake mapped and spoil later checks.
    void* h = dlopen(fake_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

class UiBinding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::use_temp_local_app_data(); }
    // Also runs after tests that have already unbound the library or never bound it.
    void TearDown() override { unbind_ui_library(); }
};

TEST_F(UiBinding, EveryEntryOfTheLibraryIsBound) {
    bind_ui_library(fake_folder);
    const ui_library& lib = ui_lib();
    ASSERT_NE(lib.module, nullptr);
    for (void* e : entries(lib)) EXPECT_NE(e, nullptr);
    // The entries are the library's own.
    test::fake_ui_steering fake(lib.module);
    fake.reset();
    // The answer is set through the module handle and read back through the bound entry, which
    // shows that both belong to the same loaded copy.
    fake.set_choice(3);
    EXPECT_EQ(lib.choose_scanner(nullptr, 0), 3);
    EXPECT_EQ(lib.close_ui(15), 0);
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{"choose_scanner|0", "close_ui|15"}));

    unbind_ui_library();
    EXPECT_EQ(ui_lib().module, nullptr);
    for (void* e : entries(ui_lib())) EXPECT_EQ(e, nullptr);
    EXPECT_FALSE(fake_loaded());
}

TEST_F(UiBinding, MissingLibraryIsLoggedAndLeavesEveryEntryNull) {
    const std::string empty = test::make_program_temp_folder("no-ui") + "/";
    // The folder is joined to the file name without a separator, so it has to end in a slash for
    // the logged path to match.
    const std::string path = empty + ui_library_file;
    test::log_mark mark;
    bind_ui_library(empty);
    EXPECT_EQ(ui_lib().module, nullptr);
    for (void* e : entries(ui_lib())) EXPECT_EQ(e, nullptr);
    const std::string log = mark.text();
    // The number logged as GetLastError is an errno value here, ENOENT for a file that does not
    // exist.
    EXPECT_NE(log.find("Load " + path + " failed, GetLastError: " + std::to_string(ENOENT)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("LoadLibraryExA fail, " + path + " GetLastError=" + std::to_string(ENOENT)),
              std::string::npos)
        << log;
}

TEST_F(UiBinding, WithoutAFolderTheLayersOwnFolderIsSearched) {
    test::log_mark mark;
    bind_ui_library();
    // The test program's folder holds no settings library.
    EXPECT_EQ(ui_lib().module, nullptr);
    EXPECT_NE(mark.text().find("Load " + module_folder() + ui_library_file + " failed"),
              std::string::npos);
}

TEST_F(UiBinding, BindingAgainFreesTheLibraryHeldBefore) {
    bind_ui_library(fake_folder);
    test::fake_ui_steering(ui_lib().module).set_choice(7);
    // The old copy has to be let go before the new load. Otherwise dlopen would hand back the copy
    // already mapped, and the 7 set in it would still be answered instead of -1.
    bind_ui_library(fake_folder);
    ASSERT_NE(ui_lib().choose_scanner, nullptr);
    // A fresh copy of the library: the answer set in the first one is gone.
    EXPECT_EQ(ui_lib().choose_scanner(nullptr, 0), -1);
    // One binding holds it, so binding a missing library unloads it.
    bind_ui_library(test::make_program_temp_folder("no-ui") + "/");
    EXPECT_FALSE(fake_loaded());
}

// The context is the test's vector of codes. The 1 returned travels back through raise_event,
// where it differs from the -1 given without a callback.
std::int32_t record_code(std::int32_t code, void* context) {
    static_cast<std::vector<std::int32_t>*>(context)->push_back(code);
    return 1;
}

TEST_F(UiBinding, FakeLibraryRaisesUiEventsAndRecordsProgress) {
    bind_ui_library(fake_folder);
    const ui_library& lib = ui_lib();
    test::fake_ui_steering fake(lib.module);
    fake.reset();
    EXPECT_EQ(fake.raise_event(4), -1) << "no callback yet";
    std::vector<std::int32_t> codes;
    progress_notify_func notify = nullptr;
    void* notify_context = reinterpret_cast<void*>(1);
    // Besides taking the callback, the call fills in notify and its context, which the test then
    // uses to report progress the way the layer would.
    ASSERT_EQ(lib.show_setting_ui(nullptr, nullptr, nullptr, "dev", true, record_code, &codes,
                                  &notify, &notify_context),
              0);
    EXPECT_EQ(fake.raise_event(3), 1);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{3}));
    ASSERT_NE(notify, nullptr);
    char text[] = "Start scan...";
    // Progress goes from the caller to the library, the opposite way to the events. A null text,
    // as in the next call, is allowed and recorded as "null".
    notify(8, text, 0, notify_context);
    notify(15, nullptr, 2, notify_context);
    const std::vector<std::string> calls = fake.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("show_setting_ui|null|null|null|dev|1|0x", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "progress_notify|8|Start scan...|0");
    EXPECT_EQ(calls[2], "progress_notify|15|null|2");
    lib.close_ui(-1);
    EXPECT_EQ(fake.raise_event(4), -1) << "close_ui(-1) forgets the callback";
}

TEST_F(UiBinding, LoaderAnswersTheErrorOfEachPath) {
    const std::string folder = test::make_program_temp_folder("loader") + "/";
    test::write_text_file(folder + "not-a-library.so", "text");
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {fake_path, 0}, {"libQarnTwainUI.so", EINVAL},  // no full path
        {"", EINVAL},   {folder + "missing.so", ENOENT}, {folder + "not-a-library.so", ENOEXEC},
    };
    for (const auto& c : cases) {
        // Starts as a non-null value, so the null expected after a failure proves that the loader
        // wrote it.
        void* module = reinterpret_cast<void*>(1);
        // A bare file name is refused with EINVAL and not searched for, while a file that exists
        // but is no library gives ENOEXEC.
        EXPECT_EQ(load_dll_in_own_folder(c.path, &module), c.error) << c.path;
        EXPECT_EQ(module != nullptr, c.error == 0) << c.path;
        // A module that was loaded belongs to the caller, who has to close it.
        if (module) dlclose(module);
    }
}

}  // namespace

// The settings library names its progress window; a hidden one is shown whatever its title
// says in the user's language.
TEST_F(UiBinding, TheProgressWindowIsTheOneTheLibraryNames) {
    bind_ui_library(fake_folder);
    test::fake_ui_steering fake(ui_lib().module);
    fake.reset();
    // The library has named no window yet, so there is nothing to show.
    EXPECT_FALSE(show_progress_window());
    qarn::winmsg::window_handle w = qarn::winmsg::create_window();
    qarn::winmsg::set_window_class_name(w, "Qt51515QWindowIcon");
    qarn::winmsg::set_window_text(w, "Scan status");
    // Hidden first, so that the visibility checked below can only come from show_progress_window.
    qarn::winmsg::set_window_visible(w, false);
    fake.set_progress_window(w);
    EXPECT_TRUE(show_progress_window());
    EXPECT_TRUE(qarn::winmsg::is_window_visible(w));
    // The fake forgets the window before it is destroyed, so that it is not left naming one that
    // no longer exists.
    fake.set_progress_window(nullptr);
    qarn::winmsg::destroy_window(w);
}
