/*
 * Turns a widget size and a scrolled rectangle into rectangles for the bars' parts and uses the
 * same ones for painting and hit testing, so what is drawn and what is clicked agree. The geometry
 * is not cached: it is computed per call from the size, the content and the two shown flags, which
 * have to be set beforehand. Slider rectangles, minimum tests and drag shifts rest on one
 * calculation, sliderSpan. The hovered and pressed parts select a state, and the state selects a
 * picture or a fallback colour.
 */
#include "pagelist/overlay_scroll_bars.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int t = OverlayScrollBars::kThickness;
constexpr int kMin = OverlayScrollBars::kMinSliderLength;

// Nearest integer, halves away from zero.
int nearest(double v) { return static_cast<int>(std::round(v)); }

QImage load(const char* name) {
    return QImage(QStringLiteral(":images/image_rsc/scroll/") + QLatin1String(name));
}

bool onHorizontalBar(ScrollPart p) {
    return p == ScrollPart::HorizontalTrack || p == ScrollPart::HorizontalSlider ||
           p == ScrollPart::LeftArrow || p == ScrollPart::RightArrow;
}

bool onVerticalBar(ScrollPart p) {
    return p == ScrollPart::VerticalTrack || p == ScrollPart::VerticalSlider ||
           p == ScrollPart::TopArrow || p == ScrollPart::BottomArrow;
}

// Lets stateOf light up a whole bar when one of its parts is hovered or pressed. None is ruled out
// first because two None values would otherwise match in the last line; Corner belongs to neither
// bar and matches itself.
bool sameBar(ScrollPart a, ScrollPart b) {
    if (a == ScrollPart::None || b == ScrollPart::None) return false;
    if (onHorizontalBar(a)) return onHorizontalBar(b);
    if (onVerticalBar(a)) return onVerticalBar(b);
    return a == b;
}

// Slider start and length along a bar of track length L, visible length V and extent E, with the
// content's leading edge at lead (0 or negative when scrolled).
void sliderSpan(int L, int V, double E, double lead, int& start, int& length, bool& atMinimum) {
    atMinimum = false;
    // Without content the slider fills the track, and the divisions by E below are not reached
    // with zero.
    if (E <= 0) {
        start = 0;
        length = L;
        return;
    }
    // Both ends are rounded and the length is their difference, so at full scroll the slider ends
    // exactly on the track's end. With L 268, V 300, E 600 and lead -150 the start is 67, the end
    // 201 and the length 134.
    start = nearest(-lead * L / E);
    const int end = nearest((V - lead) * L / E);
    length = end - start;
    if (length < kMin) {
        atMinimum = true;
        length = kMin;
        // A lengthened slider has less room to travel, so its start maps the scrolled share of E -
        // V onto L - kMin: L 268, V 300, E 6000 and lead -2850 give 248 * 2850 / 5700 = 124.
        // Content no longer than the view stays at 0.
        start = E - V > 0 ? nearest((L - kMin) * (-lead) / (E - V)) : 0;
    }
}

// The three entries follow the State order Normal, Hot, Push, since paintElement indexes them with
// the state.
const QRgb kTrackColours[3] = {qRgb(220, 220, 220), qRgb(220, 220, 220), qRgb(220, 220, 220)};
const QRgb kCornerColours[3] = {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)};
const QRgb kArrowColours[3] = {qRgb(220, 220, 220), qRgb(180, 180, 180), qRgb(140, 140, 140)};
const QRgb kSliderColours[3] = {qRgb(180, 180, 180), qRgb(140, 140, 140), qRgb(100, 100, 100)};
// The stretchable middle of the slider pictures: columns 4 to 199 here, rows 4 to 199 for the
// vertical one. What lies outside keeps its size, so the slider's ends are not distorted as its
// length changes.
const QRect kHSliderStretch(4, 0, 196, 16);
const QRect kVSliderStretch(0, 4, 16, 196);

}  // namespace

void drawImageNinePatch(QPainter& painter, const QRect& target, const QImage& image,
                        const QRect& stretch) {
    if (image.isNull() || target.isEmpty()) return;
    const int W = image.width(), H = image.height();
    // Below the combined fixed margins the middle cells would get a negative size, so the whole
    // picture is scaled instead.
    if (target.width() < W - stretch.width() || target.height() < H - stretch.height()) {
        painter.drawImage(target, image);
        return;
    }
    // Column and row boundaries of the source and of the target.
    const int sx[4] = {0, stretch.x(), stretch.x() + stretch.width(), W};
    const int sy[4] = {0, stretch.y(), stretch.y() + stretch.height(), H};
    const int right = W - sx[2], bottom = H - sy[2];
    // The outer columns keep their source width and the middle takes the rest: a picture 204 wide
    // with stretch x 4 and width 196, drawn 100 wide at x 0, gets the boundaries 0, 4, 96 and 100.
    const int tx[4] = {target.x(), target.x() + sx[1], target.x() + target.width() - right,
                       target.x() + target.width()};
    const int ty[4] = {target.y(), target.y() + sy[1], target.y() + target.height() - bottom,
                       target.y() + target.height()};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QRect src(sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]);
            const QRect dst(tx[c], ty[r], tx[c + 1] - tx[c], ty[r + 1] - ty[r]);
            if (src.isEmpty() || dst.isEmpty()) continue;
            painter.drawImage(dst, image, src);
        }
    }
}

