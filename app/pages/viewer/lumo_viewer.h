// The single-page viewer: shows its own copy of a base-library image fitted, zoomed or at real
// size, pans it by dragging, scrolls it with overlay scroll bars, rotates its copy, reports the
// image pixel under the mouse (and on request its colour) and passes dropped files on.
#ifndef QARN_PAGES_LUMO_VIEWER_H
#define QARN_PAGES_LUMO_VIEWER_H

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <vector>

#include "QarnBase.h"
#include "pagelist/overlay_scroll_bars.h"

class LumoViewer : public QWidget {
    Q_OBJECT

public:
    static constexpr double kZoomStep = 1.2;
    static constexpr double kMaxZoom = 20.0;

    explicit LumoViewer(QWidget* parent = nullptr);
    ~LumoViewer() override;

    // Shows a copy of the image (BGR and BGRA turned into RGB and RGBA, rows top-left) fitted to
    // the view; null empties the view. The caller keeps its image.
    bool setImage(LumoImage image);
    // The view's own image, owned by the view; null when empty. Valid until the next setImage or
    // rotation.
    LumoImage getImage() const;

    bool setSmoothRender(bool on);
    bool enableColorInfo(bool on);
    bool fitWindowSize();
    bool fitWindowWidth();
    bool realSize();
    // Anchor in view coordinates, or null for the centre of the image.
    bool zoomIn(const QPoint* anchor = nullptr);
    bool zoomOut(const QPoint* anchor = nullptr);
    bool rotateLeft();
    bool rotateRight();
    bool rotate180();

    // Scale of the view (1.0 = 100 %); 0 when empty.
    double scale() const;
    // Where the whole image is drawn, in view coordinates; all 0 while invalid.
    ScrolledRect imageRect() const;
    bool isImageRectValid() const;
    const OverlayScrollBars& scrollBars() const;
    // Whether a press on a bar, a pan or a drag over the view is in progress.
    bool isInteracting() const;

signals:
    void escape();
    void doubleClicked();
    void mousePos(int x, int y);
    void scaleChanged(double scale);
    void dropFiles(const QObject* source, std::vector<QString> fileNames);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct RectF {
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    static QImage imageToQImage(LumoImage image);
    RectF computeFitRect() const;
    void placeImageRect();
    void scaleImageRect(double width, double height, const QPoint* anchor);
    void barsForTarget(double width, double height);
    void endSizing();
    void endSizing(double exactScale);
    void releaseImages();
    void adoptImage(LumoImage image, QImage display);
    bool rotateWith(LumoUInt (*rotate)(LumoImage, LumoImage), bool quarterTurn);
    bool pixelAt(const QPoint& pos, int& x, int& y) const;
    ScrolledRect scrolled() const;
    ScrollPart hitTest(const QPoint& pos) const;
    QSize imageSize() const;
    void updateHoverAndCursor();
    void moveBy(double dx, double dy);

    bool smooth_ = true;
    OverlayScrollBars bars_;
    bool mouseInside_ = false;
    LumoImage image_ = nullptr;
    QImage display_;
    bool rectValid_ = false;
    RectF rect_;
    bool colorInfo_ = false;
    bool panning_ = false;
    QPoint lastPan_{-1, -1};
    bool dragOver_ = false;
};

#endif
