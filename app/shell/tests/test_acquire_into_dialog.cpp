// The scan-into-folder scheme dialog on config.ini: the defaults a user first sees, found,
// rename, delete and delete-all, refused names (duplicates, the program's own sections, the list's
// and the file's syntax), "Ok and Scan" and the record it hands the scan.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTranslator>

#include "app_config.h"
#include "aquire_into.h"
#include "shell_paths.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Gives each test empty settings and answers the dialog's two ways of asking: scheme names come
// from the typed queue, message boxes go to prompts_, which picks the first button. Tests write
// config.ini through the saveCfgValue functions before they build the dialog, then compare
// widgets, stored keys and the returned record.
class AcquireIntoDialog : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        replaceSchemeNameAsker([this](QWidget*, const QString& title, QString& name) {
            titles << title;
            // An empty queue answers false, as a user who cancels the name question; otherwise one
            // entry is used up per question, so a test queues as many names as it clicks.
            if (typed.isEmpty()) return false;
            name = typed.takeFirst();
            return true;
        });
    }
    // The asker holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { replaceSchemeNameAsker({}); }

    template <typename T>
    static T* w(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(name);
        // Reports the object name that was not found, which a bare null pointer in the caller
        // would not tell.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QStringList entries(QWidget& dialog) {
        QStringList out;
        // Object names are the link between these tests and the dialog's form: renaming a widget
        // there means changing the string here.
        auto* box = w<QComboBox>(dialog, "comboBox_cfgScheme");
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    static void click(QWidget& dialog, const char* name) { w<QPushButton>(dialog, name)->click(); }
    static QString list() { return getCfgValueString("aquire", "cfgNameList", "<none>"); }
    static QString current() { return getCfgValueString("aquire", "currentKeyName", "<none>"); }

    // A user scheme "A" stored with a folder of its own.
    void storeScheme(const char* name, const char* prefix) {
        // Writes the section alone. To have the dialog offer the scheme, a test must also put the
        // name into cfgNameList, and into currentKeyName to have it selected.
        saveCfgValueString(name, "aquireIntoPath", "/scans/" + QString(name) + "/");
        saveCfgValueString(name, "namePrefix", prefix);
        // Differs from the default of 1, so a test can tell a value read from the section from one
        // filled in.
        saveCfgValueInt(name, "startIndex", 7);
    }

    QStringList typed;
    QStringList titles;
    ScriptedPrompts prompts_;
};

TEST_F(AcquireIntoDialog, WithoutASectionTheDefaultsShow) {
    // With -1 the start index comes from the settings or the default, here 1; the test that passes
    // 12 shows a given index taking over.
    Dialog_AquireInto dialog(-1);
    EXPECT_EQ(dialog.windowTitle(), "Batch scanning");
    EXPECT_EQ(entries(dialog), QStringList({"default scheme"}));
    EXPECT_EQ(w<QLineEdit>(dialog, "lineEdit_fileName")->text(), "QARNScan");
    EXPECT_EQ(w<QSpinBox>(dialog, "spin_index")->value(), 1);
    EXPECT_EQ(w<QComboBox>(dialog, "cbox_digit")->currentText(), "3");
    EXPECT_EQ(w<QComboBox>(dialog, "cbox_format")->currentText(), "JPG - JPEG / JFIF(*.jpg)");
    EXPECT_EQ(w<QComboBox>(dialog, "cbox_evenOdd")->currentIndex(), 0);
    // The example joins prefix and index, padded with zeros to the digit count: "QARNScan", 1 and
    // 3 digits give QARNScan001.
    EXPECT_EQ(w<QLabel>(dialog, "lab_digitExp")->text(), "e.g. 'QARNScan001'");
    EXPECT_FALSE(w<QCheckBox>(dialog, "cbtn_multiFile")->isChecked());
    EXPECT_FALSE(w<QCheckBox>(dialog, "cbtn_multiFile")->isEnabled());
    EXPECT_FALSE(w<QPushButton>(dialog, "pbtn_delete")->isEnabled());
    EXPECT_FALSE(w<QPushButton>(dialog, "pushButton_save")->isEnabled());
    // The folder contains this test's temporary path, so its start and end are checked instead of
    // a fixed text.
    const QString folder = w<QLineEdit>(dialog, "lineEdit_directory")->text();
    EXPECT_TRUE(folder.startsWith(QString::fromUtf8(qgetenv("XDG_DOCUMENTS_DIR"))))
        << folder.toStdString();
    EXPECT_TRUE(folder.endsWith("/AquireInto/")) << folder.toStdString();
    EXPECT_TRUE(w<QPushButton>(dialog, "pushButton_okAndScan")->isEnabled());

    // Read without any click: the record reflects the fields as they stand, and the format in it
    // is the bare suffix, not the list entry.
    const AcquireIntoParam p = dialog.getAcquireIntoParam();
    EXPECT_EQ(p.namePrefix, "QARNScan");
    EXPECT_EQ(p.digit, 3);
    EXPECT_EQ(p.format, "jpg");
    EXPECT_FALSE(p.isOcr);
    EXPECT_EQ(p.jpegQuality, 80);
    EXPECT_EQ(p.tiffCompBW, 1);
    EXPECT_EQ(p.jp2Ratio, 10);
    EXPECT_FALSE(p.multiCustom);
    // Building it wrote nothing.
    EXPECT_EQ(list(), "<none>");
}

