/*
 * Draws a grid of pages from a thumbnail list and turns mouse input into changes of that list's
 * current item. The list supplies the first shown index, the current index, the captions and the
 * pictures; the widget keeps only the grid size and the state of its scroll bar. The rectangles
 * are computed afresh from the widget size on each call, and hit testing and the scroll bar's
 * painting share them. A new grid or widget size goes through applyLayout, which tells the list
 * how many pictures it needs and how large.
 */
#include "fragment/lumo_fragment.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "pagelist/interface_font.h"
#include "pagelist/lumo_thumbnail.h"
#include "pagelist/overlay_scroll_bars.h"
#include "pagelist/thumb_decode.h"

namespace {

constexpr int kGap = 10;         // around and between cells
constexpr int kCaption = 24;     // caption bar height
constexpr int kPictureTop = 34;  // from the cell's top to its picture area

int nearest(double v) { return static_cast<int>(std::round(v)); }

QImage scrollPicture(const char* name) {
    return QImage(QStringLiteral(":images/image_rsc/scroll/%1.png").arg(QLatin1String(name)));
}

}  // namespace

LumoFragment::LumoFragment(LumoThumbnail* list, QWidget* parent) : QWidget(parent), list_(list) {
    if (list_) list_->attachFragment(this);
    const char* const states[] = {"Normal", "Hot", "Push"};
    // The order Normal, Hot, Push is the index that paintScrollBar's state lambda returns, 0 to 2,
    // so the two must change together.
    for (int s = 0; s < 3; ++s) {
        upPics_[s] = scrollPicture(QStringLiteral("top_%1").arg(states[s]).toLatin1().constData());
        downPics_[s] =
            scrollPicture(QStringLiteral("bottom_%1").arg(states[s]).toLatin1().constData());
        sliderPics_[s] =
            scrollPicture(QStringLiteral("vScrollSlider_%1").arg(states[s]).toLatin1().constData());
    }
    trackPic_ = scrollPicture("vScrollImage");
    defaultSource_ = scrollPicture("defItemImage");
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // rows_ and cols_ start at 0, and the geometry divides by them. This first call differs from 0
    // x 0, so it gets past the early return and reaches applyLayout. It has to follow the loading
    // of defaultSource_, which applyLayout scales.
    setGrid(1, 1);
}

LumoFragment::~LumoFragment() {
    // list_ is a QPointer, so it is null here if the list was destroyed first.
    if (list_) list_->detachFragment(this);
}

// ---- Grid and geometry -------------------------------------------------------------------------

bool LumoFragment::setGrid(int rows, int cols) {
    if (rows < 1 || rows > kMaxCells || cols < 1 || cols > kMaxCells) return false;
    if (rows == rows_ && cols == cols_) return true;
    rows_ = rows;
    cols_ = cols;
    applyLayout(true);
    return true;
}

int LumoFragment::itemCount() const { return list_ ? list_->getItemCount() : 0; }

int LumoFragment::firstIndex() const { return list_ ? list_->getFragmentFirst() : -1; }

int LumoFragment::pageCount() const {
    // Rounds up: 10 items at 4 to a grid make 2 full grids and a rest, so 3 pages.
    const int n = itemCount(), p = pageSize();
    return n / p + (n % p != 0 ? 1 : 0);
}

bool LumoFragment::isScrollBarShown() const {
    return firstIndex() != -1 && pageSize() < itemCount();
}

int LumoFragment::cellWidth() const {
    // Each cell brings the gap on its left, and the one taken off here is the gap after the last
    // column. With the bar shown, a width of 436 and 2 columns give 410 / 2 - 10 = 195, so the
    // cells start at x 10 and 215 and the last gap ends at 420, where the bar begins.
    const int span = isScrollBarShown() ? width() - kBar - kGap : width() - kGap;
    return span / cols_ - kGap;
}

// The pitch is a cell plus the gap below it: a height of 410 with 2 rows gives 200, hence cells
// 190 high at y 10 and 210.
int LumoFragment::rowPitch() const { return (height() - kGap) / rows_; }

QRect LumoFragment::cellRect(int row, int col) const {
    const int d = cellWidth(), h = rowPitch();
    return QRect(col * (d + kGap) + kGap, row * h + kGap, d, h - kGap);
}

