// The settings dialog driven as a user drives it, by the object names of its widgets, on a
// fake device behind the access layer's entry table, in a host with its own QApplication (the
// dialogs then run on the test's thread). What reaches the device, the scheme file on disk and
// the UI codes the dialog raises are checked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest/QTest>
#include <cstring>
#include <functional>

#include "QarnTwainUI.h"
#include "QarnYuYanBao.h"
#include "layout_check.h"
#include "schemes/scanner_cfg.h"
#include "schemes/scheme_apply.h"
#include "support/fake_sane_device.h"
#include "support/ui_poke.h"

using namespace qarn;
using namespace qarn::twainui;
using namespace qarn::twainui::test;

namespace {

std::int32_t record_code(std::int32_t code, void* codes) {
    static_cast<std::vector<int>*>(codes)->push_back(code);
    return 0;
}

// Answers the next modal window over the dialog that `act` takes (it answers true).
void answer_next_modal(std::function<bool(QWidget*)> act) {
    auto* timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() == QLatin1String("lumo_settingdialog") || !act(w)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

void press_box_button(QMessageBox::StandardButton which, QString* text = nullptr) {
    answer_next_modal([which, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return false;
        if (text) *text = box->text();
        box->button(which)->click();
        return true;
    });
}

void name_scheme(const QString& name) {
    answer_next_modal([name](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("pushButton"));
        if (!edit || !ok) return false;
        edit->setText(name);
        ok->click();
        return true;
    });
}

// While it lives: chooses the path in a file dialog over the settings dialog, and answers a
// warning that may follow with OK, keeping its text.
struct file_answer {
    explicit file_answer(const QString& path) {
        QObject::connect(&timer, &QTimer::timeout, [this, path] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                // The dialog leaves a focused name field alone.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->clearFocus();
                dialog->selectFile(path);
                if (dialog->selectedFiles().value(0) == path)
                    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                warning = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer.start(10);
    }
    QTimer timer;
    QString warning;
};

// Under $QARN_SCREENSHOT_DIR when it is set.
void save_picture(QWidget* w, const QString& name) {
    const QByteArray folder = qgetenv("QARN_SCREENSHOT_DIR");
    if (folder.isEmpty() || !w) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    w->grab().save(QString::fromLocal8Bit(folder) + '/' + name + ".png");
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether an option's row shows (whatever tab is in front): the control and its row field.
bool row_shown(QWidget* control) {
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget()) {
        if (w->isHidden()) return false;
        if (qobject_cast<QFormLayout*>(w->parentWidget()->layout())) return true;
    }
    return false;
}

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("RV41 Scanner 7b41.cfg")).toStdString();
        if (current_cfg) current_cfg->release();
        current_cfg = new gb::scanner_cfg();
        current_cfg->load_file(path_);
    }
    void TearDown() override {
        if (dialog_) {
            close_ui(2);
            wait_for([&] { return !find_window("lumo_settingdialog"); });
        }
        if (current_cfg) current_cfg->release();
        current_cfg = nullptr;
    }

    QWidget* open(bool with_scan = false) {
        show_setting_ui(device_.handle(), nullptr, fake_sane_device::table(), "RV41 Scanner",
                        with_scan, record_code, &codes_, &notify_, &notify_context_);
        dialog_ = find_window("lumo_settingdialog");
        return dialog_;
    }
    template <typename T>
    T* widget(const char* name) {
        T* w = dialog_ ? dialog_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The mismatch note as it shows: the part its ancestors leave visible holds all its lines,
    // or a scroll bar reaches them; Restore lies beside it, not over it; the dialog fits a
    // 1024x768 screen.
    void expect_note_readable(const char* language) {
        auto* note = widget<QLabel>("scheme_mismatch");
        auto* restore = widget<QPushButton>("scheme_restore");
        if (!note || !restore) return;
        QApplication::processEvents();
        const auto in_dialog = [this](QWidget* w) {
            return QRect(w->mapTo(dialog_, QPoint(0, 0)), w->size());
        };
        QRect shown = in_dialog(note);
        bool scrolls = false;
        for (QWidget* p = note->parentWidget(); p && p != dialog_; p = p->parentWidget()) {
            shown &= in_dialog(p);
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
                scrolls = scrolls || area->verticalScrollBar()->isVisible();
        }
        EXPECT_FALSE(shown.intersects(in_dialog(restore))) << language << ": Restore over the note";
        EXPECT_TRUE(scrolls || shown.height() >= note->heightForWidth(note->width()))
            << language << ": the note shows " << shown.height() << " px of "
            << note->heightForWidth(note->width());
        EXPECT_LE(dialog_->frameGeometry().width(), 1024) << language;
        EXPECT_LE(dialog_->frameGeometry().height(), 768) << language;
    }
    void click(const char* name) {
        auto* button = widget<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        button->click();
    }
    void choose(const char* list, const char* text) {
        auto* box = widget<QComboBox>(list);
        ASSERT_NE(box, nullptr);
        const int index = box->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        box->setCurrentIndex(index);
    }
    // The dialog went: the UI code came and the window is gone.
    bool closed() {
        const bool gone = wait_for([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !find_window("lumo_settingdialog");
        });
        if (gone) dialog_ = nullptr;
        return gone;
    }
    // The scheme file as another reader finds it.
    gb::scanner_cfg* on_disk() {
        auto* store = new gb::scanner_cfg();
        store->load_file(path_);
        return store;
    }
    std::vector<std::string> scheme_names_on_disk() {
        gb::scanner_cfg* store = on_disk();
        std::vector<std::string> names;
        store->scheme_names(names);
        store->release();
        names.erase(names.begin());  // the default entry
        return names;
    }
    std::string stored_value(const char* scheme, const char* option) {
        gb::scanner_cfg* store = on_disk();
        std::string bytes;
        if (gb::sane_config_schm* s = store->find_scheme(scheme)) {
            if (!s->get_value(option, bytes)) bytes = "<none>";
            s->release();
        } else {
            bytes = "<no scheme>";
        }
        store->release();
        return bytes;
    }
    static std::string word_bytes(SANE_Word w) {
        return std::string(reinterpret_cast<const char*>(&w), sizeof(w));
    }

    QTemporaryDir folder_;
    std::string path_;
    fake_sane_device device_;
    std::vector<int> codes_;
    sane::progress_notify_func notify_ = nullptr;
    void* notify_context_ = nullptr;
    QWidget* dialog_ = nullptr;
};

