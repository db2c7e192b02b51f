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
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "QarnImgFmt.h"
#include "dialogs/dialog_image_info.h"
#include "dialogs/dialog_move_to.h"
#include "editor/dialog_image_editor.h"
#include "editor/graphics_scene.h"
#include "main_window.h"
#include "pagelist/thumb_decode.h"
#include "saveas/dialog_save_message_box.h"
#include "status_bar.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// A page of the given size and resolution, grey or colour, its pixels a pattern.
QString writePage(const QString& path, int w, int h, LumoUInt xDpi, LumoUInt yDpi,
                  LumoUInt type = LUMO_IMAGE_RGB, int fill = -1) {
    LumoImage image = nullptr;
    EXPECT_EQ(LumoBase_CreateImage(w, h, type, LUMO_ORIGIN_TOP_LEFT, &image), LUMO_OK);
    unsigned char* data = nullptr;
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    LumoBase_GetImageData(image, &data);
    for (LumoUInt i = 0; i < info.widthStep * info.height; ++i)
        data[i] = fill < 0 ? (unsigned char)(i * 7) : (unsigned char)fill;
    LumoBase_SetImageDpi(image, xDpi, yDpi);
    EXPECT_EQ(LumoImgFmt_SaveImage(image, 0, nullptr, QFile::encodeName(path).constData()),
              LUMO_OK);
    LumoBase_DestroyImage(image);
    return QDir::cleanPath(path);
}

QString writeTiff(const QString& path, int pages) {
    LumoTiffWriter writer = nullptr;
    EXPECT_EQ(LumoImgFmt_OpenTiffWriter(QFile::encodeName(path).constData(), &writer), LUMO_OK);
    for (int i = 0; i < pages; ++i) {
        LumoImage image = nullptr;
        LumoBase_CreateImage(32, 24, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, &image);
        LumoTiffSaveInfo save{1, 80, 2, 200, 200};
        EXPECT_EQ(LumoImgFmt_SaveImageToTiffWriter(writer, image, &save), LUMO_OK);
        LumoBase_DestroyImage(image);
    }
    EXPECT_EQ(LumoImgFmt_CloseTiffWriter(writer), LUMO_OK);
    return QDir::cleanPath(path);
}

QString writeBytes(const QString& path, int size) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    return QDir::cleanPath(path);
}

QString identify(const QString& format, const QString& file) {
    QProcess p;
    p.start("identify", {"-format", format, file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs what is given on the next modal dialog of type T once it is up; false when none came.
template <typename T>
void onModal(const std::function<void(T*)>& act, bool* came) {
    *came = false;
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        *came = true;
        act(dialog);
    });
}

void answerSaveQuestion(const char* button, bool* asked) {
    onModal<Dialog_SaveMessageBox>(
        [=](Dialog_SaveMessageBox* box) { box->findChild<QPushButton*>(button)->click(); }, asked);
}

class PageEvents : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        folder = QString::fromStdString(makeTempFolder());
        window = std::make_unique<MainWindow>("english");
    }
    void TearDown() override { window.reset(); }
    LumoThumbnail& list() { return *window->thumbnail(); }
    void trigger(const char* name) { window->action(name)->trigger(); }
    bool gridShown() const {
        return !window->fragment()->isHidden() && window->viewer()->isHidden();
    }
    LumoThumbItemInfo itemInfo(int index) {
        LumoThumbItemInfo info;
        EXPECT_TRUE(list().getItemInfo(index, info));
        return info;
    }
    QStringList listed() {
        std::vector<LumoThumbItemInfo> infos;
        list().getItemInfos(infos);
        QStringList names;
        for (const auto& info : infos) names << QFileInfo(info.fileName).completeBaseName();
        return names;
    }
    QString statusLabel(const char* name) {
        auto* label = window->statusBarWidget()->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;
    QString folder;
    std::unique_ptr<MainWindow> window;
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
    EXPECT_EQ(statusLabel("lbl_size"), "0*0*0");
    // While the grid shows, the viewer follows nothing and a thumbnail's double click is idle.
    ASSERT_TRUE(list().setCurrItem(0));
    emit list().itemDoubleClicked(0, itemInfo(0));
    EXPECT_TRUE(gridShown());
    EXPECT_TRUE(window->currentFile().isEmpty());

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
    const struct {
        const char* button;
        const char* sizeAfter;
    } cases[] = {{"pbtn_No", "40 30"}, {"pbtn_yes", "30 40"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.button);
        const QString page = writePage(folder + "/" + k.button + ".png", 40, 30, 200, 200);
        ASSERT_TRUE(list().addItem(page));
        ASSERT_TRUE(window->showPageInViewer(page, 1, 0));
        trigger("act_90Left");
        ASSERT_TRUE(window->isModified());
        bool asked = false;
        answerSaveQuestion(k.button, &asked);
        emit window->viewer()->escape();
        EXPECT_TRUE(asked);
        EXPECT_EQ(identify("%w %h", page), k.sizeAfter);
        EXPECT_TRUE(gridShown());
        EXPECT_FALSE(window->isModified());
        emit window->fragment()->itemDoubleClicked(0, itemInfo(0));
        ASSERT_FALSE(gridShown());
    }
    // A page of a multi-page file cannot be saved back: nothing is asked.
    const QString tiff = writeTiff(folder + "/three.tif", 3);
    ASSERT_TRUE(list().addItem(tiff));
    ASSERT_TRUE(window->showPageInViewer(tiff, 3, 1));
    trigger("act_90Right");
    bool asked = false;
    answerSaveQuestion("pbtn_yes", &asked);
    emit window->viewer()->doubleClicked();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(gridShown());
}

