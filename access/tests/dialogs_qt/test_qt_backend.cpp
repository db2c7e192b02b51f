// The layer's own dialogs on the kit's Qt Widgets back end: each dialog is shown as widgets and
// saved as a picture, input on the widgets reaches the dialog's thread, and where nothing can be
// shown nothing is made. The program runs in several hosts (QARN_TEST_QT_HOST): none (the
// plug-in makes its own application on its own thread), widgets (a QApplication on the main
// thread, the tests on another), core (a mere QCoreApplication) and, for the refusal, with no
// display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QarnYuYanBao.h"
#include "dialogs/dlg_area.h"
#include "dialogs/dlg_base.h"
#include "dialogs/dlg_gamma.h"
#include "dialogs/dlg_page.h"
#include "dialogs/dlg_prompts.h"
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

std::string host_kind() {
    const char* v = std::getenv("QARN_TEST_QT_HOST");
    return v && *v ? v : "none";
}

bool can_show() { return host_kind() == "none" || host_kind() == "widgets"; }

// Runs f on the GUI thread (whoever's it is) and waits for it.
void on_gui(const std::function<void()>& f) {
    QCoreApplication* app = QCoreApplication::instance();
    ASSERT_NE(app, nullptr);
    if (QThread::currentThread() == app->thread())
        f();
    else
        QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

// The widget that shows a kit window (GUI thread).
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

QMessageBox* open_box() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
}

std::string artifacts() {
    const char* built = std::getenv("QARN_BINARY_DIR");
    std::string folder = std::string(built ? built : ".") + "/artifacts";
    mkdir(folder.c_str(), 0755);
    folder += "/access-dialogs/";
    mkdir(folder.c_str(), 0755);
    return folder;
}

// Saves what the widget shows; the picture.
QImage save_picture(QWidget* widget, const std::string& name) {
    const QImage picture = widget->grab().toImage();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string where = host_kind() + "-" + (platform && *platform ? platform : "default");
    picture.save(QString::fromStdString(artifacts() + where + "-" + name + ".png"));
    return picture;
}

// The picture of a kit window once its widget is up: not empty, more than one colour.
void expect_saved(kit::window_handle w, const std::string& name) {
    ASSERT_TRUE(wait_until([&] { return shown_as_widget(w); }, 10000)) << name << [&] {
        std::string why;
        on_gui([&] {
            QWidget* widget = widget_for(w);
            why = !widget ? " has no widget" : " widget hidden";
        });
        return why + (kit::visible(w) ? ", visible in the kit" : ", hidden in the kit");
    }();
    QImage picture;
    on_gui([&] { picture = save_picture(widget_for(w), name); });
    ASSERT_FALSE(picture.isNull()) << name;
    const kit::rect r = kit::bounds(w);
    EXPECT_EQ(picture.width() / picture.devicePixelRatio(), r.width()) << name;
    bool varied = false;
    for (int y = 0; y < picture.height() && !varied; y += 3)
        for (int x = 0; x < picture.width() && !varied; x += 3)
            varied = picture.pixel(x, y) != picture.pixel(0, 0);
    EXPECT_TRUE(varied) << name << " shows nothing";
    // What the dialog draws itself shows through its frames, pixel for pixel (once the widget
    // has painted what the dialog drew: on a loaded machine the first picture may come first).
    const kit::canvas raster = kit::painted(w);
    if (picture.devicePixelRatio() != 1 || raster.width() != picture.width()) return;
    const auto differing_in = [&](const QImage& shot, const kit::rect& f) {
        int differing = 0;
        for (int y = f.top + 3; y < f.bottom - 3; y += 2)
            for (int x = f.left + 3; x < f.right - 3; x += 2)
                if ((shot.pixel(x, y) & 0xFFFFFF) != raster.at(x, y)) ++differing;
        return differing;
    };
    std::vector<kit::rect> frames;
    for (kit::window_handle c : kit::controls(w))
        if (kit::kind_of(c) == kit::control_kind::frame) frames.push_back(kit::bounds(c));
    wait_until(
        [&] {
            for (const kit::rect& f : frames)
                if (differing_in(picture, f) != 0) {
                    on_gui([&] { picture = save_picture(widget_for(w), name); });
                    return false;
                }
            return true;
        },
        5000);
    for (const kit::rect& f : frames)
        EXPECT_EQ(differing_in(picture, f), 0)
            << name << ": the frame at " << f.left << "," << f.top;
}

