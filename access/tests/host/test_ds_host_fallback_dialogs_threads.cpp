// The data source's road without the settings library: the layer shows its own settings and
// progress windows (on the dialog kit's headless back end, driven here as a user would), keeps
// the schemes the user makes in its .cfg file and scans a simulated t72 with the settings made.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qarn_dialogkit/dialogkit.h"
#include "support/ds_host.h"

using namespace qarn::sane;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

constexpr std::int32_t user_canceled = 257;
constexpr int settings_template = 103, page_template = 105, progress_template = 101;
constexpr int manager_template = 109, input_template = 110;
constexpr int save_as_new = 34952;

// The layer's libraries without the settings library, so that it shows its own dialogs.
class layer_without_settings_library : public ::testing::Environment {
public:
    void SetUp() override {
        kit::set_backend(&backend());
        if (folder_.path().empty()) return;
        const std::string lib = folder_.path() + "/lib";
        mkdir(lib.c_str(), 0700);
        const std::string built = binary_dir() + "/lib";
        if (DIR* d = opendir(built.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == ".." || name == "libQarnTwainUI.so") continue;
                symlink((built + "/" + name).c_str(), (lib + "/" + name).c_str());
            }
            closedir(d);
        }
        use_layer_folder(lib);
    }
    static kit::headless_backend& backend() {
        static kit::headless_backend b;
        return b;
    }

private:
    temp_folder folder_;
};

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new layer_without_settings_library);

struct invoker_ref {
    ISaneInvoker* p = nullptr;
    ~invoker_ref() {
        if (p) p->release();
    }
    ISaneInvoker* operator->() const { return p; }
};

void headless_boxes_clear() { layer_without_settings_library::backend().clear_boxes(); }

