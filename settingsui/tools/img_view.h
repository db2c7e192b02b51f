// LumoImgView: shows one base-library image scaled into the widget. It fits the image when the
// image is set (with a new size) and on every resize, zooms with the wheel about the mouse
// (1.2 times a step, or 1 % of the image width with Ctrl alone) between the fitted size and 20
// times the natural size, pans when dragged with the left button (never showing background
// beside an image larger than the view), and reports the image pixel under the mouse, the scale
// and dropped files. No scroll bars.
#pragma once

#include <QImage>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include "QarnBase.h"

namespace qarn::twainui {

class LumoImgView : public QWidget {
    Q_OBJECT
public:
    explicit LumoImgView(QWidget* parent = nullptr);
    ~LumoImgView() override;

    // Shows a copy of the image (the caller keeps its own): 0, 3 for a null handle, or the
    // clone's code; on failure the view keeps what it showed.
    int setImage(LumoImage image);

    // Where the whole image is drawn, in widget coordinates; null when there is no valid one.
    QRectF displayRect() const;
    // Display width / image width; 0 without a valid rectangle.
    double scale() const;

signals:
    void escape();
    void doubleClicked();
    void mousePos(int x, int y);
    void scaleChanged(double scale);
    void drop(const QObject* source, const QStringList& fileNames);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct area {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    int imageWidth() const;
    int imageHeight() const;
    void releaseImage();
    void makeDisplayCopy();
    // Fits the image into (0, 0, W, H): false and no valid rectangle when it cannot.
    bool fit(int box_width, int box_height, area& out) const;
    void fitToWidget();
    void keepInView();
    void zoom(bool in, const QPoint& about, Qt::KeyboardModifiers modifiers);
    void updateCursor();

    LumoImage image_ = nullptr;
    QImage display_;
    area rect_;
    bool valid_ = false;
    bool panning_ = false;
    QPoint last_pan_{-1, -1};
    bool drag_over_ = false;
};

}  // namespace qarn::twainui
