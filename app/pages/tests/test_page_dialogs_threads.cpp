// The progress dialogs of split, blank-page removal and rotation driven with page records: what
// they report per page, the stop between pages, the close refusal and the box at the end. Run
// under the thread checker too.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <cstring>

#include "QarnImgFmt.h"
#include "blank/dialog_discard_blank.h"
#include "rotate/dialog_multi_rotate.h"
#include "rotate/dialog_multi_rotate_image_file.h"
#include "split/dialog_split.h"
#include "support/fake_host.h"
#include "support/identify.h"
#include "support/recorded_prompts.h"

using namespace pages_test;

namespace {

// Builds a record with only the file, its page count and the zero-based page index set.
LumoThumbItemInfo page(const QString& file, int count, int index) {
    LumoThumbItemInfo info;
    info.fileName = file;
    info.pageCount = count;
    info.pageIndex = index;
    return info;
}

// One fresh signal kept with its arguments: the page's file, its index in that file and the two
// files made from it.
struct Fresh {
    QString file;
    int index;
    QString first, second;
};

// Runs the dialog's event loop until its worker's finish has been handled.
void runToEnd(LumoProgressDialog& dialog) {
    // The dialogs' signals are connected before this call, because the run is expected to begin
    // once the dialog is shown and reports may follow at once.
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }, 60000));
}

TEST(SplitDialog, TwoPagesOfOneTiffGiveFourFilesAndTwoReports) {
    RecordedPrompts prompts;
    TempDir dir;
    FakeHost host;
    const QString tiff = writeTiff(dir.file("two.tif"), 2, 80, 40);
    Dialog_Split dialog(true, {page(tiff, 2, 0), page(tiff, 2, 1)}, &host);
    std::vector<Fresh> fresh;
    QObject::connect(&dialog, &Dialog_Split::fresh, [&](QString f, int i, QString a, QString b) {
        fresh.push_back({f, i, a, b});
    });
    runToEnd(dialog);
    // Stops the test on a wrong count, as the lines below index into the vector.
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].index, 0);
    EXPECT_EQ(fresh[1].index, 1);
    // The page is 80 pixels wide, so an even cut would give 40. The first part is 45 wide, 5 more
    // than that, and keeps the full height of 40.
    EXPECT_EQ(identifySize(fresh[1].first), QSize(45, 40));
    // Two pages with two parts each leave four files in the host's cache folder, so the second
    // page did not overwrite the first one's.
    EXPECT_EQ(QDir(host.cacheFolder()).entryList(QDir::Files).size(), 4);
    // The bar counts pages, not the files written.
    EXPECT_EQ(dialog.progressBar()->value(), 2);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "2 of 2 pages split.");
}

TEST(SplitDialog, NoReportIsLostToAReceiverConnectedBeforeTheRun) {
    RecordedPrompts prompts;
    TempDir dir;
    FakeHost host;
    const QString a = writeJpeg(dir.file("a.jpg"), 60, 40);
    Dialog_Split dialog(true, {page(a, 1, 0)}, &host);
    // The caller connects after construction; a worker that began at once would be done now.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    int fresh = 0;
    QObject::connect(&dialog, &Dialog_Split::fresh, [&] { ++fresh; });
    // The run begins only here, after the connection, so the single report must arrive even though
    // 300 ms and a round of events have passed since construction.
    runToEnd(dialog);
    EXPECT_EQ(fresh, 1);
}

TEST(SplitDialog, AMissingFileIsReportedAtTheEndAndTheNextPageIsStillSplit) {
    RecordedPrompts prompts;
    TempDir dir;
    FakeHost host;
    const QString a = writeJpeg(dir.file("a.jpg"), 60, 40);
    const QString c = writeJpeg(dir.file("c.jpg"), 60, 40);
    // The second record names a file that was never written, and it stands between two good ones
    // so that going on after the failure can be seen.
    Dialog_Split dialog(false, {page(a, 1, 0), page(dir.file("b.jpg"), 1, 0), page(c, 1, 0)},
                        &host);
    std::vector<Fresh> fresh;
    QObject::connect(&dialog, &Dialog_Split::fresh, [&](QString f, int i, QString x, QString y) {
        fresh.push_back({f, i, x, y});
    });
    runToEnd(dialog);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].file, a);
    EXPECT_EQ(fresh[1].file, c);
    // The failed page moves the bar too: two pages split and one failed give 3.
    EXPECT_EQ(dialog.progressBar()->value(), 3);
    ASSERT_EQ(dialog.failedPages().size(), 1u);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.contains("2 of 3 pages split."));
    // The box counts pages from one, so index 0 is shown as page 1.
    EXPECT_TRUE(prompts.shown[0].text.contains("b.jpg (page 1)"));
}

TEST(SplitDialog, StopDuringThePageThreeOfFiveAndTheCloseRefusalHold) {
    RecordedPrompts prompts;
    TempDir dir;
    FakeHost host;
    std::vector<LumoThumbItemInfo> pages;
    for (int i = 0; i < 5; ++i)
        pages.push_back(page(writeJpeg(dir.file(QString("p%1.jpg").arg(i)), 40, 30), 1, 0));
    // Every page has two parts, so parts 1 and 2 belong to the first page, 3 and 4 to the second,
    // and 5 opens the third. The worker is held there while the test acts on the dialog.
    host.gateAt(5);  // the first half of the third page
    Dialog_Split dialog(true, pages, &host);
    int fresh = 0;
    QObject::connect(&dialog, &Dialog_Split::fresh, [&] { ++fresh; });
    dialog.show();
    // Without this wait, the close and the stop could come before the third page and the expected
    // counts would not hold.
    ASSERT_TRUE(waitFor([&] { return host.gateReached(); }));
    // The window's close does nothing while the worker runs.
    dialog.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isBusy());
    // The stop is requested while the worker is still held. With the gate opened first, the worker
    // could go on to the fourth page before the click.
    dialog.stopButton()->click();
    host.openGate();
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }));
    // The stop takes effect between pages, so the third page is finished and reported, and pages
    // four and five are not begun.
    EXPECT_EQ(fresh, 3);
    EXPECT_EQ(dialog.progressBar()->value(), 3);
    // The dialog that refused to close during the run has closed itself at its end.
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "Stopped: 3 of 5 pages split.");
}

