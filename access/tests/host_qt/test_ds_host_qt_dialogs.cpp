// The data source's road without the settings library, on the dialog kit's Qt plug-in: the
// layer's own settings and progress windows are widgets (on the plug-in's own application, or
// on the host's when QARN_TEST_QT_HOST=widgets), a scripted session over a simulated t72 leaves
// its scheme in the .cfg file and scans grey, and pictures of both windows are saved.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "layout_check.h"
#include "qarn_dialogkit/dialogkit.h"
#include "support/ds_host.h"

using namespace qarn::sane;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

constexpr int settings_template = 103, page_template = 105, progress_template = 101;
constexpr int input_template = 110;

std::string host_kind() {
    const char* v = std::getenv("QARN_TEST_QT_HOST");
    return v && *v ? v : "none";
}

// The layer's libraries without the settings library, so that it shows its own dialogs; the
// kit finds its Qt plug-in beside itself.
class layer_without_settings_library : public ::testing::Environment {
public:
    void SetUp() override {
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

bool wait_until(const std::function<bool()>& done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void on_gui(const std::function<void()>& f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread())
        f();
    else
        QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

QWidget* widget_for(kit::window_handle w) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->property("qarn_window").value<quintptr>() == quintptr(w)) return widget;
    return nullptr;
}

bool shown_as_widget(kit::window_handle w) {
    bool shown = false;
    on_gui([&] {
        QWidget* widget = widget_for(w);
        shown = widget && widget->isVisible();
    });
    return shown;
}

// Saves what the window's widget shows under build/artifacts/access-dialogs/.
bool save_picture(kit::window_handle w, const std::string& name) {
    const char* built = std::getenv("QARN_BINARY_DIR");
    std::string folder = std::string(built ? built : ".") + "/artifacts";
    mkdir(folder.c_str(), 0755);
    folder += "/access-dialogs/";
    mkdir(folder.c_str(), 0755);
    bool saved = false;
    on_gui([&] {
        if (QWidget* widget = widget_for(w))
            saved = widget->grab().toImage().save(
                QString::fromStdString(folder + "host-" + host_kind() + "-" + name + ".png"));
    });
    return saved;
}

kit::window_handle only_dialog(int template_id) {
    auto list = kit::dialogs_of_template(template_id);
    return list.size() == 1 ? list.front() : nullptr;
}

int item_of(kit::window_handle combo, std::initializer_list<const char*> texts) {
    for (int i = 0; i < kit::item_count(combo); ++i)
        for (const char* t : texts)
            if (kit::item_text(combo, i) == t) return i;
    return -1;
}
int grey_item(kit::window_handle combo) { return item_of(combo, {"Gray", "256级灰度"}); }

kit::window_handle colour_list() {
    for (kit::window_handle page : kit::dialogs_of_template(page_template))
        for (kit::window_handle c : kit::controls(page))
            if (kit::kind_of(c) == kit::control_kind::combo_box && grey_item(c) >= 0 &&
                item_of(c, {"Color", "24位彩色"}) >= 0)
                return c;
    return nullptr;
}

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

std::string hex_of(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string cfg_text(const std::string& folder) {
    std::string text;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".cfg") {
                std::ifstream in(folder + name);
                std::stringstream s;
                s << in.rdbuf();
                text += s.str();
            }
        }
        closedir(d);
    }
    return text;
}

// The texts of the visible message boxes.
std::vector<std::pair<QString, QString>> shown_boxes() {
    std::vector<std::pair<QString, QString>> boxes;
    on_gui([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes.emplace_back(box->windowTitle(), box->text());
    });
    return boxes;
}

void close_boxes() {
    on_gui([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();
    });
    wait_until([] { return shown_boxes().empty(); });
}

// A box the layer shows: shown while nobody answers it, though the call that raised it has
// returned. Each of caption and text is one of the given (UTF-8).
bool box_appears(std::initializer_list<const char*> captions,
                 std::initializer_list<const char*> texts) {
    auto one_of = [](const QString& s, std::initializer_list<const char*> list) {
        for (const char* t : list)
            if (s == QString::fromUtf8(t)) return true;
        return false;
    };
    return wait_until([&] {
        for (const auto& box : shown_boxes())
            if (one_of(box.first, captions) && one_of(box.second, texts)) return true;
        return false;
    });
}

}  // namespace

TEST(QtFallbackDialogsHost, AnAbsentScannerIsToldInABoxTheOpenDoesNotWaitFor) {
    ds_host host({});
    ASSERT_TRUE(host.ready());
    ISaneInvoker* s = nullptr;
    EXPECT_EQ(layer().open_scanner(t72_device_id(), &s, false), 0xDE00);
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_EQ(layer().open_scanner(t72_device_id(), &s, true), 0xDE00);
    EXPECT_EQ(s, nullptr);
    // In the layer's language: English here, its Chinese source elsewhere.
    EXPECT_TRUE(box_appears({"Error", "错误"}, {"No scanner found!", "没有找到扫描仪！"}))
        << kit::backend_problem();
    close_boxes();
}

