/*
 * Shows one image in a widget and keeps its place as a float rectangle in view coordinates, which
 * fitting, zooming, panning and scrolling all change. setImage and rotateWith finish a new image
 * first and hand it to adoptImage, which drops the old one and fits the new one. The sizing
 * methods decide which bars show, resize the rectangle and finish in endSizing, which clamps it,
 * refreshes the cursor, reports the scale and repaints. Mouse and wheel scrolling shift the
 * rectangle with moveBy and must clamp it with placeImageRect afterwards. While a bar is pressed,
 * a pan runs or a drag hovers, sizing, rotation and the wheel do nothing.
 */
#include "viewer/lumo_viewer.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>
#include <cmath>

#include "pagelist/thumb_decode.h"

namespace {

constexpr int t = OverlayScrollBars::kThickness;
// A rectangle with a side shorter than this counts as having no size and is marked invalid. The
// zoom steps use the same value as tolerance when they compare against their limits.
constexpr double kTiny = 0.000001;

bool onHorizontalBar(ScrollPart p) {
    return p == ScrollPart::HorizontalTrack || p == ScrollPart::HorizontalSlider ||
           p == ScrollPart::LeftArrow || p == ScrollPart::RightArrow;
}

bool onVerticalBar(ScrollPart p) {
    return p == ScrollPart::VerticalTrack || p == ScrollPart::VerticalSlider ||
           p == ScrollPart::TopArrow || p == ScrollPart::BottomArrow;
}

// The wheel's single-axis delta: the larger component, the vertical one on a tie.
int wheelDelta(const QWheelEvent* event) {
    const QPoint d = event->angleDelta();
    return std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
}

}  // namespace

LumoViewer::LumoViewer(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the pixel report and
    // bar hover need them at other times too.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
}

LumoViewer::~LumoViewer() { releaseImages(); }

// ---- Images --------------------------------------------------------------------------------

QImage LumoViewer::imageToQImage(LumoImage image) { return lumoImageToQImage(image); }

// Leaves rect_ and rectValid_ as they were, so a caller has to set both to match the new state.
void LumoViewer::releaseImages() {
    display_ = QImage();  // it may read the image's pixels: it goes first
    if (image_) LumoBase_DestroyImage(image_);
    image_ = nullptr;
}

// Takes ownership of the image. The display must have been made from that same image, since it may
// read its pixels for as long as the view draws it. The bars are switched off before endSizing
// because the fit rectangle is computed for the whole view, and placeImageRect would otherwise
// centre it in the smaller area beside the bars.
void LumoViewer::adoptImage(LumoImage image, QImage display) {
    releaseImages();
    image_ = image;
    display_ = display;
    bars_.horizontalShown = bars_.verticalShown = false;
    rect_ = computeFitRect();
    // computeFitRect answers with an all-zero rectangle when there is nothing to draw, and this
    // test turns that into the invalid state.
    rectValid_ = rect_.right - rect_.left >= kTiny && rect_.bottom - rect_.top >= kTiny;
    endSizing();
}

// Without an image the result is a default QSize, -1 by -1, which the callers' tests for sizes of
// 0 or less also catch.
QSize LumoViewer::imageSize() const {
    LumoImageInfo info{};
    if (!image_ || LumoBase_GetImageInfo(image_, &info) != LUMO_OK) return QSize();
    return QSize(static_cast<int>(info.width), static_cast<int>(info.height));
}

