// The image editor: drawing, crops in base-image pixels, the history rebuilt from the base image
// (undo to the start and redo to the end render what the first pass rendered), clear and its
// undo, freeing of undone steps, zoom steps and fit, and the result's format, size and
// resolution.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPointer>
#include <QPushButton>

#include "editor/dialog_image_editor.h"
#include "editor/graphics_scene.h"
#include "editor/graphics_text_edit.h"
#include "support/page_files.h"

namespace {

// 200 dots per inch divided by 0.0254 metres per inch is 7874.02, stored as the whole number
// QImage takes.
constexpr int kDotsPerMetre = 7874;  // 200 dpi

// Red holds x and green holds y, so below 256 pixels a side each colour names its own position and
// a cropped pixel can be traced to its place in the base image. In the 200 pixel wide base, red
// stays at 199 or less, which the count of red text pixels in the OK test relies on.
QImage pageImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 60));
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    return image;
}

// The event goes straight to the scene, so no view has to be shown and no view transform alters
// the position. As in Qt's own events, a move names no button but lists the held one, and a
// release names its button but lists none. sendEvent returns after delivery, so callers can check
// the effect at once.
void sendMouse(GraphicsScene* scene, QEvent::Type type, const QPointF& at,
               Qt::MouseButton button = Qt::LeftButton) {
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton
                                                               : Qt::MouseButtons(button));
    QCoreApplication::sendEvent(scene, &event);
}

// A tool must be chosen first, since the scene decides by its tool what the drag makes. The last
// move already reaches the end point, so press, moves and release agree on the final shape.
void drag(GraphicsScene* scene, const QPointF& from, const QPointF& to) {
    sendMouse(scene, QEvent::GraphicsSceneMousePress, from);
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, (from + to) / 2);
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, to);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, to);
}

// The ASSERT leaves only this helper, not the calling test. QPushButton::click() does nothing on a
// disabled button, so a step that depends on the click needs its own check afterwards.
void click(const QString& name, QDialog& dialog) {
    auto* button = dialog.findChild<QPushButton*>(name);
    ASSERT_TRUE(button) << name.toStdString();
    button->click();
}

// Leaves the box open with the new text: nothing is committed until a later action closes it, such
// as a tool change, undo or OK. A text tool must be active, or the click opens no box.
void typeText(GraphicsScene* scene, const QPointF& at, const QString& text) {
    sendMouse(scene, QEvent::GraphicsSceneMousePress, at);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, at);
    ASSERT_TRUE(scene->textBox());
    scene->textBox()->setPlainText(text);
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = pageImage(200, 150);
        dialog.setImage(base);
        scene = dialog.scene();
    }
    QImage base;
    Dialog_ImageEditor dialog;
    GraphicsScene* scene = nullptr;
};

// The combo box and the scene each hold the text size, so both are checked for 36. Undo and redo
// are off because the history is empty.
TEST_F(EditorTest, OpensWithDefaults) {
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btn_undo")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btn_redo")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btn_clip")->isEnabled());
    EXPECT_EQ(scene->font().pointSize(), 36);
    EXPECT_EQ(scene->pen().width(), 1);
    EXPECT_EQ(scene->pen().color(), QColor(Qt::red));
    EXPECT_EQ(dialog.findChild<QComboBox*>("comboBox_textSize")->currentText(), "36");
    EXPECT_TRUE(dialog.fitMode());
}

// Each kind of step is used once and the crop twice, so that rebuilding has to reapply annotations
// and nested crops in their order.
TEST_F(EditorTest, UndoToStartAndRedoToEndRenderTheFirstPass) {
    dialog.findChild<QComboBox*>("comboBox_lineWidth")->setCurrentIndex(1);  // 3 pixels
    EXPECT_EQ(scene->pen().width(), 3);
    click("btn_rect", dialog);
    drag(scene, {50, 40}, {90, 80});
    click("btn_arrow", dialog);
    drag(scene, {10, 140}, {190, 100});
    click("btn_pen", dialog);
    drag(scene, {45, 85}, {95, 86});
    click("btn_text", dialog);
    typeText(scene, {60, 45}, "Hi");
    // Choosing the crop tool also closes the open text box, which makes the text the fourth
    // history entry.
    click("btn_custom", dialog);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btn_clip")->isEnabled());
    drag(scene, {20, 20}, {180, 130});
    click("btn_clip", dialog);
    EXPECT_EQ(scene->imageSize(), QSize(160, 110));
    // Scene coordinates stay those of the base image after a crop. This selection starts at base
    // pixel (40, 30), not 40 and 30 into the first crop, so result pixel (2, 2) is base pixel (42,
    // 32). The crop tool is still active from before.
    drag(scene, {40, 30}, {100, 90});
    click("btn_clip", dialog);
    const QImage firstPass = dialog.getImage();
    ASSERT_EQ(firstPass.size(), QSize(60, 60));
    EXPECT_EQ(firstPass.format(), QImage::Format_RGB888);
    EXPECT_EQ(firstPass.dotsPerMeterX(), kDotsPerMetre);
    EXPECT_EQ(firstPass.dotsPerMeterY(), kDotsPerMetre);
    // Content the annotations leave alone is the base image's, at its base-image place.
    EXPECT_EQ(firstPass.pixel(2, 2), base.pixel(42, 32));
    // The rectangle's edge at scene (50, 60) is drawn in red.
    EXPECT_EQ(firstPass.pixel(10, 30), qRgb(255, 0, 0));
    // Rectangle, arrow, pen stroke, text and two crops.
    EXPECT_EQ(scene->historySize(), 6);

    int undos = 0;
    // The button's own state ends the loop, so the count also shows that undo is disabled exactly
    // when the history's start is reached.
    while (dialog.findChild<QPushButton*>("btn_undo")->isEnabled()) {
        click("btn_undo", dialog);
        ++undos;
    }
    EXPECT_EQ(undos, 6);
    EXPECT_EQ(dialog.getImage(), base.convertToFormat(QImage::Format_RGB888));
    while (dialog.findChild<QPushButton*>("btn_redo")->isEnabled()) click("btn_redo", dialog);
    EXPECT_EQ(dialog.getImage(), firstPass);
}

