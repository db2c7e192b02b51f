/*
 * Draws a test page and annotates it by sending mouse events straight to the editor's scene.
 * Positions are scene coordinates, so no view has to map them. Each tool button is clicked before
 * its drag, because the scene handles the events with the tool then active.
 */
#include "support/editor_annotations.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "editor/dialog_image_editor.h"
#include "editor/graphics_scene.h"
#include "editor/graphics_text_edit.h"

namespace pages_test {

namespace {

void send(GraphicsScene* scene, QEvent::Type type, QPointF at) {
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    // Follows Qt's convention: a move has no causing button but reports the left one as held,
    // while a release names the left button and reports none held.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
}

void drag(GraphicsScene* scene, QPointF from, QPointF to) {
    send(scene, QEvent::GraphicsSceneMousePress, from);
    // The stop halfway gives the tools a real movement: from (80, 100) to (560, 330) it lies at
    // (320, 215).
    send(scene, QEvent::GraphicsSceneMouseMove, (from + to) / 2);
    send(scene, QEvent::GraphicsSceneMouseMove, to);
    send(scene, QEvent::GraphicsSceneMouseRelease, to);
}

}  // namespace

QImage letterPage() {
    QImage page(850, 1100, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(QPen(QColor(60, 60, 60), 6));
    // Lines run from y = 120 to 960; those at 200, 400, 600 and 800 end at 520 instead of 760,
    // like the ends of paragraphs.
    for (int y = 120; y < 1000; y += 40) p.drawLine(90, y, y % 200 ? 760 : 520, y);
    // The painter must let go of the image before it is returned.
    p.end();
    return page;
}

bool annotateLetterPage(Dialog_ImageEditor& dialog, QPointF textAt, const QString& text) {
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
    // Press and release at one point make a click, which is what opens the text box.
    send(scene, QEvent::GraphicsSceneMousePress, textAt);
    send(scene, QEvent::GraphicsSceneMouseRelease, textAt);
    if (!scene->textBox()) return false;
    scene->textBox()->setPlainText(text);
    return true;
}

}  // namespace pages_test