gb::scanner_cfg* make_store() {
    auto* store = new gb::scanner_cfg();
    const SaneEntryTable* t = fake_table();
    for (int n = 1; n < opt_count; ++n) {
        const SANE_Option_Descriptor* d = t->get_option_descriptor(fake_handle(), n);
        if (d->type == SANE_TYPE_GROUP) continue;
        char value[64] = {};
        t->control_option(fake_handle(), n, SANE_ACTION_GET_VALUE, value, nullptr);
        const size_t length = d->type == SANE_TYPE_STRING ? std::strlen(value) : 4;
        store->add_option_info(n, d->name, d->title, value, length, d->type);
    }
    return store;
}

// The settings window on its thread over the fake scanner.
struct settings_window {
    ui_codes& seen = new_ui_codes();
    gb::scanner_cfg* store;
    bool temporary = false;
    fallback_windows* windows;
    kit::window_handle window = nullptr;
    bool shown = false;

    settings_window() {
        reset_fake();
        store = make_store();
        const std::string cfg = make_program_temp_folder("qt-settings") + "/t72.cfg";
        windows = new fallback_windows(
            store, fake_table(), [](gb::sane_config_schm*) {}, &temporary);
        shown = windows->show_settings(nullptr, std::uint64_t(std::uintptr_t(fake_handle())), true,
                                       "t72", cfg, ui_codes::callback, &seen);
        window = static_cast<kit::window_handle>(windows->settings_window());
    }
    ~settings_window() {
        delete windows;
        store->clear_schemes();
        store->release();
    }
    kit::window_handle control(int option, kit::control_kind kind) {
        for (kit::window_handle page : kit::dialogs_of_template(template_option_page))
            for (kit::window_handle c : kit::controls(page))
                if (kit::control_id(c) == kControlIdBase + option && kit::kind_of(c) == kind)
                    return c;
        return nullptr;
    }
    std::int32_t value(int option) {
        std::lock_guard<std::mutex> g(fake().lock);
        return fake().ints[option];
    }
};

// A dialog on a thread of its own, shown until the test lets it go.
template <typename D>
void show_on_own_thread(D& d, const std::string& name) {
    ASSERT_TRUE(d.create(true)) << name << ": " << kit::backend_problem();
    // Ended however the test goes: the thread uses the dialog until its window is gone.
    struct ender {
        D& d;
        kit::window_handle w;
        ~ender() {
            d.close();
            EXPECT_TRUE(wait_until([&] { return !qarn::winmsg::is_window(w); }, 10000));
        }
    } end{d, d.hwnd()};
    d.show(true, false);
    expect_saved(d.hwnd(), name);
}

class environment : public ::testing::Environment {
public:
    void SetUp() override { use_temp_local_app_data(); }
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new environment);

}  // namespace

TEST(QtDialogs, EveryDialogIsShownAsWidgetsAndSaved) {
    if (!can_show()) GTEST_SKIP() << "this host shows nothing";
    {
        settings_window s;
        ASSERT_TRUE(s.shown) << kit::backend_problem();
        ASSERT_NE(s.window, nullptr);
        expect_saved(s.window, "settings");
    }
    // In the other languages too, each inside the screen the back end shows it on.
    const LumoUInt before = lang_get_cur_code_page();
    for (const auto& l : {std::make_pair(20127u, "en"), std::make_pair(1258u, "vi")}) {
        ASSERT_EQ(lang_set_code_page(l.first), 0);
        settings_window s;
        ASSERT_TRUE(s.shown) << kit::backend_problem();
        expect_saved(s.window, std::string("settings-") + l.second);
        const kit::extent screen = kit::screen_area();
        if (screen.height > 0) {
            EXPECT_LE(kit::bounds(s.window).height(), screen.height) << l.second;
        }
    }
    lang_set_code_page(before);
    {
        ui_codes& seen = new_ui_codes();
        reset_fake();
        bool temporary = false;
        auto* store = make_store();
        auto* windows = new fallback_windows(
            store, fake_table(), [](gb::sane_config_schm*) {}, &temporary);
        ASSERT_TRUE(windows->show_progress(nullptr, true, ui_codes::callback, &seen));
        windows->progress_working();
        windows->progress_image(3);
        std::vector<kit::window_handle> progress;
        ASSERT_TRUE(wait_until([&] {
            progress = kit::dialogs_of_template(template_progress);
            return progress.size() == 1;
        }));
        expect_saved(progress.front(), "progress");
        delete windows;
        store->clear_schemes();
        store->release();
    }
    {
        dlg_area area(nullptr);
        show_on_own_thread(area, "scan-area");
    }
    {
        dlg_gamma curve(nullptr, true);
        show_on_own_thread(curve, "tone-curve");
    }
    {
        dlg_input input(nullptr, "scheme 1", "default");
        show_on_own_thread(input, "text-input");
    }
    {
        dlg_save_scheme save(nullptr, "default");
        save.set_info("scheme 1", {"scheme 1"},
                      dlg_save_scheme::allow_discard | dlg_save_scheme::allow_overwrite |
                          dlg_save_scheme::allow_save_new,
                      nullptr);
        show_on_own_thread(save, "save-scheme");
    }
    {
        auto* store = make_store();
        {
            dlg_cfg_mgr manager(store, nullptr);
            show_on_own_thread(manager, "scheme-manager");
        }
        store->release();
    }
}

