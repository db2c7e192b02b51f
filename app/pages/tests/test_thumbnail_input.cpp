// The page list worked by mouse, keys, wheel and drag and drop: what a press keeps and a
// release changes, Ctrl and Shift, the rubber band, the keys, the zoom, the drag-out picture and
// drops of its own items and of outside files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "support/list_fixture.h"

// Lets a test put the list into a state that is awkward to reach by input alone, such as an anchor
// without a current item.
struct LumoThumbnailTestAccess {
    // Writes both fields directly and nothing else: the selection stays as it was, and neither
    // index is checked against the item count.
    static void setCurrentAndAnchor(LumoThumbnail& list, int current, int anchor) {
        list.currIndex_ = current;
        list.anchorIndex_ = anchor;
    }
};

using namespace pages_test;

namespace {

// The list fills an out parameter; returning the vector by value lets a test compare it with a
// literal. The comparison is ordered, so the expected indexes are written in ascending list order.
std::vector<int> selected(const LumoThumbnail& list) {
    std::vector<int> indexes;
    list.getSelectedItemIndexs(indexes);
    return indexes;
}

QPoint centre(const LumoThumbnail& list, int index) { return list.itemRect(index).center(); }

// For a move, Qt expects NoButton as the causing button; the held buttons go in the next argument,
// and they tell a drag from plain hovering. sendEvent returns only after the handler has run, so a
// test can check the result on the next line.
void moveTo(QWidget& widget, const QPoint& at, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void wheel(QWidget& widget, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(50, 50);
    // The pixel delta stays null and the turn goes into the y part of the angle delta, where 120
    // is one notch of a usual wheel and a positive value turns away from the user.
    QWheelEvent event(at, widget.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

// Drags the mime data over the widget and drops it at the point, as a drag session would.
void dropAt(QWidget& widget, const QMimeData& data, const QPoint& at) {
    // The drop is sent whatever the widget answered to the enter and the move, so a widget that
    // refuses them must also cope with the drop. The events keep only a pointer to the mime data,
    // which must live until the last one is handled.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &drop);
}

class Input : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        // Adds pages i to l after the base setup, so that the twelve-item drag has a file for each
        // letter from a to l.
        for (char c = 'i'; c <= 'l'; ++c) writeJpeg(page(c), 32, 24);
    }
};

// A list whose drag runs the test's drop instead of a drag session.
class DraggingList : public AnsweringList {
public:
    // Runs inside startDrag, so it may drop back onto the same list while the drag is still going
    // on. Left empty, the drag is only counted.
    std::function<void(const ThumbDragContent&)> onDrag;
    int drags = 0;
    bool busyDuringDrag = false;

protected:
    void startDrag(const ThumbDragContent& content) override {
        ++drags;
        // Taken before onDrag runs, because a drop made there could change the busy state.
        busyDuringDrag = isBusy();
        if (onDrag) onDrag(content);
    }
};

}  // namespace

TEST_F(Input, AClickOnOneOfSeveralSelectedItemsKeepsThemUntilTheRelease) {
    addLetters("abcd");
    ASSERT_EQ(selected(list), (std::vector<int>{0, 1, 2, 3}));
    // Adding the items left all four selected. A press on one of them can't tell yet whether a
    // drag of the group or a click follows, so it moves only the current item; the release without
    // a move then narrows the selection to item 1.
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, centre(list, 1));
    EXPECT_EQ(selected(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.getCurrItemIndex(), 1);
    EXPECT_TRUE(list.isBusy());
    EXPECT_FALSE(list.setCurrItem(0));  // a gesture holds the list
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, centre(list, 1));
    EXPECT_EQ(selected(list), (std::vector<int>{1}));
    EXPECT_FALSE(list.isBusy());
}

TEST_F(Input, CtrlClickTogglesOnlyWhenPressedAndReleasedOnTheSameItem) {
    addLetters("abc");
    ASSERT_TRUE(list.setCurrItem(0));
    QTest::mouseClick(&list, Qt::LeftButton, Qt::ControlModifier, centre(list, 1));
    EXPECT_EQ(selected(list), (std::vector<int>{0, 1}));
    // Pressed on 1 but released on 0: neither item toggles, so {0, 1} stays.
    QTest::mousePress(&list, Qt::LeftButton, Qt::ControlModifier, centre(list, 1));
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::ControlModifier, centre(list, 0));
    EXPECT_EQ(selected(list), (std::vector<int>{0, 1}));
    QTest::mouseClick(&list, Qt::LeftButton, Qt::ControlModifier, centre(list, 0));
    EXPECT_EQ(selected(list), (std::vector<int>{1}));
    // The last click took item 0 out of the selection, yet the anchor is 0: an anchor needn't be a
    // selected item.
    EXPECT_EQ(list.getAnchorIndex(), 0);
}