QRect LumoFragment::pictureRect(int row, int col) const {
    const int d = cellWidth(), h = rowPitch();
    // This size, the cell width by h - kPictureTop, is also the one applyLayout gives the list and
    // reloadDefaultPicture scales to; change all three together.
    return QRect(col * (d + kGap) + kGap, row * h + kGap + kPictureTop, d, h - kPictureTop);
}

QRect LumoFragment::trackRect() const { return QRect(width() - kBar, 0, kBar, height()); }
QRect LumoFragment::upButtonRect() const { return QRect(width() - kBar, 0, kBar, kBar); }
QRect LumoFragment::downButtonRect() const {
    return QRect(width() - kBar, height() - kBar, kBar, kBar);
}

QRect LumoFragment::sliderRect() const {
    const int pages = pageCount();
    if (pages <= 0) return QRect();
    // H is one grid's height, Vh that of all the grids stacked and T the track between the
    // buttons. At height 232, T is 200; with 4 pages the second one (f = 1) gets y0 = 50 and y1 =
    // 100.
    const double H = height(), Vh = H * pages, T = height() - 2 * kBar;
    // Integer division on purpose of whole grids: the slider position depends on the page number,
    // not on single items.
    const double f = firstIndex() / pageSize();
    int y0 = nearest(T * f * H / Vh);
    const int y1 = nearest((f * H + H) * T / Vh);
    int length = y1 - y0;
    if (length < kMinSlider) {
        length = kMinSlider;
        // The enlarged slider has only T - kMinSlider left to travel, so that range is spread over
        // the pages after the first. With T = 200 and 20 pages the computed length 10 becomes 20,
        // and the last page gives y0 = 180, which ends exactly at 200. A single page would divide
        // by zero and stays at 0.
        y0 = Vh > H ? nearest((T - kMinSlider) * f * H / (Vh - H)) : 0;
    }
    return QRect(width() - kBar, kBar + y0, kBar, length);
}

int LumoFragment::hitTestPart(const QPoint& point, bool whileIdleOnly) const {
    if (whileIdleOnly && (pressedPart_ != NoPart || !mouseInside_)) return NoPart;
    if (!isScrollBarShown()) return NoPart;
    // The order matters: trackRect covers the whole bar, slider and buttons included, so it must
    // be tested last.
    if (sliderRect().contains(point)) return Slider;
    if (upButtonRect().contains(point)) return UpButton;
    if (downButtonRect().contains(point)) return DownButton;
    if (trackRect().contains(point)) return Track;
    return NoPart;
}

int LumoFragment::hitTestCell(const QPoint& point) const {
    const int first = firstIndex();
    if (first == -1) return -1;
    for (int j = 0; j < rows_; ++j)
        for (int k = 0; k < cols_; ++k)
            if (cellRect(j, k).contains(point)) {
                const int i = first + j * cols_ + k;
                // Cells after the last item count as no cell: with first = 8, 10 items and a 2 x 2
                // grid, the lower left cell would be index 10 and gives -1.
                return i < itemCount() ? i : -1;
            }
    return -1;
}

LumoThumbItemInfo LumoFragment::infoAt(int index) const {
    LumoThumbItemInfo info;
    if (list_) list_->getItemInfo(index, info);
    return info;
}

void LumoFragment::reloadDefaultPicture() {
    // A very small widget makes these sizes zero or negative: height 40 with 2 rows has a pitch of
    // 15, and 15 - 34 is -19. The scaling is asked for at least 1 x 1.
    defaultPicture_ = scaledImageToFit(defaultSource_, std::max(1, cellWidth()),
                                       std::max(1, rowPitch() - kPictureTop));
}

void LumoFragment::applyLayout(bool force) {
    reloadDefaultPicture();
    if (!list_) return;
    list_->setFragmentLayout(pageSize(), QSize(cellWidth(), rowPitch() - kPictureTop));
    list_->updateFragmentItems(force);
}

// ---- Paging --------------------------------------------------------------------------------

void LumoFragment::pageUp() {
    // Moving the current item by a whole grid keeps its place in the grid: with 4 to a page, item
    // 6 goes to 2.
    if (list_ && firstIndex() > 0)
        list_->setCurrItem(std::max(0, list_->getCurrItemIndex() - pageSize()));
}

