// The page list's model: adding, order, removal, current item, insert position, cache items,
// file watching, and the change signals in their fixed order.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/list_fixture.h"

using namespace pages_test;

namespace {

// Returns the list's selected indexes by value, so that they can be compared within a single
// check.
std::vector<int> selected(const LumoThumbnail& list) {
    std::vector<int> indexes;
    list.getSelectedItemIndexs(indexes);
    return indexes;
}

using Letters = std::string;

}  // namespace

TEST_F(ListTest, AddingAThreePageFileSelectsItsPagesAndEmitsEveryChangeInOrder) {
    // The log is attached before the file is added, so it holds every signal of that one call.
    SignalLog log(list);
    const QString tiff = writeTiff(dir.file("three.tif"), 3, 40, 30);
    ASSERT_TRUE(list.addItem(tiff));
    EXPECT_EQ(list.getItemCount(), 3);
    EXPECT_EQ(selected(list), (std::vector<int>{0, 1, 2}));
    // The last of the added pages becomes both current and anchor, and the insert position moves
    // behind it, so a further file would follow this one.
    EXPECT_EQ(list.getCurrItemIndex(), 2);
    EXPECT_EQ(list.getAnchorIndex(), 2);
    EXPECT_EQ(list.getInsertPos(), 3);
    EXPECT_TRUE(list.isFileCheckRunning());
    // Comparing the whole sequence fixes the order and also shows that each signal came exactly
    // once, although three pages were added.
    EXPECT_EQ(log.names,
              (std::vector<std::string>{"insertPos", "itemCount", "curItemIndex", "curItemInfo",
                                        "selectedIndexs", "selectedInfos", "itemInfos"}));
    LumoThumbItemInfo info;
    ASSERT_TRUE(list.getItemInfo(1, info));
    EXPECT_EQ(info.fileName, tiff);
    EXPECT_EQ(info.pageCount, 3);
    // Page indexes count from 0, so the second item holds page 1 of 3.
    EXPECT_EQ(info.pageIndex, 1);
}

TEST_F(ListTest, TwoFormsOfOnePathAreReadOnce) {
    const QString tiff = writeTiff(dir.file("two.tif"), 2, 40, 30);
    // The doubled slash and the dot lead to the same file as the plain path, though the strings
    // differ.
    const QString other = dir.path() + "//./two.tif";
    ASSERT_TRUE(list.addItems({tiff, other}));
    EXPECT_EQ(list.getItemCount(), 2);
    // The repeated path is dropped within the request and is not treated as a file that is already
    // loaded, so no question is asked.
    EXPECT_TRUE(list.questions.isEmpty());
}

