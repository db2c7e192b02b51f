// The single-page viewer: fitting, zoom steps and limits, real size, rotation, the pixel and
// colour report, keys, the bars' gestures, panning and dropped files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include "support/page_files.h"
#include "viewer/lumo_viewer.h"

using namespace pages_test;

namespace {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.resize(400, 300);
        viewer.show();
        QApplication::processEvents();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&viewer, &enter);
    }
    void show(int w, int h, LumoUInt type = LUMO_IMAGE_RGB) {
        ImagePtr image = makeImage(w, h, type);
        ASSERT_TRUE(viewer.setImage(image.get()));
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove        ? heldButtons
                                                                         : button;
        QMouseEvent event(type, pos, viewer.mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &event);
        if (type == QEvent::MouseButtonPress) heldButtons = button;
        if (type == QEvent::MouseButtonRelease) heldButtons = Qt::NoButton;
    }
    void key(int k) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &event);
    }
    double width() const { return viewer.imageRect().right - viewer.imageRect().left; }

    LumoViewer viewer;
    Qt::MouseButtons heldButtons = Qt::NoButton;
};

}  // namespace

TEST_F(ViewerTest, ASmallImageIsShownAtRealSizeInTheCentre) {
    QSignalSpy scales(&viewer, &LumoViewer::scaleChanged);
    show(100, 50);
    ASSERT_EQ(scales.count(), 1);
    EXPECT_DOUBLE_EQ(scales.at(0).at(0).toDouble(), 1.0);
    const ScrolledRect r = viewer.imageRect();
    EXPECT_FLOAT_EQ(r.left, 150);
    EXPECT_FLOAT_EQ(r.top, 125);
    EXPECT_TRUE(viewer.zoomOut());  // already at the fitted size: nothing happens
    EXPECT_EQ(scales.count(), 1);
    const QImage grab = viewer.grab().toImage();
    EXPECT_EQ(grab.pixel(10, 10), qRgb(250, 250, 250));
    EXPECT_EQ(qBlue(grab.pixel(200, 150)), 60);
}

TEST_F(ViewerTest, ALargeImageIsFittedToTheView) {
    show(800, 300);
    EXPECT_DOUBLE_EQ(viewer.scale(), 0.5);
    EXPECT_FLOAT_EQ(viewer.imageRect().top, 75);
    EXPECT_FALSE(viewer.scrollBars().horizontalShown);
    show(200, 1000);
    ASSERT_TRUE(viewer.fitWindowWidth());
    EXPECT_TRUE(viewer.scrollBars().verticalShown);
    EXPECT_NEAR(viewer.scale(), 384.0 / 200, 1e-6);
    ASSERT_TRUE(viewer.fitWindowSize());
    EXPECT_NEAR(viewer.scale(), 0.3, 1e-6);
    EXPECT_FALSE(viewer.scrollBars().verticalShown);
}

TEST_F(ViewerTest, ZoomStepsEndExactlyAtTwentyTimes) {
    show(100, 50);
    QSignalSpy scales(&viewer, &LumoViewer::scaleChanged);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(viewer.zoomIn());
    EXPECT_NEAR(scales.last().at(0).toDouble(), 18.48842, 1e-4);
    ASSERT_TRUE(viewer.zoomIn());
    EXPECT_DOUBLE_EQ(scales.last().at(0).toDouble(), 20.0);
    const int count = scales.count();
    EXPECT_TRUE(viewer.zoomIn());  // at the maximum: true, no signal
    EXPECT_EQ(scales.count(), count);
    ASSERT_TRUE(viewer.realSize());
    EXPECT_EQ(scales.last().at(0).toDouble(), 1.0);
    ASSERT_TRUE(viewer.setImage(nullptr));
    EXPECT_EQ(scales.last().at(0).toDouble(), 0.0);
    EXPECT_EQ(viewer.getImage(), nullptr);
}

TEST_F(ViewerTest, OperationsWithoutAnImageAreRefused) {
    EXPECT_FALSE(viewer.zoomIn());
    EXPECT_FALSE(viewer.zoomOut());
    EXPECT_FALSE(viewer.realSize());
    EXPECT_FALSE(viewer.fitWindowSize());
    EXPECT_FALSE(viewer.fitWindowWidth());
    EXPECT_FALSE(viewer.rotateLeft());
    EXPECT_FALSE(viewer.rotateRight());
    EXPECT_FALSE(viewer.rotate180());
    EXPECT_TRUE(viewer.setSmoothRender(false));
}

