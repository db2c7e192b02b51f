// The main window between its page grid and its viewer, on files on disk: a grid page opens in
// the viewer, Escape or a double click go back (an edited single-page file is offered for saving
// first); the page field, the page context menu, the image information of a page, moving a page
// and the image editor accepted through the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <functional>

#include "QarnImgFmt.h"
#include "dialogs/dialog_image_info.h"
#include "dialogs/dialog_move_to.h"
#include "editor/dialog_image_editor.h"
#include "editor/graphics_scene.h"
#include "main_window.h"
#include "pagelist/thumb_decode.h"
#include "status_bar.h"
#include "support/shell_session.h"
#include "support/window_fixture.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Drives the main window by emitting the signals of its viewer, grid and thumbnail list and by
// triggering its actions, then reads the result from the status labels, the list, the viewer's
// image and the files on disk. The viewer follows the list's current page only while it is shown,
// so whether grid or viewer is up decides what a selection does. A handler for a modal dialog has
// to be registered before the action that opens it, because the dialog runs and closes inside that
// call; the handler's flag is checked right after it.
QString writeBytes(const QString& path, int size) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    return QDir::cleanPath(path);
}

class PageEvents : public WindowFixture {
protected:
    // Uses isHidden(), which reports explicit hiding, so the answer does not depend on the
    // top-level window being on screen. Both widgets are tested, so a false result alone does not
    // prove that the viewer is shown.
    bool gridShown() const {
        return !window->fragment()->isHidden() && window->viewer()->isHidden();
    }
    // ASSERT_TRUE cannot be used in a function that returns a value, so a bad index is recorded as
    // a failure and the test goes on.
    LumoThumbItemInfo itemInfo(int index) {
        LumoThumbItemInfo info;
        EXPECT_TRUE(list().getItemInfo(index, info));
        return info;
    }
    // A label that is not found reads as an empty string, so a wrong name fails the comparison
    // instead of crashing.
    QString statusLabel(const char* name) {
        auto* label = window->statusBarWidget()->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
};

}  // namespace

TEST_F(PageEvents, AGridPageOpensInTheViewerAndEscapeOrADoubleClickGoBack) {
    const QString a = writePage(folder + "/a.png", 20, 10, 200, 200);
    const QString b = writePage(folder + "/b.png", 30, 20, 200, 200);
    const QString c = writePage(folder + "/c.png", 40, 30, 200, 200);
    ASSERT_TRUE(list().addItems({a, b, c}));
    ASSERT_TRUE(list().setCurrItem(1));
    ASSERT_EQ(window->currentFile(), b);

    emit window->viewer()->escape();
    EXPECT_TRUE(gridShown());
    EXPECT_EQ(window->viewer()->getImage(), nullptr);
    EXPECT_TRUE(window->currentFile().isEmpty());
    // Width, height and bits per pixel; with no image in the viewer all three are 0.
    EXPECT_EQ(statusLabel("lbl_size"), "0*0*0");
    // While the grid shows, the viewer follows nothing and a thumbnail's double click is idle.
    ASSERT_TRUE(list().setCurrItem(0));
    emit list().itemDoubleClicked(0, itemInfo(0));
    EXPECT_TRUE(gridShown());
    EXPECT_TRUE(window->currentFile().isEmpty());

    // The list's current item is still 0 here, so ending up on c shows that the window opens the
    // index carried by the signal, not the page selected in the list.
    emit window->fragment()->itemDoubleClicked(2, itemInfo(2));
    EXPECT_FALSE(gridShown());
    EXPECT_FALSE(window->viewer()->isHidden());
    EXPECT_EQ(window->currentFile(), c);
    EXPECT_EQ(statusLabel("lbl_size"), "40*30*24");

    emit window->viewer()->doubleClicked();
    EXPECT_TRUE(gridShown());
    EXPECT_TRUE(window->currentFile().isEmpty());
}