TEST_F(ListTest, FilesThatYieldNoPageShowUnsupportedFormat) {
    QFile junk(dir.file("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    SignalLog log(list);
    // One file cannot be decoded and the other does not exist, yet the user gets a single note for
    // the whole request.
    EXPECT_FALSE(list.addItems({dir.file("junk.jpg"), dir.file("missing.jpg")}));
    EXPECT_EQ(list.notes, QStringList{"Unsupported file format"});
    EXPECT_EQ(list.getItemCount(), 0);
    // An add that brings no page must leave the list untouched and send no signal.
    EXPECT_TRUE(log.names.empty());
    EXPECT_FALSE(list.addItems({}));
}

TEST_F(ListTest, AddingALoadedPageAnsweredNoOnlyMakesItCurrent) {
    addLetters("abcd");
    // Position 4 is the end of the list. Page b at index 1 is not next to it, so moving it would
    // change the order and the user is asked.
    ASSERT_TRUE(list.setInsertPos(4));
    list.answer = false;
    ASSERT_TRUE(list.addItem(page('b')));
    EXPECT_EQ(list.questions,
              QStringList{"The File have been loaded, do you want to move it to the insert "
                          "position?"});
    EXPECT_EQ(order(), Letters("abcd"));
    EXPECT_EQ(selected(list), std::vector<int>{1});
    EXPECT_EQ(list.getCurrItemIndex(), 1);

    // Beside the insert position already: a note, no question.
    list.questions.clear();
    // Page d is at index 3, directly before insert position 4. Moving it there would change
    // nothing, so a note is enough.
    ASSERT_TRUE(list.addItem(page('d')));
    EXPECT_TRUE(list.questions.isEmpty());
    EXPECT_EQ(list.notes, QStringList{"The File have been loaded."});
    EXPECT_EQ(list.getCurrItemIndex(), 3);

    // Answered yes: the page moves to the insert position.
    list.answer = true;
    // With the insert position at the front, c leaves index 2 and goes to 0, which turns abcd into
    // cabd. The position then lies behind the moved page, at 1.
    ASSERT_TRUE(list.setInsertPos(0));
    ASSERT_TRUE(list.addItem(page('c')));
    EXPECT_EQ(order(), Letters("cabd"));
    EXPECT_EQ(list.getCurrItemIndex(), 0);
    EXPECT_EQ(list.getInsertPos(), 1);
}

TEST_F(ListTest, TheQuestionNamesFilesOrPagesAsTheyAre) {
    const QString tiff = writeTiff(dir.file("two.tif"), 2, 40, 30);
    addLetters("a");
    ASSERT_TRUE(list.addItem(tiff));
    // The same file again, now with both of its pages loaded; this asks the question about images
    // of the file.
    ASSERT_TRUE(list.addItem(tiff));
    // Two files of which only a is loaded; a request for several files asks the question worded
    // for files.
    ASSERT_TRUE(list.addItems({page('a'), page('b')}));
    EXPECT_EQ(list.questions,
              (QStringList{"Some images of the file have been loaded, do you want to move them "
                           "to the insert position?",
                           "Some files have been loaded, do you want to move them to the insert "
                           "position?"}));
}

TEST_F(ListTest, MovingAnExistingRecordToItsOwnPlaceKeepsTheOrder) {
    addLetters("abcd");
    ASSERT_TRUE(list.setInsertPos(1));
    // Page a stands directly before insert position 1. Taking it out moves the position to 0, and
    // putting it back moves it to 1, so the order is the same as before.
    ThumbFileInfo a{page('a'), 1, 0, QFileInfo(page('a')).lastModified()};
    ASSERT_TRUE(list.addItemFiles({a}, true));
    EXPECT_EQ(order(), Letters("abcd"));
    EXPECT_EQ(list.getInsertPos(), 1);
    EXPECT_EQ(list.getCurrItemIndex(), 0);
    EXPECT_EQ(list.getAnchorIndex(), 0);
}

TEST_F(ListTest, SortTakesEvenPositionsThenOddOnesBackwards) {
    const struct {
        // For abcde the positions 0, 2 and 4 give ace, then 3 and 1 give db. With four pages ac is
        // followed by db, and lists of one or two pages stay as they are.
        Letters before, after;
    } cases[] = {{"abcde", "acedb"}, {"abcd", "acdb"}, {"a", "a"}, {"ab", "ab"}};
    for (const auto& c : cases) {
        // Empties the list without deleting the files, because the next case loads the same
        // letters again.
        ASSERT_TRUE(list.removeAllItems(false));
        addLetters(c.before);
        ASSERT_TRUE(list.sortItems());
        EXPECT_EQ(order(), c.after) << c.before;
        EXPECT_EQ(list.getCurrItemIndex(), list.getItemCount() - 1) << c.before;
        EXPECT_EQ(list.getInsertPos(), list.getItemCount()) << c.before;
    }
}

TEST_F(ListTest, SelectedPagesCompareAsASet) {
    addLetters("abcde");  // all five selected
    SignalLog log(list);
    ASSERT_TRUE(list.sortItems());
    // Sorting changes the places but not which pages are selected, so no change of the selected
    // pages is sent, while the new order of all items is sent once.
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "selectedInfos"), 0);
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "itemInfos"), 1);
}

TEST_F(ListTest, MoveItemSelectsOnlyTheMovedPage) {
    addLetters("abcd");
    // The second index is the place after the move: a goes from 0 to 2, and bcad is the result.
    // The insert position follows behind it, at 3.
    ASSERT_TRUE(list.moveItem(0, 2));
    EXPECT_EQ(order(), Letters("bcad"));
    EXPECT_EQ(selected(list), std::vector<int>{2});
    EXPECT_EQ(list.getCurrItemIndex(), 2);
    EXPECT_EQ(list.getAnchorIndex(), 2);
    EXPECT_EQ(list.getInsertPos(), 3);
    // In a list of four the last valid target is 3. Both this call and the one with a negative
    // source are refused.
    EXPECT_FALSE(list.moveItem(0, 4));
    EXPECT_FALSE(list.moveItem(-1, 0));
}