TEST(QtDialogs, InputOnTheWidgetsReachesTheDialogsThread) {
    if (!can_show()) GTEST_SKIP() << "this host shows nothing";
    settings_window s;
    ASSERT_TRUE(s.shown) << kit::backend_problem();
    ASSERT_TRUE(wait_until([&] { return shown_as_widget(s.window); }, 10000));

    // A check box clicked on its widget: the scanner gets the value.
    kit::window_handle duplex = s.control(opt_duplex, kit::control_kind::check_box);
    ASSERT_NE(duplex, nullptr);
    const std::int32_t before = s.value(opt_duplex);
    on_gui([&] { static_cast<QAbstractButton*>(widget_for(duplex))->click(); });
    EXPECT_TRUE(wait_until([&] { return s.value(opt_duplex) != before; }));

    // A refused number typed and left: the box comes as widgets, the OK on it answers.
    kit::window_handle threshold = s.control(opt_threshold, kit::control_kind::edit);
    ASSERT_NE(threshold, nullptr);
    on_gui([&] {
        auto* edit = static_cast<QLineEdit*>(widget_for(threshold));
        edit->setText("999");
        emit edit->textEdited(edit->text());
        emit edit->editingFinished();
    });
    QString caption;
    ASSERT_TRUE(wait_until([&] {
        bool up = false;
        on_gui([&] {
            if (QMessageBox* box = open_box()) {
                up = true;
                caption = box->windowTitle();
            }
        });
        return up;
    }));
    on_gui([&] {
        QMessageBox* box = open_box();
        save_picture(box, "refused-value-box");
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_TRUE(wait_until([&] {
        bool up = true;
        on_gui([&] { up = open_box() != nullptr; });
        return !up;
    }));

    // The frame's close button: the settings end as cancelled and the window's thread ends.
    on_gui([&] { widget_for(s.window)->window()->close(); });
    EXPECT_TRUE(s.seen.wait_for(ui_cancel, 10000));
    EXPECT_TRUE(wait_until([] { return kit::dialogs_of_template(template_settings).empty(); }))
        << [] {
               std::string open;
               for (int t : {101, 103, 105, 106, 107, 109, 110, 111})
                   open += " " + std::to_string(t) + ":" +
                           std::to_string(kit::dialogs_of_template(t).size());
               on_gui([&] {
                   if (open_box()) open += " and a box";
               });
               return open;
           }();
    EXPECT_TRUE(wait_until([&] { return !s.windows->dialog_thread_running(); }));
}

TEST(QtDialogs, WhereNothingCanBeShownNothingIsMadeAndTheSettingsEndAsCancelled) {
    if (can_show()) GTEST_SKIP() << "this host shows dialogs";
    QCoreApplication* before = QCoreApplication::instance();
    EXPECT_EQ(kit::active_backend(), nullptr);
    EXPECT_FALSE(kit::backend_problem().empty());
    settings_window s;
    EXPECT_EQ(s.window, nullptr);
    EXPECT_TRUE(s.seen.wait_for(ui_cancel, 10000));
    EXPECT_TRUE(kit::dialogs_of_template(template_settings).empty());
    // No application of the back end's own was made (Qt would end a host that has one).
    EXPECT_EQ(QCoreApplication::instance(), before);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string host = host_kind();
    if (host == "widgets") {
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
    if (host == "core") {
        QCoreApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    return RUN_ALL_TESTS();
}