bool wait_until(const std::function<bool()>& done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

kit::window_handle only_dialog(int template_id) {
    auto list = kit::dialogs_of_template(template_id);
    return list.size() == 1 ? list.front() : nullptr;
}

// The first control of a page that `match` takes.
kit::window_handle find_control(const std::function<bool(kit::window_handle)>& match) {
    for (kit::window_handle page : kit::dialogs_of_template(page_template))
        for (kit::window_handle c : kit::controls(page))
            if (match(c)) return c;
    return nullptr;
}

// The item whose text is one of `texts` (the driver's text in the user's language).
int item_of(kit::window_handle combo, std::initializer_list<const char*> texts) {
    for (int i = 0; i < kit::item_count(combo); ++i)
        for (const char* t : texts)
            if (kit::item_text(combo, i) == t) return i;
    return -1;
}
int grey_item(kit::window_handle combo) { return item_of(combo, {"Gray", "256级灰度"}); }

// The colour-mode list: the one that offers 24-bit colour and 256-level grey.
kit::window_handle colour_list() {
    return find_control([](kit::window_handle c) {
        return kit::kind_of(c) == kit::control_kind::combo_box && grey_item(c) >= 0 &&
               item_of(c, {"Color", "24位彩色"}) >= 0;
    });
}

// Takes every image of the running scan; the number of channels of each.
std::vector<int> take_all(ISaneInvoker* s) {
    std::vector<int> channels;
    while (channels.size() < 64 && s->wait_image(-1) > 0) {
        IScanImg* img = s->take_first_image(transfer_native);
        if (!img) break;
        std::vector<unsigned char> bytes(img->bytes());
        unsigned long long length = bytes.size();
        img->read(bytes.data(), &length, 0);
        channels.push_back(cv::imdecode(bytes, cv::IMREAD_UNCHANGED).channels());
        s->image_transferred(img);
        img->release();
        s->discard_first_image();
    }
    return channels;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string hex_of(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string base64_decoded(const std::string& text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        if (c >= '0' && c <= '9') v = c - '0' + 52;
        if (c == '+') v = 62;
        if (c == '/') v = 63;
        if (v < 0) continue;
        bits = bits << 6 | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

// A name typed into the text input that a menu command or the manager opened, then OK.
void answer_input(const std::string& text) {
    // Shown means made and filled: typing before would be overwritten.
    ASSERT_TRUE(wait_until([] {
        kit::window_handle input = only_dialog(input_template);
        return input && kit::visible(input);
    }));
    kit::window_handle input = only_dialog(input_template);
    kit::input::type(kit::item(input, 1033), text, false);
    kit::input::click(kit::item(input, 1));
    ASSERT_TRUE(wait_until([] { return only_dialog(input_template) == nullptr; }));
}

// Opens the scheme menu and answers the position of a scheme's entry (by name, or the n-th
// scheme when given a number): entries 0 and 1 are "save as" and the separator.
int menu_position(kit::window_handle window, const std::string& name) {
    kit::window_handle button = kit::item(window, 1011);
    kit::clear_items(button);
    kit::input::click(button);
    // The window fills the menu one entry at a time on its own thread: wait for the name itself
    // (as long as for the device, which a loaded machine slows as much).
    int position = -1;
    wait_until(
        [&] {
            for (int i = 2; i < kit::item_count(button); ++i)
                if (kit::item_text(button, i) == name) {
                    position = i;
                    return true;
                }
            return false;
        },
        60000);
    return position;
}
int menu_position(kit::window_handle window, int scheme) {
    kit::window_handle button = kit::item(window, 1011);
    kit::clear_items(button);
    kit::input::click(button);
    return wait_until([&] { return kit::item_count(button) > 2 + scheme; }, 60000) ? 2 + scheme
                                                                                   : -1;
}

}  // namespace

TEST(FallbackDialogsHost, AScriptedSessionLeavesItsSchemesAndTheDeviceItsSettings) {
    ds_host host({"t72:t72,sheets=2"});
    ASSERT_TRUE(host.ready());
    std::string cfg_text;
    {
        invoker_ref s;
        ASSERT_EQ(host.open(&s.p), 0);
        event_record events;
        s->set_event_callback(event_record::callback, &events);
        ASSERT_TRUE(s->ui_show_setting(nullptr, true));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) != nullptr; }));
        kit::window_handle window = only_dialog(settings_template);
        ASSERT_TRUE(wait_until([&] { return kit::visible(window); }));

        // A value out of its range: the box tells what the device made of it.
        kit::window_handle number = find_control([](kit::window_handle c) {
            if (kit::kind_of(c) != kit::control_kind::edit || !kit::enabled(c)) return false;
            for (kit::window_handle o : kit::controls(kit::control_dialog(c)))
                if (kit::control_id(o) == kit::control_id(c) &&
                    kit::kind_of(o) == kit::control_kind::track_bar)
                    return true;
            return false;
        });
        ASSERT_TRUE(number) << "no ranged number option";
        layer_without_settings_library::backend().clear_boxes();
        kit::input::type(number, "99999");
        ASSERT_TRUE(
            wait_until([] { return !layer_without_settings_library::backend().boxes().empty(); }));
        // The window's thread writes the device's value into the edit after the box.
        EXPECT_TRUE(wait_until([&] { return kit::text(number) != "99999"; }))
            << "the edit still holds the refused value";

        // Grey, saved as a new scheme; a second one, renamed and deleted in the manager.
        kit::window_handle colours = colour_list();
        ASSERT_TRUE(colours) << "no colour-mode list";
        const int grey = grey_item(colours);
        ASSERT_GE(grey, 0);
        kit::input::choose(colours, grey);
        kit::input::menu_command(window, save_as_new);
        answer_input("grey");
        kit::input::menu_command(window, save_as_new);
        answer_input("second");
        // Switch to the defaults and back to grey: the device follows the schemes.
        const int defaults = menu_position(window, 0);
        ASSERT_GE(defaults, 0) << "the scheme menu lists no scheme";
        kit::input::menu_command(window, save_as_new + defaults);
        ASSERT_TRUE(wait_until([&] { return kit::selection(colour_list()) != grey; }, 60000));
        const int grey_scheme = menu_position(window, "grey");
        ASSERT_GE(grey_scheme, 0) << "the scheme menu does not list \"grey\"";
        kit::input::menu_command(window, save_as_new + grey_scheme);
        // Under a loaded machine the device takes its time to follow the scheme.
        ASSERT_TRUE(wait_until([&] { return kit::selection(colour_list()) == grey; }, 60000));

        kit::input::click(kit::item(window, 1010));
        ASSERT_TRUE(wait_until([] {
            kit::window_handle manager = only_dialog(manager_template);
            return manager && kit::visible(manager);
        }));
        kit::window_handle manager = only_dialog(manager_template);
        kit::window_handle list = kit::item(manager, 1020);
        const int stored = kit::item_count(list);
        ASSERT_GE(stored, 2);
        const int second = stored - 1;
        ASSERT_EQ(kit::item_text(list, second), "second");
        headless_boxes_clear();
        kit::input::rename_list_item(list, second, "grey");  // taken: refused, the old name back
        ASSERT_TRUE(
            wait_until([] { return !layer_without_settings_library::backend().boxes().empty(); }));
        EXPECT_EQ(kit::item_text(list, second), "second");
        kit::input::rename_list_item(list, second, "other");
        ASSERT_TRUE(wait_until([&] { return kit::item_text(list, second) == "other"; }));
        kit::input::select_list_item(list, second, true);
        kit::input::click(kit::item(manager, 1012));
        ASSERT_TRUE(wait_until([&] { return kit::item_count(list) == stored - 1; }));
        kit::input::click(kit::item(manager, 1));
        ASSERT_TRUE(wait_until([] { return only_dialog(manager_template) == nullptr; }));

        kit::input::click(kit::item(window, 1));
        ASSERT_TRUE(events.wait_for(0x1003, 10000));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) == nullptr; }))
            << "OK closes the window";

        // The scan that follows is grey, and the progress window counts its images.
        ASSERT_TRUE(s->ui_show_progress(nullptr, true));
        ASSERT_EQ(s->start(), 0);
        // The source takes the images while the scan runs; the scan ends when the progress
        // window, showing its total, closes itself.
        std::vector<int> channels;
        std::thread taker([&] { channels = take_all(s.p); });
        const bool finished = wait_until([] {
            kit::window_handle p = only_dialog(progress_template);
            return p && kit::visible(kit::item(p, 1005));
        });
        const std::string total =
            finished ? kit::text(kit::item(only_dialog(progress_template), 1005)) : "";
        taker.join();
        ASSERT_TRUE(finished);
        EXPECT_NE(total.find(": 4"), std::string::npos) << total;
        EXPECT_TRUE(events.wait_for(0x1001, 10000)) << "the progress window closed itself";
        ASSERT_EQ(channels.size(), 4u);
        for (int c : channels) EXPECT_EQ(c, 1);
        s->ui_hide();
    }
    // The device's store is in its .cfg file: grey stays, the deleted one is gone.
    std::vector<std::string> cfgs;
    if (DIR* d = opendir(host.config_folder().c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".cfg") cfgs.push_back(name);
        }
        closedir(d);
    }
    ASSERT_EQ(cfgs.size(), 1u);
    cfg_text = file_text(host.config_folder() + cfgs.front());
    EXPECT_NE(cfg_text.find(hex_of("grey")), std::string::npos) << cfg_text;
    EXPECT_EQ(cfg_text.find(hex_of("other")), std::string::npos);
    EXPECT_EQ(cfg_text.find(hex_of("second")), std::string::npos);
    // A new opening applies the stored current scheme: the device is grey again, as its
    // settings window shows.
    invoker_ref again;
    ASSERT_EQ(host.open(&again.p), 0);
    ASSERT_TRUE(again->ui_show_setting(nullptr, false));
    ASSERT_TRUE(wait_until([] {
        kit::window_handle w = only_dialog(settings_template);
        return w && kit::visible(w);
    }));
    kit::window_handle colours = colour_list();
    ASSERT_TRUE(colours);
    EXPECT_EQ(kit::selection(colours), grey_item(colours));
    again->ui_hide();
    EXPECT_TRUE(wait_until([] { return only_dialog(settings_template) == nullptr; }));
}