TEST_F(ListTest, MoveItemsPutsThemSideBySideAtTheInsertPosition) {
    addLetters("abcdef");
    ASSERT_TRUE(list.setInsertPos(2));
    // The second 4 and the 9 outside the list are ignored, and e and a keep the order of the
    // request. Taking out a, which is before position 2, lowers the position to 1. There e and a
    // go in, giving b, ea, cdf, and the position ends at 1 + 2 = 3.
    ASSERT_TRUE(list.moveItems({4, 0, 4, 9}));
    EXPECT_EQ(order(), Letters("beacdf"));
    EXPECT_EQ(list.getInsertPos(), 3);
    // The last moved page, a at index 2, becomes the current one.
    EXPECT_EQ(list.getCurrItemIndex(), 2);
    EXPECT_EQ(selected(list), (std::vector<int>{1, 2}));
    // When no index is valid, there is nothing to move and the call fails.
    EXPECT_FALSE(list.moveItems({7}));
}

TEST_F(ListTest, RemovingItemsClampsTheCurrentIndex) {
    addLetters("abcde");
    ASSERT_TRUE(list.setCurrItem(4));
    // The indexes need not be sorted. Current index 4 is past the end of the remaining three items
    // and becomes 2; the insert position falls from 5 to 3.
    ASSERT_TRUE(list.removeItems({3, 1}, false));
    EXPECT_EQ(order(), Letters("ace"));
    EXPECT_EQ(list.getCurrItemIndex(), 2);
    EXPECT_EQ(list.getAnchorIndex(), 2);
    EXPECT_EQ(list.getInsertPos(), 3);
    // A request without any valid index is refused, as is the empty one below.
    EXPECT_FALSE(list.removeItems({7}, false));
    EXPECT_FALSE(list.removeItems({}, false));
}

TEST_F(ListTest, RemovingTheLastItemResetsEverything) {
    addLetters("a");
    SignalLog log(list);
    ASSERT_TRUE(list.removeItemFile(page('a'), 0, false));
    EXPECT_EQ(list.getItemCount(), 0);
    // An empty list has no files to watch, so the check stops with the last item.
    EXPECT_FALSE(list.isFileCheckRunning());
    EXPECT_EQ(list.getInsertPos(), -1);
    EXPECT_EQ(list.getCurrItemIndex(), -1);
    EXPECT_EQ(list.getAnchorIndex(), -1);
    EXPECT_FALSE(list.isLayoutComputed());
    // The current index changes once, directly from 0 to -1, with no value in between.
    EXPECT_EQ(log.curIndexChanges, (std::vector<std::pair<int, int>>{{0, -1}}));
    // The last argument was false, so only the item is gone and the file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(page('a')));
}

TEST_F(ListTest, DeletingFilesKeepsOnlyThoseAnotherItemStillShows) {
    const QString tiff = writeTiff(dir.file("two.tif"), 2, 40, 30);
    addLetters("ab");
    ASSERT_TRUE(list.addItem(tiff));
    // The first page of the two-page file shares its file with the second; b does not.
    ASSERT_TRUE(list.removeItemFiles({{tiff, 0}, {page('b'), 0}}, true));
    EXPECT_TRUE(QFileInfo::exists(tiff));
    EXPECT_FALSE(QFileInfo::exists(page('b')));
    // This removes the last item that shows the file, so now the file itself is deleted.
    ASSERT_TRUE(list.removeItemFile(tiff, 1, true));
    EXPECT_FALSE(QFileInfo::exists(tiff));
    ASSERT_TRUE(list.removeAllItems(true));
    EXPECT_FALSE(QFileInfo::exists(page('a')));
}

TEST_F(ListTest, InsertPositionBounds) {
    EXPECT_FALSE(list.setInsertPos(0));  // empty list
    addLetters("abc");
    // -1 stands for the end and is stored as the real position, 3 for three items.
    ASSERT_TRUE(list.setInsertPos(-1));
    EXPECT_EQ(list.getInsertPos(), 3);
    // Valid positions run from 0 to the item count; 4 is past the end, and below zero only -1 has
    // a meaning.
    EXPECT_FALSE(list.setInsertPos(4));
    EXPECT_FALSE(list.setInsertPos(-2));
    ASSERT_TRUE(list.setInsertPos(0));
    EXPECT_EQ(list.getInsertPos(), 0);
}

