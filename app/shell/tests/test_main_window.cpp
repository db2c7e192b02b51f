// The main window built without a scanner: what it reads from config.ini and the folder it
// cleans at start, its form, and its close question.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "admin_password.h"
#include "app_config.h"
#include "aquire_into.h"
#include "main_window.h"
#include "startup.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Prepares config values and files first and builds a MainWindow afterwards, because most checks
// concern what construction did with them: values rewritten, files deleted, the scheme box filled,
// actions marked. Each test begins with fresh folders from SetUp, so no setting of an earlier test
// shows through. The prompt script answers the window's questions and records them in order, which
// lets the close test count them. The last test also changes the application font and the scheme
// name asker, which belong to the whole program and outlive any window.
class Window : public ::testing::Test {
protected:
    void SetUp() override { useFreshFolders(); }
    ScriptedPrompts prompts_;
    // The source's own "no scanner" box.
    ForeignBoxCloser foreign_;
};

QStringList boxEntries(MainWindow& w) {
    QStringList entries;
    for (int i = 0; i < w.acquireIntoBox()->count(); ++i)
        entries << w.acquireIntoBox()->itemText(i);
    return entries;
}

}  // namespace

TEST_F(Window, TheOlderStoredPasswordIsReplacedByASaltedRecord) {
    ASSERT_TRUE(saveCfgValueString("login", "password", "ae+bf+cg+dh+"));
    { MainWindow w("english"); }
    // The braces end the window's life first, so this reads what is stored after construction and
    // destruction.
    const std::string stored = getCfgValueString("login", "password", "").toStdString();
    EXPECT_TRUE(isAdminPasswordRecord(stored)) << stored;
    // The format check alone would accept a record of any password; this one shows that the same
    // password still opens it.
    EXPECT_TRUE(verifyAdminPassword("abcdefgh", stored));
}

TEST_F(Window, NoStoredPasswordStoresNothing) {
    { MainWindow w("english"); }
    // The default is a text that nothing here stores. Getting it back means the key is absent,
    // whereas an empty default would hide a password stored as empty.
    EXPECT_EQ(getCfgValueString("login", "password", "<none>"), "<none>");
}