TEST_F(PageEvents, ThePageFieldReadsWhatTheListReports) {
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
        ASSERT_TRUE(list().addItem(writePage(folder + "/" + name + ".png", 8, 8, 200, 200)));
    EXPECT_EQ(statusLabel("lbl_page"), "5/5");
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
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, std::chrono::seconds(10)));
    const QList<QAction*> entries = menu->actions();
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
    menu->hide();
    // The page grid has no menu of its own.
    emit window->fragment()->contextMenu(0, itemInfo(0));
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PageEvents, ImageInformationRows) {
    const QString tiff = writePage(folder + "/scan.v2.tif", 200, 100, 100, 50);
    const QString gif = writePage(folder + "/anim.gif", 16, 16, 200, 200, LUMO_IMAGE_GRAY);
    const QString multi = writeTiff(folder + "/three.tif", 3);
    const QString broken = writeBytes(folder + "/broken.png", 1536);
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
        EXPECT_EQ(rows.imageValues.mid(0, k.image.size()).join(" | ").toStdString(),
                  k.image.join(" | ").toStdString());
    }
    const PageInfoRows gifRows = pageInfoRows({gif, 1, 0});
    EXPECT_EQ(gifRows.imageKeys.mid(5, 2), QStringList({"DPI", "Print size"}));
    EXPECT_EQ(gifRows.imageValues.mid(5, 2), QStringList({"Not supported", "Not supported"}));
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
    EXPECT_EQ(list().getCurrItemIndex(), 2);
    std::vector<int> selected;
    list().getSelectedItemIndexs(selected);
    EXPECT_EQ(selected, std::vector<int>({2}));
}

TEST_F(PageEvents, TheEditorAcceptedThroughTheWindowChangesTheViewedPage) {
    const QString page = writePage(folder + "/white.png", 200, 150, 200, 200, LUMO_IMAGE_RGB, 255);
    ASSERT_TRUE(list().addItem(page));
    ASSERT_TRUE(window->showPageInViewer(page, 1, 0));
    QImage expected;
    bool came = false;
    onModal<Dialog_ImageEditor>(
        [&](Dialog_ImageEditor* dialog) {
            GraphicsScene* scene = dialog->scene();
            scene->setTool(GraphicsScene::ToolRect);
            scene->setColor(Qt::red);
            scene->setPenWidth(6);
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
            expected = dialog->getImage();
            dialog->findChild<QPushButton*>("btn_ok")->click();
        },
        &came);
    trigger("act_imageEdit");
    ASSERT_TRUE(came);
    ASSERT_EQ(expected.size(), QSize(200, 150));
    ASSERT_NE(expected.pixelColor(20, 60), QColor(Qt::white));  // the rectangle's left side
    EXPECT_TRUE(window->isModified());
    const QImage shown =
        lumoImageToQImage(window->viewer()->getImage()).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(shown, expected.convertToFormat(QImage::Format_RGB888));
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(window->viewer()->getImage(), &xDpi, &yDpi);
    EXPECT_EQ(xDpi, 200u);
    EXPECT_EQ(identify("%w %h", page), "200 150");  // not saved: automatic saving is off
}
