// The overlay scroll bars: part rectangles and hit-test order, slider geometry and drags, and
// the Normal, Hot and Push pictures or colours each element is painted with.
#include <gtest/gtest.h>

#include <QPainter>

#include "pagelist/overlay_scroll_bars.h"
#include "support/page_files.h"

namespace {

const QSize kWidget(300, 200);
// Comes to 16, as 300 - 3t = 252 below shows. The literal 8 in the test points is half of it, the
// middle of a bar, so those points and the expected slider lengths depend on this value.
constexpr int t = OverlayScrollBars::kThickness;

// Sets the flags directly, without working out from the content whether a bar is needed. With both
// shown, each track gives up one more thickness to the corner.
OverlayScrollBars bothBars() {
    OverlayScrollBars bars;
    bars.horizontalShown = bars.verticalShown = true;
    return bars;
}

// Content of 1000 x 800 scrolled to the top-left.
const ScrolledRect kContent{0, 0, 1000, 800};

// The white ground matters to the expected greys: half-transparent parts blend with what lies
// below, and a pixel nothing painted reads 255.
QImage painted(const OverlayScrollBars& bars, const ScrolledRect& content = kContent) {
    QImage image(kWidget, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    bars.paint(painter, kWidget, content);
    return image;
}

int grayAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

}  // namespace

TEST(ScrollBars, PartsAreHitInTheirOrder) {
    // Along the bottom the parts run: left arrow 0 to 15, slider 16 to 87, track up to 267, right
    // arrow 268 to 283, corner from 284. The right side is divided the same way, with its slider
    // from 16 to 50.
    const OverlayScrollBars bars = bothBars();
    const struct {
        QPoint point;
        ScrollPart part;
    } cases[] = {
        {{300 - 2 * t + 8, 200 - 8}, ScrollPart::RightArrow},
        {{300 - 8, 200 - 8}, ScrollPart::Corner},
        {{8, 200 - 8}, ScrollPart::LeftArrow},
        {{t + 10, 200 - 8}, ScrollPart::HorizontalSlider},
        {{200, 200 - 8}, ScrollPart::HorizontalTrack},
        {{300 - 8, 8}, ScrollPart::TopArrow},
        {{300 - 8, t + 10}, ScrollPart::VerticalSlider},
        {{300 - 8, 150}, ScrollPart::VerticalTrack},
        {{300 - 8, 200 - 2 * t + 8}, ScrollPart::BottomArrow},
        {{100, 100}, ScrollPart::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bars.hitTest(c.point, kWidget, kContent, false, true), c.part)
            << c.point.x() << "," << c.point.y();
}

TEST(ScrollBars, NothingIsHitWhileBusyOutsideOrWithoutBars) {
    OverlayScrollBars bars = bothBars();
    // This point hits the left arrow in the test above, so each None below comes from the one
    // condition changed: busy, pointer outside, or bar not shown.
    const QPoint arrow(8, 200 - 8);
    EXPECT_EQ(bars.hitTest(arrow, kWidget, kContent, true, true), ScrollPart::None);
    EXPECT_EQ(bars.hitTest(arrow, kWidget, kContent, false, false), ScrollPart::None);
    bars.horizontalShown = false;
    EXPECT_EQ(bars.hitTest(arrow, kWidget, kContent, false, true), ScrollPart::None);
    // Without the horizontal bar the vertical track runs to the bottom, and there is no corner.
    EXPECT_EQ(bars.hitTest({300 - 8, 200 - 8}, kWidget, kContent, false, true),
              ScrollPart::BottomArrow);
    EXPECT_TRUE(bars.cornerRect(kWidget).isEmpty());
}

TEST(ScrollBars, SliderSpansTheVisibleShare) {
    const OverlayScrollBars bars = bothBars();
    // Track 300 - 3t = 252 long, visible 284 of 1000.
    EXPECT_EQ(bars.horizontalSliderRect(kWidget, kContent), QRect(t, 200 - t, 72, t));
    // The rectangle holds edges, not a size: 1000 wide content scrolled fully left has its right
    // edge at 284, the visible width, and its left edge at 284 - 1000 = -716.
    const ScrolledRect end{-716, 0, 284, 800};
    // Length 252 * 284 / 1000 = 71.6, rounded to 72; offset 252 * 716 / 1000 = 180.4, rounded to
    // 180. Together they end at 268, exactly where the right arrow starts.
    EXPECT_EQ(bars.horizontalSliderRect(kWidget, end), QRect(t + 180, 200 - t, 72, t));
    EXPECT_EQ(bars.horizontalSliderRect(kWidget, end).right() + 1, 300 - 2 * t);
    // Vertical: track 200 - 3t = 152, visible 184 of 800.
    EXPECT_EQ(bars.verticalSliderRect(kWidget, kContent), QRect(300 - t, t, t, 35));
}

TEST(ScrollBars, AShortSliderIsDrawnTwentyLongAndDragsEdgeToEdge) {
    const OverlayScrollBars bars = bothBars();
    // The true share would be 252 * 284 / 100000, under one pixel, so the minimum length of 20
    // applies.
    const ScrolledRect huge{0, 0, 100000, 800};
    EXPECT_TRUE(bars.horizontalSliderAtMinimum(kWidget, huge));
    EXPECT_EQ(bars.horizontalSliderRect(kWidget, huge).width(), 20);
    const ScrolledRect atEnd{-(100000 - 284), 0, 284, 800};
    EXPECT_EQ(bars.horizontalSliderRect(kWidget, atEnd).right() + 1, 300 - 2 * t);
    // Dragging across the free track (252 - 20 pixels) moves the content by all it hides.
    EXPECT_DOUBLE_EQ(bars.horizontalDragShift(kWidget, huge, 232), 100000 - 284);
    // Above the minimum length the shift is the plain ratio of content to track, 1000 / 252 per
    // pixel. With the short slider that ratio would move the content only about 92063 over 232
    // pixels and never reach its end, hence the separate scale there.
    EXPECT_DOUBLE_EQ(bars.horizontalDragShift(kWidget, kContent, 252), 1000);
}

TEST(ScrollBars, ElementsPickNormalHotOrPushColoursPerBar) {
    OverlayScrollBars bars = bothBars();
    // Without pictures the bars are painted in flat greys, which gives each state an exact value
    // to compare.
    bars.dropImages();
    const QPoint hSlider(t + 30, 200 - 8), vSlider(300 - 8, t + 10), leftArrow(8, 200 - 8),
        topArrow(300 - 8, 8), hTrack(200, 200 - 8), corner(300 - 8, 200 - 8);
    QImage image = painted(bars);
    EXPECT_EQ(grayAt(image, hSlider.x(), hSlider.y()), 180);
    EXPECT_EQ(grayAt(image, leftArrow.x(), leftArrow.y()), 220);
    EXPECT_EQ(grayAt(image, hTrack.x(), hTrack.y()), 220);
    EXPECT_EQ(grayAt(image, corner.x(), corner.y()), 255);

    // The left arrow and slider are sampled though the right arrow is hovered, to show that the
    // state spreads along one bar and leaves the vertical one normal. A grey of 180 means hot for
    // an arrow but normal for a slider.
    bars.hovered = ScrollPart::RightArrow;  // the whole horizontal bar turns hot
    image = painted(bars);
    EXPECT_EQ(grayAt(image, hSlider.x(), hSlider.y()), 140);
    EXPECT_EQ(grayAt(image, leftArrow.x(), leftArrow.y()), 180);
    EXPECT_EQ(grayAt(image, vSlider.x(), vSlider.y()), 180);
    EXPECT_EQ(grayAt(image, topArrow.x(), topArrow.y()), 220);

    bars.hovered = ScrollPart::None;
    // Only the pressed part takes the push colour; the other parts of its bar turn hot, even with
    // nothing hovered.
    bars.pressed = ScrollPart::HorizontalSlider;
    image = painted(bars);
    EXPECT_EQ(grayAt(image, hSlider.x(), hSlider.y()), 100);
    EXPECT_EQ(grayAt(image, leftArrow.x(), leftArrow.y()), 180);
    EXPECT_EQ(grayAt(image, vSlider.x(), vSlider.y()), 180);
}

TEST(ScrollBars, ThePicturesShowTheirStates) {
    OverlayScrollBars bars = bothBars();
    // The left arrow's triangle points left around the middle of its square.
    const QPoint triangle(8, 200 - 8);
    QImage image = painted(bars);
    EXPECT_EQ(grayAt(image, triangle.x(), triangle.y()), 240);  // transparent: the track shows
    bars.hovered = ScrollPart::LeftArrow;
    image = painted(bars);
    EXPECT_EQ(grayAt(image, triangle.x(), triangle.y()), 153);
    bars.hovered = ScrollPart::None;
    bars.pressed = ScrollPart::LeftArrow;
    image = painted(bars);
    EXPECT_EQ(grayAt(image, triangle.x(), triangle.y()), 102);
    // The idle slider is a thin half-transparent line on rows 7 and 8 of the bar.
    bars.pressed = ScrollPart::None;
    image = painted(bars);
    EXPECT_EQ(grayAt(image, t + 30, 200 - t + 4), 240);
    // Only an upper limit is checked, as the exact grey depends on how the line blends with the
    // 240 track.
    EXPECT_LT(grayAt(image, t + 30, 200 - t + 7), 200);
}

TEST(ScrollBars, NinePartDrawingKeepsCornersAndStretchesTheRest) {
    // Corners red, edges green and the 4 x 4 centre blue, so a pixel's colour tells which of the
    // nine parts it was drawn from. The corners are filled last because the edge strips cover
    // them.
    QImage source(12, 12, QImage::Format_RGB32);
    source.fill(Qt::blue);
    QPainter fill(&source);
    fill.fillRect(0, 0, 12, 4, Qt::green);
    fill.fillRect(0, 8, 12, 4, Qt::green);
    fill.fillRect(0, 0, 4, 12, Qt::green);
    fill.fillRect(8, 0, 4, 12, Qt::green);
    for (QPoint corner : {QPoint(0, 0), QPoint(8, 0), QPoint(0, 8), QPoint(8, 8)})
        fill.fillRect(QRect(corner, QSize(4, 4)), Qt::red);
    // Painting must be finished before the image serves as a source.
    fill.end();

    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    drawImageNinePatch(painter, QRect(0, 0, 40, 20), source, QRect(4, 4, 4, 4));
    painter.end();
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(38, 18), qRgb(255, 0, 0));
    // The bottom-right corner covers x 36 to 39 and y 16 to 19, so this is its innermost pixel.
    EXPECT_EQ(target.pixel(36, 16), qRgb(255, 0, 0));  // a corner keeps its 4 pixels
    EXPECT_EQ(target.pixel(20, 1), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(1, 10), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(20, 10), qRgb(0, 0, 255));

    // Narrower than the fixed margins: the whole picture is scaled into the target.
    QImage small(6, 6, QImage::Format_RGB32);
    small.fill(Qt::white);
    QPainter smallPainter(&small);
    drawImageNinePatch(smallPainter, QRect(0, 0, 6, 6), source, QRect(4, 4, 4, 4));
    smallPainter.end();
    EXPECT_EQ(small.pixel(0, 0), qRgb(255, 0, 0));
    // The two corners need 4 + 4 = 8 pixels but only 6 are there. Scaled by half, pixel 3 falls on
    // source pixels 6 and 7, in the blue centre; a corner kept at 4 pixels would have made it red.
    EXPECT_EQ(small.pixel(3, 3), qRgb(0, 0, 255));
}