TEST_F(Window, LeftoverProgramFilesGoOnlyWithTheExactSuffix) {
    const QString folder = QFileInfo(configFilePath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The three names separate the suffix rule: old.exe matches, keep.EXE differs in case alone,
    // keep.txt in the suffix itself. They must exist before the window is built, as the cleaning
    // happens there.
    for (const char* name : {"old.exe", "keep.EXE", "keep.txt"}) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MainWindow w("english");
    EXPECT_FALSE(QFileInfo::exists(folder + "/old.exe"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/keep.EXE"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/keep.txt"));
}

TEST_F(Window, TheSchemeBoxListsTheStoredSchemes) {
    // Entry 0 is the default scheme and the stored names follow it, so "b" in "a,b" is selected at
    // 2, not 1. A current name that is not listed falls back to 0. An empty name inside the list,
    // as in "a,,b", drops the whole list.
    const struct {
        const char* list;
        const char* current;
        QStringList entries;
        int selected;
    } cases[] = {
        {"", "aquire", {"default scheme"}, 0},
        {"a,b", "b", {"default scheme", "a", "b"}, 2},
        {"a,b", "zz", {"default scheme", "a", "b"}, 0},
        {"a,,b", "b", {"default scheme"}, 0},
    };
    for (const auto& c : cases) {
        saveCfgValueString("aquire", "cfgNameList", c.list);
        saveCfgValueString("aquire", "currentKeyName", c.current);
        MainWindow w("english");
        EXPECT_EQ(boxEntries(w), c.entries) << c.list;
        EXPECT_EQ(w.acquireIntoBox()->currentIndex(), c.selected) << c.list;
    }
}

TEST_F(Window, TheFormHidesTwoActionsAndMarksTheLanguage) {
    const struct {
        const char* language;
        const char* checked;
    } cases[] = {{"english", "act_English"}, {"vietnam", "act_Vietnam"}, {"other", "act_simpCN"}};
    for (const auto& c : cases) {
        MainWindow w(c.language);
        EXPECT_FALSE(w.action("act_clearRoller")->isVisible());
        EXPECT_FALSE(w.action("act_feedback")->isVisible());
        // Going through all four actions shows that exactly one is checked. The unknown language
        // "other" ends at act_simpCN.
        for (const char* name : {"act_simpCN", "act_traCN", "act_Vietnam", "act_English"})
            EXPECT_EQ(w.action(name)->isChecked(), QString(name) == c.checked)
                << c.language << " " << name;
    }
}

TEST_F(Window, TheLanguageMenuNamesEachLanguageInItself) {
    const struct {
        const char* action;
        const char* text;
    } cases[] = {{"act_simpCN", "简体中文"},
                 {"act_traCN", "繁體中文"},
                 {"act_Vietnam", "Tiếng Việt"},
                 {"act_English", "English"}};
    MainWindow w("english");
    for (const auto& c : cases)
        EXPECT_EQ(w.action(c.action)->text(), QString::fromUtf8(c.text)) << c.action;
}

TEST_F(Window, ClosingAsksAndNoKeepsTheWindow) {
    MainWindow w("english");
    w.show();
    // The answer is the index of the button: 1 refuses the close, and the same window can then be
    // asked again.
    prompts_.answer = [](const PromptSeen&) { return 1; };  // No
    EXPECT_FALSE(w.close());
    ASSERT_EQ(prompts_.seen.size(), 1u);
    EXPECT_EQ(prompts_.seen[0].text, "Are you sure to close?");
    prompts_.answer = [](const PromptSeen&) { return 0; };  // Yes
    EXPECT_TRUE(w.close());
}

// A scheme founded in the scheme dialog gets the room its name needs in the tool bar at once,
// as it does at a start, also where the bar is short of room for all its buttons.
TEST_F(Window, TheSchemeBoxGrowsForASchemeFoundedInTheDialog) {
    const QFont font = QApplication::font();
    useInterfaceFont();
    const QString name = QString::fromUtf8("Cấu hình quét hóa đơn");
    // Stands in for the name question, so no second dialog waits for input; true means the name
    // was accepted.
    replaceSchemeNameAsker([&](QWidget*, const QString&, QString& asked) {
        asked = name;
        return true;
    });
    MainWindow w("english");
    w.resize(700, 600);
    w.show();
    QApplication::processEvents();
    bool founded = false;
    // Queued before the trigger, since the dialog holds the trigger until it is closed. The timer
    // fires inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QPushButton*>("pbtn_foundScheme")->click();
        founded = true;
        dialog->reject();
    });
    w.action("act_acquireInto")->trigger();
    runEventsFor(std::chrono::milliseconds(100));
    replaceSchemeNameAsker(nullptr);
    ASSERT_TRUE(founded);
    ASSERT_EQ(w.acquireIntoBox()->findText(name), 1);
    // Built after the scheme was stored, this window reads it at start and supplies the reference
    // width. Both windows need the same size for the comparison to hold.
    MainWindow fresh("english");
    fresh.resize(700, 600);
    fresh.show();
    runEventsFor(std::chrono::milliseconds(100));
    const int atStart = fresh.acquireIntoBox()->width();
    // A long name may exceed the box's maximum, so the smaller bound counts: with a maximum of 200
    // and a text of 300, 160 is enough.
    EXPECT_GE(atStart, std::min(fresh.acquireIntoBox()->fontMetrics().horizontalAdvance(name),
                                fresh.acquireIntoBox()->maximumWidth() - 40));
    EXPECT_EQ(w.acquireIntoBox()->width(), atStart);
    QApplication::setFont(font);
}
