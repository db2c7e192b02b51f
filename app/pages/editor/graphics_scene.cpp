/*
 * Turns mouse input into graphics items and crops over a page image, and keeps them in a history
 * that can be replayed. For shapes, a press makes the item, moves reshape it and the release
 * records it; until then pending_ points to it. For text, a release opens an edit box and a later
 * release outside it turns the box into a text item. Entries 0 to position_ of history_ are in
 * effect; undo and redo move position_ and have rebuildFromHistory replay them over base_.
 */
#include "editor/graphics_scene.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QPixmap>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "editor/graphics_text_edit.h"

namespace {

// The rectangle spanned by two points, its corners in single precision.
QRectF spanned(const QPointF& a, const QPointF& b) {
    // Dragging in any direction gives a rectangle of positive size: (50, 10) and (20, 40) span
    // from (20, 10) to (50, 40).
    const float left = std::min(float(a.x()), float(b.x()));
    const float top = std::min(float(a.y()), float(b.y()));
    const float right = std::max(float(a.x()), float(b.x()));
    const float bottom = std::max(float(a.y()), float(b.y()));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// "SongTi" (translated "Song") maps to the CJK serif face the packages install, so that Chinese
// text draws with its own glyphs.
void substituteSongFont() {
    // A local static is initialised once, so the substitutions are added for the first scene only.
    // Both names are covered because the constructor passes the family through tr.
    static const bool done = [] {
        for (const char* family : {"SongTi", "Song"})
            QFont::insertSubstitutions(family, {"Noto Serif CJK SC", "Noto Sans CJK SC"});
        return true;
    }();
    (void)done;
}

}  // namespace

GraphicsScene::GraphicsScene(QObject* parent)
    : QGraphicsScene(parent),
      pen_(QColor(255, 0, 0, 255), 1, Qt::SolidLine),
      brush_(QColor(255, 255, 255, 255), Qt::SolidPattern) {
    substituteSongFont();
    font_.setFamily(tr("SongTi"));
}

GraphicsScene::~GraphicsScene() {
    // Items of undone entries are out of the scene; the scene's destructor takes the rest.
    for (HistoryEntry& entry : history_) delete entry.item;
    history_.clear();
    if (selection_ && selection_->scene() != this) delete selection_;
}

void GraphicsScene::setImage(const QImage& image) {
    base_ = image.copy();
    cropX_ = 0;
    cropY_ = 0;
    pixmapItem_ = addPixmap(QPixmap::fromImage(base_));
}

void GraphicsScene::setTool(int tool) {
    // Must come before tool_ changes: commitPendingItem reads the old tool to tell an open text
    // box from a drawn shape.
    commitPendingItem();
    tool_ = tool;
    if (tool != ToolCrop) dropSelection();
}

// The pen colours outlines and text, the brush fills masks. Recorded items keep their colour,
// while an open text box changes at once.
void GraphicsScene::setColor(const QColor& colour) {
    pen_.setColor(colour);
    brush_.setColor(colour);
    if (textBox_) textBox_->setTextColour(colour);
}

void GraphicsScene::setPenWidth(int width) { pen_.setWidth(width); }

void GraphicsScene::setTextSize(int pointSize) { font_.setPointSize(pointSize); }

bool GraphicsScene::canUndo() const { return !history_.isEmpty() && position_ != -1; }

bool GraphicsScene::canRedo() const {
    return !history_.isEmpty() && position_ != history_.size() - 1;
}

QRectF GraphicsScene::imageRect() const {
    return pixmapItem_ ? pixmapItem_->sceneBoundingRect() : QRectF();
}

QSize GraphicsScene::imageSize() const {
    return pixmapItem_ ? pixmapItem_->pixmap().size() : QSize();
}

void GraphicsScene::record(const HistoryEntry& entry) {
    // Recording something new discards the undone entries. With four entries and position_ 1,
    // entries 3 and 2 are dropped and the new one becomes index 2.
    while (history_.size() > position_ + 1) {
        HistoryEntry dropped = history_.takeLast();
        if (dropped.item) {
            if (dropped.item->scene() == this) removeItem(dropped.item);
            delete dropped.item;
        }
    }
    history_.append(entry);
    ++position_;
}

// The item is already in the scene; from here on history_ owns it. Crops and clears call record
// directly and emit no itemChanged.
void GraphicsScene::recordItem(QGraphicsItem* item) {
    HistoryEntry entry;
    entry.kind = ItemEntry;
    entry.item = item;
    record(entry);
    pending_ = nullptr;
    emit itemChanged();
}

void GraphicsScene::commitPendingItem() {
    if (!pending_) return;
    if (tool_ == ToolText && textBox_)
        commitTextBox();
    else
        recordItem(pending_);
}

void GraphicsScene::commitTextBox() {
    QGraphicsItem* proxy = pending_;
    // Text, font and position are read first, because deleting the proxy destroys the box.
    const QString text = textBox_->toPlainText();
    const QFont font = textBox_->font();
    const QPointF at = proxy->pos();
    removeItem(proxy);
    auto* item = new QGraphicsTextItem(text);
    item->setFont(font);
    item->setDefaultTextColor(pen_.color());
    item->setPos(at);
    addItem(item);
    pending_ = nullptr;
    textBox_ = nullptr;
    delete proxy;  // with it the box it shows
    recordItem(item);
}

void GraphicsScene::openTextBox(const QPointF& at) {
    auto* box = new GraphicsTextEdit;
    box->viewport()->setWindowFlags(Qt::FramelessWindowHint);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    connect(box, &QTextEdit::textChanged, box, &GraphicsTextEdit::on_textChanged);
    box->setStyleSheet("QTextEdit{background-color: transparent; border: 3px solid red;}");
    box->setTextColour(pen_.color());
    box->setFont(font_);
    QGraphicsProxyWidget* proxy = addWidget(box, Qt::FramelessWindowHint);
    proxy->setPos(at);
    pending_ = proxy;
    textBox_ = box;
    box->setFocus();
}

void GraphicsScene::dropSelection() {
    if (!selection_) return;
    if (selection_->scene() == this) removeItem(selection_);
    delete selection_;
    selection_ = nullptr;
    selecting_ = false;
}

void GraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    const QPointF p = event->scenePos();
    const QRectF dot(p, QSizeF(1, 1));
    // A pending drawing that never saw its release (another button) is kept as drawn.
    if (pending_ && tool_ != ToolText) recordItem(pending_);
    start_ = p;
    switch (tool_) {
        case ToolMask: {
            auto* item = addRect(dot, QPen(brush_.color(), 1), brush_);
            pending_ = item;
            break;
        }
        case ToolRect:
            pending_ = addRect(dot, pen_, Qt::NoBrush);
            break;
        case ToolEllipse:
            pending_ = addEllipse(dot, pen_, Qt::NoBrush);
            break;
        case ToolLine:
            pending_ = addLine(QLineF(p, p), pen_);
            break;
        case ToolArrow:
            pending_ = addPath(arrowPath(p, p), pen_, QBrush(pen_.color()));
            break;
        case ToolPen: {
            QPainterPath path(p);
            path.lineTo(p + QPointF(1, 1));
            pending_ = addPath(path, pen_, Qt::NoBrush);
            break;
        }
        case ToolCrop: {
            // At most one selection exists. It is kept in selection_ and not in pending_, so the
            // release does not record it; clip turns it into a history entry.
            dropSelection();
            QPen dashed(Qt::black, 2, Qt::DashLine);
            selection_ = addRect(dot, dashed, Qt::NoBrush);
            selecting_ = true;
            break;
        }
        default:
            break;
    }
}

void GraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    const QPointF p = event->scenePos();
    if (!sceneRect().contains(p)) return;
    if (tool_ == ToolCrop) {
        if (selection_ && selecting_) selection_->setRect(spanned(start_, p));
        return;
    }
    if (!pending_ || tool_ == ToolText) return;
    // The casts rely on the item type that the press made for this tool. They hold because setTool
    // commits pending_ before it changes tool_.
    switch (tool_) {
        case ToolMask:
        case ToolRect:
            static_cast<QGraphicsRectItem*>(pending_)->setRect(spanned(start_, p));
            break;
        case ToolEllipse:
            static_cast<QGraphicsEllipseItem*>(pending_)->setRect(spanned(start_, p));
            break;
        case ToolLine:
            static_cast<QGraphicsLineItem*>(pending_)->setLine(QLineF(start_, p));
            break;
        case ToolArrow:
            static_cast<QGraphicsPathItem*>(pending_)->setPath(arrowPath(start_, p));
            break;
        case ToolPen: {
            auto* item = static_cast<QGraphicsPathItem*>(pending_);
            QPainterPath path = item->path();
            path.lineTo(p);
            item->setPath(path);
            break;
        }
        default:
            break;
    }
}

void GraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    selecting_ = false;
    if (event->button() == Qt::RightButton) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    if (tool_ == ToolText) {
        // A release inside the box is passed on; one outside commits the text, and only the next
        // release opens a new box.
        if (textBox_) {
            const QRectF box(pending_->pos(), QSizeF(textBox_->size()));
            if (box.contains(event->scenePos()))
                QGraphicsScene::mouseReleaseEvent(event);
            else
                commitTextBox();
        } else {
            openTextBox(event->scenePos());
        }
        return;
    }
    if (pending_) recordItem(pending_);
}

