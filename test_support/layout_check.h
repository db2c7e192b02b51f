// What a window's tests check of its layout as drawn: every label, button, combo-box item, tab
// and group title has the room its text needs, a wrapped label leaves no line holding only
// punctuation (a colon cut off its title), and no widget lies outside its window. A text elided
// on purpose (ending in "…" with its whole text as tool tip) has the room it needs, unless the
// caller asks for every text whole (Elided::Cut).
// Header only: the tests of every program include it.
#ifndef QARN_TEST_SUPPORT_LAYOUT_CHECK_H
#define QARN_TEST_SUPPORT_LAYOUT_CHECK_H

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

namespace qarn::testing {

// How a text elided on purpose counts: as having its room (a status line of any length), or as
// cut (a window whose texts must all stand whole).
enum class Elided { OnPurpose, Cut };

namespace detail {

inline std::string nameOf(const QWidget* w) {
    const QString name = w->objectName();
    if (!name.isEmpty()) return name.toStdString();
    // A page of a tab widget is known by its title.
    const std::string type = w->metaObject()->className();
    return w->windowTitle().isEmpty() ? type : type + " \"" + w->windowTitle().toStdString() + "\"";
}

inline std::string quoted(const QString& text) {
    QString t = text;
    t.replace('\n', QStringLiteral("\\n"));
    return "\"" + t.toStdString() + "\"";
}

inline int textWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Whether a text is elided on purpose: it ends in "…" and the tool tip holds the whole text.
inline bool elidedOnPurpose(const QString& text, const QWidget* w) {
    return text.endsWith(QChar(0x2026)) && !w->toolTip().isEmpty() && w->toolTip() != text;
}

// A text elided on purpose: passed over, or a fault (its whole text, from the tool tip, is cut).
inline bool skipElided(const QString& text, const QWidget* w, Elided elided,
                       std::vector<std::string>& faults) {
    if (!elidedOnPurpose(text, w)) return false;
    if (elided == Elided::Cut)
        faults.push_back(nameOf(w) + ": text " + quoted(w->toolTip()) + " is cut to " +
                         quoted(text));
    return true;
}

// The lines a word-wrapped label breaks its text into at its width, as the style draws them.
inline QStringList wrappedLines(const QLabel* label, const QString& text) {
    QString laid = text;
    laid.replace('\n', QChar::LineSeparator);
    QTextLayout layout(laid, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal width = label->contentsRect().width() - 2 * label->margin();
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << laid.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// A wrapped line that holds nothing but punctuation or symbols: the end of a title that its last
// word left behind (" :" alone under its title).
inline bool onlyPunctuation(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (!c.isPunct() && !c.isSymbol() && !c.isSpace()) return false;
    return true;
}

// Inside a scroll area's viewport a widget may lie outside the window: it is scrolled to.
inline const QAbstractScrollArea* scrolledIn(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p)) return area;
    return nullptr;
}
inline bool scrolled(const QWidget* w, const QWidget* window) { return scrolledIn(w, window); }
// A page of the dialog kit that scrolls its controls itself: it shows a vertical scroll bar of
// its own, and controls scrolled out of its view lie outside it (clipped).
inline bool scrolledByPage(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const auto* bar = p->findChild<const QScrollBar*>(QStringLiteral("qarn_vscroll"),
                                                          Qt::FindDirectChildrenOnly);
        if (bar && bar->isVisibleTo(window)) return true;
    }
    return false;
}

inline void checkLabel(const QLabel* label, Elided elided, std::vector<std::string>& faults) {
    QString text = label->text();
    if (text.isEmpty() || Qt::mightBeRichText(text) || skipElided(text, label, elided, faults))
        return;
    // A label with a buddy draws its "&" as the underline of the next letter.
    if (label->buddy()) text.remove('&');
    const QRect room = label->contentsRect();
    const QFontMetrics fm(label->font());
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            faults.push_back(nameOf(label) + ": text " + quoted(text) + " needs " +
                             std::to_string(label->heightForWidth(label->width())) +
                             " px of height, has " + std::to_string(label->height()));
        const QStringList lines = wrappedLines(label, text);
        for (int i = 1; i < lines.size(); ++i)
            if (onlyPunctuation(lines[i]))
                faults.push_back(nameOf(label) + ": text " + quoted(text) + " wraps " +
                                 quoted(lines[i].trimmed()) + " onto a line of its own");
        return;
    }
    const int needW = textWidth(fm, text);
    const int needH = fm.height() * int(text.count('\n') + 1);
    if (needW > room.width())
        faults.push_back(nameOf(label) + ": text " + quoted(text) + " needs " +
                         std::to_string(needW) + " px, has " + std::to_string(room.width()));
    if (needH > room.height() + 2)
        faults.push_back(nameOf(label) + ": text " + quoted(text) + " needs " +
                         std::to_string(needH) + " px of height, has " +
                         std::to_string(room.height()));
}

