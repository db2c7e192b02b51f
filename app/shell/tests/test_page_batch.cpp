// The main window's batch operations on page files on disk: turns of the chosen pages, turns by
// text direction, splitting into halves and blank-page removal after the warning, and the upload
// dialogs reading config.ini. Every action is triggered as the menu does, so a disabled action
// does nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>

#include "QarnImgFmt.h"
#include "app_config.h"
#include "main_window.h"
#include "support/dialog_driver.h"
#include "support/shell_session.h"
#include "support/window_fixture.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Fills the window's list with page files, triggers a batch action and checks the list's items,
// the files on disk and the prompts shown. Sizes serve as the marks of a page: width and height
// tell which page a file holds and whether it was turned. A DialogDriver must exist before the
// trigger, because it acts while the triggered action is still running. Prompts pile up during a
// test, so loops that count them clear the record first. This text must equal the question word
// for word, as the counting and the refusing answer compare against it.
constexpr char kConfirmText[] =
    "This action cannot be undone. Please confirm whether you wish to proceed?";

// Pages of sizes 30x20, 32x24 and 34x28.
QString writeGrowingTiff(const QString& path, int pages) {
    return writeTiff(path, pages, [](int i) { return makePage(30 + 2 * i, 20 + 4 * i); });
}

// identify's answer for every page of the file, one line each.
QString pageSizes(const QString& file) { return identify("%w %h\n", file).trimmed(); }

// A missing or unreadable file gives an empty array, which lets the FTP test poll for a file that
// is not there yet.
QByteArray contentOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void clickOk(QWidget* dialog) {
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// Answers the multi-rotate choice with the page and turn buttons named, then OK.
DialogDriver chooseRotation(const char* pages, const char* turn) {
    // The names are captured by value because the driver runs this after chooseRotation has
    // returned. They are pointers, so callers have to pass strings that last, such as literals.
    return DialogDriver("Dialog_MultiRotate", [=](QWidget* dialog) {
        dialog->findChild<QRadioButton*>(pages)->click();
        dialog->findChild<QRadioButton*>(turn)->click();
        clickOk(dialog);
    });
}

// Adds a count of the warning alone to the shared fixture, since prompts.seen also holds the boxes
// shown at the end of a run.
class PageBatch : public WindowFixture {
protected:
    int confirmations() const {
        int n = 0;
        for (const PromptSeen& p : prompts.seen)
            if (p.text == kConfirmText) ++n;
        return n;
    }
};

}  // namespace

TEST_F(PageBatch, SplittingPageTwoOfAThreePageTiffPutsItsHalvesInItsPlace) {
    const struct {
        const char* action;
        const char* halves;  // identify of the first and the second half
    } cases[] = {
        {"act_splitImage", "32 12\n32 12"},    // top and bottom
        {"act_splitImage_h", "16 24\n16 24"},  // left and right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        list().removeAllItems(false);
        prompts.seen.clear();
        // Both cases write the file anew and start from an emptied list, so the second does not
        // see the halves of the first.
        const QString tiff = writeGrowingTiff(folder + "/three.tif", 3);
        ASSERT_TRUE(list().addItem(tiff));
        // The three pages are separate items; index 1 is page two, of 32x24.
        ASSERT_TRUE(list().setCurrItem(1));
        trigger(c.action);
        ASSERT_EQ(confirmations(), 1);
        const PromptSeen& asked = prompts.seen.front();
        EXPECT_EQ(asked.kind, PromptKind::Warning);
        EXPECT_EQ(asked.title, "Prompt");
        EXPECT_EQ(asked.buttons, QStringList({kButtonYes, kButtonNo}));

        const auto after = items();
        // Three pages less the split one, plus its two halves, make four.
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after[0].fileName, tiff);
        EXPECT_EQ(after[0].pageIndex, 0);
        EXPECT_EQ(after[3].fileName, tiff);
        // The page index refers to the file, not to the list: the third page keeps index 2
        // although it now stands at position 3.
        EXPECT_EQ(after[3].pageIndex, 2);
        // The halves are new files of the run's cache, in order.
        for (int i : {1, 2}) {
            EXPECT_TRUE(list().isCacheItem(after[i].fileName, 0))
                << after[i].fileName.toStdString();
            EXPECT_TRUE(after[i].fileName.contains(window->sessionId()))
                << after[i].fileName.toStdString();
        }
        // The page of 32x24 gives two halves of 32x12 when cut across and two of 16x24 when cut
        // down the middle.
        EXPECT_EQ(pageSizes(after[1].fileName) + "\n" + pageSizes(after[2].fileName), c.halves);
        // The opened file still has its three pages; the split replaces list items and does not
        // rewrite the source.
        EXPECT_EQ(pageSizes(tiff), "30 20\n32 24\n34 28");
    }
}

