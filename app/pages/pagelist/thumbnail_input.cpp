// How the user works the page list: presses, moves and releases on items, on empty space and on
// the drawn scroll bars, Ctrl and Shift selection, the rubber band, the keyboard, the wheel and
// the zoom, dragging pages out and dropping pages and files in.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "pagelist/interface_font.h"
#include "pagelist/lumo_thumbnail.h"
#include "pagelist/thumb_item.h"

namespace {

constexpr int kMargin = 10;
constexpr int kMaxDragPictures = 10;
constexpr float kZoomStep = 1.2f;
constexpr int kMinItemSize = 60;
constexpr int kMaxItemSize = 240;

int nearest(double v) { return static_cast<int>(std::round(v)); }

// Exact match, not a test of one flag: Ctrl and Shift held together count as neither, so such a
// press is handled like a plain one.
bool exactly(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifier one) {
    return modifiers == Qt::KeyboardModifiers(one);
}

QRect normalised(const QPoint& a, const QPoint& b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

}  // namespace

// ---- Gesture state -------------------------------------------------------------------------

void LumoThumbnail::resetPress() {
    pressItem_ = pressInsertMark_ = -1;
    pressButtons_ = Qt::NoButton;
    pressModifiers_ = Qt::NoModifier;
    pressedItem_ = hoveredItem_ = -1;
    pressState_ = 0;
    pressPos_ = QPoint(0, 0);
}

// Ends whatever gesture is running. It also clears dropPos_ and pressPos_, so callers that still
// need them have to read them first; the selection, the current item and insertPos_ stay.
void LumoThumbnail::resetGesture() {
    resetPress();
    bars_.hovered = bars_.pressed = ScrollPart::None;
    bars_.pressPoint = QPoint(-1, -1);
    pressedInsertMark_ = hoveredInsertMark_ = -1;
    dragOver_ = false;
    dropMark_ = QRect();
    dropPos_ = -1;
    rubberBand_ = false;
    rubberStart_ = QPoint(0, 0);
    rubberRect_ = QRect();
}

// Both ends are included and may come in either order: 5 and 2 select items 2 to 5 and deselect
// the rest. Callers report the change by comparing with a snapshot taken before.
void LumoThumbnail::selectRange(int from, int to) {
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int i = 0; i < getItemCount(); ++i) items_[i]->selected = i >= lo && i <= hi;
}

void LumoThumbnail::selectOnly(int index) {
    for (int i = 0; i < getItemCount(); ++i) items_[i]->selected = i == index;
}

// ---- Mouse -----------------------------------------------------------------------------------

void LumoThumbnail::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    mouseInside_ = true;
    refreshHover();
    update();
}

void LumoThumbnail::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    resetPress();
    bars_.hovered = bars_.pressed = ScrollPart::None;
    bars_.pressPoint = QPoint(-1, -1);
    pressedInsertMark_ = hoveredInsertMark_ = -1;
    rubberBand_ = false;
    rubberStart_ = QPoint(0, 0);
    rubberRect_ = QRect();
    mouseInside_ = false;
    update();
}

