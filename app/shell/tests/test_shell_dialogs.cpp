// The shell's small dialogs on their own: the cache folder's figures, clear, browse and ok; the
// log manager's list, export and clear; the feedback form's checks; the network device-type
// files; the abnormal-image choice; the password change's rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include "QarnCommonLog.h"
#include "admin_password.h"
#include "app_config.h"
#include "dialog_abnormal_image.h"
#include "dialog_clr_cache.h"
#include "dialog_feedback.h"
#include "dialog_log_manager.h"
#include "dialog_network_device_type.h"
#include "dialog_password_change.h"
#include "main_window.h"
#include "qarnbase/image.h"
#include "qarnbase/profile.h"
#include "support/dialog_driver.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Thirty-two lower-case hex digits, the form of folder name that clear removes. The clear test
// also uses the same digits in capitals, and that folder has to survive.
constexpr char kRun[] = "0123456789abcdef0123456789abcdef";

// Makes the parent folders, then a file of exactly the given size, which the cache figures depend
// on. The file is closed, and so flushed, when the helper returns. A failed ASSERT in here leaves
// the helper alone: the calling test is marked failed but runs on.
void writeFile(const QString& path, int bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

// The label must exist under that name, because the pointer found is used unchecked.
QString text(QWidget* w, const char* name) { return w->findChild<QLabel*>(name)->text(); }

// Looks the button up by its base class, so push, tool and radio buttons all work.
// QAbstractButton::click does nothing on a disabled button, so a button that is wrongly disabled
// shows up as a missing effect in the checks that follow.
void click(QWidget* w, const char* name) { w->findChild<QAbstractButton*>(name)->click(); }

class ShellDialogs : public ::testing::Test {
protected:
    // The tests expect exact file counts and files that are absent at first, so nothing may be
    // left over from an earlier test.
    void SetUp() override { useFreshFolders(); }
    // The answer callback returns the index of the button to press: 0 is Yes and 1 is No in the
    // questions asked here. The seen list keeps growing until a test clears it, so a test that
    // counts prompts clears it first.
    ScriptedPrompts prompts_;
    ScriptedFileChooser chooser_;
    RecordingOpener opener_;
    ForeignBoxCloser foreign_;  // the source's own boxes when a main window finds no scanner
};

}  // namespace

TEST_F(ShellDialogs, CacheFiguresCountOrdinaryFilesOnly) {
    const QString cache = getCachePath();
    ASSERT_TRUE(cache.endsWith("Cache/"));
    writeFile(cache + kRun + "/a.jpg", 1024);
    writeFile(cache + kRun + "/b.jpg", 512);
    // With this file counted, the figures would be 5,536 bytes in 3 files; without it they are
    // 1024 + 512 = 1,536 bytes in 2 files, and 1536 / 1024 gives the 1.50 KB expected below.
    writeFile(cache + kRun + "/.hidden", 4000);
    // Built after the files are written, as the figures are expected with no further action on the
    // dialog.
    Dialog_ClrCache dialog;
    EXPECT_EQ(text(&dialog, "lab_size"), "1.50");
    EXPECT_EQ(text(&dialog, "lab_unit"), "KB");
    EXPECT_EQ(text(&dialog, "lab_sizeByB"), "(1,536 Byte)");
    EXPECT_EQ(text(&dialog, "lab_num"), "2");
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("lineEdit")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit")->text(), cache);
}