TEST_F(SettingsDialog, PagesFollowTheDescriptors) {
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(notify_, nullptr);
    EXPECT_EQ(notify_context_, static_cast<void*>(dialog_));
    auto* tabs = widget<QTabWidget>("option_tabs");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("基本设置"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("图像处理"));
    // Without a scan button OK shows; the device's button option sits in the bottom row.
    EXPECT_TRUE(widget<QPushButton>("button_ok")->isVisibleTo(dialog_));
    EXPECT_FALSE(widget<QPushButton>("button_scan")->isVisibleTo(dialog_));
    EXPECT_NE(widget<QPushButton>("restore"), nullptr);
    // Values come from the device; the scan area's rows never show; an inactive option's row
    // is hidden.
    EXPECT_EQ(widget<QComboBox>("mode")->currentText(), QStringLiteral("24位彩色"));
    EXPECT_EQ(widget<QSpinBox>("resolution")->value(), 200);
    EXPECT_EQ(widget<QSlider>("gamma_slider")->value(), 100);
    EXPECT_FALSE(row_shown(widget<QWidget>("tl-x")));
    EXPECT_FALSE(row_shown(widget<QWidget>("search-hole-range")));
    // A fixed-point word list is a list of its words, not a range.
    auto* sharpen = widget<QComboBox>("sharpen-level");
    ASSERT_EQ(sharpen->count(), 3);
    EXPECT_EQ(sharpen->itemText(0), QStringLiteral("0.5"));
    EXPECT_EQ(sharpen->currentText(), QStringLiteral("1"));
    // The window shows the program's icon.
    EXPECT_FALSE(dialog_->windowIcon().isNull());
    EXPECT_FALSE(dialog_->windowIcon().availableSizes().isEmpty());
}

