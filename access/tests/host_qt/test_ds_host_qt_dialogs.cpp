// The data source's road without the settings library, on the dialog kit's Qt plug-in: the
// layer's own settings and progress windows are widgets (on the plug-in's own application, or
// on the host's when QARN_TEST_QT_HOST=widgets), a scripted session over a simulated t72 leaves
// its scheme in the .cfg file and scans grey, and pictures of both windows are saved. In each
// language the layer ships, every one of its windows has room for its texts, shows no id and
// no other language's words; its pictures go to artifacts/access-dialogs/languages/.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <set>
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

namespace {

// A language the layer ships: the code page its debug.cfg names, the name its pictures carry.
struct language_case {
    int code_page;
    const char* name;
    bool chinese;
};
const language_case shipped_languages[] = {
    {936, "zh_CN", true}, {950, "zh_TW", true}, {20127, "en", false}, {1258, "vi", false}};

std::string print_language(const ::testing::TestParamInfo<language_case>& info) {
    return info.param.name;
}
void PrintTo(const language_case& lang, std::ostream* out) { *out << lang.name; }

// Each widget of a kit window named for its control id, so that a fault names it.
void name_widgets(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const quintptr c = w->property("qarn_window").value<quintptr>();
        if (!c || !w->objectName().isEmpty()) continue;
        w->setObjectName(QStringLiteral("%1 %2")
                             .arg(QString::fromLatin1(w->metaObject()->className()))
                             .arg(kit::control_id(kit::window_handle(c))));
    }
}

bool has_chinese(const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
    }
    return false;
}

// Latin words a Chinese window keeps: units, formats and paper sizes written so in Chinese too.
bool kept_in_chinese(const QString& word) {
    static const QStringList kept = {"ADF",  "DPI",  "RGB", "mm",     "inch",  "px",
                                     "JPEG", "TIFF", "PDF", "Letter", "LEGAL", "Double"};
    return kept.contains(word);
}

// The characters of the built-in (Simplified Chinese) texts that no Traditional Chinese text
// has: one of them in a Traditional Chinese window is a text left untranslated.
const std::set<char32_t>& simplified_only() {
    static const std::set<char32_t> only = [] {
        const char* source = std::getenv("QARN_SOURCE_DIR");
        const auto characters = [&](const char* file) {
            std::ifstream in(std::string(source ? source : ".") + "/lang/data/" + file);
            std::stringstream text;
            text << in.rdbuf();
            std::set<char32_t> found;
            for (const uint c : QString::fromStdString(text.str()).toUcs4())
                if (c >= 0x4E00 && c <= 0x9FFF) found.insert(c);
            return found;
        };
        std::set<char32_t> simplified = characters("builtin_strings.tsv");
        for (char32_t c : characters("traditional_chinese_950.tsv")) simplified.erase(c);
        return simplified;
    }();
    return only;
}

