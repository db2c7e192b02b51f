/*
 * Draws a paper sheet to scale and lets the user choose a scan area on it, either by dragging with
 * the mouse or by typing numbers. The drawing keeps the two corners of the area in its own widget
 * pixels and converts to millimetres, inches or scan pixels only when values go in or out. Changes
 * to the corners pass through settle(), which clamps them and refreshes drawn_, the rectangle that
 * painting, hit testing and the getters read. Mouse actions send the numbers to the dialog by
 * signals, while typed text goes the other way through the setters, which send nothing back. The
 * paper must be set before an area is, because the scale comes from it.
 */
#include "tools/cut_paper_tool.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/ui_log.h"

namespace qarn::twainui {

namespace {

QString tr_tool(const char* text) { return QCoreApplication::translate("CutPaperTool", text); }

constexpr int hover_tolerance = 5;
constexpr double min_size = 10;
// Inches per millimetre. Multiplied by the DPI it gives scan pixels per millimetre: at 200 DPI
// that is 7.874, so 210 mm becomes 1653.54 pixels.
constexpr double inch_factor = 3.937 / 100;

// A positive ratio takes precedence over height_mm. The last entry of the table relies on this:
// its height is 0, and 3307 / 1169 = 2.829 gives 297 * 2.829, about 840 mm.
struct paper_row {
    const char* name;
    double width_mm;
    double height_mm;
    double ratio;  // 0: height / width
};

// The paper settings' canonical names (the option's Simplified Chinese texts).
const paper_row papers[] = {
    {"A3", 297, 420, 0},
    {"8开", 270, 390, 0},
    {"16开", 190, 270, 0},
    {"16开横向", 270, 190, 0},
    {"A4", 210, 297, 0},
    {"A4横向", 297, 210, 0},
    {"A5", 148, 210, 0},
    {"A5横向", 210, 148, 0},
    {"A6", 105, 148, 0},
    {"A6横向", 148, 105, 0},
    {"B4", 250, 353, 0},
    {"B5", 176, 250, 0},
    {"B5横向", 250, 176, 0},
    {"B6", 125, 176, 0},
    {"B6横向", 176, 125, 0},
    {"Letter", 216, 279, 0},
    {"Letter横向", 279, 216, 0},
    {"Double Letter", 216, 559, 0},
    {"LEGAL", 216, 356, 0},
    {"三联试卷", 270, 560, 0},
    {"最大扫描尺寸", 297, 0, 3307.0 / 1169.0},
};

// The name must match exactly. The result points into the static table, so it stays valid and must
// not be deleted; an unknown name gives null.
const paper_row* find_paper(const QString& name) {
    for (const paper_row& row : papers)
        if (name == QString::fromUtf8(row.name)) return &row;
    return nullptr;
}

// Small ticks closer together for the larger sheets, read from the name's size digit.
int tick_spacing_for(const QString& name) {
    // The first digit found decides, so the order of the tests matters only for a name with
    // several of these digits. Names with none, such as Letter, fall through to 4.
    if (name.contains('3')) return 2;
    if (name.contains('4')) return 4;
    if (name.contains('5')) return 6;
    if (name.contains('6')) return 8;
    return 4;
}

// Rounding goes through decimal text, so the result is the double nearest to the printed value and
// prints again without stray digits: 8.26771 becomes 8.27.
double two_decimals(double v) { return QString::number(v, 'f', 2).toDouble(); }
double whole(double v) { return QString::number(v, 'f', 0).toDouble(); }

// The 'g' format drops trailing zeros, so 210.00 shows as 210 and 8.27 stays 8.27.
QString six_digits(double v) { return QString::number(v, 'g', 6); }

// A sheet size as a whole number: 297 mm computed as 296.9999... still reads 297.
QString whole_number(double v) { return QString::number(int(v + 0.001)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The sheet drawing.

cutDialog::cutDialog(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is down. hover() would then not
    // run before a press, and drag() would have no up-to-date mode.
    setMouseTracking(true);
    // Gives the scale and the paper size valid values from the start, which also serve as the
    // fallback when a later name is unknown.
    setPaperType(QStringLiteral("A4"), 185);
}

void cutDialog::setPaperType(const QString& paper, int width) {
    const paper_row* row = find_paper(paper);
    if (row) {
        // Height over width, so portrait sheets are above 1 (A4: 297 / 210 = 1.414) and landscape
        // ones below 1 (0.707).
        ratio_ = row->ratio > 0 ? row->ratio : row->height_mm / row->width_mm;
        paper_width_mm_ = row->width_mm;
    } else {
        UI_LOG(InfoLog, "scan area: paper \"%s\" has no size, the last one stays",
               paper.toUtf8().constData());
    }
    // From here on the code runs for unknown names too: the tick spacing and drawn width change,
    // while the sheet keeps its earlier size in millimetres.
    tick_ = tick_spacing_for(paper);
    w_ = width;
    // Landscape sheets are drawn wider than the width asked for. A4 landscape at 185 gives 0.707 *
    // 185 * 1.5, about 196 wide and 139 high.
    if (paper.contains(QString::fromUtf8("横向"))) w_ = ratio_ * w_ * 1.5;
    // Millimetres per widget pixel: A4 at 185 gives 210 / 185 = 1.135. It has to follow the
    // landscape change to w_, or every conversion would be off by that factor.
    s_ = paper_width_mm_ / w_;
    h_ = w_ * ratio_;
    setFixedSize(int(w_ + 4), int(h_ + 4));
    sheet_ = QRectF(0, 0, w_, bottomEdge());
    // The corners are in widget pixels and are not rescaled for the new sheet, only clamped to it.
    // The same corners can therefore stand for other millimetres afterwards, so a caller that
    // wants a given area sets it after the paper.
    settle();
    update();
    emitCutRect();
}

// f_ is the number of chosen units per millimetre: 0 is millimetres, 1 inches, 2 scan pixels. The
// corners do not depend on it, so a change of unit leaves the selection in place and alters only
// the numbers.
void cutDialog::setUnit(int unit) {
    unit_ = unit;
    if (unit == 0)
        f_ = 1;
    else if (unit == 1)
        f_ = inch_factor;
    else if (unit == 2)
        f_ = dpi_ * inch_factor;
    update();
}

void cutDialog::setDpi(double dpi) {
    dpi_ = dpi;
    // The factor depends on the DPI only in scan pixels. In the other units dpi_ is just stored,
    // and setUnit(2) uses it later.
    if (unit_ == 2) f_ = dpi_ * inch_factor;
    update();
}

// Moves the left edge alone: x2_ stays, so the width changes with it. No signal is sent, so text
// being typed is not rewritten under the cursor. For A4 at 185 in millimetres, 105 becomes 105 /
// 1.135 = 92.5 widget pixels.
void cutDialog::setStartX(double value) {
    x1_ = value / (s_ * f_);
    settle();
    update();
}

void cutDialog::setStartY(double value) {
    // Vertical values are scaled so that bottomEdge() stands for the full sheet height, s_ * h_
    // millimetres. The getters apply the inverse, and the two must change together.
    y1_ = value * bottomEdge() / (s_ * h_ * f_);
    settle();
    update();
}

void cutDialog::setRectWidth(double value) {
    // The width counts from the current left edge, so the start has to be set before the size.
    x2_ = value / (s_ * f_) + x1_;
    settle();
    update();
}

void cutDialog::setRectHeight(double value) {
    y2_ = value * bottomEdge() / (s_ * h_ * f_) + y1_;
    settle();
    update();
}

// Takes millimetres whatever the unit, hence no f_. The far corner is worked out from the
// unclamped start: x = -10 with width 50 ends at 40 and is then cut to 0..40.
void cutDialog::setCutRect(const QRectF& mm) {
    x1_ = mm.x() / s_;
    y1_ = mm.y() * bottomEdge() / (s_ * h_);
    x2_ = mm.width() / s_ + x1_;
    y2_ = mm.height() * bottomEdge() / (s_ * h_) + y1_;
    settle();
    update();
}

// Returns millimetres whatever unit is shown, the counterpart of setCutRect().
QRectF cutDialog::getCutRect() const {
    return QRectF(s_ * x1_, s_ * h_ * y1_ / bottomEdge(), s_ * drawn_.width(),
                  s_ * h_ * drawn_.height() / bottomEdge());
}

// The settled selection in the chosen unit, as the edits show it before rounding.
QRectF cutDialog::unitRect() const {
    const double fy = s_ * h_ * f_ / bottomEdge();
    return QRectF(s_ * f_ * drawn_.x(), fy * drawn_.y(), s_ * f_ * drawn_.width(),
                  fy * drawn_.height());
}

QPointF cutDialog::unitStart() const {
    return QPointF(s_ * f_ * x1_, s_ * h_ * f_ * y1_ / bottomEdge());
}

QSizeF cutDialog::paperSize() const { return QSizeF(s_ * w_ * f_, s_ * h_ * f_); }

void cutDialog::emitCutRect() { announce(false); }

// Sends the selection in the chosen unit. Scan pixels go out as whole numbers: the size is cut
// down, and the position is cut down after mouse actions but rounded otherwise, so 165.7 reads 165
// or 166. Millimetres and inches keep two decimals.
void cutDialog::announce(bool truncatePixels) {
    const QRectF v = unitRect();
    double x = v.x(), y = v.y(), w = v.width(), h = v.height();
    if (unit_ == 2) {
        x = truncatePixels ? std::trunc(x) : whole(x);
        y = truncatePixels ? std::trunc(y) : whole(y);
        w = std::trunc(w);
        h = std::trunc(h);
    } else {
        x = two_decimals(x);
        y = two_decimals(y);
        w = two_decimals(w);
        h = two_decimals(h);
    }
    emit cutRectX(x);
    emit cutRectY(y);
    emit cutRectWidth(w);
    emit cutRectHeight(h);
}

// Restores the invariant 0 <= x1_ <= x2_ <= w_, and the same vertically up to bottomEdge().
// Non-finite values have to go first, because clamp would pass a NaN through. The first corner is
// clamped before the second, whose lower bound it is; a start beyond the far edge thus gives an
// area of zero size.
void cutDialog::settle() {
    // Whatever is typed or handed in, no area off the sheet or of negative size reaches the
    // device.
    for (double* v : {&x1_, &y1_, &x2_, &y2_})
        if (!std::isfinite(*v)) *v = 0;
    x1_ = std::clamp(x1_, 0.0, w_);
    x2_ = std::clamp(x2_, x1_, w_);
    y1_ = std::clamp(y1_, 0.0, bottomEdge());
    y2_ = std::clamp(y2_, y1_, bottomEdge());
    drawn_ = QRectF(x1_, y1_, x2_ - x1_, y2_ - y1_);
}

void cutDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPen black(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(black);
    p.drawRect(sheet_);
    const int wi = int(w_);
    const int hi = int(h_);
    // Handles one widget pixel position along an axis. Grey guide lines cross the sheet at a
    // quarter, a half and three quarters: 46, 92 and 138 for a width of 185. The black pen must be
    // restored after them, since ticks may follow at the same position.
    const auto ruler = [&](int i, double length, bool vertical_line) {
        const bool guide =
            i == int(length * 0.5) || i == int(length * 0.25) || i == int(length * 3 * 0.25);
        if (guide) {
            p.setPen(QPen(Qt::gray, 1));
            vertical_line ? p.drawLine(i, 0, i, hi) : p.drawLine(0, i, wi, i);
            p.setPen(black);
        }
        // Ticks are spaced in widget pixels, not in millimetres. With a spacing of 4, position 12
        // gets a 4 pixel tick, and position 20 gets that and an 8 pixel one over it, on both
        // opposite edges.
        for (int mark : {tick_, 5 * tick_}) {
            if (i % mark != 0) continue;
            const int len = mark == tick_ ? 4 : 8;
            if (vertical_line) {
                p.drawLine(i, hi - len, i, hi);
                p.drawLine(i, 0, i, len);
            } else {
                p.drawLine(0, i, len, i);
                p.drawLine(wi, i, wi - len, i);
            }
        }
    };
    for (int i = 6; i <= wi - 6; ++i) ruler(i, w_, true);
    for (int i = 6; i <= hi - 6; ++i) ruler(i, h_, false);

    // Works on a copy: the outline and handles are pulled in from the right and bottom edges for
    // display, while drawn_ keeps the true area.
    QRectF shown = drawn_;
    if (shown.x() + shown.width() + 6 > w_) shown.setWidth(w_ - 6 - shown.x());
    if (shown.y() + shown.height() + 2 > h_) shown.setHeight(h_ - 2 - shown.y());
    p.setPen(QPen(Qt::green, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRect(shown);
    p.setPen(QPen(Qt::red));
    p.setBrush(Qt::red);
    const double l = shown.left(), r = shown.x() + shown.width();
    const double t = shown.top(), b = shown.y() + shown.height();
    const double mx = l + shown.width() / 2, my = t + shown.height() / 2;
    for (const QPointF& c : {QPointF(l, my), QPointF(l, t), QPointF(l, b), QPointF(r, t),
                             QPointF(r, b), QPointF(r, my), QPointF(mx, t), QPointF(mx, b)})
        p.drawRect(QRect(int(c.x() - 2), int(c.y() - 2), 4, 4));

    // Greys out the sheet except for the selection. It is painted last, so ticks and guides
    // outside the area show through dimmed. The hole uses drawn_, not the pulled-in copy.
    QPainterPath shade;
    shade.addRect(sheet_);
    QPainterPath hole;
    hole.addRect(drawn_);
    p.setOpacity(0.7);
    p.fillPath(shade.subtracted(hole), Qt::gray);
}

void cutDialog::mousePressEvent(QMouseEvent* event) {
    // The first drag step is measured from this point; a stale value would make the selection
    // jump.
    last_ = event->localPos().toPoint();
    // Pressing another button ends a drag in progress, as only the left one sets held_.
    held_ = event->button() == Qt::LeftButton;
    if (held_) announce(true);
    update();
}

void cutDialog::mouseReleaseEvent(QMouseEvent*) {
    held_ = false;
    update();
}

void cutDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->localPos().toPoint();
    // While the button is held the mode stays as hover() left it, so a fast drag does not switch
    // to another edge on the way.
    if (held_)
        drag(at);
    else
        hover(at);
}

// Decides from the pointer position what the next drag will do, and sets the cursor to match. The
// tolerance is strict: 4 pixels from an edge grabs it, 5 does not.
void cutDialog::hover(const QPoint& at) {
    const double x = drawn_.x(), y = drawn_.y();
    const double r = x + drawn_.width(), b = y + drawn_.height();
    near_left_ = std::fabs(at.x() - x) < hover_tolerance;
    near_right_ = std::fabs(at.x() - r) < hover_tolerance;
    near_top_ = std::fabs(at.y() - y) < hover_tolerance;
    near_bottom_ = std::fabs(at.y() - b) < hover_tolerance;
    // Uses the opposite comparison to the edge tests, so a point exactly 5 pixels beyond an edge
    // already counts as outside, with no gap between the two zones.
    outside_ = x - at.x() >= hover_tolerance || at.x() - r >= hover_tolerance ||
               y - at.y() >= hover_tolerance || at.y() - b >= hover_tolerance;
    const bool side = near_left_ || near_right_;
    const bool edge = near_top_ || near_bottom_;
    if (side && edge) {
        // Top left and bottom right share the falling diagonal; the other two corners take the
        // rising one.
        const bool falling = (near_left_ && near_top_) || (near_right_ && near_bottom_);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (side) {
        setCursor(Qt::SizeHorCursor);
    } else if (edge) {
        setCursor(Qt::SizeVerCursor);
    } else {
        setCursor(outside_ ? Qt::ArrowCursor : Qt::SizeAllCursor);
    }
    // Corners are tested before single edges, since a corner satisfies both edge tests. When the
    // area is so narrow that both sides are near, left wins over right and top over bottom.
    if (near_left_ && near_top_)
        mode_ = DragMode::topLeft;
    else if (near_left_ && near_bottom_)
        mode_ = DragMode::bottomLeft;
    else if (near_right_ && near_top_)
        mode_ = DragMode::topRight;
    else if (near_right_ && near_bottom_)
        mode_ = DragMode::bottomRight;
    else if (near_left_)
        mode_ = DragMode::left;
    else if (near_right_)
        mode_ = DragMode::right;
    else if (near_top_)
        mode_ = DragMode::top;
    else if (near_bottom_)
        mode_ = DragMode::bottom;
    else
        mode_ = DragMode::none;
}

void cutDialog::drag(const QPoint& at) {
    // Old position minus new, so the deltas are subtracted below: going from 50 to 60 gives -10,
    // and a left edge at 20 moves to 30.
    double dx = last_.x() - at.x();
    double dy = last_.y() - at.y();
    last_ = at;
    const double mx = at.x(), my = at.y();
    switch (mode_) {
        case DragMode::left:
            x1_ = mx;
            break;
        case DragMode::right:
            x2_ = mx;
            break;
        case DragMode::top:
            y1_ = my;
            break;
        case DragMode::bottom:
            y2_ = my;
            break;
        case DragMode::topLeft:
            x1_ = mx;
            y1_ = my;
            break;
        case DragMode::bottomLeft:
            x1_ = mx;
            y2_ = my;
            break;
        case DragMode::topRight:
            y1_ = my;
            x2_ = mx;
            break;
        case DragMode::bottomRight:
            x2_ = mx;
            y2_ = my;
            break;
        case DragMode::none:
            // The mode none covers the inside and the outside alike; only a drag that began inside
            // moves the area.
            if (outside_) break;
            // The whole selection moves; a step that would leave the sheet stays put on
            // that axis.
            if (x1_ - dx < 0 || x2_ - dx > w_) dx = 0;
            // Each axis is judged alone, so the area can still slide along an edge it has reached.
            // The step is dropped rather than shortened: with the far edge at 180 of 185, a step
            // of 10 leaves it at 180.
            if (y1_ - dy < 0 || y2_ - dy > bottomEdge()) dy = 0;
            x1_ = drawn_.x() - dx;
            y1_ = drawn_.y() - dy;
            x2_ = drawn_.x() + drawn_.width() - dx;
            y2_ = drawn_.y() + drawn_.height() - dy;
            break;
    }
    if (x1_ <= 0) x1_ = 0;
    if (y1_ <= 0) y1_ = 0;
    if (x2_ >= w_) x2_ = w_;
    if (y2_ >= bottomEdge()) y2_ = bottomEdge();
    // An edge dragged to within 10 widget pixels of its opposite, or past it, puts both back to
    // the last settled values. Only dragging has this minimum; typed sizes may be smaller. It must
    // run before settle(), which overwrites drawn_.
    if (std::fabs(x1_ - x2_) <= min_size || x1_ > x2_) {
        x1_ = drawn_.x();
        x2_ = drawn_.x() + drawn_.width();
    }
    if (std::fabs(y1_ - y2_) <= min_size || y1_ > y2_) {
        y1_ = drawn_.y();
        y2_ = drawn_.y() + drawn_.height();
    }
    settle();
    announce(true);
    update();
}

// The edits are disabled while the pointer is over the drawing, so typing and dragging do not
// change the area at the same time.
void cutDialog::enterEvent(QEvent*) { emit lineEditEnable(false); }

void cutDialog::leaveEvent(QEvent*) { emit lineEditEnable(true); }

// ---------------------------------------------------------------------------------------------
// The dialog.

namespace {

QLabel* add_label(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    row->addWidget(label);
    return label;
}

QLineEdit* add_edit(QWidget* parent, QHBoxLayout* row, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    row->addWidget(edit);
    return edit;
}

void add_spacer(QHBoxLayout* row) {
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// Text that is no number reads as 0 (what is not finite is dropped where the corners settle).
double read_number(const QString& text) { return text.toDouble(); }
// Stricter than read_number: a fraction is no whole number, so "12.5" reads as 0 here.
int read_whole(const QString& text) { return text.toInt(); }

}  // namespace

CutPaperTool::CutPaperTool(int dpi, const QString& paper, int width, int unit, QWidget* parent)
    : QDialog(parent) {
    setObjectName("CutPaperTool");
    resize(439, 676);
    setWindowTitle(tr_tool("自定义扫描区域"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");

    auto* paper_row = new QHBoxLayout();
    add_label(this, paper_row, "label_6", tr_tool("纸张尺寸："));
    QLabel* paper_label = add_label(this, paper_row, "paperLab", QStringLiteral("A4"));
    size_label_ = add_label(this, paper_row, "sizeLabel", QStringLiteral("(210*297)"));
    add_spacer(paper_row);
    vertical->addLayout(paper_row);

    auto* dpi_row = new QHBoxLayout();
    add_label(this, dpi_row, "label_8", tr_tool("DPI(像素/英寸)："));
    QLabel* dpi_label = add_label(this, dpi_row, "dpiLab", QStringLiteral("200"));
    add_spacer(dpi_row);
    vertical->addLayout(dpi_row);

    auto* unit_row = new QHBoxLayout();
    add_label(this, unit_row, "label_5", tr_tool("单位："));
    units_ = new QComboBox(this);
    units_->setObjectName("comboBox_2");
    units_->setMinimumWidth(120);
    // The order defines the unit codes: the index in this list is what setUnit(), the unit labels
    // and getUnit() use.
    for (const char* name : {QT_TRANSLATE_NOOP("CutPaperTool", "毫米（mm）"),
                             QT_TRANSLATE_NOOP("CutPaperTool", "英寸（in)"),
                             QT_TRANSLATE_NOOP("CutPaperTool", "像素（px）")})
        units_->addItem(tr_tool(name));
    {
        // Wider than 120 where a language's unit names need it.
        int widest = 0;
        for (int i = 0; i < units_->count(); ++i)
            widest = std::max(widest, units_->fontMetrics().horizontalAdvance(units_->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(units_);
        // Asks the style how much of a 120 wide box is left for text, then adds what the longest
        // name lacks: with a field of 90 and a text of 110 the minimum becomes 140.
        option.rect = QRect(0, 0, 120, units_->sizeHint().height());
        const int field =
            units_->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, units_)
                .width();
        units_->setMinimumWidth(120 + std::max(0, widest - field));
    }
    unit_row->addWidget(units_);
    add_spacer(unit_row);
    auto* init = new QPushButton(tr_tool("初始化选择区域"), this);
    init->setObjectName("pbtn_init");
    unit_row->addWidget(init);
    vertical->addLayout(unit_row);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrollArea");
    scroll->setWidgetResizable(true);
    auto* content = new QWidget();
    content->setObjectName("scrollAreaWidgetContents_4");
    content->setGeometry(0, 0, 420, 429);
    auto* content_layout = new QGridLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    paper_ = new cutDialog(content);
    paper_->setObjectName("widget");
    content_layout->addWidget(paper_, 0, 0);
    scroll->setWidget(content);
    vertical->addWidget(scroll, 1);

    auto* xy_row = new QHBoxLayout();
    add_label(this, xy_row, "label", QStringLiteral("x:"));
    x_edit_ = add_edit(this, xy_row, "startXEdt");
    unit_labels_[0] = add_label(this, xy_row, "xLabel", QStringLiteral("mm"));
    add_spacer(xy_row);
    add_label(this, xy_row, "label_2", QStringLiteral("y:"));
    y_edit_ = add_edit(this, xy_row, "startYEdt");
    unit_labels_[1] = add_label(this, xy_row, "yLabel", QStringLiteral("mm"));
    vertical->addLayout(xy_row);

    auto* wh_row = new QHBoxLayout();
    add_label(this, wh_row, "wLabel_2", QStringLiteral("w:"));
    w_edit_ = add_edit(this, wh_row, "rectWidth");
    unit_labels_[2] = add_label(this, wh_row, "wLabel", QStringLiteral("mm"));
    add_spacer(wh_row);
    add_label(this, wh_row, "label_4", QStringLiteral("h:"));
    h_edit_ = add_edit(this, wh_row, "rectHeight");
    unit_labels_[3] = add_label(this, wh_row, "hLabel", QStringLiteral("mm"));
    vertical->addLayout(wh_row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    vertical->addWidget(buttons);

    // Connected after the combo box was filled, so selecting its first item did not call the slot
    // before the labels and edits existed.
    connect(paper_, &cutDialog::cutRectX, this, &CutPaperTool::cutRectXSlot);
    connect(paper_, &cutDialog::cutRectY, this, &CutPaperTool::cutRectYSlot);
    connect(paper_, &cutDialog::cutRectWidth, this, &CutPaperTool::cutRectWidthSlot);
    connect(paper_, &cutDialog::cutRectHeight, this, &CutPaperTool::cutRectHeightSlot);
    connect(paper_, &cutDialog::lineEditEnable, this, &CutPaperTool::lineEditEnableSlot);
    connect(x_edit_, &QLineEdit::textEdited, this, &CutPaperTool::on_startXEdt_textEdited);
    connect(y_edit_, &QLineEdit::textEdited, this, &CutPaperTool::on_startYEdt_textEdited);
    connect(w_edit_, &QLineEdit::textEdited, this, &CutPaperTool::on_rectWidth_textEdited);
    connect(h_edit_, &QLineEdit::textEdited, this, &CutPaperTool::on_rectHeight_textEdited);
    connect(units_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CutPaperTool::on_comboBox_2_currentIndexChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &CutPaperTool::on_buttonBox_accepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &CutPaperTool::on_buttonBox_rejected);
    connect(init, &QPushButton::clicked, this, &CutPaperTool::on_pbtn_init_clicked);

    // The drawing starts in millimetres, matching the combo box at index 0 and the "mm" labels.
    // All three have to agree, because choosing unit 0 at the end changes no index and so triggers
    // no update.
    paper_->setUnit(0);
    dpi_ = dpi;
    dpi_label->setText(QString::number(dpi));
    paper_->setDpi(dpi);
    paper_name_ = paper;
    paper_label->setText(paper);
    // Has to precede the next lines: the size label reads the sheet size, and the dialog width
    // follows the fixed width set here.
    paper_->setPaperType(paper, width);
    updateSizeLabel();
    setFixedWidth(paper_->width() + 40);
    on_pbtn_init_clicked();
    if (unit < 0 || unit > 2) {
        UI_LOG(InfoLog, "scan area: unit %d unknown, millimetres", unit);
        unit = 0;
    }
    unit_ = unit;
    // For inches or scan pixels this fires the index slot, which converts the whole-sheet
    // selection made just above.
    units_->setCurrentIndex(unit);
}

// Takes millimetres. The texts written first are in millimetres too; emitCutRect() at the end
// replaces them with values in the chosen unit, so it has to stay last.
void CutPaperTool::setCutRect(const QRectF& mm) {
    paper_->setCutRect(mm);
    const QRectF shown = paper_->getCutRect();
    x_edit_->setText(six_digits(shown.x()));
    y_edit_->setText(six_digits(shown.y()));
    w_edit_->setText(six_digits(shown.width()));
    h_edit_->setText(six_digits(shown.height()));
    update();
    updateSizeLabel();
    paper_->emitCutRect();
}

QRectF CutPaperTool::getCutRect() const { return paper_->getCutRect(); }

int CutPaperTool::getUnit() const { return units_->currentIndex(); }

// setText() does not raise textEdited, so showing a value from the drawing does not feed it back
// as typed input. The same holds for the next three slots.
void CutPaperTool::cutRectXSlot(double x) { x_edit_->setText(six_digits(x)); }
void CutPaperTool::cutRectYSlot(double y) { y_edit_->setText(six_digits(y)); }
void CutPaperTool::cutRectWidthSlot(double w) { w_edit_->setText(six_digits(w)); }
void CutPaperTool::cutRectHeightSlot(double h) { h_edit_->setText(six_digits(h)); }

void CutPaperTool::lineEditEnableSlot(bool enable) {
    for (QLineEdit* edit : {x_edit_, y_edit_, w_edit_, h_edit_}) edit->setEnabled(enable);
}

// Returns false for a value above the limit; the callers then leave the selection alone and the
// text stays as typed. Negative numbers and "nan" pass, as neither compares greater, and are dealt
// with in settle(). Empty text counts as 0.
bool CutPaperTool::typedValue(const QString& text, double limit, double& value) const {
    value = read_number(text);
    if (value > limit) return false;
    if (paper_->unit() == 2) value = read_whole(text);
    return true;
}

void CutPaperTool::on_startXEdt_textEdited(const QString& text) {
    const QRectF r = paper_->unitRect();
    double value = 0;
    // A start beyond the current right edge is refused, as the right edge does not move with it.
    if (typedValue(text, std::trunc(r.x() + r.width()), value)) paper_->setStartX(value);
}

void CutPaperTool::on_startYEdt_textEdited(const QString& text) {
    const QRectF r = paper_->unitRect();
    double value = 0;
    if (typedValue(text, std::trunc(r.y() + r.height()), value)) paper_->setStartY(value);
}

void CutPaperTool::on_rectWidth_textEdited(const QString& text) {
    double value = 0;
    // The limit is the room to the right of the start: on a 210 mm sheet with x at 50, widths up
    // to 160 are taken.
    if (typedValue(text, paper_->paperSize().width() - paper_->unitStart().x(), value))
        paper_->setRectWidth(value);
}

void CutPaperTool::on_rectHeight_textEdited(const QString& text) {
    double value = 0;
    if (typedValue(text, paper_->paperSize().height() - paper_->unitStart().y(), value))
        paper_->setRectHeight(value);
}

void CutPaperTool::on_comboBox_2_currentIndexChanged(int index) {
    static const char* const names[] = {"mm", "in", "px"};
    // Any other index, such as the -1 Qt uses for no selection, keeps the previous unit and
    // labels.
    if (index >= 0 && index <= 2) {
        for (QLabel* label : unit_labels_) label->setText(QLatin1String(names[index]));
        paper_->setUnit(index);
        unit_ = index;
    }
    update();
    updateSizeLabel();
    // Rewrites the edits in the new unit, so it has to follow setUnit().
    paper_->emitCutRect();
}

void CutPaperTool::on_buttonBox_accepted() { accept(); }

void CutPaperTool::on_buttonBox_rejected() { reject(); }

// Selects the whole sheet. The starts are reset before the sizes because a size is added to the
// current start; with x still at 50, the full width would be clamped at the sheet edge.
void CutPaperTool::on_pbtn_init_clicked() {
    const QSizeF sheet = paper_->paperSize();
    paper_->setStartX(0);
    paper_->setStartY(0);
    paper_->setRectWidth(sheet.width());
    paper_->setRectHeight(sheet.height());
    x_edit_->setText(QStringLiteral("0"));
    y_edit_->setText(QStringLiteral("0"));
    w_edit_->setText(whole_number(sheet.width()));
    h_edit_->setText(whole_number(sheet.height()));
}

void CutPaperTool::updateSizeLabel() {
    const QSizeF sheet = paper_->paperSize();
    // Inches need decimals, the other units are cut to whole numbers. A4 at 200 DPI reads (210 *
    // 297), (8.27 * 11.69) or (1653 * 2338).
    const auto text = [&](double v) {
        return units_->currentIndex() == 1 ? QString::number(v, 'f', 2) : whole_number(v);
    };
    size_label_->setText("(" + text(sheet.width()) + " * " + text(sheet.height()) + ")");
}

}  // namespace qarn::twainui
