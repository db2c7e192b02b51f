// The main window's page navigation and view actions without a scanner: moving through the
// pages, the page-number dialog, the page grid's layouts kept across a restart, the thumbnail
// grid's dock widths, the bars' status texts, the cache's pages leaving the list, and the
// full-screen view handing back to the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "app_config.h"
#include "dialogs/dialog_open_image_index.h"
#include "fragment/dialog_fragment_layout.h"
#include "fullscreen/dialog_full_screen.h"
#include "main_window.h"
#include "status_bar.h"
#include "support/shell_session.h"

// Writes the index directly, because adding pages leaves the last one current and the tests need a
// list that has pages but no current item. Nothing else in the list is touched, the selection
// included.
struct LumoThumbnailTestAccess {
    static void clearCurrent(LumoThumbnail& list) { list.currIndex_ = -1; }
};

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Tests build their own MainWindow after SetUp has made fresh folders, since several need more
// than one window or must watch one being destroyed. A window local to a test goes before the
// fixture's members, so the prompt helpers outlive it.
class ViewActions : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        folder_ = QString::fromStdString(makeTempFolder());
    }
    QString writePage(const QString& folder, const QString& name) {
        const QString path = folder + "/" + name;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Writes p0.png, p1.png and so on, and adds them in one call. The last page added becomes
    // current, which later checks rely on: three pages leave index 2 current.
    void addPages(MainWindow& w, int count, const QString& folder) {
        std::vector<QString> names;
        for (int i = 0; i < count; ++i)
            names.push_back(writePage(folder, QString("p%1.png").arg(i)));
        ASSERT_TRUE(w.thumbnail()->addItems(names));
    }
    // The status is refreshed first because QAction::trigger() does nothing on a disabled action.
    void trigger(MainWindow& w, const char* name) {
        w.updateActionStatus();
        QAction* act = w.action(name);
        ASSERT_TRUE(act->isEnabled()) << name;
        act->trigger();
    }
    // Answers the next modal dialog of type D with the given step, then accepts or rejects it.
    template <class D>
    void answerNextDialog(std::function<void(D&)> fill, bool accept) {
        // Must be called before the step that opens the dialog. That step blocks in the dialog's
        // own event loop, and the zero timer fires there, when the dialog is already the active
        // modal widget.
        QTimer::singleShot(0, [fill, accept] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            fill(*dialog);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
    }
    ScriptedPrompts prompts_;
    ForeignBoxCloser foreign_;
    QString folder_;
};

}  // namespace

TEST_F(ViewActions, WithoutACurrentItemTheMovesStartAtTheFirstAndLastGoesToTheEnd) {
    MainWindow w("english");
    addPages(w, 3, folder_);
    LumoThumbnail* list = w.thumbnail();
    const struct {
        const char* action;
        int index;
    } cases[] = {{"act_next", 0}, {"act_previous", 0}, {"act_first", 0}, {"act_last", 2}};
    for (const auto& c : cases) {
        // Cleared for each case, since the move before it has left a current item.
        LumoThumbnailTestAccess::clearCurrent(*list);
        trigger(w, c.action);
        EXPECT_EQ(list->getCurrItemIndex(), c.index) << c.action;
        std::vector<int> selected;
        // The selection has to follow the current item, with no earlier page left selected.
        list->getSelectedItemIndexs(selected);
        EXPECT_EQ(selected, std::vector<int>{c.index}) << c.action;
    }
    list->setCurrItem(1);
    // These steps build on each other from index 1: next gives 2, previous 1, first 0, last 2.
    const struct {
        const char* action;
        int index;
    } steps[] = {{"act_next", 2}, {"act_previous", 1}, {"act_first", 0}, {"act_last", 2}};
    for (const auto& step : steps) {
        trigger(w, step.action);
        EXPECT_EQ(list->getCurrItemIndex(), step.index) << step.action;
    }
}

TEST_F(ViewActions, WithOneCurrentItemTheMovesDoNothing) {
    MainWindow w("english");
    addPages(w, 1, folder_);
    // Created after the page is added, so the signals of adding it are not counted.
    QSignalSpy spy(w.thumbnail(), &LumoThumbnail::curItemIndexChanged);
    // Calls the slots by name instead of triggering the actions, so they run even if the actions
    // are disabled for a single page. The strings must match the slot names exactly, as they are
    // looked up at run time.
    for (const char* slot : {"on_act_first_triggered", "on_act_previous_triggered",
                             "on_act_next_triggered", "on_act_last_triggered"})
        QMetaObject::invokeMethod(&w, slot);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(w.thumbnail()->getCurrItemIndex(), 0);
}

