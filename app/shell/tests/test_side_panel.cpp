// The adjustment side panel and its handle float over the main window's right edge: hidden until
// an image is shown, placed just outside the edge with the handle at it, slid in and out by the
// handle, and kept in place when the window is resized.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QImage>
#include <QPropertyAnimation>
#include <QPushButton>

#include "adjust/widget_imgproc_sidebar.h"
#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

class SidePanel : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        window = std::make_unique<MainWindow>("english");
        window->resize(900, 700);
        window->show();
        runEventsFor(std::chrono::milliseconds(50));
    }
    void TearDown() override { window.reset(); }
    void showAnImage() {
        const QString file = QString::fromStdString(makeTempFolder()) + "/page.png";
        QImage page(60, 40, QImage::Format_RGB32);
        page.fill(Qt::white);
        ASSERT_TRUE(page.save(file));
        ASSERT_TRUE(window->thumbnail()->addItem(file));
        ASSERT_TRUE(window->thumbnail()->setCurrItem(0));
        ASSERT_TRUE(waitFor([&] { return window->viewer()->getImage() != nullptr; }));
        window->updateActionStatus();
    }
    // Ends the running slide at once.
    void finishSlide() {
        for (auto* animation : window->findChildren<QPropertyAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
    }
    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;  // the source's "no scanner" box
    std::unique_ptr<MainWindow> window;
};

TEST_F(SidePanel, HiddenUntilAnImageIsShownThenJustOutsideTheRightEdge) {
    QWidget* panel = window->sideBar();
    QPushButton* handle = window->sideBarHandle();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(handle->isVisible());
    EXPECT_EQ(handle->text(), "<<");
    EXPECT_EQ(handle->size(), QSize(25, 50));

    showAnImage();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(handle->isVisible());
    const int W = window->width(), H = window->height();
    EXPECT_EQ(panel->pos(), QPoint(W, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - 25, H / 2 - 25));
}

TEST_F(SidePanel, TheHandleSlidesThePanelInAndOutAndResizingKeepsItPlaced) {
    showAnImage();
    QWidget* panel = window->sideBar();
    QPushButton* handle = window->sideBarHandle();
    handle->click();
    finishSlide();
    int W = window->width(), H = window->height();
    const int w = panel->width();
    EXPECT_TRUE(window->isSideBarShown());
    EXPECT_EQ(handle->text(), ">>");
    EXPECT_EQ(panel->pos(), QPoint(W - w, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - w - 25, H / 2 - 25));

    // Shown, a resize keeps the handle flush against the panel.
    window->resize(1000, 760);
    runEventsFor(std::chrono::milliseconds(50));
    W = window->width();
    H = window->height();
    EXPECT_EQ(panel->pos(), QPoint(W - w, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - w - 25, H / 2 - 25));

    handle->click();
    finishSlide();
    EXPECT_FALSE(window->isSideBarShown());
    EXPECT_EQ(handle->text(), "<<");
    // Hidden, a resize keeps the panel fully outside and only the handle at the edge.
    window->resize(880, 640);
    runEventsFor(std::chrono::milliseconds(50));
    W = window->width();
    H = window->height();
    EXPECT_EQ(panel->pos(), QPoint(W, H / 2 - panel->height() / 2));
    EXPECT_EQ(handle->pos(), QPoint(W - 25, H / 2 - 25));
}

}  // namespace