TEST_F(AcquireIntoDialog, FieldRulesFollowTheFormatAndMultiPageChoice) {
    Dialog_AquireInto dialog(-1);
    auto* format = w<QComboBox>(dialog, "cbox_format");
    auto* multi = w<QCheckBox>(dialog, "cbtn_multiFile");
    auto* custom = w<QRadioButton>(dialog, "radio_multiCustom");
    auto* pages = w<QSpinBox>(dialog, "spinBox_multiPages");
    // For each entry: whether the multi-page box is enabled, whether the option button is, the
    // suffix in the record, and the OCR flag. The two OCR entries show that the suffix alone does
    // not tell the kind: "pdf" appears with and without OCR.
    const struct {
        const char* entry;
        bool multi;
        bool option;
        const char* suffix;
        bool ocr;
    } cases[] = {
        {"JPG - JPEG / JFIF(*.jpg)", false, true, "jpg", false},
        {"PNG - Portable Network Graphics(*.png)", false, false, "png", false},
        {"TIF - TIFF Revision 6(*.tif)", true, true, "tif", false},
        {"PDF - Portable Document Format(*.pdf)", true, true, "pdf", false},
        {"GIF - Graphics Interchange Format(*.gif)", true, false, "gif", false},
        {"RAS - Sun Raster files(*.ras)", false, false, "ras", false},
        {"OCR->PDF - Portable Document Format(*.pdf)", true, false, "pdf", true},
        {"OCR->OFD - Open Fixed-layout Document(*.ofd)", true, false, "ofd", true},
    };
    // The table above samples eight of these; a format added to the dialog changes this count.
    EXPECT_EQ(format->count(), 15);
    for (const auto& c : cases) {
        format->setCurrentText(c.entry);
        // setCurrentText ignores a text the list does not have, and the checks below would then
        // run against the entry before.
        ASSERT_EQ(format->currentText(), c.entry);
        EXPECT_EQ(multi->isEnabled(), c.multi) << c.entry;
        EXPECT_EQ(w<QPushButton>(dialog, "btn_option")->isEnabled(), c.option) << c.entry;
        EXPECT_EQ(dialog.getAcquireIntoParam().format, c.suffix) << c.entry;
        EXPECT_EQ(dialog.getAcquireIntoParam().isOcr, c.ocr) << c.entry;
    }
    // The controls depend on one another in a chain: the format allows the multi-page box, the box
    // allows the custom choice, and that choice allows the page count. Setting them in another
    // order would meet disabled widgets.
    format->setCurrentText("TIF - TIFF Revision 6(*.tif)");
    multi->setChecked(true);
    EXPECT_TRUE(custom->isEnabled());
    EXPECT_FALSE(pages->isEnabled());
    custom->setChecked(true);
    EXPECT_TRUE(pages->isEnabled());
    pages->setValue(3);
    AcquireIntoParam p = dialog.getAcquireIntoParam();
    EXPECT_TRUE(p.multiFile);
    EXPECT_TRUE(p.multiCustom);
    EXPECT_EQ(p.multiPages, 3);
    // A single-page format clears the box.
    format->setCurrentText("BMP - Windows Bitmap(*.bmp)");
    // The box is cleared and not just disabled, so the record cannot ask for several pages in a
    // format that holds one.
    EXPECT_FALSE(multi->isChecked());
    EXPECT_FALSE(pages->isEnabled());

    // Index 4 stands for five digits, so 12 is shown as 00012 after the prefix.
    w<QComboBox>(dialog, "cbox_digit")->setCurrentIndex(4);
    w<QSpinBox>(dialog, "spin_index")->setValue(12);
    w<QLineEdit>(dialog, "lineEdit_fileName")->setText("Doc");
    EXPECT_EQ(w<QLabel>(dialog, "lab_digitExp")->text(), "e.g. 'Doc00012'");
    EXPECT_FALSE(w<QLineEdit>(dialog, "lineEdit_fileName")->validator() == nullptr);
}