TEST_F(SettingsDialog, ControlsWriteTheDevice) {
    ASSERT_NE(open(), nullptr);
    struct {
        std::function<void()> act;
        const char* option;
        SANE_Word expected;
    } cases[] = {
        {[&] { widget<QSpinBox>("brightness")->setValue(200); }, "brightness", 200},
        {[&] { widget<QSlider>("resolution_slider")->setValue(300); }, "resolution", 300},
        // Slider in hundredths: 250 is 2.5.
        {[&] { widget<QSlider>("gamma_slider")->setValue(250); }, "gamma", SANE_FIX(2.5)},
        // A typed real goes to the device truncated: trunc(1.23 × 65536).
        {[&] { widget<QDoubleSpinBox>("gamma")->setValue(1.23); }, "gamma", 80609},
        {[&] { choose("sharpen-level", "1.5"); }, "sharpen-level", SANE_FIX(1.5)},
        {[&] { widget<QSpinBox>("scan-count")->setValue(7); }, "scan-count", 7},
        {[&] { widget<QCheckBox>("is-custom-gamma")->setChecked(true); }, "is-custom-gamma", 1},
    };
    for (auto& c : cases) {
        c.act();
        EXPECT_EQ(device_.word(c.option), c.expected) << c.option;
    }
    EXPECT_EQ(widget<QSlider>("gamma_slider")->value(), 123);
    EXPECT_TRUE(widget<QPushButton>("curve_button")->isEnabled());
    widget<QLineEdit>("note")->setText(QStringLiteral("abc"));
    EXPECT_EQ(device_.text("note"), "abc");
    choose("mode", "黑白");
    EXPECT_EQ(device_.text("mode"), "黑白");

    // A write that asks for a reload brings the newly active option's row.
    widget<QCheckBox>("is-rid-hole")->setChecked(true);
    EXPECT_TRUE(row_shown(widget<QWidget>("search-hole-range")));
    widget<QCheckBox>("is-rid-hole")->setChecked(false);
    EXPECT_FALSE(row_shown(widget<QWidget>("search-hole-range")));

    // A refused write: the prompt, and the list shows the device's value again.
    device_.refused_option = "paper";
    QString prompt;
    press_box_button(QMessageBox::Ok, &prompt);
    choose("paper", "A5");
    EXPECT_EQ(prompt, QStringLiteral("不支持该功能"));
    EXPECT_EQ(device_.text("paper"), "A4");
    EXPECT_EQ(widget<QComboBox>("paper")->currentText(), QStringLiteral("A4"));
}

TEST_F(SettingsDialog, SchemeSession) {
    ASSERT_NE(open(), nullptr);
    // Options on both tabs.
    choose("mode", "256级灰度");
    widget<QSpinBox>("brightness")->setValue(200);
    ASSERT_EQ(device_.text("mode"), "256级灰度");
    ASSERT_EQ(device_.word("brightness"), 200);

    // Saved as a new scheme: it is listed, current, and in the file with what differs from the
    // device's defaults.
    name_scheme(QStringLiteral("gray200"));
    click("scheme_add");
    auto* list = widget<QComboBox>("scheme_list");
    EXPECT_EQ(list->currentText(), QStringLiteral("gray200"));
    EXPECT_EQ(scheme_names_on_disk(), std::vector<std::string>{"gray200"});
    EXPECT_EQ(stored_value("gray200", "mode"), "256级灰度");
    EXPECT_EQ(stored_value("gray200", "brightness"), word_bytes(200));
    EXPECT_TRUE(widget<QPushButton>("scheme_delete")->isEnabled());

    // Switching: the default entry restores the device, the scheme brings its values back.
    list->setCurrentIndex(0);
    EXPECT_EQ(device_.text("mode"), "24位彩色");
    EXPECT_EQ(device_.word("brightness"), 128);
    EXPECT_EQ(widget<QSpinBox>("brightness")->value(), 128);
    EXPECT_FALSE(widget<QPushButton>("scheme_delete")->isEnabled());
    list->setCurrentIndex(list->findText(QStringLiteral("gray200")));
    EXPECT_EQ(device_.text("mode"), "256级灰度");
    EXPECT_EQ(device_.word("brightness"), 200);
    EXPECT_EQ(widget<QSpinBox>("brightness")->value(), 200);

    // Renamed: saved under the new name, the old one deleted.
    name_scheme(QStringLiteral("office"));
    click("scheme_add");
    list->setCurrentIndex(list->findText(QStringLiteral("gray200")));
    QString question;
    press_box_button(QMessageBox::Yes, &question);
    click("scheme_delete");
    EXPECT_TRUE(question.contains(QStringLiteral("gray200")));
    EXPECT_EQ(scheme_names_on_disk(), std::vector<std::string>{"office"});
    EXPECT_EQ(stored_value("office", "brightness"), word_bytes(200));
    EXPECT_EQ(list->findText(QStringLiteral("gray200")), -1);

    // Deleted: the file keeps no named scheme.
    list->setCurrentIndex(list->findText(QStringLiteral("office")));
    press_box_button(QMessageBox::Yes);
    click("scheme_delete");
    EXPECT_TRUE(scheme_names_on_disk().empty());
    EXPECT_EQ(list->count(), 1);

    // OK on the default entry: the device's values go into the default scheme, which becomes
    // the current one; the dialog reports OK.
    choose("mode", "黑白");
    click("button_ok");
    ASSERT_TRUE(closed());
    EXPECT_EQ(codes_, std::vector<int>{4});
    EXPECT_EQ(stored_value("默认设置", "mode"), "黑白");
    EXPECT_EQ(device_.text("mode"), "黑白");
}