TEST_F(PageEvents, LeavingTheViewerWithAnUnsavedEditAsksAsASwitchDoes) {
    // A left turn makes the 40 x 30 page 30 x 40, so the size read from the file tells whether the
    // edit was written (yes) or dropped (No).
    const struct {
        const char* button;
        const char* sizeAfter;
    } cases[] = {{"pbtn_No", "40 30"}, {"pbtn_yes", "30 40"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.button);
        const QString page = writePage(folder + "/" + k.button + ".png", 40, 30, 200, 200);
        // A fatal failure inside show() only leaves show() itself; this wrapper makes it end the
        // test too.
        ASSERT_NO_FATAL_FAILURE(show(page));
        trigger("act_90Left");
        ASSERT_TRUE(window->isModified());
        bool asked = false;
        answerSaveQuestion(k.button, &asked);
        emit window->viewer()->escape();
        EXPECT_TRUE(asked);
        EXPECT_EQ(identify("%w %h", page), k.sizeAfter);
        EXPECT_TRUE(gridShown());
        EXPECT_FALSE(window->isModified());
        // Brings the viewer back for the next round, since leaving the viewer again needs it
        // shown. Item 0 will do, as the next round shows its own page.
        emit window->fragment()->itemDoubleClicked(0, itemInfo(0));
        ASSERT_FALSE(gridShown());
    }
    // A page of a multi-page file cannot be saved back: nothing is asked.
    const QString tiff = writeTiff(folder + "/three.tif", 3);
    ASSERT_NO_FATAL_FAILURE(show(tiff, 3, 1));
    trigger("act_90Right");
    bool asked = false;
    // Registered although no question is expected: if one came, it would be answered and set the
    // flag, and the check below would fail.
    answerSaveQuestion("pbtn_yes", &asked);
    emit window->viewer()->doubleClicked();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(gridShown());
}

TEST_F(PageEvents, ThePageFieldReadsWhatTheListReports) {
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
        ASSERT_TRUE(list().addItem(writePage(folder + "/" + name + ".png", 8, 8, 200, 200)));
    // Adding makes the newest page current, so the field stands at the last page without a call to
    // setCurrItem().
    EXPECT_EQ(statusLabel("lbl_page"), "5/5");
    // Only the signal is sent; the list keeps its current item. The field takes the second
    // argument plus one, so -1 reads as 0, while the total still comes to 5.
    emit list().curItemIndexChanged(4, -1);
    EXPECT_EQ(statusLabel("lbl_page"), "0/5");
    ASSERT_TRUE(list().setCurrItem(1));
    EXPECT_EQ(statusLabel("lbl_page"), "2/5");
    emit window->viewer()->mousePos(12, 34);
    EXPECT_EQ(statusLabel("lbl_mousePos"), "X:12, Y:34");
    emit window->viewer()->scaleChanged(1.5);
    EXPECT_EQ(statusLabel("lbl_zoom"), "150%");
}