// A tool button that shows only its icon needs the icon's height; its text is its tool tip.
inline bool checkIconOnly(const QAbstractButton* button, std::vector<std::string>& faults) {
    auto* tool = qobject_cast<const QToolButton*>(button);
    if (!tool || tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
        return false;
    const int need = tool->iconSize().height();
    if (need > tool->height())
        faults.push_back(nameOf(button) + ": icon of " + quoted(tool->text()) + " needs " +
                         std::to_string(need) + " px of height, has " +
                         std::to_string(tool->height()));
    return true;
}

inline void checkButton(const QAbstractButton* button, Elided elided,
                        std::vector<std::string>& faults) {
    if (checkIconOnly(button, faults)) return;
    const QString text = button->text();
    if (text.isEmpty() || skipElided(text, button, elided, faults)) return;
    QString plain = text;
    plain.remove('&');
    const QFontMetrics fm(button->font());
    int need = textWidth(fm, plain);
    if (!button->icon().isNull()) need += button->iconSize().width() + 4;
    // The style draws the text into the button's contents rectangle.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QStyle::SubElement contents =
        qobject_cast<const QPushButton*>(button)    ? QStyle::SE_PushButtonContents
        : qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
        : qobject_cast<const QCheckBox*>(button)    ? QStyle::SE_CheckBoxContents
                                                    : QStyle::SE_PushButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    if (need > room.width())
        faults.push_back(nameOf(button) + ": text " + quoted(text) + " needs " +
                         std::to_string(need) + " px, has " + std::to_string(room.width()));
    const int needH = fm.height() * int(plain.count('\n') + 1);
    if (needH > room.height() + 2)
        faults.push_back(nameOf(button) + ": text " + quoted(text) + " needs " +
                         std::to_string(needH) + " px of height, has " +
                         std::to_string(room.height()));
}

inline void checkCombo(const QComboBox* box, std::vector<std::string>& faults) {
    // Qt's file dialog shows the folder's path elided in the middle, as long as paths are.
    if (box->objectName() == QLatin1String("lookInCombo")) return;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    const QFontMetrics fm(box->font());
    for (int i = 0; i < box->count(); ++i) {
        const int need = fm.horizontalAdvance(box->itemText(i));
        if (need > field.width())
            faults.push_back(nameOf(box) + ": item " + quoted(box->itemText(i)) + " needs " +
                             std::to_string(need) + " px, has " + std::to_string(field.width()));
    }
}

inline void checkTabs(const QTabBar* bar, std::vector<std::string>& faults) {
    const QFontMetrics fm(bar->font());
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    // Tab titles stand whole: a title the bar elides is cut, tool tip or not.
    for (int i = 0; i < bar->count(); ++i) {
        const int need = fm.horizontalAdvance(QString(bar->tabText(i)).remove('&')) + padding;
        if (bar->tabRect(i).width() < need)
            faults.push_back(nameOf(bar) + ": tab " + quoted(bar->tabText(i)) + " needs " +
                             std::to_string(need) + " px, has " +
                             std::to_string(bar->tabRect(i).width()));
    }
    // Scroll arrows: the tabs do not fit side by side.
    for (const QWidget* arrow : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (arrow->isVisibleTo(bar) && qobject_cast<const QAbstractButton*>(arrow)) {
            faults.push_back(nameOf(bar) + ": the tabs need scroll arrows");
            break;
        }
}

inline void checkGroup(const QGroupBox* box, Elided elided, std::vector<std::string>& faults) {
    if (box->title().isEmpty() || skipElided(box->title(), box, elided, faults)) return;
    const QFontMetrics fm(box->font());
    // The frame's corners and the title's margins take about a line height.
    const int need = fm.horizontalAdvance(QString(box->title()).remove('&')) + fm.height();
    if (need > box->width())
        faults.push_back(nameOf(box) + ": title " + quoted(box->title()) + " needs " +
                         std::to_string(need) + " px, has " + std::to_string(box->width()));
}

// Narrower than its size hint, a spin box loses its arrows or the end of its widest value.
inline void checkSpin(const QAbstractSpinBox* spin, std::vector<std::string>& faults) {
    const QSize need = spin->sizeHint();
    if (spin->width() < need.width())
        faults.push_back(nameOf(spin) + ": needs " + std::to_string(need.width()) + " px, has " +
                         std::to_string(spin->width()));
}

inline void checkVisible(QWidget* window, Elided elided, std::vector<std::string>& faults) {
    const QRect inside = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        const QAbstractScrollArea* area = scrolledIn(w, window);
        if (!area && !scrolledByPage(w, window) && !inside.contains(placed))
            faults.push_back(
                nameOf(w) + ": at " + std::to_string(placed.x()) + "," +
                std::to_string(placed.y()) + " size " + std::to_string(placed.width()) + "x" +
                std::to_string(placed.height()) + " lies outside the window (" +
                std::to_string(inside.width()) + "x" + std::to_string(inside.height()) + ")");
        // A page scrolls up and down only: what its content holds lies within its width.
        if (auto* page = qobject_cast<const QScrollArea*>(area);
            page && page->widget() && page->widget() != w && page->widget()->isAncestorOf(w)) {
            const int left = w->mapTo(page->viewport(), QPoint(0, 0)).x();
            const int width = page->viewport()->width();
            if (left < 0 || left + w->width() > width)
                faults.push_back(nameOf(w) + ": from x " + std::to_string(left) + " to " +
                                 std::to_string(left + w->width()) + " lies outside its page (" +
                                 std::to_string(width) + " px wide)");
        }
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label, elided, faults);
        else if (auto* button = qobject_cast<QAbstractButton*>(w);
                 button && !qobject_cast<QTabBar*>(w->parentWidget()))
            checkButton(button, elided, faults);
        else if (auto* box = qobject_cast<QComboBox*>(w))
            checkCombo(box, faults);
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            checkTabs(bar, faults);
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            checkSpin(spin, faults);
        if (auto* group = qobject_cast<QGroupBox*>(w)) checkGroup(group, elided, faults);
        // Pages scroll up and down; one that needs to scroll sideways is too wide for its room
        // (lists and views of files may).
        if (auto* area = qobject_cast<QScrollArea*>(w);
            area && area->horizontalScrollBar()->isVisibleTo(window) &&
            area->horizontalScrollBar()->maximum() > 0)
            faults.push_back(nameOf(area) + ": needs a horizontal scroll bar (" +
                             std::to_string(area->horizontalScrollBar()->maximum()) + " px more)");
    }
}

}  // namespace detail