// A scanner opened again while the dialog shows gives the manager a fresh store; the dialog
// keeps saving through the one it was shown with.
TEST_F(SettingsDialog, AStoreReplacedWhileTheDialogShowsStaysUsable) {
    ASSERT_NE(open(), nullptr);
    current_cfg->release();
    current_cfg = new gb::scanner_cfg();
    current_cfg->load_file(path_);
    choose("mode", "256级灰度");
    name_scheme(QStringLiteral("after"));
    click("scheme_add");
    EXPECT_EQ(scheme_names_on_disk(), std::vector<std::string>{"after"});
    click("button_ok");
    EXPECT_TRUE(closed());
}

std::int32_t ignore_ui_code(std::int32_t, void*) { return 1; }

// With the settings dialog open, the scan's progress dialog and an abnormal-image prompt sit
// on it (the prompt without a progress dialog too).
TEST_F(SettingsDialog, TheScansDialogsSitOnAnOpenSettingsDialog) {
    ASSERT_NE(open(), nullptr);
    QWidget* prompt_parent = reinterpret_cast<QWidget*>(1);
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, &prompt_parent] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("Dialog_abnormal_img_select")) return;
        timer->stop();
        timer->deleteLater();
        prompt_parent = modal->parentWidget();
        if (auto* b = modal->findChild<QAbstractButton*>(QStringLiteral("pushButton_reserve")))
            b->click();
    });
    timer->start(20);
    std::vector<unsigned char> rows(8 * 4, 0x40);
    unsigned char record[64] = {};
    const std::int32_t fields[][2] = {{4, 0}, {12, 8}, {16, 8}, {20, 4}, {24, 8}};
    for (const auto& f : fields) std::memcpy(record + f[0], &f[1], 4);
    const unsigned char* data = rows.data();
    std::memcpy(record + 36, &data, sizeof(data));
    abnormal_image(reinterpret_cast<const ::scanner_image_record*>(record));
    EXPECT_EQ(prompt_parent, dialog_);

    sane::progress_notify_func notify = nullptr;
    void* context = nullptr;
    show_progress_ui(nullptr, ignore_ui_code, nullptr, &notify, &context);
    QWidget* progress = wait_for_window("Dialog_progress_ui");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->parentWidget(), dialog_);
    close_ui(1);
    EXPECT_TRUE(wait_for([] { return !find_window("Dialog_progress_ui"); }));
}

// Whatever the host program is called, the templates are the store's own file.
TEST_F(SettingsDialog, TemplatesAreTheStoresOwnFile) {
    ASSERT_NE(open(), nullptr);
    name_scheme(QStringLiteral("gray200"));
    click("scheme_add");
    const QString store_file = QString::fromStdString(path_);
    ASSERT_FALSE(file_bytes(store_file).isEmpty());

    // Export copies the store's file; ".cfg" is appended to a bare name.
    const QString exported = folder_.filePath(QStringLiteral("exported"));
    {
        file_answer answer(exported);
        click("scheme_export");
        EXPECT_TRUE(answer.warning.isEmpty()) << answer.warning.toStdString();
    }
    EXPECT_EQ(file_bytes(exported + ".cfg"), file_bytes(store_file));

    // Import writes where the store reads: another reader of the device's file finds it.
    const QString imported = folder_.filePath(QStringLiteral("office.cfg"));
    {
        QFile f(imported);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(
                    R"({"global":{"ver":"4.61","cur":0},"6F6666696365":{"mode":"E9BB91E799BD"}})")
                    .toBase64());
    }
    {
        file_answer answer(imported);
        click("scheme_import");
        EXPECT_TRUE(answer.warning.isEmpty()) << answer.warning.toStdString();
    }
    EXPECT_EQ(widget<QComboBox>("scheme_list")->currentText(), QStringLiteral("office"));
    EXPECT_EQ(scheme_names_on_disk(), std::vector<std::string>{"office"});
    EXPECT_EQ(stored_value("office", "mode"), "黑白");
}

