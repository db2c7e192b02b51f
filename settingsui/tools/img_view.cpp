/*
 * Shows an image in a widget, zooms it with the wheel, pans it with the left button and passes on
 * dropped files. setImage clones the given image, and display_ is the QImage that paintEvent draws
 * from that clone. The image's place in widget pixels is rect_, which counts only while valid_ is
 * set: fit computes it, zooming and panning change it, and keepInView then corrects it. The flags
 * panning_ and drag_over_ hold off zooming while a pan or a file drag is under way.
 */
#include "tools/img_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "common/ui_log.h"

namespace qarn::twainui {

namespace {

// In widget pixels: the tolerance when sizes are compared with a limit, and the smallest side a
// displayed image may have.
constexpr float tiny = 0.001f;
constexpr double zoom_step = 1.2;
// Relative to the image's own size, so a 100 pixel wide image grows to at most 2000 pixels.
constexpr double max_zoom = 20.0;

// The clone's type: colour orders turned into the ones QImage reads directly.
LumoUInt display_type(LumoUInt type) {
    if (type == LUMO_IMAGE_BGR) return LUMO_IMAGE_RGB;
    if (type == LUMO_IMAGE_BGRA) return LUMO_IMAGE_RGBA;
    return type;
}

// Rounds to whole percent, halves upwards: 150 pixels of a 400 pixel wide image are 37.5 and give
// 38. The image width must be above zero.
long percent(double width, int image_width) { return std::lround(width * 100.0 / image_width); }

}  // namespace

LumoImgView::LumoImgView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, move events come only while a button is held, and mousePos would not
    // follow a hovering cursor.
    setMouseTracking(true);
    setAcceptDrops(true);
}

LumoImgView::~LumoImgView() {
    panning_ = false;
    drag_over_ = false;
    releaseImage();
    valid_ = false;
    updateCursor();
    update();
    emit scaleChanged(0);
    UI_LOG(DebugLog, "~LumoImgView");
}

// Gives 0 without an image or when the query fails, so callers test for a value above zero before
// dividing.
int LumoImgView::imageWidth() const {
    LumoImageInfo info{};
    return image_ && LumoBase_GetImageInfo(image_, &info) == 0 ? int(info.width) : 0;
}

int LumoImgView::imageHeight() const {
    LumoImageInfo info{};
    return image_ && LumoBase_GetImageInfo(image_, &info) == 0 ? int(info.height) : 0;
}

QRectF LumoImgView::displayRect() const {
    if (!valid_) return QRectF();
    return QRectF(QPointF(rect_.left, rect_.top), QPointF(rect_.right, rect_.bottom));
}

double LumoImgView::scale() const {
    const int iw = imageWidth();
    return valid_ && iw > 0 ? double(rect_.right - rect_.left) / iw : 0.0;
}

// May be called with nothing held. Clearing the handle keeps a later call from destroying the same
// clone twice.
void LumoImgView::releaseImage() {
    // The display copy shares the clone's pixels: it goes first.
    display_ = QImage();
    if (image_) LumoBase_DestroyImage(image_);
    image_ = nullptr;
}

// Returns 0 on success, 3 for a null image, or the library's error code. The clone is made before
// the old image is released, so a failure leaves the current picture in place. Only the clone is
// owned here; the caller's image is not destroyed.
int LumoImgView::setImage(LumoImage image) {
    if (!image) return 3;
    LumoImageInfo info{};
    LumoUInt rc = LumoBase_GetImageInfo(image, &info);
    if (rc != 0) return int(rc);
    LumoImage clone = nullptr;
    rc = LumoBase_CloneImage(image, display_type(info.type), LUMO_ORIGIN_TOP_LEFT, &clone);
    if (rc != 0) return int(rc);
    panning_ = false;
    drag_over_ = false;
    last_pan_ = QPoint(-1, -1);
    // Must be read before releaseImage, which empties display_.
    const QSize old = display_.isNull() ? QSize(0, 0) : display_.size();
    releaseImage();
    image_ = clone;
    makeDisplayCopy();
    const QSize now = display_.isNull() ? QSize(0, 0) : display_.size();
    // A new image of the same size keeps the current zoom and position; 1000x800 followed by
    // 800x1000 is fitted afresh.
    if (now != old) {
        fitToWidget();
        emit scaleChanged(scale());
    }
    updateCursor();
    update();
    return 0;
}

