// Saves pictures of the image editor opened from the main window on its viewed page (run on a
// display, under xvfb-run), into build/artifacts/app/: main_window_image_editor.png with the
// page annotated (a rectangle, an arrow, a stroke, a mask and a text box), and
// main_window_edited.png with the window's viewer showing the page after OK.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "editor/dialog_image_editor.h"
#include "editor/graphics_scene.h"
#include "editor/graphics_text_edit.h"
#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// A letter page with lines of "text", so that the annotations stand out.
QString writeLetterPage(const QString& folder) {
    QImage page(850, 1100, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(QPen(QColor(60, 60, 60), 6));
    for (int y = 120; y < 1000; y += 40) p.drawLine(90, y, y % 200 ? 760 : 520, y);
    p.end();
    const QString path = folder + "/letter.png";
    EXPECT_TRUE(page.save(path, "PNG"));
    return path;
}

QString artifact(const char* name) {
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str());
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder + "/" + name;
}

void send(GraphicsScene* scene, QEvent::Type type, QPointF at) {
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
}

void drag(GraphicsScene* scene, QPointF from, QPointF to) {
    send(scene, QEvent::GraphicsSceneMousePress, from);
    send(scene, QEvent::GraphicsSceneMouseMove, (from + to) / 2);
    send(scene, QEvent::GraphicsSceneMouseMove, to);
    send(scene, QEvent::GraphicsSceneMouseRelease, to);
}

void annotate(Dialog_ImageEditor* dialog) {
    GraphicsScene* scene = dialog->scene();
    auto tool = [&](const char* name) { dialog->findChild<QPushButton*>(name)->click(); };
    scene->setPenWidth(5);
    tool("btn_rect");
    drag(scene, {80, 100}, {560, 330});
    tool("btn_arrow");
    drag(scene, {700, 600}, {560, 360});
    tool("btn_pen");
    drag(scene, {100, 700}, {400, 760});
    tool("btn_mask");
    drag(scene, {450, 880}, {780, 960});
    tool("btn_text");
    send(scene, QEvent::GraphicsSceneMousePress, {470, 640});
    send(scene, QEvent::GraphicsSceneMouseRelease, {470, 640});
    if (scene->textBox()) scene->textBox()->setPlainText("Checked 12.03");
}

}  // namespace

TEST(Screenshot, ImageEditorOpenedFromTheMainWindow) {
    useFreshFolders();
    QTranslator english;
    ASSERT_TRUE(english.load(QString::fromUtf8(envOrFail("QARN_SHELL_ENGLISH").c_str())));
    QCoreApplication::installTranslator(&english);
    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;
    {
        MainWindow window("english");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QString page = writeLetterPage(QString::fromStdString(makeTempFolder()));
        ASSERT_TRUE(window.thumbnail()->addItem(page));
        ASSERT_TRUE(window.thumbnail()->setCurrItem(0));
        ASSERT_EQ(window.currentFile(), QDir::cleanPath(page));

        const QString editorShot = artifact("main_window_image_editor.png");
        bool shot = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog_ImageEditor*>(QApplication::activeModalWidget());
            if (!dialog) return;
            annotate(dialog);
            runEventsFor(std::chrono::milliseconds(1500));
            shot = dialog->grab().save(editorShot);
            dialog->findChild<QPushButton*>("btn_ok")->click();
        });
        window.action("act_imageEdit")->trigger();
        ASSERT_TRUE(shot);
        EXPECT_GT(QFileInfo(editorShot).size(), 10000);
        EXPECT_TRUE(window.isModified());

        runEventsFor(std::chrono::milliseconds(1000));
        const QString windowShot = artifact("main_window_edited.png");
        ASSERT_TRUE(window.grab().save(windowShot));
        EXPECT_GT(QFileInfo(windowShot).size(), 10000);
    }
    QCoreApplication::removeTranslator(&english);
}