// What is wrong with a text as the language shows it: an id left untranslated (a string id or
// an option's own name), Chinese in an English window, English in a Chinese one, Simplified
// Chinese in a Traditional Chinese one.
std::string text_fault(const QString& text, const language_case& lang, const QStringList& names) {
    static const QRegularExpression string_id(QStringLiteral("^-?\\d+\\.$"));
    static const QRegularExpression option_name(QStringLiteral("^[a-z]+(-[a-z0-9]+)+$"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    const QString t = text.trimmed();
    if (string_id.match(t).hasMatch() || option_name.match(t).hasMatch())
        return "the id " + qarn::testing::detail::quoted(t) + " is shown";
    if (!lang.chinese) {
        if (has_chinese(t)) return "Chinese text " + qarn::testing::detail::quoted(t);
        return "";
    }
    if (lang.code_page == 950)
        for (const uint c : t.toUcs4())
            if (simplified_only().count(c))
                return "Simplified Chinese text " + qarn::testing::detail::quoted(t);
    QString rest = t;
    for (const QString& n : names) rest.remove(n);
    for (auto it = word.globalMatch(rest); it.hasNext();) {
        const QString w = it.next().captured();
        if (!kept_in_chinese(w)) return "English text " + qarn::testing::detail::quoted(t);
    }
    return "";
}

// The texts a window shows: its title and those of its visible labels, buttons, combo items,
// tabs and group titles, each with the widget it is on.
std::vector<std::pair<std::string, QString>> shown_texts(QWidget* window) {
    std::vector<std::pair<std::string, QString>> texts;
    if (window->isWindow()) texts.emplace_back("title", window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        const std::string name = qarn::testing::detail::nameOf(w);
        if (auto* label = qobject_cast<QLabel*>(w)) texts.emplace_back(name, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts.emplace_back(name, QString(button->text()).remove('&'));
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i) texts.emplace_back(name, box->itemText(i));
        if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i) texts.emplace_back(name, bar->tabText(i));
        if (auto* group = qobject_cast<QGroupBox*>(w)) texts.emplace_back(name, group->title());
    }
    return texts;
}

// A window as drawn (GUI thread): its layout faults and text faults, each naming window,
// widget and language; its picture saved as access-dialogs/languages/<language>-<name>.png.
void check_window(QWidget* window, const std::string& what, const language_case& lang,
                  const QStringList& names = {}) {
    ASSERT_NE(window, nullptr) << what << " (" << lang.name << ")";
    name_widgets(window);
    for (const std::string& fault : qarn::testing::layoutFaults(window))
        ADD_FAILURE() << lang.name << ", " << what << ": " << fault;
    for (const auto& [widget, text] : shown_texts(window)) {
        const std::string fault = text_fault(text, lang, names);
        if (!fault.empty())
            ADD_FAILURE() << lang.name << ", " << what << ", " << widget << ": " << fault;
    }
    const char* built = std::getenv("QARN_BINARY_DIR");
    std::string folder = std::string(built ? built : ".") + "/artifacts";
    for (const char* sub : {"/access-dialogs", "/languages"}) {
        folder += sub;
        mkdir(folder.c_str(), 0755);
    }
    std::string file = what;
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    EXPECT_TRUE(window->grab().toImage().save(
        QString::fromStdString(folder + "/" + host_kind() + "-" + lang.name + "-" + file + ".png")))
        << what;
}

// Checks a kit window once its widget shows.
void check_dialog(kit::window_handle w, const std::string& what, const language_case& lang,
                  const QStringList& names = {}) {
    ASSERT_TRUE(wait_until([&] { return w && kit::visible(w) && shown_as_widget(w); }))
        << what << " is not shown (" << lang.name << ")";
    on_gui([] {});  // the refreshes posted before it have run
    on_gui([&] { check_window(widget_for(w), what, lang, names); });
}

QMessageBox* open_box() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Waits for the message box the layer shows, checks it and answers it.
void check_box(const std::string& what, const language_case& lang, const QStringList& names = {}) {
    ASSERT_TRUE(wait_until([] {
        bool up = false;
        on_gui([&] { up = open_box() != nullptr; });
        return up;
    })) << "no message box: "
        << what << " (" << lang.name << ")";
    on_gui([&] {
        QMessageBox* box = open_box();
        check_window(box, what, lang, names);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(wait_until([] {
        bool up = true;
        on_gui([&] { up = open_box() != nullptr; });
        return !up;
    }));
}

kit::window_handle control_of(kit::window_handle dialog, kit::control_kind kind, int id = -1) {
    for (kit::window_handle c : kit::controls(dialog))
        if (kit::kind_of(c) == kind && (id < 0 || kit::control_id(c) == id)) return c;
    return nullptr;
}

std::vector<kit::window_handle> page_controls(kit::control_kind kind) {
    std::vector<kit::window_handle> found;
    for (kit::window_handle page : kit::dialogs_of_template(page_template))
        for (kit::window_handle c : kit::controls(page))
            if (kit::kind_of(c) == kind) found.push_back(c);
    return found;
}

// Shows the tab's page `index` and waits until it is the one page drawn.
bool show_page(kit::window_handle tab, int index) {
    kit::input::select_tab(tab, index);
    return wait_until([&] {
        int shown = 0, drawn = 0;
        for (kit::window_handle page : kit::dialogs_of_template(page_template)) {
            if (kit::visible(page)) ++shown;
            if (shown_as_widget(page)) ++drawn;
        }
        return kit::selection(tab) == index && shown == 1 && drawn == 1;
    });
}

// Opens the dialog behind a page's button (the scan area, the tone curve): its check box on,
// the paper a fixed size where the area needs one. The dialog's template, 0 when none came.
int open_from_page(kit::window_handle tab, kit::window_handle button) {
    const int id = kit::control_id(button);
    kit::window_handle page = kit::control_dialog(button);
    kit::window_handle check = control_of(page, kit::control_kind::check_box, id);
    if (!check) return 0;
    for (int i = 0; i < kit::item_count(tab); ++i) {
        show_page(tab, i);
        if (kit::visible(page)) break;
    }
    if (!kit::enabled(check))
        for (kit::window_handle c : page_controls(kit::control_kind::combo_box))
            if (int a4 = item_of(c, {"A4"}); a4 >= 0 && kit::enabled(c)) {
                kit::input::choose(c, a4);
                break;
            }
    if (!wait_until([&] { return kit::enabled(check); }, 5000)) return 0;
    if (!kit::checked(check)) kit::input::click(check);
    if (!wait_until([&] { return kit::enabled(button); }, 5000)) return 0;
    kit::input::click(button);
    int opened = 0;
    wait_until([&] {
        for (int t : {106, 107})
            if (only_dialog(t)) opened = t;
        return opened != 0;
    });
    return opened;
}

// The menu over the scheme button: checks its entries' texts and takes the first.
void take_first_menu_entry(const language_case& lang) {
    ASSERT_TRUE(wait_until([&] {
        bool chosen = false;
        on_gui([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(w);
                if (!menu || !menu->isVisible() || menu->actions().isEmpty()) continue;
                for (QAction* a : menu->actions()) {
                    const std::string fault = text_fault(a->text(), lang, {});
                    if (!a->isSeparator() && !fault.empty())
                        ADD_FAILURE() << lang.name << ", scheme menu: " << fault;
                }
                menu->actions().first()->trigger();
                menu->close();
                chosen = true;
            }
        });
        return chosen;
    })) << "no menu over the scheme button";
}

class QtFallbackDialogsInEachLanguage : public ::testing::TestWithParam<language_case> {};

}  // namespace

TEST(QtFallbackDialogsInEachLanguage, EveryShippedLanguageHasItsCase) {
    int packs = 0;
    if (DIR* d = opendir((binary_dir() + "/lib/lang").c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".pak") ++packs;
        }
        closedir(d);
    }
    // The built-in language and one case a pack.
    EXPECT_EQ(std::size(shipped_languages), size_t(packs) + 1);
}