TEST_F(ListTest, SetCurrItemKeepsTheAnchor) {
    addLetters("abcdefg");
    // Moving an item onto its own place leaves the order alone but makes it the anchor. This sets
    // the anchor apart from the current item for the check below.
    ASSERT_TRUE(list.moveItem(1, 1));  // anchor 1
    ASSERT_TRUE(list.setCurrItem(5));
    EXPECT_EQ(list.getCurrItemIndex(), 5);
    EXPECT_EQ(list.getAnchorIndex(), 1);
    EXPECT_EQ(selected(list), std::vector<int>{5});
    EXPECT_FALSE(list.setCurrItem(7));
}

TEST_F(ListTest, UpdateItemRefusesAnIdentityAlreadyListed) {
    addLetters("ab");
    const QDateTime now = QFileInfo(page('c')).lastModified();
    // The three refusals differ: the item's own identity, the identity of another item, and page
    // index 1 in a file with one page.
    EXPECT_FALSE(list.updateItem(0, {page('a'), 1, 0, now}, false));
    EXPECT_FALSE(list.updateItem(0, {page('b'), 1, 0, now}, false));
    EXPECT_FALSE(list.updateItem(0, {page('c'), 1, 1, now}, false));
    SignalLog log(list);
    // Finds the item by file and page instead of by its index, and replaces it in place, so c
    // takes the position of a.
    ASSERT_TRUE(list.updateItemFile(page('a'), 0, {page('c'), 1, 0, now}, true));
    EXPECT_EQ(order(), Letters("cb"));
    EXPECT_EQ(log.names.back(), "itemInfos");
}

TEST_F(ListTest, CacheItemsAreThoseUnderTheCacheFolder) {
    QDir(dir.path()).mkdir("cache");
    const QString cached = writeJpeg(dir.file("cache/p1.jpg"), 20, 20);
    addLetters("a");
    ASSERT_TRUE(list.addItem(cached));
    // The folder is given in another letter case and with a slash at its end, and the file under
    // it must still be recognized.
    ASSERT_TRUE(list.setCacheFolder(dir.path() + "/Cache/"));
    std::vector<int> indexes;
    list.getCacheItemIndexs(indexes);
    EXPECT_EQ(indexes, std::vector<int>{1});
    EXPECT_TRUE(list.isCacheItem(cached, 0));
    EXPECT_FALSE(list.isCacheItem(page('a'), 0));
    // Page a is no cache item, so only index 1 can be returned, whether or not a is selected.
    list.getSelectedCacheItemIndexs(indexes);
    EXPECT_EQ(indexes, std::vector<int>{1});
}

TEST_F(ListTest, FileCheckDropsVanishedFilesAndReportsChangedOnes) {
    addLetters("abc");
    SignalLog log(list);
    ASSERT_TRUE(QFile::remove(page('b')));
    QFile c(page('c'));
    ASSERT_TRUE(c.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        c.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    c.close();
    ASSERT_TRUE(list.checkItemFiles(false));
    EXPECT_EQ(order(), Letters("ac"));
    // The index is that of c after b was dropped, 1 and no longer 2, so the removal comes before
    // the report.
    EXPECT_EQ(log.modifiedIndexes, std::vector<int>{1});
    EXPECT_EQ(list.getCurrItemIndex(), 1);
    EXPECT_EQ(list.getInsertPos(), 2);
    // Unchanged files are reported only when forced.
    log.clear();
    ASSERT_TRUE(list.checkItemFiles(false));
    EXPECT_TRUE(log.names.empty());
    // The last argument forces the report, although the file has not changed.
    ASSERT_TRUE(list.refreshItem(page('a'), 0, true));
    EXPECT_EQ(log.modifiedIndexes, std::vector<int>{0});
}

TEST_F(ListTest, TheTimerFindsVanishedFilesByItself) {
    addLetters("ab");
    ASSERT_TRUE(QFile::remove(page('a')));
    // No check is called here. The list's own timer has to find the missing file within five
    // seconds, while the wait lets events run.
    EXPECT_TRUE(waitFor([&] { return list.getItemCount() == 1; }, 5000));
    EXPECT_EQ(order(), Letters("b"));
}