// The copy and its display are both complete before the current image is given up, so a failure at
// any step returns false and leaves the view as it was. Unlike the sizing methods it is not
// refused during an interaction.
bool LumoViewer::setImage(LumoImage image) {
    if (!image) {
        panning_ = dragOver_ = false;
        lastPan_ = QPoint(-1, -1);
        releaseImages();
        bars_.horizontalShown = bars_.verticalShown = false;
        // The rectangle is made invalid before the cursor update, which then falls back to the
        // arrow.
        rectValid_ = false;
        rect_ = RectF();
        updateHoverAndCursor();
        emit scaleChanged(0.0);
        update();
        return true;
    }
    LumoImageInfo info{};
    if (LumoBase_GetImageInfo(image, &info) != LUMO_OK) return false;
    LumoUInt type = 0;  // keep
    if (info.type == LUMO_IMAGE_BGR) type = LUMO_IMAGE_RGB;
    if (info.type == LUMO_IMAGE_BGRA) type = LUMO_IMAGE_RGBA;
    LumoImage copy = nullptr;
    if (LumoBase_CloneImage(image, type, LUMO_ORIGIN_TOP_LEFT, &copy) != LUMO_OK || !copy)
        return false;
    QImage display = imageToQImage(copy);
    if (display.isNull()) {
        // The view does not own the copy until adoptImage, so releaseImages would not free it and
        // it has to be destroyed here.
        LumoBase_DestroyImage(copy);
        return false;
    }
    // A pan begun on the old image ends here, so the next mouse move does not shift the new one.
    panning_ = dragOver_ = false;
    lastPan_ = QPoint(-1, -1);
    adoptImage(copy, display);
    return true;
}

LumoImage LumoViewer::getImage() const { return image_; }

// Turns the image into a new one of the same type, with the sides swapped for a quarter turn: 300
// by 200 becomes 200 by 300. On failure the old image stays in place; on success adoptImage
// destroys it, so a handle taken earlier from getImage is no longer valid, and the view returns to
// the fitted size.
bool LumoViewer::rotateWith(LumoUInt (*rotate)(LumoImage, LumoImage), bool quarterTurn) {
    if (isInteracting() || !image_) return false;
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image_, &info);
    LumoImage turned = nullptr;
    const LumoUInt w = quarterTurn ? info.height : info.width;
    const LumoUInt h = quarterTurn ? info.width : info.height;
    if (LumoBase_CreateImage(w, h, info.type, LUMO_ORIGIN_TOP_LEFT, &turned) != LUMO_OK || !turned)
        return false;
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(image_, &xDpi, &yDpi);
    LumoBase_SetImageDpi(turned, xDpi, yDpi);
    if (rotate(image_, turned) != LUMO_OK) {
        LumoBase_DestroyImage(turned);
        return false;
    }
    QImage display = imageToQImage(turned);
    if (display.isNull()) {
        LumoBase_DestroyImage(turned);
        return false;
    }
    adoptImage(turned, display);
    return true;
}

bool LumoViewer::rotateLeft() { return rotateWith(LumoBase_ImageRotateLeft, true); }
bool LumoViewer::rotateRight() { return rotateWith(LumoBase_ImageRotateRight, true); }
bool LumoViewer::rotate180() { return rotateWith(LumoBase_ImageRotate180, false); }

// ---- Settings ------------------------------------------------------------------------------

bool LumoViewer::setSmoothRender(bool on) {
    if (isInteracting()) return false;
    smooth_ = on;
    update();
    return true;
}

bool LumoViewer::enableColorInfo(bool on) {
    if (isInteracting()) return false;
    colorInfo_ = on;
    // A tip already on screen would otherwise stay after the setting is switched off; when it is
    // on, the next mouse move over the image brings the tip back.
    QToolTip::hideText();
    updateHoverAndCursor();
    return true;
}

// ---- Geometry ------------------------------------------------------------------------------