// "Ok and Scan" on a folder the scan cannot use says what is wrong and keeps the dialog open; a
// folder typed with spaces around it or from "~" is handed on as meant.
TEST_F(AcquireIntoDialog, OkAndScanSaysWhatIsWrongWithTheFolder) {
    const struct {
        const char* typed;
        const char* problem;  // nullptr: accepted
    } cases[] = {
        {"", "No folder is set for batch scanning: choose or type one."},
        {"  ", "No folder is set for batch scanning: choose or type one."},
        {"scans",
         "The batch scanning folder \"scans\" is not a full path: type a full folder "
         "path, starting with \"/\"."},
        {"./scans/",
         "The batch scanning folder \"./scans/\" is not a full path: type a full "
         "folder path, starting with \"/\"."},
        {" /tmp/out ", nullptr},
        {"~/scans", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new dialog for each case, since the result of an accepted one would carry over into
        // the next.
        Dialog_AquireInto dialog(-1);
        w<QLineEdit>(dialog, "lineEdit_directory")->setText(c.typed);
        // The button stays enabled even for an empty folder: the check is made on the click, where
        // the user can be told the reason.
        EXPECT_TRUE(w<QPushButton>(dialog, "pushButton_okAndScan")->isEnabled());
        // prompts_ lives for the whole test, so the boxes of the case before have to be dropped
        // for the count of one to mean this case.
        prompts_.seen.clear();
        click(dialog, "pushButton_okAndScan");
        if (c.problem) {
            ASSERT_EQ(prompts_.seen.size(), 1u);
            EXPECT_EQ(prompts_.seen[0].text.toStdString(), c.problem);
            // The dialog's result is compared with Accepted rather than with Rejected, because it
            // has not been closed at all.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(prompts_.seen.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
    // The tilde stands for the home folder only when it is alone or followed by a slash;
    // "~other/scans" comes back unchanged. Spaces around the path are cut off.
    EXPECT_EQ(typedFolder("~/scans"), QDir::homePath() + "/scans");
    EXPECT_EQ(typedFolder(" /tmp/out "), "/tmp/out");
    EXPECT_EQ(typedFolder("~"), QDir::homePath());
    EXPECT_EQ(typedFolder("~other/scans"), "~other/scans");
}

TEST_F(AcquireIntoDialog, FoundRenameDeleteAndDeleteAll) {
    Dialog_AquireInto dialog(-1);
    // Counts how often the dialog tells its owner to reload the schemes: two after founding A and
    // B, then one each for rename, delete and delete-all, which makes five at the end.
    QSignalSpy reloads(&dialog, &Dialog_AquireInto::reloadAcquireIntoCfg);
    // Typed before the scheme is founded: the new section takes the values on screen, so A, and
    // later B, store "Invoice".
    w<QLineEdit>(dialog, "lineEdit_fileName")->setText("Invoice");
    typed = QStringList{QString("A")};
    click(dialog, "pbtn_foundScheme");
    EXPECT_EQ(titles.value(0), "Found scheme");
    EXPECT_EQ(entries(dialog), QStringList({"default scheme", "A"}));
    EXPECT_EQ(w<QComboBox>(dialog, "comboBox_cfgScheme")->currentText(), "A");
    EXPECT_EQ(list(), "A");
    EXPECT_EQ(getCfgValueString("A", "namePrefix", ""), "Invoice");
    EXPECT_TRUE(w<QPushButton>(dialog, "pbtn_delete")->isEnabled());
    typed = QStringList{QString("B")};
    click(dialog, "pbtn_foundScheme");
    EXPECT_EQ(list(), "A,B");
    EXPECT_EQ(reloads.count(), 2);

    // Rename B to C: its section moves, the list keeps its order.
    typed = QStringList{QString("C")};
    // Acts on the selected scheme, which is B because founding a scheme also selects it.
    click(dialog, "pbtn_changeName");
    EXPECT_EQ(entries(dialog), QStringList({"default scheme", "A", "C"}));
    EXPECT_EQ(list(), "A,C");
    EXPECT_EQ(getCfgValueString("C", "namePrefix", ""), "Invoice");
    // A rename must leave no old section behind; the fallback "<gone>" can only come back when the
    // key no longer exists.
    EXPECT_EQ(getCfgValueString("B", "namePrefix", "<gone>"), "<gone>");

    // Delete C: the default entry is selected and becomes the current scheme.
    click(dialog, "pbtn_delete");
    EXPECT_EQ(entries(dialog), QStringList({"default scheme", "A"}));
    EXPECT_EQ(list(), "A");
    EXPECT_EQ(current(), "default scheme");
    EXPECT_EQ(getCfgValueString("C", "namePrefix", "<gone>"), "<gone>");
    // The default scheme cannot be deleted, so the button goes off once the selection falls back
    // to it.
    EXPECT_FALSE(w<QPushButton>(dialog, "pbtn_delete")->isEnabled());

    // Delete all keeps the default scheme's own values.
    saveCfgValueString("default scheme", "namePrefix", "Kept");
    click(dialog, "pbtn_deleteAll");
    EXPECT_EQ(entries(dialog), QStringList({"default scheme"}));
    EXPECT_EQ(list(), "");
    EXPECT_EQ(getCfgValueString("A", "namePrefix", "<gone>"), "<gone>");
    EXPECT_EQ(getCfgValueString("default scheme", "namePrefix", ""), "Kept");
    // The field held other text before, so "Kept" proves that the form was filled again from the
    // default section.
    EXPECT_EQ(w<QLineEdit>(dialog, "lineEdit_fileName")->text(), "Kept");
    EXPECT_EQ(reloads.count(), 5);
}

TEST_F(AcquireIntoDialog, DuplicateReservedAndMalformedNamesAreRefused) {
    // Sections of the program itself are given known values here, to show at the end that no
    // refused name wrote into them.
    saveCfgValueString("login", "password", "secret-record");
    saveCfgValueString("save", "cachePath", "/cache/");
    storeScheme("A", "Alpha");
    saveCfgValueString("aquire", "cfgNameList", "A");
    saveCfgValueString("aquire", "currentKeyName", "A");
    Dialog_AquireInto dialog(-1);
    // Three kinds of refusal: names already in the list, sections the program uses, in any letter
    // case, and characters with a meaning in the file. A comma would split the name list, while
    // brackets and the equals sign belong to the section and key syntax.
    for (const char* name : {"A", "default scheme", "login", "LOGIN", "Save", "saveParam", "aquire",
                             "a,b", "x[y", "x]y", "k=v"}) {
        prompts_.seen.clear();
        typed = QStringList{QString(name)};
        click(dialog, "pbtn_foundScheme");
        EXPECT_EQ(prompts_.seen.size(), 1u) << name;
        // The entries are compared after each name, so a refused one that slipped into the list is
        // reported with its own name.
        EXPECT_EQ(entries(dialog), QStringList({"default scheme", "A"})) << name;
        // A name already in the list gets a message of its own; the other refusals must not claim
        // that the scheme exists.
        const bool duplicate = QString(name) == "A" || QString(name) == "default scheme";
        EXPECT_EQ(prompts_.saw("The configuration scheme already exists"), duplicate) << name;
    }
    // Renaming to its own name or a reserved one is refused too.
    for (const char* name : {"A", "Login", "mqtt"}) {
        // The same rules hold for the rename button, and A is the selected scheme here, so its own
        // name counts as taken.
        prompts_.seen.clear();
        typed = QStringList{QString(name)};
        click(dialog, "pbtn_changeName");
        // Exactly one box: the refusal is told once and the question is not asked again.
        EXPECT_EQ(prompts_.seen.size(), 1u) << name;
    }
    EXPECT_EQ(list(), "A");
    EXPECT_EQ(getCfgValueString("login", "password", ""), "secret-record");
    EXPECT_EQ(getCfgValueString("save", "cachePath", ""), "/cache/");
    EXPECT_EQ(getCfgValueString("A", "namePrefix", ""), "Alpha");
}

TEST_F(AcquireIntoDialog, DeletingNeverRemovesTheProgramsOwnSections) {
    // A list edited by hand that names the program's own sections.
    saveCfgValueString("login", "password", "secret-record");
    saveCfgValueString("global", "language", "english");
    saveCfgValueString("default scheme", "namePrefix", "Kept");
    storeScheme("A", "Alpha");
    // Besides A, the list names sections that are not the user's. "Global" is written with a
    // capital on purpose, as the stored section is "global" and the protection has to ignore
    // letter case.
    saveCfgValueString("aquire", "cfgNameList", "A,login,Global,default scheme");
    saveCfgValueString("aquire", "currentKeyName", "login");
    {
        // The block ends the dialog before the final checks, so anything it might write while
        // closing is covered too.
        Dialog_AquireInto dialog(-1);
        w<QComboBox>(dialog, "comboBox_cfgScheme")->setCurrentText("login");
        click(dialog, "pbtn_delete");
        // Checked between the two clicks, so a loss can be laid to the single delete or to
        // delete-all.
        EXPECT_EQ(getCfgValueString("login", "password", ""), "secret-record");
        click(dialog, "pbtn_deleteAll");
    }
    EXPECT_EQ(getCfgValueString("login", "password", ""), "secret-record");
    EXPECT_EQ(getCfgValueString("global", "language", ""), "english");
    EXPECT_EQ(getCfgValueString("default scheme", "namePrefix", ""), "Kept");
    // A is the one true user scheme in the list, and its section does go: the protection must not
    // turn delete-all into doing nothing.
    EXPECT_EQ(getCfgValueString("A", "namePrefix", "<gone>"), "<gone>");
    EXPECT_EQ(list(), "");
}

TEST_F(AcquireIntoDialog, OkAndScanOnAnEditedUserSchemeLeavesItsSection) {
    // Edits made on a user scheme go into the record for this scan, while the stored section keeps
    // its values. The default entry behaves differently, as the next test shows.
    storeScheme("A", "Alpha");
    saveCfgValueString("aquire", "cfgNameList", "A");
    saveCfgValueString("aquire", "currentKeyName", "A");
    Dialog_AquireInto dialog(-1);
    EXPECT_EQ(w<QLineEdit>(dialog, "lineEdit_fileName")->text(), "Alpha");
    EXPECT_EQ(w<QSpinBox>(dialog, "spin_index")->value(), 7);
    w<QLineEdit>(dialog, "lineEdit_fileName")->setText("Edited");
    click(dialog, "pushButton_okAndScan");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getAcquireIntoParam().namePrefix, "Edited");
    // The folder was not edited, so it still comes from the section written by storeScheme.
    EXPECT_EQ(dialog.getAcquireIntoParam().aquireIntoPath, "/scans/A/");
    // Still the stored prefix, although the record above already says "Edited".
    EXPECT_EQ(getCfgValueString("A", "namePrefix", ""), "Alpha");
    EXPECT_EQ(current(), "A");
}

TEST_F(AcquireIntoDialog, OkAndScanOnTheDefaultEntryStoresItsFields) {
    saveCfgValueString("aquire", "currentKeyName", "default scheme");
    // An index of 12 is shown and also written to the default section at once, before any click.
    Dialog_AquireInto dialog(12);
    EXPECT_EQ(w<QSpinBox>(dialog, "spin_index")->value(), 12);
    EXPECT_EQ(getCfgValueInt("default scheme", "startIndex", 0), 12);
    w<QLineEdit>(dialog, "lineEdit_fileName")->setText("Mine");
    click(dialog, "pushButton_okAndScan");
    EXPECT_EQ(getCfgValueString("default scheme", "namePrefix", ""), "Mine");
    EXPECT_EQ(current(), "default scheme");
    // The default scheme has no place in the name list, so storing its fields leaves the list
    // unwritten.
    EXPECT_EQ(list(), "<none>");
}

TEST_F(AcquireIntoDialog, AListWithAnEmptyPartShowsOnlyTheDefault) {
    storeScheme("A", "Alpha");
    // The empty part before the comma discards the whole list, so A is not offered even though its
    // section exists.
    saveCfgValueString("aquire", "cfgNameList", ",A");
    Dialog_AquireInto dialog(-1);
    EXPECT_EQ(entries(dialog), QStringList({"default scheme"}));
}

TEST_F(AcquireIntoDialog, ASetCurrentSchemeGetsASectionAndBecomesCurrent) {
    // B is listed but has no section, which is the case under test; A has both.
    saveCfgValueString("aquire", "cfgNameList", "A,B");
    storeScheme("A", "Alpha");
    Dialog_AquireInto dialog(-1);
    dialog.setCurrentAcquireIntoCfg("B");
    EXPECT_EQ(current(), "B");
    // Selecting B creates its section with the default values, so later reads find a complete
    // scheme.
    EXPECT_EQ(getCfgValueString("B", "namePrefix", ""), "QARNScan");
    // A name that is not in the list is ignored, and B stays current.
    dialog.setCurrentAcquireIntoCfg("nobody");
    EXPECT_EQ(current(), "B");
    dialog.setCurrentAcquireIntoCfg("A");
    // Changing the scheme fills the form from its section, and the record follows with prefix
    // "Alpha" and index 7.
    EXPECT_EQ(dialog.getAcquireIntoParam().namePrefix, "Alpha");
    EXPECT_EQ(dialog.getAcquireIntoParam().startIndex, 7);
}

TEST_F(AcquireIntoDialog, ASchemeRecordCarriesTheWriteSettings) {
    // These keys lie in "saveParam", apart from the schemes' own sections; the record combines
    // both. They are stored before the dialog is built.
    saveCfgValueInt("saveParam", "jpegQuality", 55);
    saveCfgValueInt("saveParam", "tiffCompClr", 2);
    Dialog_AquireInto dialog(-1);
    const AcquireIntoParam p = dialog.getAcquireIntoParam();
    EXPECT_EQ(p.jpegQuality, 55);
    EXPECT_EQ(p.tiffCompClr, 2);
    // Not stored by this test, so the default of 80 applies next to the two values that were.
    EXPECT_EQ(p.tiffQuality, 80);
}

TEST_F(AcquireIntoDialog, SchemeNamesAreCheckedAsTabled) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"Invoices", true}, {"Rechnungen 2026", true}, {"", false},    {"twain", false},
                 {"TWAIN", false},   {"autoCrop", false},       {"a,b", false}, {"[x", false},
                 {"x=y", false}};
    // schemeNameProblem returns the text to show, and an empty text means the name is accepted. A
    // space inside a name is allowed, an empty name is not.
    for (const auto& c : cases) EXPECT_EQ(schemeNameProblem(c.name).isEmpty(), c.ok) << c.name;
}

}  // namespace

