// Cutting pages into halves in the cache: sizes checked by identify, one file per half, and no
// half left behind for a page that could not be split.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "split/page_split.h"
#include "support/fake_host.h"
#include "support/identify.h"

using namespace pages_test;

namespace {

// The index counts from zero: index 2 of a three-page file is its last page.
LumoThumbItemInfo page(const QString& file, int count, int index) {
    LumoThumbItemInfo info;
    info.fileName = file;
    info.pageCount = count;
    info.pageIndex = index;
    return info;
}

// Counts the regular files in the host's cache folder, where the halves are written, so a half
// left over from a failed split shows up.
int cacheFiles(const FakeHost& host) {
    return int(QDir(host.cacheFolder()).entryList(QDir::Files).size());
}

// With the second argument true the cut is vertical. The first half gets the width divided by two
// and rounded down, the second gets the rest: 101 gives 50 and 51, so no column is lost.
TEST(PageSplit, OddWidthGivesALeftHalfOneColumnNarrower) {
    TempDir dir;
    FakeHost host;
    const QString file = writeJpeg(dir.file("odd.jpg"), 101, 60);
    SplitHalves halves;
    ASSERT_TRUE(splitPageFile(page(file, 1, 0), true, host, &halves));
    EXPECT_EQ(identifySize(halves.first), QSize(50, 60));
    EXPECT_EQ(identifySize(halves.second), QSize(51, 60));
    EXPECT_TRUE(halves.first.startsWith(host.cacheFolder()));
    EXPECT_EQ(identifySize(file), QSize(101, 60));  // the page file is not touched
}

// With the second argument false the height is cut by the same rule, 41 rows into 20 and 21, and
// the width stays whole. The half also keeps the page file's extension.
TEST(PageSplit, TopAndBottomCutsTheHeight) {
    TempDir dir;
    FakeHost host;
    const QString file = writeBmp1(dir.file("bw.bmp"), 64, 41);
    SplitHalves halves;
    ASSERT_TRUE(splitPageFile(page(file, 1, 0), false, host, &halves));
    EXPECT_TRUE(halves.first.endsWith(".bmp"));
    EXPECT_EQ(identifySize(halves.first), QSize(64, 20));
    EXPECT_EQ(identifySize(halves.second), QSize(64, 21));
}

// The pages differ in width so that a half shows which page it was cut from: index 0 gives 80 / 2
// = 40 and index 2 gives 100 / 2 = 50, while the middle page would give 45.
TEST(PageSplit, EachPageOfAMultiPageFileGivesItsOwnSingleImageHalves) {
    TempDir dir;
    FakeHost host;
    const QString file = writeTiff(dir.file("three.tif"), 3, 80, 40);  // widths 80, 90, 100
    SplitHalves a, b;
    ASSERT_TRUE(splitPageFile(page(file, 3, 0), true, host, &a));
    ASSERT_TRUE(splitPageFile(page(file, 3, 2), true, host, &b));
    // Two splits of the same file must not reuse each other's names, or fewer than four files
    // would remain.
    EXPECT_EQ(cacheFiles(host), 4);
    EXPECT_EQ(identifySize(a.first), QSize(40, 40));
    EXPECT_EQ(identifySize(b.second), QSize(50, 40));
    EXPECT_EQ(identifyFrames(b.second), 1);
    EXPECT_EQ(identifyFrames(file), 3);
}

// Both failures share one SplitHalves, which must still be empty after the second: a failed split
// hands out no path. The second case has a readable file but asks for index 5 where only index 0
// exists.
TEST(PageSplit, AMissingFileOrPageWritesNothing) {
    TempDir dir;
    FakeHost host;
    SplitHalves halves;
    EXPECT_FALSE(splitPageFile(page(dir.file("gone.jpg"), 1, 0), true, host, &halves));
    const QString file = writeTiff(dir.file("one.tif"), 1, 80, 40);
    EXPECT_FALSE(splitPageFile(page(file, 1, 5), true, host, &halves));
    EXPECT_TRUE(halves.first.isEmpty() && halves.second.isEmpty());
    EXPECT_EQ(cacheFiles(host), 0);
}

TEST(PageSplit, AFirstHalfIsRemovedWhenTheSecondCannotBeWritten) {
    TempDir dir;
    FakeHost host;
    // The host refuses from the second name on, so the first half gets its name and the second
    // does not.
    host.failNamesFrom(2);
    const QString file = writeJpeg(dir.file("p.jpg"), 100, 60);
    SplitHalves halves;
    EXPECT_FALSE(splitPageFile(page(file, 1, 0), true, host, &halves));
    // Shows that the split got as far as asking for the second name. Without this check, an empty
    // cache could also mean that it gave up before the first half.
    EXPECT_EQ(host.namesGiven(), 2);
    EXPECT_EQ(cacheFiles(host), 0);
}

}  // namespace