void LumoFragment::pageDown() {
    const int first = firstIndex(), n = itemCount();
    if (!list_ || first < 0) return;
    // Goes on only if items follow the shown grid. With 10 items, 4 to a page and first = 8, 8 + 2
    // is not below 10 and nothing moves; with first = 4 and current item 7, the target 11 is cut
    // to 9.
    if (first + std::min(n - first, pageSize()) < n)
        list_->setCurrItem(std::min(n - 1, list_->getCurrItemIndex() + pageSize()));
}

// ---- Painting --------------------------------------------------------------------------------

void LumoFragment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(interfaceFont(10, 75));
    painter.setPen(QColor(0, 0, 0));
    painter.fillRect(rect(), QColor(250, 250, 250));
    const auto hints =
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    painter.setRenderHints(hints, false);
    const int first = firstIndex(), n = itemCount();
    const int current = list_ ? list_->getCurrItemIndex() : -1;
    const int d = cellWidth(), h = rowPitch();
    for (int j = 0; j < rows_; ++j) {
        for (int k = 0; k < cols_; ++k) {
            const int i = first + j * cols_ + k;
            const int x = k * (d + kGap) + kGap, y = j * h + kGap;
            painter.fillRect(QRect(x, y, d, kCaption), QColor(150, 150, 150));
            const QRect picture = pictureRect(j, k);
            painter.fillRect(picture, QColor(220, 220, 220));
            // Cells without an item keep just their two backgrounds. Past this line list_ is not
            // null, since firstIndex answers -1 without a list.
            if (first == -1 || i >= n) continue;
            const LumoThumbItemInfo info = infoAt(i);
            painter.setPen(QColor(255, 255, 255));
            // The text ends at x + d - 44, which leaves 4 pixels before the item number drawn at x
            // + d - 40.
            painter.drawText(QRect(x + 4, y, d - 48, kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("%1 (%2/%3)")
                                 .arg(info.fileName)
                                 .arg(info.pageIndex + 1)
                                 .arg(info.pageCount));
            painter.drawText(QRect(x + d - 40, y, 32, kCaption), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(i + 1));
            QImage image = list_->itemFragmentImage(i);
            if (image.isNull()) image = defaultPicture_;
            const QRect fitted = fitRectInto(image.width(), image.height(), picture);
            if (!fitted.isEmpty()) painter.drawImage(fitted, image);
            if (i == current) {
                painter.setPen(QColor(0, 0, 255));
                painter.setBrush(Qt::NoBrush);
                // drawRect with a one-pixel pen covers one pixel more than the given width and
                // height, so this outline fills cellRect exactly. It is drawn after the picture so
                // that it stays on top.
                painter.drawRect(QRect(x, y, d - 1, h - 11));
            }
        }
    }
    painter.setRenderHints(hints, true);
    if (isScrollBarShown()) paintScrollBar(painter);
}

void LumoFragment::paintScrollBar(QPainter& painter) const {
    const auto state = [&](int part) {
        // A pressed part shows as pressed even when it is also the hot one.
        return pressedPart_ == part ? 2 : hotPart_ == part ? 1 : 0;
    };
    if (!trackPic_.isNull())
        drawImageNinePatch(painter, trackRect(), trackPic_, QRect(0, 0, 16, 204));
    else
        painter.fillRect(trackRect(), QColor(230, 230, 230));
    const auto button = [&](const QRect& r, const QImage* pics, int part) {
        const QImage& pic = pics[state(part)];
        if (!pic.isNull())
            painter.drawImage(r, pic);
        else
            painter.fillRect(r, QColor(190, 190, 190));
    };
    button(upButtonRect(), upPics_, UpButton);
    button(downButtonRect(), downPics_, DownButton);
    const QImage& slider = sliderPics_[state(Slider)];
    if (!slider.isNull())
        drawImageNinePatch(painter, sliderRect(), slider, QRect(0, 4, 16, 196));
    else
        painter.fillRect(sliderRect(), QColor(160, 160, 160));
}

// ---- Events ----------------------------------------------------------------------------------

void LumoFragment::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout(true);
}

void LumoFragment::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    mouseInside_ = true;
}

void LumoFragment::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    mouseInside_ = false;
}

