// The small page dialogs: the page position dialogs' ranges and results, the insert position
// dialog and its setting, the name input's refusals, the image information rows and the size
// text they show.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "dialogs/dialog_image_info.h"
#include "dialogs/dialog_input.h"
#include "dialogs/dialog_insert_index.h"
#include "dialogs/dialog_move_to.h"
#include "dialogs/dialog_open_image_index.h"
#include "ocr/waiting_ocr.h"
#include "pagelist/size_text.h"
#include "settings/page_config.h"
#include "support/page_files.h"

using namespace pages_test;

namespace {

// The page dialogs' settings in memory, counting the writes, in use while it lives.
class CountingConfig : public qarn::pages::PageConfig {
public:
    // Installs itself as the settings the dialogs read and write, so nothing else has to be passed
    // to them.
    CountingConfig() { qarn::pages::replacePageConfig(this); }
    // Passing null withdraws this object before it is gone, so a later test does not reach a
    // destroyed config.
    ~CountingConfig() override { qarn::pages::replacePageConfig(nullptr); }
    // Counts a write and then still performs it through the base class, so both the number of
    // writes and the stored value can be checked.
    bool saveInt(const char* section, const char* key, int value) override {
        ++saves;
        return PageConfig::saveInt(section, key, value);
    }
    // The default of -100 lies outside the values the tests store, so a setting that was never
    // written cannot pass for a real type.
    int stored() { return getInt("insertScan", "insertType", -100); }
    int saves = 0;
};

class NotingInput : public Dialog_Input {
public:
    int notes = 0;

protected:
    // Takes the place of the base dialog's note, so the test sees by the count that an empty OK
    // came through here.
    void showEmptyNote() override { ++notes; }
};

// Gives each child of a group as "key=value" in tree order, so one comparison covers texts, order
// and row count.
QStringList rows(const QTreeWidgetItem* group) {
    QStringList texts;
    for (int i = 0; i < group->childCount(); ++i)
        texts << group->child(i)->text(0) + "=" + group->child(i)->text(1);
    return texts;
}

}  // namespace

TEST(PagePositionDialogs, OfferOneToTheCountStartingAfterTheCurrentPage) {
    const struct {
        // The current page is zero-based and the spin box one-based: index 2 of 5 shows as 3. An
        // empty list still gets the range 1 to 1.
        int count, current, min, max, value;
    } cases[] = {{5, 2, 1, 5, 3}, {0, 0, 1, 1, 1}, {10, 0, 1, 10, 1}, {3, 2, 1, 3, 3}};
    for (const auto& c : cases) {
        Dialog_MoveTo move(c.count, c.current);
        EXPECT_EQ(move.spinBox()->minimum(), c.min) << c.count;
        EXPECT_EQ(move.spinBox()->maximum(), c.max) << c.count;
        EXPECT_EQ(move.spinBox()->value(), c.value) << c.count;
        // The page-number dialog is opened only for a list with pages.
        if (c.count == 0) continue;
        Dialog_OpenImageIndex open(c.count, c.current);
        EXPECT_EQ(open.spinBox()->maximum(), c.max) << c.count;
        EXPECT_EQ(open.spinBox()->value(), c.value) << c.count;
    }
    Dialog_MoveTo move(5, 2);
    move.spinBox()->setValue(1);
    // The result is zero-based again: 1 in the box gives index 0, and 7 below gives 6.
    EXPECT_EQ(move.getIndex(), 0);
    Dialog_OpenImageIndex open(10, 0);
    open.spinBox()->setValue(7);
    EXPECT_EQ(open.getIndex(), 6);
}

TEST(InsertIndexDialog, WithoutAStoredTypeChecksAfterLastPageAndOkWritesThree) {
    // Declared before the dialog so that it is installed when the dialog looks up the stored type,
    // and is destroyed after it.
    CountingConfig config;
    Dialog_InsertIndex dialog;
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbtn_last")->isChecked());
    EXPECT_EQ(dialog.getInsertType(), 3);
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(config.stored(), 3);
}

TEST(InsertIndexDialog, AClickChoosesTheTypeAndCancelWritesNothing) {
    CountingConfig config;
    // The qualified call goes past the counting override, so preparing the setting leaves the
    // count of saves at 0.
    config.PageConfig::saveInt("insertScan", "insertType", 1);
    {
        // The inner block ends this dialog before the setting is changed for the second one.
        Dialog_InsertIndex dialog;
        EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbtn_beforeCurr")->isChecked());
        dialog.findChild<QRadioButton*>("rbtn_first")->click();
        EXPECT_EQ(dialog.getInsertType(), 0);
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    }
    // The click on the first button changed only what the dialog returns; after Cancel the 1
    // prepared above is still stored.
    EXPECT_EQ(config.saves, 0);
    EXPECT_EQ(config.stored(), 1);
    // A stored value outside 0..2 shows as after the last page and is written back unchanged.
    config.PageConfig::saveInt("insertScan", "insertType", 9);
    Dialog_InsertIndex dialog;
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbtn_last")->isChecked());
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    // The single write comes from OK. That 9 is still stored shows that the checked button's own
    // type, 3, did not replace it.
    EXPECT_EQ(config.saves, 1);
    EXPECT_EQ(config.stored(), 9);
}