// Return closes as OK, also while a push button of the dialog has the focus.
TEST_F(SettingsDialog, ReturnClosesAsOk) {
    for (const char* focused : {"button_about", "scheme_add"}) {
        codes_.clear();
        ASSERT_NE(open(), nullptr);
        choose("mode", "黑白");
        // Any window Return opens instead (the About box, a name prompt) is noted and closed.
        QString other_window;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&other_window] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() == QLatin1String("lumo_settingdialog")) return;
            other_window = w->windowTitle();
            w->close();
        });
        watch.start(10);
        auto* button = widget<QPushButton>(focused);
        ASSERT_NE(button, nullptr);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        ASSERT_TRUE(closed()) << focused;
        EXPECT_TRUE(other_window.isEmpty()) << focused << ": " << other_window.toStdString();
        EXPECT_EQ(codes_, std::vector<int>{4}) << focused;
        EXPECT_EQ(stored_value("默认设置", "mode"), "黑白") << focused;
        QCoreApplication::processEvents();
    }
}

// The dialog and its name prompt in every shipped language, reached as a host reaches them:
// the driver's language names the code page, and the library's Manager picks its table from
// it. Every text stands whole and every field lies inside the window; the name prompt proposes
// a whole name that Add takes; Qt's own texts stay the host's (none here: English); the default
// scheme's template buttons work in every language.
TEST_F(SettingsDialog, EveryTextHasItsRoomInEveryLanguage) {
    qarn::testing::useDesktopFont();
    const struct {
        LumoUInt code_page;
        const char* language;  // as in the table's file name
        const char* add_new;
        const char* proposal;  // for a new scheme while the default one is chosen
    } languages[] = {{936, "zh_CN", "新增", "默认设置_1"},
                     {950, "zh_TW", "新增", "預設設定_1"},
                     {1258, "zh_VN", "Thêm mới", "Cấu_hình_mặc_định_1"},
                     {20127, "zh_EN", "Add new", "Default_1"}};
    for (const auto& l : languages) {
        const QString language = QString::fromLatin1(l.language);
        ASSERT_EQ(lang_set_code_page(l.code_page), 0) << l.code_page;
        // The next Manager reads the code page afresh.
        close_ui(-1);
        QCoreApplication::processEvents();
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(widget<QPushButton>("scheme_add")->text(), QString::fromUtf8(l.add_new))
            << l.language;
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel")
            << l.language << ": the library replaced the host's Qt translation";
        EXPECT_TRUE(widget<QPushButton>("scheme_import")->isEnabled()) << l.language;
        EXPECT_TRUE(widget<QPushButton>("scheme_export")->isEnabled()) << l.language;
        for (const std::string& fault :
             qarn::testing::layoutFaults(dialog_, qarn::testing::Elided::Cut))
            ADD_FAILURE() << "lumo_settingdialog (" << l.language << "): " << fault;
        save_picture(dialog_, "settings_dialog_" + language);
        const QString proposal = QString::fromUtf8(l.proposal);
        answer_next_modal([language, proposal](QWidget* w) {
            if (w->objectName() != QLatin1String("Dialog_Input")) return false;
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
            EXPECT_EQ(edit ? edit->text() : QString(), proposal) << language.toStdString();
            for (const std::string& fault :
                 qarn::testing::layoutFaults(w, qarn::testing::Elided::Cut))
                ADD_FAILURE() << "Dialog_Input (" << language.toStdString() << "): " << fault;
            save_picture(w, "scheme_name_" + language);
            static_cast<QDialog*>(w)->reject();
            return true;
        });
        click("scheme_add");
        // A scheme the settings no longer match: the note and the Restore button show.
        name_scheme(language);
        click("scheme_add");
        widget<QSpinBox>("brightness")->setValue(widget<QSpinBox>("brightness")->value() + 1);
        EXPECT_TRUE(widget<QLabel>("scheme_mismatch")->isVisibleTo(dialog_));
        for (const std::string& fault :
             qarn::testing::layoutFaults(dialog_, qarn::testing::Elided::Cut))
            ADD_FAILURE() << "lumo_settingdialog with its note (" << l.language << "): " << fault;
        expect_note_readable(l.language);
        save_picture(dialog_, "settings_dialog_note_" + language);
        click("button_cancel");
        ASSERT_TRUE(closed());
    }
    lang_set_code_page(936);
    close_ui(-1);
    QApplication::setFont(QFont());
}