void LumoFragment::mousePressEvent(QMouseEvent* event) {
    const int part = hitTestPart(event->pos());
    if (part == NoPart) {
        const int cell = hitTestCell(event->pos());
        // No button is checked here, so a right click also makes its cell current before the
        // context menu is asked for.
        if (cell != -1 && list_) list_->setCurrItem(cell);
        return;
    }
    // The left button must be the only one down; a press with a second button held starts no
    // scroll action.
    if (event->buttons() != Qt::LeftButton) return;
    pressedPart_ = part;
    pressY_ = event->pos().y();
    // The drag is measured from this item and from pressY_, not from the previous move, so
    // rounding does not add up while dragging.
    pressCurrent_ = list_ ? list_->getCurrItemIndex() : -1;
    update();
}

void LumoFragment::mouseMoveEvent(QMouseEvent* event) {
    if (pressedPart_ == Slider) {
        const int n = itemCount();
        const double H = height(), Vh = H * pageCount(), T = height() - 2 * kBar;
        const bool atMinimum = sliderRect().height() == kMinSlider;
        // A track too short for the slider to move leaves nothing to drag.
        const double room = atMinimum ? T - kMinSlider : T;
        if (!list_ || n <= 0 || room <= 0 || H <= 0) return;
        const double dy = event->pos().y() - pressY_;
        // Turns the mouse distance into a distance over the stacked grids, using the same scale as
        // sliderRect: the minimum-size slider has the shorter way and the pages after the first to
        // cover.
        const double t = atMinimum ? dy * (Vh - H) / room : dy * Vh / room;
        // trunc ignores part pages in both directions, where floor would jump back a page at the
        // first pixel upwards. With 4 pages and T = 200, a drag of 120 is 2.4 pages, so 2; at 4
        // items to a page and a start at item 1 the target is 9.
        const double target = pageSize() * std::trunc(t / H) + pressCurrent_;
        if (target < 0)
            list_->setCurrItem(0);
        else
            list_->setCurrItem(static_cast<int>(std::min<double>(target, n - 1)));
        return;
    }
    if (pressedPart_ == NoPart) {
        hotPart_ = hitTestPart(event->pos());
        update();
    }
}

void LumoFragment::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressedPart_;
    // Cleared before the hit test and paging, so the button no longer counts as pressed. Paging
    // needs the release over the same button as the press; sliding off it cancels.
    pressedPart_ = NoPart;
    pressY_ = -1;
    pressCurrent_ = -1;
    const int under = hitTestPart(event->pos(), false);
    if (pressed == UpButton && under == UpButton) pageUp();
    if (pressed == DownButton && under == DownButton) pageDown();
    hotPart_ = mouseInside_ ? under : NoPart;
    update();
}

void LumoFragment::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int cell = hitTestCell(event->pos());
    // Qt sends a double click in place of the second press. The base class passes it to
    // mousePressEvent, so quick clicks on a scroll button each count.
    if (cell != -1)
        emit itemDoubleClicked(cell, infoAt(cell));
    else
        QWidget::mouseDoubleClickEvent(event);
}

void LumoFragment::contextMenuEvent(QContextMenuEvent* event) {
    const int cell = hitTestCell(event->pos());
    // A click beside the items is reported too, with index -1 and an empty info, so receivers must
    // check the index.
    emit contextMenu(cell, cell == -1 ? LumoThumbItemInfo() : infoAt(cell));
}

void LumoFragment::wheelEvent(QWheelEvent* event) {
    // No wheel paging during a press: a slider drag counts from pressCurrent_ and would override
    // it at the next move. Otherwise one event turns one page, however large its delta.
    if (pressedPart_ != NoPart || firstIndex() == -1) return;
    if (event->angleDelta().y() <= 0)
        pageDown();
    else
        pageUp();
}

void LumoFragment::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void LumoFragment::dropEvent(QDropEvent* event) {
    std::vector<QString> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // toLocalFile is empty for addresses that are not local files, so those are dropped. The
        // signal is sent even if no path is left.
        if (!path.isEmpty()) paths.push_back(path);
    }
    event->acceptProposedAction();
    // source() is null when the drag comes from another application, which lets the receiver tell
    // it from a drag inside this one.
    emit dropFiles(event->source(), paths);
}