TEST_F(ViewerTest, AResizeReturnsToTheFittedSize) {
    show(800, 600);
    ASSERT_TRUE(viewer.zoomIn());
    QSignalSpy scales(&viewer, &LumoViewer::scaleChanged);
    viewer.resize(200, 300);
    ASSERT_EQ(scales.count(), 1);
    EXPECT_DOUBLE_EQ(scales.at(0).at(0).toDouble(), 0.25);
}

TEST_F(ViewerTest, RotationTurnsTheCopyAndKeepsItsResolution) {
    ImagePtr image = makeImage(100, 50, LUMO_IMAGE_RGB);
    LumoBase_SetImageDpi(image.get(), 150, 300);
    ASSERT_TRUE(viewer.setImage(image.get()));
    image.reset();  // the viewer keeps its own copy
    ASSERT_TRUE(viewer.rotateLeft());
    LumoImageInfo info{};
    ASSERT_EQ(LumoBase_GetImageInfo(viewer.getImage(), &info), LUMO_OK);
    EXPECT_EQ(info.width, 50u);
    EXPECT_EQ(info.height, 100u);
    LumoUInt x = 0, y = 0;
    LumoBase_GetImageDpi(viewer.getImage(), &x, &y);
    EXPECT_EQ(x, 150u);
    EXPECT_EQ(y, 300u);
    // The top-right (red) corner of the page is now top-left.
    unsigned char rgba[4];
    LumoBase_GetImagePixel(viewer.getImage(), 0, 0, rgba);
    EXPECT_EQ(rgba[0], 255);
    ASSERT_TRUE(viewer.rotate180());
    ASSERT_TRUE(viewer.rotateRight());
    LumoBase_GetImageInfo(viewer.getImage(), &info);
    EXPECT_EQ(info.width, 100u);
}

TEST_F(ViewerTest, ABgrImageIsShownAsAnRgbCopy) {
    show(30, 20, LUMO_IMAGE_BGR);
    LumoImageInfo info{};
    ASSERT_EQ(LumoBase_GetImageInfo(viewer.getImage(), &info), LUMO_OK);
    EXPECT_EQ(info.type, static_cast<LumoUInt>(LUMO_IMAGE_RGB));
    unsigned char rgba[4];
    LumoBase_GetImagePixel(viewer.getImage(), 29, 0, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 60);
}

TEST_F(ViewerTest, TheMouseReportsThePixelAndItsColour) {
    show(64, 16, LUMO_IMAGE_BINARY);  // at 100 %, from (168, 142)
    ASSERT_TRUE(viewer.enableColorInfo(true));
    QSignalSpy positions(&viewer, &LumoViewer::mousePos);
    mouse(QEvent::MouseMove, QPoint(168 + 2, 142 + 5));
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0).at(0).toInt(), 2);
    EXPECT_EQ(positions.at(0).at(1).toInt(), 5);
    EXPECT_EQ(QToolTip::text(), "X: 2, Y: 5\nRGB(255, 255, 255)\nHTML(#FFFFFF)");
    mouse(QEvent::MouseMove, QPoint(168 + 10, 142 + 5));
    EXPECT_EQ(QToolTip::text(), "X: 10, Y: 5\nRGB(0, 0, 0)\nHTML(#000000)");
    mouse(QEvent::MouseMove, QPoint(20, 20));  // off the image, inside the view
    EXPECT_EQ(positions.last().at(0).toInt(), 0);
    EXPECT_EQ(positions.last().at(1).toInt(), 0);
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }, 3000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&viewer, &leave);
    EXPECT_EQ(positions.last().at(0).toInt(), 0);
}

TEST_F(ViewerTest, EscapeAndDoubleClickAreIgnoredWhileABarPartIsHeld) {
    show(800, 600);
    ASSERT_TRUE(viewer.realSize());
    ASSERT_TRUE(viewer.scrollBars().horizontalShown);
    QSignalSpy escapes(&viewer, &LumoViewer::escape);
    key(Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);
    mouse(QEvent::MouseButtonPress, QPoint(8, 300 - 8));  // left arrow
    EXPECT_TRUE(viewer.isInteracting());
    key(Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);
    mouse(QEvent::MouseButtonRelease, QPoint(8, 300 - 8));
    EXPECT_FALSE(viewer.isInteracting());
    QSignalSpy doubles(&viewer, &LumoViewer::doubleClicked);
    mouse(QEvent::MouseButtonDblClick, QPoint(200, 150));
    EXPECT_EQ(doubles.count(), 1);
    mouse(QEvent::MouseButtonDblClick, QPoint(8, 300 - 8));
    EXPECT_EQ(doubles.count(), 1);
}