// A host that runs its application in a language of its own keeps its Qt translation: the
// library installs only its own table, whatever the driver's language.
TEST_F(SettingsDialog, TheHostsQtTranslationStays) {
    QTranslator host_qt;
    ASSERT_TRUE(host_qt.load(QStringLiteral(":translation/qtbase_zh_TW.qm")));
    QCoreApplication::installTranslator(&host_qt);
    const QString hosts = QCoreApplication::translate("QPlatformTheme", "Save");
    ASSERT_NE(hosts, "Save");
    for (LumoUInt code_page : {936u, 1258u}) {
        ASSERT_EQ(lang_set_code_page(code_page), 0);
        close_ui(-1);
        QCoreApplication::processEvents();
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), hosts) << code_page;
        click("button_cancel");
        ASSERT_TRUE(closed());
    }
    lang_set_code_page(936);
    close_ui(-1);
    QCoreApplication::removeTranslator(&host_qt);
}

// Rows that do not show leave no gap: the rows that show follow each other at the form's
// spacing.
TEST_F(SettingsDialog, HiddenRowsLeaveNoGaps) {
    ASSERT_NE(open(), nullptr);
    auto* tabs = widget<QTabWidget>("option_tabs");
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        QApplication::processEvents();
        for (QFormLayout* form : tabs->widget(t)->findChildren<QFormLayout*>()) {
            std::vector<QRect> rows;
            for (int r = 0; r < form->rowCount(); ++r) {
                QLayoutItem* item = form->itemAt(r, QFormLayout::FieldRole);
                if (!item || !item->widget() || !item->widget()->isVisible()) continue;
                QRect g = item->widget()->geometry();
                if (QLayoutItem* l = form->itemAt(r, QFormLayout::LabelRole))
                    if (l->widget() && l->widget()->isVisible()) g |= l->widget()->geometry();
                rows.push_back(g);
            }
            for (std::size_t i = 1; i < rows.size(); ++i)
                EXPECT_LE(rows[i].top() - rows[i - 1].bottom() - 1, form->verticalSpacing())
                    << "tab " << t << " row " << i;
        }
    }
}

TEST_F(SettingsDialog, CancelWritesTheOpeningValuesBack) {
    device_.set_text("mode", "黑白");
    device_.set_word("brightness", 90);
    device_.set_word("is-custom-gamma", 1);
    const auto opening_curve = device_.tone_curve;
    ASSERT_NE(open(), nullptr);
    choose("mode", "24位彩色");
    widget<QSpinBox>("brightness")->setValue(222);
    widget<QSlider>("gamma_slider")->setValue(300);
    widget<QLineEdit>("note")->setText(QStringLiteral("temporary"));
    device_.tone_curve[32 + 128] = 7;  // as the tone-curve tool writes it
    click("button_cancel");
    ASSERT_TRUE(closed());
    EXPECT_EQ(codes_, std::vector<int>{5});
    EXPECT_EQ(device_.text("mode"), "黑白");
    EXPECT_EQ(device_.word("brightness"), 90);
    EXPECT_EQ(device_.word("gamma"), SANE_FIX(1.0));
    EXPECT_EQ(device_.text("note"), "");
    EXPECT_EQ(device_.tone_curve, opening_curve);
    EXPECT_TRUE(scheme_names_on_disk().empty());
}