TEST_F(Input, ShiftClickSelectsFromTheAnchorAndKeepsIt) {
    list.setLayoutType(LumoThumbnail::HorizontalStrip);
    list.setItemSize(60);
    addLetters("abcde");
    // The plain click sets the anchor to 1. The Shift click on 3 then selects 1 to 3 and moves
    // only the current item, so a further Shift click would again measure from 1.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, centre(list, 1));
    QTest::mouseClick(&list, Qt::LeftButton, Qt::ShiftModifier, centre(list, 3));
    EXPECT_EQ(selected(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.getCurrItemIndex(), 3);
    EXPECT_EQ(list.getAnchorIndex(), 1);
}

TEST_F(Input, AClickOnEmptySpaceClearsTheSelectionAtTheReleaseAndKeepsTheCurrentItem) {
    addLetters("ab");
    const QPoint empty(360, 100);
    // The point must miss both the items and the insert marks, or the press would not count as one
    // on empty space.
    ASSERT_EQ(list.hitTestItem(empty), -1);
    ASSERT_EQ(list.hitTestInsertMark(empty), -1);
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(selected(list), (std::vector<int>{0, 1}));
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_TRUE(selected(list).empty());
    EXPECT_EQ(list.getCurrItemIndex(), 1);
}

TEST_F(Input, ARubberBandSelectsTheItemsItTouchesAndTheSelectionStays) {
    list.setLayoutType(LumoThumbnail::HorizontalStrip);
    list.setItemSize(60);
    addLetters("abcde");
    ASSERT_TRUE(list.setCurrItem(0));
    // The start lies in item 1's column but above the item, which the assert confirms. The first
    // move of 5 by 5 pixels opens the band while it still touches nothing, so the old selection
    // {0} is already gone at that point.
    const QPoint start(list.itemRect(1).left() + 20, 50);
    ASSERT_EQ(list.hitTestItem(start), -1);
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, start);
    moveTo(list, start + QPoint(5, 5), Qt::LeftButton);
    EXPECT_TRUE(list.isRubberBandActive());
    EXPECT_TRUE(selected(list).empty());
    moveTo(list, QPoint(list.itemRect(3).left() + 5, list.itemRect(3).top() + 5), Qt::LeftButton);
    EXPECT_EQ(selected(list), (std::vector<int>{1, 2, 3}));
    // The release is at y = 5, above the starting y of 50, where a band would touch no item. The
    // selection still holds 1 to 3: it comes from the last move, not from the release point.
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(list.itemRect(3).left(), 5));
    EXPECT_FALSE(list.isRubberBandActive());
    EXPECT_EQ(selected(list), (std::vector<int>{1, 2, 3}));
}

TEST_F(Input, KeysMoveTheCurrentItemByTheLayoutsRules) {
    addLetters("abcd");
    // A grid of two columns: Down moves a row, Right one item.
    ASSERT_TRUE(list.setCurrItem(0));
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.getCurrItemIndex(), 2);
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_EQ(list.getCurrItemIndex(), 3);
    EXPECT_EQ(selected(list), (std::vector<int>{3}));
    // With Ctrl held, Home doesn't move the current item; the plain key below takes it from 3 to
    // 0.
    QTest::keyClick(&list, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(list.getCurrItemIndex(), 3);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.getCurrItemIndex(), 0);
    // Selecting all widens the selection but leaves the current item at 0, which the strip checks
    // below start from.
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.getCurrItemIndex(), 0);

    // In a strip only the keys along its axis act: Right goes from 0 to 1 and Up is ignored, then
    // in the vertical strip Left is ignored and Down goes from 1 to 2. Changing the layout keeps
    // the current item.
    list.setLayoutType(LumoThumbnail::HorizontalStrip);
    QTest::keyClick(&list, Qt::Key_Right);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.getCurrItemIndex(), 1);
    list.setLayoutType(LumoThumbnail::VerticalStrip);
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(list.getCurrItemIndex(), 1);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.getCurrItemIndex(), 2);
}