LumoViewer::RectF LumoViewer::computeFitRect() const {
    // Centres the image at its own size when it fits and shrinks it otherwise, so fitting never
    // enlarges. The whole view is used, with no room kept for bars.
    const QSize image = imageSize();
    const float W = width(), H = height(), w = image.width(), h = image.height();
    RectF r;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return r;
    if (w > W || h > H) {
        // Compares the two aspect ratios without dividing. For a 1000 by 1000 image in an 800 by
        // 600 view, 600 * 1000 is below 800 * 1000, so the height is the limit: the width becomes
        // 600 and left (800 - 600) / 2 = 100.
        if (H * w < W * h) {
            const float fw = H * w / h;
            r.left = (W - fw) / 2;
            r.top = 0;
            r.right = r.left + fw;
            r.bottom = H;
        } else {
            const float fh = W * h / w;
            r.left = 0;
            r.top = (H - fh) / 2;
            r.right = W;
            r.bottom = r.top + fh;
        }
    } else {
        r.left = (W - w) / 2;
        r.top = (H - h) / 2;
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    if (r.right - r.left < kTiny || r.bottom - r.top < kTiny) return RectF();
    return r;
}

// Brings the rectangle back to a legal place after any move or resize, one axis at a time: centred
// when it fits the area beside the bars, otherwise covering that area without a gap. The size does
// not change.
void LumoViewer::placeImageRect() {
    if (!rectValid_) return;
    const float visibleW = bars_.verticalShown ? width() - t : width();
    const float visibleH = bars_.horizontalShown ? height() - t : height();
    const auto place = [](float& lo, float& hi, float visible) {
        const float size = hi - lo;
        if (visible >= size) {
            lo = (visible - size) / 2;
            hi = lo + size;
            return;
        }
        // Closes a gap at the far edge. With 500 visible and edges at -600 and 400, both move by
        // 100 to -500 and 500. The near edge moves first because the shift is read from the old
        // far edge. The test below closes a gap at the near edge the same way; as the image is
        // larger than the area here, closing one gap cannot open the other.
        if (hi < visible) {
            lo += visible - hi;
            hi = visible;
        }
        if (lo > 0) {
            hi -= lo;
            lo = 0;
        }
    };
    place(rect_.left, rect_.right, visibleW);
    place(rect_.top, rect_.bottom, visibleH);
}

// Resizes without clamping, so the caller must go on to endSizing. A target of 0 or less makes the
// rectangle invalid.
void LumoViewer::scaleImageRect(double newW, double newH, const QPoint* anchor) {
    if (!rectValid_) return;
    if (newW <= 0 || newH <= 0) {
        rectValid_ = false;
        return;
    }
    const double oldW = rect_.right - rect_.left, oldH = rect_.bottom - rect_.top;
    double left, top;
    if (anchor) {
        // Keeps the image point under the anchor where it is. With the anchor at 100, left at 20
        // and the width growing from 400 to 480, the distance of 80 becomes 96 and left moves to
        // 4.
        left = anchor->x() - (anchor->x() - rect_.left) * newW / oldW;
        top = anchor->y() - (anchor->y() - rect_.top) * newH / oldH;
    } else {
        // Without an anchor the centre stays fixed: growing from 400 to 480 moves left from 20 to
        // -20.
        left = rect_.left - (newW - oldW) / 2;
        top = rect_.top - (newH - oldH) / 2;
    }
    rect_.left = static_cast<float>(left);
    rect_.top = static_cast<float>(top);
    rect_.right = static_cast<float>(left + newW);
    rect_.bottom = static_cast<float>(top + newH);
    if (rect_.right - rect_.left < kTiny || rect_.bottom - rect_.top < kTiny) rectValid_ = false;
}

// Each bar takes a strip from the other axis, so one bar can make the other necessary. In an 800
// by 600 view a 1000 by 600 target is too wide, and the strip of the horizontal bar then leaves
// less than 600 of height, so both show. Must run before placeImageRect, which reads the two
// flags.
void LumoViewer::barsForTarget(double w, double h) {
    bars_.horizontalShown = bars_.verticalShown = false;
    if (w > width()) {
        bars_.horizontalShown = true;
        bars_.verticalShown = h > height() - t;
    } else if (h > height()) {
        bars_.verticalShown = true;
        bars_.horizontalShown = w > width() - t;
    }
}

void LumoViewer::endSizing() { endSizing(scale()); }

// The common end of every sizing step. The rectangle is placed first, because the hover and cursor
// update tests the mouse against its final position. The caller passes the scale when it knows a
// value more exact than the float edges give.
void LumoViewer::endSizing(double exactScale) {
    placeImageRect();
    updateHoverAndCursor();
    emit scaleChanged(exactScale);
    update();
}

double LumoViewer::scale() const {
    const QSize image = imageSize();
    if (!image_ || !rectValid_ || image.width() <= 0) return 0.0;
    // Taken from the width alone: 250 drawn pixels for a 1000 pixel wide image give 0.25. Widening
    // to double first keeps the subtraction from rounding.
    return (static_cast<double>(rect_.right) - rect_.left) / image.width();
}

ScrolledRect LumoViewer::imageRect() const {
    if (!rectValid_) return ScrolledRect();
    return scrolled();
}

bool LumoViewer::isImageRectValid() const { return rectValid_; }
const OverlayScrollBars& LumoViewer::scrollBars() const { return bars_; }

// The lock that sizing, rotation, the wheel, double clicks and Escape check. It also goes into the
// bars' hit test, so clearing one of these flags can change what hitTest returns.
bool LumoViewer::isInteracting() const {
    return bars_.pressed != ScrollPart::None || panning_ || dragOver_;
}

ScrolledRect LumoViewer::scrolled() const {
    return ScrolledRect{rect_.left, rect_.top, rect_.right, rect_.bottom};
}

ScrollPart LumoViewer::hitTest(const QPoint& pos) const {
    return bars_.hitTest(pos, size(), scrolled(), isInteracting(), mouseInside_);
}

// Shifts both edges of each axis by the same amount and does not clamp; placeImageRect has to
// follow.
void LumoViewer::moveBy(double dx, double dy) {
    rect_.left = static_cast<float>(rect_.left + dx);
    rect_.right = static_cast<float>(rect_.right + dx);
    rect_.top = static_cast<float>(rect_.top + dy);
    rect_.bottom = static_cast<float>(rect_.bottom + dy);
}

// ---- Sizing --------------------------------------------------------------------------------

bool LumoViewer::fitWindowSize() {
    if (isInteracting() || !image_) return false;
    bars_.horizontalShown = bars_.verticalShown = false;
    rect_ = computeFitRect();
    rectValid_ = rect_.right - rect_.left >= kTiny && rect_.bottom - rect_.top >= kTiny;
    endSizing();
    return true;
}

// Makes the image as wide as the view, but not smaller than its fitted size nor larger than
// kMaxZoom. A 10 by 10 image in a 1000 by 600 view stops at 200 by 200.
bool LumoViewer::fitWindowWidth() {
    if (isInteracting() || !image_) return false;
    const QSize image = imageSize();
    const RectF fit = computeFitRect();
    const double fw = fit.right - fit.left, fh = fit.bottom - fit.top;
    const auto targets = [&](double viewW, double& tw, double& th) {
        tw = std::min(std::max(viewW, fw), kMaxZoom * image.width());
        th = std::min(std::max(static_cast<double>(image.height()) * viewW / image.width(), fh),
                      kMaxZoom * image.height());
    };
    double tw, th;
    targets(width(), tw, th);
    bars_.horizontalShown = bars_.verticalShown = false;
    // The first pass assumed the full width. When the result is too high, the vertical bar takes
    // its strip and the targets are computed again for the width that is left.
    if (th > height()) {
        bars_.verticalShown = true;
        targets(width() - t, tw, th);
    }
    scaleImageRect(tw, th, nullptr);
    endSizing();
    return true;
}

bool LumoViewer::realSize() {
    if (isInteracting() || !image_) return false;
    const QSize image = imageSize();
    barsForTarget(image.width(), image.height());
    scaleImageRect(image.width(), image.height(), nullptr);
    // Reports exactly 1.0, since a scale worked out from the rounded float edges could differ
    // slightly.
    endSizing(1.0);
    return true;
}

// Returns true without a signal or repaint when the image is already at the maximum; false means
// the step was refused.
bool LumoViewer::zoomIn(const QPoint* anchor) {
    if (isInteracting() || !image_) return false;
    const QSize image = imageSize();
    const double maxW = kMaxZoom * image.width(), maxH = kMaxZoom * image.height();
    const double curW = rect_.right - rect_.left, curH = rect_.bottom - rect_.top;
    if (std::abs(curW - maxW) < 0.001 && std::abs(curH - maxH) < 0.001) return true;
    double tw = curW * kZoomStep, th = curH * kZoomStep;
    bool atMax = false;
    // Ends on the exact maximum when the step would pass it or would show the same whole
    // percentage. For an image 100 wide the limit is 2000: from 1700 the step gives 2040 and is
    // cut, and from 1666.5 it gives 1999.8, which rounds to 2000 % and snaps too.
    if (tw - maxW > kTiny || th - maxH > kTiny ||
        std::round(tw * 100 / image.width()) == std::round(maxW * 100 / image.width())) {
        tw = maxW;
        th = maxH;
        atMax = true;
    }
    barsForTarget(tw, th);
    scaleImageRect(tw, th, anchor);
    // The float edges would report the last step a hair off the maximum.
    if (atMax)
        endSizing(kMaxZoom);
    else
        endSizing();
    return true;
}

// The lower limit is the fitted size, not a fixed scale, so an image that fits the view at its own
// size does not go below 100 %.
bool LumoViewer::zoomOut(const QPoint* anchor) {
    if (isInteracting() || !image_) return false;
    const QSize image = imageSize();
    const RectF fit = computeFitRect();
    const double minW = fit.right - fit.left, minH = fit.bottom - fit.top;
    const double curW = rect_.right - rect_.left, curH = rect_.bottom - rect_.top;
    if (std::abs(curW - minW) < 0.001 && std::abs(curH - minH) < 0.001) return true;
    double tw = curW / kZoomStep, th = curH / kZoomStep;
    // Stops at the fitted size in the same way: with a fitted width of 400, a step from 450 gives
    // 375 and is raised to 400.
    if (minW - tw > kTiny || minH - th > kTiny ||
        std::round(tw * 100 / image.width()) == std::round(minW * 100 / image.width())) {
        tw = minW;
        th = minH;
    }
    barsForTarget(tw, th);
    scaleImageRect(tw, th, anchor);
    endSizing();
    return true;
}

// ---- Mouse, wheel, keys ----------------------------------------------------------------------

bool LumoViewer::pixelAt(const QPoint& pos, int& x, int& y) const {
    const QSize image = imageSize();
    const double w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
    if (w <= 0 || h <= 0) return false;
    // Scales the distance from the image's edge to image pixels: at position 130 with left at 30,
    // a 1000 pixel wide image drawn 200 wide gives 100 * 1000 / 200 = column 500.
    x = static_cast<int>(std::trunc(std::trunc(pos.x() - rect_.left) * image.width() / w));
    y = static_cast<int>(std::trunc(std::trunc(pos.y() - rect_.top) * image.height() / h));
    // Truncation goes towards 0, so the index alone cannot reject points just outside. At scale 20
    // a point 3 pixels left of the image gives -3 / 20, which truncates to column 0; the tests
    // against -1 turn it away.
    return pos.x() - rect_.left > -1 && pos.y() - rect_.top > -1 && x >= 0 && x < image.width() &&
           y >= 0 && y < image.height();
}

// Reads the global cursor position instead of an event's, so it also works after zooming or
// resizing, when the image moved and the mouse did not. hovered is set first because the cross
// cursor depends on it.
void LumoViewer::updateHoverAndCursor() {
    const QPoint pos = mapFromGlobal(QCursor::pos());
    bars_.hovered = hitTest(pos);
    int x = 0, y = 0;
    if (panning_)
        setCursor(Qt::ClosedHandCursor);
    else if (bars_.pressed != ScrollPart::None || dragOver_)
        setCursor(Qt::ArrowCursor);
    else if (colorInfo_ && image_ && rectValid_ && bars_.hovered == ScrollPart::None &&
             pixelAt(pos, x, y))
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void LumoViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const ScrollPart part = hitTest(event->pos());
    // The bars lie over the image, so they get the press first; a pan starts only where no bar
    // part is hit.
    if (part != ScrollPart::None) {
        bars_.pressed = part;
        bars_.pressPoint = event->pos();
        updateHoverAndCursor();
        update();
    } else if (image_ && rectValid_) {
        panning_ = true;
        lastPan_ = event->pos();
        updateHoverAndCursor();
    }
}

void LumoViewer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    if (bars_.pressed == ScrollPart::HorizontalSlider) {
        // The image moves against the slider, hence the minus sign. pressPoint is moved on after
        // each event, so the next shift covers only the distance since this one.
        moveBy(-bars_.horizontalDragShift(size(), scrolled(), pos.x() - bars_.pressPoint.x()), 0);
        placeImageRect();
        update();
        bars_.pressPoint = pos;
    } else if (bars_.pressed == ScrollPart::VerticalSlider) {
        moveBy(0, -bars_.verticalDragShift(size(), scrolled(), pos.y() - bars_.pressPoint.y()));
        placeImageRect();
        update();
        bars_.pressPoint = pos;
    }
    if (panning_) {
        moveBy(pos.x() - lastPan_.x(), pos.y() - lastPan_.y());
        placeImageRect();
        update();
        lastPan_ = pos;
        // Returning here means no pixel position or colour tip is reported during a pan.
        return;
    }
    int x = 0, y = 0;
    if (image_ && rectValid_ && !dragOver_ && bars_.pressed == ScrollPart::None &&
        hitTest(pos) == ScrollPart::None && pixelAt(pos, x, y)) {
        emit mousePos(x, y);
        if (colorInfo_) {
            unsigned char rgba[4] = {0, 0, 0, 0};
            LumoBase_GetImagePixel(image_, static_cast<LumoUInt>(x), static_cast<LumoUInt>(y),
                                   rgba);
            const QString text =
                QString::asprintf("X: %d, Y: %d\nRGB(%d, %d, %d)\nHTML(#%02X%02X%02X)", x, y,
                                  rgba[0], rgba[1], rgba[2], rgba[0], rgba[1], rgba[2]);
            QToolTip::showText(event->globalPos(), text, this);
        }
    } else {
        emit mousePos(0, 0);
        QToolTip::hideText();
    }
    updateHoverAndCursor();
    update();
}