void LumoThumbnail::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    const ScrollPart part = hitTestScrollPart(pos);
    if (part != ScrollPart::None) {
        // A press on a bar ends here whatever the button, so it does not reach the pages
        // underneath; a lone left button is needed to start an action.
        if (event->buttons() == Qt::LeftButton) {
            bars_.pressed = part;
            bars_.pressPoint = pos;
            update();
        }
        return;
    }
    // The press means what the user saw: the pages still to be added go in first, past it.
    std::vector<int> hit{hitTestItem(pos), hitTestInsertMark(pos)};
    completeAddsKeeping(hit);
    // Taken once the waiting pages are in, so that emitChanges reports what this press changes and
    // not their arrival.
    const Snapshot before = snapshot();
    pressItem_ = hit[0];
    pressInsertMark_ = hit[1];
    if (pressInsertMark_ != -1) insertPos_ = pressInsertMark_;
    pressButtons_ = event->buttons();
    pressModifiers_ = event->modifiers();
    const int item = pressItem_;
    if (pressButtons_ == Qt::RightButton) {
        if (item != -1) {
            // A right press on a selected item keeps a multiple selection, so a context menu can
            // apply to the whole of it.
            if (!items_[item]->selected) selectOnly(item);
            currIndex_ = anchorIndex_ = item;
        }
    } else if (pressButtons_ == Qt::LeftButton) {
        const bool ctrl = exactly(pressModifiers_, Qt::ControlModifier);
        const bool shift = exactly(pressModifiers_, Qt::ShiftModifier);
        if (!ctrl && !shift) {
            if (item != -1) {
                // An already selected item keeps the others selected, because this press may start
                // a drag of them; if it ends as a click, mouseReleaseEvent reduces the selection
                // to this item.
                if (!items_[item]->selected) selectOnly(item);
                currIndex_ = anchorIndex_ = item;
                // State 1 is a press on an item that may become a drag, state 2 one on empty space
                // that may become a rubber band; mouseMoveEvent decides once the mouse has moved
                // far enough.
                pressState_ = 1;
                pressPos_ = pos;
            } else if (pressInsertMark_ == -1) {
                pressState_ = 2;
                pressPos_ = pos;
            }
        } else if (shift && item != -1) {
            // The anchor stays put, so further Shift clicks span again from the same item: with
            // the anchor at 3, clicks on 6 and then 1 select 3 to 6 and then 1 to 3.
            selectRange(anchorIndex_ == -1 ? item : anchorIndex_, item);
            currIndex_ = item;
        } else if (ctrl && item != -1) {
            // The toggle itself waits for the release on the same item; here the current item and
            // the anchor move.
            currIndex_ = anchorIndex_ = item;
        }
    }
    if (item != -1)
        scrollRectIntoView(itemRect(item));
    else if (pressInsertMark_ != -1)
        scrollRectIntoView(insertMarkRect(pressInsertMark_));
    pressedItem_ = item;
    hoveredItem_ = -1;
    pressedInsertMark_ = pressInsertMark_;
    update();
    emitChanges(before);
}

void LumoThumbnail::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    if (bars_.pressed == ScrollPart::HorizontalSlider ||
        bars_.pressed == ScrollPart::VerticalSlider) {
        // The drag shift is positive for a mouse moving right or down, while the content has to go
        // the other way, hence the minus signs.
        if (bars_.pressed == ScrollPart::HorizontalSlider)
            shiftContent(
                -bars_.horizontalDragShift(size(), content_, pos.x() - bars_.pressPoint.x()), 0);
        else
            shiftContent(
                0, -bars_.verticalDragShift(size(), content_, pos.y() - bars_.pressPoint.y()));
        clampContent();
        // The next move is measured from here. The reference follows the mouse even when the
        // content is held at its limit, so turning back moves the slider at once.
        bars_.pressPoint = pos;
        update();
        return;
    }
    // Sum of both axes: 6 pixels right and 4 down count as 10.
    const int distance = (pos - pressPos_).manhattanLength();
    if (pressState_ == 1) {
        if (distance >= QApplication::startDragDistance() && isItemSelected(pressItem_)) {
            const ThumbDragContent content = makeDragContent();
            // Dropped before the drag runs: startDrag returns when the drag has ended, and no
            // press may be left that a later move could turn into a second drag.
            resetPress();
            // dropEvent can run inside startDrag and reads this flag to tell pages of this list
            // from files brought in.
            ownDragRunning_ = true;
            startDrag(content);
            ownDragRunning_ = false;
        }
        return;
    }
    if (pressState_ == 2) {
        if (distance >= QApplication::startDragDistance()) {
            const Snapshot before = snapshot();
            // Read before resetPress sets pressPos_ to the origin. The reset also clears
            // pressButtons_, so the release skips its click handling and the banded selection
            // survives.
            rubberStart_ = pressPos_;
            resetPress();
            for (ThumbItem* item : items_) item->selected = false;
            rubberBand_ = true;
            rubberRect_ = normalised(rubberStart_, pos);
            update();
            emitChanges(before);
        }
        return;
    }
    if (rubberBand_) {
        const Snapshot before = snapshot();
        rubberRect_ = normalised(rubberStart_, pos);
        for (int i = 0; i < getItemCount(); ++i)
            items_[i]->selected = itemRect(i).intersects(rubberRect_);
        update();
        emitChanges(before);
        return;
    }
    if (!dragOver_ && bars_.pressed == ScrollPart::None && pressItem_ == -1 &&
        pressInsertMark_ == -1) {
        refreshHover();
        update();
    }
}

