// The save-as dialog and the save-changes prompt by their object names: the stored format, the
// extension completion, the dated sub-folder, the overwrite question and what is remembered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "saveas/dialog_save_as.h"
#include "saveas/dialog_save_message_box.h"
#include "saveas/my_file_dialog.h"
#include "settings/page_config.h"
#include "support/page_files.h"
#include "support/recorded_prompts.h"

using namespace pages_test;

namespace {

// Gives each test its own settings and its own empty folder, so that nothing remembered by one
// dialog reaches another test.
class SaveAsDialog : public ::testing::Test {
protected:
    void SetUp() override { qarn::pages::replacePageConfig(&config); }
    // The replacement points to a member of the fixture, so it must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { qarn::pages::replacePageConfig(nullptr); }

    // Stores the suffix before building the dialog, which picks its filter from that setting. The
    // number is an index into filters(); the default 2 is PNG.
    std::unique_ptr<Dialog_SaveAs> make(int storedSuffix = 2) {
        config.saveInt("saveAs", "suffix", storedSuffix);
        auto d = std::make_unique<Dialog_SaveAs>(true);
        d->setSaveDirectory(dir.path());
        return d;
    }
    static QLineEdit* nameEdit(Dialog_SaveAs& d) {
        return d.fileDialog()->findChild<QLineEdit*>("fileNameEdit");
    }
    // setText alone does not emit editingFinished, the signal on which the dialog completes the
    // name, so it is sent by hand as if the user had left the field.
    static void type(Dialog_SaveAs& d, const QString& name) {
        nameEdit(d)->setText(name);
        emit nameEdit(d)->editingFinished();
    }
    // Finds the button by its role, since its label can change with the dialog's accept mode.
    static void pressAccept(Dialog_SaveAs& d) {
        auto* box = d.fileDialog()->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
    }
    // Selecting a filter from code does not tell the dialog as a user's choice would, so the slot
    // is called as well.
    static void choose(Dialog_SaveAs& d, int index) {
        const QString filter = Dialog_SaveAs::filters()[index];
        d.fileDialog()->selectNameFilter(filter);
        d.on_filterSelected(filter);
    }

    qarn::pages::PageConfig config;
    TempDir dir;
};

}  // namespace

TEST_F(SaveAsDialog, AStoredSuffixOutsideTheListSelectsJpgWithItsOptionButton) {
    // One value beyond the end of the list and one below its start; both must fall back to JPG
    // instead of being used as an index.
    for (int stored : {13, -1}) {
        auto d = make(stored);
        EXPECT_EQ(d->selectedFilter(), "JPG - JPEG / JFIF(*.jpg)");
        EXPECT_EQ(d->fileDialog()->selectedNameFilter(), "JPG - JPEG / JFIF(*.jpg)");
        EXPECT_TRUE(d->optionButton()->isEnabled());
        EXPECT_FALSE(d->isOcr());
    }
    auto png = make(2);
    EXPECT_FALSE(png->optionButton()->isEnabled());
    EXPECT_EQ(png->windowTitle(), "Save As");
    EXPECT_EQ(Dialog_SaveAs(false).windowTitle(), "Save");
}

TEST_F(SaveAsDialog, TheNameIsCompletedCaseSensitivelyAndConfirmedCaseInsensitively) {
    const struct {
        const char* typed;
        int filter;
        const char* field;
        const char* saved;
    } cases[] = {
        {"scan", 2, "scan.png", "scan.png"},
        {"scan.PNG", 2, "scan.PNG.png", "scan.PNG.png"},
    };
    // "scan.PNG" does not end in ".png" when case counts, so leaving the field completes it to
    // "scan.PNG.png". Confirming then adds nothing more, because the extension is already there.
    for (const auto& c : cases) {
        RecordedPrompts prompts;
        auto d = make(c.filter);
        type(*d, c.typed);
        EXPECT_EQ(nameEdit(*d)->text(), c.field);
        pressAccept(*d);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(d->getSaveFileName(), dir.file(c.saved));
    }
    // A name left without completion is confirmed as typed when it carries the extension in
    // another case, and gets the extension of a filter chosen afterwards.
    auto upper = make(2);
    // Without editingFinished the field is not completed, so only the check made on confirming
    // applies. It ignores case and accepts "scan.PNG" as it stands.
    nameEdit(*upper)->setText("scan.PNG");
    pressAccept(*upper);
    EXPECT_EQ(upper->getSaveFileName(), dir.file("scan.PNG"));
    auto later = make(2);
    type(*later, "scan.png");
    choose(*later, 1);
    // Sets the name again after the filter change, so that confirming starts from "scan.png"
    // whatever the change did to the field. Under the BMP filter, index 1, this gives
    // "scan.png.bmp".
    nameEdit(*later)->setText("scan.png");
    pressAccept(*later);
    EXPECT_EQ(later->getSaveFileName(), dir.file("scan.png.bmp"));
    // The accepted dialog stores the filter in use, replacing the 2 written by make().
    EXPECT_EQ(config.getInt("saveAs", "suffix", -1), 1);
}