void LumoViewer::mouseReleaseEvent(QMouseEvent* event) {
    // Remembered before the reset, because the arrow acts on release. The flags are cleared before
    // hitTest so that it no longer sees an interaction.
    const ScrollPart pressed = bars_.pressed;
    dragOver_ = panning_ = false;
    bars_.pressed = ScrollPart::None;
    bars_.pressPoint = QPoint(-1, -1);
    lastPan_ = QPoint(-1, -1);
    // An arrow scrolls only when the button comes up over the part it was pressed on; moving off
    // before releasing cancels it.
    if (rectValid_ && pressed != ScrollPart::None && hitTest(event->pos()) == pressed) {
        // One step is a tenth of the drawn image: 200 pixels at a width of 2000. The left arrow
        // moves the image right to uncover its left side.
        const double stepX = (static_cast<double>(rect_.right) - rect_.left) / 10;
        const double stepY = (static_cast<double>(rect_.bottom) - rect_.top) / 10;
        switch (pressed) {
            case ScrollPart::LeftArrow:
                moveBy(stepX, 0);
                break;
            case ScrollPart::RightArrow:
                moveBy(-stepX, 0);
                break;
            case ScrollPart::TopArrow:
                moveBy(0, stepY);
                break;
            case ScrollPart::BottomArrow:
                moveBy(0, -stepY);
                break;
            default:
                break;
        }
        placeImageRect();
    }
    updateHoverAndCursor();
    update();
}

