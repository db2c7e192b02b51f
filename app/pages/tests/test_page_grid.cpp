// The page grid over a page list: which items a grid page shows, paging by the scroll bar's
// buttons and the wheel, the hidden bar, the grid's limits and its decoding, slider drags in a
// grid too small for the slider, and the layout dialog's limits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include "fragment/dialog_fragment_layout.h"
#include "fragment/lumo_fragment.h"
#include "pagelist/interface_font.h"
#include "support/list_fixture.h"

using namespace pages_test;

namespace {

// Adds four small picture files to those of the list fixture, so that lists of ten pages, which
// fill three pages of a 2 by 2 grid, have files to decode.
class PageGrid : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        for (char c = 'i'; c <= 'l'; ++c) writeJpeg(page(c), 32, 24);
    }
    // The indexes the grid's cells show, -1 for an empty cell, row by row.
    std::vector<int> shown(const LumoFragment& grid) const {
        // Asks the grid what lies at the centre of each cell, so the cell rectangles and the hit
        // test are checked together. The result has rows times columns entries.
        std::vector<int> cells;
        for (int j = 0; j < grid.getRows(); ++j)
            for (int k = 0; k < grid.getCols(); ++k)
                cells.push_back(grid.hitTestCell(grid.cellRect(j, k).center()));
        return cells;
    }
    // Delivers the enter event that a real pointer would cause. The tests that use the bar's
    // buttons or slider send it before their first click or press.
    static void enter(QWidget& widget) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&widget, &enter);
    }
    // Turns the wheel over the middle of the widget. A delta of 120 is one notch away from the
    // user and -120 one notch towards the user. sendEvent returns after the event is handled, so
    // the list can be checked directly.
    static void wheel(QWidget& widget, int delta) {
        const QPointF at(widget.width() / 2, widget.height() / 2);
        QWheelEvent event(at, widget.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }
};

}  // namespace

TEST_F(PageGrid, ShowsTheGridPageOfTheCurrentItemAndPagesByItsButtons) {
    addLetters("abcdefghij");
    LumoFragment grid(&list);
    grid.resize(400, 400);
    ASSERT_TRUE(grid.setGrid(2, 2));
    ASSERT_TRUE(list.setCurrItem(5));
    // With four cells, item 5 lies on the second grid page, which begins at 5 / 4 * 4 = 4 in whole
    // numbers.
    EXPECT_EQ(shown(grid), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_TRUE(grid.isScrollBarShown());

    enter(grid);
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.downButtonRect().center());
    // The current item moves by a whole grid page, 5 + 4 = 9, and so keeps its cell. The last page
    // holds items 8 and 9 only, which leaves two cells empty.
    EXPECT_EQ(list.getCurrItemIndex(), 9);
    EXPECT_EQ(shown(grid), (std::vector<int>{8, 9, -1, -1}));

    // On the last page neither the down button nor the wheel towards the user moves on.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.downButtonRect().center());
    wheel(grid, -120);
    EXPECT_EQ(list.getCurrItemIndex(), 9);

    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.upButtonRect().center());
    // Back by four from 9 to 5; the wheel notch below goes from 5 to 1.
    EXPECT_EQ(list.getCurrItemIndex(), 5);
    EXPECT_EQ(shown(grid), (std::vector<int>{4, 5, 6, 7}));
    wheel(grid, 120);
    EXPECT_EQ(list.getCurrItemIndex(), 1);

    // A click on a cell makes its item current.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.cellRect(1, 1).center());
    // The wheel left the first grid page on show, so row 1, column 1 holds item 0 + 1 * 2 + 1 = 3.
    EXPECT_EQ(list.getCurrItemIndex(), 3);
}

