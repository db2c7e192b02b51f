// The export dialog by its object names: the page-range text, the format table and what it
// enables, the extension completion, and a confirmation that plans the files it will write.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "export/dialog_export.h"
#include "export/export_formats.h"
#include "saveas/my_file_dialog.h"
#include "settings/page_config.h"
#include "support/page_files.h"
#include "support/recorded_prompts.h"

using namespace pages_test;

// Checks the page-range text on its own first, then the whole export dialog through its widgets.
// The fixture installs a private configuration and lists six pages that exist on disk; make()
// builds a dialog over them, pointed at the temporary folder. A test stores settings before
// calling make(), then types a name, picks a format and presses the accept button, and finally
// reads the dialog's getters, the stored settings and the recorded prompts. RecordedPrompts stands
// in for the message boxes and supplies the answers.
TEST(PageRange, NumbersAndRangesGiveSortedUniqueIndexes) {
    // These pages are the fallback for invalid texts; none of the valid texts below may let them
    // through.
    const std::vector<int> chosen = {4, 1, 1};
    // Typed numbers count from 1 and indexes from 0. In "6,1-2,2" the pages 6, 1, 2 and 2 become
    // 5, 0, 1 and 1, which sorted and without the repeat gives 0, 1, 5.
    const struct {
        const char* text;
        std::vector<int> indexes;
    } cases[] = {
        {"1,3,6", {0, 2, 5}},
        {"3-6", {2, 3, 4, 5}},
        {"6,1-2,2", {0, 1, 5}},
        {"2-2", {1}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(isValidPageRange(c.text, 6)) << c.text;
        EXPECT_EQ(pageRangeIndexes(c.text, 6, chosen), c.indexes) << c.text;
    }
}

TEST(PageRange, InvalidTextsFallBackToTheChosenPages) {
    const std::vector<int> chosen = {4, 1, 1};
    // With six pages, 0 and 7 lie outside the range and 99999999999 does not fit a 32-bit int. One
    // bad part rejects the whole text: "1,7" does not give page 1.
    for (const char* text :
         {"", "0", "7", "4-2", "3-", "-3", "1,,2", "1--2", ",", "1,7", "99999999999"}) {
        EXPECT_FALSE(isValidPageRange(text, 6)) << text;
        // The chosen pages are already indexes, so they are not shifted by one; 4, 1, 1 is just
        // sorted and freed of its repeat.
        EXPECT_EQ(pageRangeIndexes(text, 6, chosen), (std::vector<int>{1, 4})) << text;
    }
}

namespace {

class ExportDialog : public ::testing::Test {
protected:
    void SetUp() override {
        qarn::pages::replacePageConfig(&config);
        tif = writeTiff(dir.file("three.tif"), 3, 40, 30);
        // The list order fixes the indexes used by the tests: the TIFF pages are 0 to 2, a.jpg is
        // 3, b.jpg is 4 and c.jpg is 5.
        for (int i = 0; i < 3; ++i) listed.push_back({tif, 3, i});
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
            listed.push_back({writeJpeg(dir.file(n), 30, 20), 1, 0});
    }
    void TearDown() override { qarn::pages::replacePageConfig(nullptr); }

    // The dialog takes its starting state from the configuration as it is at this call. Unless
    // told otherwise a.jpg is the chosen page.
    std::unique_ptr<Dialog_Export> make(const std::vector<int>& chosen = {3}) {
        auto dialog = std::make_unique<Dialog_Export>(6, chosen);
        dialog->setListedPages(listed);
        dialog->fileDialog()->setDirectory(dir.path());
        return dialog;
    }
    static QLineEdit* nameEdit(Dialog_Export& d) {
        return d.fileDialog()->findChild<QLineEdit*>("fileNameEdit");
    }
    // Setting text by code does not raise editingFinished, so it is emitted by hand to run the
    // extension completion as leaving the field would.
    static void type(Dialog_Export& d, const QString& name) {
        nameEdit(d)->setText(name);
        emit nameEdit(d)->editingFinished();
    }
    // The button is found by its role, so the test does not depend on its caption.
    static void pressAccept(Dialog_Export& d) {
        auto* box = d.fileDialog()->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
    }
    // The row is a position in exportFormats(), not the number kept in the configuration. The
    // handler is called directly, so the result does not depend on whether the file dialog
    // announces a filter selected by code.
    void selectFormat(Dialog_Export& d, int row) {
        const QString filter = exportFilterText(exportFormats()[size_t(row)]);
        d.fileDialog()->selectNameFilter(filter);
        d.on_filterSelected(filter);
    }

    qarn::pages::PageConfig config;
    TempDir dir;
    QString tif;
    std::vector<LumoThumbItemInfo> listed;
};

}  // namespace

TEST_F(ExportDialog, TypedRangesOfAListGiveTheirPagesAndInvalidOnesWarn) {
    // The two warning cases are still accepted on confirmation and export page 3, the chosen page.
    const struct {
        const char* text;
        std::vector<int> indexes;
        bool warns;
    } cases[] = {
        {"1,3,6", {0, 2, 5}, false},
        {"3-6", {2, 3, 4, 5}, false},
        {"6,1-2,2", {0, 1, 5}, false},
        {"4-2", {3}, true},
        {"", {3}, true},
    };
    for (const auto& c : cases) {
        RecordedPrompts prompts;
        auto d = make();
        d->findChild<QRadioButton*>("radio_nominatedPages")->click();
        d->findChild<QLineEdit*>("lineEdit_nominatePages")->setText(c.text);
        // The dialog is never shown, so isVisible() would be false for every child. isHidden()
        // tells whether the label itself was hidden.
        EXPECT_EQ(!d->findChild<QLabel*>("lab_warning")->isHidden(), c.warns) << c.text;
        type(*d, "range");
        pressAccept(*d);
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.text;
        EXPECT_EQ(d->getSavePageIndexs(), c.indexes) << c.text;
        EXPECT_EQ(d->getSaveName(), "range");
        EXPECT_EQ(d->getSavePath(), dir.path() + "/");
        // Confirming with the nominated-pages option stores 2 as the export type.
        EXPECT_EQ(config.getInt("export", "exportType", -1), 2);
    }
}

TEST_F(ExportDialog, ScanBecomesScanJpgAndAStoredSuffixOutsideTheTableSelectsJpg) {
    // One number above the table and one below it; both must end at the first format.
    for (int stored : {22, -1}) {
        config.saveInt("export", "suffix", stored);
        auto d = make();
        EXPECT_EQ(d->currentFormat(), 0);
        EXPECT_EQ(d->fileDialog()->selectedNameFilter(), "JPG - JPEG / JFIF(*.jpg)");
        EXPECT_TRUE(d->findChild<QPushButton*>("btn_option")->isEnabled());
        type(*d, "scan");
        EXPECT_EQ(nameEdit(*d)->text(), "scan.jpg");
        // The suffix is compared with its case, so .JPG does not count as .jpg and the extension
        // is added after it.
        type(*d, "scan.JPG");
        EXPECT_EQ(nameEdit(*d)->text(), "scan.JPG.jpg");
    }
}

TEST_F(ExportDialog, FormatsEnableTheMultiPageBoxAndTheOptionButton) {
    auto d = make();
    auto* multi = d->findChild<QCheckBox*>("check_saveAsMulti");
    auto* option = d->findChild<QPushButton*>("btn_option");
    selectFormat(*d, 9);  // GIF
    EXPECT_TRUE(multi->isEnabled());
    EXPECT_FALSE(option->isEnabled());
    multi->setChecked(true);
    // Moving to a format with one page per file must also clear the tick set above, not merely
    // disable the box; otherwise the hidden choice would still apply.
    selectFormat(*d, 1);  // BMP
    EXPECT_FALSE(multi->isEnabled());
    EXPECT_FALSE(multi->isChecked());
    selectFormat(*d, 12);  // OCR->TXT
    EXPECT_TRUE(d->isOcr());
    EXPECT_EQ(d->getSaveExt(), ".txt");
}

TEST_F(ExportDialog, StoredRowsKeepNamingTheirFormatsAndUnofferedOnesSelectJpg) {
    // Stored numbers are kept apart from table rows, so dropping a format does not shift the
    // meaning of the others. A number whose format is not offered falls back to JPG.
    const struct {
        int stored;
        const char* filter;
    } cases[] = {
        {15, "OCR->TXT - Text File(*.txt)"},
        {19, "TGA - Tagged Graphics(*.tga)"},
        {21, "RAS - Sun Raster filesp(*.ras)"},
        {12, "JPG - JPEG / JFIF(*.jpg)"},  // OCR->RTF, which nothing here writes
        {18, "JPG - JPEG / JFIF(*.jpg)"},  // OCR->XML
    };
    for (const auto& c : cases) {
        config.saveInt("export", "suffix", c.stored);
        auto d = make();
        EXPECT_EQ(d->fileDialog()->selectedNameFilter(), c.filter) << c.stored;
    }
    QStringList offered;
    for (const ExportFormat& f : exportFormats()) offered << f.description;
    for (const char* unwritten : {"RTF", "DOC", "XLS", "CSV", "HTML", "XML"})
        EXPECT_FALSE(offered.join('|').contains(QString("OCR->") + unwritten)) << unwritten;
    RecordedPrompts prompts;
    auto d = make();
    selectFormat(*d, 13);  // TGA
    type(*d, "stored");
    pressAccept(*d);
    // Row 13 is saved as 19, the same number that selects TGA in the cases above.
    EXPECT_EQ(config.getInt("export", "suffix", -1), 19);
}

TEST_F(ExportDialog, AStoredMultiPageChoiceDoesNotTickTheBoxOfASinglePageFormat) {
    config.saveBool("export", "saveAsMulti", true);
    config.saveInt("export", "suffix", 2);  // PNG
    auto d = make();
    // PNG suppresses the stored choice for this dialog but leaves it in the configuration, which
    // is why the TIF dialog built next still starts ticked.
    EXPECT_FALSE(d->isSaveAsMulti());
    config.saveInt("export", "suffix", 6);  // TIF
    auto t = make();
    EXPECT_TRUE(t->isSaveAsMulti());
}

TEST_F(ExportDialog, AnExistingNumberedFileGivesOneQuestionAndNoKeepsTheDialogOpen) {
    // Six pages exported as "scan" take the names scan001.png to scan006.png, so this file
    // collides with the second one.
    QFile existing(dir.file("scan002.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    config.saveInt("export", "suffix", 2);
    config.saveInt("export", "exportType", 1);  // all pages
    RecordedPrompts prompts;
    prompts.answers = {1};  // No
    auto d = make();
    type(*d, "scan");
    pressAccept(*d);
    // One prompt covers the whole export, however many files it writes.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].kind, qarn::pages::PageAsk::Question);
    EXPECT_EQ(prompts.shown[0].text, "The file already exists. Do you want to overwrite it?");
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(config.getInt("export", "suffix", -1), 2);
    // The refused confirmation must not store settings. The fallback "unset" comes back only when
    // the key was never written.
    EXPECT_EQ(config.getString("export", "saveAsMulti", "unset"), "unset");

    // The same dialog is confirmed again, and the question is asked anew; the recorder goes on
    // counting, hence two prompts in total.
    prompts.answers = {0};  // Yes
    pressAccept(*d);
    EXPECT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(ExportDialog, ExportingOntoAListedPageIsRefused) {
    RecordedPrompts prompts;
    auto d = make({4});  // b.jpg
    // The name is completed to b.jpg in the folder that holds the listed b.jpg, so the export
    // would overwrite its own source page.
    type(*d, "b");
    pressAccept(*d);
    // Only the refusal appears. The file exists too, but no overwrite question may be asked, as a
    // Yes would destroy a listed page.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "find savePath in thumbnail");
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(ExportDialog, ASelectedFolderIsEnteredNotExportedTo) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("inner"));
    RecordedPrompts prompts;
    auto d = make();
    // The text is set without type(), because the completion run there would turn the folder name
    // into a file name.
    nameEdit(*d)->setText("inner");
    pressAccept(*d);
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(QDir(d->fileDialog()->directory()).absolutePath(), dir.file("inner"));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

// The multi-page box names exactly the offered formats that can hold every page in one file.
TEST_F(ExportDialog, TheMultiPageBoxNamesTheOfferedMultiPageTypes) {
    auto d = make();
    const QString text = d->findChild<QCheckBox*>("check_saveAsMulti")->text();
    const int open = text.indexOf('('), close = text.indexOf(')');
    ASSERT_TRUE(open >= 0 && close > open) << text.toStdString();
    QStringList named;
    // Only the first three letters are compared, in lower case, so a label spelled TIFF matches
    // the suffix .tif.
    for (const QString& type : text.mid(open + 1, close - open - 1).split('/'))
        named << type.left(3).toLower();
    named.sort();
    QStringList offered;
    for (const ExportFormat& f : exportFormats()) {
        const QString suffix = QString(f.suffix).mid(1);
        // Formats that share a suffix count once, since the box names file types and not table
        // rows.
        if ((f.flags & kExportMultiPage) && !offered.contains(suffix)) offered << suffix;
    }
    // Both lists are sorted, so the order of the names in the label is free.
    offered.sort();
    EXPECT_EQ(named, offered) << text.toStdString();
}
