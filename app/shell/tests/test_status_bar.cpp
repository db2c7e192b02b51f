// The status bar's labels, colours and its double-click signal.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "status_bar.h"

using namespace qarn::app;

namespace {

// Gives each test a fresh bar, so no text or colour carries over. The bar is declared last because
// it is built from the two actions and the host, and so it is destroyed before them. Labels are
// found by object name, so the strings used in the tests must match the names set in the widget.
class StatusBar : public ::testing::Test {
protected:
    QStatusBar host;
    QAction zoomIn{"in", nullptr};
    QAction zoomOut{"out", nullptr};
    Widget_StatusBar bar{&zoomIn, &zoomOut, &host};
    QString text(const char* name) { return bar.findChild<QLabel*>(name)->text(); }
};

}  // namespace

TEST_F(StatusBar, ShowsTheValuesItIsGiven) {
    // The percentage is cut, not rounded: 0.999 is 99.9 percent and shows as 99%.
    const struct {
        double scale;
        const char* shown;
    } zooms[] = {{0.999, "99%"}, {20, "2000%"}, {1, "100%"}, {0, "0%"}};
    for (const auto& z : zooms) {
        bar.setZoom(z.scale);
        EXPECT_EQ(text("lbl_zoom"), z.shown) << z.scale;
    }
    // The second argument is a zero-based index shown plus one, with -1 for no current page: -1
    // gives 0/5, and index 5 of 6 gives 6/6.
    bar.setPageInfo(5, -1);
    EXPECT_EQ(text("lbl_page"), "0/5");
    bar.setPageInfo(0, -1);
    EXPECT_EQ(text("lbl_page"), "0/0");
    bar.setPageInfo(6, 5);
    EXPECT_EQ(text("lbl_page"), "6/6");
    // A negative size is shown as given, neither clamped nor hidden.
    bar.setImageSize(2480, -3, 24);
    EXPECT_EQ(text("lbl_size"), "2480*-3*24");
    bar.setMousePos(7, 0);
    EXPECT_EQ(text("lbl_mousePos"), "X:7, Y:0");
}

TEST_F(StatusBar, AnErrorIsRedAndTheNextMessageBlackAgain) {
    QLabel* status = bar.findChild<QLabel*>("lbl_devSts");
    bar.setStatusInfo("failed", true);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(bar.statusIsError());
    bar.setStatusInfo("fine", false);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(bar.statusText(), "fine");
}

// A message longer than its room is elided there, whole in its tool tip, and the fields beside
// it keep their places inside the bar.
TEST_F(StatusBar, ALongMessageNeverPushesTheZoomFieldOut) {
    // The stretch of 1 lets the bar fill the host, whose 500 pixels are too few for the message
    // repeated four times.
    host.addWidget(&bar, 1);
    host.resize(500, 24);
    host.show();
    const QString message = QString("The scan could not be started (error 0x1001). ").repeated(4);
    bar.setStatusInfo(message, true);
    // Pending layout and resize events must be handled before any geometry is read.
    QApplication::processEvents();
    QLabel* status = bar.findChild<QLabel*>("lbl_devSts");
    QLabel* zoom = bar.findChild<QLabel*>("lbl_zoom");
    // A label's position is relative to its parent, so it is mapped to the host before the two
    // rectangles are compared.
    const QRect zoomPlaced(zoom->mapTo(&host, QPoint(0, 0)), zoom->size());
    EXPECT_TRUE(host.rect().contains(zoomPlaced))
        << zoomPlaced.x() << "+" << zoomPlaced.width() << " of " << host.width();
    // The label holds only the shortened text, while statusText() still returns the whole message.
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->width());
    EXPECT_EQ(status->toolTip(), message);
    EXPECT_EQ(bar.statusText(), message);
}

TEST_F(StatusBar, OnlyADoubleClickOnTheStatusTextIsSignalled) {
    QSignalSpy spy(&bar, &Widget_StatusBar::statusInfoDblClick);
    // The neighbouring label goes first: the count is still 0 afterwards, so the later 1 comes
    // from the status text alone.
    QTest::mouseDClick(bar.findChild<QLabel*>("lbl_page"), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseDClick(bar.findChild<QLabel*>("lbl_devSts"), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

// The status text has the room the fields beside it leave: a short message is shown whole at
// the window widths the application meets, never cut to nothing.
TEST_F(StatusBar, AShortMessageIsShownWholeBesideTheFields) {
    host.addWidget(&bar, 1);
    host.show();
    QLabel* status = bar.findChild<QLabel*>("lbl_devSts");
    const QString messages[] = {"Please go to 'Menu Bar ->Scan' to select a device",
                                "No scanner of the installed sources is attached",
                                "Device T7200 is open"};
    for (int width : {966, 1366}) {
        host.resize(width, 24);
        for (const QString& message : messages) {
            bar.setStatusInfo(message, false);
            QApplication::processEvents();
            // Room for the full message is checked apart from the text itself, so a failure tells
            // a narrow label from a wrongly elided one.
            EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(message)) << width;
            EXPECT_EQ(status->text(), message) << width;
        }
    }
}