TEST_F(PageGrid, AGridHoldingEveryItemHidesTheBarAndSharesTheWholeWidth) {
    addLetters("abcd");
    LumoFragment grid(&list);
    grid.resize(400, 300);
    ASSERT_TRUE(grid.setGrid(2, 2));
    ASSERT_TRUE(list.setCurrItem(0));
    EXPECT_FALSE(grid.isScrollBarShown());
    // Without the bar the cells share all 400 pixels: 390 / 2 - 10 = 185.
    EXPECT_EQ(grid.cellWidth(), (400 - 10) / 2 - 10);
    EXPECT_EQ(shown(grid), (std::vector<int>{0, 1, 2, 3}));
    // A fifth item no longer fits into four cells, so the bar must appear.
    addLetters("e");
    ASSERT_TRUE(list.setCurrItem(0));
    EXPECT_TRUE(grid.isScrollBarShown());
    // The bar takes 16 pixels from the width before it is shared: 374 / 2 - 10 = 177.
    EXPECT_EQ(grid.cellWidth(), (400 - 16 - 10) / 2 - 10);
}

TEST_F(PageGrid, SizesOutsideOneToSixAreRefusedAndAnUnchangedGridDecodesNothing) {
    addLetters("abcdefghij");
    LumoFragment grid(&list);
    grid.resize(400, 400);
    ASSERT_TRUE(list.setCurrItem(0));
    // Rows and columns are each tried below and above the limits. The two accepted sizes, the
    // largest and the smallest, come last, so the grid is 1 by 1 after the loop.
    const struct {
        int rows, cols;
        bool ok;
    } cases[] = {{0, 3, false}, {2, 7, false}, {7, 1, false},
                 {1, 0, false}, {6, 6, true},  {1, 1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid.setGrid(c.rows, c.cols), c.ok) << c.rows << "x" << c.cols;
        if (c.ok) {
            EXPECT_EQ(grid.getRows(), c.rows);
            EXPECT_EQ(grid.getCols(), c.cols);
        }
    }
    EXPECT_EQ(grid.getRows(), 1);
    EXPECT_EQ(grid.getCols(), 1);

    ASSERT_TRUE(grid.setGrid(3, 3));
    // Decoding runs in the background, so the keys may be taken only when all nine shown items
    // have a picture and none is still being decoded.
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < 9; ++i)
            if (list.isItemFragmentDecoding(i) || list.itemFragmentImage(i).isNull()) return false;
        return true;
    }));
    // A cache key identifies the contents of an image. A picture decoded again would carry a new
    // key even if it looked the same, so equal keys prove that the old one was kept.
    std::vector<qint64> keys;
    for (int i = 0; i < 9; ++i) keys.push_back(list.itemFragmentImage(i).cacheKey());
    // Setting the same size again succeeds, but must neither start a decoding nor replace a
    // picture.
    ASSERT_TRUE(grid.setGrid(3, 3));
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(list.isItemFragmentDecoding(i)) << i;
        EXPECT_EQ(list.itemFragmentImage(i).cacheKey(), keys[i]) << i;
    }
    // Items off the shown page hold no page-grid picture.
    EXPECT_TRUE(list.itemFragmentImage(9).isNull());
}

TEST_F(PageGrid, SliderDragsInAGridTooLowForTheSliderLeaveTheCurrentItem) {
    addLetters("abcdefghij");
    LumoFragment grid(&list);
    // At 40 pixels the bar has no room for its slider to travel, so no distance may be turned into
    // pages.
    grid.resize(200, 40);
    ASSERT_TRUE(grid.setGrid(1, 1));
    ASSERT_TRUE(list.setCurrItem(4));
    ASSERT_TRUE(grid.isScrollBarShown());
    enter(grid);
    const QPoint slider = grid.sliderRect().center();
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, slider);
    // Makes sure that the press took hold of the slider; otherwise the moves below would prove
    // nothing.
    ASSERT_EQ(grid.pressedPart(), LumoFragment::Slider);
    // Covers both directions, distances far beyond the widget and a tiny one; after each the
    // current item must still be 4.
    for (int dy : {30, -30, 1000, -1000, 3}) {
        // In a move event no button is the cause, while the left one is listed as held; this is
        // how Qt describes a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(slider.x(), slider.y() + dy), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &move);
        EXPECT_EQ(list.getCurrItemIndex(), 4) << dy;
    }
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, slider);
    // The release must let go of the slider, or later moves would still count as a drag.
    EXPECT_EQ(grid.pressedPart(), LumoFragment::NoPart);
}

