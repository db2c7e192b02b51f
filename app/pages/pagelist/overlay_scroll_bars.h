// The drawn scroll bars the page widgets paint over their bottom and right edges: their parts
// and geometry, the hit test, the slider geometry and the painting with their pictures. The
// widget owns the bar flags' meaning (when a bar shows) and what happens after a bar moved its
// scrolled rectangle; this class only answers for a given widget size and scrolled rectangle.
#ifndef QARN_PAGES_OVERLAY_SCROLL_BARS_H
#define QARN_PAGES_OVERLAY_SCROLL_BARS_H

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

enum class ScrollPart {
    None = 0,
    HorizontalTrack = 1,
    HorizontalSlider = 2,
    LeftArrow = 3,
    RightArrow = 4,
    VerticalTrack = 5,
    VerticalSlider = 6,
    TopArrow = 7,
    BottomArrow = 8,
    Corner = 9,
};

// Where the whole content lies in widget coordinates; left and top are 0 or negative when
// scrolled.
struct ScrolledRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Draws the image into the target in nine parts around the stretch rectangle: corners at their
// own size, edges stretched along their edge, the centre both ways; a target smaller than the
// fixed margins gets the whole image scaled into it.
void drawImageNinePatch(QPainter& painter, const QRect& target, const QImage& image,
                        const QRect& stretch);

class OverlayScrollBars {
public:
    static constexpr int kThickness = 16;
    static constexpr int kMinSliderLength = 20;

    // Loads the pictures from the resources; a missing one is drawn as its fallback colour.
    OverlayScrollBars();

    bool horizontalShown = false;
    bool verticalShown = false;
    ScrollPart hovered = ScrollPart::None;
    ScrollPart pressed = ScrollPart::None;
    QPoint pressPoint{-1, -1};

    // The part under the point; None while the widget is busy or the mouse is outside.
    ScrollPart hitTest(const QPoint& point, const QSize& widget, const ScrolledRect& content,
                       bool busy, bool mouseInside) const;

    QRect horizontalTrackRect(const QSize& widget) const;
    QRect leftArrowRect(const QSize& widget) const;
    QRect rightArrowRect(const QSize& widget) const;
    QRect horizontalSliderRect(const QSize& widget, const ScrolledRect& content) const;
    QRect verticalTrackRect(const QSize& widget) const;
    QRect topArrowRect(const QSize& widget) const;
    QRect bottomArrowRect(const QSize& widget) const;
    QRect verticalSliderRect(const QSize& widget, const ScrolledRect& content) const;
    QRect cornerRect(const QSize& widget) const;  // empty unless both bars show

    // Track length between the arrows and whether the slider is at its minimum length (then a
    // drag moves the content by (E - V) per (L - 20) pixels instead of E per L).
    int horizontalTrackLength(const QSize& widget) const;
    int verticalTrackLength(const QSize& widget) const;
    bool horizontalSliderAtMinimum(const QSize& widget, const ScrolledRect& content) const;
    bool verticalSliderAtMinimum(const QSize& widget, const ScrolledRect& content) const;

    // The content shift of a slider drag of d pixels (positive: the content moves up or left by
    // the returned amount).
    double horizontalDragShift(const QSize& widget, const ScrolledRect& content, int d) const;
    double verticalDragShift(const QSize& widget, const ScrolledRect& content, int d) const;

    void paint(QPainter& painter, const QSize& widget, const ScrolledRect& content) const;

    // Drops the pictures so that the fallback colours are drawn (for a check of that path).
    void dropImages();

private:
    enum State { Normal = 0, Hot = 1, Push = 2 };
    struct Pictures {
        QImage normal, hot, push;
        const QImage& of(State s) const { return s == Push ? push : s == Hot ? hot : normal; }
    };
    State stateOf(ScrollPart part) const;
    void paintElement(QPainter& painter, const QRect& rect, const Pictures& pics, State state,
                      const QRgb fallback[3], const QRect* stretch) const;

    Pictures hTrack_, vTrack_, corner_, left_, right_, top_, bottom_, hSlider_, vSlider_;
};

#endif