QPainterPath GraphicsScene::arrowPath(const QPointF& start, const QPointF& tip) {
    const double sx = start.x(), sy = start.y(), ex = tip.x(), ey = tip.y();
    float t;
    // Vertical directions are handled apart, as the quotient below would divide by zero. Equal
    // points also land here with -pi/2, so a fresh press shows a head pointing up.
    if (ex == sx)
        t = ey > sy ? float(M_PI / 2) : float(-M_PI / 2);
    else if (sx > ex && std::fabs(ey - sy) < 1e-6)
        t = float(M_PI);
    else {
        // atan covers only directions to the right, so tips on the left are turned by pi. From (0,
        // 0) to (-10, -10) it gives pi/4, and subtracting pi makes -3pi/4.
        double a = std::atan((ey - sy) / (ex - sx));
        if (sx > ex && sy > ey)
            a -= M_PI;
        else if (sx > ex && sy < ey)
            a += M_PI;
        t = float(a);
    }
    const float len = float(std::hypot(ex - sx, ey - sy));
    const float c = std::cos(t), s = std::sin(t);
    // Maps a point measured along and across the shaft into the scene. From (0, 0) to (100, 0), b,
    // d, cc and a become (75, -15), (78, -10), (78, 10) and (75, 15).
    auto place = [&](float x, float y) {
        return QPointF(float(sx) + x * c - y * s, float(sy) + x * s + y * c);
    };
    const QPointF b = place(len - 25, -15);
    const QPointF d = place(len - 22, -10);
    const QPointF cc = place(len - 22, 10);
    const QPointF a = place(len - 25, 15);
    QPainterPath path(tip);
    path.lineTo(b);
    path.lineTo(d);
    path.lineTo(start);
    path.lineTo(cc);
    path.lineTo(a);
    path.closeSubpath();
    return path;
}

// Needs an image to be set. Callers choose scenePos so that each base pixel keeps its place in the
// scene, which leaves annotations over the same spot.
void GraphicsScene::showPart(const QRect& part, const QPointF& scenePos) {
    pixmapItem_->setPixmap(QPixmap::fromImage(base_.copy(part)));
    pixmapItem_->setPos(scenePos);
    setSceneRect(itemsBoundingRect());
    cropX_ = part.left();
    cropY_ = part.top();
}

bool GraphicsScene::clip() {
    if (!selection_) return false;
    if (!pixmapItem_) {
        dropSelection();
        return false;
    }
    const QRectF selected =
        pixmapItem_->mapFromScene(selection_->mapToScene(selection_->rect())).boundingRect();
    // toAlignedRect rounds outward, so partly selected pixels are kept: 10.4 to 50.2 becomes 10 to
    // 51. The intersection cuts off what lies beyond the shown image.
    const QRect covered =
        selected.toAlignedRect() & QRect(QPoint(0, 0), pixmapItem_->pixmap().size());
    // The selection goes first so that it does not widen the scene rectangle.
    dropSelection();
    if (covered.isEmpty()) return false;
    const QPointF at = pixmapItem_->mapToScene(QPointF(covered.topLeft()));
    // Stored in base pixels, so the entry holds whatever was cropped before: with cropX_ 100, a
    // selection starting at 20 is stored as 120.
    const QRect absolute(cropX_ + covered.left(), cropY_ + covered.top(), covered.width(),
                         covered.height());
    showPart(absolute, at);
    HistoryEntry entry;
    entry.kind = CropEntry;
    entry.rect = absolute;
    record(entry);
    return true;
}

bool GraphicsScene::appliesNothing() const {
    return history_.isEmpty() || position_ == -1 || history_[position_].kind == ClearEntry;
}

void GraphicsScene::undo() {
    // An unfinished drawing first becomes the last entry, and is then what undo takes back.
    commitPendingItem();
    if (history_.isEmpty() || position_ == -1) return;
    --position_;
    rebuildFromHistory();
}

void GraphicsScene::redo() {
    // Committing a pending item discards the undone entries, so redo then finds nothing ahead and
    // returns.
    commitPendingItem();
    if (history_.isEmpty() || position_ == history_.size() - 1) return;
    ++position_;
    rebuildFromHistory();
}

// Clearing adds an entry and keeps the earlier ones, so undo can bring the edits back. A clear
// directly after a clear adds nothing.
void GraphicsScene::clearEdits() {
    commitPendingItem();
    if (appliesNothing()) return;
    HistoryEntry entry;
    entry.kind = ClearEntry;
    record(entry);
    rebuildFromHistory();
}

void GraphicsScene::rebuildFromHistory() {
    if (!pixmapItem_) return;
    // The crop selection does not survive a rebuild: the history never holds it.
    dropSelection();
    const QList<QGraphicsItem*> all = items(Qt::DescendingOrder);
    // removeItem does not delete, and history_ still owns the items. Children leave with their
    // parent. The pixmap item stays, so items added again stack above it.
    for (QGraphicsItem* item : all)
        if (item != pixmapItem_ && !item->parentItem()) removeItem(item);
    showPart(base_.rect(), pixmapItem_->pos() - QPointF(cropX_, cropY_));
    if (appliesNothing()) return;
    int first = 0;
    // Replay starts after the last clear in effect: with item, clear, item, crop and position_ 3,
    // first is 2.
    for (int i = position_; i >= 0; --i)
        if (history_[i].kind == ClearEntry) {
            first = i + 1;
            break;
        }
    for (int i = first; i <= position_; ++i) {
        const HistoryEntry& entry = history_[i];
        if (entry.kind == ItemEntry) {
            addItem(entry.item);
        } else if (entry.kind == CropEntry) {
            // Converts base pixels to those of the part now shown: a stored left of 120 with
            // cropX_ 100 gives 20.
            const QRect relative = entry.rect.translated(-cropX_, -cropY_);
            showPart(entry.rect, pixmapItem_->mapToScene(QPointF(relative.topLeft())));
        }
    }
}
