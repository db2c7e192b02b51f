// The data source's road with the settings user interface library beside the access layer (the
// fake one, steered by the test): the choice among several scanners, and the UI events the
// data source hears.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "qarn_dialogkit/dialogkit.h"
#include "support/ds_host.h"
#include "support/fake_ui/fake_twain_ui.h"

using namespace qarn::sane;
using namespace qarn::sane::test;

namespace {

// A folder that holds the layer's libraries with the fake settings library beside them, so that
// the layer finds it in its own folder as it would the real one.
class layer_with_settings_library : public ::testing::Environment {
public:
    void SetUp() override {
        if (folder_.path().empty()) return;
        const std::string lib = folder_.path() + "/lib";
        mkdir(lib.c_str(), 0700);
        const std::string built = binary_dir() + "/lib";
        if (DIR* d = opendir(built.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // The real settings library of the build stays out: the fake takes its place.
                if (name == "." || name == ".." || name == "libQarnTwainUI.so") continue;
                symlink((built + "/" + name).c_str(), (lib + "/" + name).c_str());
            }
            closedir(d);
        }
        symlink((std::string(QARN_FAKE_UI_DIR) + "/libQarnTwainUI.so").c_str(),
                (lib + "/libQarnTwainUI.so").c_str());
        use_layer_folder(lib);
        settings_library_path() = lib + "/libQarnTwainUI.so";
    }
    static std::string& settings_library_path() {
        static std::string path;
        return path;
    }

private:
    temp_folder folder_;
};

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new layer_with_settings_library);

// The fake the layer bound (the same module: the file is loaded once).
fake_ui_steering steering() {
    return fake_ui_steering(dlopen(layer_with_settings_library::settings_library_path().c_str(),
                                   RTLD_NOW | RTLD_NOLOAD));
}

struct invoker_ref {
    ISaneInvoker* p = nullptr;
    ~invoker_ref() {
        if (p) p->release();
    }
    ISaneInvoker* operator->() const { return p; }
};

std::string serial_of(ISaneInvoker* s) {
    std::string serial;
    auto take = [](void* value, std::int32_t, std::int32_t, void* out) {
        *static_cast<std::string*>(out) = *static_cast<const std::string*>(value);
        return true;
    };
    s->get_value(s->get_option_id_ex_serial_number(), take, &serial);
    return serial;
}