TEST_F(PageGrid, ASliderDragInATallGridMovesByWholePages) {
    addLetters("abcdefghij");
    LumoFragment grid(&list);
    grid.resize(200, 600);
    // Two cells per grid page spread the ten items over five pages.
    ASSERT_TRUE(grid.setGrid(1, 2));
    ASSERT_TRUE(list.setCurrItem(0));
    enter(grid);
    const QPoint slider = grid.sliderRect().center();
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, slider);
    // In this grid the slider's height is used as the length of one page's step. Two more pixels
    // make sure that the step is passed, so the current item goes from 0 to 2.
    const int pagePixels = grid.sliderRect().height();
    QMouseEvent move(QEvent::MouseMove, QPointF(slider.x(), slider.y() + pagePixels + 2),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &move);
    EXPECT_EQ(list.getCurrItemIndex(), 2);
    QMouseEvent far(QEvent::MouseMove, QPointF(slider.x(), slider.y() + 5000), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &far);
    // A drag far beyond the track ends at the last item, 9, and not at an index past the list.
    EXPECT_EQ(list.getCurrItemIndex(), 9);
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, slider);
}

TEST_F(PageGrid, DestroyingTheGridDropsItsPictures) {
    addLetters("abcd");
    {
        // The inner block destroys the grid while the list lives on, since the list has to forget
        // the grid by itself.
        LumoFragment grid(&list);
        grid.resize(400, 300);
        ASSERT_TRUE(grid.setGrid(2, 2));
        ASSERT_TRUE(list.setCurrItem(0));
        // Waits for a picture to be there, so that the checks after the block have something that
        // was really dropped.
        ASSERT_TRUE(waitFor([&] { return !list.itemFragmentImage(0).isNull(); }));
    }
    // The list must not keep a pointer to the destroyed grid, and -1 stands for no first item on
    // show.
    EXPECT_EQ(list.fragment(), nullptr);
    EXPECT_EQ(list.getFragmentFirst(), -1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.itemFragmentImage(i).isNull()) << i;
}

TEST(PageGridLayoutDialog, KeepsRowsAndColumnsWithinOneToSix) {
    const struct {
        // The dialog fits values to its limits where the grid refuses them: 0 and -4 become 1, and
        // 7 and 99 become 6.
        int rows, cols, shownRows, shownCols;
    } cases[] = {{0, 7, 1, 6}, {6, 6, 6, 6}, {3, 2, 3, 2}, {-4, 99, 1, 6}};
    for (const auto& c : cases) {
        Dialog_FragmentLayout dialog(c.rows, c.cols);
        EXPECT_EQ(dialog.getRows(), c.shownRows);
        EXPECT_EQ(dialog.getCols(), c.shownCols);
    }
    Dialog_FragmentLayout dialog(2, 2);
    // Selecting everything makes the typed digit replace the old number instead of being added to
    // it.
    dialog.rowBox()->selectAll();
    QTest::keyClicks(dialog.rowBox(), "7");
    // The 7 is not taken, so the box still gives the 2 it was made with.
    EXPECT_EQ(dialog.getRows(), 2);
    dialog.colBox()->selectAll();
    QTest::keyClicks(dialog.colBox(), "5");
    EXPECT_EQ(dialog.getCols(), 5);
}

TEST(InterfaceFont, TheFormsFontNameResolvesToAnInstalledChineseFont) {
    const QFont font = interfaceFont(10, 75);
    // QFont gives back the family that was asked for, whether installed or not, so this checks
    // only the name.
    EXPECT_EQ(font.family(), QString::fromUtf8("微软雅黑"));
    EXPECT_EQ(font.weight(), 75);
    // QFontInfo tells which font the system really uses for the request. That one must cover
    // simplified Chinese, even if it is a substitute with another name.
    const QString resolved = QFontInfo(font).family();
    EXPECT_TRUE(QFontDatabase().writingSystems(resolved).contains(QFontDatabase::SimplifiedChinese))
        << resolved.toStdString();
}