void LumoThumbnail::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    const ScrollPart pressed = bars_.pressed;
    bars_.pressed = ScrollPart::None;
    bars_.pressPoint = QPoint(-1, -1);
    const Snapshot before = snapshot();
    const int released = hitTestItem(pos);
    // Decided by the button and modifiers stored at the press, not by those of the release. A
    // plain right click that starts and ends on empty space clears the selection.
    if (pressButtons_ == Qt::RightButton) {
        if (pressItem_ == -1 && pressInsertMark_ == -1 && released == -1 &&
            pressModifiers_ == Qt::NoModifier)
            for (ThumbItem* item : items_) item->selected = false;
    } else if (pressButtons_ == Qt::LeftButton) {
        if (exactly(pressModifiers_, Qt::ControlModifier)) {
            if (pressItem_ != -1 && released == pressItem_)
                items_[pressItem_]->selected = !items_[pressItem_]->selected;
        } else if (!exactly(pressModifiers_, Qt::ShiftModifier)) {
            // A completed click leaves the clicked item as the sole selection. On empty space both
            // indexes are -1, which no item equals, so everything is deselected; a release
            // elsewhere keeps the selection.
            if (released == pressItem_ && pressInsertMark_ == -1)
                for (int i = 0; i < getItemCount(); ++i)
                    if (i != pressItem_) items_[i]->selected = false;
        }
    }
    // An arrow acts when the button is released over the same part, so sliding off it cancels the
    // step. A positive shift moves the content right or down and uncovers what lies to the left or
    // above.
    if (pressed != ScrollPart::None && hitTestScrollPart(pos) == pressed) {
        const double step = itemSize_ / 2.0;
        switch (pressed) {
            case ScrollPart::LeftArrow:
                shiftContent(step, 0);
                break;
            case ScrollPart::RightArrow:
                shiftContent(-step, 0);
                break;
            case ScrollPart::TopArrow:
                shiftContent(0, step);
                break;
            case ScrollPart::BottomArrow:
                shiftContent(0, -step);
                break;
            default:
                break;
        }
        clampContent();
    }
    resetGesture();
    refreshHover();
    update();
    emitChanges(before);
}

void LumoThumbnail::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = hitTestItem(event->pos());
    // Off the items the base class turns the double click into another press, so quick clicks
    // there still count one by one.
    if (index != -1)
        emit itemDoubleClicked(index, items_[index]->info());
    else
        QWidget::mouseDoubleClickEvent(event);
}

void LumoThumbnail::contextMenuEvent(QContextMenuEvent* event) {
    const int index = hitTestItem(event->pos());
    LumoThumbItemInfo info;
    getItemInfo(index, info);
    emit contextMenu(index, info);
}

// ---- Keyboard --------------------------------------------------------------------------------

int LumoThumbnail::gridColumns() const {
    // Reverses the sum of margins and items: content 400 wide at item size 120 gives 390 / 130 =
    // 3. At least 1, since callers divide by it.
    return std::max(1, nearest((content_.right - content_.left - kMargin) / (itemSize_ + kMargin)));
}

// True means that the selection was set and the caller has to scroll, repaint and report; false
// leaves the selection as it was. Needs a list with items, which keyPressEvent checks, because End
// goes to n - 1.
bool LumoThumbnail::handleNavigationKey(int key, Qt::KeyboardModifiers modifiers) {
    const int n = getItemCount();
    const bool ctrl = exactly(modifiers, Qt::ControlModifier);
    const bool shift = exactly(modifiers, Qt::ShiftModifier);
    if (ctrl) return false;
    // A Shift range starts from the anchor; a list without a current item starts there too.
    const auto shiftStart = [&] {
        if (anchorIndex_ == -1) return false;
        if (currIndex_ == -1) currIndex_ = anchorIndex_;
        return true;
    };
    const auto finish = [&](bool range) {
        if (range)
            selectRange(anchorIndex_, currIndex_);
        else
            selectOnly(currIndex_);
        return true;
    };
    switch (key) {
        case Qt::Key_Home:
        case Qt::Key_End: {
            const int target = key == Qt::Key_Home ? 0 : n - 1;
            // Plain keys move the current item but not the anchor, so a later Shift range still
            // starts where the anchor was.
            if (!shift) {
                currIndex_ = target;
                return finish(false);
            }
            if (anchorIndex_ == -1) return false;
            currIndex_ = target;
            return finish(true);
        }
        case Qt::Key_Left:
        case Qt::Key_Right: {
            if (layoutType_ == VerticalStrip) return false;
            const bool back = key == Qt::Key_Left;
            const auto step = [&] {
                if (back && currIndex_ > 0) --currIndex_;
                if (!back && currIndex_ < n - 1) ++currIndex_;
            };
            if (shift) {
                if (!shiftStart()) return false;
                step();
                return finish(true);
            }
            if (currIndex_ == -1 || currIndex_ == (back ? 0 : n - 1)) return false;
            step();
            return finish(false);
        }
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (layoutType_ == HorizontalStrip) return false;
            const bool grid = layoutType_ == Grid;
            const int columns = grid ? gridColumns() : 1;
            const int rows =
                grid ? nearest((content_.bottom - content_.top - kMargin) / (itemSize_ + kMargin))
                     : n;
            if (shift) {
                if (!shiftStart()) return false;
            } else if (currIndex_ == -1) {
                return false;
            }
            const int row = currIndex_ / columns;
            if (key == Qt::Key_Up && row > 0) currIndex_ -= columns;
            // A shorter last row is met by clipping: with 8 items in 3 columns, Down from 5 would
            // give 8 and lands on 7.
            if (key == Qt::Key_Down && row < rows - 1)
                currIndex_ = std::min(currIndex_ + columns, n - 1);
            return finish(shift);
        }
        default:
            return false;
    }
}