TEST_F(Input, ShiftRightWithoutACurrentItemStartsAtTheAnchor) {
    list.setLayoutType(LumoThumbnail::HorizontalStrip);
    addLetters("abcde");
    // With no current item the step counts from the anchor: 2 plus one to the right gives 3, and
    // the range from anchor to current is {2, 3}.
    LumoThumbnailTestAccess::setCurrentAndAnchor(list, -1, 2);
    QTest::keyClick(&list, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(list.getCurrItemIndex(), 3);
    EXPECT_EQ(selected(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(list.getAnchorIndex(), 2);
}

TEST_F(Input, DeleteAsksForTheSelectedItemsToGo) {
    addLetters("ab");
    QSignalSpy spy(&list, &LumoThumbnail::keyDeleteDown);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(spy.count(), 1);
    // The key only emits the signal. Nothing is connected to remove the items, so both are still
    // there.
    EXPECT_EQ(list.getItemCount(), 2);
}

TEST_F(Input, CtrlWheelZoomsByOnePointTwoWithinSixtyTo240) {
    addLetters("ab");
    // One notch multiplies or divides by 1.2 and the result is clamped: 100 / 1.2 = 83.3 gives 83,
    // 240 * 1.2 = 288 stays at 240, 60 / 1.2 = 50 stays at 60, and 200 * 1.2 reaches 240 exactly.
    const struct {
        int from, delta, to;
    } cases[] = {
        {100, -120, 83}, {100, 120, 120}, {240, 120, 240}, {60, -120, 60}, {200, 120, 240}};
    for (const auto& c : cases) {
        ASSERT_TRUE(list.setItemSize(c.from));
        wheel(list, c.delta, Qt::ControlModifier);
        EXPECT_EQ(list.getItemSize(), c.to) << c.from << " " << c.delta;
    }
    // Without Ctrl the wheel scrolls and leaves the size.
    wheel(list, -120, Qt::NoModifier);
    // The last case left the size at 240; a zoom by this notch would have made it 200.
    EXPECT_EQ(list.getItemSize(), 240);
}

TEST_F(Input, ADragOfTwelveItemsStacksTenPicturesUnderTheirNumber) {
    DraggingList dragging;
    dragging.resize(400, 300);
    std::vector<QString> names;
    for (char c = 'a'; c <= 'l'; ++c) names.push_back(page(c));
    ASSERT_TRUE(dragging.addItems(names));
    ASSERT_TRUE(waitFor([&] { return !dragging.isItemDecoding(11); }));
    ThumbDragContent seen;
    dragging.onDrag = [&](const ThumbDragContent& content) { seen = content; };
    // All twelve items are selected after adding, and a press on a selected one keeps them, so the
    // drag takes the whole group.
    QTest::mousePress(&dragging, Qt::LeftButton, Qt::NoModifier, centre(dragging, 0));
    // A move of exactly the start distance is enough. The drag runs inside this call, so its
    // results can be checked before the button is released.
    moveTo(dragging, centre(dragging, 0) + QPoint(QApplication::startDragDistance(), 0),
           Qt::LeftButton);
    EXPECT_EQ(dragging.drags, 1);
    // The press gesture has ended before startDrag is called, so the list is free to take a drop
    // of its own items.
    EXPECT_FALSE(dragging.busyDuringDrag);
    // Only the stacked pictures stop at ten; the label and the URLs cover all twelve items.
    EXPECT_EQ(seen.pictures, 10);
    EXPECT_EQ(seen.label, "12");
    EXPECT_EQ(seen.urls.size(), 12);
    EXPECT_EQ(seen.pixmap.size(), QSize(160, 160));
    // Half of the 160 pixels across and four fifths down: 160 * 0.8 = 128.
    EXPECT_EQ(seen.hotSpot, QPoint(80, 128));
    // No QDrag takes the mime data over here, so the test must delete it itself.
    std::unique_ptr<QMimeData> mime(LumoThumbnail::makeDragMimeData(seen));
    EXPECT_EQ(mime->urls(), seen.urls);
    QTest::mouseRelease(&dragging, Qt::LeftButton, Qt::NoModifier, centre(dragging, 0));
}

TEST_F(Input, OwnItemsDroppedAfterTheLastMoveToTheEndInListOrder) {
    DraggingList dragging;
    dragging.resize(400, 300);
    dragging.setLayoutType(LumoThumbnail::HorizontalStrip);
    dragging.setItemSize(60);
    std::vector<QString> names;
    for (char c = 'a'; c <= 'e'; ++c) names.push_back(page(c));
    ASSERT_TRUE(dragging.addItems(names));
    QTest::mouseClick(&dragging, Qt::LeftButton, Qt::NoModifier, centre(dragging, 1));
    QTest::mouseClick(&dragging, Qt::LeftButton, Qt::ControlModifier, centre(dragging, 3));
    ASSERT_EQ(selected(dragging), (std::vector<int>{1, 3}));
    // With a step of 70 (60 plus a gap of 10) item 4 spans x 290 to 349. The mark covers 351 to
    // 356 and the point at 353 falls inside it, which gives position 5, behind the last item.
    const QPoint gap(dragging.itemRect(4).right() + 4, centre(dragging, 4).y());
    QRect mark;
    ASSERT_EQ(dragging.dropPositionAt(gap, &mark), 5);
    EXPECT_EQ(mark, QRect(dragging.itemRect(4).right() + 2, dragging.itemRect(4).top(), 6, 60));
    // Must be set before the move below, since the drop happens inside that call.
    dragging.onDrag = [&](const ThumbDragContent& content) {
        std::unique_ptr<QMimeData> mime(LumoThumbnail::makeDragMimeData(content));
        dropAt(dragging, *mime, gap);
    };
    QTest::mousePress(&dragging, Qt::LeftButton, Qt::NoModifier, centre(dragging, 1));
    moveTo(dragging, centre(dragging, 1) + QPoint(0, QApplication::startDragDistance()),
           Qt::LeftButton);
    ASSERT_EQ(dragging.drags, 1);
    std::vector<LumoThumbItemInfo> infos;
    dragging.getItemInfos(infos);
    std::string letters;
    for (const auto& info : infos) letters += QFileInfo(info.fileName).baseName().toStdString();
    // a, c and e close up in their old order, and b and d follow them. The selection goes with the
    // moved items, from {1, 3} to {3, 4}.
    EXPECT_EQ(letters, "acebd");
    EXPECT_EQ(selected(dragging), (std::vector<int>{3, 4}));
    // No mouse release was sent, yet the list is idle again after the drop.
    EXPECT_FALSE(dragging.isBusy());
}

TEST_F(Input, AnOutsideDropHandsOnItsLocalFiles) {
    list.setLayoutType(LumoThumbnail::HorizontalStrip);
    list.setItemSize(60);
    addLetters("ab");
    QSignalSpy spy(&list, &LumoThumbnail::dropFiles);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(page('c')), QUrl("http://example.invalid/x.jpg"),
                  QUrl::fromLocalFile(page('d'))});
    // Two pixels inside the left edge of item 1 means in front of it, hence insert position 1.
    const QPoint before(list.itemRect(1).left() + 2, centre(list, 1).y());
    dropAt(list, data, before);
    ASSERT_EQ(spy.count(), 1);
    // The paths are the signal's second argument. The web address is left out, and the local files
    // keep their order.
    const auto paths = spy.at(0).at(1).value<std::vector<QString>>();
    EXPECT_EQ(paths, (std::vector<QString>{page('c'), page('d')}));
    EXPECT_EQ(list.getInsertPos(), 1);
    EXPECT_FALSE(list.isBusy());

    QMimeData remote;
    remote.setUrls({QUrl("http://example.invalid/y.jpg")});
    dropAt(list, remote, before);
    // A drop without a single local file emits nothing, so the count is still the one from before.
    EXPECT_EQ(spy.count(), 1);

    QMimeData text;
    text.setText("no files");
    // Built by hand rather than through dropAt, because the test needs the event afterwards to
    // read whether it was accepted.
    QDragEnterEvent enter(before, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(list.isBusy());
}

TEST_F(Input, SliderDragsInAListTooLowForTheSliderLeaveTheContent) {
    list.setLayoutType(LumoThumbnail::VerticalStrip);
    list.resize(300, 40);
    addLetters("abcde");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&list, &enter);
    ASSERT_TRUE(list.scrollBars().verticalShown);
    // The point comes from the list's own slider geometry, and the assert makes sure that the list
    // finds the slider there too.
    const QPoint slider =
        list.scrollBars().verticalSliderRect(list.size(), list.contentRect()).center();
    ASSERT_EQ(list.hitTestScrollPart(slider), ScrollPart::VerticalSlider);
    const double top = list.contentRect().top;
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, slider);
    ASSERT_TRUE(list.isBusy());
    // Each offset counts from the press point, not from the previous move. The slider has no room
    // to travel, so neither small moves nor ones far outside the list may shift the content.
    for (int dy : {10, -10, 500, -500}) moveTo(list, slider + QPoint(0, dy), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(list.contentRect().top, top);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, slider);
    EXPECT_FALSE(list.isBusy());
}