TEST_F(SaveAsDialog, TheDatedSubFolderIsMadeBeforeTheQuestion) {
    RecordedPrompts prompts;
    auto d = make(2);
    // A fixed clock makes the folder name predictable. The single-digit month, day, minute and
    // second show that each part is padded to two digits: "24-03-02 14.05.09".
    d->setClock([] { return QDateTime(QDate(2024, 3, 2), QTime(14, 5, 9)); });
    d->subFolderBox()->setChecked(true);
    type(*d, "scan");
    pressAccept(*d);
    EXPECT_EQ(d->getSaveFileName(), dir.file("24-03-02 14.05.09/scan.png"));
    EXPECT_TRUE(QFileInfo(dir.file("24-03-02 14.05.09")).isDir());
    EXPECT_TRUE(config.getBool("saveAs", "subFolderByTime", false));
}

TEST_F(SaveAsDialog, AnExistingFileAnsweredNoKeepsTheDialogOpenAndWritesNoSetting) {
    QFile existing(dir.file("scan.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    RecordedPrompts prompts;
    // The answer given to the overwrite question, here No; the recorder replies with it in place
    // of a user.
    prompts.answers = {1};
    auto d = make(2);
    // Written after make(), which stores a number under the same key. The text is a marker that
    // saving the format would replace.
    config.saveString("saveAs", "suffix", "untouched");
    type(*d, "scan");
    pressAccept(*d);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, "Question");
    // Answering No must leave the dialog unaccepted, so the user can choose another name.
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(config.getString("saveAs", "suffix", ""), "untouched");
}

TEST_F(SaveAsDialog, AHighlightedFolderTurnsTheButtonIntoOpenAndIsEntered) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("inner"));
    auto d = make(2);
    // A name typed earlier must be cleared when a folder is highlighted, which the check after the
    // slot call confirms.
    nameEdit(*d)->setText("x");
    d->on_currentChanged(dir.file("inner"));
    EXPECT_EQ(d->fileDialog()->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(nameEdit(*d)->text().isEmpty());
    // The path is not a folder, so the dialog returns to saving and the button no longer opens
    // anything.
    d->on_currentChanged(dir.file("none.png"));
    EXPECT_EQ(d->fileDialog()->acceptMode(), QFileDialog::AcceptSave);
    auto fresh = make(2);
    // Here the folder's name is typed, not highlighted. Confirming must go into the folder instead
    // of returning it as the name of a file to save.
    nameEdit(*fresh)->setText("inner");
    pressAccept(*fresh);
    EXPECT_NE(fresh->result(), QDialog::Accepted);
    EXPECT_EQ(QDir(fresh->fileDialog()->directory()).absolutePath(), dir.file("inner"));
}

// No and closing both end as Rejected, so the result alone does not tell a caller which it was;
// the choice number also separates Yes from Yes to All, which are both Accepted.
TEST(SaveMessageBox, ButtonsGiveTheirChoiceAndClosingRejects) {
    const struct {
        const char* button;
        int result;
        int choice;
    } cases[] = {
        {"pbtn_yes", QDialog::Accepted, 0},
        {"pbtn_yesToAll", QDialog::Accepted, 1},
        {"pbtn_No", QDialog::Rejected, 2},
    };
    for (const auto& c : cases) {
        // Each button gets a new box, so that neither a result nor a choice is carried over from
        // the previous case.
        Dialog_SaveMessageBox box;
        box.show();
        box.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(box.result(), c.result) << c.button;
        EXPECT_EQ(box.getChoice(), c.choice) << c.button;
    }
    Dialog_SaveMessageBox box;
    box.show();
    box.close();
    EXPECT_EQ(box.result(), QDialog::Rejected);
}
