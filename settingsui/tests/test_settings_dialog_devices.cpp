// The settings dialog with the options a real device gives: the access layer over the USB
// simulator, one simulated scanner of each family, in each shipped language with the desktop
// font. Every page must show every text whole and every field inside the window; a picture of
// each page in Simplified Chinese, Vietnamese and English is saved for people to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "QarnSaneXY.h"
#include "QarnTwainUI.h"
#include "QarnYuYanBao.h"
#include "layout_check.h"
#include "schemes/scanner_cfg.h"
#include "schemes/scheme_apply.h"
#include "support/client_support.h"
#include "support/ui_poke.h"

using namespace qarn;
using namespace qarn::twainui;
using namespace qarn::twainui::test;

namespace {

struct language {
    const char* name;  // as in the translation's file name
    LumoUInt code_page;
};
// The language reaches the driver as a host gives it, in the access layer's start-up record;
// the device's texts follow the language pack of the code page the driver then reports.
const language languages[] = {{"zh_CN", 936}, {"zh_TW", 950}, {"zh_VN", 1258}, {"zh_EN", 20127}};

// The start-up record a host hands the access layer: its tag, two reserved fields, the code page.
struct start_record {
    std::uint32_t tag = 0x4E575400;
    std::uint32_t reserved[2] = {0, 0};
    std::int32_t code_page;
};

// Whether the text holds Chinese characters (CJK ideographs or full-width punctuation).
bool has_chinese(const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) ||
            (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// The texts of the dialog that hold Chinese, each with its widget's name.
std::vector<std::string> chinese_texts(QWidget* dialog) {
    std::vector<std::string> found;
    auto note = [&](const QObject* w, const QString& text) {
        if (has_chinese(text))
            found.push_back(w->objectName().toStdString() + ": " + text.toStdString());
    };
    note(dialog, dialog->windowTitle());
    for (const QLabel* w : dialog->findChildren<QLabel*>()) note(w, w->text());
    for (const QAbstractButton* w : dialog->findChildren<QAbstractButton*>()) note(w, w->text());
    for (const QComboBox* w : dialog->findChildren<QComboBox*>())
        for (int i = 0; i < w->count(); ++i) note(w, w->itemText(i));
    for (const QTabBar* w : dialog->findChildren<QTabBar*>())
        for (int i = 0; i < w->count(); ++i) note(w, w->tabText(i));
    return found;
}

// Titles that wrap although the dialog could be wider on its screen: a title as narrow as the
// widest a title takes on one line (220 pixels) stands on one line while the screen leaves the
// dialog room to grow.
std::vector<std::string> wrapped_titles(QWidget* dialog) {
    constexpr int one_line_title = 220;
    const QScreen* screen = dialog->screen();
    if (!screen || dialog->frameGeometry().width() + 40 >= screen->availableGeometry().width())
        return {};
    std::vector<std::string> found;
    for (const QScrollArea* page : dialog->findChildren<QScrollArea*>()) {
        for (const QLabel* l : page->findChildren<QLabel*>()) {
            if (!l->wordWrap() || !l->isVisibleTo(dialog)) continue;
            const QFontMetrics fm(l->font());
            if (fm.horizontalAdvance(l->text()) + 2 <= one_line_title &&
                l->height() >= 2 * fm.height())
                found.push_back(l->text().toStdString() + " wraps in a dialog " +
                                std::to_string(dialog->width()) + " px wide on a screen " +
                                std::to_string(screen->availableGeometry().width()) + " px wide");
        }
    }
    return found;
}

sane::SaneEntryTable layer_table() {
    sane::SaneEntryTable t{};
    t.get_devices = sane_qarnsane_get_devices;
    t.open = sane_qarnsane_open;
    t.close = sane_qarnsane_close;
    t.get_option_descriptor = sane_qarnsane_get_option_descriptor;
    t.control_option = sane_qarnsane_control_option;
    t.get_parameters = sane_qarnsane_get_parameters;
    t.start = sane_qarnsane_start;
    t.read = sane_qarnsane_read;
    t.cancel = sane_qarnsane_cancel;
    t.set_io_mode = sane_qarnsane_set_io_mode;
    t.get_select_fd = sane_qarnsane_get_select_fd;
    t.strstatus = sane_qarnsane_strstatus;
    t.io_control = sane_qarnsane_io_control;
    return t;
}

std::int32_t ignore_ui_code(std::int32_t, void*) { return 0; }

// Under $QARN_SCREENSHOT_DIR when it is set.
void save_picture(QWidget* w, const QString& name) {
    const QByteArray folder = qgetenv("QARN_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    w->grab().save(QString::fromLocal8Bit(folder) + '/' + name + ".png");
}

// One simulated scanner of the family, opened through the access layer's exports.
class DeviceSettingsDialog : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        const std::string family = GetParam();
        ASSERT_TRUE(sim_.start_devices({family + ":" + family})) << "the simulator did not start";
        setenv("QARN_USBSIM_DIR", sim_.dir().c_str(), 1);
        if (current_cfg) current_cfg->release();
        current_cfg = new gb::scanner_cfg();
        current_cfg->load_file(folder_.filePath(QStringLiteral("device.cfg")).toStdString());
    }
    // The access layer started as a host starts it, in the language of the code page, and the
    // family's device opened.
    void start(LumoUInt code_page) {
        const std::string family = GetParam();
        SANE_Int version = 0;
        start_record record;
        record.code_page = std::int32_t(code_page);
        ASSERT_EQ(sane_qarnsane_init_ex(&version, nullptr, &record), SANE_STATUS_GOOD);
        initialised_ = true;
        const SANE_Device** devices = nullptr;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sane_qarnsane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && !devices[0] &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(devices && devices[0]) << family << ": no device listed";
        name_ = devices[0]->model ? devices[0]->model : devices[0]->name;
        ASSERT_EQ(sane_qarnsane_open(devices[0]->name, &handle_), SANE_STATUS_GOOD) << family;
    }
    void stop() {
        if (handle_) sane_qarnsane_close(handle_);
        handle_ = nullptr;
        if (initialised_) sane_qarnsane_exit();
        initialised_ = false;
    }
    void TearDown() override {
        if (find_window("lumo_settingdialog")) {
            close_ui(2);
            wait_for([] { return !find_window("lumo_settingdialog"); });
        }
        if (current_cfg) current_cfg->release();
        current_cfg = nullptr;
        stop();
        lang_set_code_page(936);
        close_ui(-1);
    }

    QWidget* open() {
        show_setting_ui(handle_, nullptr, &table_, name_.c_str(), false, ignore_ui_code, nullptr,
                        &notify_, &notify_context_);
        return find_window("lumo_settingdialog");
    }

    QTemporaryDir folder_;
    qarn::sane::test::simulator sim_;
    bool initialised_ = false;
    SANE_Handle handle_ = nullptr;
    std::string name_;
    sane::SaneEntryTable table_ = layer_table();
    sane::progress_notify_func notify_ = nullptr;
    void* notify_context_ = nullptr;
};

// Every check box that shows and may be changed, turned on, page by page; each write may
// bring more rows.
void turn_every_option_on(QWidget* dialog) {
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("option_tabs"));
    for (int pass = 0; tabs && pass < 4; ++pass) {
        bool changed = false;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (QCheckBox* box : tabs->widget(i)->findChildren<QCheckBox*>()) {
                if (!box->isVisibleTo(dialog) || !box->isEnabled() || box->isChecked()) continue;
                box->setChecked(true);
                changed = true;
            }
        }
        if (!changed) return;
    }
}