// Wraps the clone's pixels without copying them, so image_ has to outlive display_. If a query
// fails, display_ stays empty, since setImage has released the old one.
void LumoImgView::makeDisplayCopy() {
    LumoImageInfo info{};
    unsigned char* pixels = nullptr;
    if (LumoBase_GetImageInfo(image_, &info) != 0 || LumoBase_GetImageData(image_, &pixels) != 0)
        return;
    // The row length is passed on because QImage would otherwise expect rows aligned to 32 bits.
    const int w = int(info.width), h = int(info.height), step = int(info.widthStep);
    switch (info.type) {
        case LUMO_IMAGE_BINARY: {
            QImage mono(pixels, w, h, step, QImage::Format_Mono);
            mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            // The conversion allocates its own pixels, so unlike the other cases this one does not
            // refer to the clone's buffer.
            display_ = mono.convertToFormat(QImage::Format_Grayscale8);
            break;
        }
        case LUMO_IMAGE_GRAY:
            display_ = QImage(pixels, w, h, step, QImage::Format_Grayscale8);
            break;
        case LUMO_IMAGE_RGB:
            display_ = QImage(pixels, w, h, step, QImage::Format_RGB888);
            break;
        case LUMO_IMAGE_RGBA:
            display_ = QImage(pixels, w, h, step, QImage::Format_RGBA8888);
            break;
        default:
            display_ = QImage();
            break;
    }
}

// Places the whole image centred in the box without enlarging it. 100x50 in a 300x200 box gets
// left 100, right 200, top 75, bottom 125. Returns false for an empty box or image, leaving out
// untouched.
bool LumoImgView::fit(int box_width, int box_height, area& out) const {
    const int iw = imageWidth(), ih = imageHeight();
    if (box_width <= 0 || box_height <= 0 || iw <= 0 || ih <= 0) return false;
    if (iw <= box_width && ih <= box_height) {
        out.left = (box_width - iw) / 2.0f;
        out.right = (box_width + iw) / 2.0f;
        out.top = (box_height - ih) / 2.0f;
        out.bottom = (box_height + ih) / 2.0f;
    } else if (std::int64_t(box_height) * iw < std::int64_t(box_width) * ih) {
        // The height is the limit. 600x900 in a 400x300 box: 300 * 600 is less than 400 * 900, so
        // d is 200 and the image spans 100 to 300 across. The comparison uses 64 bits so that the
        // products do not overflow int.
        const float d = float(double(box_height) * iw / ih);
        out.left = (box_width - d) / 2.0f;
        out.right = (box_width + d) / 2.0f;
        out.top = 0;
        out.bottom = float(box_height);
    } else {
        // The width is the limit: 1200x300 in a 400x300 box gives d = 100, so top is 100 and
        // bottom 200.
        const float d = float(double(box_width) * ih / iw);
        out.top = (box_height - d) / 2.0f;
        out.bottom = (box_height + d) / 2.0f;
        out.left = 0;
        out.right = float(box_width);
    }
    // Extreme shapes shrink to nothing: a 200000x1 image in a 100 pixel wide box would be 0.0005
    // high and is refused.
    return out.right - out.left >= tiny && out.bottom - out.top >= tiny;
}

void LumoImgView::fitToWidget() { valid_ = fit(width(), height(), rect_); }