TEST_F(PageBatch, SplitAndBlankRemovalOfAnOpenedUserFileLeaveItOnDisk) {
    const QString own = writePage(folder + "/own.png", 41, 31);
    ASSERT_TRUE(list().addItem(own));
    // The bytes are kept, as a rewritten file could have the same size in pixels and still differ.
    const QByteArray before = contentOf(own);
    trigger("act_splitImage");
    // Of 31 rows the first half gets 31 / 2 = 15 and the second 31 - 15 = 16, so no row is lost.
    auto after = items();
    ASSERT_EQ(after.size(), 2u);
    // The second half takes what integer halving leaves.
    EXPECT_EQ(pageSizes(after[0].fileName) + "\n" + pageSizes(after[1].fileName), "41 15\n41 16");
    EXPECT_EQ(contentOf(own), before);

    list().removeAllItems(true);
    // Both pages have the same size, so their content alone decides which one counts as blank.
    const QString blank = writeWhitePage(folder + "/blank.png", 64, 64);
    const QString text = writePage(folder + "/text.png", 64, 64);
    ASSERT_TRUE(list().addItems({blank, text}));
    trigger("act_discardBlank");
    // The prompts were not cleared in between: one warning is from the split, one from the blank
    // removal.
    EXPECT_EQ(confirmations(), 2);
    after = items();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].fileName, text);
    EXPECT_TRUE(QFileInfo::exists(blank));
}