// The fixture is usable here although its unnamed namespace is closed, because its names stay
// visible to the end of this source file.
TEST_F(AcquireIntoDialog, AStoredFormatNamesItsEntryOrIsReported) {
    const struct {
        const char* stored;
        const char* entry;  // null: no entry, the problem is reported
    } cases[] = {
        {"OCR->OFD - Open Fixed-layout Document(*.ofd)",
         "OCR->OFD - Open Fixed-layout Document(*.ofd)"},
        // Letter case and white space aside, the text names one entry.
        {"ocr->pdf - portable document format (*.pdf)",
         "OCR->PDF - Portable Document Format(*.pdf)"},
        {"  TIF-TIFF Revision 6(*.TIF)", "TIF - TIFF Revision 6(*.tif)"},
        {"", "JPG - JPEG / JFIF(*.jpg)"},  // never stored: the first entry, nothing to report
        {"OCR->PDF", nullptr},
        {"OCR->RTF - Rich Text Format(*.rtf)", nullptr},
        {"PNG", nullptr},
    };
    storeScheme("A", "Alpha");
    saveCfgValueString("aquire", "cfgNameList", "A");
    saveCfgValueString("aquire", "currentKeyName", "A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Rewritten before each dialog, which reads the stored format while it is being built.
        saveCfgValueString("A", "format", c.stored);
        Dialog_AquireInto dialog(-1);
        auto* format = w<QComboBox>(dialog, "cbox_format");
        // A null entry marks the texts that match nothing. "PNG" is among them: the whole entry
        // has to match, not just its first word.
        if (c.entry) {
            EXPECT_EQ(format->currentText(), c.entry);
            EXPECT_EQ(dialog.formatProblem(), "");
        } else {
            // The list still needs a selection, so the first entry is shown, and formatProblem
            // carries the scheme's name and the stored text for the message.
            EXPECT_EQ(format->currentIndex(), 0);
            EXPECT_EQ(dialog.formatProblem(),
                      QString("The scheme \"A\" stores the format \"%1\", which is not one of "
                              "the formats offered; choose one from the list.")
                          .arg(c.stored));
        }
    }
    // Building the dialog must stay silent: the problem is kept for a caller to fetch, so code
    // that creates the dialog without showing it raises no box.
    EXPECT_TRUE(prompts_.seen.empty()) << "an unseen dialog shows nothing itself";
}

