/*
 * Turns a few key points per channel into 256-entry tone tables and lets the user edit those
 * points in a dialog. The canvas holds points and tables for five channels, plus an active copy of
 * the shown channel's points; each edit changes that copy and passes through activeChanged, which
 * fits it and stores it back. Mouse positions travel by signal to the dialog's two number fields,
 * and their text changes travel back to move the selected point, so dragging and typing share one
 * path. The two functions at the end copy curves and selection between the dialog and a record. In
 * every point list index 0 is the left end, 1 the right end and the rest are interior, in no fixed
 * order.
 */
#include "tools/tone_curve_tool.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/ui_log.h"

namespace qarn::twainui {

namespace {

QString tr_tool(const char* text) { return QCoreApplication::translate("setPicClrTool", text); }

// Curve units per plot: 258 steps across, whatever the plot's size in pixels.
constexpr int plot_units = 258;
// These four distances are in curve units, not pixels, so the area that catches a click grows with
// the plot.
constexpr int near_curve = 6;
constexpr int near_point = 6;
constexpr int remove_x = 7;
constexpr int remove_y = 5;
// Sizes the equation storage in fit_curve and caps what a click on the curve may add; four points
// give a cubic, the highest power the int arithmetic there is written for.
constexpr int max_points = 4;
// For key points (x up to 255, a cubic at most) a pivot of a solvable system is never below
// 1e-7; what elimination leaves of two equal rows is below 1e-11.
constexpr double zero_pivot = 1e-9;

const KeyPoints& identity_points() {
    static const KeyPoints points{{0, 0}, {255, 255}};
    return points;
}

// One curve of a preset, with the channel numbered as in the channel selector: 2 is red, 3 blue, 4
// green.
struct preset_curve {
    int channel;
    KeyPoints points;
};

// The presets after the first ("Customize"), each a list of curves (channel, points).
const std::vector<std::vector<preset_curve>>& preset_curves() {
    // The entry at i belongs to selector index i + 1. In each list the two ends come first and the
    // interior point last, as in (33, 255), (185, 0), (119, 127), because the fit and the editing
    // code take the ends from indexes 0 and 1.
    static const std::vector<std::vector<preset_curve>> presets{
        {{0, {{0, 255}, {255, 0}}}},
        {{2, {{33, 255}, {185, 0}, {119, 127}}},
         {4, {{28, 255}, {132, 0}, {77, 127}}},
         {3, {{25, 255}, {108, 0}, {60, 127}}}},
        {{0, {{0, 0}, {255, 255}, {130, 101}}}},
        {{0, {{0, 0}, {255, 255}, {103, 125}}}},
    };
    return presets;
}

// The order is the preset number itself: it is the selector index, it is what the record gets, and
// from entry 1 on it must match preset_curves.
const char* const preset_names[] = {"自定义", "负片（RGB）", "彩色负片（RGB）", "较暗（RGB）",
                                    "较亮（RGB）"};
// The position of a name is its channel number on the canvas, so reordering the names would make
// the selector show the wrong curve.
const char* const channel_names[] = {"RGB", "灰", "红", "蓝", "绿"};

QColor channel_colour(int c) {
    switch (c) {
        case 2:
            return QColor(255, 0, 0);
        case 3:
            return QColor(0, 0, 255);
        case 4:
            return QColor(0, 255, 0);
        default:
            return QColor(255, 255, 255);
    }
}

key_points to_key_points(const KeyPoints& points) {
    key_points out;
    for (const QPoint& p : points) out.push_back({p.x(), p.y()});
    return out;
}

KeyPoints to_qt(const key_points& points) {
    KeyPoints out;
    for (const key_point& p : points) out.push_back(QPoint(p.x, p.y));
    return out;
}

bool valid_channel(int c) { return c >= 0 && c < Widget::channel_count; }

// The polynomial through the points, sampled at 0..255 and clamped, flat outside the ends.
bool fit_curve(const KeyPoints& points, std::array<int, 256>& out) {
    // This check must come before the rows are filled: the storage has room for max_points rows
    // only, and points[0] and points[1] are read below without a further test.
    if (!valid_key_points(to_key_points(points))) return false;
    const int n = points.size();
    double storage[max_points][max_points + 1];
    double* rows[max_points];
    // Each point gives one row x^(n-1) ... x, 1 | y. For (0, 0), (255, 255), (130, 101) the rows
    // are 0 0 1 | 0, 65025 255 1 | 255 and 16900 130 1 | 101, which solve to about 0.00178 x² +
    // 0.545 x + 0.
    for (int i = 0; i < n; ++i) {
        rows[i] = storage[i];
        const int x = points[i].x();
        int power = 1;  // x^(n-1-j): exact in an int, x <= 255 and the exponent <= 3
        for (int j = n - 1; j >= 0; --j) {
            storage[i][j] = power;
            if (j > 0) power *= x;
        }
        storage[i][n] = points[i].y();
    }
    double a[max_points];
    if (!solveLinearSystem(rows, n, a)) return false;
    const QPoint left = points[0];
    const QPoint right = points[1];
    // Sums from the constant term upwards, as a[j] belongs to the power n-1-j. With the example
    // above k = 64 gives about 42.18, stored as 42, since the conversion to int drops the
    // fraction.
    for (int k = 0; k < 256; ++k) {
        double v = 0;
        int power = 1;
        for (int j = n - 1; j >= 0; --j) {
            v += a[j] * power;
            if (j > 0) power *= k;
        }
        int t = v <= 0 ? 0 : v >= 255 ? 255 : int(v);
        // Beyond the ends the polynomial is replaced by the end's own y. With ends (33, 255) and
        // (185, 0), entries 0 to 32 are 255 and entries 186 to 255 are 0.
        if (k < left.x()) t = left.y();
        if (k > right.x()) t = right.y();
        out[std::size_t(k)] = t;
    }
    return true;
}

QString bar_style(const char* direction, const QColor& end) {
    return QStringLiteral(
               "QWidget{background-color:qlineargradient(spread:pad, %1, stop:0 rgba(0, 0, 0, "
               "255), stop:1 rgba(%2, %3, %4, 255))}")
        .arg(QLatin1String(direction))
        .arg(end.red())
        .arg(end.green())
        .arg(end.blue());
}

}  // namespace

// Reduces the rows to an upper triangle with ones on the diagonal, then substitutes backwards. The
// caller's rows are overwritten even when the result is false.
bool solveLinearSystem(double** rows, int n, double* out) {
    for (int i = 0; i < n; ++i) {
        int best = i;
        // Takes the row with the largest value in this column. The identity line needs it: its
        // first row is 0 1 | 0, so without the exchange with 255 1 | 255 the first pivot would be
        // zero.
        for (int r = i + 1; r < n; ++r)
            if (std::fabs(rows[r][i]) > std::fabs(rows[best][i])) best = r;
        // Written as a negated comparison so that a pivot that is not a number is refused as well.
        if (!(std::fabs(rows[best][i]) > zero_pivot)) return false;
        if (best != i)
            for (int c = i; c <= n; ++c) std::swap(rows[i][c], rows[best][c]);
        // A copy is needed because the loop below sets rows[i][i] to 1 in its first step and would
        // then divide the rest of the row by 1.
        const double pivot = rows[i][i];
        for (int c = i; c <= n; ++c) rows[i][c] /= pivot;
        for (int k = i + 1; k < n; ++k) {
            const double m = rows[k][i];
            if (m == 0) continue;
            for (int c = i; c <= n; ++c) rows[k][c] -= m * rows[i][c];
        }
    }
    // Only the right-hand column changes here: the rows below d already hold their final unknowns
    // there, and the diagonal is 1, so no division is left.
    for (int d = n - 2; d >= 0; --d)
        for (int c = d + 1; c < n; ++c) rows[d][n] -= rows[c][n] * rows[d][c];
    for (int r = 0; r < n; ++r) out[r] = rows[r][n];
    return true;
}

// ---------------------------------------------------------------------------------------------
// The canvas.

Widget::Widget(QWidget* parent) : QWidget(parent) {
    resize(556, 484);
    setWindowTitle(QCoreApplication::translate("Widget", "zuobiaozhou"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The left bar shades the output axis, the lower bar the input axis, and the plot takes about
    // 50 parts of 51 each way. All three must exist before setChannel below, which styles the
    // bars.
    output_bar_ = new QWidget(this);
    output_bar_->setObjectName("widget");
    plot_ = new QWidget(this);
    plot_->setObjectName("table");
    plot_->setMinimumHeight(20);
    input_bar_ = new QWidget(this);
    input_bar_->setObjectName("widget_2");
    grid->addWidget(output_bar_, 0, 0);
    grid->addWidget(plot_, 0, 1);
    grid->addWidget(input_bar_, 1, 1);
    grid->setRowStretch(0, 50);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 50);
    resetCurves();
    setChannel(0);
}

QRect Widget::plotRect() const { return plot_->geometry(); }

// The inverse of curveCoords, rounding up where that one truncates. In a plot 300 pixels wide x =
// 100 gives pixel 117, which maps back to 100, while pixel 116 would map to 99.
QPoint Widget::toCanvas(int x, int y) const {
    // The first pixel whose curve coordinates (truncated) are (x, y).
    const int w = plot_->width();
    const int h = plot_->height();
    const int dx = (x * w + plot_units - 1) / plot_units;
    const int dy = (y * h + plot_units - 1) / plot_units;
    return QPoint(output_bar_->width() + dx, height() - input_bar_->height() - dy);
}

// Counts y upwards from the lower edge of the plot. The result is not clamped and can be negative
// or above 255, so callers limit it before storing. The minimum of 1 avoids a division by zero
// while the plot has no size.
QPoint Widget::curveCoords(const QPoint& pos) const {
    const int w = std::max(1, plot_->width());
    const int h = std::max(1, plot_->height());
    return QPoint((pos.x() - output_bar_->width()) * plot_units / w,
                  (height() - input_bar_->height() - pos.y()) * plot_units / h);
}

// Keeps the shown channel as it is; since all channels now hold the same line, the active copy is
// right for any of them.
void Widget::resetCurves() {
    for (int c = 0; c < channel_count; ++c) {
        points_[std::size_t(c)] = identity_points();
        fit_curve(identity_points(), tables_[std::size_t(c)]);
    }
    active_ = identity_points();
    computeCurve(active_);
    endSelection();
    update();
}

void Widget::initChannel(int c) {
    if (!valid_channel(c)) return;
    active_ = identity_points();
    if (c == 0)
        resetCurves();
    else {
        points_[std::size_t(c)] = identity_points();
        fit_curve(identity_points(), tables_[std::size_t(c)]);
    }
    dragging_ = false;
    picked_ = false;
    endSelection();
    // Comes last because it reloads the active copy from the points just reset.
    setChannel(c);
}

// Nothing has to be saved from the channel being left: activeChanged has already stored every edit
// in that channel's points and table.
void Widget::setChannel(int c) {
    if (!valid_channel(c)) return;
    channel_ = c;
    active_ = points_[std::size_t(c)];
    computeCurve(active_);
    setBarColour(channel_colour(c));
    endSelection();
    update();
}

// Both gradients start from black at input or output 0, so the lower bar runs left to right and
// the left bar runs bottom to top.
void Widget::setBarColour(const QColor& colour) {
    input_bar_->setStyleSheet(bar_style("x1:0, y1:0, x2:1, y2:0", colour));
    output_bar_->setStyleSheet(bar_style("x1:0, y1:1, x2:0, y2:0", colour));
}

void Widget::setChannelPoints(int c, const KeyPoints& points) {
    if (!valid_channel(c)) return;
    if (!valid_key_points(to_key_points(points))) {
        UI_LOG(WarnLog, "tone curve: key points for channel %d refused (%d points)", c,
               int(points.size()));
        return;
    }
    setPresetPoints(c, points);
    // The shown channel edits its active copy, which replaces the channel's points at every
    // change: that copy follows, or it would overwrite what was just set.
    if (c == channel_) {
        active_ = points;
        computeCurve(active_);
        endSelection();
    }
    update();
}

// Leaves the active copy alone, so a caller that changes the shown channel must follow with
// setChannel, as the preset slot does.
void Widget::setPresetPoints(int c, const KeyPoints& points) {
    if (!valid_channel(c)) return;
    // Fits into a local table first, so that a refused list leaves the channel's points and table
    // matching each other.
    std::array<int, 256> table;
    if (!fit_curve(points, table)) return;
    points_[std::size_t(c)] = points;
    tables_[std::size_t(c)] = table;
}

bool Widget::computeCurve(const KeyPoints& points, int channel) {
    std::array<int, 256> table;
    if (!fit_curve(points, table)) return false;
    for (int k = 0; k < 256; ++k) active_curve_[std::size_t(k)] = QPoint(k, table[std::size_t(k)]);
    if (valid_channel(channel)) tables_[std::size_t(channel)] = table;
    return true;
}

void Widget::activeChanged() {
    // Every edit keeps the points valid; one that would not is not applied.
    std::array<int, 256> table;
    if (fit_curve(active_, table)) {
        points_[std::size_t(channel_)] = active_;
        computeCurve(active_, channel_);
    } else {
        // Takes the last stored points back, so the active copy and the drawn curve do not drift
        // apart.
        active_ = points_[std::size_t(channel_)];
    }
    update();
}

void Widget::selectPoint(int index) {
    selected_ = index;
    dragging_ = true;
    picked_ = true;
    emit dragPointChecked(true);
    // While a point is selected, moves without a button must not arrive: each move reports its
    // position to the fields, and their change would pull the point along with the hovering mouse.
    setMouseTracking(false);
    update();
}

// Clears the index before tracking comes back, so the positions reported from then on find no
// selected point and only fill the fields.
void Widget::endSelection() {
    selected_ = -1;
    setMouseTracking(true);
    emit dragPointChecked(false);
}

// A value outside the limits is dropped, not moved to the nearest allowed one, which lets a field
// hold a number the point cannot take.
void Widget::setSelectedX(int value) {
    if (selected_ < 0 || selected_ >= active_.size()) return;
    const int own = active_[selected_].x();
    int lower = -1;   // exclusive
    int upper = 256;  // exclusive
    if (selected_ == 0) {
        for (int i = 1; i < active_.size(); ++i) upper = std::min(upper, active_[i].x());
    } else if (selected_ == 1) {
        lower = active_[0].x();
        for (int i = 2; i < active_.size(); ++i) lower = std::max(lower, active_[i].x());
    } else {
        // An interior point stays between the ends and on its own side of the other interior
        // point. With ends 0 and 255 and interior points at 100 and 180, the one at 100 accepts 1
        // to 179.
        lower = active_[0].x();
        upper = active_[1].x();
        for (int i = 2; i < active_.size(); ++i) {
            if (i == selected_) continue;
            if (own > active_[i].x())
                lower = std::max(lower, active_[i].x());
            else
                upper = std::min(upper, active_[i].x());
        }
    }
    if (value > lower && value < upper) active_[selected_].setX(value);
    activeChanged();
}

void Widget::setSelectedY(int value) {
    if (selected_ < 0 || selected_ >= active_.size()) return;
    active_[selected_].setY(std::clamp(value, 0, 255));
    activeChanged();
}

KeyPoints Widget::channelPoints(int c) const {
    return valid_channel(c) ? points_[std::size_t(c)] : KeyPoints();
}

std::array<int, 256> Widget::channelTable(int c) const {
    return valid_channel(c) ? tables_[std::size_t(c)] : std::array<int, 256>{};
}

void Widget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = curveCoords(event->pos());
    const auto near = [&](const QPoint& p, int dx, int dy) {
        return std::abs(p.x() - at.x()) <= dx && std::abs(p.y() - at.y()) <= dy;
    };
    if (event->button() == Qt::LeftButton) {
        // Every left press starts with no choice; picked_ becomes true again only through
        // selectPoint, and the test near the end of this method then decides whether the selection
        // ends.
        picked_ = false;
        selected_ = -1;
        // A press has to be near the drawn curve before key points are looked at; elsewhere in the
        // plot it only clears the selection.
        const bool on_curve =
            std::any_of(active_curve_.begin(), active_curve_.end(),
                        [&](const QPoint& p) { return near(p, near_curve, near_curve); });
        if (on_curve) {
            int hit = -1;
            for (int i = 0; i < active_.size() && hit < 0; ++i)
                if (near(active_[i], near_point, near_point)) hit = i;
            const bool x_taken = std::any_of(active_.begin(), active_.end(),
                                             [&](const QPoint& p) { return p.x() == at.x(); });
            if (hit >= 0) {
                selectPoint(hit);
            } else if (active_.size() < max_points && active_[0].x() < at.x() &&
                       at.x() < active_[1].x() && !x_taken) {
                // A second point at an x already taken would make the fit singular.
                active_.push_back(QPoint(at.x(), std::clamp(at.y(), 0, 255)));
                // Stores the new point before it is selected. It was appended, so its index is the
                // last one whatever its x.
                activeChanged();
                selectPoint(active_.size() - 1);
            }
        }
    } else if (event->button() == Qt::RightButton) {
        for (int i = 0; i < active_.size(); ++i) {
            if (!near(active_[i], remove_x, remove_y)) continue;
            // The two ends cannot be removed, since a curve needs them; a right click on a
            // selected end only deselects it.
            const bool removed = i >= 2;
            if (removed) active_.remove(i);
            if (i == selected_) {
                selected_ = -1;
                emit dragPointChecked(false);
            } else if (removed && i < selected_) {
                // Removing an earlier point shifts the list: with index 3 selected, removing index
                // 2 makes the selected point index 2.
                --selected_;
            }
            if (removed) activeChanged();
            break;
        }
        update();
    }
    if (!picked_) {
        endSelection();
        update();
    }
    // The fields follow the coordinates and move the selected point with them: only a left
    // press may do that, a right click elsewhere leaves the selected point where it is.
    if (event->button() == Qt::LeftButton) emit mouseCoordSig(at);
}

void Widget::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = curveCoords(event->pos());
    // The plot runs to 258 units and a drag can leave the widget, while points and tables stop at
    // 255.
    at = QPoint(std::clamp(at.x(), 0, 255), std::clamp(at.y(), 0, 255));
    if (dragging_ && selected_ >= 0 && selected_ < active_.size()) {
        int x = at.x();
        if (selected_ == 0) {
            int others = 256;
            // The ends may not reach or pass another point: with an interior point at 130 the left
            // end stops at 129 and the right end at 131.
            for (int i = 1; i < active_.size(); ++i) others = std::min(others, active_[i].x());
            x = std::min(x, others - 1);
        } else if (selected_ == 1) {
            int inner = active_[0].x();
            for (int i = 2; i < active_.size(); ++i) inner = std::max(inner, active_[i].x());
            x = std::max(x, inner + 1);
        } else {
            // The lower limit cannot exceed the upper one, as std::clamp requires, because this
            // point itself already lies strictly between the ends.
            x = std::clamp(x, active_[0].x() + 1, active_[1].x() - 1);
            for (int i = 2; i < active_.size(); ++i) {
                if (i == selected_) continue;
                // The side is judged by the point's present x, not by the mouse, so a fast drag
                // cannot jump over the neighbour: from 100 towards 200 with the other point at
                // 180, it stops at 179.
                if (active_[selected_].x() > active_[i].x())
                    x = std::max(x, active_[i].x() + 1);
                else
                    x = std::min(x, active_[i].x() - 1);
            }
        }
        active_[selected_] = QPoint(x, at.y());
        emit lineChangeSig();
        activeChanged();
    }
    // Reports the mouse position, not the limited one. The field may show 200 while the point
    // rests at 179, because setSelectedX refuses the 200.
    emit mouseCoordSig(at);
}

