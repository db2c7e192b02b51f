// The settings dialog's three tools, driven as a user drives them: the tone curve (its record,
// presets, fits and point editing), the scan area (sheet sizes, units, typed values and drags)
// and the fill colour. Saved as pictures too when QARN_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "layout_check.h"
#include "tools/cut_paper_tool.h"
#include "tools/fill_edge_dialog.h"
#include "tools/gamma_record.h"
#include "tools/tone_curve_tool.h"

using namespace qarn::twainui;

// Google Test finds PrintTo by argument-dependent lookup, so it must sit in the namespace of
// QPoint. The macros open that namespace when Qt is built inside one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
QT_END_NAMESPACE

namespace qarn::twainui {
// Found by lookup in the namespace of key_point, which is why it can't join the helpers in the
// unnamed namespace below.
void PrintTo(const key_point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace qarn::twainui

namespace {

template <typename T>
T* child(QWidget& parent, const char* name) {
    // EXPECT rather than ASSERT, because a fatal assertion returns void and can't stand in a
    // function that returns a value. The name goes into the failure message, so a renamed control
    // is easy to spot.
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Sends the event straight to the widget, so its handler has finished when this returns. A move
// has no causing button, hence NoButton; what is held down during a drag goes in `buttons`.
void move(QWidget* w, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// ---------------------------------------------------------------------------------------------
// The tone-curve record.

// Record offsets written out here from the record's layout, not taken from the codec.
constexpr std::size_t count_at(int curve) { return 4 + std::size_t(curve); }
// Four bytes per curve, in the order left end, right end, then the interior points. Curve 2 has
// its x values at 20..23.
constexpr std::size_t xs_at(int curve) { return 12 + 4 * std::size_t(curve); }
// One byte for each input value. Curve 2 starts at 32 + 512 = 544, and curve 4, the last, ends
// just before 32 + 5 * 256 = 1312.
constexpr std::size_t table_at(int curve) { return 32 + 256 * std::size_t(curve); }

// Writes one grey curve per case into an otherwise fresh record and reads it back. Only the x
// values are stored as points; each y is looked up in the curve's table at that x.
TEST(GammaRecord, ReadsStoredCurvesAndResetsInvalidOnes) {
    // The xs are listed in stored order, ends first, and the interior ones need not be sorted: the
    // cubic case keeps 100 before 50. The count is separate from the list so that it can disagree
    // with what the four slots hold.
    struct read_case {
        const char* what;
        std::vector<int> xs;
        int count;
        curve_source source;
        key_points points;
    };
    // What a curve reads as when none is stored or the stored one is invalid: the identity line
    // from corner to corner.
    const key_points reset{{0, 0}, {255, 255}};
    // The grey table of every case holds 255 - i, so a stored point's y is 255 - x.
    const read_case cases[] = {
        {"no curve", {}, 0, curve_source::none, reset},
        {"line", {10, 200}, 2, curve_source::stored, {{10, 245}, {200, 55}}},
        {"cubic",
         {0, 255, 100, 50},
         4,
         curve_source::stored,
         {{0, 255}, {255, 0}, {100, 155}, {50, 205}}},
        {"one point", {10}, 1, curve_source::invalid, reset},
        {"five points", {0, 255, 10, 20}, 5, curve_source::invalid, reset},
        {"same x twice", {10, 200, 10}, 3, curve_source::invalid, reset},
        {"two interior at one x", {0, 255, 90, 90}, 4, curve_source::invalid, reset},
        {"interior beyond an end", {10, 200, 250}, 3, curve_source::invalid, reset},
        {"ends reversed", {200, 10}, 2, curve_source::invalid, reset},
    };
    for (const read_case& c : cases) {
        custom_gamma_record record = identity_gamma_record();
        // A falling table makes a y taken from it differ from the identity's: x = 10 must read as
        // 245, not 10.
        for (int i = 0; i < 256; ++i) record[table_at(0) + std::size_t(i)] = 255 - i;
        record[count_at(0)] = static_cast<unsigned char>(c.count);
        // Bounded by the list and not by the count, so the five-point case fills the four slots
        // and stops short of the next curve's bytes.
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            record[xs_at(0) + i] = static_cast<unsigned char>(c.xs[i]);
        const gamma_curves curves = read_gamma_record(record);
        EXPECT_EQ(curves.source[0], c.source) << c.what;
        EXPECT_EQ(curves.points[0], c.points) << c.what;
        // The other four curves have a count of 0 in the fresh record, so a bad grey curve must
        // not disturb them.
        for (int other = 1; other < gamma_curve_count; ++other)
            EXPECT_EQ(curves.points[std::size_t(other)], reset) << c.what;
    }
}

// Writes one curve and the selection, then checks the bytes next to them, because the record also
// carries values that these functions do not own.
TEST(GammaRecord, SelectionAndWritingKeepWhatIsNotTheirs) {
    custom_gamma_record record = identity_gamma_record();
    // A marker in the byte before the selection; writing the selection must leave it as it is.
    record[0] = 0x5A;
    // The high four bits hold the channel and the low four the preset, so 0x43 splits into 4 and
    // 3.
    record[1] = 0x43;  // channel 4, preset 3
    const gamma_curves read = read_gamma_record(record);
    EXPECT_EQ(read.preset, 3);
    EXPECT_EQ(read.channel, 4);

    unsigned char table[256];
    // The points written next lie on this table: 5 / 2 = 2, 250 / 2 = 125 and 90 / 2 = 45. They
    // have to, because reading back takes each y from the table and not from the points passed in.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i / 2);
    write_gamma_curve(record, gamma_curve::red, {{5, 2}, {250, 125}, {90, 45}}, table);
    // Preset first, then channel. Preset 2 with channel 0 packs to 0x02, which also shows that the
    // old channel 4 in the high bits is cleared.
    write_gamma_selection(record, 2, 0);
    EXPECT_EQ(record[0], 0x5A);
    EXPECT_EQ(record[1], 0x02);
    EXPECT_EQ(record[2], 0);
    EXPECT_EQ(record[count_at(2)], 3);
    EXPECT_EQ(record[xs_at(2)], 5);
    EXPECT_EQ(record[xs_at(2) + 1], 250);
    EXPECT_EQ(record[xs_at(2) + 2], 90);
    EXPECT_EQ(std::memcmp(record.data() + table_at(2), table, 256), 0);
    const custom_gamma_record identity = identity_gamma_record();
    // Each curve but red, which is 2: the count stays 0 and all 256 table bytes stay the identity.
    for (int curve : {0, 1, 3, 4}) {
        EXPECT_EQ(record[count_at(curve)], 0) << curve;
        EXPECT_EQ(
            std::memcmp(record.data() + table_at(curve), identity.data() + table_at(curve), 256), 0)
            << curve;
    }
    const gamma_curves back = read_gamma_record(record);
    EXPECT_EQ(back.points[2], (key_points{{5, 2}, {250, 125}, {90, 45}}));

    gamma_curves out;
    // One byte less than the 1312 that the five tables need. The read is refused and the output
    // holds the identity line, so a caller that ignores the result still has a usable curve.
    EXPECT_FALSE(read_gamma_record(record.data(), 1311, out));
    EXPECT_EQ(out.points[2], reset_key_points());
    EXPECT_TRUE(read_gamma_record(record.data(), record.size(), out));
    EXPECT_EQ(out.points[2], back.points[2]);
}

// ---------------------------------------------------------------------------------------------
// The tone-curve fit.

// The exact polynomial through the points at k (Lagrange form, integers), truncated toward
// zero; `whole` tells whether the exact value is an integer.
int exact_fit(const KeyPoints& p, int k, bool& whole) {
    // Adds the Lagrange terms as one fraction without reducing it. With four points in 0..255 the
    // denominator stays below 2^96 and the numerator below 2^106, which is beyond 64 bits but fits
    // in 128. The points must have different x values, or a factor of d becomes 0.
    __int128 num = 0, den = 1;
    for (int i = 0; i < p.size(); ++i) {
        __int128 n = p[i].y(), d = 1;
        for (int j = 0; j < p.size(); ++j) {
            if (j == i) continue;
            n *= k - p[j].x();
            d *= p[i].x() - p[j].x();
        }
        // num/den + n/d over the common denominator. For the line (20, 40), (200, 220) at k = 50
        // the terms are -6000/-180 and 6600/180; they add up to -2268000/-32400, which is exactly
        // 70.
        num = num * d + n * den;
        den *= d;
    }
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Tested before the division drops the remainder, since the caller allows for rounding only
    // where the exact value is whole.
    whole = num % den == 0;
    return int(num / den);
}

// Checks a table against the exact fit: clamped to 0..255, flat outside the ends; where the
// exact value is a whole number, rounding may leave the table one lower.
void expect_fit(const std::array<int, 256>& table, const KeyPoints& p, const char* what) {
    int mismatches = 0;
    for (int k = 0; k < 256; ++k) {
        bool whole = false;
        int v = exact_fit(p, k, whole);
        // Left of the first end the table repeats that end's y. This is a copied value and not a
        // computed one, so `whole` is cleared and one lower is not accepted.
        if (k < p[0].x()) v = p[0].y(), whole = false;
        if (k > p[1].x()) v = p[1].y(), whole = false;
        const int expected = std::clamp(v, 0, 255);
        // A solver working in doubles can give 69.9999 for an exact 70, which truncates to 69.
        // Clamping after the subtraction keeps an exact 0 from allowing -1.
        const int lower = std::clamp(v - 1, 0, 255);
        const int got = table[std::size_t(k)];
        // The counter comes last in the condition, so it moves only on a real mismatch. At most
        // five entries are reported for a curve, not up to 256 lines for one wrong fit.
        if (got != expected && !(whole && got == lower) && mismatches++ < 5)
            ADD_FAILURE() << what << ": table[" << k << "] = " << got << ", want " << expected;
    }
}

// The table of a channel that nobody has edited, compared exactly and without the rounding that
// expect_fit allows.
std::array<int, 256> identity_table() {
    std::array<int, 256> t;
    for (int i = 0; i < 256; ++i) t[std::size_t(i)] = i;
    return t;
}

// Each row carries its right-hand side as an extra last column, and the rows go in as an array of
// pointers.
TEST(ToneCurve, SolverRefusesASingularSystem) {
    double a[2][3] = {{2, 1, 5}, {4, 2, 10}};  // the second row is twice the first
    double* rows[2] = {a[0], a[1]};
    // Marker values: a refused system must leave the output as it was.
    double out[2] = {7, 7};
    EXPECT_FALSE(solveLinearSystem(rows, 2, out));
    EXPECT_EQ(out[0], 7);
    // The solution is (5, 3, -2): 5 + 3 - 2 = 6, 2 * 3 - 5 * 2 = -4 and 2 * 5 + 5 * 3 + 2 = 27.
    double b[3][4] = {{1, 1, 1, 6}, {0, 2, 5, -4}, {2, 5, -1, 27}};
    double* rows_b[3] = {b[0], b[1], b[2]};
    double x[3] = {};
    ASSERT_TRUE(solveLinearSystem(rows_b, 3, x));
    EXPECT_NEAR(x[0], 5, 1e-12);
    EXPECT_NEAR(x[1], 3, 1e-12);
    EXPECT_NEAR(x[2], -2, 1e-12);
}

// Two points give a line, three a parabola and four a cubic. The first case, for example, is k +
// 20 between its ends, 40 for each k below 20 and 220 for each k above 200.
TEST(ToneCurve, FitsLinesParabolasAndCubicsClampedAndFlatOutsideTheEnds) {
    const KeyPoints cases[] = {
        {{20, 40}, {200, 220}},
        {{0, 0}, {255, 255}, {130, 101}},
        {{10, 250}, {240, 5}, {128, 200}},
        {{0, 0}, {255, 255}, {60, 230}, {190, 20}},  // swings past 0 and 255
        {{30, 10}, {220, 240}, {100, 200}, {160, 60}},
    };
    for (const KeyPoints& p : cases) {
        // A new canvas for each case, so the check that the composite table is still the identity
        // shows that setting red touches red alone.
        Widget canvas;
        canvas.setChannelPoints(2, p);
        EXPECT_EQ(canvas.getRedKeyPoints(), p);
        expect_fit(canvas.getRedTable(), p, "red");
        EXPECT_EQ(canvas.getRGBTable(), identity_table());
    }
    // Same x twice: the fit has no answer, nothing changes.
    Widget canvas;
    // Two points at x = 100 with different y values make the system singular. computeCurve reports
    // it, and the table of this fresh canvas is still the identity.
    EXPECT_FALSE(canvas.computeCurve({{0, 0}, {255, 255}, {100, 30}, {100, 200}}, 2));
    EXPECT_EQ(canvas.getRedTable(), identity_table());
}

// One fault per row: a single point, more than four, two interior points at one x, ends in reverse
// order, an interior point at the right end's x, a y below 0 and an x above 255.
TEST(ToneCurve, RefusesPointListsThatAreNotValid) {
    const KeyPoints good{{0, 0}, {255, 255}, {120, 80}};
    const KeyPoints bad[] = {
        {{10, 10}},
        {{0, 0}, {255, 255}, {20, 20}, {40, 40}, {60, 60}},
        {{0, 0}, {255, 255}, {100, 20}, {100, 200}},
        {{200, 0}, {10, 255}},
        {{0, 0}, {255, 255}, {255, 10}},
        {{0, -4}, {255, 255}},
        {{0, 0}, {300, 255}},
    };
    for (const KeyPoints& p : bad) {
        Widget canvas;
        // A valid curve goes in first. On an untouched canvas, a refusal that wrongly reset the
        // points to the identity would look the same as one that kept them.
        canvas.setChannelPoints(0, good);
        canvas.setChannelPoints(0, p);
        EXPECT_EQ(canvas.getRGBKeyPoints(), good) << p.size() << " points";
        EXPECT_EQ(canvas.activePoints(), good);
    }
}

// Shared by the tone-curve tests. Positions are given in curve values, 0..255 with y upwards as in
// the key points, and turned into pixels by the canvas at the moment of each event.
struct tool_fixture : ::testing::Test {
    // May be called again within a test. That destroys the earlier tool together with its child
    // widgets, so any pointer taken from it has to be fetched anew.
    void open(bool gray) {
        tool = std::make_unique<setPicClrTool>(gray);
        tool->resize(700, 800);
        tool->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
        canvas = tool->canvas();
        // Mouse positions are whole pixels. With fewer pixels than the 256 values, neighbouring
        // values would share a pixel and the exact positions checked below could not be reached.
        ASSERT_GE(canvas->plotRect().width(), 258);
        ASSERT_GE(canvas->plotRect().height(), 258);
    }
    void press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(canvas, button, Qt::NoModifier, canvas->toCanvas(x, y));
    }
    // Reports the left button as held, which is what sets a drag apart from hovering.
    void drag_to(int x, int y) { move(canvas, canvas->toCanvas(x, y), Qt::LeftButton); }
    void release(int x, int y) {
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, canvas->toCanvas(x, y));
    }
    // Looked up on each call, so it belongs to the tool that the last open() made.
    QComboBox* presets() { return child<QComboBox>(*tool, "comboBox"); }
    QComboBox* channels() { return child<QComboBox>(*tool, "colorSetCmb"); }
    QLineEdit* input() { return child<QLineEdit>(*tool, "inputEdt"); }
    std::unique_ptr<setPicClrTool> tool;
    Widget* canvas = nullptr;
};

using ToneCurveTool = tool_fixture;

// Steps through the presets on one tool, so each must also undo the one before: after preset 1 the
// composite curve has to be the identity again for preset 2. Preset 0 comes last because a combo
// box signals only a real change of index.
TEST_F(ToneCurveTool, PresetsGiveTheirCurves) {
    open(false);
    struct preset_case {
        int preset;
        std::vector<std::pair<int, KeyPoints>> curves;  // channel, points; the rest identity
    };
    const preset_case cases[] = {
        {1, {{0, {{0, 255}, {255, 0}}}}},
        {2,
         {{2, {{33, 255}, {185, 0}, {119, 127}}},
          {4, {{28, 255}, {132, 0}, {77, 127}}},
          {3, {{25, 255}, {108, 0}, {60, 127}}}}},
        {3, {{0, {{0, 0}, {255, 255}, {130, 101}}}}},
        {4, {{0, {{0, 0}, {255, 255}, {103, 125}}}}},
        {0, {}},
    };
    for (const preset_case& c : cases) {
        presets()->setCurrentIndex(c.preset);
        for (int ch = 0; ch < Widget::channel_count; ++ch) {
            // The identity unless the case lists this channel, so a preset that changes one
            // channel too many fails as well.
            KeyPoints want{{0, 0}, {255, 255}};
            for (const auto& curve : c.curves)
                if (curve.first == ch) want = curve.second;
            EXPECT_EQ(canvas->channelPoints(ch), want) << "preset " << c.preset << " ch " << ch;
            // An identity line is compared exactly, since expect_fit would let each whole value be
            // one too low. The check on the first point keeps the falling line of preset 1, which
            // also has two points, out of this branch.
            if (want.size() == 2 && want[0] == QPoint(0, 0))
                EXPECT_EQ(canvas->channelTable(ch), identity_table());
            else
                expect_fit(canvas->channelTable(ch), want, "preset");
        }
    }
    // Negative is exactly 255 - i.
    presets()->setCurrentIndex(1);
    // Stricter than expect_fit above, which would accept 254 - i here because each value is whole.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(canvas->getRGBTable()[std::size_t(i)], 255 - i) << i;
}

// Each case presses at one place, drags in a single move to a target that mostly lies beyond what
// is allowed, and releases. Only x is limited by the other points; y follows the mouse. The left
// end dragged to (150, 20) stops at x = 99, one short of the interior point at 100.
TEST_F(ToneCurveTool, PressSelectsAPointAndDragsItWithinItsNeighbours) {
    open(false);
    // `selected` is the index in the point list: 0 and 1 are the left and right ends, 2 and 3 the
    // interior points in the order they were added.
    struct drag_case {
        KeyPoints points;
        QPoint press;
        QPoint target;
        int selected;
        QPoint after;
    };
    const KeyPoints one{{0, 0}, {255, 255}, {100, 100}};
    const KeyPoints two{{0, 0}, {255, 255}, {100, 100}, {160, 160}};
    const drag_case cases[] = {
        {one, {0, 0}, {150, 20}, 0, {99, 20}},        // left end stays left of the others
        {one, {255, 255}, {50, 240}, 1, {101, 240}},  // right end right of the interior
        {one, {100, 100}, {255, 50}, 2, {254, 50}},   // interior short of the ends
        {one, {100, 100}, {0, 50}, 2, {1, 50}},
        {two, {100, 100}, {200, 120}, 2, {159, 120}},  // two interior keep their order
        {two, {160, 160}, {50, 10}, 3, {101, 10}},
        {two, {255, 255}, {0, 255}, 1, {161, 255}},
        {one, {103, 97}, {103, 97}, 2, {103, 97}},  // a near press moves the point there
    };
    for (const drag_case& c : cases) {
        // Leaves preset 0 first, so that the drag's switch back to it is visible. The case's
        // points must be set after this, because choosing a preset replaces the curves.
        presets()->setCurrentIndex(3);
        canvas->setChannelPoints(0, c.points);
        press(c.press.x(), c.press.y());
        EXPECT_EQ(canvas->selectedIndex(), c.selected);
        EXPECT_TRUE(input()->isEnabled());
        drag_to(c.target.x(), c.target.y());
        release(c.target.x(), c.target.y());
        const KeyPoints after = canvas->getRGBKeyPoints();
        // Fatal, because the next line indexes the list with `selected`.
        ASSERT_GT(after.size(), c.selected);
        EXPECT_EQ(after[c.selected], c.after) << c.press.x() << "," << c.press.y();
        EXPECT_EQ(canvas->selectedIndex(), c.selected) << "the release keeps the selection";
        // The table must match the moved points and not the ones before the drag.
        expect_fit(canvas->getRGBTable(), after, "dragged");
        // A drag shows Customize without resetting the curves (checked above).
        EXPECT_EQ(presets()->currentIndex(), 0);
    }
}

// A press on the curve adds a point unless its x is taken or there are four points already. In
// both of those cases the press ends the selection and the coordinate field is disabled.
TEST_F(ToneCurveTool, PressesAddPointsUpToFourNeverAtAnXTaken) {
    open(false);
    // Steep around (50, 200): a press at (50, 212) is on the curve but no key point is near.
    canvas->setChannelPoints(0, {{0, 0}, {255, 255}, {50, 200}});
    // Compared after the press: a refused point must not cause a different fit either.
    const auto table_before = canvas->getRGBTable();
    press(50, 212);
    release(50, 212);
    EXPECT_EQ(canvas->getRGBKeyPoints().size(), 3);
    EXPECT_EQ(canvas->selectedIndex(), -1);
    EXPECT_FALSE(input()->isEnabled());
    EXPECT_EQ(canvas->getRGBTable(), table_before);

    canvas->setChannelPoints(0, {{0, 0}, {255, 255}});
    // (x, x) lies on the identity line, and a point added there leaves the curve as it was, so the
    // second press at (190, 190) still meets it. A new point goes to the end of the list and is
    // selected: index 2, then 3.
    for (int x : {60, 190}) {
        press(x, x);
        release(x, x);
        EXPECT_EQ(canvas->selectedIndex(), canvas->getRGBKeyPoints().size() - 1);
    }
    EXPECT_EQ(canvas->getRGBKeyPoints(), (KeyPoints{{0, 0}, {255, 255}, {60, 60}, {190, 190}}));
    press(120, 120);  // on the curve, but four points are the most
    EXPECT_EQ(canvas->getRGBKeyPoints().size(), 4);
    EXPECT_EQ(canvas->selectedIndex(), -1);
    press(230, 10);  // far from the curve: nothing, the selection ends
    EXPECT_EQ(canvas->selectedIndex(), -1);
    EXPECT_FALSE(input()->isEnabled());
}

// Removing a point shifts the indices after it, so the selection has to follow its point or end
// with it.
TEST_F(ToneCurveTool, RightClickRemovesInteriorPointsOnly) {
    open(false);
    canvas->setChannelPoints(0, {{0, 0}, {255, 255}, {60, 60}, {190, 190}});
    press(190, 190);  // selects index 3
    release(190, 190);
    // A right press on an end point, which must stay because a curve needs both ends.
    press(0, 0, Qt::RightButton);
    EXPECT_EQ(canvas->getRGBKeyPoints().size(), 4);
    press(62, 58, Qt::RightButton);  // removes index 2: the selection moves down
    EXPECT_EQ(canvas->getRGBKeyPoints(), (KeyPoints{{0, 0}, {255, 255}, {190, 190}}));
    EXPECT_EQ(canvas->selectedIndex(), 2);
    press(190, 190, Qt::RightButton);  // removes the selected point
    EXPECT_EQ(canvas->getRGBKeyPoints(), (KeyPoints{{0, 0}, {255, 255}}));
    EXPECT_EQ(canvas->selectedIndex(), -1);
    EXPECT_FALSE(input()->isEnabled());
}

// The cases build on each other: x becomes 140, the two refused values leave it there, and the
// last case changes only y.
TEST_F(ToneCurveTool, TypedCoordinatesMoveTheSelectedPoint) {
    open(false);
    canvas->setChannelPoints(0, {{0, 0}, {255, 255}, {100, 100}});
    press(100, 100);
    release(100, 100);
    QLineEdit* out = child<QLineEdit>(*tool, "outputEdt");
    struct type_case {
        QLineEdit* field;
        const char* text;
        QPoint after;
    };
    const type_case cases[] = {
        {input(), "140", {140, 100}},
        {input(), "255", {140, 100}},  // not strictly inside the ends: not applied
        {input(), "0", {140, 100}},
        {out, "30", {140, 30}},
    };
    for (const type_case& c : cases) {
        // setText emits textChanged but not textEdited, so the fields have to react to the former
        // for this to move the point.
        c.field->setText(c.text);
        EXPECT_EQ(canvas->getRGBKeyPoints()[2], c.after) << c.text;
    }
    // Points set for the channel shown are the ones the mouse edits.
    channels()->setCurrentIndex(2);
    // Set while channel 2 is the one shown. The press that follows finds the interior point at
    // index 2, so the mouse works on the new list and not on the composite's.
    canvas->setChannelPoints(2, {{0, 0}, {255, 255}, {100, 50}});
    press(100, 50);
    EXPECT_EQ(canvas->selectedIndex(), 2);
    EXPECT_EQ(canvas->getRedKeyPoints(), (KeyPoints{{0, 0}, {255, 255}, {100, 50}}));
    channels()->setCurrentIndex(0);

    // A press just outside the plot picks the end point; it never leaves 0..255.
    canvas->setChannelPoints(0, {{0, 4}, {255, 255}});
    press(-3, -2);
    EXPECT_EQ(canvas->selectedIndex(), 0);
    // The y was 4 and is now 0, so the press did move the point, and both -3 and -2 were brought
    // up to 0.
    EXPECT_EQ(canvas->getRGBKeyPoints()[0], QPoint(0, 0));
}

// Channel 1 is grey and preset 2 sets the three colour channels, so grey mode offers that channel
// alone and each preset but that one.
TEST_F(ToneCurveTool, GreyModeOffersTheGreyChannelOnly) {
    open(true);
    auto* channel_model = qobject_cast<QStandardItemModel*>(channels()->model());
    auto* preset_model = qobject_cast<QStandardItemModel*>(presets()->model());
    ASSERT_TRUE(channel_model && preset_model);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(channel_model->item(c)->isEnabled(), c == 1) << c;
    for (int p = 0; p < 5; ++p) EXPECT_EQ(preset_model->item(p)->isEnabled(), p != 2) << p;
    EXPECT_EQ(canvas->currentChannel(), 1);
    // The refused pair leaves preset 0 and channel 1, in that order, as the mode started.
    tool->setPresetAndChannel(2, 0);  // neither is a grey-mode choice
    EXPECT_EQ(tool->getPresetAndChannel(), qMakePair(0, 1));
    tool->setGrayKeyPoints({{5, 10}, {250, 200}});
    EXPECT_EQ(tool->getGrayKeyPoints(), (KeyPoints{{5, 10}, {250, 200}}));
    unsigned char table[256];
    tool->getGrayTable(table, 256);
    // The ends are at x = 5 and x = 250, so the first and last entries lie on the flat parts and
    // equal the ends' y values.
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(table[255], 200);
    // The length has to match exactly: one byte less than 256 is refused with an exception, not
    // filled in part.
    EXPECT_THROW(tool->getGrayTable(table, 255), std::invalid_argument);
    unsigned char tables[1024];
    // The colour getter refuses the length of a single table.
    EXPECT_THROW(tool->getRGBTable(tables, 256), std::invalid_argument);
    tool->setPresetAndChannel(1, 1);  // Negative acts on the grey curve here
    EXPECT_EQ(tool->getGrayKeyPoints(), (KeyPoints{{0, 255}, {255, 0}}));
    tool->getGrayTable(table, 256);
    // Exact, as for the composite curve in colour mode.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 255 - i) << i;

    // Colour mode: the grey entry is the one not offered.
    open(false);
    // Fetched again, because the second open() destroyed the combo box that owned the earlier
    // model.
    channel_model = qobject_cast<QStandardItemModel*>(channels()->model());
    for (int c = 0; c < 5; ++c) EXPECT_EQ(channel_model->item(c)->isEnabled(), c != 1) << c;
    EXPECT_EQ(tool->getPresetAndChannel(), qMakePair(0, 0));
}

// Loads a record into the tool, edits one curve and takes the record back, in both modes. What the
// mode does not edit must come back byte for byte.
TEST_F(ToneCurveTool, LoadsAndTakesBackTheRecord) {
    // Colour: the stored lists load, an invalid one comes back as the identity line, and the
    // record's channel is shown.
    custom_gamma_record record = identity_gamma_record();
    record[0] = 0x11;         // bits 0..7 belong to others
    record[1] = 0x30;         // channel 3 (blue), preset 0
    record[count_at(1)] = 3;  // composite (0, 0), (255, 255), (128, 90)
    record[xs_at(1)] = 0;
    record[xs_at(1) + 1] = 255;
    record[xs_at(1) + 2] = 128;
    // Only this entry differs from the identity table, and it supplies the y of the point at x =
    // 128. The two ends read 0 and 255 from the identity entries.
    record[table_at(1) + 128] = 90;
    record[count_at(2)] = 3;  // red, the same x twice
    record[xs_at(2)] = 0;
    record[xs_at(2) + 1] = 0;
    record[xs_at(2) + 2] = 128;
    // Two points that could be read as a curve, so their survival below shows that colour mode
    // does not rewrite the grey part.
    record[count_at(0)] = 2;  // grey: colour mode leaves it alone
    record[xs_at(0)] = 7;
    record[xs_at(0) + 1] = 9;
    open(false);
    load_gamma_record(*tool, record);
    EXPECT_EQ(tool->getRGBKeyPoints()[0], (KeyPoints{{0, 0}, {255, 255}, {128, 90}}));
    // Entry 1 of this list is red, while the canvas and the record number red as 2: the list
    // starts with the composite and has no grey entry.
    EXPECT_EQ(tool->getRGBKeyPoints()[1], (KeyPoints{{0, 0}, {255, 255}}));
    EXPECT_EQ(tool->getPresetAndChannel(), qMakePair(0, 3));
    EXPECT_EQ(canvas->currentChannel(), 3);

    channels()->setCurrentIndex(2);
    canvas->setChannelPoints(2, {{5, 20}, {250, 235}});
    // Works on a copy, so that the result can be compared with the record as it was loaded.
    custom_gamma_record back = record;
    take_gamma_record(*tool, back);
    EXPECT_EQ(back[0], 0x11);
    // Channel 2 in the high bits and preset 0 in the low ones: the channel shown at the time is
    // what gets stored.
    EXPECT_EQ(back[1], 0x20);
    EXPECT_EQ(back[count_at(1)], 3);
    EXPECT_EQ(back[count_at(2)], 2);
    EXPECT_EQ(back[xs_at(2) + 1], 250);
    // Red is flat at 20 below x = 5 and at 235 above x = 250, so the first and last table bytes
    // show the ends' y values.
    EXPECT_EQ(back[table_at(2)], 20);
    EXPECT_EQ(back[table_at(2) + 255], 235);
    EXPECT_EQ(back[count_at(3)], 2);  // green and blue: the identity line
    EXPECT_EQ(back[count_at(4)], 2);
    EXPECT_EQ(back[table_at(4) + 77], 77);
    // The grey count, its four x values and its table, in three separate ranges, because the parts
    // of one curve do not lie next to each other in the record.
    EXPECT_EQ(std::memcmp(back.data() + count_at(0), record.data() + count_at(0), 1), 0);
    EXPECT_EQ(std::memcmp(back.data() + xs_at(0), record.data() + xs_at(0), 4), 0);
    EXPECT_EQ(std::memcmp(back.data() + table_at(0), record.data() + table_at(0), 256), 0);
    const gamma_curves again = read_gamma_record(back);
    EXPECT_EQ(again.points[2], (key_points{{5, 20}, {250, 235}}));

    // A record with a preset runs it after loading: the preset's curves replace the stored ones.
    record[1] = 0x01;
    open(false);
    load_gamma_record(*tool, record);
    EXPECT_EQ(tool->getRGBKeyPoints()[0], (KeyPoints{{0, 255}, {255, 0}}));

    // Grey: the grey curve, its y from the table; Cancel returns every curve to identity.
    custom_gamma_record grey = identity_gamma_record();
    grey[count_at(0)] = 3;
    grey[xs_at(0)] = 0;
    grey[xs_at(0) + 1] = 255;
    grey[xs_at(0) + 2] = 60;
    // The y of the point at x = 60; without this entry it would read 60 from the identity table.
    grey[table_at(0) + 60] = 140;
    open(true);
    load_gamma_record(*tool, grey);
    EXPECT_EQ(tool->getGrayKeyPoints(), (KeyPoints{{0, 0}, {255, 255}, {60, 140}}));
    // Called directly, in place of a click on the Cancel button.
    tool->on_buttonBox_rejected();
    EXPECT_EQ(tool->getGrayKeyPoints(), (KeyPoints{{0, 0}, {255, 255}}));
    EXPECT_EQ(tool->result(), QDialog::Rejected);
}

// ---------------------------------------------------------------------------------------------
// The scan area.

QString text_of(QWidget& w, const char* name) {
    // The same helper serves labels and edit fields. A name that is neither records a failure and
    // gives an empty string, so the comparison after it fails too.
    if (auto* label = w.findChild<QLabel*>(QLatin1String(name))) return label->text();
    if (auto* edit = w.findChild<QLineEdit*>(QLatin1String(name))) return edit->text();
    ADD_FAILURE() << name;
    return {};
}

// Left, top, width, height, the order in which the cases list their expected texts.
QStringList edits(QWidget& w) {
    return {text_of(w, "startXEdt"), text_of(w, "startYEdt"), text_of(w, "rectWidth"),
            text_of(w, "rectHeight")};
}

// Width and height are compared rather than the right and bottom edges. The tolerance covers the
// conversion between millimetres and widget pixels.
void expect_rect(const QRectF& got, const QRectF& want, double tolerance = 1e-6) {
    EXPECT_NEAR(got.x(), want.x(), tolerance);
    EXPECT_NEAR(got.y(), want.y(), tolerance);
    EXPECT_NEAR(got.width(), want.width(), tolerance);
    EXPECT_NEAR(got.height(), want.height(), tolerance);
}

TEST(ScanArea, SheetAndSizeInEachUnit) {
    // sheet_w and sheet_h are the drawn size in widget pixels, the texts are in the case's unit,
    // and mm is the area handed back, which is in millimetres in each unit.
    struct sheet_case {
        const char* paper;
        int dpi;
        int unit;
        double sheet_w, sheet_h;
        const char* size;
        QStringList edits;
        const char* unit_text;
        QSizeF mm;
    };
    // Inches are rounded to two decimals: 210 / 25.4 = 8.268 shows as 8.27. Pixels are cut to
    // whole numbers: 297 / 25.4 * 300 = 3507.9 shows as 3507, and at 200 dpi 210 mm gives 1653.5,
    // shown as 1653.
    const sheet_case cases[] = {
        {"A4", 300, 0, 300, 424.29, "(210 * 297)", {"0", "0", "210", "297"}, "mm", {210, 297}},
        {"A4",
         300,
         1,
         300,
         424.29,
         "(8.27 * 11.69)",
         {"0", "0", "8.27", "11.69"},
         "in",
         {210, 297}},
        {"A4", 300, 2, 300, 424.29, "(2480 * 3507)", {"0", "0", "2480", "3507"}, "px", {210, 297}},
        {"A4", 200, 2, 300, 424.29, "(1653 * 2338)", {"0", "0", "1653", "2338"}, "px", {210, 297}},
        {"A4横向",
         300,
         0,
         318.18,
         224.98,
         "(297 * 210)",
         {"0", "0", "297", "210"},
         "mm",
         {297, 210}},
        // A paper without a size keeps the sheet it starts with, A4.
        {"匹配原始尺寸",
         200,
         0,
         300,
         424.29,
         "(210 * 297)",
         {"0", "0", "210", "297"},
         "mm",
         {210, 297}},
        {"A4", 300, 7, 300, 424.29, "(210 * 297)", {"0", "0", "210", "297"}, "mm", {210, 297}},
    };
    for (const sheet_case& c : cases) {
        CutPaperTool tool(c.dpi, QString::fromUtf8(c.paper), 300, c.unit);
        const QRectF sheet = tool.paper()->sheetRect();
        EXPECT_NEAR(sheet.width(), c.sheet_w, 0.005) << c.paper;
        // The drawn sheet is half a pixel taller than its proportions give: 300 * 297 / 210 =
        // 424.29, while the rectangle is 424.79 high.
        EXPECT_NEAR(sheet.height() - 0.5, c.sheet_h, 0.005) << c.paper;
        EXPECT_EQ(text_of(tool, "sizeLabel"), c.size) << c.paper << " unit " << c.unit;
        EXPECT_EQ(edits(tool), c.edits) << c.paper << " unit " << c.unit;
        EXPECT_EQ(text_of(tool, "wLabel"), c.unit_text);
        EXPECT_EQ(text_of(tool, "dpiLab"), QString::number(c.dpi));
        EXPECT_EQ(text_of(tool, "paperLab"), QString::fromUtf8(c.paper));
        // A unit above 2 falls back to 0, millimetres.
        EXPECT_EQ(tool.getUnit(), c.unit <= 2 ? c.unit : 0);
        // The selection starts as the whole sheet.
        expect_rect(tool.getCutRect(), QRectF(QPointF(0, 0), c.mm));
    }
    struct tick_case {
        const char* paper;
        int tick;
    };
    // The first element names its type so that the rest of the braced list can be deduced. The
    // smaller the A-series sheet, the wider its ticks are spaced.
    for (const tick_case& t :
         {tick_case{"A3", 2}, {"A4", 4}, {"A5", 6}, {"A6", 8}, {"B5横向", 6}, {"Letter", 4}}) {
        CutPaperTool tool(200, QString::fromUtf8(t.paper), 300, 0);
        EXPECT_EQ(tool.paper()->tickSpacing(), t.tick) << t.paper;
    }
}

// Edits are cumulative on one tool. Emitting textEdited by hand delivers a whole value at once,
// while keyClicks goes through each partial text.
TEST(ScanArea, TypedAndGivenValuesStayOnTheSheet) {
    CutPaperTool tool(300, "A4", 300, 0);
    QLineEdit* x = child<QLineEdit>(tool, "startXEdt");
    QLineEdit* w = child<QLineEdit>(tool, "rectWidth");
    QLineEdit* h = child<QLineEdit>(tool, "rectHeight");
    emit w->textEdited("300");  // wider than the sheet: ignored
    expect_rect(tool.getCutRect(), QRectF(0, 0, 210, 297));
    w->clear();
    // Passes through 2, 20 and 200, each of which fits on the 210 mm sheet and is applied. The
    // clear() before it emits no textEdited, so it does not count as an edit.
    QTest::keyClicks(w, "200");
    expect_rect(tool.getCutRect(), QRectF(0, 0, 200, 297));
    emit x->textEdited("-20");  // no area left of the sheet
    emit h->textEdited("-50");  // nor of negative size
    expect_rect(tool.getCutRect(), QRectF(0, 0, 200, 0));
    emit x->textEdited("1e400");  // no finite number: 0
    emit x->textEdited("nan");
    expect_rect(tool.getCutRect(), QRectF(0, 0, 200, 0));

    struct given_case {
        QRectF given, kept;
    };
    // The area is cut to the sheet edge by edge. A left edge of 250 mm is brought back to 210,
    // which leaves no room for any width, so 30 becomes 0.
    const given_case given[] = {
        {{50, 60, 100, 120}, {50, 60, 100, 120}},
        {{-5, -5, 300, 400}, {0, 0, 210, 297}},
        {{50, 50, -20, -20}, {50, 50, 0, 0}},
        {{250, 10, 30, 30}, {210, 10, 0, 30}},
    };
    for (const given_case& g : given) {
        tool.setCutRect(g.given);
        expect_rect(tool.getCutRect(), g.kept, 1e-9);
    }

    // Pixels: text that is not a whole number reads as 0.
    CutPaperTool px(300, "A4", 300, 2);
    // Starts at 50 mm, so that a left edge of 0 after the edit can only come from the text.
    px.setCutRect(QRectF(50, 50, 100, 100));
    emit child<QLineEdit>(px, "startXEdt")->textEdited("12.5");
    EXPECT_NEAR(px.getCutRect().x(), 0, 1e-9);
}

// Google Test makes a new fixture for each test, so each one starts with its own tool and a
// selection of the full sheet.
struct area_fixture : ::testing::Test {
    void SetUp() override {
        tool.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
        paper = tool.paper();
    }
    // Hovers at `from` (choosing what the drag takes), presses, drags to `to`, releases.
    void drag(QPoint from, QPoint to) {
        // The hover must come before the press, with no button held, because that is when the
        // paper decides which edge or corner a drag moves.
        move(paper, from, Qt::NoButton);
        QTest::mousePress(paper, Qt::LeftButton, Qt::NoModifier, from);
        move(paper, to, Qt::LeftButton);
        QTest::mouseRelease(paper, Qt::LeftButton, Qt::NoModifier, to);
    }
    CutPaperTool tool{300, "A4", 300, 0};
    cutDialog* paper = nullptr;
};

using ScanAreaDrag = area_fixture;

// Edges dragged beyond the sheet stop at its border. A drag that would push an edge onto or past
// the opposite one is dropped, and the selection stays as it was.
TEST_F(ScanAreaDrag, EdgesAndMovesStayOnTheSheet) {
    const double W = paper->sheetRect().width();
    const double B = paper->sheetRect().height();
    // Positions are fractions of the selection's size: {1, 0.5} is the middle of the right edge,
    // {-0.5, 0.5} lies half a width to the left of the selection.
    struct drag_case {
        const char* what;
        QPointF from, to;  // relative to the selection's left and top
        std::function<void(const QRectF& before, const QRectF& after)> check;
    };
    const auto same = [](const QRectF& a, const QRectF& b) { expect_rect(b, a, 1e-9); };
    const drag_case cases[] = {
        {"right edge past the sheet",
         {1, 0.5},
         {3, 0.5},
         [&](const QRectF& a, const QRectF& b) {
             // Compared without tolerance: the edge must land on the border itself, not close to
             // it.
             EXPECT_EQ(b.x() + b.width(), W);
             EXPECT_EQ(b.x(), a.x());
         }},
        {"bottom-left corner past the sheet",
         {0, 1},
         {-3, 3},
         [&](const QRectF&, const QRectF& b) {
             EXPECT_EQ(b.x(), 0);
             EXPECT_EQ(b.y() + b.height(), B);
         }},
        {"right edge to the left edge", {1, 0.5}, {0.02, 0.5}, same},
        {"right edge past the left edge", {1, 0.5}, {-0.5, 0.5}, same},
        {"press far outside", {2, 2}, {1.5, 1.5}, same},
        {"left side line, far above",
         {0, -0.4},
         {-0.3, -0.4},
         [&](const QRectF& a, const QRectF& b) {
             // The side's line is taken even above the selection. Only the left edge moves: the
             // top stays and so does the right edge.
             EXPECT_LT(b.x(), a.x());
             EXPECT_EQ(b.y(), a.y());
             EXPECT_EQ(b.x() + b.width(), a.x() + a.width());
         }},
    };
    for (const drag_case& c : cases) {
        // Each case starts from the same area, given in millimetres; `before` holds the same area
        // in widget pixels.
        tool.setCutRect(QRectF(40, 60, 80, 100));
        const QRectF before = paper->selection();
        // Both ends of the drag are worked out from `before` and rounded, as mouse positions are
        // whole pixels.
        const auto at = [&](QPointF rel) {
            return QPoint(int(std::lround(before.x() + rel.x() * before.width())),
                          int(std::lround(before.y() + rel.y() * before.height())));
        };
        drag(at(c.from), at(c.to));
        // Names the case in failures raised inside expect_rect, which does not know which case it
        // is checking.
        SCOPED_TRACE(c.what);
        c.check(before, paper->selection());
        EXPECT_GE(tool.getCutRect().x(), 0);
        EXPECT_GE(tool.getCutRect().width(), 0);
    }

    // Moving the whole selection: a step past the left edge is dropped horizontally while the
    // vertical part applies.
    tool.setCutRect(QRectF(3, 60, 80, 100));
    const QRectF before = paper->selection();
    const QPoint inside(int(before.center().x()), int(before.center().y()));
    // At 300 pixels for 210 mm, the left edge at 3 mm is only about 4 pixels from the border, so a
    // step of -20 would leave the sheet.
    drag(inside, inside + QPoint(-20, 15));
    const QRectF after = paper->selection();
    // Not moved to 0: the horizontal part is dropped as a whole and not shortened to what would
    // fit.
    EXPECT_EQ(after.x(), before.x());
    EXPECT_EQ(after.width(), before.width());
    EXPECT_DOUBLE_EQ(after.y(), before.y() + 15);
    // The fields follow the drag, in millimetres with two decimals.
    EXPECT_EQ(text_of(tool, "startYEdt").toDouble(),
              QString::number(tool.getCutRect().y(), 'f', 2).toDouble());
}

TEST_F(ScanAreaDrag, HoverChoosesWhatADragTakes) {
    tool.setCutRect(QRectF(40, 60, 80, 100));
    const QRectF r = paper->selection();
    // dragMode is `none` both inside the selection, where a drag moves it, and far away from it,
    // where nothing happens. Only the cursor tells the two apart, so both are checked.
    struct hover_case {
        QPointF at;
        cutDialog::DragMode mode;
        Qt::CursorShape cursor;
    };
    const double cx = r.center().x(), cy = r.center().y();
    const double right = r.x() + r.width(), bottom = r.y() + r.height();
    // Edges and corners are caught a few pixels to either side: the cases lie 1 to 3 pixels off,
    // and 40 pixels is too far.
    const hover_case cases[] = {
        {{r.x() + 2, r.y() - 2}, cutDialog::DragMode::topLeft, Qt::SizeFDiagCursor},
        {{right - 1, bottom + 3}, cutDialog::DragMode::bottomRight, Qt::SizeFDiagCursor},
        {{right + 2, r.y()}, cutDialog::DragMode::topRight, Qt::SizeBDiagCursor},
        {{r.x() - 3, cy}, cutDialog::DragMode::left, Qt::SizeHorCursor},
        {{cx, bottom + 1}, cutDialog::DragMode::bottom, Qt::SizeVerCursor},
        {{cx, cy}, cutDialog::DragMode::none, Qt::SizeAllCursor},
        {{right + 40, cy}, cutDialog::DragMode::none, Qt::ArrowCursor},
    };
    for (const hover_case& c : cases) {
        move(paper, QPoint(int(std::lround(c.at.x())), int(std::lround(c.at.y()))), Qt::NoButton);
        EXPECT_EQ(paper->dragMode(), c.mode) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(paper->cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
    }
}

// ---------------------------------------------------------------------------------------------
// The fill colour.

// Answers the next colour picker: checks where it starts, then picks `pick` (or cancels when
// it is invalid).
void answer_picker(QColor pick, QColor* started_at) {
    // Must be set up before the click that opens the picker, because that click does not return
    // until the picker has closed. The timer fires inside the picker's own event loop.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, pick, started_at] {
        auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // The picker is not up yet; the next tick looks again.
        if (!picker) return;
        // Stopped before anything else, so it answers one picker only and a later one needs its
        // own call.
        timer->stop();
        timer->deleteLater();
        *started_at = picker->currentColor();
        if (pick.isValid()) {
            picker->setCurrentColor(pick);
            picker->accept();
        } else {
            picker->reject();
        }
    });
    timer->start(20);
}

// The spin boxes, the preview and getColor must agree whichever way the colour was set: by code,
// by the picker, by a typed value or by the restore button.
TEST(FillColour, ShowsRestoresAndPicks) {
    Dialog_fillEdge dialog;
    dialog.show();
    auto* preview = child<QTextBrowser>(dialog, "textBrowser");
    dialog.setColor(0, 128, 255);
    EXPECT_EQ(child<QSpinBox>(dialog, "spinBox_green")->value(), 128);
    EXPECT_EQ(preview->styleSheet(), "background-color: rgb(0, 128, 255);");
    EXPECT_EQ(dialog.getColor(), (QList<int>{0, 128, 255}));

    QColor started;
    // An invalid colour stands for Cancel. `started` is written during the click below, so it has
    // to outlive that click.
    answer_picker(QColor(), &started);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_editColor"), Qt::LeftButton);
    // The picker opens at white and not at the dialog's current colour; the second round confirms
    // this with the same result.
    EXPECT_EQ(started, QColor(Qt::white));
    EXPECT_EQ(dialog.getColor(), (QList<int>{0, 128, 255}));

    answer_picker(QColor(10, 20, 30), &started);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_editColor"), Qt::LeftButton);
    EXPECT_EQ(started, QColor(Qt::white));
    EXPECT_EQ(dialog.getColor(), (QList<int>{10, 20, 30}));
    EXPECT_EQ(preview->styleSheet(), "background-color: rgb(10, 20, 30);");

    // The spin box limits the value itself, so 300 becomes 255.
    child<QSpinBox>(dialog, "spinBox_red")->setValue(300);  // kept within 0..255
    EXPECT_EQ(dialog.getColor().front(), 255);

    // Restore returns to white, which OK then hands back.
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_restore"), Qt::LeftButton);
    EXPECT_EQ(preview->styleSheet(), "background-color: rgb(255, 255, 255);");
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_ok"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getColor(), (QList<int>{255, 255, 255}));

    // A dialog of its own, since the first has already been accepted.
    Dialog_fillEdge cancelled;
    cancelled.show();
    QTest::mouseClick(child<QPushButton>(cancelled, "pushButton_cancel"), Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

// ---------------------------------------------------------------------------------------------
// The translations compiled into the library carry the tools' texts in their own contexts.

TEST(ToolTexts, TranslatedByCodePageFile) {
    struct text_case {
        const char* file;
        const char* tone_title;
        const char* axis;
        const char* area_title;
        const char* fill_title;
    };
    const text_case cases[] = {
        {":translation/TwainUI_zh_EN.qm", "Custom tone curve", "Coordinate axis",
         "Custom scan area", "Background fill color"},
        {":translation/TwainUI_zh_TW.qm", "自訂色調曲線", "座標軸", "自訂掃描區域", "背景填充顏色"},
        {":translation/TwainUI_zh_CN.qm", "自定义色调曲线", "坐标轴", "自定义扫描区域",
         "背景填充颜色"},
    };
    // The translator is installed before the dialogs are built, so their texts are looked up in it
    // as they are created. It is removed at the end of the pass, so that the next language is not
    // mixed with this one.
    for (const text_case& c : cases) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(c.file))) << c.file;
        QCoreApplication::installTranslator(&translator);
        setPicClrTool tone(false);
        EXPECT_EQ(tone.windowTitle(), QString::fromUtf8(c.tone_title)) << c.file;
        EXPECT_EQ(tone.canvas()->windowTitle(), QString::fromUtf8(c.axis)) << c.file;
        EXPECT_EQ(CutPaperTool(200, "A4", 300, 0).windowTitle(), QString::fromUtf8(c.area_title));
        EXPECT_EQ(Dialog_fillEdge().windowTitle(), QString::fromUtf8(c.fill_title)) << c.file;
        QCoreApplication::removeTranslator(&translator);
    }
}

// Every tool in every shipped language has room for its texts.
TEST(ToolLayouts, EveryTextHasItsRoomInEveryLanguage) {
    qarn::testing::useDesktopFont();
    for (const char* file : {":translation/TwainUI_zh_CN.qm", ":translation/TwainUI_zh_TW.qm",
                             ":translation/TwainUI_zh_VN.qm", ":translation/TwainUI_zh_EN.qm"}) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(file))) << file;
        QCoreApplication::installTranslator(&translator);
        // Both modes of the tone-curve tool are measured.
        setPicClrTool colour(false);
        setPicClrTool grey(true);
        CutPaperTool area(200, "A4", 300, 0);
        Dialog_fillEdge fill;
        // The list type is written out because the four pointers have different types and no
        // common one would be deduced.
        for (QWidget* tool : std::initializer_list<QWidget*>{&colour, &grey, &area, &fill}) {
            // Shown before measuring, as a widget's layout is brought up to date when it becomes
            // visible.
            tool->show();
            for (const std::string& fault :
                 qarn::testing::layoutFaults(tool, qarn::testing::Elided::Cut))
                ADD_FAILURE() << tool->objectName().toStdString() << " (" << file << "): " << fault;
            tool->hide();
        }
        QCoreApplication::removeTranslator(&translator);
    }
    // Puts the default application font back, so that the desktop font does not carry over into
    // tests that run later in the same process.
    QApplication::setFont(QFont());
}

