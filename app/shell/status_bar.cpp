/*
 * Lays out one row of labels and a zoom tool bar, and turns the window's values into their texts.
 * Most setters write straight to a label. The status message goes through m_statusText instead:
 * setStatusInfo keeps it whole and showStatusText cuts it to the label's current width. An event
 * filter on that label repeats the cut after a resize and turns a double click into
 * statusInfoDblClick.
 */
#include "status_bar.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

namespace qarn::app {

namespace {

QFrame* separatorLine(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

// Either action may be null, which leaves its button out. The tool bar does not take ownership of
// the actions, whereas the labels, lines and the bar itself are children of this widget and go
// with it.
Widget_StatusBar::Widget_StatusBar(QAction* zoomIn, QAction* zoomOut, QWidget* parent)
    : QWidget(parent) {
    setObjectName("Widget_StatusBar");
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    lbl_devSts = label(this, "lbl_devSts", QString());
    // A long message never pushes the fields beside it away: it is elided, whole in its tool tip.
    // The label takes all the room the fields leave (an ignored size hint alone gets none).
    lbl_devSts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(lbl_devSts, 1);
    layout->addWidget(separatorLine(this, "frame_2"));
    lbl_page = label(this, "lbl_page", QCoreApplication::translate("Widget_StatusBar", "page"));
    layout->addWidget(lbl_page);
    layout->addWidget(separatorLine(this, "line"));
    lbl_size = label(this, "lbl_size", QCoreApplication::translate("Widget_StatusBar", "size"));
    layout->addWidget(lbl_size);
    layout->addWidget(separatorLine(this, "line_2"));
    lbl_mousePos =
        label(this, "lbl_mousePos", QCoreApplication::translate("Widget_StatusBar", "mousePos"));
    layout->addWidget(lbl_mousePos);
    layout->addWidget(separatorLine(this, "frame"));

    // Small icons, and the bar as tall as they and its label need: a fixed bar height cut both.
    m_zoomBar = new QToolBar(this);
    m_zoomBar->setIconSize(QSize(16, 16));
    m_zoomLabel =
        label(m_zoomBar, "lbl_zoom", QCoreApplication::translate("Widget_StatusBar", "zoom"));
    m_zoomLabel->setMinimumWidth(40);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    if (zoomIn) m_zoomBar->addAction(zoomIn);
    m_zoomBar->addWidget(m_zoomLabel);
    if (zoomOut) m_zoomBar->addAction(zoomOut);
    layout->addWidget(m_zoomBar, 0, Qt::AlignRight);

    lbl_devSts->installEventFilter(this);
}

Widget_StatusBar::~Widget_StatusBar() = default;

void Widget_StatusBar::setStatusInfo(const QString& text, bool error) {
    m_error = error;
    QPalette palette = lbl_devSts->palette();
    palette.setColor(QPalette::WindowText, error ? Qt::red : Qt::black);
    lbl_devSts->setPalette(palette);
    // Stored before the call below, which takes the message from this member alone.
    m_statusText = text;
    showStatusText();
}

void Widget_StatusBar::showStatusText() {
    // Cut from the whole message, not from the label's text, so a label that grows wider gets the
    // lost words back. When all of it fits, the empty tool tip also clears the one left by an
    // earlier long message.
    const QString shown =
        lbl_devSts->fontMetrics().elidedText(m_statusText, Qt::ElideRight, lbl_devSts->width());
    lbl_devSts->setText(shown);
    lbl_devSts->setToolTip(shown == m_statusText ? QString() : m_statusText);
}

QString Widget_StatusBar::statusText() const { return m_statusText; }

void Widget_StatusBar::setPageInfo(int count, int index) {
    // The index counts from 0: index 0 of 6 pages shows "1/6", and index -1 with no pages shows
    // "0/0".
    lbl_page->setText(QString("%1/%2").arg(index + 1).arg(count));
}

void Widget_StatusBar::setImageSize(int width, int height, int bits) {
    lbl_size->setText(QString("%1*%2*%3").arg(width).arg(height).arg(bits));
}

void Widget_StatusBar::setMousePos(int x, int y) {
    lbl_mousePos->setText(QString("X:%1, Y:%2").arg(x).arg(y));
}

void Widget_StatusBar::setZoom(double scale) {
    // The cast drops the fraction: a scale of 0.666 shows "66%".
    m_zoomLabel->setText(QString("%1%").arg(static_cast<long long>(scale * 100)));
}

bool Widget_StatusBar::eventFilter(QObject* watched, QEvent* event) {
    // The label already has its new width when this event arrives. The event is not consumed, so
    // the label still handles its own resize.
    if (watched == lbl_devSts && event->type() == QEvent::Resize) showStatusText();
    if (watched == lbl_devSts && event->type() == QEvent::MouseButtonDblClick) {
        emit statusInfoDblClick();
        return true;
    }
    return false;
}

}  // namespace qarn::app