// Over a bar the event goes to QWidget, whose default handling treats it as a press, so fast
// clicks on an arrow each scroll.
void LumoViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || isInteracting()) return;
    if (hitTest(event->pos()) == ScrollPart::None)
        emit doubleClicked();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void LumoViewer::wheelEvent(QWheelEvent* event) {
    if (isInteracting()) return;
    const QPoint pos = event->position().toPoint();
    const ScrollPart part = hitTest(pos);
    const int delta = wheelDelta(event);
    // Over a bar the wheel scrolls along that bar by a tenth of the drawn image, a positive delta
    // going towards the left or top. Over the image it zooms around the pointer instead.
    if (onHorizontalBar(part) || onVerticalBar(part)) {
        const bool horizontal = onHorizontalBar(part);
        const double step = horizontal ? (static_cast<double>(rect_.right) - rect_.left) / 10
                                       : (static_cast<double>(rect_.bottom) - rect_.top) / 10;
        const double move = delta > 0 ? step : -step;
        moveBy(horizontal ? move : 0, horizontal ? 0 : move);
        placeImageRect();
        update();
    } else if (part == ScrollPart::Corner) {
        update();
    } else if (delta > 0) {
        zoomIn(&pos);
    } else {
        zoomOut(&pos);
    }
}