TEST_F(ShellDialogs, ClearEmptiesTheRunFoldersAndKeepsTheUsersFiles) {
    const QString cache = getCachePath();
    writeFile(cache + kRun + "/a.jpg", 100);
    // Hidden files are left out of the figures, but this one must still go, or the run folder
    // could not disappear.
    writeFile(cache + kRun + "/.thumb", 10);
    writeFile(cache + "notes.txt", 7);
    writeFile(cache + "Holiday/photo.jpg", 9);
    // Differs from kRun in case alone, so the test needs a file system that tells the two names
    // apart.
    writeFile(cache + "0123456789ABCDEF0123456789ABCDEF/mine.jpg", 5);
    Dialog_ClrCache dialog;
    int cleared = 0;
    QObject::connect(&dialog, &Dialog_ClrCache::clearCache, [&] { ++cleared; });
    prompts_.answer = [](const PromptSeen&) { return 0; };  // Yes
    click(&dialog, "btn_clr");
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(prompts_.saw("Cache clear successfully."));
    EXPECT_FALSE(QFileInfo::exists(cache + kRun));
    EXPECT_TRUE(QFileInfo::exists(cache + "notes.txt"));
    EXPECT_TRUE(QFileInfo::exists(cache + "Holiday/photo.jpg"));
    EXPECT_TRUE(QFileInfo::exists(cache + "0123456789ABCDEF0123456789ABCDEF/mine.jpg"));
    // The figures are refreshed by the clear itself, in the same open dialog: notes.txt, photo.jpg
    // and mine.jpg are the three that remain.
    EXPECT_EQ(text(&dialog, "lab_num"), "3");
}

TEST_F(ShellDialogs, ClearAsksFirstAndRefusesAFolderNotEndingInCache) {
    const QString cache = getCachePath();
    writeFile(cache + kRun + "/a.jpg", 100);
    {
        // The inner block ends this dialog before the configured path changes, so the second half
        // starts with a new dialog on the new folder.
        Dialog_ClrCache dialog;
        prompts_.answer = [](const PromptSeen&) { return 1; };  // No
        click(&dialog, "btn_clr");
        EXPECT_TRUE(QFileInfo::exists(cache + kRun + "/a.jpg"));
    }
    // The cache path ends in a slash, so absolutePath gives the cache folder itself and the /..
    // steps out of it: /x/Cache/ leads to /x/mycache/. That name ends in cache but not in Cache,
    // which is enough for clear to refuse it.
    const QString lower = QFileInfo(cache).absolutePath() + "/../mycache/";
    writeFile(lower + kRun + "/b.jpg", 100);
    ASSERT_TRUE(saveCfgValueString("save", "cachePath", lower));
    Dialog_ClrCache dialog;
    // Yes this time, so the file can survive only because the folder was refused, not because the
    // user declined.
    prompts_.answer = [](const PromptSeen&) { return 0; };
    click(&dialog, "btn_clr");
    EXPECT_TRUE(prompts_.saw("Cache clear failed or incompletely clear."));
    EXPECT_TRUE(QFileInfo::exists(lower + kRun + "/b.jpg"));
}

TEST_F(ShellDialogs, BrowseGivesACacheFolderAndOkStoresIt) {
    // The test never creates the scans folder, so the check at the end that mycache exists shows
    // that the dialog made the whole path.
    const QString scans = QString::fromStdString(makeTempFolder()) + "/scans";
    Dialog_ClrCache dialog;
    const QString opened = dialog.findChild<QLineEdit*>("lineEdit")->text();
    chooser_.folder = scans;
    click(&dialog, "btn_directory");
    // A chosen folder whose name does not end in cache gets a Cache subfolder of its own, which
    // keeps the user's other files out of the cache.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit")->text(), scans + "/Cache/");
    chooser_.folder = scans + "/mycache";
    click(&dialog, "btn_directory");
    // Here the name already ends in cache, so browse adds just the closing slash. Browse accepts
    // the lower-case ending, whereas clear insists on the capital.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit")->text(), scans + "/mycache/");
    EXPECT_EQ(getCachePath(), opened);  // only ok stores the choice
    click(&dialog, "pbtn_ok");
    EXPECT_EQ(getCachePath(), scans + "/mycache/");
    EXPECT_TRUE(QFileInfo(scans + "/mycache").isDir());
}