// Treats each axis alone. An image no longer than the widget is centred; a longer one may not
// leave a gap at either end. With length 300, the span -250 to 250 becomes -200 to 300, and 20 to
// 520 becomes 0 to 500.
void LumoImgView::keepInView() {
    auto axis = [](float length, float& start, float& end) {
        const float extent = end - start;
        if (length >= extent) {
            start = (length - extent) / 2;
            end = start + extent;
            return;
        }
        if (length > end) {
            end = length;
            start = length - extent;
        }
        if (start > 0) {
            start = 0;
            end = extent;
        }
    };
    axis(float(width()), rect_.left, rect_.right);
    axis(float(height()), rect_.top, rect_.bottom);
}

// Computes a candidate size, limits it, then scales rect_ around the given point. Zooming in stops
// at max_zoom and zooming out at the size fit gives.
void LumoImgView::zoom(bool in, const QPoint& about, Qt::KeyboardModifiers modifiers) {
    if (panning_ || drag_over_ || !image_ || !valid_) return;
    const int iw = imageWidth(), ih = imageHeight();
    const double cw = rect_.right - rect_.left, ch = rect_.bottom - rect_.top;
    // An exact comparison: Ctrl together with another modifier counts as a normal step.
    const bool fine = modifiers == Qt::ControlModifier;
    // A fine step is one percent of the image's own size, not of the displayed size, and at least
    // one pixel: 4 for a width of 400, 1 for a width of 50.
    const double step_w = std::max(1.0, iw * 0.01), step_h = std::max(1.0, ih * 0.01);
    double candidate_w, candidate_h, bound_w, bound_h;
    if (in) {
        candidate_w = fine ? cw + step_w : cw * zoom_step;
        candidate_h = fine ? ch + step_h : ch * zoom_step;
        bound_w = iw * max_zoom;
        bound_h = ih * max_zoom;
    } else {
        candidate_w = fine ? cw - step_w : cw / zoom_step;
        candidate_h = fine ? ch - step_h : ch / zoom_step;
        area fitted;
        if (!fit(width(), height(), fitted)) return;
        bound_w = fitted.right - fitted.left;
        bound_h = fitted.bottom - fitted.top;
    }
    // Already at the limit: nothing is redrawn and no scaleChanged is sent.
    if (std::fabs(cw - bound_w) < tiny && std::fabs(ch - bound_h) < tiny) return;
    // A candidate that rounds to the limit's percentage snaps to the limit. For a 1000 pixel wide
    // image fitted at 500, a candidate of 503 is also 50 percent and becomes 500.
    const bool same_percent = percent(candidate_w, iw) == percent(bound_w, iw);
    const bool past = in ? (candidate_w - bound_w > -tiny || candidate_h - bound_h > -tiny)
                         : (candidate_w - bound_w < tiny || candidate_h - bound_h < tiny);
    const double new_w = past || same_percent ? bound_w : candidate_w;
    const double new_h = past || same_percent ? bound_h : candidate_h;
    const double px = about.x(), py = about.y();
    // Keeps the image point under the cursor where it is. With px 100, left 0 and a width going
    // from 200 to 240, left becomes -20. keepInView may still shift the result afterwards.
    const double left = px - (px - rect_.left) * new_w / cw;
    const double top = py - (py - rect_.top) * new_h / ch;
    rect_.left = float(left);
    rect_.top = float(top);
    rect_.right = float(left + new_w);
    rect_.bottom = float(top + new_h);
    if (new_w <= 0 || new_h <= 0 || rect_.right - rect_.left < tiny ||
        rect_.bottom - rect_.top < tiny) {
        valid_ = false;
    } else {
        keepInView();
    }
    updateCursor();
    update();
    emit scaleChanged(new_w / iw);
}

void LumoImgView::updateCursor() { setCursor(panning_ ? Qt::ClosedHandCursor : Qt::ArrowCursor); }

void LumoImgView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 250, 250));
    if (!display_.isNull() && valid_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(
            QRectF(rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top),
            display_);
    }
}