TEST_F(PageEvents, TheContextMenuOfTheListShowsThePageEntries) {
    ASSERT_TRUE(list().addItem(writePage(folder + "/one.png", 8, 8, 200, 200)));
    emit list().contextMenu(0, itemInfo(0));
    QMenu* menu = window->pageMenu();
    // The menu need not be open when the emit returns, so its visibility is polled for up to ten
    // seconds.
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, std::chrono::seconds(10)));
    const QList<QAction*> entries = menu->actions();
    // Fatal on purpose: the checks below index up to entry 9.
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries[0], window->action("act_deleteFile"));
    EXPECT_EQ(entries[1], window->action("act_closeFile"));
    EXPECT_EQ(entries[2], window->action("act_closeAll"));
    EXPECT_EQ(entries[3], window->action("act_Export"));
    EXPECT_EQ(entries[5], window->moveToAction());
    ASSERT_NE(entries[7]->menu(), nullptr);
    EXPECT_EQ(
        entries[7]->menu()->actions(),
        QList<QAction*>({window->action("act_insert"), window->action("act_insertFromScanner")}));
    EXPECT_TRUE(entries[9]->isCheckable());
    EXPECT_FALSE(entries[9]->isChecked());
    EXPECT_TRUE(window->moveToAction()->isEnabled());  // the page is selected
    // Hidden first, so that a menu visible after the grid's signal could only have been opened by
    // that signal.
    menu->hide();
    // The page grid has no menu of its own.
    emit window->fragment()->contextMenu(0, itemInfo(0));
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PageEvents, ImageInformationRows) {
    // Two dots in the name: only the last suffix is split off, giving the name "scan.v2" and the
    // type "tif". 200 pixels at 100 DPI and 100 pixels at 50 DPI both come to 2.00 inches, or 5.08
    // cm.
    const QString tiff = writePage(folder + "/scan.v2.tif", 200, 100, 100, 50);
    const QString gif = writePage(folder + "/anim.gif", 16, 16, 200, 200, LUMO_IMAGE_GRAY);
    const QString multi = writeTiff(folder + "/three.tif", 3);
    // A run of 'x' bytes is no image, so the image rows fall back to zeros and "None" while the
    // file rows stay filled. 1536 / 1024 gives the 1.50 KB.
    const QString broken = writeBytes(folder + "/broken.png", 1536);
    // Exactly 1024 bytes is still shown in bytes; the step to KB comes only above that.
    const QString small = writeBytes(folder + "/small.jpg", 1024);
    const struct {
        LumoThumbItemInfo page;
        const char* name;
        const char* size;  // nullptr: not checked
        QStringList image;
    } cases[] = {
        {{tiff, 1, 0},
         "scan.v2",
         nullptr,
         {"tif", "200", "100", "24", "Color", "100 x 50", "5.08 x 5.08 cm, 2.00 x 2.00 inches",
          "1/1"}},
        {{gif, 1, 0}, "anim", nullptr, {"gif"}},
        {{multi, 3, 1}, "three", nullptr, {"tif", "32", "24", "8", "Gray"}},
        {{broken, 1, 0},
         "broken",
         "1.50 KB (1,536)",
         {"png", "0", "0", "0", "None", "0 x 0", "0.00 x 0.00 cm, 0.00 x 0.00 inches", "1/1"}},
        {{small, 1, 0}, "small", "1024.00 B (1,024)", {"jpg", "0", "0", "0", "None"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.page.fileName.toStdString());
        const PageInfoRows rows = pageInfoRows(k.page);
        // The row counts are fatal because the checks below use fixed indexes into these lists.
        ASSERT_EQ(rows.fileKeys.size(), 6);
        ASSERT_EQ(rows.fileValues.size(), 6);
        ASSERT_EQ(rows.imageKeys.size(), 8);
        ASSERT_EQ(rows.imageValues.size(), 8);
        EXPECT_EQ(rows.fileKeys[2], "File size");
        EXPECT_EQ(rows.fileValues[0], k.name);
        EXPECT_EQ(rows.fileValues[1], QFileInfo(k.page.fileName).absoluteFilePath());
        if (k.size) {
            EXPECT_EQ(rows.fileValues[2], k.size);
        }
        EXPECT_EQ(rows.fileValues[4],
                  QFileInfo(k.page.fileName).lastModified().toString("yyyy-MM-dd hh:mm:ss"));
        // Compares only as many leading values as the case lists, so a case may stop early.
        // Joining them puts the whole row set into the failure message.
        EXPECT_EQ(rows.imageValues.mid(0, k.image.size()).join(" | ").toStdString(),
                  k.image.join(" | ").toStdString());
    }
    const PageInfoRows gifRows = pageInfoRows({gif, 1, 0});
    EXPECT_EQ(gifRows.imageKeys.mid(5, 2), QStringList({"DPI", "Print size"}));
    EXPECT_EQ(gifRows.imageValues.mid(5, 2), QStringList({"Not supported", "Not supported"}));
    // pageIndex counts from zero and the row from one: index 1 of 3 reads "2/3".
    EXPECT_EQ(pageInfoRows({multi, 3, 1}).imageValues[7], "2/3");
}

TEST_F(PageEvents, ImageInformationOfTheCurrentPageThroughTheWindow) {
    const QString gif = writePage(folder + "/anim.gif", 16, 16, 200, 200, LUMO_IMAGE_GRAY);
    ASSERT_TRUE(list().addItem(gif));
    ASSERT_TRUE(window->action("act_imageInfo")->isEnabled());
    QStringList shown;
    bool came = false;
    onModal<Dialog_ImageInfo>(
        [&](Dialog_ImageInfo* dialog) {
            QTreeWidgetItem* image = dialog->tree()->topLevelItem(1);
            // If the second top-level item is absent, the loop is skipped and the list stays
            // empty, so the checks after the dialog fail; accept() is still reached and the dialog
            // closes.
            for (int i = 0; image && i < image->childCount(); ++i)
                shown << image->child(i)->text(0) + "=" + image->child(i)->text(1);
            dialog->accept();
        },
        &came);
    trigger("act_imageInfo");
    ASSERT_TRUE(came);
    EXPECT_TRUE(shown.contains("DPI=Not supported")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Print size=Not supported"));
}

TEST_F(PageEvents, MoveToMovesTheCurrentPage) {
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_TRUE(list().addItem(writePage(folder + "/" + name + ".png", 8, 8, 200, 200)));
    ASSERT_TRUE(list().setCurrItem(0));
    ASSERT_TRUE(window->moveToAction()->isEnabled());
    int minimum = 0, maximum = 0, start = 0;
    bool came = false;
    onModal<Dialog_MoveTo>(
        [&](Dialog_MoveTo* dialog) {
            minimum = dialog->spinBox()->minimum();
            maximum = dialog->spinBox()->maximum();
            start = dialog->spinBox()->value();
            // The box counts positions from one. Page a leaves index 0 and lands on position 3,
            // index 2, which turns a b c d into b c a d.
            dialog->spinBox()->setValue(3);
            dialog->accept();
        },
        &came);
    window->moveToAction()->trigger();
    ASSERT_TRUE(came);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 4);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(listed(), QStringList({"b", "c", "a", "d"}));
    // The current item and the selection travel with the moved page instead of staying at index 0.
    EXPECT_EQ(list().getCurrItemIndex(), 2);
    std::vector<int> selected;
    list().getSelectedItemIndexs(selected);
    EXPECT_EQ(selected, std::vector<int>({2}));
}

TEST_F(PageEvents, TheEditorAcceptedThroughTheWindowChangesTheViewedPage) {
    const QString page = writeWhitePage(folder + "/white.png", 200, 150);
    ASSERT_NO_FATAL_FAILURE(show(page));
    QImage expected;
    bool came = false;
    onModal<Dialog_ImageEditor>(
        [&](Dialog_ImageEditor* dialog) {
            GraphicsScene* scene = dialog->scene();
            scene->setTool(GraphicsScene::ToolRect);
            scene->setColor(Qt::red);
            scene->setPenWidth(6);
            // Builds the events as Qt delivers them: a move carries no causing button but reports
            // the left one as held, and a release names the left button with none held any more.
            // sendEvent() is synchronous, so the rectangle is complete after the last call.
            const auto send = [&](QEvent::Type type, QPointF at) {
                QGraphicsSceneMouseEvent event(type);
                event.setScenePos(at);
                event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton
                                                                       : Qt::LeftButton);
                event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton
                                                                           : Qt::LeftButton);
                QCoreApplication::sendEvent(scene, &event);
            };
            send(QEvent::GraphicsSceneMousePress, {20, 20});
            send(QEvent::GraphicsSceneMouseMove, {80, 60});
            send(QEvent::GraphicsSceneMouseMove, {120, 100});
            send(QEvent::GraphicsSceneMouseRelease, {120, 100});
            // Taken before OK is clicked, while the dialog is still open with the drawing in it.
            expected = dialog->getImage();
            dialog->findChild<QPushButton*>("btn_ok")->click();
        },
        &came);
    trigger("act_imageEdit");
    ASSERT_TRUE(came);
    ASSERT_EQ(expected.size(), QSize(200, 150));
    // The rectangle runs from (20,20) to (120,100), so x = 20, y = 60 lies on its left edge under
    // the 6-wide pen. Without this check two blank white images would compare equal further down.
    ASSERT_NE(expected.pixelColor(20, 60), QColor(Qt::white));  // the rectangle's left side
    EXPECT_TRUE(window->isModified());
    // Both images are brought to one pixel format, because QImage's comparison also looks at the
    // format.
    const QImage shown =
        lumoImageToQImage(window->viewer()->getImage()).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(shown, expected.convertToFormat(QImage::Format_RGB888));
    // The resolution is checked apart from the pixels: the edited image has to keep the page's
    // DPI.
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(window->viewer()->getImage(), &xDpi, &yDpi);
    EXPECT_EQ(xDpi, 200u);
    EXPECT_EQ(identify("%w %h", page), "200 150");  // not saved: automatic saving is off
}