TEST_F(ShellDialogs, LogManagerListsAppAndExportsRotatedThenCurrent) {
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    ASSERT_NE(log, nullptr);
    InfoLog(log, "current line");
    char dir[512] = {};
    ASSERT_EQ(GetLogFileDir(nullptr, "TervanaScan", dir, sizeof dir), 1);
    {
        // A hand-made app.1.log takes the place of a real rotation. The block closes the file, so
        // its line is on disk before the dialog reads it.
        QFile rotated(QString::fromUtf8(dir) + "app.1.log");
        ASSERT_TRUE(rotated.open(QIODevice::WriteOnly));
        rotated.write("rotated line\n");
    }
    Dialog_LogManager dialog;
    auto* list = dialog.findChild<QListWidget*>("listWidget");
    // ASSERT rather than EXPECT, because first() is called on this result below and must not meet
    // an empty list.
    ASSERT_FALSE(list->findItems("app", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btn_export")->isEnabled());

    // Double-click opens the rotated file first.
    dialog.on_listWidget_itemDoubleClicked(list->findItems("app", Qt::MatchExactly).first());
    ASSERT_EQ(opener_.opened.size(), 2);
    EXPECT_TRUE(opener_.opened[0].toLocalFile().endsWith("app.1.log"));
    EXPECT_TRUE(opener_.opened[1].toLocalFile().endsWith("app.log"));

    list->setCurrentItem(list->findItems("app", Qt::MatchExactly).first());
    const QString out = QString::fromStdString(makeTempFolder()) + "/export.log";
    chooser_.file = out;
    click(&dialog, "btn_export");
    EXPECT_TRUE(prompts_.saw("Log files export finished."));
    QFile exported(out);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray content = exported.readAll();
    // indexOf gives -1 for a missing text. The check against 0 therefore has to come with the
    // order check: a lost rotated line at -1 would otherwise still count as coming before the
    // current one.
    const int rotatedAt = content.indexOf("rotated line");
    const int currentAt = content.indexOf("current line");
    EXPECT_GE(rotatedAt, 0);
    EXPECT_GT(currentAt, rotatedAt);

    // An export that cannot be written says so, naming the module and the file.
    prompts_.seen.clear();
    // The folder does not exist, so the file cannot be created whatever rights the test runs with.
    chooser_.file = "/nonexistent-folder/export.log";
    click(&dialog, "btn_export");
    EXPECT_FALSE(prompts_.saw("Log files export finished."));
    EXPECT_TRUE(prompts_.saw("/nonexistent-folder/export.log"));
    DisableLog(log);
}

TEST_F(ShellDialogs, LogManagerClearEmptiesTheListAfterYes) {
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    InfoLog(log, "line");
    Dialog_LogManager dialog;
    auto* list = dialog.findChild<QListWidget*>("listWidget");
    ASSERT_GT(list->count(), 0);
    prompts_.answer = [](const PromptSeen&) { return 1; };  // No
    click(&dialog, "btn_clear");
    EXPECT_GT(list->count(), 0);
    prompts_.answer = [](const PromptSeen&) { return 0; };
    click(&dialog, "btn_clear");
    // The list empties although the log is still enabled; it is disabled only at the end of the
    // test.
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btn_export")->isEnabled());
    EXPECT_TRUE(prompts_.saw("All log files cleared."));
    DisableLog(log);
}

TEST_F(ShellDialogs, FeedbackChecksBothFields) {
    // The comment is checked before the contact, so two empty fields give the comment's message.
    // Fields are not trimmed first: two blanks in each count as filled in and the dialog closes.
    const struct {
        const char* comment;
        const char* contact;
        const char* message;  // null: the dialog closes
    } cases[] = {
        {"", "", "Comments and suggestions cannot be empty."},
        {"", "me@example.com", "Comments and suggestions cannot be empty."},
        {"fine", "", "The contact information column cannot be empty."},
        {"  ", "  ", nullptr},
        {"fine", "me@example.com", nullptr},
    };
    for (const auto& c : cases) {
        prompts_.seen.clear();
        Dialog_Feedback dialog;
        dialog.show();
        dialog.findChild<QTextEdit*>("textEdit")->setPlainText(c.comment);
        dialog.findChild<QLineEdit*>("lineEdit")->setText(c.contact);
        click(&dialog, "pbtn_submit");
        if (c.message) {
            // Exactly one message, even when both fields are empty: the first failed check ends
            // the submit.
            ASSERT_EQ(prompts_.seen.size(), 1u) << c.comment << "|" << c.contact;
            EXPECT_EQ(prompts_.seen[0].text, c.message);
            EXPECT_EQ(prompts_.seen[0].kind, PromptKind::Critical);
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(prompts_.seen.empty());
            EXPECT_FALSE(dialog.isVisible());
        }
    }
}

TEST_F(ShellDialogs, NetworkDeviceTypeWritesBothFiles) {
    char folder[260] = {};
    ASSERT_EQ(LumoBase_GetLocalConfigPath(folder, sizeof folder), 0u);
    const QString config = QString::fromUtf8(folder);
    NetworkDeviceEntry entry{"1.2.3.4", 1, 0x3f99, 0x7200, "old", "old"};
    // Two equal entries go in and the form's edits reach the first alone; the second must come out
    // with its old address 1.2.3.4.
    DialogVostrelDeviceType dialog({entry, entry});
    dialog.show();
    click(&dialog, "radioButton_Network");
    dialog.findChild<QLineEdit*>("lineEdit_IP")->setText("10.0.0.7");
    // Not a number as a whole, so the port is stored as 0, not as the leading 12.
    dialog.findChild<QLineEdit*>("lineEdit_Port")->setText("12ab");
    // The quotes must be escaped in the written file; left raw, they would end the JSON string
    // early and the parse below would report an error.
    dialog.findChild<QLineEdit*>("lineEdit_Name")->setText("desk \"two\"");
    dialog.findChild<QLineEdit*>("lineEdit_Model")->setText("M");
    click(&dialog, "pushButton_OK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QFile file(config + "netinfo.cfg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonArray items = doc.object()["items"].toArray();
    ASSERT_EQ(items.size(), 2);
    const QJsonObject first = items[0].toObject();
    EXPECT_EQ(first.keys().size(), 6);
    EXPECT_EQ(first["ip"].toString(), "10.0.0.7");
    EXPECT_EQ(first["port"].toInt(), 0);
    // The form was given no value for this field, so it must be carried over from the entry passed
    // in.
    EXPECT_EQ(first["vid"].toInt(), 0x3f99);
    EXPECT_EQ(first["name"].toString(), "desk \"two\"");
    EXPECT_EQ(items[1].toObject()["ip"].toString(), "1.2.3.4");
    // Both this start value and the default passed below are -1, so the 1 expected can come only
    // from the file that the dialog wrote.
    LumoInt type = -1;
    LumoBase_GetProfileInt((config + "morvane.cfg").toUtf8().constData(), "adf-flat", "dev-type",
                           -1, &type);
    EXPECT_EQ(type, 1);
}

TEST_F(ShellDialogs, NetworkDeviceTypeStaysOpenWhenTheFilesCannotBeWritten) {
    char folder[260] = {};
    ASSERT_EQ(LumoBase_GetLocalConfigPath(folder, sizeof folder), 0u);
    QString config = QString::fromUtf8(folder);
    // Drops the closing slash, so that the path can name a plain file. This relies on the config
    // folder not existing yet, since a folder cannot be opened for writing.
    config.chop(1);
    QDir().mkpath(QFileInfo(config).absolutePath());
    writeFile(config, 3);  // a file where the folder should be
    DialogVostrelDeviceType dialog;
    dialog.show();
    click(&dialog, "pushButton_OK");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompts_.seen.size(), 1u);
    EXPECT_EQ(prompts_.seen[0].kind, PromptKind::Warning);
}

TEST_F(ShellDialogs, AbnormalImageYieldsKeepOrDiscard) {
    // The test owns this one image and hands it to the window three times, so the window must not
    // destroy it; it is released after the last case.
    LumoImage image = nullptr;
    ASSERT_EQ(LumoBase_CreateImage(16, 16, 2, 1, &image), 0u);
    MainWindow window("english");
    const struct {
        const char* button;  // null: the window's close button
        LumoUInt result;
    } cases[] = {{"pushButton_reserve", 0x4006}, {"pushButton_discard", 0x4007}, {nullptr, 0x4007}};
    for (const auto& c : cases) {
        // Set up before the call below, which gives its result only once the dialog has been
        // answered. The driver finds the dialog by its object name and presses the case's button
        // or closes the window; closing counts as discard.
        DialogDriver driver("Dialog_AbnormalImage", [&](QWidget* w) {
            if (c.button)
                click(w, c.button);
            else
                w->close();
        });
        // Zero is neither of the expected values, so a result that was never written fails the
        // check.
        LumoUInt result = 0;
        window.on_abnormalImage(image, &result);
        EXPECT_TRUE(driver.acted());
        EXPECT_EQ(result, c.result) << (c.button ? c.button : "close");
    }
    LumoBase_DestroyImage(image);
}

// The length rule looks at the field just edited, not at all three. With both new fields filled,
// ok is enabled while the old password is still empty; typing the five letters of "short" disables
// it, and editing the new password to nine characters enables it again although the old field
// still holds "short".
TEST_F(ShellDialogs, PasswordChangeNeedsEightCharactersInTheEditedFieldAndBoth) {
    Dialog_PasswordChange dialog(hashAdminPassword("plovexan", 1000));
    auto* ok = dialog.findChild<QPushButton*>("btn_ok");
    auto* old = dialog.findChild<QLineEdit*>("lineEdit_oldPassword");
    auto* fresh = dialog.findChild<QLineEdit*>("lineEdit_newPassword");
    auto* confirm = dialog.findChild<QLineEdit*>("lineEdit_confirmPassword");
    fresh->setText("abcd1234");
    confirm->setText("abcd1234");
    EXPECT_TRUE(ok->isEnabled());
    old->setText("short");
    EXPECT_FALSE(ok->isEnabled());
    fresh->setText("abcd12345");
    EXPECT_TRUE(ok->isEnabled());
    // The wrong old password, then mismatched new ones, keep the dialog open.
    old->setText("wrongpass");
    // "wrongpass" is long enough to keep ok enabled, so the click reaches the password check. The
    // new passwords differ at this point too, yet the old one is reported first.
    ok->click();
    EXPECT_TRUE(prompts_.saw("Old password incorrect."));
    old->setText("plovexan");
    ok->click();
    EXPECT_TRUE(prompts_.saw("New password and confirm password are not matched."));
    confirm->setText("abcd12345");
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getNewPassword(), "abcd12345");
}

TEST_F(ShellDialogs, LanguageActionsStoreTheChoiceAndTellOnlyOnAChange) {
    ASSERT_TRUE(saveCfgValueString("global", "language", "english"));
    MainWindow window("english");
    prompts_.seen.clear();  // no device at start
    window.action("act_English")->trigger();
    // English is already the stored language, so choosing it again changes nothing and brings no
    // message, and its check mark must stay.
    EXPECT_TRUE(prompts_.seen.empty());
    EXPECT_TRUE(window.action("act_English")->isChecked());
    window.action("act_traCN")->trigger();
    EXPECT_EQ(getCfgValueString("global", "language", ""), "chinese-trad");
    ASSERT_EQ(prompts_.seen.size(), 1u);
    EXPECT_TRUE(prompts_.seen[0].text.contains("takes effect the next time"));
    for (const char* name : {"act_simpCN", "act_English", "act_Vietnam"})
        EXPECT_FALSE(window.action(name)->isChecked()) << name;
    EXPECT_TRUE(window.action("act_traCN")->isChecked());
}

// The order follows the stored language, read each time the box opens: the same English window
// serves every case, with just the setting changed between them.
TEST_F(ShellDialogs, AboutOrdersTheRowsByTheStoredLanguage) {
    MainWindow window("english");
    const struct {
        const char* language;
        bool copyrightFirst;
    } cases[] = {{"chinese", true}, {"english", true}, {"vietnam", true}, {"chinese-trad", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(saveCfgValueString("global", "language", c.language));
        prompts_.seen.clear();
        window.action("act_about")->trigger();
        ASSERT_EQ(prompts_.seen.size(), 1u);
        const QString body = prompts_.seen[0].text;
        EXPECT_TRUE(body.startsWith("<p>DriverVer: 4.61.20100.26140</p>")) << c.language;
        const int copyright = body.indexOf("Copyright");
        const int location = body.indexOf("Company GPS");
        ASSERT_GE(copyright, 0) << c.language;
        ASSERT_GE(location, 0) << c.language;
        EXPECT_EQ(copyright < location, c.copyrightFirst) << c.language;
    }
    ASSERT_TRUE(saveCfgValueString("global", "language", "klingon"));
    prompts_.seen.clear();
    window.action("act_about")->trigger();
    ASSERT_EQ(prompts_.seen.size(), 1u);
    EXPECT_FALSE(prompts_.seen[0].text.contains("Copyright"));
    EXPECT_TRUE(prompts_.seen[0].text.contains("Company GPS"));
}

// The first half needs the manual to be absent, so no copy may lie beside the test program
// beforehand.
TEST_F(ShellDialogs, HelpOpensTheLanguagesManualOrWarnsWhenItIsMissing) {
    MainWindow window("english");
    prompts_.seen.clear();
    window.action("act_help")->trigger();
    EXPECT_TRUE(opener_.opened.isEmpty());
    const QString manual = QCoreApplication::applicationDirPath() + "/TervanaScan_Manual_EN.pdf";
    // The warning names the file it missed.
    EXPECT_TRUE(prompts_.saw("Document missing! It would be deleted or renamed.\n" + manual));
    writeFile(manual, 10);
    prompts_.seen.clear();
    window.action("act_help")->trigger();
    // Removed before the ASSERT, which would leave the test on failure; a manual left behind would
    // break the first half of the next run.
    QFile::remove(manual);
    ASSERT_EQ(opener_.opened.size(), 1);
    EXPECT_EQ(opener_.opened[0].toLocalFile(), manual);
    EXPECT_TRUE(prompts_.seen.empty());
}

// Installed, the program's folder has no manual: Help finds each language's in the data
// folder, where the package puts them.
TEST_F(ShellDialogs, HelpOpensTheInstalledManualOfEachLanguage) {
    // The path is cleaned of its .. steps because it is later compared as text with the path that
    // was opened.
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" QARN_MANUAL_FROM_PROGRAM);
    const QString madeFrom = QDir::cleanPath(installed + "/../..");
    // Noted before writeFile creates the folders, so that the clean-up at the end removes the tree
    // only if it was not there before the test.
    const bool madeHere = !QDir(madeFrom).exists();
    const struct {
        const char* language;
        const char* file;
    } cases[] = {{"chinese", "TervanaScan_Manual.pdf"},
                 {"english", "TervanaScan_Manual_EN.pdf"},
                 {"chinese-trad", "TervanaScan_Manual_TRADCN.pdf"},
                 {"vietnam", "TervanaScan_Manual_VN.pdf"}};
    for (const auto& c : cases) {
        const QString manual = installed + "/" + c.file;
        writeFile(manual, 10);
        // Help follows the language the window was built with; the stored setting is not touched
        // here, so each case needs its own window.
        MainWindow window(c.language);
        opener_.opened.clear();
        prompts_.seen.clear();
        window.action("act_help")->trigger();
        // Each case leaves no manual behind, so opening another language's file cannot succeed by
        // way of an earlier case.
        QFile::remove(manual);
        ASSERT_EQ(opener_.opened.size(), 1) << c.language;
        EXPECT_EQ(opener_.opened[0].toLocalFile(), manual) << c.language;
        EXPECT_TRUE(prompts_.seen.empty()) << c.language;
    }
    if (madeHere) QDir(madeFrom).removeRecursively();
}