void LumoThumbnail::keyPressEvent(QKeyEvent* event) {
    if (isBusy() || items_.empty()) return;
    // Done before indexes are used, so End and Ctrl+A include the pages still waiting.
    completeAdds();
    const int key = event->key();
    if (key == Qt::Key_Delete) {
        emit keyDeleteDown();
        return;
    }
    const Snapshot before = snapshot();
    if (key == Qt::Key_A) {
        if (!exactly(event->modifiers(), Qt::ControlModifier)) return;
        for (ThumbItem* item : items_) item->selected = true;
    } else if (!handleNavigationKey(key, event->modifiers())) {
        return;
    } else {
        scrollCurrentIntoView();
    }
    refreshHover();
    update();
    emitChanges(before);
}

// ---- Wheel and zoom --------------------------------------------------------------------------

void LumoThumbnail::zoomBy(bool in) {
    if (isBusy() || items_.empty()) return;
    const float size =
        in ? static_cast<float>(itemSize_) * kZoomStep : static_cast<float>(itemSize_) / kZoomStep;
    // The size is truncated and then held in range: 210 zoomed in gives 252 and becomes 240, 70
    // zoomed out gives 58 and becomes 60.
    const int next = std::min(std::max(static_cast<int>(size), kMinItemSize), kMaxItemSize);
    if (next != itemSize_) setItemSize(next);
}

void LumoThumbnail::wheelEvent(QWheelEvent* event) {
    if (isBusy() || !layoutComputed_) return;
    const int delta = event->angleDelta().y();
    if (exactly(event->modifiers(), Qt::ControlModifier)) {
        zoomBy(delta > 0);
        return;
    }
    const double step = (delta > 0 ? 1 : -1) * itemSize_ / 2.0;
    if (layoutType_ == HorizontalStrip)
        shiftContent(step, 0);
    else
        shiftContent(0, step);
    clampContent();
    refreshHover();
    update();
}

// ---- Dragging out ----------------------------------------------------------------------------

ThumbDragContent LumoThumbnail::makeDragContent() const {
    ThumbDragContent content;
    const int s = itemSize_;
    QPixmap pixmap(s, s);
    pixmap.fill(QColor(0, 0, 0, 96));
    QPainter painter(&pixmap);
    painter.setFont(interfaceFont(s / 6, QFont::Normal));
    painter.setPen(QColor(0, 0, 0));
    int selected = 0;
    for (const ThumbItem* item : items_) {
        if (!item->selected) continue;
        // Counts past the picture limit too, so the label gives the full number of selected pages.
        // Pages of one file share a URL, which goes in once: three such pages give the label 3 and
        // one URL.
        ++selected;
        const QUrl url = QUrl::fromLocalFile(item->fileName);
        if (!content.urls.contains(url)) content.urls << url;
        if (content.pictures >= kMaxDragPictures) continue;
        const QImage& picture = item->thumbImage.isNull() ? defaultImage_ : item->thumbImage;
        // The inset of 6 leaves room for the shadow below; the pictures share this box and pile
        // up, later ones on top.
        const QRect fitted =
            fitRectInto(picture.width(), picture.height(), QRect(6, 6, s - 12, s - 12));
        if (fitted.isEmpty()) continue;
        // Nested translucent rectangles make the shadow: the alpha is 0 at k 6, 14 at 5 and 67 at
        // 1, and their overlap darkens it towards the picture.
        for (int k = 6; k >= 1; --k)
            painter.fillRect(fitted.adjusted(-k, -k, k, k), QColor(0, 0, 0, 80 - 80 * k / 6));
        painter.drawImage(fitted, picture);
        ++content.pictures;
    }
    content.label = QString::number(selected);
    painter.drawText(QRect(0, 0, s, s), Qt::AlignCenter, content.label);
    painter.end();
    content.pixmap = pixmap;
    content.hotSpot = QPoint(pixmap.width() / 2, 4 * pixmap.height() / 5);
    return content;
}