// ---------------------------------------------------------------------------------------------
// Pictures.

void save(QWidget* w, const char* name) {
    // Without the variable nothing is written, but the test still opens and draws up the tools.
    const QByteArray folder = qgetenv("QARN_SCREENSHOT_DIR");
    if (folder.isEmpty() || !w) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    // grab() renders the widget itself, so other windows in front of it do not show in the
    // picture.
    w->grab().save(QString::fromLocal8Bit(folder) + '/' + name + ".png");
}

TEST(Screenshots, Tools) {
    setPicClrTool colour(false);
    colour.resize(420, 520);
    colour.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&colour));
    colour.setPresetAndChannel(2, 0);
    // Runs the event loop for a while so that pending repaints are done before the picture is
    // taken.
    QTest::qWait(200);
    save(&colour, "tone_curve_colour_negative");
    colour.setPresetAndChannel(3, 0);
    Widget* canvas = colour.canvas();
    // (130, 101) is the interior point of preset 3. There is no release, and the picture shows the
    // point as selected.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, canvas->toCanvas(130, 101));
    QTest::qWait(200);
    save(&colour, "tone_curve_darker_selected");

    setPicClrTool grey(true);
    grey.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grey));
    grey.setGrayKeyPoints({{10, 0}, {245, 255}, {90, 40}, {170, 220}});
    QTest::qWait(200);
    save(&grey, "tone_curve_grey");

    CutPaperTool area(200, "A4", 300, 0);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.setCutRect(QRectF(30, 40, 120, 180));
    QTest::qWait(200);
    save(&area, "scan_area_a4");

    Dialog_fillEdge fill;
    fill.setColor(40, 120, 200);
    fill.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fill));
    QTest::qWait(200);
    save(&fill, "fill_colour");
}

}  // namespace

// Has its own main because widgets need a QApplication before the first one is built and until the
// last one is gone. Each of the two initialisers takes its own options out of the arguments, and
// the result becomes the exit code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