TEST_F(ViewActions, ThePageNumberDialogGoesToTheChosenPage) {
    MainWindow w("english");
    addPages(w, 4, folder_);
    int shown = -1;
    answerNextDialog<Dialog_OpenImageIndex>(
        [&shown](Dialog_OpenImageIndex& d) {
            // The box opens on the current page's number, counted from 1: the fourth page, index
            // 3, shows 4. Choosing 2 therefore leads to index 1.
            shown = d.spinBox()->value();
            d.spinBox()->setValue(2);
        },
        true);
    trigger(w, "act_openPageNum");
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(w.thumbnail()->getCurrItemIndex(), 1);
    // A rejected dialog must leave the page alone, although 4 is a valid choice.
    answerNextDialog<Dialog_OpenImageIndex>(
        [](Dialog_OpenImageIndex& d) { d.spinBox()->setValue(4); }, false);
    trigger(w, "act_openPageNum");
    EXPECT_EQ(w.thumbnail()->getCurrItemIndex(), 1);
}

TEST_F(ViewActions, TheChosenPageGridComesBackAfterARestart) {
    {
        // The inner scope destroys the window, which stands for quitting the application. Fresh
        // folders hold no stored layout, so the grid starts at 2 by 2.
        MainWindow w("english");
        EXPECT_EQ(w.fragment()->getRows(), 2);
        EXPECT_EQ(w.fragment()->getCols(), 2);
        answerNextDialog<Dialog_FragmentLayout>(
            [](Dialog_FragmentLayout& d) {
                d.rowBox()->setValue(6);
                d.colBox()->setValue(6);
            },
            true);
        w.on_act_fragCustom_triggered();
        EXPECT_EQ(w.fragment()->getRows(), 6);
        // Rejected after the row box was changed to 1, so the 6 rows must stay.
        answerNextDialog<Dialog_FragmentLayout>(
            [](Dialog_FragmentLayout& d) { d.rowBox()->setValue(1); }, false);
        w.on_act_fragCustom_triggered();
        EXPECT_EQ(w.fragment()->getRows(), 6);
    }
    // The fallback of 0 is no layout used here, so a missing entry cannot pass for a stored one.
    EXPECT_EQ(getCfgValueInt("global", "fragment-rows", 0), 6);
    EXPECT_EQ(getCfgValueInt("global", "fragment-cols", 0), 6);
    {
        MainWindow w("english");
        EXPECT_EQ(w.fragment()->getRows(), 6);
        EXPECT_EQ(w.fragment()->getCols(), 6);
        // A preset layout is stored like a custom one, replacing the 6 by 6 read back above.
        w.on_act_frag4x4_triggered();
        EXPECT_EQ(w.fragment()->getCols(), 4);
    }
    EXPECT_EQ(getCfgValueInt("global", "fragment-rows", 0), 4);
    MainWindow w("english");
    EXPECT_EQ(w.fragment()->getRows(), 4);
}

TEST_F(ViewActions, TheThumbnailGridWidensTheDockAndTheStripNarrowsItAgain) {
    MainWindow w("english");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* dock = w.findChild<QDockWidget*>("dockWidget");
    w.on_act_thumbGrid_triggered(true);
    // The dock takes its new width through the event loop, so the test waits for it instead of
    // reading it at once.
    EXPECT_TRUE(waitFor([&] { return dock->width() == 300; }, std::chrono::seconds(5)))
        << dock->width();
    EXPECT_EQ(w.thumbnail()->getLayoutType(), LumoThumbnail::Grid);
    // Widened past the grid's 300 first, so that reaching 200 shows the strip really narrows the
    // dock.
    w.resizeDocks({dock}, {350}, Qt::Horizontal);
    w.on_act_thumbGrid_triggered(false);
    EXPECT_TRUE(waitFor([&] { return dock->width() == 200; }, std::chrono::seconds(5)))
        << dock->width();
    EXPECT_EQ(w.thumbnail()->getLayoutType(), LumoThumbnail::VerticalStrip);
}