TEST_F(AcquireIntoDialog, TheDefaultSchemeIsStoredUnderOneNameInEveryLanguage) {
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(":translation/Scanner_zh_CN.qm"));
    // Installed before the dialog is built, since that is when its texts are translated; the
    // translator must outlive the installation.
    QCoreApplication::installTranslator(&chinese);
    {
        Dialog_AquireInto dialog(-1);
        EXPECT_EQ(entries(dialog), QStringList({"默认方案"}));
        w<QLineEdit>(dialog, "lineEdit_fileName")->setText("Chinese");
        // Stores the default scheme while its entry is shown under the translated name.
        click(dialog, "pushButton_okAndScan");
    }
    QCoreApplication::removeTranslator(&chinese);
    // The key in the file is the untranslated name. Had the shown text been used, a change of
    // language would lose the scheme.
    EXPECT_EQ(current(), "default scheme");
    EXPECT_EQ(getCfgValueString("default scheme", "namePrefix", ""), "Chinese");
    // Built after the translator is removed, this dialog finds the prefix that was typed under the
    // Chinese entry.
    Dialog_AquireInto english(-1);
    EXPECT_EQ(entries(english), QStringList({"default scheme"}));
    EXPECT_EQ(w<QLineEdit>(english, "lineEdit_fileName")->text(), "Chinese");
}