QMimeData* LumoThumbnail::makeDragMimeData(const ThumbDragContent& content) {
    auto* mime = new QMimeData;
    mime->setUrls(content.urls);
    return mime;
}

void LumoThumbnail::startDrag(const ThumbDragContent& content) {
    auto* drag = new QDrag(this);
    drag->setMimeData(makeDragMimeData(content));
    drag->setPixmap(content.pixmap);
    drag->setHotSpot(content.hotSpot);
    // Offers just a copy; a drop back into this list is turned into a move by dropEvent.
    drag->exec(Qt::CopyAction);
}

// ---- Dropping in -----------------------------------------------------------------------------

int LumoThumbnail::dropPositionAt(const QPoint& point, QRect* mark) const {
    // Gives the position to insert before, from 0 to n, or -1 for an empty list, and the bar to
    // draw there if mark is given.
    const int n = getItemCount();
    const int s = itemSize_;
    const auto before = [&](int i) {
        const QRect r = itemRect(i);
        return layoutType_ == VerticalStrip ? QRect(r.left(), r.top() - 8, s, 6)
                                            : QRect(r.left() - 8, r.top(), 6, s);
    };
    const auto after = [&](int i) {
        const QRect r = itemRect(i);
        return layoutType_ == VerticalStrip ? QRect(r.left(), r.bottom() + 2, s, 6)
                                            : QRect(r.right() + 2, r.top(), 6, s);
    };
    const auto answer = [&](int position, const QRect& rect) {
        if (mark) *mark = rect;
        return position;
    };
    if (n <= 0) return answer(-1, QRect());
    if (layoutType_ == HorizontalStrip || layoutType_ == VerticalStrip) {
        for (int i = 0; i < n; ++i) {
            const QRect r = itemRect(i);
            // The half of the item under the pointer decides: an item from 10 to 129 has its
            // middle at 69, so 50 lands before it and 80 after.
            const int middle = layoutType_ == HorizontalStrip ? (r.left() + r.right()) / 2
                                                              : (r.top() + r.bottom()) / 2;
            if (middle > (layoutType_ == HorizontalStrip ? point.x() : point.y()))
                return answer(i, before(i));
        }
        return answer(n, after(n - 1));
    }
    const int columns = gridColumns();
    const int rows = (n - 1) / columns + 1;
    for (int row = 0; row < rows; ++row) {
        const int first = row * columns;
        // The 5 is half the margin, so the gap between two rows is shared between them.
        if (itemRect(first).bottom() + 5 <= point.y()) continue;
        const int last = std::min(first + columns, n) - 1;
        for (int i = first; i <= last; ++i) {
            const QRect r = itemRect(i);
            if ((r.left() + r.right()) / 2 > point.x()) return answer(i, before(i));
        }
        // In a grid of 3 columns the end of row 0 gives position 3, with the mark drawn there
        // rather than at the start of row 1.
        return answer(last + 1, after(last));
    }
    return answer(n, after(n - 1));
}

void LumoThumbnail::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // A drop lands between the pages as they will stand.
    completeAdds();
    event->acceptProposedAction();
    dragOver_ = true;
    update();
}

void LumoThumbnail::dragMoveEvent(QDragMoveEvent* event) {
    if (!dragOver_) {
        event->ignore();
        return;
    }
    dropPos_ = dropPositionAt(event->pos(), &dropMark_);
    if (!dropMark_.isEmpty()) {
        scrollRectIntoView(dropMark_);
        dropPositionAt(event->pos(), &dropMark_);
    }
    event->acceptProposedAction();
    update();
}

void LumoThumbnail::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    resetGesture();
    update();
}

void LumoThumbnail::dropEvent(QDropEvent* event) {
    const int oldPos = insertPos_;
    // Taken before resetGesture sets dropPos_ to -1.
    insertPos_ = dropPos_;
    resetGesture();
    refreshHover();
    update();
    // Sent before the drop is passed on, so a receiver of dropFiles can already know the new
    // place.
    if (oldPos != insertPos_) emit insertPosChanged(oldPos, insertPos_);
    event->acceptProposedAction();
    if (event->source() == this || ownDragRunning_) {
        std::vector<int> selected;
        getSelectedItemIndexs(selected);
        moveItems(selected);
        return;
    }
    std::vector<QString> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // toLocalFile is empty for a URL that names no local file; such entries are left out, and
        // with none left dropFiles is not sent.
        if (!path.isEmpty()) paths.push_back(path);
    }
    if (!paths.empty()) emit dropFiles(event->source(), paths);
}
