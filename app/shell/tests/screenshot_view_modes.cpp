// Saves pictures of the main window's view modes (run on a display, under xvfb-run), into
// build/artifacts/app/: main_window_grid.png with the thumbnail grid in the wide dock and the
// page grid in the central place, and full_screen.png with the full-screen view of a page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTranslator>

#include "fullscreen/dialog_full_screen.h"
#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// A page with a coloured band and its number, so that the grid's cells tell the pages apart.
QString writePage(const QString& folder, int number) {
    QImage image(620, 877, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 620, 120), QColor::fromHsv((number * 47) % 360, 160, 220));
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPointSize(120);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    for (int y = 200; y < 820; y += 40) p.drawLine(60, y, 560, y);
    p.end();
    const QString path = folder + QString("/page%1.png").arg(number, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QString artifact(const char* name) {
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str());
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder + "/" + name;
}

class ViewModes : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        ASSERT_TRUE(english_.load(QString::fromUtf8(envOrFail("QARN_SHELL_ENGLISH").c_str())));
        QCoreApplication::installTranslator(&english_);
        const QString folder = QString::fromStdString(makeTempFolder());
        for (int i = 1; i <= 7; ++i) pages_.push_back(writePage(folder, i));
    }
    void TearDown() override { QCoreApplication::removeTranslator(&english_); }
    QTranslator english_;
    ScriptedPrompts prompts_;
    ForeignBoxCloser foreign_;
    std::vector<QString> pages_;
};

}  // namespace

TEST_F(ViewModes, MainWindowInGridMode) {
    MainWindow window("english");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.thumbnail()->addItems(pages_));
    window.on_act_thumbGrid_triggered(true);
    window.on_act_frag2x2_triggered();
    // The page grid in the central place, as it shows when the viewer is left.
    window.viewer()->hide();
    window.fragment()->show();
    ASSERT_TRUE(window.thumbnail()->setCurrItem(5));
    runEventsFor(std::chrono::milliseconds(1500));
    const QString file = artifact("main_window_grid.png");
    ASSERT_TRUE(window.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 10000);
}

TEST_F(ViewModes, FullScreenView) {
    MainWindow window("english");
    window.show();
    ASSERT_TRUE(window.thumbnail()->addItems(pages_));
    ASSERT_TRUE(window.thumbnail()->setCurrItem(2));
    window.on_act_fullscreen_triggered();
    Dialog_FullScreen* dialog = window.fullScreenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    runEventsFor(std::chrono::milliseconds(500));
    const QString file = artifact("full_screen.png");
    ASSERT_TRUE(dialog->grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 5000);
    window.showAfterFullScreen();
    EXPECT_TRUE(window.isVisible());
}