TEST_F(ViewActions, TheBarsReportTheirStateInTheStatusLine) {
    MainWindow w("english");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Each bar is hidden and then shown again, so the order matters for the visibility checks
    // after the loop. The texts are compared literally, spelling included.
    const struct {
        const char* action;
        bool checked;
        const char* text;
    } cases[] = {{"act_statusBar", false, "statusBar hidden"},
                 {"act_statusBar", true, "statusBar displayed"},
                 {"act_toolBar", false, "toolBar hidden"},
                 {"act_toolBar", true, "toolBar displayed"},
                 {"act_thumbnailBar", false, "thumbnailBar hidden"},
                 {"act_thumbnailBar", true, "thumbnailBar enabled"},
                 {"act_colorInfo", true, "colorInfo enabled"},
                 {"act_colorInfo", false, "colorInfo disenabled"}};
    for (const auto& c : cases) {
        QAction* act = w.action(c.action);
        act->setEnabled(true);
        // Set to the opposite state because trigger() toggles a checkable action: it ends at the
        // wanted state and emits triggered, which setChecked() does not.
        act->setChecked(!c.checked);
        act->trigger();
        ASSERT_EQ(act->isChecked(), c.checked);
        EXPECT_EQ(w.statusBarWidget()->statusText(), c.text) << c.action;
        EXPECT_FALSE(w.statusBarWidget()->statusIsError());
    }
    EXPECT_TRUE(w.statusBar()->isVisible());
    EXPECT_TRUE(w.findChild<QDockWidget*>("dockWidget")->isVisible());
}

TEST_F(ViewActions, ClearingTheCacheDropsItsPagesAndKeepsTheirFiles) {
    MainWindow w("english");
    const QString cache = getCachePath();
    // Made here because the page below is saved straight into it.
    ASSERT_TRUE(QDir().mkpath(cache));
    const QString cached = writePage(cache, "scan1.png");
    const QString own = writePage(folder_, "own.png");
    ASSERT_TRUE(w.thumbnail()->addItems({cached, own}));
    // Only the listed page whose file lies in the cache folder leaves the list. Its file stays on
    // disk, and the page from the other folder moves up to index 0.
    w.on_clearCache();
    ASSERT_EQ(w.thumbnail()->getItemCount(), 1);
    LumoThumbItemInfo info;
    w.thumbnail()->getItemInfo(0, info);
    EXPECT_EQ(QFileInfo(info.fileName).fileName(), "own.png");
    EXPECT_TRUE(QFileInfo::exists(cached));
}

TEST_F(ViewActions, FullScreenHidesTheWindowAndEscapeBringsItBack) {
    MainWindow w("english");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.on_act_fullscreen_triggered();
    EXPECT_EQ(w.fullScreenDialog(), nullptr);  // nothing to show
    addPages(w, 3, folder_);
    w.on_act_fullscreen_triggered();
    // A QPointer turns null when the dialog is destroyed, which tells a dialog the window has
    // merely let go of from one that is really gone.
    QPointer<Dialog_FullScreen> dialog = w.fullScreenDialog();
    ASSERT_FALSE(dialog.isNull());
    // The view opens on the list's current page, the last of the three added.
    EXPECT_EQ(dialog->currentIndex(), 2);
    EXPECT_FALSE(w.isVisible());
    QTest::keyClick(dialog->viewer(), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.fullScreenDialog(), nullptr);
    // Released once control is back in the event loop, not inside its own key handler.
    EXPECT_FALSE(dialog.isNull());
    // No event loop runs here to carry out a deferred deletion, so these events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ViewActions, ClosingTheFullScreenViewAsAWindowManagerDoesReturnsToTheWindow) {
    MainWindow w("english");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    addPages(w, 3, folder_);
    int lastWindowClosed = 0;
    // Qt emits this when the last visible window closes, and by default the application then
    // quits. The count stays 0 only if the main window is visible again before the dialog counts
    // as closed.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++lastWindowClosed; });
    w.on_act_fullscreen_triggered();
    QPointer<Dialog_FullScreen> dialog = w.fullScreenDialog();
    ASSERT_FALSE(dialog.isNull());
    // The window manager's close button and Alt+F4 arrive as a close event.
    QCloseEvent close;
    // Sent directly, the event reaches the dialog's handler without the hiding that
    // QWidget::close() adds, so the return to the window must come from the handler itself.
    QCoreApplication::sendEvent(dialog, &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.fullScreenDialog(), nullptr);
    EXPECT_EQ(lastWindowClosed, 0);
    EXPECT_EQ(w.thumbnail()->getItemCount(), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // And the same through the window's own close, which hides it as the manager's does.
    w.on_act_fullscreen_triggered();
    // Fetched again, as the first dialog is deleted and the window has made a new one.
    dialog = w.fullScreenDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(lastWindowClosed, 0);
    EXPECT_EQ(w.thumbnail()->getItemCount(), 3);
}

TEST_F(ViewActions, AWindowClosedDuringFullScreenReleasesTheDialog) {
    QPointer<Dialog_FullScreen> dialog;
    {
        MainWindow w("english");
        addPages(w, 2, folder_);
        w.on_act_fullscreen_triggered();
        dialog = w.fullScreenDialog();
        ASSERT_FALSE(dialog.isNull());
    }
    // No deferred deletions are sent in between, so the dialog must be destroyed along with the
    // window and not merely scheduled for it.
    EXPECT_TRUE(dialog.isNull());
}