// An empty feeder refuses the start: the progress window, when asked for, shows why; a box
// when that window was closed; nothing at all when no progress was asked for. The start
// answers at once in each case.
TEST(QtFallbackDialogsHost, AStartTheDeviceRefusesIsShownOnlyWhereProgressWasAskedFor) {
    ds_host host({"t72:t72,sheets=0"});
    ASSERT_TRUE(host.ready());
    invoker_ref s;
    ASSERT_EQ(host.open(&s.p), 0);
    event_record events;
    s->set_event_callback(event_record::callback, &events);

    ASSERT_TRUE(s->ui_show_progress(nullptr, true));
    const std::int32_t refused = s->start();
    EXPECT_NE(refused, 0);
    ASSERT_TRUE(wait_until([] {
        kit::window_handle p = only_dialog(progress_template);
        return p && kit::visible(kit::item(p, 1005)) && !kit::text(kit::item(p, 1005)).empty();
    }));
    EXPECT_TRUE(shown_boxes().empty());
    const std::string why = kit::text(kit::item(only_dialog(progress_template), 1005));

    // The user closes the progress window before the next start.
    kit::input::close_frame(only_dialog(progress_template));
    ASSERT_TRUE(events.wait_for(0x1001, 10000));
    ASSERT_TRUE(wait_until([] { return only_dialog(progress_template) == nullptr; }));
    EXPECT_EQ(s->start(), refused);
    EXPECT_TRUE(box_appears({"Starting failed", "启动失败"}, {why.c_str()}))
        << kit::backend_problem();
    close_boxes();

    ASSERT_TRUE(s->ui_show_progress(nullptr, false));
    EXPECT_EQ(s->start(), refused);
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_TRUE(kit::dialogs_of_template(progress_template).empty());
    s->ui_hide();
}

TEST(QtFallbackDialogsHost, AScriptedSessionOnWidgetsLeavesItsSchemeAndScansWithIt) {
    ds_host host({"t72:t72,sheets=2"});
    ASSERT_TRUE(host.ready());
    {
        invoker_ref s;
        ASSERT_EQ(host.open(&s.p), 0);
        event_record events;
        s->set_event_callback(event_record::callback, &events);
        ASSERT_TRUE(s->ui_show_setting(nullptr, true));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) != nullptr; }))
            << kit::backend_problem();
        kit::window_handle window = only_dialog(settings_template);
        ASSERT_TRUE(wait_until([&] { return shown_as_widget(window); }));

        // Grey, saved as a new scheme (the name typed into the input the menu opens).
        kit::window_handle colours = colour_list();
        ASSERT_TRUE(colours) << "no colour-mode list";
        const int grey = grey_item(colours);
        kit::input::choose(colours, grey);
        ASSERT_TRUE(wait_until([&] { return kit::selection(colours) == grey; }));
        EXPECT_TRUE(save_picture(window, "settings"));
        // Every text of the window has the room its widget needs, as Qt draws it.
        on_gui([&] {
            for (const std::string& fault : qarn::testing::layoutFaults(widget_for(window)))
                ADD_FAILURE() << "settings window: " << fault;
        });
        // The scheme button (配置方案) opens its menu; its first entry saves as new.
        on_gui([&] {
            if (auto* b = static_cast<QAbstractButton*>(widget_for(kit::item(window, 1011))))
                b->click();
        });
        QString first_entry;
        ASSERT_TRUE(wait_until([&] {
            bool chosen = false;
            on_gui([&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* menu = qobject_cast<QMenu*>(w);
                    if (!menu || !menu->isVisible() || menu->actions().isEmpty()) continue;
                    first_entry = menu->actions().first()->text();
                    menu->actions().first()->trigger();
                    menu->close();
                    chosen = true;
                }
            });
            return chosen;
        })) << "no menu over the scheme button";
        EXPECT_FALSE(first_entry.isEmpty());
        ASSERT_TRUE(wait_until([] {
            kit::window_handle input = only_dialog(input_template);
            return input && kit::visible(input) && shown_as_widget(input);
        }));
        kit::window_handle input = only_dialog(input_template);
        kit::input::type(kit::item(input, 1033), "grey", false);
        kit::input::click(kit::item(input, 1));
        ASSERT_TRUE(wait_until([] { return only_dialog(input_template) == nullptr; }));

        // OK pressed on its widget.
        on_gui([&] {
            if (auto* ok = static_cast<QAbstractButton*>(widget_for(kit::item(window, 1))))
                ok->click();
        });
        ASSERT_TRUE(events.wait_for(0x1003, 10000));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) == nullptr; }));

        // The scan is grey; the progress window counts its images.
        ASSERT_TRUE(s->ui_show_progress(nullptr, true));
        ASSERT_EQ(s->start(), 0);
        std::vector<int> channels;
        std::thread taker([&] { channels = take_all(s.p); });
        const bool finished = wait_until([] {
            kit::window_handle p = only_dialog(progress_template);
            return p && kit::visible(kit::item(p, 1005));
        });
        std::string total;
        if (finished) {
            kit::window_handle p = only_dialog(progress_template);
            total = kit::text(kit::item(p, 1005));
            wait_until([&] { return shown_as_widget(p); });
            EXPECT_TRUE(save_picture(p, "progress"));
        }
        taker.join();
        ASSERT_TRUE(finished);
        EXPECT_NE(total.find(": 4"), std::string::npos) << total;
        EXPECT_TRUE(events.wait_for(0x1001, 10000));
        ASSERT_EQ(channels.size(), 4u);
        for (int c : channels) EXPECT_EQ(c, 1);
        s->ui_hide();
    }
    EXPECT_NE(cfg_text(host.config_folder()).find(hex_of("grey")), std::string::npos);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (host_kind() == "widgets") {
        QApplication app(argc, argv);
        int rc = 1;
        std::thread tests([&] {
            rc = RUN_ALL_TESTS();
            QMetaObject::invokeMethod(
                &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        QApplication::exec();
        tests.join();
        return rc;
    }
    return RUN_ALL_TESTS();
}