TEST(FallbackDialogsHost, ScanFromTheSettingsWindowReachesTheSourceAndCancelClosesIt) {
    ds_host host({"t72:t72,sheets=1"});
    ASSERT_TRUE(host.ready());
    invoker_ref s;
    ASSERT_EQ(host.open(&s.p), 0);
    event_record events;
    s->set_event_callback(event_record::callback, &events);
    ASSERT_TRUE(s->ui_show_setting(nullptr, true));
    ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) != nullptr; }));
    kit::window_handle window = only_dialog(settings_template);
    ASSERT_TRUE(wait_until([&] { return kit::visible(kit::item(window, 1007)); }));
    kit::input::click(kit::item(window, 1007));
    ASSERT_TRUE(events.wait_for(0x1002, 10000));
    EXPECT_TRUE(only_dialog(settings_template)) << "scan leaves the window open";
    kit::input::close_frame(window);
    ASSERT_TRUE(events.wait_for(0x1005, 10000)) << "the frame's close is cancel";
    EXPECT_TRUE(wait_until([] { return only_dialog(settings_template) == nullptr; }));
    EXPECT_EQ(s->ui_hide(), 0) << "hiding a window that went by itself";
}

TEST(FallbackDialogsHost, StopFromTheProgressWindowWithTheSettingsWindowOpenEndsTheScan) {
    ds_host host({"t72:t72,sheets=40"});
    ASSERT_TRUE(host.ready());
    invoker_ref s;
    ASSERT_EQ(host.open(&s.p), 0);
    event_record events;
    s->set_event_callback(event_record::callback, &events);
    ASSERT_TRUE(s->ui_show_setting(nullptr, true));
    ASSERT_TRUE(wait_until([] {
        kit::window_handle w = only_dialog(settings_template);
        return w && kit::visible(w);
    }));
    ASSERT_TRUE(s->ui_show_progress(nullptr, true));
    kit::window_handle progress = only_dialog(progress_template);
    ASSERT_TRUE(progress);
    ASSERT_EQ(s->start(), 0);
    // The first images arrive, then the user stops; the source hears it and stops the scan.
    ASSERT_TRUE(wait_until([&] { return kit::text(kit::item(progress, 1002)) != "0"; }));
    kit::input::click(kit::item(progress, 2));
    ASSERT_TRUE(events.wait_for(0x1000, 10000));
    EXPECT_EQ(s->stop(), 0);
    // The end shows in the window, which waits for its Close; then the scan is over.
    ASSERT_TRUE(wait_until([&] { return kit::visible(kit::item(progress, 1005)); }));
    ASSERT_TRUE(wait_until([&] { return kit::enabled(kit::item(progress, 2)); }));
    kit::input::click(kit::item(progress, 2));
    ASSERT_TRUE(events.wait_for(0x1001, 10000));
    take_all(s.p);
    EXPECT_EQ(s->last_error(), user_canceled);
    s->ui_hide();
    EXPECT_TRUE(wait_until([] {
        return kit::dialogs_of_template(settings_template).empty() &&
               kit::dialogs_of_template(progress_template).empty();
    }));
}