OverlayScrollBars::OverlayScrollBars() {
    // Tracks and corner use one picture for the three states, so hovering does not change them.
    hTrack_.normal = hTrack_.hot = hTrack_.push = load("hScrollImage.png");
    vTrack_.normal = vTrack_.hot = vTrack_.push = load("vScrollImage.png");
    corner_.normal = corner_.hot = corner_.push = load("nullScrollImage.png");
    left_ = {load("left_Normal.png"), load("left_Hot.png"), load("left_Push.png")};
    right_ = {load("right_Normal.png"), load("right_Hot.png"), load("right_Push.png")};
    top_ = {load("top_Normal.png"), load("top_Hot.png"), load("top_Push.png")};
    bottom_ = {load("bottom_Normal.png"), load("bottom_Hot.png"), load("bottom_Push.png")};
    hSlider_ = {load("hScrollSlider_Normal.png"), load("hScrollSlider_Hot.png"),
                load("hScrollSlider_Push.png")};
    vSlider_ = {load("vScrollSlider_Normal.png"), load("vScrollSlider_Hot.png"),
                load("vScrollSlider_Push.png")};
}

void OverlayScrollBars::dropImages() {
    for (Pictures* p :
         {&hTrack_, &vTrack_, &corner_, &left_, &right_, &top_, &bottom_, &hSlider_, &vSlider_})
        *p = Pictures();
}

// The track covers the full bar, arrows included, and stops short of the corner square when both
// bars show.
QRect OverlayScrollBars::horizontalTrackRect(const QSize& s) const {
    return QRect(0, s.height() - t, verticalShown ? s.width() - t : s.width(), t);
}
QRect OverlayScrollBars::leftArrowRect(const QSize& s) const {
    return QRect(0, s.height() - t, t, t);
}
QRect OverlayScrollBars::rightArrowRect(const QSize& s) const {
    return QRect(verticalShown ? s.width() - 2 * t : s.width() - t, s.height() - t, t, t);
}
QRect OverlayScrollBars::verticalTrackRect(const QSize& s) const {
    return QRect(s.width() - t, 0, t, horizontalShown ? s.height() - t : s.height());
}
QRect OverlayScrollBars::topArrowRect(const QSize& s) const {
    return QRect(s.width() - t, 0, t, t);
}
QRect OverlayScrollBars::bottomArrowRect(const QSize& s) const {
    return QRect(s.width() - t, horizontalShown ? s.height() - 2 * t : s.height() - t, t, t);
}
QRect OverlayScrollBars::cornerRect(const QSize& s) const {
    if (!horizontalShown || !verticalShown) return QRect();
    return QRect(s.width() - t, s.height() - t, t, t);
}

// Takes off both arrows and, when the other bar shows, the corner: a widget 316 wide has 268 with
// the vertical bar and 284 without. Very small widgets give zero or less, which the drag shifts
// check for.
int OverlayScrollBars::horizontalTrackLength(const QSize& s) const {
    return verticalShown ? s.width() - 3 * t : s.width() - 2 * t;
}
int OverlayScrollBars::verticalTrackLength(const QSize& s) const {
    return horizontalShown ? s.height() - 3 * t : s.height() - 2 * t;
}

QRect OverlayScrollBars::horizontalSliderRect(const QSize& s, const ScrolledRect& c) const {
    int start, length;
    bool atMin;
    sliderSpan(horizontalTrackLength(s), verticalShown ? s.width() - t : s.width(),
               c.right - c.left, c.left, start, length, atMin);
    return QRect(t + start, s.height() - t, length, t);
}

QRect OverlayScrollBars::verticalSliderRect(const QSize& s, const ScrolledRect& c) const {
    int start, length;
    bool atMin;
    sliderSpan(verticalTrackLength(s), horizontalShown ? s.height() - t : s.height(),
               c.bottom - c.top, c.top, start, length, atMin);
    return QRect(s.width() - t, t + start, t, length);
}

bool OverlayScrollBars::horizontalSliderAtMinimum(const QSize& s, const ScrolledRect& c) const {
    int start, length;
    bool atMin;
    sliderSpan(horizontalTrackLength(s), verticalShown ? s.width() - t : s.width(),
               c.right - c.left, c.left, start, length, atMin);
    return atMin;
}

bool OverlayScrollBars::verticalSliderAtMinimum(const QSize& s, const ScrolledRect& c) const {
    int start, length;
    bool atMin;
    sliderSpan(verticalTrackLength(s), horizontalShown ? s.height() - t : s.height(),
               c.bottom - c.top, c.top, start, length, atMin);
    return atMin;
}

