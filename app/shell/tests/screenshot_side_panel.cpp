// Saves a picture of the main window with a page in the viewer and the adjustment side panel slid
// in, a brightness step previewed (run on a display, under xvfb-run):
// build/artifacts/app/main_window_side_panel.png.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTranslator>

#include "adjust/widget_imgproc_sidebar.h"
#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// A page of text lines under a coloured band, so that the brightness step shows.
QString writePage(const QString& folder) {
    QImage image(620, 877, QImage::Format_RGB32);
    image.fill(QColor(250, 248, 240));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 620, 120), QColor(70, 120, 190));
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPointSize(28);
    p.setFont(font);
    p.drawText(QRect(40, 150, 540, 60), Qt::AlignLeft | Qt::AlignVCenter, "Quarterly report");
    font.setPointSize(11);
    p.setFont(font);
    for (int y = 240; y < 820; y += 26)
        p.drawText(QRect(40, y, 540, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   "The figures of this quarter follow the plan set out in spring.");
    p.end();
    const QString path = folder + "/report.png";
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

}  // namespace

TEST(Screenshot, MainWindowWithTheSidePanel) {
    useFreshFolders();
    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;
    QTranslator english;
    ASSERT_TRUE(english.load(QString::fromUtf8(envOrFail("QARN_SHELL_ENGLISH").c_str())));
    QCoreApplication::installTranslator(&english);
    MainWindow window("english");
    window.resize(1000, 750);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.thumbnail()->addItem(writePage(QString::fromStdString(makeTempFolder()))));
    ASSERT_TRUE(window.thumbnail()->setCurrItem(0));
    ASSERT_TRUE(waitFor([&] { return window.viewer()->getImage() != nullptr; }));
    window.sideBarHandle()->click();
    // Past the slide's 600 ms, and time for the thumbnail to decode and paint.
    runEventsFor(std::chrono::milliseconds(1500));
    ASSERT_TRUE(window.isSideBarShown());
    window.sideBar()->findChild<QSpinBox*>("spin_brightness")->setValue(-40);
    ASSERT_TRUE(window.isSideBarPreview());
    window.viewer()->fitWindowSize();
    runEventsFor(std::chrono::milliseconds(300));
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/main_window_side_panel.png";
    ASSERT_TRUE(window.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 10000);
    QCoreApplication::removeTranslator(&english);
}