// Writes a 600 by 400 gray page of one even, nearly white tone as PNG and returns the path, so
// that a call can stand where a file name is needed.
QString writeWhite(const QString& path) {
    ImagePtr image = makeImage(600, 400, LUMO_IMAGE_GRAY);
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    LumoBase_GetImageInfo(image.get(), &info);
    LumoBase_GetImageData(image.get(), &data);
    // widthStep is the length of a row in memory and may exceed the width, so filling by it covers
    // whole rows including padding. The cast makes the product a size_t.
    std::memset(data, 250, size_t(info.widthStep) * info.height);
    // An EXPECT rather than an ASSERT, because googletest's fatal checks return without a value
    // and this function returns a string.
    EXPECT_EQ(LumoImgFmt_SaveImage(image.get(), LUMO_IMGFMT_PNG, nullptr,
                                   QFile::encodeName(path).constData()),
              LUMO_OK);
    return path;
}

TEST(DiscardBlankDialog, ReportsOnlyTheBlankPages) {
    RecordedPrompts prompts;
    TempDir dir;
    const QString w1 = writeWhite(dir.file("w1.png"));
    const QString w2 = writeWhite(dir.file("w2.png"));
    // The third record has no file behind it. It must not be reported as blank, yet it counts as
    // examined, as the 4 in the bar and in the box shows.
    Dialog_DiscardBlank dialog({page(writeJpeg(dir.file("c.jpg"), 600, 400), 1, 0), page(w1, 1, 0),
                                page(dir.file("gone.png"), 1, 0), page(w2, 1, 0)});
    std::vector<QString> blank;
    QObject::connect(&dialog, &Dialog_DiscardBlank::fresh,
                     [&](QString f, int) { blank.push_back(f); });
    runToEnd(dialog);
    // The order matters as well: the blank pages are reported in the order of the records.
    EXPECT_EQ(blank, (std::vector<QString>{w1, w2}));
    EXPECT_EQ(dialog.progressBar()->value(), 4);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "4 pages examined, 2 blank pages removed.");
}

TEST(MultiRotateDialog, TheThirdOfFiveDeletedTurnsTwoAndNamesTheFailure) {
    RecordedPrompts prompts;
    TempDir dir;
    FakeHost host;
    std::vector<LumoThumbItemInfo> pages;
    for (int i = 0; i < 5; ++i)
        pages.push_back(page(writeJpeg(dir.file(QString("r%1.jpg").arg(i)), 40, 30), 1, 0));
    // The file goes before the dialog is made, but its record stays in the list, so the run meets
    // it as its third page.
    QFile::remove(pages[2].fileName);
    // Keeps the fourth file's bytes from before the run. Comparing them afterwards would also
    // reveal a file that was written again at the same size.
    const QByteArray fourth = [&] {
        QFile f(pages[3].fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Dialog_MultiRotateImageFile dialog(pages, 0, false, &host);
    std::vector<QString> refreshed;
    QObject::connect(&dialog, &Dialog_MultiRotateImageFile::refreshImageFile,
                     [&](QString f, int) { refreshed.push_back(f); });
    runToEnd(dialog);
    // Unlike splitting, this run ends at the first failure, so only the two pages before it are
    // turned and reported.
    EXPECT_EQ(refreshed, (std::vector<QString>{pages[0].fileName, pages[1].fileName}));
    // A quarter turn swaps the sides of the 40 by 30 picture; the fourth page below keeps them.
    EXPECT_EQ(identifySize(pages[1].fileName), QSize(30, 40));
    EXPECT_EQ(identifySize(pages[3].fileName), QSize(40, 30));
    QFile f(pages[3].fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fourth);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith("Multi-stream rotation operation failed: "));
    // The number is the place in the run, not the index within a file, which is 0 for all five
    // records.
    EXPECT_TRUE(prompts.shown[0].text.contains("r2.jpg (page 3 of 5)"));
    // Here the failed page does not move the bar, so it stays at the two pages that were turned.
    EXPECT_EQ(dialog.progressBar()->value(), 2);
}

TEST(MultiRotateChooser, RangesAndIdsFollowTheClickedButtons) {
    Dialog_MultiRotate chooser;
    EXPECT_EQ(chooser.getRotation(), 0);
    EXPECT_EQ(chooser.getPageRange(), 0);
    chooser.findChild<QAbstractButton*>("rbtn_anticlockwise")->click();
    chooser.findChild<QAbstractButton*>("rbtn_oddPage")->click();
    EXPECT_EQ(chooser.getRotation(), 2);
    EXPECT_EQ(chooser.getPageRange(), 3);
    // The positions are zero-based places in a list of the given count. Range 4 takes every
    // position, so a count of 3 gives 0, 1 and 2.
    EXPECT_EQ(pagePositionsOfRange(2, 5), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(pagePositionsOfRange(3, 5), (std::vector<int>{1, 3}));
    EXPECT_EQ(pagePositionsOfRange(4, 3), (std::vector<int>{0, 1, 2}));
}

}  // namespace