void save_pages(QWidget* dialog, const QString& name) {
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("option_tabs"));
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        save_picture(dialog, name + QStringLiteral("_page%1").arg(i + 1));
    }
}

// The rows a device shows depend on its settings: the pages are checked as they open, with
// every check box on (the rows that depend on them come, and the custom area's with a paper
// other than the original's size), and with each colour mode and each fill colour.
TEST_P(DeviceSettingsDialog, EveryPageHasItsRoomInEveryLanguage) {
    const QString family = QString::fromLatin1(GetParam());
    qarn::testing::useDesktopFont();
    // A write the device refuses raises a prompt: it is answered, the walk goes on.
    QTimer prompts;
    QObject::connect(&prompts, &QTimer::timeout, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();
    });
    prompts.start(20);
    for (const language& l : languages) {
        stop();
        start(l.code_page);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(lang_get_cur_code_page(), l.code_page) << l.name;
        // The next Manager takes its table from the code page the driver reports.
        close_ui(-1);
        QCoreApplication::processEvents();
        QWidget* dialog = open();
        ASSERT_NE(dialog, nullptr) << family.toStdString() << " " << l.name;
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("option_tabs"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_GT(tabs->count(), 1) << family.toStdString() << ": the device's groups make pages";
        const bool pictures = l.code_page != 950;
        const QString picture = QStringLiteral("settings_%1_%2").arg(family, l.name);
        auto check = [&](const QString& state) {
            std::vector<std::string> faults =
                qarn::testing::layoutFaults(dialog, qarn::testing::Elided::Cut);
            for (const std::string& wrapped : wrapped_titles(dialog)) faults.push_back(wrapped);
            // Whatever screen the test has, the dialog fits the smallest one it serves.
            const QSize frame = dialog->frameGeometry().size();
            if (frame.width() > 1024 || frame.height() > 768)
                faults.push_back("frame " + std::to_string(frame.width()) + "x" +
                                 std::to_string(frame.height()) + " is larger than 1024x768");
            for (const std::string& fault : faults)
                ADD_FAILURE() << "lumo_settingdialog (" << family.toStdString() << ", " << l.name
                              << ", " << state.toStdString() << "): " << fault;
        };
        // Each item of the lists that bring rows, chosen while another page is in front.
        auto each_list_item = [&](const QString& state) {
            for (const char* list : {"mode", "background-fill-color"}) {
                auto* box = dialog->findChild<QComboBox*>(QString::fromLatin1(list));
                for (int i = 0; box && i < box->count(); ++i) {
                    tabs->setCurrentIndex(tabs->count() - 1);
                    box->setCurrentIndex(i);
                    QApplication::processEvents();
                    check(state + QStringLiteral(", ") + QString::fromLatin1(list) +
                          QStringLiteral(" ") + box->itemText(i));
                }
            }
        };
        check(QStringLiteral("as opened"));
        if (l.code_page == 1258 || l.code_page == 20127)
            for (const std::string& text : chinese_texts(dialog))
                ADD_FAILURE() << family.toStdString() << " " << l.name << ": Chinese in " << text;
        if (pictures) save_pages(dialog, picture);
        each_list_item(QStringLiteral("as opened"));

        if (auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("paper")))
            paper->setCurrentIndex(0);
        turn_every_option_on(dialog);
        check(QStringLiteral("every option on"));
        if (pictures) save_pages(dialog, picture + QStringLiteral("_all_on"));
        each_list_item(QStringLiteral("every option on"));
        dialog->findChild<QPushButton*>(QStringLiteral("button_cancel"))->click();
        ASSERT_TRUE(wait_for([] { return !find_window("lumo_settingdialog"); }));
    }
    QApplication::setFont(QFont());
}