// Inverts sliderSpan so that the slider stays under the mouse, which needs the same L and V as
// there. With L 268, V 300 and d 10, content of 600 shifts by 6000 / 268, about 22.4; content of
// 6000 has a minimum slider and shifts by 57000 / 248, about 229.8.
double OverlayScrollBars::horizontalDragShift(const QSize& s, const ScrolledRect& c, int d) const {
    const int L = horizontalTrackLength(s);
    const double E = c.right - c.left;
    const int V = verticalShown ? s.width() - t : s.width();
    if (!horizontalSliderAtMinimum(s, c)) return L > 0 ? E * d / L : 0;
    return L - kMin > 0 ? (E - V) * d / (L - kMin) : 0;
}

double OverlayScrollBars::verticalDragShift(const QSize& s, const ScrolledRect& c, int d) const {
    const int L = verticalTrackLength(s);
    const double E = c.bottom - c.top;
    const int V = horizontalShown ? s.height() - t : s.height();
    if (!verticalSliderAtMinimum(s, c)) return L > 0 ? E * d / L : 0;
    return L - kMin > 0 ? (E - V) * d / (L - kMin) : 0;
}

ScrollPart OverlayScrollBars::hitTest(const QPoint& p, const QSize& s, const ScrolledRect& c,
                                      bool busy, bool mouseInside) const {
    if (busy || !mouseInside) return ScrollPart::None;
    // The parts overlap, so the order decides: the slider lies on the track and the track runs
    // under the arrows. Testing the track earlier would hide the others.
    if (horizontalShown) {
        if (horizontalSliderRect(s, c).contains(p)) return ScrollPart::HorizontalSlider;
        if (leftArrowRect(s).contains(p)) return ScrollPart::LeftArrow;
        if (rightArrowRect(s).contains(p)) return ScrollPart::RightArrow;
        if (horizontalTrackRect(s).contains(p)) return ScrollPart::HorizontalTrack;
    }
    if (verticalShown) {
        if (verticalSliderRect(s, c).contains(p)) return ScrollPart::VerticalSlider;
        if (topArrowRect(s).contains(p)) return ScrollPart::TopArrow;
        if (bottomArrowRect(s).contains(p)) return ScrollPart::BottomArrow;
        if (verticalTrackRect(s).contains(p)) return ScrollPart::VerticalTrack;
    }
    if (horizontalShown && verticalShown && cornerRect(s).contains(p)) return ScrollPart::Corner;
    return ScrollPart::None;
}

OverlayScrollBars::State OverlayScrollBars::stateOf(ScrollPart part) const {
    // Pressing the left arrow gives Push for that arrow and Hot for the track, slider and right
    // arrow of the same bar. Hovering over one part makes its whole bar Hot.
    if (pressed == part) return Push;
    if (sameBar(pressed, part) || sameBar(hovered, part)) return Hot;
    return Normal;
}

void OverlayScrollBars::paintElement(QPainter& painter, const QRect& rect, const Pictures& pics,
                                     State state, const QRgb fallback[3],
                                     const QRect* stretch) const {
    if (rect.isEmpty()) return;
    const QImage& image = pics.of(state);
    if (image.isNull()) {
        painter.fillRect(rect, QColor(fallback[state]));
        return;
    }
    if (stretch)
        drawImageNinePatch(painter, rect, image, *stretch);
    else
        painter.drawImage(rect, image);
}

void OverlayScrollBars::paint(QPainter& painter, const QSize& s, const ScrolledRect& c) const {
    if (horizontalShown) {
        // Painted from the bottom up, the reverse of the order in hitTest: the arrows and then the
        // slider cover the track.
        paintElement(painter, horizontalTrackRect(s), hTrack_, stateOf(ScrollPart::HorizontalTrack),
                     kTrackColours, nullptr);
        paintElement(painter, leftArrowRect(s), left_, stateOf(ScrollPart::LeftArrow),
                     kArrowColours, nullptr);
        paintElement(painter, rightArrowRect(s), right_, stateOf(ScrollPart::RightArrow),
                     kArrowColours, nullptr);
        paintElement(painter, horizontalSliderRect(s, c), hSlider_,
                     stateOf(ScrollPart::HorizontalSlider), kSliderColours, &kHSliderStretch);
    }
    if (verticalShown) {
        paintElement(painter, verticalTrackRect(s), vTrack_, stateOf(ScrollPart::VerticalTrack),
                     kTrackColours, nullptr);
        paintElement(painter, topArrowRect(s), top_, stateOf(ScrollPart::TopArrow), kArrowColours,
                     nullptr);
        paintElement(painter, bottomArrowRect(s), bottom_, stateOf(ScrollPart::BottomArrow),
                     kArrowColours, nullptr);
        paintElement(painter, verticalSliderRect(s, c), vSlider_,
                     stateOf(ScrollPart::VerticalSlider), kSliderColours, &kVSliderStretch);
    }
    if (horizontalShown && verticalShown)
        paintElement(painter, cornerRect(s), corner_, stateOf(ScrollPart::Corner), kCornerColours,
                     nullptr);
}