TEST_F(PageBatch, NoAtTheWarningChangesNothing) {
    const QString blank = writeWhitePage(folder + "/blank.png", 64, 64);
    const QString tiff = writeGrowingTiff(folder + "/three.tif", 3);
    ASSERT_TRUE(list().addItems({blank, tiff}));
    ASSERT_EQ(list().getItemCount(), 4);
    const QByteArray tiffBytes = contentOf(tiff);
    // Refuses the warning with button 1 and answers 0 to anything else, so an unexpected later box
    // would be accepted and show up in the count.
    prompts.answer = [](const PromptSeen& p) { return p.text == kConfirmText ? 1 : 0; };
    for (const char* action : {"act_discardBlank", "act_splitImage", "act_splitImage_h"}) {
        SCOPED_TRACE(action);
        prompts.seen.clear();
        trigger(action);
        // The warning and nothing after it: no worker ran, so no end-of-run box either.
        ASSERT_EQ(prompts.seen.size(), 1u);
        EXPECT_EQ(prompts.seen[0].text, kConfirmText);
        EXPECT_EQ(list().getItemCount(), 4);
        // Folders are listed too, so even an empty working folder left in the cache would fail the
        // check.
        EXPECT_EQ(QDir(getCachePath()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList());
    }
    EXPECT_EQ(contentOf(tiff), tiffBytes);
    EXPECT_TRUE(QFileInfo::exists(blank));
}

TEST_F(PageBatch, AllOddPagesOnFivePagesTurnsPositionsOneThreeAndFive) {
    QStringList files;
    for (int i = 1; i <= 5; ++i) files << writePage(folder + QString("/p%1.png").arg(i), 40, 30);
    ASSERT_TRUE(list().addItems({files.begin(), files.end()}));
    // rbtn_evenPage goes by the zero-based index: 0, 2 and 4 are turned, which are positions one,
    // three and five to the user.
    DialogDriver driver = chooseRotation("rbtn_evenPage", "rbtn_anticlockwise");
    trigger("act_multiRotate");
    ASSERT_TRUE(driver.acted());
    QStringList sizes;
    for (const QString& f : files) sizes << pageSizes(f);
    // A quarter turn swaps 40x30 to 30x40, while pages left alone keep 40x30.
    EXPECT_EQ(sizes, QStringList({"30 40", "40 30", "30 40", "40 30", "30 40"}));
    EXPECT_EQ(list().getItemCount(), 5);
}

TEST_F(PageBatch, ABatchTurnOfTheViewedPageReloadsTheViewer) {
    const QString viewed = writePage(folder + "/viewed.png", 40, 30);
    const QString other = writePage(folder + "/other.png", 40, 30);
    ASSERT_TRUE(list().addItems({viewed, other}));
    ASSERT_TRUE(list().setCurrItem(0));
    // The viewer has to show the page before the turn, otherwise the later check would not prove a
    // reload.
    ASSERT_EQ(window->currentFile(), viewed);
    DialogDriver driver = chooseRotation("rbtn_currPage", "rbtn_clockwise");
    trigger("act_multiRotate");
    ASSERT_TRUE(driver.acted());
    // Checked at once: the list's own file check comes only every second and a half.
    LumoImageInfo shown{};
    // Asks for the image the viewer holds in memory; the file on disk could already be turned
    // while the old picture is still shown.
    ASSERT_EQ(LumoBase_GetImageInfo(window->viewer()->getImage(), &shown), LUMO_OK);
    EXPECT_EQ(shown.width, 30u);
    EXPECT_EQ(shown.height, 40u);
    EXPECT_EQ(pageSizes(other), "40 30");
}

TEST_F(PageBatch, CurrentPageWithoutACurrentItemOpensNoWorker) {
    const QString page = writePage(folder + "/page.png", 40, 30);
    ASSERT_TRUE(list().addItem(page));
    // An addition whose every record is refused leaves the items without a current one.
    list().addItemFiles({ThumbFileInfo{folder + "/none.png", 0, 0, {}}}, false);
    ASSERT_EQ(list().getCurrItemIndex(), -1);
    // A disabled action would ignore the trigger, and the test would pass without reaching the
    // case.
    ASSERT_TRUE(window->action("act_multiRotate")->isEnabled());
    DialogDriver driver = chooseRotation("rbtn_currPage", "rbtn_clockwise");
    // Does nothing to the dialog; it is there so that acted() tells whether a worker window
    // opened.
    DialogDriver worker("Dialog_MultiRotateImageFile", [](QWidget*) {});
    trigger("act_multiRotate");
    ASSERT_TRUE(driver.acted());
    // Leaves time for a worker that would open late, after the trigger has returned.
    runEventsFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(worker.acted());
    EXPECT_TRUE(prompts.seen.empty());
    EXPECT_EQ(pageSizes(page), "40 30");
}

TEST_F(PageBatch, AutomaticTurnsFollowTheTextDirection) {
    // A page without text has no direction: nothing turns (a fixed turn would have turned it).
    const QString page = writeWhitePage(folder + "/plain.png", 40, 30);
    ASSERT_TRUE(list().addItem(page));
    // One driver watches both actions, so the check after the loop asks that a worker opened at
    // least once.
    DialogDriver worker("Dialog_MultiRotateImageFile", [](QWidget*) {});
    for (const char* action : {"act_autoRotateSelected", "act_autoRotateAll"}) {
        SCOPED_TRACE(action);
        prompts.seen.clear();
        trigger(action);
        EXPECT_EQ(pageSizes(page), "40 30");
        ASSERT_EQ(prompts.seen.size(), 1u);  // the run's end
        EXPECT_EQ(prompts.seen[0].text, "Operation successful");
    }
    EXPECT_TRUE(worker.acted());
}

TEST_F(PageBatch, UploadDialogsOpenWithTheSettingsOfConfigIni) {
    const QString page = writePage(folder + "/page.png", 8, 8);
    ASSERT_TRUE(list().addItem(page));
    const struct {
        const char* action;
        const char* dialog;
        const char* section;
    } cases[] = {
        {"act_ftpUpload", "Dialog_ftpUpload", "ftpupload"},
        {"act_httpUpload", "Dialog_httpUpload", "httpupload"},
        {"act_sambaUpload", "Dialog_sambaUpload", "sambaupload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The host carries the section's name, so a dialog reading the settings of another section
        // shows the wrong text.
        const QString host = QString("%1.example.test").arg(c.section);
        ASSERT_TRUE(saveCfgValueString(c.section, "host", host));
        QString shown;
        DialogDriver driver(c.dialog, [&](QWidget* dialog) {
            shown = dialog->findChild<QLineEdit*>("lineEdit_ip")->text();
            // Cancelling closes the dialog, which lets the trigger return without an upload.
            dialog->findChild<QPushButton*>("pushButton_cancel")->click();
        });
        trigger(c.action);
        ASSERT_TRUE(driver.acted());
        EXPECT_EQ(shown, host);
    }
}

TEST_F(PageBatch, AnFtpUploadSendsTheSelectedPagesOnly) {
    const QString peerDir = QString::fromStdString(makeTempFolder());
    const QString root = peerDir + "/root";
    ASSERT_TRUE(QDir().mkpath(root));
    QProcess peer;  // ended when the test is
    peer.start(QString::fromStdString(envOrFail("SHELL_PYTHON")),
               {QString::fromStdString(envOrFail("SHELL_FTP_PEER")), "--dir", peerDir, "--root",
                root, "--user", "me", "--password", "pw"});
    ASSERT_TRUE(peer.waitForStarted());
    // The peer writes its port to a file once it has one. An absent or still empty file means it
    // is not ready, and the wait ends after 30 seconds.
    ASSERT_TRUE(waitFor([&] { return !contentOf(peerDir + "/port").trimmed().isEmpty(); },
                        std::chrono::seconds(30)));
    const QString port = QString::fromLatin1(contentOf(peerDir + "/port").trimmed());

    const QString first = writePage(folder + "/first.png", 8, 8);
    const QString second = writePage(folder + "/second.png", 8, 8);
    ASSERT_TRUE(list().addItems({first, second}));
    // Selects the second page alone, so first.png has to stay away from the server.
    ASSERT_TRUE(list().setCurrItem(1));
    ASSERT_TRUE(saveCfgValueString("ftpupload", "host", "127.0.0.1"));
    ASSERT_TRUE(saveCfgValueString("ftpupload", "port", port));
    ASSERT_TRUE(saveCfgValueString("ftpupload", "user", "me"));
    // Host, port and user come from the config; the password is typed into the dialog, as the test
    // stores none.
    DialogDriver driver("Dialog_ftpUpload", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("lineEdit_password")->setText("pw");
        dialog->findChild<QPushButton*>("pushButton_upload")->click();
    });
    trigger("act_ftpUpload");
    ASSERT_TRUE(driver.acted());
    // Comparing the bytes also catches a transfer that was cut short or altered, which the mere
    // presence of the file would not.
    EXPECT_EQ(contentOf(root + "/second.png"), contentOf(second));
    EXPECT_FALSE(QFileInfo::exists(root + "/first.png"));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_TRUE(prompts.seen[0].text.contains("Total: 1 files"))
        << prompts.seen[0].text.toStdString();
    // Ends the server and waits for it, so the process is gone before its QProcess object is
    // destroyed.
    peer.kill();
    peer.waitForFinished();
}