// A clear is a history entry of its own: it hides the annotations and lifts the crop, yet keeps
// the earlier entries for undo.
TEST_F(EditorTest, UndoingAClearRestoresWhatItHid) {
    click("btn_rect", dialog);
    drag(scene, {10, 10}, {60, 60});
    click("btn_custom", dialog);
    drag(scene, {5, 5}, {100, 100});
    click("btn_clip", dialog);
    const QImage edited = dialog.getImage();
    ASSERT_EQ(edited.size(), QSize(95, 95));
    click("btn_clear", dialog);
    EXPECT_EQ(dialog.getImage(), base.convertToFormat(QImage::Format_RGB888));
    click("btn_clear", dialog);  // nothing left to clear: no entry
    EXPECT_EQ(scene->historySize(), 3);
    // One undo is enough only because the second clear added no entry; the three are rectangle,
    // crop and clear.
    click("btn_undo", dialog);
    EXPECT_EQ(dialog.getImage(), edited);
}

TEST_F(EditorTest, AStepAfterUndoFreesTheUndoneSteps) {
    click("btn_text", dialog);
    typeText(scene, {30, 30}, "gone");
    click("btn_rect", dialog);  // a tool change commits the box
    // QGraphicsTextItem is a QObject, so QPointer turns null when the item is deleted. That lets
    // the test tell an item merely taken out of the scene from one that was freed.
    QPointer<QGraphicsTextItem> text;
    for (QGraphicsItem* item : scene->items())
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) text = t;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), "gone");
    click("btn_undo", dialog);
    ASSERT_TRUE(text);  // undone, still held by its entry
    // The rectangle tool is still active, so this drag records a new step. It replaces the undone
    // text entry, leaving a history of one with nothing to redo.
    drag(scene, {10, 10}, {20, 20});
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(scene->historySize(), 1);
    EXPECT_FALSE(scene->canRedo());
}

TEST_F(EditorTest, UndoWithATextBoxOpenUndoesThatText) {
    click("btn_rect", dialog);
    drag(scene, {10, 10}, {20, 20});
    click("btn_text", dialog);
    typeText(scene, {30, 30}, "x");
    // Undo first commits the open box as entry two, then undoes it. The position is the index of
    // the last applied entry, so 0 means the rectangle still stands.
    click("btn_undo", dialog);
    EXPECT_EQ(scene->historySize(), 2);
    EXPECT_EQ(scene->historyPosition(), 0);
    EXPECT_FALSE(scene->textBox());
}

// The points lie 20 pixels apart, so it is the button and not a too small shape that keeps the
// history empty.
TEST_F(EditorTest, RightButtonReleaseRecordsNothing) {
    click("btn_rect", dialog);
    sendMouse(scene, QEvent::GraphicsSceneMousePress, {10, 10}, Qt::RightButton);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {30, 30}, Qt::RightButton);
    EXPECT_EQ(scene->historySize(), 0);
}