// A language the driver has no pack for (Japanese) shows English, never the built-in Chinese.
TEST_P(DeviceSettingsDialog, ALanguageWithoutAPackShowsEnglish) {
    start(932);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(lang_get_cur_code_page(), 20127u);
    close_ui(-1);
    QWidget* dialog = open();
    ASSERT_NE(dialog, nullptr);
    for (const std::string& text : chinese_texts(dialog))
        ADD_FAILURE() << GetParam() << ": Chinese in " << text;
    dialog->findChild<QPushButton*>(QStringLiteral("button_cancel"))->click();
    ASSERT_TRUE(wait_for([] { return !find_window("lumo_settingdialog"); }));
}

// The About box names the device's model (the one it was opened as when its family cannot
// tell), never a driver's error text in its place.
TEST_P(DeviceSettingsDialog, AboutNamesTheModel) {
    start(936);
    if (::testing::Test::HasFatalFailure()) return;
    close_ui(-1);
    QWidget* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QString text;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    answer.start(20);
    dialog->findChild<QPushButton*>(QStringLiteral("button_about"))->click();
    answer.stop();
    const QString first = text.section(QStringLiteral("</p>"), 0, 0);
    EXPECT_TRUE(first.contains(QString::fromStdString(name_))) << first.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("设备不支持"))) << text.toStdString();
    dialog->findChild<QPushButton*>(QStringLiteral("button_cancel"))->click();
    ASSERT_TRUE(wait_for([] { return !find_window("lumo_settingdialog"); }));
}

INSTANTIATE_TEST_SUITE_P(Families, DeviceSettingsDialog,
                         ::testing::Values("t72", "t74", "t81", "t86"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