// The font a desktop without settings of its own gives Qt's widgets (the offscreen platform
// draws with a larger one): the rooms are measured in what users see.
inline void useDesktopFont() { QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9)); }

// The faults of the window as it shows now and with every page of each of its tab widgets in
// front, each named by its widget, once.
inline std::vector<std::string> layoutFaults(QWidget* window, Elided elided = Elided::OnPurpose) {
    std::vector<std::string> faults;
    window->ensurePolished();
    QApplication::processEvents();
    detail::checkVisible(window, elided, faults);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) continue;
        const int front = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            detail::checkVisible(window, elided, faults);
        }
        tabs->setCurrentIndex(front);
    }
    std::vector<std::string> once;
    std::set<std::string> seen;
    for (const std::string& f : faults)
        if (seen.insert(f).second) once.push_back(f);
    return once;
}

// The faults of a shown window on its screen: its frame lies outside the screen's available room,
// or a tool bar hides actions behind its extension button ("»").
inline std::vector<std::string> screenFaults(QWidget* window) {
    std::vector<std::string> faults;
    QApplication::processEvents();
    const QScreen* screen = window->screen();
    if (!screen) return {detail::nameOf(window) + ": on no screen"};
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!room.contains(frame))
        faults.push_back(detail::nameOf(window) + ": frame " + std::to_string(frame.width()) + "x" +
                         std::to_string(frame.height()) + " at " + std::to_string(frame.x()) + "," +
                         std::to_string(frame.y()) + " does not fit the screen's " +
                         std::to_string(room.width()) + "x" + std::to_string(room.height()));
    for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(window)) continue;
        for (const QWidget* ext :
             bar->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
            if (ext->isVisibleTo(window))
                faults.push_back(detail::nameOf(bar) +
                                 ": hides actions behind its extension button");
    }
    return faults;
}

}  // namespace qarn::testing

#endif
