// The page list adding many files in slices from the event loop: the call returns before all are
// in, the rest arrive in order at the insert position, and what comes meanwhile (another add, a
// removal by index, a clear, the list's end, a query by file) finds the pages where they belong;
// the timer's file check of a long list runs in slices too.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "support/list_fixture.h"

using namespace pages_test;

namespace {

constexpr int kMany = 1000;

class SliceTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        for (int i = 0; i < kMany; ++i) {
            const QString name = dir.file(QString("p%1.jpg").arg(i, 4, 10, QChar('0')));
            ASSERT_TRUE(QFile::copy(page('a'), name));
            many.push_back(name);
        }
    }

    // The letters and numbers of the items in order, read by index (which adds nothing).
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (int i = 0; i < list.getItemCount(); ++i) {
            LumoThumbItemInfo info;
            list.getItemInfo(i, info);
            all.push_back(QFileInfo(info.fileName).baseName().toStdString());
        }
        return all;
    }

    static std::vector<std::string> manyNames() {
        std::vector<std::string> all;
        for (int i = 0; i < kMany; ++i)
            all.push_back(QString("p%1").arg(i, 4, 10, QChar('0')).toStdString());
        return all;
    }

    static std::vector<std::string> join(std::vector<std::string> a,
                                         const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    bool settled() {
        return waitFor([&] { return !list.isAddPending(); }, 60000);
    }

    std::vector<QString> many;
};

std::vector<int> selected(const LumoThumbnail& list) {
    std::vector<int> indexes;
    list.getSelectedItemIndexs(indexes);
    return indexes;
}

}  // namespace

TEST_F(SliceTest, AThousandFilesGoInFromTheEventLoopInOrderAtTheInsertPosition) {
    addLetters("ab");
    ASSERT_TRUE(list.setInsertPos(1));
    SignalLog log(list);
    ASSERT_TRUE(list.addItems(many));
    EXPECT_TRUE(list.isAddPending());
    EXPECT_LT(list.getItemCount(), kMany + 2);
    EXPECT_EQ(list.getCurrItemIndex(), list.getItemCount() - 1) << "b stays current";

    ASSERT_TRUE(settled());
    EXPECT_EQ(names(), join(join({"a"}, manyNames()), {"b"}));
    EXPECT_EQ(list.getCurrItemIndex(), kMany);
    EXPECT_EQ(list.getAnchorIndex(), kMany);
    EXPECT_EQ(list.getInsertPos(), kMany + 1);
    const std::vector<int> added = selected(list);
    ASSERT_EQ(added.size(), static_cast<size_t>(kMany));
    EXPECT_EQ(added.front(), 1);
    EXPECT_EQ(added.back(), kMany);
    // The slices are seen as they land; the last page becomes current once, at the end.
    EXPECT_GT(std::count(log.names.begin(), log.names.end(), "itemCount"), 1);
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "curItemInfo"), 1);
    EXPECT_TRUE(list.notes.isEmpty());
    EXPECT_TRUE(list.questions.isEmpty());
}

TEST_F(SliceTest, AnAddWhileSlicesArePendingLandsAfterThem) {
    addLetters("ab");
    ASSERT_TRUE(list.setInsertPos(1));
    ASSERT_TRUE(list.addItems(many));
    ASSERT_TRUE(list.isAddPending());
    ASSERT_TRUE(list.addItem(page('c')));
    ASSERT_TRUE(settled());
    EXPECT_EQ(names(), join(join({"a"}, manyNames()), {"c", "b"}));
    EXPECT_EQ(list.getCurrItemIndex(), kMany + 1);
    EXPECT_EQ(selected(list), (std::vector<int>{kMany + 1}));
}

TEST_F(SliceTest, RemovingByIndexWhilePendingRemovesThePageTheCallerSaw) {
    addLetters("ab");
    ASSERT_TRUE(list.setInsertPos(1));
    ASSERT_TRUE(list.addItems(many));
    ASSERT_TRUE(list.isAddPending());
    // b stands just after the pages added so far.
    const int b = list.getItemCount() - 1;
    ASSERT_TRUE(list.removeItems({b}, true));
    EXPECT_FALSE(list.isAddPending());
    EXPECT_EQ(names(), join({"a"}, manyNames()));
    EXPECT_FALSE(QFile::exists(page('b')));
    for (const QString& name : many) ASSERT_TRUE(QFile::exists(name)) << name.toStdString();
}

TEST_F(SliceTest, QueriesByFileSeeThePendingPages) {
    list.setCacheFolder(dir.path());
    ASSERT_TRUE(list.addItems(many));
    ASSERT_TRUE(list.isAddPending());
    // What the application asks before closing: every unsaved page, not only those in so far.
    std::vector<int> cached;
    list.getCacheItemIndexs(cached);
    EXPECT_EQ(cached.size(), static_cast<size_t>(kMany));
    EXPECT_EQ(list.findItem(many.back(), 0), kMany - 1);
}

TEST_F(SliceTest, ClearingOrClosingWhileSlicesArePendingLosesAndCrashesNothing) {
    addLetters("a");
    ASSERT_TRUE(list.addItems(many));
    ASSERT_TRUE(list.isAddPending());
    ASSERT_TRUE(list.removeAllItems(false));
    EXPECT_FALSE(list.isAddPending());
    // Nothing waiting comes back afterwards.
    EXPECT_FALSE(waitFor([&] { return list.getItemCount() != 0; }, 300));
    EXPECT_EQ(list.getCurrItemIndex(), -1);
    EXPECT_EQ(list.getInsertPos(), -1);
    addLetters("b");
    EXPECT_EQ(names(), (std::vector<std::string>{"b"}));

    auto closing = std::make_unique<AnsweringList>();
    ASSERT_TRUE(closing->addItems(many));
    ASSERT_TRUE(closing->isAddPending());
    closing.reset();
    waitFor([] { return false; }, 100);
    for (const QString& name : many) ASSERT_TRUE(QFile::exists(name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(page('a')));
}

TEST_F(SliceTest, TheTimersCheckOfAThousandPagesReachesTheLast) {
    ASSERT_TRUE(list.addItems(many));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(QFile::remove(many.back()));
    // The check runs in slices; the one that reaches the last page drops it.
    ASSERT_TRUE(waitFor([&] { return list.getItemCount() == kMany - 1; }, 20000));
    LumoThumbItemInfo last;
    ASSERT_TRUE(list.getItemInfo(kMany - 2, last));
    EXPECT_EQ(last.fileName, many[kMany - 2]);
}
