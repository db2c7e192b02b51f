/*
 * Turns the kit's window state into Qt widgets and sends what the user does back through the input
 * calls. A dialog's widget comes first and is entered in the map, then a refresh pass creates the
 * missing control widgets beneath it and copies geometry, text, items and state into each. The
 * kit's state is the authority: handlers report a change, and a later refresh writes back what the
 * kit holds. Widgets are silenced while they are refreshed, so that written values do not come
 * back as user input. Removal deletes the dialog's widget with its children and then drops the map
 * entries that have gone null.
 */
#include "qt_mirror.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QWheelEvent>
#include <algorithm>

namespace qarn::dialogkit::qt {

namespace {

// Every widget of the mirror carries its kit window, so that its owner (and a test) finds it.
constexpr char window_property[] = "qarn_window";
// Pixels a bar takes from the dialog's edge: the width of the vertical one and the height of the
// horizontal one.
constexpr int scroll_bar_thickness = 16;

// Kit strings are read as UTF-8 here, and the input handlers go the other way with toStdString(),
// which writes UTF-8 as well.
QString q(const std::string& s) { return QString::fromStdString(s); }

// This QRect constructor takes width and height, not the right and bottom edges that the kit's
// rect also has.
QRect to_qrect(const rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// A dialog: its raster under its controls, its frame's close button and the pointer handed to
// the dialog's thread.
class dialog_widget : public QWidget {
public:
    dialog_widget(window_handle dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
        // Without tracking Qt reports moves only while a button is down, and the dialog would miss
        // plain hovering.
        setMouseTracking(true);
        // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
        // widget itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // This local canvas has to outlive the QImage below, which refers to its pixels without
        // copying them.
        const canvas c = painted(dialog_);
        QPainter p(this);
        if (c.width() <= 0 || c.height() <= 0) {
            p.fillRect(rect(), QColor(240, 240, 240));
            return;
        }
        // The stride is four bytes per pixel with no padding between rows, so 100 pixels make a
        // row of 400 bytes. RGB32 ignores the fourth byte, so the raster is drawn opaque.
        const QImage image(reinterpret_cast<const uchar*>(c.pixels().data()), c.width(), c.height(),
                           c.width() * 4, QImage::Format_RGB32);
        // The raster may be smaller than the widget; the fill covers the strip it leaves at the
        // right and at the bottom.
        p.fillRect(rect(), QColor(240, 240, 240));
        p.drawImage(0, 0, image);
    }
    void showEvent(QShowEvent*) override {
        // Shown: the dialog paints what it draws itself.
        invalidate(dialog_);
    }
    // Ignoring the event keeps the widget on screen; it goes only when a refresh finds the dialog
    // no longer visible or gone() deletes it.
    void closeEvent(QCloseEvent* e) override {
        // The dialog's thread decides: the frame's close is only asked for.
        e->ignore();
        input::close_frame(dialog_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            input::mouse(dialog_, kLButtonDown, e->x(), e->y(), true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) input::mouse(dialog_, kLButtonUp, e->x(), e->y(), false);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // A move event has no button of its own, so the held buttons are asked for instead of
        // button().
        input::mouse(dialog_, kMouseMove, e->x(), e->y(), e->buttons() & Qt::LeftButton);
    }
    void wheelEvent(QWheelEvent* e) override {
        // Only whole notches are passed on, with their sign: a delta of -2 * kWheelDelta becomes
        // -2.
        const int notches = e->angleDelta().y() / kWheelDelta;
        if (notches == 0) return;
        const QPoint at = e->position().toPoint();
        input::wheel(dialog_, at.x(), at.y(), notches);
    }

private:
    window_handle dialog_;
};

// An up-down control: two arrows, the upper one stepping up.
class arrows_widget : public QWidget {
public:
    arrows_widget(window_handle control, QWidget* parent) : QWidget(parent), control_(control) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().dark().color());
        // A one-pixel outline is drawn one pixel beyond the rectangle's size, so the rectangle
        // shrinks by one to keep the right and bottom lines inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawLine(0, height() / 2, width(), height() / 2);
        p.setBrush(isEnabled() ? palette().text() : palette().mid());
        p.setPen(Qt::NoPen);
        // For a widget 16 wide and 20 high, half is 10: the upper triangle has its tip at (8, 1)
        // and its base at y 9, the lower one its base at y 11 and its tip at (8, 19).
        const int w = width(), h = height(), half = h / 2;
        const QPoint up[] = {{w / 2, 1}, {1, half - 1}, {w - 1, half - 1}};
        const QPoint down[] = {{1, half + 1}, {w - 1, half + 1}, {w / 2, h - 1}};
        p.drawPolygon(up, 3);
        p.drawPolygon(down, 3);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The halves split where the line is drawn: at height 20 a press at y 9 steps by 1, and
        // one at y 10 by -1.
        if (e->button() == Qt::LeftButton) input::spin(control_, e->y() < height() / 2 ? 1 : -1);
    }

private:
    window_handle control_;
};

// The first row whose selection differs from the kit's is handed over, one row at a time, so
// that the dialog sees each change as a list view reports it.
void hand_over_selection(window_handle control, QListWidget* list) {
    // One pass in row order makes a separate call for each row that differs. If the kit has row 1
    // selected and the user picks row 4 instead, the calls are (1, false) and then (4, true).
    for (int i = 0; i < list->count(); ++i) {
        const bool on = list->item(i)->isSelected();
        if (on != item_selected(control, i)) input::select_list_item(control, i, on);
    }
}

// The menu asked for last, as a number on the button's widget.
constexpr char menu_property[] = "qarn_menu_seen";

// The button's items as a menu that opens upwards over it, the chosen entry a menu command.
void open_menu_of(window_handle c, QPushButton* button, int first) {
    // The button is the parent, so a menu still open when the button is deleted goes with it;
    // otherwise the menu deletes itself on closing.
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("qarn_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int chosen = selection(c);
    const int n = item_count(c);
    for (int i = 0; i < n; ++i) {
        const QString entry = q(item_text(c, i));
        // A separator gets no action but still uses up its index. With first 100 and the items A,
        // -, B, the commands are 100 for A and 102 for B.
        if (entry == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry);
        if (i == chosen) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // The action keeps the dialog's handle by value, so choosing an entry does not look at the
        // button again.
        const window_handle dialog = control_dialog(c);
        QObject::connect(action, &QAction::triggered, menu,
                         [dialog, first, i] { input::menu_command(dialog, first + i); });
    }
    // The menu's expected height is taken off the button's top edge: at a height of 60 it starts
    // 60 pixels above, and its lower edge meets the button.
    const QPoint at = button->mapToGlobal(QPoint(0, -menu->sizeHint().height()));
    // popup() returns at once, where exec() would hold up the refresh that opened the menu until
    // it closed.
    menu->popup(at);
}

}  // namespace

// An entry may outlive its widget when Qt deletes it along with a parent; the QPointer is null
// then, so callers see the same answer as for a window never entered.
QWidget* mirror::widget_of(window_handle window) const {
    auto it = widgets_.find(window);
    return it == widgets_.end() ? nullptr : it->second.data();
}

void mirror::made(window_handle dialog) {
    // A second call for the same dialog changes nothing, so one dialog cannot get two widgets.
    if (!is_dialog(dialog) || widget_of(dialog)) return;
    QWidget* parent = nullptr;
    if (is_child_dialog(dialog)) {
        parent = widget_of(dialog_parent(dialog));
        if (!parent) return;  // its parent went first
    }
    // A child dialog's widget belongs to its parent widget; a top-level one has no Qt parent and
    // lives until gone() deletes it.
    auto* w = new dialog_widget(dialog, parent);
    w->setProperty(window_property, QVariant::fromValue(quintptr(dialog)));
    const rect r = bounds(dialog);
    if (parent) {
        w->setGeometry(to_qrect(r));
    } else {
        // The host's application never ends because a dialog of ours went.
        w->setAttribute(Qt::WA_QuitOnClose, false);
        w->setWindowTitle(q(text(dialog)));
        // The size is fixed, so the user cannot resize the frame; a side of zero or less is raised
        // to one pixel.
        w->setFixedSize(std::max(1, r.width()), std::max(1, r.height()));
        w->move(r.left, r.top);
    }
    // An explicit hide() also keeps a child dialog from appearing along with its parent before the
    // kit calls it visible.
    w->hide();
    // The entry has to be there before the refresh, which looks the widget up in the map and
    // returns when it finds none.
    widgets_[dialog] = w;
    refresh_dialog(dialog);
}

void mirror::gone(window_handle dialog) {
    auto it = widgets_.find(dialog);
    if (it == widgets_.end()) return;
    // The pointer is copied out because erasing the entry destroys the one held in the map.
    QPointer<QWidget> w = it->second;
    widgets_.erase(it);
    // Looking up a dialog without recorded controls adds an empty list, which the erase on the
    // next line takes away again.
    for (window_handle c : controls_of_[dialog]) widgets_.erase(c);
    controls_of_.erase(dialog);
    // Deleting the widget deletes its child widgets too and turns their QPointers null, which is
    // how the sweep below recognises the entries to drop. It has to run before that sweep.
    delete w.data();
    // Pages inside it went with it.
    for (auto i = widgets_.begin(); i != widgets_.end();)
        i = i->second ? std::next(i) : widgets_.erase(i);
}

void mirror::refresh(window_handle window) {
    if (is_dialog(window)) {
        refresh_dialog(window);
        return;
    }
    // A control without a dialog has been removed from the kit, and there is nothing to update.
    window_handle dialog = control_dialog(window);
    if (!dialog) return;
    QWidget* w = widget_of(window);
    if (w)
        refresh_control(window, w);
    else if (widget_of(dialog))
        refresh_dialog(dialog);  // a control made at run time
}

void mirror::repaint(window_handle dialog) {
    // update() only schedules a paint, and several calls may end in one; the raster is fetched
    // when paintEvent runs.
    if (QWidget* w = widget_of(dialog)) w->update();
}

// Brings the dialog in line with the kit from the outside in: its frame, its controls, its scroll
// bars and last its visibility, so a dialog being shown appears with its contents already set.
void mirror::refresh_dialog(window_handle dialog) {
    QWidget* w = widget_of(dialog);
    if (!w) return;
    const rect r = bounds(dialog);
    // A child dialog follows the kit in position and size. A top-level one follows only in title
    // and size, so a place the user has dragged it to is kept.
    if (w->parentWidget()) {
        if (w->geometry() != to_qrect(r)) w->setGeometry(to_qrect(r));
    } else {
        if (w->windowTitle() != q(text(dialog))) w->setWindowTitle(q(text(dialog)));
        if (w->size() != QSize(r.width(), r.height()))
            w->setFixedSize(std::max(1, r.width()), std::max(1, r.height()));
    }
    // The reference stays valid through the loop, which adds entries only to the other map,
    // widgets_.
    std::vector<window_handle>& known = controls_of_[dialog];
    for (window_handle c : controls(dialog)) {
        QWidget* cw = widget_of(c);
        if (!cw) {
            cw = make_control(c, w);
            // A child dialog among the controls gets no widget here; made() creates it.
            if (!cw) continue;
            widgets_[c] = cw;
            known.push_back(c);
        }
        refresh_control(c, cw);
    }
    // This comes after the controls because a newly made sibling is stacked on top, and the bars
    // have to be raised above it.
    place_scroll_bars(dialog, w);
    w->setEnabled(enabled(dialog));
    const bool shown = visible(dialog);
    // For a child, isVisible() is false whenever an ancestor is hidden, which would look like a
    // difference on each refresh. isVisibleTo() asks about the child's own state.
    if (w->parentWidget() ? w->isVisibleTo(w->parentWidget()) != shown : w->isVisible() != shown)
        w->setVisible(shown);
    w->update();
}

void mirror::place_scroll_bars(window_handle dialog, QWidget* w) {
    for (bool vertical : {true, false}) {
        const scroll_bar bar = get_scroll_bar(dialog, vertical);
        const char* name = vertical ? "qarn_vscroll" : "qarn_hscroll";
        // The object name is the only record of a bar. The search stays with direct children, or
        // it could find the bar of a page inside this dialog.
        auto* sb = w->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
        if (!bar.shown) {
            // A hidden bar is kept with its connection and taken up again when the kit shows it
            // next.
            if (sb) sb->hide();
            continue;
        }
        if (!sb) {
            sb = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, w);
            sb->setObjectName(name);
            // The handler reports actions, each under its own request number, and not values;
            // actions without a case below are dropped.
            QObject::connect(sb, &QScrollBar::actionTriggered, sb, [dialog, vertical, sb](int a) {
                int request = -1;
                switch (a) {
                    case QAbstractSlider::SliderSingleStepSub:
                        request = 0;
                        break;
                    case QAbstractSlider::SliderSingleStepAdd:
                        request = 1;
                        break;
                    case QAbstractSlider::SliderPageStepSub:
                        request = 2;
                        break;
                    case QAbstractSlider::SliderPageStepAdd:
                        request = 3;
                        break;
                    case QAbstractSlider::SliderMove:
                        request = 5;
                        break;
                    case QAbstractSlider::SliderToMinimum:
                        request = 6;
                        break;
                    case QAbstractSlider::SliderToMaximum:
                        request = 7;
                        break;
                    default:
                        return;
                }
                // Qt emits actionTriggered before the bar takes the new value, so sliderPosition()
                // is already the place asked for while value() is still the old one. A single step
                // of 1 down from 10 sends request 1 with position 11.
                input::scroll(dialog, vertical, request, sb->sliderPosition());
            });
        }
        // Setting range and value below must not look like scrolling by the user.
        const QSignalBlocker quiet(sb);
        // The range runs to the last position the thumb can take: the page stands beside it.
        sb->setRange(0, std::max(0, bar.max - bar.page));
        // With max 100 and page 20 the range above is 0 to 80. A page larger than max gives 0 to
        // 0, and the step stays at least 1.
        sb->setPageStep(std::max(1, bar.page));
        sb->setValue(bar.pos);
        const int t = scroll_bar_thickness;
        // When both bars are shown each stops short of the corner: in a dialog of 300 by 200 the
        // vertical one is 184 high at x 284, and the horizontal one 284 wide at y 184.
        if (vertical)
            sb->setGeometry(w->width() - t, 0, t,
                            w->height() - (get_scroll_bar(dialog, false).shown ? t : 0));
        else
            sb->setGeometry(0, w->height() - t,
                            w->width() - (get_scroll_bar(dialog, true).shown ? t : 0), t);
        sb->raise();
        sb->show();
    }
}

// Creates the widget and its connections but sets no text, place or state, so the caller has to
// run refresh_control() on it. The widget is the context of its own connections, which end with
// it; handlers that capture this need the mirror to outlive the widget.
QWidget* mirror::make_control(window_handle c, QWidget* parent) {
    QWidget* made = nullptr;
    switch (kind_of(c)) {
        case control_kind::dialog:
            return nullptr;
        case control_kind::static_text:
            made = new QLabel(parent);
            break;
        case control_kind::push_button: {
            auto* b = new QPushButton(parent);
            QObject::connect(b, &QPushButton::clicked, b, [c] { input::click(c); });
            made = b;
            break;
        }
        case control_kind::check_box: {
            auto* b = new QCheckBox(parent);
            // clicked comes from the user's click and not from setChecked(), so writing the kit's
            // state back does not loop.
            QObject::connect(b, &QCheckBox::clicked, b, [this, c, b] {
                input::click(c);
                refresh_control(c, b);  // the kit's state, not Qt's own toggle
            });
            made = b;
            break;
        }
        case control_kind::radio_button: {
            auto* b = new QRadioButton(parent);
            // Qt would otherwise treat all radio buttons under one parent as one group, uncheck
            // others by itself and refuse to uncheck the last one. The kit's state decides here.
            b->setAutoExclusive(false);
            QObject::connect(b, &QRadioButton::clicked, b, [this, c, b] {
                input::click(c);
                refresh_control(c, b);
            });
            made = b;
            break;
        }
        case control_kind::edit: {
            auto* e = new QLineEdit(parent);
            // textEdited reports the user's typing only, not setText().
            QObject::connect(e, &QLineEdit::textEdited, e,
                             [c](const QString& t) { input::type(c, t.toStdString(), false); });
            // Enter or loss of focus sends the text once more with the last argument true, after
            // the false ones sent during typing.
            QObject::connect(e, &QLineEdit::editingFinished, e,
                             [c, e] { input::type(c, e->text().toStdString(), true); });
            made = e;
            break;
        }
        case control_kind::multiline_edit: {
            auto* e = new QPlainTextEdit(parent);
            // Unlike textEdited, this signal also follows setPlainText(); the blocker in
            // refresh_control() keeps such a change from returning as typing.
            QObject::connect(e, &QPlainTextEdit::textChanged, e,
                             [c, e] { input::type(c, e->toPlainText().toStdString(), false); });
            made = e;
            break;
        }
        case control_kind::combo_box: {
            auto* box = new QComboBox(parent);
            // activated is emitted for a choice by the user, even of the entry already current,
            // and not for setCurrentIndex().
            QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box,
                             [c](int index) { input::choose(c, index); });
            made = box;
            break;
        }
        case control_kind::list_view: {
            auto* list = new QListWidget(parent);
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed);
            QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                             [c, list] { hand_over_selection(c, list); });
            // itemChanged follows any change to an item, its flags included, so refresh_control()
            // has to add and rename rows with the list's signals blocked.
            QObject::connect(list, &QListWidget::itemChanged, list,
                             [this, c, list](QListWidgetItem* it) {
                                 const int row = list->row(it);
                                 input::rename_list_item(c, row, it->text().toStdString());
                                 // The old name stays until the dialog takes the new one.
                                 refresh_control(c, list);
                             });
            made = list;
            break;
        }
        case control_kind::track_bar: {
            auto* s = new QSlider(Qt::Horizontal, parent);
            // Releasing the thumb sends the final position through slide(). A drag from 3 to 5 may
            // send drag 4, drag 5 and then slide 5; keys and clicks on the groove go to slide()
            // directly.
            QObject::connect(s, &QSlider::sliderReleased, s,
                             [c, s] { input::slide(c, s->value()); });
            // While the thumb is dragged every new position goes to the dialog as it is drawn.
            QObject::connect(s, &QSlider::valueChanged, s, [c, s](int v) {
                if (s->isSliderDown())
                    input::drag(c, v);
                else
                    input::slide(c, v);
            });
            made = s;
            break;
        }
        case control_kind::up_down:
            made = new arrows_widget(c, parent);
            break;
        case control_kind::tab: {
            auto* tabs = new QTabBar(parent);
            tabs->setDrawBase(false);
            // Qt also emits currentChanged when tabs are added, removed or set from code, so the
            // rebuild in refresh_control() relies on its blocker.
            QObject::connect(tabs, &QTabBar::currentChanged, tabs,
                             [c](int index) { input::select_tab(c, index); });
            made = tabs;
            break;
        }
        case control_kind::frame: {
            // Lines around what the dialog draws itself: its raster shows through, and the
            // pointer over it is the dialog's.
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::Box);
            f->setFrameShadow(QFrame::Sunken);
            f->setAttribute(Qt::WA_TransparentForMouseEvents);
            made = f;
            // At the bottom of the stacking order the frame does not cover the controls placed
            // inside it.
            made->lower();
            break;
        }
    }
    made->setProperty(window_property, QVariant::fromValue(quintptr(c)));
    // A menu asked for before the widget was made is not shown late.
    made->setProperty(menu_property, menu_requests(c, nullptr));
    return made;
}