// Ends the drag but not the selection, so the fields stay enabled and the point can be adjusted by
// typing.
void Widget::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void Widget::enterEvent(QEvent*) { setFocus(); }

void Widget::leaveEvent(QEvent*) {
    if (selected_ < 0) emit mouseLeaveSig();
}

void Widget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the lower left corner of the plot and turns y upwards, so everything
    // below is drawn in curve units. The left bar shares the plot's grid row, hence its height
    // serves as the plot's.
    p.translate(output_bar_->width(), output_bar_->height());
    p.scale(double(plot_->width()) / plot_units, -double(plot_->height()) / plot_units);

    p.setBrush(QColor(79, 79, 79));
    p.drawRect(0, 0, 259, 259);
    p.drawLine(-2000, 0, 2000, 0);
    p.drawLine(0, -1500, 0, 1500);

    QPen grid(Qt::gray, 1);
    grid.setDashPattern({5, 3, 5, 3});
    p.setPen(grid);
    for (int v = 50; v <= 250; v += 50) {
        p.drawLine(v, 300, v, 0);
        p.drawLine(0, v, 300, v);
    }
    p.drawLine(0, 0, 255, 255);

    const auto draw_curve = [&](int c) {
        QPolygon line;
        for (int i = 0; i < 256; ++i) line << QPoint(i, tables_[std::size_t(c)][std::size_t(i)]);
        p.setPen(QPen(channel_colour(c), 1));
        p.drawPolyline(line);
    };
    draw_curve(channel_);
    // The composite view adds the colour curves whose points differ from the plain line, so a
    // preset that changes only red, green and blue is visible there too.
    if (channel_ == 0)
        for (int c : {2, 3, 4})
            if (points_[std::size_t(c)] != identity_points()) draw_curve(c);

    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    // The corners differ by 5 but an integer rectangle includes both, so the marker is 6 units
    // wide and centred on the point.
    for (const QPoint& k : active_)
        p.drawEllipse(QRect(QPoint(k.x() - 3, k.y() - 3), QPoint(k.x() + 2, k.y() + 2)));
    if (selected_ >= 0 && selected_ < active_.size()) {
        const QPoint k = active_[selected_];
        p.setPen(QPen(QColor(0, 245, 255), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(QPoint(k.x() - 4, k.y() - 4), QPoint(k.x() + 3, k.y() + 3)));
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog.

namespace {

// Greys out one entry through the item model; with another kind of model or no such item nothing
// happens.
void disable_entry(QComboBox* box, int index) {
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (QStandardItem* item = model ? model->item(index) : nullptr)
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
}

}  // namespace

setPicClrTool::setPicClrTool(bool grayMode, QWidget* parent) : QDialog(parent), gray_(grayMode) {
    setObjectName("setPicClrTool");
    resize(259, 341);
    setWindowTitle(tr_tool("自定义色调曲线"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setMouseTracking(true);

    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    auto* preset_row = new QHBoxLayout();
    preset_row->setObjectName("horizontalLayout_3");
    presets_ = new QComboBox(this);
    presets_->setObjectName("comboBox");
    for (const char* name : preset_names) presets_->addItem(tr_tool(name));
    preset_row->addWidget(presets_);
    vertical->addLayout(preset_row);

    auto* channel_row = new QHBoxLayout();
    channel_row->setObjectName("horizontalLayout_2");
    channels_ = new QComboBox(this);
    channels_->setObjectName("colorSetCmb");
    for (const char* name : channel_names) channels_->addItem(tr_tool(name));
    init_ = new QPushButton(tr_tool("初始化"), this);
    init_->setObjectName("pushButton");
    channel_row->addWidget(channels_, 4);
    channel_row->addWidget(init_, 2);
    channel_row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    channel_row->setStretch(2, 1);
    vertical->addLayout(channel_row);

    canvas_ = new Widget(this);
    canvas_->setObjectName("widget");
    canvas_->setFocusPolicy(Qt::StrongFocus);
    canvas_->setMouseTracking(true);
    vertical->addWidget(canvas_, 1);

    auto* field_row = new QHBoxLayout();
    field_row->setObjectName("horizontalLayout");
    auto* input_label = new QLabel(tr_tool("输入："), this);
    input_label->setObjectName("label");
    input_ = new QLineEdit(this);
    input_->setObjectName("inputEdt");
    auto* output_label = new QLabel(tr_tool("输出："), this);
    output_label->setObjectName("label_2");
    output_ = new QLineEdit(this);
    output_->setObjectName("outputEdt");
    for (QLineEdit* field : {input_, output_}) {
        // The validator limits typing only. Text set by mouseCoordSlot bypasses it, so the canvas
        // checks the values again.
        field->setValidator(new QIntValidator(0, 255, field));
        field->setEnabled(false);
    }
    field_row->addWidget(input_label);
    field_row->addWidget(input_);
    field_row->addWidget(output_label);
    field_row->addWidget(output_);
    vertical->addLayout(field_row);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName("buttonBox");
    vertical->addWidget(buttons_);
    canvas_->setFocus();

    // The slots are connected by hand although their names follow Qt's on_object_signal pattern
    // and the object names match; calling connectSlotsByName as well would run each of them twice.
    connect(canvas_, &Widget::mouseCoordSig, this, &setPicClrTool::mouseCoordSlot);
    connect(canvas_, &Widget::dragPointChecked, this, &setPicClrTool::lineEditEnable);
    connect(canvas_, &Widget::lineChangeSig, this, &setPicClrTool::lineChangeSlot);
    connect(presets_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &setPicClrTool::on_comboBox_currentIndexChanged);
    connect(channels_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &setPicClrTool::on_colorSetCmb_currentIndexChanged);
    connect(input_, &QLineEdit::textChanged, this, &setPicClrTool::on_inputEdt_textChanged);
    connect(output_, &QLineEdit::textChanged, this, &setPicClrTool::on_outputEdt_textChanged);
    connect(init_, &QPushButton::clicked, this, &setPicClrTool::on_pushButton_clicked);
    connect(buttons_, &QDialogButtonBox::accepted, this, &setPicClrTool::on_buttonBox_accepted);
    connect(buttons_, &QDialogButtonBox::rejected, this, &setPicClrTool::on_buttonBox_rejected);

    if (gray_) {
        disable_entry(presets_, 2);
        for (int c : {0, 2, 3, 4}) disable_entry(channels_, c);
        // Must follow the connections above: the change of index is what makes the canvas switch
        // from channel 0 to the grey one.
        channels_->setCurrentIndex(1);
    } else {
        disable_entry(channels_, 1);
    }
}

void setPicClrTool::setGrayKeyPoints(const KeyPoints& points) {
    canvas_->setChannelPoints(1, points);
}

void setPicClrTool::setRGBKeyPoints(const KeyPoints& composite, const KeyPoints& red,
                                    const KeyPoints& green, const KeyPoints& blue) {
    canvas_->setChannelPoints(0, composite);
    canvas_->setChannelPoints(2, red);
    // Green is channel 4 and blue channel 3, so the argument order is not the channel order.
    canvas_->setChannelPoints(4, green);
    canvas_->setChannelPoints(3, blue);
}

// Acts through the selectors, so a preset that differs from the current one runs the preset slot
// and rebuilds all curves. Values outside the lists are ignored; grey mode also ignores the
// channel and preset 2, which has no composite curve.
void setPicClrTool::setPresetAndChannel(int preset, int channel) {
    if (gray_) {
        if (preset == 0 || preset == 1 || preset == 3 || preset == 4)
            presets_->setCurrentIndex(preset);
        return;
    }
    if (preset >= 0 && preset <= 4) presets_->setCurrentIndex(preset);
    if (channel == 0 || channel == 2 || channel == 3 || channel == 4)
        channels_->setCurrentIndex(channel);
}

KeyPoints setPicClrTool::getGrayKeyPoints() const { return canvas_->getGrayKeyPoints(); }

std::array<KeyPoints, 4> setPicClrTool::getRGBKeyPoints() const {
    return {canvas_->getRGBKeyPoints(), canvas_->getRedKeyPoints(), canvas_->getGreenKeyPoints(),
            canvas_->getBlueKeyPoints()};
}

void setPicClrTool::getGrayTable(unsigned char* buffer, int length) const {
    if (length != 256 || !buffer) throw std::invalid_argument("length is not 256.");
    const std::array<int, 256> table = canvas_->getGrayTable();
    for (int i = 0; i < 256; ++i) buffer[i] = static_cast<unsigned char>(table[std::size_t(i)]);
}

// Writes four blocks of 256 bytes: composite at 0, red at 256, green at 512, blue at 768. The
// table entries are already within 0..255, so the narrowing loses nothing.
void setPicClrTool::getRGBTable(unsigned char* buffer, int length) const {
    if (length != 1024 || !buffer) throw std::invalid_argument("length is not 1024.");
    const int order[] = {0, 2, 4, 3};  // composite, red, green, blue
    for (int t = 0; t < 4; ++t) {
        const std::array<int, 256> table = canvas_->channelTable(order[t]);
        for (int i = 0; i < 256; ++i)
            buffer[t * 256 + i] = static_cast<unsigned char>(table[std::size_t(i)]);
    }
}

QPair<int, int> setPicClrTool::getPresetAndChannel() const {
    return {presets_->currentIndex(), channels_->currentIndex()};
}

// Setting the text is also what moves a selected point, since each field's textChanged calls the
// canvas, even while the field is disabled; without a selection the canvas ignores it.
void setPicClrTool::mouseCoordSlot(QPoint pos) {
    input_->setText(QString::number(pos.x()));
    output_->setText(QString::number(pos.y()));
}

void setPicClrTool::lineEditEnable(bool enable) {
    input_->setEnabled(enable);
    output_->setEnabled(enable);
}

void setPicClrTool::lineChangeSlot() {
    // Without the blocker, going back to entry 0 would run the preset slot, which resets all
    // curves in the middle of the drag.
    const QSignalBlocker quiet(presets_);
    presets_->setCurrentIndex(0);
}

void setPicClrTool::on_colorSetCmb_currentIndexChanged(int index) { canvas_->setChannel(index); }

void setPicClrTool::on_comboBox_currentIndexChanged(int index) {
    // Clears what the previous preset left: going from 2 to 3 must return red, green and blue to
    // the plain line. Entry 0 does no more than this reset.
    canvas_->resetCurves();
    // In grey mode the composite presets shape the grey curve, the one this mode shows.
    if (index >= 1 && index <= int(preset_curves().size()))
        for (const preset_curve& curve : preset_curves()[std::size_t(index - 1)])
            canvas_->setPresetPoints(gray_ && curve.channel == 0 ? 1 : curve.channel, curve.points);
    // The presets went into the stored points only; this loads them into the active copy and
    // redraws.
    canvas_->setChannel(channels_->currentIndex());
}

void setPicClrTool::on_inputEdt_textChanged(const QString& text) {
    // Empty text converts to 0, which is applied only where 0 is allowed, for example to the left
    // end.
    canvas_->setSelectedX(text.toInt());
}

void setPicClrTool::on_outputEdt_textChanged(const QString& text) {
    // Here 0 is within range for every point, so clearing the field takes the selected point down
    // to 0 until a new number is typed.
    canvas_->setSelectedY(text.toInt());
}

void setPicClrTool::on_pushButton_clicked() { canvas_->initChannel(channels_->currentIndex()); }

void setPicClrTool::on_buttonBox_accepted() { accept(); }

void setPicClrTool::on_buttonBox_rejected() {
    // After this the curves are plain lines, so they are worth reading only when the dialog was
    // accepted.
    canvas_->resetCurves();
    reject();
}

// ---------------------------------------------------------------------------------------------
// The record.

void load_gamma_record(setPicClrTool& tool, const custom_gamma_record& record) {
    const gamma_curves curves = read_gamma_record(record);
    // Checks the curves of both modes, so a warning can concern a curve that this tool does not
    // load.
    for (int c = 0; c < gamma_curve_count; ++c)
        if (curves.source[std::size_t(c)] == curve_source::invalid)
            UI_LOG(WarnLog, "tone curve record: curve %d holds no valid key points, reset", c);
    const auto points = [&](gamma_curve c) { return to_qt(curves.points[std::size_t(c)]); };
    if (tool.grayMode())
        tool.setGrayKeyPoints(points(gamma_curve::grey));
    else
        tool.setRGBKeyPoints(points(gamma_curve::composite), points(gamma_curve::red),
                             points(gamma_curve::green), points(gamma_curve::blue));
    // In a new tool the preset selector stands at 0, so a record with preset 0 causes no change
    // and the points loaded above stay. Preset 3 runs the preset slot, which replaces them with
    // the preset's own points.
    tool.setPresetAndChannel(curves.preset, curves.channel);
}

void take_gamma_record(const setPicClrTool& tool, custom_gamma_record& record) {
    if (tool.grayMode()) {
        unsigned char table[256];
        tool.getGrayTable(table, 256);
        write_gamma_curve(record, gamma_curve::grey, to_key_points(tool.getGrayKeyPoints()), table);
    } else {
        unsigned char tables[1024];
        tool.getRGBTable(tables, 1024);
        const std::array<KeyPoints, 4> lists = tool.getRGBKeyPoints();
        // Must match the order of both getRGBKeyPoints and getRGBTable: at t = 2 it pairs green
        // with list 2 and the block at byte 512.
        const gamma_curve order[] = {gamma_curve::composite, gamma_curve::red, gamma_curve::green,
                                     gamma_curve::blue};
        for (int t = 0; t < 4; ++t)
            write_gamma_curve(record, order[t], to_key_points(lists[std::size_t(t)]),
                              tables + t * 256);
    }
    const QPair<int, int> selection = tool.getPresetAndChannel();
    write_gamma_selection(record, selection.first, selection.second);
}

}  // namespace qarn::twainui