TEST_F(AcquireIntoDialog, ADefaultSchemeStoredUnderAnOldLanguageNameIsKept) {
    for (const char* old : {"默认方案", "預設方案", "Default scheme", "Cấu hình mặc định"}) {
        SCOPED_TRACE(old);
        // Each round starts from empty settings; otherwise the default section taken over in the
        // round before would already exist.
        useFreshFolders();
        storeScheme(old, "Old");
        // The old name is current but not in cfgNameList, and that is what marks it as the default
        // scheme under a translated name.
        saveCfgValueString("aquire", "currentKeyName", old);
        Dialog_AquireInto dialog(-1);
        EXPECT_EQ(w<QLineEdit>(dialog, "lineEdit_fileName")->text(), "Old");
        // The path as well as the prefix comes through, so the section's values are taken over
        // together and not replaced by defaults.
        EXPECT_EQ(dialog.getAcquireIntoParam().aquireIntoPath, QString("/scans/") + old + "/");
        EXPECT_EQ(current(), "default scheme");
        EXPECT_EQ(getCfgValueString("default scheme", "namePrefix", ""), "Old");
    }
    // A user's own scheme of such a name stays the user's.
    useFreshFolders();
    storeScheme("Default scheme", "Users");
    // Being in the list makes the difference: the same name now belongs to a user's scheme and
    // must not be taken over.
    saveCfgValueString("aquire", "cfgNameList", "Default scheme");
    saveCfgValueString("aquire", "currentKeyName", "Default scheme");
    Dialog_AquireInto dialog(-1);
    // The two names differ only in the first letter's case and stand side by side, so entries are
    // told apart by exact spelling.
    EXPECT_EQ(entries(dialog), QStringList({"default scheme", "Default scheme"}));
    EXPECT_EQ(w<QComboBox>(dialog, "comboBox_cfgScheme")->currentIndex(), 1);
    EXPECT_EQ(getCfgValueString("Default scheme", "namePrefix", ""), "Users");
    // The current key also stays as the user stored it, with no change to the default scheme's
    // name.
    EXPECT_EQ(current(), "Default scheme");
}
