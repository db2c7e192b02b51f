// The editor's drawing surface: one page image as a pixmap item, annotations drawn over it with
// eight tools, crops of the shown image, and one linear history from which undo, redo and clear
// rebuild the scene over the untouched base image. One scene unit is one image pixel.
#pragma once

#include <QBrush>
#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QVector>

class GraphicsTextEdit;
class QGraphicsPixmapItem;
class QGraphicsRectItem;

class GraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum Tool {
        ToolNone = 0,
        ToolMask = 1,
        ToolRect = 2,
        ToolEllipse = 3,
        ToolLine = 4,
        ToolText = 5,
        ToolArrow = 6,
        ToolPen = 7,
        ToolCrop = 8,
    };

    explicit GraphicsScene(QObject* parent = nullptr);
    ~GraphicsScene() override;

    void setImage(const QImage& image);
    void setTool(int tool);
    void setColor(const QColor& colour);
    void setPenWidth(int width);
    void setTextSize(int pointSize);

    void undo();
    void redo();
    void clearEdits();
    bool clip();
    bool canUndo() const;
    bool canRedo() const;

    QRectF imageRect() const;
    QSize imageSize() const;

    int tool() const { return tool_; }
    QPen pen() const { return pen_; }
    QFont font() const { return font_; }
    int historySize() const { return history_.size(); }
    int historyPosition() const { return position_; }
    GraphicsTextEdit* textBox() const { return textBox_; }
    QGraphicsRectItem* cropSelection() const { return selection_; }

    // The arrow outline from start to tip: a head 25 long and 30 wide on a shaft that narrows
    // from 20 wide to a point at the start.
    static QPainterPath arrowPath(const QPointF& start, const QPointF& tip);

    void commitPendingItem();

signals:
    void itemChanged();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    enum EntryKind { ItemEntry = 1, CropEntry = 2, ClearEntry = 3 };
    struct HistoryEntry {
        int kind = 0;
        QGraphicsItem* item = nullptr;  // owned, item entries only
        QRect rect;                     // base-image pixels, crop entries only
    };

    void record(const HistoryEntry& entry);
    void recordItem(QGraphicsItem* item);
    void commitTextBox();
    void openTextBox(const QPointF& at);
    void dropSelection();
    // Shows the part of the base image (in base-image pixels) at the scene position given.
    void showPart(const QRect& part, const QPointF& scenePos);
    void rebuildFromHistory();
    bool appliesNothing() const;

    QImage base_;
    int cropX_ = 0;
    int cropY_ = 0;
    int tool_ = ToolNone;
    QGraphicsItem* pending_ = nullptr;
    QGraphicsPixmapItem* pixmapItem_ = nullptr;
    QPointF start_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
    GraphicsTextEdit* textBox_ = nullptr;
    QVector<HistoryEntry> history_;
    int position_ = -1;
    QGraphicsRectItem* selection_ = nullptr;
    bool selecting_ = false;
};