TEST(SettingsLibraryHost, TheUsersChoiceAmongTwoScannersIsOpened) {
    ds_host host({"t72:a,serial=SN0000000001", "t72:b,serial=SN0000000002"});
    ASSERT_TRUE(host.ready());
    fake_ui_steering ui = steering();
    ASSERT_TRUE(ui.bound()) << "the layer did not bind the settings library in its folder";
    for (std::int32_t choice : {2, 1}) {
        ui.reset();
        ui.set_choice(choice);
        invoker_ref s;
        // Both devices must be listed before a choice is offered.
        for (int i = 0; i < 50 && ui.calls_of("choose_scanner").empty(); ++i) {
            if (s.p) s.p->release();
            s.p = nullptr;
            ASSERT_EQ(host.open(&s.p), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(ui.calls_of("choose_scanner").size(), 1u);
        EXPECT_EQ(serial_of(s.p), choice == 1 ? "SN0000000001" : "SN0000000002");
    }
    // No choice: nothing is opened.
    ui.reset();
    ui.set_choice(-1);
    ISaneInvoker* none = nullptr;
    EXPECT_EQ(host.open(&none), 257);
    EXPECT_EQ(none, nullptr);
}

struct event_codes {
    std::mutex lock;
    std::vector<std::int32_t> codes;
    static void callback(std::int32_t code, void* self) {
        auto* e = static_cast<event_codes*>(self);
        std::lock_guard<std::mutex> g(e->lock);
        e->codes.push_back(code);
    }
    std::vector<std::int32_t> wait(size_t count) {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::mutex> g(lock);
                if (codes.size() >= count) return codes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> g(lock);
        return codes;
    }
};

TEST(SettingsLibraryHost, UiEventsReachTheDataSourceAsItsCodes) {
    ds_host host({"t72:t72,sheets=1"});
    ASSERT_TRUE(host.ready());
    fake_ui_steering ui = steering();
    ASSERT_TRUE(ui.bound());
    ui.reset();
    invoker_ref s;
    ASSERT_EQ(host.open(&s.p), 0);
    event_codes events;
    s->set_event_callback(event_codes::callback, &events);
    ASSERT_TRUE(s->ui_show_setting(nullptr, true));
    ASSERT_EQ(ui.calls_of("show_setting_ui").size(), 1u);
    // Scan, an unknown code, stop, progress closed, OK, cancel: each on a worker of its own, so
    // one at a time.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{3, 0x1002}, {7, 0},      {2, 0x1000},
                                                           {1, 0x1001}, {4, 0x1003}, {5, 0x1005}};
    std::vector<std::int32_t> expected;
    for (const auto& c : cases) {
        EXPECT_NE(ui.raise_event(c.first), -1);
        if (c.second) expected.push_back(c.second);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(events.wait(expected.size()), expected);
    // Hiding closes the library's dialogs.
    EXPECT_EQ(s->ui_hide(), 0);
    ASSERT_FALSE(ui.calls_of("close_ui").empty());
    EXPECT_EQ(ui.calls_of("close_ui").back(), "close_ui|15");
}

// A refused start after the user closed the library's progress dialog: told in a box nobody
// waits for (the library's own box would hold the start until answered); the start answers.
TEST(SettingsLibraryHost, AStartRefusedWithoutTheProgressDialogIsToldInABoxNobodyWaitsFor) {
    namespace kit = qarn::dialogkit;
    ds_host host({"t72:t72,sheets=0"});
    ASSERT_TRUE(host.ready());
    fake_ui_steering ui = steering();
    ASSERT_TRUE(ui.bound());
    ui.reset();
    kit::headless_backend boxes;
    kit::set_backend(&boxes);
    boxes.clear_boxes();
    invoker_ref s;
    ASSERT_EQ(host.open(&s.p), 0);
    event_codes events;
    s->set_event_callback(event_codes::callback, &events);
    ASSERT_TRUE(s->ui_show_progress(nullptr, true));
    EXPECT_NE(ui.raise_event(1), -1);
    EXPECT_EQ(events.wait(1), std::vector<std::int32_t>{0x1001});
    EXPECT_NE(s->start(), 0);
    const std::vector<kit::headless_backend::box> shown = boxes.boxes();
    kit::set_backend(nullptr);
    EXPECT_TRUE(ui.calls_of("show_messagebox_ui").empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].waited);
    EXPECT_FALSE(shown[0].text.empty());
    EXPECT_EQ(shown[0].icon, kit::box_icon::error);
    s->ui_hide();
}

// A worn roller is told at open in a box nobody waits for (the library's own box would hold the
// open until answered); the t72's roller life is 450000 sheets, so the warning starts at 445500.
TEST(SettingsLibraryHost, AWornRollerIsToldAtOpenInABoxNobodyWaitsFor) {
    namespace kit = qarn::dialogkit;
    const struct {
        const char* rollers;
        bool warned;
    } cases[] = {{"445500", true}, {"445499", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rollers);
        ds_host host({std::string("t72:t72,sheets=0,rollers=") + c.rollers});
        ASSERT_TRUE(host.ready());
        fake_ui_steering ui = steering();
        ASSERT_TRUE(ui.bound());
        ui.reset();
        kit::headless_backend boxes;
        kit::set_backend(&boxes);
        boxes.clear_boxes();
        invoker_ref s;
        const std::int32_t opened = host.open(&s.p);
        const std::vector<kit::headless_backend::box> shown = boxes.boxes();
        kit::set_backend(nullptr);
        ASSERT_EQ(opened, 0);
        EXPECT_TRUE(ui.calls_of("show_messagebox_ui").empty());
        if (!c.warned) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_FALSE(shown[0].waited);
        EXPECT_EQ(shown[0].icon, kit::box_icon::warning);
        // The layer's texts, in whichever of its two languages the test machine chose.
        const bool chinese = shown[0].caption == "提示";
        EXPECT_TRUE(chinese || shown[0].caption == "Hint") << shown[0].caption;
        EXPECT_EQ(shown[0].ok_text, chinese ? "确定" : "OK");
        EXPECT_NE(shown[0].text.find(chinese ? "纸轮搓纸次数" : "feed roller"), std::string::npos)
            << shown[0].text;
    }
}

}  // namespace
