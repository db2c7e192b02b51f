// The full-screen view: the step buttons at the ends of the list, pages that can no longer be
// read, the fading controls, and leaving by Escape with the dialog released once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>

#include "fullscreen/dialog_full_screen.h"
#include "support/fake_dialog_host.h"
#include "support/page_files.h"
#include "viewer/lumo_viewer.h"

using namespace pages_test;

namespace {

class FullScreen : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeJpeg(dir.file(name), 40, 30);
    }
    std::vector<LumoThumbItemInfo> items(std::initializer_list<const char*> names) const {
        std::vector<LumoThumbItemInfo> infos;
        for (const char* name : names) infos.push_back({dir.file(name), 1, 0});
        return infos;
    }
    // Opened as the application opens it: a window of its own, active.
    Dialog_FullScreen* open(const std::vector<LumoThumbItemInfo>& infos, int current) {
        auto* dialog = new Dialog_FullScreen(&host, infos, current);
        host.fullScreen = dialog;
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    // What the application's event loop does with a released object once control is back.
    static void releaseDeferred() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void TearDown() override { delete host.fullScreen.data(); }
    TempDir dir;
    FakeDialogHost host;
};

}  // namespace

TEST_F(FullScreen, OpenedOnTheLastPageOnlyStepsBack) {
    Dialog_FullScreen* dialog = open(items({"a.jpg", "b.jpg", "c.jpg"}), 2);
    EXPECT_TRUE(dialog->isFullScreen());
    EXPECT_FALSE(dialog->nextPageButton()->isEnabled());
    EXPECT_TRUE(dialog->prevPageButton()->isEnabled());
    EXPECT_TRUE(dialog->prevButton()->isHidden());
    EXPECT_TRUE(dialog->nextButton()->isHidden());
    ASSERT_NE(dialog->viewer()->getImage(), nullptr);
    // A button's shortcut clicks it as an animated press, released a moment later.
    QTest::keyClick(dialog, Qt::Key_Right);
    // A press in progress ends with its click; a button that took no press has nothing pending.
    EXPECT_TRUE(waitFor([&] { return !dialog->nextPageButton()->isDown(); }, 2000));
    EXPECT_EQ(dialog->currentIndex(), 2);
    QTest::keyClick(dialog, Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return dialog->currentIndex() == 1; }, 2000));
    EXPECT_TRUE(dialog->nextPageButton()->isEnabled());
    // The page steps stay hidden and do nothing.
    QTest::keyClick(dialog, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return !dialog->nextButton()->isDown(); }, 2000));
    EXPECT_EQ(dialog->currentIndex(), 1);
}

TEST_F(FullScreen, OnePageDisablesBothSteps) {
    Dialog_FullScreen* dialog = open(items({"a.jpg"}), 0);
    EXPECT_FALSE(dialog->nextPageButton()->isEnabled());
    EXPECT_FALSE(dialog->prevPageButton()->isEnabled());
}

TEST_F(FullScreen, APageWhoseFileIsGoneShowsAnEmptyViewerAndTheStepsMoveOn) {
    const auto infos = items({"a.jpg", "b.jpg", "c.jpg"});
    ASSERT_TRUE(QFile::remove(dir.file("b.jpg")));
    Dialog_FullScreen* dialog = open(infos, 0);
    ASSERT_NE(dialog->viewer()->getImage(), nullptr);
    dialog->nextPageButton()->click();
    EXPECT_EQ(dialog->currentIndex(), 1);
    EXPECT_EQ(dialog->viewer()->getImage(), nullptr);
    EXPECT_TRUE(dialog->nextPageButton()->isEnabled());
    dialog->nextPageButton()->click();
    EXPECT_EQ(dialog->currentIndex(), 2);
    EXPECT_NE(dialog->viewer()->getImage(), nullptr);
}

TEST_F(FullScreen, TheControlsFadeAfterTheTimerAndComeBackWithTheMouse) {
    Dialog_FullScreen* dialog = open(items({"a.jpg", "b.jpg"}), 0);
    EXPECT_TRUE(dialog->hideTimer()->isActive());
    EXPECT_DOUBLE_EQ(dialog->controlFade()->opacity(), Dialog_FullScreen::kShownOpacity);
    QMetaObject::invokeMethod(dialog->hideTimer(), "timeout");
    EXPECT_EQ(dialog->controlAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(dialog->exitAnimation()->state(), QAbstractAnimation::Running);
    dialog->controlAnimation()->setCurrentTime(Dialog_FullScreen::kFadeMs);
    dialog->exitAnimation()->setCurrentTime(Dialog_FullScreen::kFadeMs);
    EXPECT_DOUBLE_EQ(dialog->controlFade()->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(dialog->exitFade()->opacity(), 0.0);
    // Transparent controls still work.
    dialog->nextPageButton()->click();
    EXPECT_EQ(dialog->currentIndex(), 1);
    QTest::mouseMove(dialog->viewer(), QPoint(100, 100));
    emit dialog->viewer()->mousePos(100, 100);
    EXPECT_DOUBLE_EQ(dialog->controlFade()->opacity(), Dialog_FullScreen::kShownOpacity);
    EXPECT_EQ(dialog->controlAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(dialog->hideTimer()->isActive());
}

TEST_F(FullScreen, EscapeHandsBackToTheHostWhichReleasesTheDialogOnce) {
    QPointer<Dialog_FullScreen> dialog = open(items({"a.jpg", "b.jpg"}), 1);
    QTest::keyClick(dialog->viewer(), Qt::Key_Escape);
    EXPECT_EQ(host.fullScreenEnds, 1);
    EXPECT_FALSE(dialog.isNull());  // not while its own slot runs
    releaseDeferred();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(FullScreen, TheExitButtonHandsBackToo) {
    QPointer<Dialog_FullScreen> dialog = open(items({"a.jpg"}), 0);
    dialog->exitButton()->click();
    EXPECT_EQ(host.fullScreenEnds, 1);
    releaseDeferred();
    EXPECT_TRUE(dialog.isNull());
}
