/*
 * Settles the client size first, then derives the centred position from that size plus the frame.
 */
#include "window_placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace qarn::app {

void fitToScreen(QWidget& window, QSize preferred) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QSize frame = window.isVisible()
                            ? window.frameGeometry().size() - window.size()
                            : QSize(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // Bounding last lets the room win over the size hint: 1040 high less a 30 title bar gives at
    // most 1010.
    const QSize size = preferred.expandedTo(window.sizeHint()).boundedTo(room.size() - frame);
    window.resize(size);
    QRect placed(room.topLeft(), size + frame);
    placed.moveCenter(room.center());
    // Unlike resize(), move() counts the frame, so its corner is passed.
    window.move(placed.topLeft());
}

}  // namespace qarn::app
