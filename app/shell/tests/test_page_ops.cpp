// The main window's page operations on files on disk: a quarter turn with automatic saving
// rewrites the page turned, with its resolutions exchanged; a cancelled adjustment writes
// nothing; book sorting; the odd and even page choices of the batch dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include "QarnImgFmt.h"
#include "app_config.h"
#include "main_window.h"
#include "status_bar.h"
#include "support/shell_session.h"
#include "support/window_fixture.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Runs page operations through the window's actions, slots and signals and judges them by the size
// and resolution read back from the file, the window's modified flag and the list's order. Turns
// act on the page in the viewer, so a test shows or selects a page first. Whether an edit reaches
// the disk at once, after a question or not at all depends on automatic saving and on the file
// having one page or several. Files in the cache folder belong to the program and are deleted with
// their page, while the user's files stay.
class PageOps : public WindowFixture {};

}  // namespace

TEST_F(PageOps, AQuarterTurnWithAutomaticSavingRewritesThePageTurned) {
    // Width and height differ, and so do the two resolutions, so an exchange of either pair shows
    // in the numbers.
    const QString page = writePage(folder + "/page.tif", 64, 48, 300, 150);
    ASSERT_EQ(identify("%w %h %x %y", page), "64 48 300 150");
    show(page);
    trigger("act_autoSave");
    ASSERT_TRUE(window->isAutoSave());
    ASSERT_TRUE(window->action("act_90Right")->isEnabled());
    trigger("act_90Right");
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(identify("%w %h %x %y", page), "48 64 150 300");
    // A half turn exchanges nothing: the four numbers must stay as the quarter turn left them.
    trigger("act_180");
    EXPECT_EQ(identify("%w %h %x %y", page), "48 64 150 300");
}

TEST_F(PageOps, ATurnWithoutAutomaticSavingOnlyMarksThePage) {
    const QString page = writePage(folder + "/page.png", 64, 48, 200, 200);
    show(page);
    trigger("act_90Left");
    EXPECT_TRUE(window->isModified());
    EXPECT_EQ(identify("%w %h", page), "64 48");
}

TEST_F(PageOps, ACancelledAdjustmentWritesNothing) {
    const QString page = writePage(folder + "/page.tif", 40, 30, 200, 200);
    show(page);
    trigger("act_autoSave");
    // The file is dated back a day after it has been written and shown, so a later write would
    // move its time to now, far past the 60 seconds allowed below.
    const QDateTime past = QDateTime::currentDateTime().addDays(-1);
    ASSERT_NO_FATAL_FAILURE(setPast(page, past));
    // Queued before the trigger, because the dialog's own event loop is what runs it; queued
    // afterwards, it would come too late to close the dialog.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    trigger("act_adjust");
    EXPECT_FALSE(window->isModified());
    EXPECT_LT(QFileInfo(page).lastModified(), past.addSecs(60));
}

TEST_F(PageOps, BookSorting) {
    for (const char* name : {"A", "B", "C", "D", "E"})
        ASSERT_TRUE(list().addItem(writePage(folder + "/" + name + ".png", 8, 8, 200, 200)));
    trigger("act_sortPages");
    // Odd positions come first in ascending order, then the even ones descending: 1, 3, 5, 4, 2.
    EXPECT_EQ(listed(), QStringList({"A", "C", "E", "D", "B"}));
}

TEST_F(PageOps, OddAndEvenPagesCountPositionsFromOne) {
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
        ASSERT_TRUE(list().addItem(writePage(folder + "/" + name + ".png", 8, 8, 200, 200)));
    EXPECT_EQ(baseNames(pageRecordsFor(list(), kPagesOdd)), QStringList({"p1", "p3", "p5"}));
    EXPECT_EQ(baseNames(pageRecordsFor(list(), kPagesEven)), QStringList({"p2", "p4"}));
    EXPECT_EQ(pageRecordsFor(list(), kPagesAll).size(), 5u);
    // The expected name is derived from the current index, with one added because p1 sits at index
    // 0.
    EXPECT_EQ(baseNames(pageRecordsFor(list(), kPagesCurrent)),
              QStringList({QString("p%1").arg(list().getCurrItemIndex() + 1)}));
}

TEST_F(PageOps, AnEditedSinglePageFileAsksBeforeASwitchAMultiPageOneDoesNot) {
    const QString single = writePage(folder + "/one.png", 40, 30, 200, 200);
    const QString multi = writeTiff(folder + "/three.tif", 3);
    const QString other = writePage(folder + "/two.png", 20, 10, 200, 200);
    ASSERT_TRUE(list().addItems({single, multi, other}));
    ASSERT_TRUE(list().setCurrItem(0));
    ASSERT_EQ(window->currentFile(), single);  // the viewer follows the current page
    trigger("act_90Left");
    ASSERT_TRUE(window->isModified());
    bool asked = false;
    answerSaveQuestion("pbtn_No", &asked);
    // The question comes up inside this call, before the viewer moves on, so the answer has to be
    // registered already.
    ASSERT_TRUE(list().setCurrItem(1));
    EXPECT_TRUE(asked);
    EXPECT_EQ(identify("%w %h", single), "40 30");  // No: the edit is dropped
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(window->currentFile(), multi);
    trigger("act_90Left");
    // The flag is still true from the first question, so the check below relies on
    // answerSaveQuestion() clearing it.
    answerSaveQuestion("pbtn_No", &asked);
    ASSERT_TRUE(list().setCurrItem(4));  // the TIFF's three pages are items 1 to 3
    EXPECT_FALSE(asked);
    EXPECT_EQ(window->currentFile(), other);
}