TEST(InsertIndexDialog, TheTypeGivesTheInsertPosition) {
    const struct {
        // Types 0, 1 and 2 give the front, the current index and the index after it, so current 2
        // yields 0, 2 and 3. The result is -1 for an empty list with type 0, for type 1 without a
        // current page and for types past 2. Type 2 without a current page gives 0, as -1 + 1.
        int type, count, current, position;
    } cases[] = {{0, 5, 2, 0}, {0, 0, -1, -1}, {1, 5, 2, 2},  {1, 5, -1, -1},
                 {2, 5, 2, 3}, {2, 5, -1, 0},  {3, 5, 2, -1}, {7, 5, 2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Dialog_InsertIndex::insertPosition(c.type, c.count, c.current), c.position)
            << c.type;
}

TEST(InputDialog, RefusesSpacesA21stCharacterAndAnEmptyOk) {
    NotingInput dialog;
    QLineEdit* edit = dialog.lineEdit();
    // The keys arrive one at a time, so the space alone is refused and the c after it is still
    // taken.
    QTest::keyClicks(edit, "ab c");
    EXPECT_EQ(dialog.getText(), "abc");
    edit->clear();
    QTest::keyClicks(edit, QString(21, QLatin1Char('x')));
    EXPECT_EQ(dialog.getText().size(), 20);
    edit->clear();
    dialog.findChild<QPushButton*>("pushButton")->click();
    EXPECT_EQ(dialog.notes, 1);
    // The dialog has not been accepted: its result is still 0, the value of QDialog::Rejected.
    EXPECT_EQ(dialog.result(), 0);
    dialog.setText("scheme1");
    // Setting the text also selects all of it, so typing replaces the suggested name.
    EXPECT_EQ(edit->selectedText(), "scheme1");
    dialog.findChild<QPushButton*>("pushButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getText(), "scheme1");
}

TEST(ImageInfoDialog, FitsTheValuesToTheKeys) {
    // The keys decide the number of rows. The second file key has no value and shows None, while
    // the third image value, 30, has no key and is dropped.
    Dialog_ImageInfo dialog({"File name", "File path"}, {"a"}, {"Width", "Height"},
                            {"10", "20", "30"});
    QTreeWidget* tree = dialog.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "File");
    EXPECT_EQ(rows(tree->topLevelItem(0)), (QStringList{"File name=a", "File path=None"}));
    EXPECT_EQ(rows(tree->topLevelItem(1)), (QStringList{"Width=10", "Height=20"}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // Without keys the lone value is dropped too, but both groups stay in the tree.
    Dialog_ImageInfo empty({}, {"x"}, {}, {});
    EXPECT_EQ(empty.tree()->topLevelItemCount(), 2);
    EXPECT_EQ(empty.tree()->topLevelItem(0)->childCount(), 0);
}

TEST(SizeText, DividesWhileAbove1024AndStopsAtGigabytes) {
    // The division needs a value strictly above 1024, so 1024 stays in bytes and 1025 becomes 1.00
    // KB. 1234567 is divided twice: about 1205.6, then 1.18 MB. 2048 GB is not divided further
    // because gigabytes are the last unit.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 B (0)"},
        {1024, "1024.00 B (1,024)"},
        {1025, "1.00 KB (1,025)"},
        {1234567, "1.18 MB (1,234,567)"},
        {1536ull * 1024 * 1024, "1.50 GB (1,610,612,736)"},
        {2048ull * 1024 * 1024 * 1024, "2048.00 GB (2,199,023,255,552)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qarn::app::fileSizeInfoText(c.bytes).toStdString(), c.text) << c.bytes;
}

TEST(WaitingOcrDialog, ItsAnimationIsThere) {
    Dialog_WaitingOcr dialog;
    QMovie* movie = dialog.findChild<QLabel*>("label_gif")->movie();
    // Stops here on null, since the checks below use the pointer.
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isValid());
    // More than one frame is needed for the picture to move; a still image would pass the validity
    // check alone.
    EXPECT_GT(movie->frameCount(), 1);
}
