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
#include <QProcess>
#include <QTimer>

#include "QarnImgFmt.h"
#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

QString writePage(const QString& path, int w, int h, LumoUInt xDpi, LumoUInt yDpi) {
    LumoImage image = nullptr;
    EXPECT_EQ(LumoBase_CreateImage(w, h, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, &image), LUMO_OK);
    unsigned char* data = nullptr;
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    LumoBase_GetImageData(image, &data);
    for (LumoUInt i = 0; i < info.widthStep * info.height; ++i) data[i] = (unsigned char)(i * 7);
    LumoBase_SetImageDpi(image, xDpi, yDpi);
    EXPECT_EQ(LumoImgFmt_SaveImage(image, 0, nullptr, QFile::encodeName(path).constData()),
              LUMO_OK);
    LumoBase_DestroyImage(image);
    return QDir::cleanPath(path);
}

QString identify(const QString& format, const QString& file) {
    QProcess p;
    p.start("identify", {"-units", "PixelsPerInch", "-format", format, file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void setPast(const QString& file, const QDateTime& when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

class PageOps : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        folder = QString::fromStdString(makeTempFolder());
        window = std::make_unique<MainWindow>("english");
        prompts.seen.clear();
    }
    void TearDown() override { window.reset(); }
    LumoThumbnail& list() { return *window->thumbnail(); }
    void trigger(const char* name) { window->action(name)->trigger(); }
    void show(const QString& file) {
        ASSERT_TRUE(list().addItem(file));
        ASSERT_TRUE(window->showPageInViewer(file, 1, 0));
    }
    QStringList listed() {
        std::vector<LumoThumbItemInfo> infos;
        list().getItemInfos(infos);
        QStringList names;
        for (const auto& info : infos) names << QFileInfo(info.fileName).completeBaseName();
        return names;
    }

    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;
    QString folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(PageOps, AQuarterTurnWithAutomaticSavingRewritesThePageTurned) {
    const QString page = writePage(folder + "/page.tif", 64, 48, 300, 150);
    ASSERT_EQ(identify("%w %h %x %y", page), "64 48 300 150");
    show(page);
    trigger("act_autoSave");
    ASSERT_TRUE(window->isAutoSave());
    ASSERT_TRUE(window->action("act_90Right")->isEnabled());
    trigger("act_90Right");
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(identify("%w %h %x %y", page), "48 64 150 300");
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
    const QDateTime past = QDateTime::currentDateTime().addDays(-1);
    setPast(page, past);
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
    EXPECT_EQ(listed(), QStringList({"A", "C", "E", "D", "B"}));
}

TEST_F(PageOps, OddAndEvenPagesCountPositionsFromOne) {
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
        ASSERT_TRUE(list().addItem(writePage(folder + "/" + name + ".png", 8, 8, 200, 200)));
    auto names = [](const std::vector<LumoThumbItemInfo>& records) {
        QStringList out;
        for (const auto& r : records) out << QFileInfo(r.fileName).completeBaseName();
        return out;
    };
    EXPECT_EQ(names(pageRecordsFor(list(), kPagesOdd)), QStringList({"p1", "p3", "p5"}));
    EXPECT_EQ(names(pageRecordsFor(list(), kPagesEven)), QStringList({"p2", "p4"}));
    EXPECT_EQ(pageRecordsFor(list(), kPagesAll).size(), 5u);
    EXPECT_EQ(names(pageRecordsFor(list(), kPagesCurrent)),
              QStringList({QString("p%1").arg(list().getCurrItemIndex() + 1)}));
}