TEST_P(QtFallbackDialogsInEachLanguage, EveryWindowHasRoomForItsTextsInItsLanguage) {
    const language_case lang = GetParam();
    ds_host host({"t72:t72,sheets=2"},
                 "[language]\ncode-page=" + std::to_string(lang.code_page) + "\n");
    ASSERT_TRUE(host.ready());
    const std::string scheme = lang.chinese ? "灰度" : "grey";
    const QStringList names = {QString::fromStdString(scheme)};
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
        kit::window_handle tab = control_of(window, kit::control_kind::tab);
        ASSERT_NE(tab, nullptr);
        // The title names the device as its maker does, before the window's word.
        const QString title = QString::fromStdString(kit::text(window));
        const QStringList device = {title.section(' ', 0, -2)};

        // Every page.
        for (int i = 0; i < kit::item_count(tab); ++i) {
            ASSERT_TRUE(show_page(tab, i)) << "page " << i;
            check_dialog(window, "settings page " + std::to_string(i + 1), lang, device);
        }
        // The dialogs the pages open: the scan area and the tone curve.
        std::vector<int> opened;
        for (kit::window_handle button : page_controls(kit::control_kind::push_button)) {
            const int t = open_from_page(tab, button);
            if (t == 0) continue;
            opened.push_back(t);
            check_dialog(only_dialog(t), t == 106 ? "scan area" : "tone curve", lang);
            kit::input::click(kit::item(only_dialog(t), 2));
            ASSERT_TRUE(wait_until([&] { return only_dialog(t) == nullptr; }));
        }
        std::sort(opened.begin(), opened.end());
        EXPECT_EQ(opened, (std::vector<int>{106, 107}));

        // A value the scanner does not take as typed: the box that says so.
        kit::window_handle resolution = nullptr;
        for (kit::window_handle e : page_controls(kit::control_kind::edit))
            if (kit::enabled(e) && kit::text(e) == "200") resolution = e;
        ASSERT_NE(resolution, nullptr);
        show_page(tab, 0);
        kit::input::type(resolution, "9999", true);
        check_box("value box", lang);

        // The scheme menu's first entry: the name input, its box for an empty name, a new
        // scheme.
        kit::input::click(kit::item(window, 1011));
        take_first_menu_entry(lang);
        ASSERT_TRUE(wait_until([] { return only_dialog(input_template) != nullptr; }));
        kit::window_handle input = only_dialog(input_template);
        check_dialog(input, "scheme name", lang);
        kit::input::type(kit::item(input, 1033), "", false);
        kit::input::click(kit::item(input, 1));
        check_box("empty name box", lang);
        kit::input::type(kit::item(input, 1033), scheme, false);
        kit::input::click(kit::item(input, 1));
        ASSERT_TRUE(wait_until([] { return only_dialog(input_template) == nullptr; }));

        // The scheme manager.
        kit::input::click(kit::item(window, 1010));
        ASSERT_TRUE(wait_until([] { return only_dialog(109) != nullptr; }));
        check_dialog(only_dialog(109), "scheme manager", lang, names);
        kit::input::click(kit::item(only_dialog(109), 1));
        ASSERT_TRUE(wait_until([] { return only_dialog(109) == nullptr; }));

        kit::input::click(kit::item(window, 1));
        ASSERT_TRUE(events.wait_for(0x1003, 10000));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) == nullptr; }));

        // Opened again over the new scheme, a change to it, then OK: the prompt how to keep
        // it, its box for a name that is taken, and the change dropped.
        ASSERT_TRUE(s->ui_show_setting(nullptr, true));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) != nullptr; }));
        window = only_dialog(settings_template);
        ASSERT_TRUE(wait_until([&] { return shown_as_widget(window); }));
        for (kit::window_handle c : page_controls(kit::control_kind::check_box))
            if (kit::enabled(c)) {
                kit::input::click(c);
                break;
            }
        kit::input::click(kit::item(window, 1));
        ASSERT_TRUE(wait_until([] { return only_dialog(111) != nullptr; }));
        kit::window_handle prompt = only_dialog(111);
        check_dialog(prompt, "scheme change", lang, names);
        kit::window_handle as_new = nullptr;
        for (kit::window_handle c : kit::controls(prompt))
            if (kit::kind_of(c) == kit::control_kind::radio_button && kit::enabled(c)) as_new = c;
        ASSERT_NE(as_new, nullptr);
        kit::input::click(as_new);
        kit::window_handle name_edit = control_of(prompt, kit::control_kind::edit);
        ASSERT_TRUE(wait_until([&] { return kit::enabled(name_edit); }));
        kit::input::type(name_edit, scheme, false);
        kit::input::click(kit::item(prompt, 1));
        check_box("taken name box", lang, names);
        for (kit::window_handle c : kit::controls(prompt))
            if (kit::kind_of(c) == kit::control_kind::radio_button && kit::enabled(c)) {
                kit::input::click(c);
                break;
            }
        kit::input::click(kit::item(prompt, 1));
        ASSERT_TRUE(wait_until([] { return only_dialog(settings_template) == nullptr; }));

        // The progress window as a scan starts and at its end.
        ASSERT_TRUE(s->ui_show_progress(nullptr, true));
        ASSERT_TRUE(wait_until([] { return only_dialog(progress_template) != nullptr; }));
        check_dialog(only_dialog(progress_template), "progress", lang);
        ASSERT_EQ(s->start(), 0);
        std::thread taker([&] { take_all(s.p); });
        const bool finished = wait_until([] {
            kit::window_handle p = only_dialog(progress_template);
            return p && kit::visible(kit::item(p, 1005));
        });
        if (finished) check_dialog(only_dialog(progress_template), "progress at the end", lang);
        taker.join();
        EXPECT_TRUE(finished);
        s->ui_hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, QtFallbackDialogsInEachLanguage,
                         ::testing::ValuesIn(shipped_languages), print_language);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (host_kind() == "widgets") {
        QApplication app(argc, argv);
        qarn::testing::useDesktopFont();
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