void LumoViewer::keyPressEvent(QKeyEvent* event) {
    // Every key stays here, so a dialog around the view does not act on Escape by itself.
    event->accept();
    if (event->key() == Qt::Key_Escape && !isInteracting()) emit escape();
}

void LumoViewer::enterEvent(QEvent*) { mouseInside_ = true; }

void LumoViewer::leaveEvent(QEvent*) {
    panning_ = false;
    lastPan_ = QPoint(-1, -1);
    mouseInside_ = false;
    bars_.hovered = ScrollPart::None;
    update();
    emit mousePos(0, 0);
}

// A resize discards the current zoom and position and returns to the fitted size, so the new scale
// has to be reported.
void LumoViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dragOver_ = panning_ = false;
    lastPan_ = QPoint(-1, -1);
    if (image_) {
        bars_.horizontalShown = bars_.verticalShown = false;
        rect_ = computeFitRect();
        rectValid_ = rect_.right - rect_.left >= kTiny && rect_.bottom - rect_.top >= kTiny;
        placeImageRect();
        emit scaleChanged(scale());
    }
    updateHoverAndCursor();
    update();
}

// ---- Drag and drop ----------------------------------------------------------------------------

void LumoViewer::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData() || !event->mimeData()->hasUrls()) return;
    // Counts as an interaction until the drag leaves or drops, so both handlers must clear it or
    // sizing stays locked.
    dragOver_ = true;
    event->acceptProposedAction();
}

void LumoViewer::dragMoveEvent(QDragMoveEvent*) {}

void LumoViewer::dragLeaveEvent(QDragLeaveEvent*) { dragOver_ = false; }

void LumoViewer::dropEvent(QDropEvent* event) {
    // A URL that is not a local file becomes an empty string, so the list keeps the order and
    // number of the dropped URLs.
    std::vector<QString> files;
    if (event->mimeData())
        for (const QUrl& url : event->mimeData()->urls())
            files.push_back(url.isLocalFile() ? url.toLocalFile() : QString());
    // Cleared before the signal, so a receiver that sizes or rotates the view at once is not
    // refused.
    dragOver_ = false;
    event->acceptProposedAction();
    emit dropFiles(event->source(), files);
}

// ---- Painting --------------------------------------------------------------------------------

void LumoViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 250, 250));
    if (!image_ || !rectValid_) return;
    const auto hints =
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing;
    painter.setRenderHints(hints, smooth_);
    painter.drawImage(
        QRectF(rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top),
        display_);
    // Switched back on so that the bars look smooth even when smooth_ is off for the image. They
    // are painted last because they lie over it.
    painter.setRenderHints(hints, true);
    bars_.paint(painter, size(), scrolled());
}