TEST(FallbackDialogsHost, AToneCurveEditedInItsDialogIsKeptInTheSchemeSavedAfter) {
    constexpr int curve_template = 107, area_template = 106;
    constexpr int curve_presets = 1009, darker = 3;
    ds_host host({"t72:t72,sheets=1"});
    ASSERT_TRUE(host.ready());
    {
        invoker_ref s;
        ASSERT_EQ(host.open(&s.p), 0);
        event_record events;
        s->set_event_callback(event_record::callback, &events);
        ASSERT_TRUE(s->ui_show_setting(nullptr, false));
        ASSERT_TRUE(wait_until([] {
            kit::window_handle w = only_dialog(settings_template);
            return w && kit::visible(w);
        }));
        kit::window_handle window = only_dialog(settings_template);

        // The button beside a check box opens the scan area or the tone curve: the one that
        // opens the tone curve, its check box ticked first (the button works only then).
        bool opened = false;
        for (kit::window_handle page : kit::dialogs_of_template(page_template)) {
            for (kit::window_handle b : kit::controls(page)) {
                if (opened || kit::kind_of(b) != kit::control_kind::push_button) continue;
                kit::window_handle box = nullptr;
                for (kit::window_handle c : kit::controls(page))
                    if (kit::control_id(c) == kit::control_id(b) &&
                        kit::kind_of(c) == kit::control_kind::check_box)
                        box = c;
                if (!box) continue;
                if (!kit::checked(box)) kit::input::click(box);
                ASSERT_TRUE(wait_until([&] { return kit::enabled(b); }));
                kit::input::click(b);
                ASSERT_TRUE(wait_until([] {
                    for (int t : {curve_template, area_template}) {
                        kit::window_handle d = only_dialog(t);
                        if (d && kit::visible(d)) return true;
                    }
                    return false;
                }));
                if (kit::window_handle area = only_dialog(area_template)) {
                    kit::input::click(kit::item(area, 2));  // cancel: not this one
                    ASSERT_TRUE(wait_until([] { return only_dialog(area_template) == nullptr; }));
                    kit::input::click(box);
                    continue;
                }
                kit::window_handle curve = only_dialog(curve_template);
                ASSERT_TRUE(kit::input::choose(kit::item(curve, curve_presets), darker));
                kit::input::click(kit::item(curve, 1));
                ASSERT_TRUE(wait_until([] { return only_dialog(curve_template) == nullptr; }));
                opened = true;
            }
        }
        ASSERT_TRUE(opened) << "no tone-curve button";
        kit::input::menu_command(window, save_as_new);
        answer_input("curve");
        kit::input::click(kit::item(window, 1));
        ASSERT_TRUE(events.wait_for(0x1003, 10000));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) == nullptr; }));
        s->ui_hide();
    }
    // The scheme keeps the record: the darker preset selected, its composite curve darker.
    std::string cfg_text;
    if (DIR* d = opendir(host.config_folder().c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".cfg")
                cfg_text = file_text(host.config_folder() + name);
        }
        closedir(d);
    }
    ASSERT_NE(cfg_text.find(hex_of("curve")), std::string::npos) << cfg_text;
    // The store keeps each scheme as base64 of its JSON text, the values in hex.
    const size_t key = cfg_text.find("\"" + hex_of("curve") + "\":\"");
    ASSERT_NE(key, std::string::npos);
    const size_t from = key + hex_of("curve").size() + 4;
    const std::string scheme =
        base64_decoded(cfg_text.substr(from, cfg_text.find('"', from) - from));
    const std::string data_key = "\"is-custom-gamma_data\":\"";
    const size_t data = scheme.find(data_key);
    ASSERT_NE(data, std::string::npos) << scheme;
    const size_t at = data + data_key.size();
    constexpr size_t record_size = 1312;
    ASSERT_EQ(scheme.find('"', at) - at, record_size * 2) << scheme;
    auto byte_at = [&](size_t offset) {
        return std::stoi(scheme.substr(at + offset * 2, 2), nullptr, 16);
    };
    EXPECT_EQ(byte_at(1) & 0x0F, darker) << "the preset in the flags word";
    const size_t composite_table = 32 + 256;
    EXPECT_LT(byte_at(composite_table + 130), 130) << "the darker curve";
}