TEST_F(EditorTest, CropSelectionsAgainstTheImage) {
    struct Case {
        QPointF from, to;
        bool cropped;
        QSize size;
    };
    const Case cases[] = {
        {{150, 100}, {260, 220}, true, QSize(50, 50)},      // partly over the image
        {{210.5, 10}, {260, 60}, false, QSize(200, 150)},   // beside it
        {{10.5, 10.5}, {20.2, 20.2}, true, QSize(11, 11)},  // widened to whole pixels
    };
    for (const Case& c : cases) {
        // A new scene for each case, so an earlier crop or history entry can't affect the size or
        // canUndo().
        GraphicsScene fresh;
        fresh.setImage(base);
        fresh.setTool(GraphicsScene::ToolCrop);
        drag(&fresh, c.from, c.to);
        // Moves outside the scene rectangle are ignored; set the selection as dragged.
        fresh.cropSelection()->setRect(QRectF(c.from, c.to));
        EXPECT_EQ(fresh.clip(), c.cropped);
        EXPECT_EQ(fresh.imageSize(), c.size);
        // The selection goes away even when clip() refuses it, while only a real crop becomes
        // undoable.
        EXPECT_FALSE(fresh.cropSelection());
        EXPECT_EQ(fresh.canUndo(), c.cropped);
    }
}

TEST_F(EditorTest, OkClosesAnOpenTextBoxIntoTheResult) {
    click("btn_text", dialog);
    typeText(scene, {20, 20}, "WWW");
    click("btn_ok", dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(scene->textBox());
    const QImage result = dialog.getImage();
    // Counts pixels redder than the base can be. The low limit of 20 leaves room for differences
    // in fonts and smoothing.
    int red = 0;
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 200; ++x)
            if (qRed(result.pixel(x, y)) > 200 && qGreen(result.pixel(x, y)) < 60 && y > 0) ++red;
    EXPECT_GT(red, 20);
}

// The comparison is strict: 6.0 is itself the step at position 13, yet it gives 14. Scales with no
// greater step, such as 9.0, end at 14 too.
TEST(EditorZoom, FitPicksTheFirstGreaterStep) {
    struct Case {
        float scale;
        int position;
    };
    for (const Case& c :
         {Case{0.45f, 4}, Case{0.05f, 0}, Case{1.0f, 8}, Case{6.0f, 14}, Case{9.0f, 14}})
        EXPECT_EQ(Dialog_ImageEditor::zoomPositionForScale(c.scale), c.position) << c.scale;
}

TEST(EditorZoom, FitThenStepsFromThePositionFound) {
    Dialog_ImageEditor dialog;
    auto* view = dialog.findChild<QGraphicsView*>("graphicsView");
    // The size must be set before setImage, which computes the fit. The fit leaves 5 of the 455
    // pixels free.
    view->resize(455, 455);
    dialog.setImage(pageImage(1000, 1000));  // fits at 450 / 1000 = 0.45
    EXPECT_EQ(dialog.zoomPosition(), 4);
    click("btn_zoomOut", dialog);
    EXPECT_DOUBLE_EQ(view->transform().m11(), 0.4);
    EXPECT_FALSE(dialog.fitMode());
    // Fitting again finds position 4 anew, so zooming in goes to position 5, which is 0.6, and not
    // on from the 0.4 at position 3.
    click("btn_fit", dialog);
    click("btn_zoomIn", dialog);
    EXPECT_DOUBLE_EQ(view->transform().m11(), 0.6);
    click("btn_zoom", dialog);  // 1:1 keeps the position
    EXPECT_DOUBLE_EQ(view->transform().m11(), 1.0);
    // The position stayed at 5 during 1:1, so this goes to position 6 and the scale drops from 1.0
    // to 0.8.
    click("btn_zoomIn", dialog);
    EXPECT_DOUBLE_EQ(view->transform().m11(), 0.8);
}

TEST(EditorZoom, FitAtSixFindsNoGreaterStep) {
    Dialog_ImageEditor dialog;
    auto* view = dialog.findChild<QGraphicsView*>("graphicsView");
    view->resize(65, 65);
    dialog.setImage(pageImage(10, 10));  // fits at 60 / 10 = 6.0
    EXPECT_EQ(dialog.zoomPosition(), 14);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btn_zoomIn")->isEnabled());
    // One step down from 14 is position 13, whose scale equals the fit, so the picture keeps its
    // size.
    click("btn_zoomOut", dialog);
    EXPECT_DOUBLE_EQ(view->transform().m11(), 6.0);
}

TEST(EditorScene, ArrowOutline) {
    const QPainterPath path = GraphicsScene::arrowPath({0, 0}, {100, 0});
    ASSERT_GE(path.elementCount(), 6);
    // Outline order: tip, one barb 25 back and 15 aside, the neck 22 back and 10 aside, the tail
    // as a single point, then the mirrored neck and barb.
    const QPointF expected[] = {{100, 0}, {75, -15}, {78, -10}, {0, 0}, {78, 10}, {75, 15}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(path.elementAt(i).x, expected[i].x(), 1e-3) << i;
        EXPECT_NEAR(path.elementAt(i).y, expected[i].y(), 1e-3) << i;
    }
    // Pointing back to the left turns the head round.
    const QPainterPath back = GraphicsScene::arrowPath({100, 0}, {0, 0});
    EXPECT_NEAR(back.elementAt(1).x, 25, 1e-3);
}

}  // namespace