TEST_F(ViewerTest, AnArrowMovesTheImageOnlyWhenReleasedOnItself) {
    show(800, 600);
    ASSERT_TRUE(viewer.realSize());
    const float left = viewer.imageRect().left;
    mouse(QEvent::MouseButtonPress, QPoint(8, 300 - 8));
    mouse(QEvent::MouseButtonRelease, QPoint(200, 300 - 8));  // over the track
    EXPECT_FLOAT_EQ(viewer.imageRect().left, left);
    mouse(QEvent::MouseButtonPress, QPoint(8, 300 - 8));
    mouse(QEvent::MouseButtonRelease, QPoint(8, 300 - 8));
    EXPECT_FLOAT_EQ(viewer.imageRect().left, left + 80);
    // The corner does nothing on release.
    mouse(QEvent::MouseButtonPress, QPoint(400 - 8, 300 - 8));
    mouse(QEvent::MouseButtonRelease, QPoint(400 - 8, 300 - 8));
    EXPECT_FLOAT_EQ(viewer.imageRect().left, left + 80);
}

TEST_F(ViewerTest, AMinimumLengthSliderDragsTheImageFromEdgeToEdge) {
    show(8000, 100, LUMO_IMAGE_GRAY);
    ASSERT_TRUE(viewer.realSize());
    ASSERT_TRUE(viewer.scrollBars().horizontalShown);
    ASSERT_FALSE(viewer.scrollBars().verticalShown);
    QRect slider = viewer.scrollBars().horizontalSliderRect(viewer.size(), viewer.imageRect());
    ASSERT_EQ(slider.width(), 20);
    QPoint at = slider.center();
    mouse(QEvent::MouseButtonPress, at);
    at.rx() -= 400;  // past the start: the image stops at its left edge
    mouse(QEvent::MouseMove, at);
    EXPECT_FLOAT_EQ(viewer.imageRect().left, 0);
    at.rx() += 400 - 2 * 16 - 20;  // the whole free track
    mouse(QEvent::MouseMove, at);
    mouse(QEvent::MouseButtonRelease, at);
    EXPECT_NEAR(viewer.imageRect().right, 400, 0.01);
    slider = viewer.scrollBars().horizontalSliderRect(viewer.size(), viewer.imageRect());
    EXPECT_EQ(slider.right() + 1, 400 - 16);
}

TEST_F(ViewerTest, TheWheelZoomsAboutTheCursor) {
    show(800, 600);  // fitted at 0.5, filling the view
    QWheelEvent wheel(QPointF(100, 100), viewer.mapToGlobal(QPoint(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&viewer, &wheel);
    EXPECT_NEAR(viewer.scale(), 0.6, 1e-6);
    QSignalSpy positions(&viewer, &LumoViewer::mousePos);
    mouse(QEvent::MouseMove, QPoint(100, 100));
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0).at(0).toInt(), 200);
    EXPECT_EQ(positions.at(0).at(1).toInt(), 200);
}

TEST_F(ViewerTest, OnlyALeftPressOnAShownImageStartsAPan) {
    mouse(QEvent::MouseButtonPress, QPoint(200, 150));
    EXPECT_FALSE(viewer.isInteracting());
    mouse(QEvent::MouseButtonRelease, QPoint(200, 150));
    show(800, 600);
    ASSERT_TRUE(viewer.realSize());
    mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::RightButton);
    EXPECT_FALSE(viewer.isInteracting());
    mouse(QEvent::MouseButtonRelease, QPoint(200, 150), Qt::RightButton);
    const ScrolledRect before = viewer.imageRect();
    mouse(QEvent::MouseButtonPress, QPoint(200, 150));
    EXPECT_TRUE(viewer.isInteracting());
    EXPECT_FALSE(viewer.zoomIn());  // refused while panning
    mouse(QEvent::MouseMove, QPoint(230, 140));
    mouse(QEvent::MouseButtonRelease, QPoint(230, 140));
    EXPECT_FLOAT_EQ(viewer.imageRect().left, before.left + 30);
    EXPECT_FLOAT_EQ(viewer.imageRect().top, before.top - 10);
}

TEST_F(ViewerTest, DroppedUrlsBecomeLocalPathsOrEmptyNames) {
    QMimeData text;
    text.setText("no urls");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(&viewer, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(viewer.isInteracting());

    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile("/tmp/a page.jpg"), QUrl("http://example.invalid/b.jpg")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(viewer.isInteracting());
    std::vector<QString> dropped;
    QObject::connect(&viewer, &LumoViewer::dropFiles,
                     [&](const QObject*, std::vector<QString> files) { dropped = files; });
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &drop);
    EXPECT_EQ(dropped, (std::vector<QString>{"/tmp/a page.jpg", QString()}));
    EXPECT_FALSE(viewer.isInteracting());
}
