// Saves a picture of the image editor over a page with a rectangle, an arrow, a stroke, a mask
// and an open text box: build/artifacts/app/image_editor.png (run on a display, under xvfb-run).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <cstdlib>

#include "editor/dialog_image_editor.h"
#include "editor/graphics_scene.h"
#include "editor/graphics_text_edit.h"
#include "support/page_files.h"

using namespace pages_test;

namespace {

QImage letterPage() {
    QImage page(850, 1100, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(QPen(QColor(60, 60, 60), 6));
    for (int y = 120; y < 1000; y += 40) p.drawLine(90, y, y % 200 ? 760 : 520, y);
    return page;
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

}  // namespace

TEST(Screenshot, ImageEditor) {
    Dialog_ImageEditor dialog;
    dialog.setImage(letterPage());
    GraphicsScene* scene = dialog.scene();
    auto tool = [&](const char* name) { dialog.findChild<QPushButton*>(name)->click(); };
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
    send(scene, QEvent::GraphicsSceneMousePress, {600, 640});
    send(scene, QEvent::GraphicsSceneMouseRelease, {600, 640});
    ASSERT_TRUE(scene->textBox());
    scene->textBox()->setPlainText("Signed 12.03");
    dialog.show();
    waitFor([] { return false; }, 1500);
    const char* artifacts = std::getenv("QARN_ARTIFACTS");
    ASSERT_TRUE(artifacts);
    ASSERT_TRUE(QDir().mkpath(artifacts));
    const QString file = QString::fromUtf8(artifacts) + "/image_editor.png";
    ASSERT_TRUE(dialog.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 10000);
}