// Any resize ends a pan and fits the image again, so the user's zoom and position are given up.
void LumoImgView::resizeEvent(QResizeEvent*) {
    panning_ = false;
    drag_over_ = false;
    last_pan_ = QPoint(-1, -1);
    if (image_) {
        fitToWidget();
        emit scaleChanged(scale());
    }
    updateCursor();
    update();
}

void LumoImgView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !image_ || !valid_) return;
    panning_ = true;
    last_pan_ = event->localPos().toPoint();
    updateCursor();
}

void LumoImgView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->localPos().toPoint();
    if (panning_) {
        const QPoint d = at - last_pan_;
        rect_.left += d.x();
        rect_.right += d.x();
        rect_.top += d.y();
        rect_.bottom += d.y();
        keepInView();
        update();
        // Stored even when keepInView held the image at an edge, so moving the mouse back takes
        // effect at once.
        last_pan_ = at;
        return;
    }
    int x = -1, y = -1;
    if (image_ && valid_ && !drag_over_) {
        const int iw = imageWidth(), ih = imageHeight();
        const int dx = int(at.x() - rect_.left), dy = int(at.y() - rect_.top);
        // Maps widget pixels to image pixels: a 400 pixel wide image drawn 200 wide from left 100,
        // with the cursor at 150, gives dx 50 and x 100.
        x = int(double(dx) * iw / (rect_.right - rect_.left));
        y = int(double(dy) * ih / (rect_.bottom - rect_.top));
        if (!(dx >= 0 && dy >= 0 && x >= 0 && x < iw && y >= 0 && y < ih)) x = y = -1;
    }
    if (x >= 0) {
        emit mousePos(x, y);
    } else {
        // Off the image the signal carries the same pair as for the top-left pixel.
        emit mousePos(0, 0);
        QToolTip::hideText();
    }
    updateCursor();
    update();
}

void LumoImgView::mouseReleaseEvent(QMouseEvent*) {
    panning_ = false;
    drag_over_ = false;
    last_pan_ = QPoint(-1, -1);
    updateCursor();
    update();
}

void LumoImgView::mouseDoubleClickEvent(QMouseEvent*) {
    if (!panning_ && !drag_over_) emit doubleClicked();
}

void LumoImgView::wheelEvent(QWheelEvent* event) {
    if (panning_ || drag_over_) return;
    zoom(event->angleDelta().y() > 0, event->position().toPoint(), event->modifiers());
}

void LumoImgView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !panning_ && !drag_over_) emit escape();
    // No key reaches the parent: Escape in the view never closes the dialog around it.
    event->accept();
}

void LumoImgView::leaveEvent(QEvent*) {
    panning_ = false;
    last_pan_ = QPoint(-1, -1);
    update();
    emit mousePos(0, 0);
}

void LumoImgView::dragEnterEvent(QDragEnterEvent* event) {
    UI_LOG(DebugLog, "dragEnterEvent");
    // Only drags carrying URLs are accepted. drag_over_ then blocks zooming and pixel reports
    // until the drag leaves or drops.
    if (event->mimeData()->hasUrls()) {
        drag_over_ = true;
        event->accept();
    }
}

void LumoImgView::dragLeaveEvent(QDragLeaveEvent*) {
    UI_LOG(DebugLog, "dragLeaveEvent");
    drag_over_ = false;
}

void LumoImgView::dropEvent(QDropEvent* event) {
    QStringList names;
    // A URL that is not a local file adds an empty string, so the list keeps one entry per URL in
    // the original order and receivers have to expect empty names.
    for (const QUrl& url : event->mimeData()->urls())
        names << (url.isLocalFile() ? url.toLocalFile() : QString());
    // Cleared before the signal, so a directly connected slot already finds the drag ended.
    drag_over_ = false;
    emit drop(event->source(), names);
}

}  // namespace qarn::twainui