TEST_F(SettingsDialog, ScanKeepsTheSettingsOfTheScan) {
    device_.set_word("is-custom-gamma", 1);
    ASSERT_NE(open(true), nullptr);
    EXPECT_TRUE(widget<QPushButton>("button_scan")->isVisibleTo(dialog_));
    EXPECT_FALSE(widget<QPushButton>("button_ok")->isVisibleTo(dialog_));
    widget<QSpinBox>("brightness")->setValue(60);
    device_.tone_curve[32 + 128] = 9;  // the user's curve, as the tone-curve tool writes it
    click("button_scan");
    EXPECT_EQ(codes_, std::vector<int>{3});
    // The scan runs, then ends: the dialog closes by itself and reports 1.
    notify_(8, nullptr, 0, notify_context_);
    ASSERT_TRUE(wait_for([&] { return !dialog_->isEnabled(); }));
    notify_(12, nullptr, 0, notify_context_);
    ASSERT_TRUE(closed());
    EXPECT_EQ(codes_, (std::vector<int>{3, 1}));
    EXPECT_EQ(device_.word("brightness"), 60);
    EXPECT_EQ(device_.tone_curve[32 + 128], 9);
}

TEST_F(SettingsDialog, NamesTheStoreRefusesNeverStand) {
    ASSERT_NE(open(), nullptr);
    auto* list = widget<QComboBox>("scheme_list");
    QString prompt;
    press_box_button(QMessageBox::Ok, &prompt);
    name_scheme(QStringLiteral("global"));
    click("scheme_add");
    ASSERT_TRUE(wait_for([&] { return !prompt.isEmpty(); }));
    EXPECT_EQ(prompt, QStringLiteral("配置方案已存在"));
    EXPECT_EQ(list->count(), 1);

    // A listed scheme that the store no longer has: OK falls back on the default scheme.
    name_scheme(QStringLiteral("mine"));
    click("scheme_add");
    ASSERT_EQ(list->currentText(), QStringLiteral("mine"));
    ASSERT_TRUE(current_cfg->remove_scheme("mine"));
    choose("mode", "黑白");
    click("button_ok");
    ASSERT_TRUE(closed());
    EXPECT_EQ(codes_, std::vector<int>{4});
    EXPECT_EQ(current_cfg->current_scheme_name(), gb::default_scheme_internal_name);
    EXPECT_EQ(stored_value("默认设置", "mode"), "黑白");
}

TEST_F(SettingsDialog, ToneCurveToolWritesTheRecord) {
    device_.set_text("mode", "256级灰度");
    device_.set_word("is-custom-gamma", 1);
    ASSERT_NE(open(), nullptr);
    const auto opening = device_.tone_curve;
    int preset = -1;
    answer_next_modal([&](QWidget* w) {
        if (w->objectName() != QLatin1String("setPicClrTool")) return false;
        auto* presets = w->findChild<QComboBox*>(QStringLiteral("comboBox"));
        auto* buttons = w->findChild<QDialogButtonBox*>();
        if (!presets || !buttons) return false;
        presets->setCurrentIndex(1);
        preset = presets->currentIndex();
        buttons->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    click("curve_button");
    ASSERT_EQ(preset, 1);
    // The grey tool's record: the preset in bits 8 to 11 and a table that is no longer the
    // identity.
    EXPECT_EQ((device_.tone_curve[1] & 0x0F), 1);
    EXPECT_NE(device_.tone_curve, opening);
    ASSERT_FALSE(device_.writes.empty());
    EXPECT_EQ(device_.writes.back().rfind("0x885A=", 0), 0u);
    // Cancel takes the device back to the curve of the opening.
    click("button_cancel");
    ASSERT_TRUE(closed());
    EXPECT_EQ(device_.tone_curve, opening);
}

TEST_F(SettingsDialog, CloseUiDetachesWithoutAnEvent) {
    ASSERT_NE(open(), nullptr);
    EXPECT_NE(get_ui_handle(2), nullptr);
    close_ui(2);
    ASSERT_TRUE(closed());
    EXPECT_TRUE(codes_.empty());
    EXPECT_EQ(get_ui_handle(2), nullptr);
    // The access layer may still hold the dialog's notify function: it finds no dialog.
    notify_(12, const_cast<char*>("late"), 1, notify_context_);
    QCoreApplication::processEvents();
    EXPECT_TRUE(codes_.empty());
}

// A dialog the window system did not put on screen at its show is shown once more, once.
TEST_F(SettingsDialog, ADialogNotOnScreenShortlyAfterItsShowIsShownAgain) {
    ASSERT_NE(open(), nullptr);
    dialog_->hide();
    ASSERT_TRUE(wait_for([&] { return dialog_->isVisible(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(dialog_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    dialog_->hide();
    QTest::qWait(300);
    EXPECT_FALSE(dialog_->isVisible());
    dialog_->show();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