// Copies the kit's state into an existing widget. Most values are compared first, because setting
// an equal one may still cost the user a cursor position or a repaint.
void mirror::refresh_control(window_handle c, QWidget* w) {
    if (!control_dialog(c)) return;  // gone
    // Signals stay blocked until the method returns, on every path, so nothing written below
    // reaches the input calls.
    const QSignalBlocker quiet(w);
    const QString t = q(text(c));
    const control_kind k = kind_of(c);
    QRect r = to_qrect(bounds(c));
    // A combo box's rectangle takes its dropped list in too: the box is one line of it.
    if (k == control_kind::combo_box) r.setHeight(std::min(r.height(), w->sizeHint().height()));
    if (w->geometry() != r) w->setGeometry(r);
    w->setEnabled(enabled(c));
    const QString tip = q(tooltip(c));
    if (w->toolTip() != tip) w->setToolTip(tip);
    // Rebuilds the list only if the count or a text differs. clear() also loses the current entry,
    // so the selection has to be set after this call.
    auto fill_items = [&](auto* view, auto add) {
        const int n = item_count(c);
        bool same = view->count() == n;
        for (int i = 0; same && i < n; ++i) same = view->itemText(i) == q(item_text(c, i));
        if (same) return;
        view->clear();
        for (int i = 0; i < n; ++i) add(q(item_text(c, i)));
    };
    switch (k) {
        case control_kind::dialog:
            break;
        case control_kind::static_text: {
            auto* label = static_cast<QLabel*>(w);
            if (label->text() != t) label->setText(t);
            const colour ink = text_colour(c);
            // The colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x112233
            // gives red 0x11, green 0x22, blue 0x33.
            const QColor wanted((ink >> 16) & 0xFF, (ink >> 8) & 0xFF, ink & 0xFF);
            if (label->palette().color(QPalette::WindowText) != wanted) {
                QPalette p = label->palette();
                p.setColor(QPalette::WindowText, wanted);
                label->setPalette(p);
            }
            break;
        }
        case control_kind::push_button: {
            static_cast<QPushButton*>(w)->setText(t);
            int first = 0;
            const unsigned asked = menu_requests(c, &first);
            // The widget keeps the request count it last acted on. If that is 2 and the kit now
            // says 4, one menu opens and 4 is stored, so later refreshes do not open it again.
            if (asked != w->property(menu_property).toUInt()) {
                w->setProperty(menu_property, asked);
                open_menu_of(c, static_cast<QPushButton*>(w), first);
            }
            break;
        }
        case control_kind::check_box:
        case control_kind::radio_button: {
            auto* b = static_cast<QAbstractButton*>(w);
            b->setText(t);
            b->setChecked(checked(c));
            break;
        }
        case control_kind::edit: {
            auto* e = static_cast<QLineEdit*>(w);
            // setText() moves the cursor to the end and clears the undo history, so text that
            // already matches is left alone while the user types.
            if (e->text() != t) e->setText(t);
            break;
        }
        case control_kind::multiline_edit: {
            auto* e = static_cast<QPlainTextEdit*>(w);
            // Replacing the text would likewise reset the cursor and the undo history.
            if (e->toPlainText() != t) e->setPlainText(t);
            break;
        }
        case control_kind::combo_box: {
            auto* box = static_cast<QComboBox*>(w);
            fill_items(box, [box](const QString& s) { box->addItem(s); });
            if (box->currentIndex() != selection(c)) box->setCurrentIndex(selection(c));
            break;
        }
        case control_kind::list_view: {
            auto* list = static_cast<QListWidget*>(w);
            // Surplus rows go from the end, so those before them keep their index; takeItem()
            // gives up ownership, hence the delete. Rows that remain are updated in place instead
            // of being rebuilt.
            const int n = item_count(c);
            while (list->count() > n) delete list->takeItem(list->count() - 1);
            for (int i = 0; i < n; ++i) {
                // Constructing an item with the list as parent appends it, so row i exists when it
                // is fetched below. Without the editable flag the list's edit triggers would have
                // no effect.
                if (i >= list->count()) {
                    auto* it = new QListWidgetItem(list);
                    it->setFlags(it->flags() | Qt::ItemIsEditable);
                }
                QListWidgetItem* it = list->item(i);
                if (it->text() != q(item_text(c, i))) it->setText(q(item_text(c, i)));
                if (it->isSelected() != item_selected(c, i)) it->setSelected(item_selected(c, i));
            }
            break;
        }
        case control_kind::track_bar: {
            auto* s = static_cast<QSlider*>(w);
            // The kit's bounds may come in either order: a minimum of 100 and a maximum of 0 still
            // give the range 0 to 100.
            s->setRange(std::min(range_min(c), range_max(c)), std::max(range_min(c), range_max(c)));
            // While the user holds the thumb, the kit's position, which may lag behind, must not
            // pull it back.
            if (!s->isSliderDown()) s->setValue(pos(c));
            break;
        }
        case control_kind::up_down:
            w->update();
            break;
        case control_kind::tab: {
            auto* tabs = static_cast<QTabBar*>(w);
            const int n = item_count(c);
            bool same = tabs->count() == n;
            for (int i = 0; same && i < n; ++i) same = tabs->tabText(i) == q(item_text(c, i));
            if (!same) {
                while (tabs->count()) tabs->removeTab(0);
                for (int i = 0; i < n; ++i) tabs->addTab(q(item_text(c, i)));
            }
            // A negative selection leaves the bar on whichever tab it has.
            if (selection(c) >= 0 && tabs->currentIndex() != selection(c))
                tabs->setCurrentIndex(selection(c));
            break;
        }
        case control_kind::frame:
            break;
    }
    // As with dialogs, the control's own state is compared, so a hidden parent does not make a
    // visible control look changed.
    if (w->isVisibleTo(w->parentWidget()) != visible(c)) w->setVisible(visible(c));
}

}  // namespace qarn::dialogkit::qt