TEST_F(PageOps, SaveDoNotRemindAgainSwitchesAutomaticSavingOnForThisRun) {
    const QString first = writePage(folder + "/one.png", 40, 30, 200, 200);
    const QString second = writePage(folder + "/two.png", 20, 10, 200, 200);
    ASSERT_TRUE(list().addItems({first, second}));
    ASSERT_TRUE(list().setCurrItem(0));
    trigger("act_90Right");
    bool asked = false;
    answerSaveQuestion("pbtn_yesToAll", &asked);
    ASSERT_TRUE(list().setCurrItem(1));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window->action("act_autoSave")->isChecked());
    EXPECT_TRUE(window->isAutoSave());
    // Only the running window has automatic saving on; the stored setting still reads false.
    EXPECT_FALSE(getCfgValueBool("save", "autoSave", false));
    EXPECT_EQ(identify("%w %h", first), "30 40");
    // The next switch saves without asking.
    trigger("act_90Right");
    // "No" makes a wrongly asked question visible twice: the flag would be set, and the dropped
    // edit would leave the file at 20 x 10 instead of 10 x 20.
    answerSaveQuestion("pbtn_No", &asked);
    ASSERT_TRUE(list().setCurrItem(0));
    EXPECT_FALSE(asked);
    EXPECT_EQ(identify("%w %h", second), "10 20");
}

TEST_F(PageOps, DropsOnTheViewerAddOnlyFilesFromOutside) {
    const QString known = writePage(folder + "/listed.png", 8, 8, 200, 200);
    const QString outside = writePage(folder + "/outside.png", 8, 8, 200, 200);
    ASSERT_TRUE(list().addItem(known));
    // A drop that names the window's own thumbnail list as its source is ignored; a null source
    // stands for a drag from outside the program.
    emit window->viewer()->dropFiles(window->thumbnail(), {known});
    EXPECT_EQ(list().getItemCount(), 1);
    emit window->viewer()->dropFiles(nullptr, {outside});
    EXPECT_EQ(listed(), QStringList({"listed", "outside"}));
}

TEST_F(PageOps, ARewrittenViewedPageReloads) {
    const QString page = writePage(folder + "/page.png", 40, 30, 200, 200);
    ASSERT_TRUE(list().addItem(page));
    ASSERT_TRUE(list().setCurrItem(0));
    // Overwrites the same path with the sides exchanged. The viewer still holds the 40 x 30 image
    // until the list's signal below makes it load the file again.
    writePage(page, 30, 40, 200, 200);  // what a batch rotation does to the file
    LumoThumbItemInfo info;
    ASSERT_TRUE(list().getCurrItemInfo(info));
    emit list().itemFileModified(0, info);
    LumoImageInfo shown{};
    ASSERT_EQ(LumoBase_GetImageInfo(window->viewer()->getImage(), &shown), LUMO_OK);
    EXPECT_EQ(shown.width, 30u);
    EXPECT_EQ(shown.height, 40u);
}

TEST_F(PageOps, SplitHalvesTakeThePagesPlaceAndAUserFileStays) {
    const QString tiff = writeTiff(folder + "/three.tif", 3);
    ASSERT_TRUE(list().addItem(tiff));
    // The cache folder may not exist yet, and the halves are written straight into it.
    QDir().mkpath(getCachePath());
    const QString top = writePage(getCachePath() + "/top.png", 32, 12, 200, 200);
    const QString bottom = writePage(getCachePath() + "/bottom.png", 32, 12, 200, 200);
    window->on_split_fresh(tiff, 1, top, QString());  // a half missing: nothing changes
    EXPECT_EQ(list().getItemCount(), 3);
    // The second page of the TIFF gives way to two halves: 3 - 1 + 2 = 4 items, with the halves in
    // its place.
    window->on_split_fresh(tiff, 1, top, bottom);
    std::vector<LumoThumbItemInfo> infos;
    list().getItemInfos(infos);
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos[0].fileName, tiff);
    EXPECT_EQ(infos[1].fileName, top);
    EXPECT_EQ(infos[2].fileName, bottom);
    EXPECT_EQ(infos[3].fileName, tiff);
    // The last TIFF page moves to item 3 but keeps index 2, its position inside the file, which is
    // unchanged.
    EXPECT_EQ(infos[3].pageIndex, 2);
    EXPECT_TRUE(QFileInfo::exists(tiff));

    const QString own = writePage(folder + "/own.png", 16, 16, 200, 200);
    ASSERT_TRUE(list().addItem(own));
    const QString left = writePage(getCachePath() + "/left.png", 8, 16, 200, 200);
    const QString right = writePage(getCachePath() + "/right.png", 8, 16, 200, 200);
    window->on_split_fresh(own, 0, left, right);
    EXPECT_TRUE(QFileInfo::exists(own));
    // A cache page's file goes with it.
    window->on_split_fresh(left, 0, writePage(getCachePath() + "/l1.png", 4, 16, 200, 200),
                           writePage(getCachePath() + "/l2.png", 4, 16, 200, 200));
    EXPECT_FALSE(QFileInfo::exists(left));
}

TEST_F(PageOps, BlankRemovalOfAUserFileLeavesItOnDisk) {
    const QString own = writePage(folder + "/blank.png", 16, 16, 200, 200);
    QDir().mkpath(getCachePath());
    const QString cached = writePage(getCachePath() + "/blank.png", 16, 16, 200, 200);
    // Both files are called blank.png; only the folder differs, and it decides which of them is
    // deleted.
    ASSERT_TRUE(list().addItems({own, cached}));
    window->on_discarcblank_fresh(own, 0);
    window->on_discarcblank_fresh(cached, 0);
    EXPECT_EQ(list().getItemCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_FALSE(QFileInfo::exists(cached));
}
