// Layout of the page list (strips and grid, bars, clamping) and what it paints, read from a grab.
#include "support/list_fixture.h"

using namespace pages_test;

namespace {

bool allDecoded(const LumoThumbnail& list) {
    for (int i = 0; i < list.getItemCount(); ++i)
        if (list.isItemDecoding(i)) return false;
    return true;
}

QImage grab(LumoThumbnail& list) {
    return list.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(ListTest, AVerticalStripShowsOnlyTheBarItNeedsAndCentresItsColumn) {
    list.resize(200, 300);
    ASSERT_TRUE(list.setItemSize(120));
    ASSERT_TRUE(list.setLayoutType(LumoThumbnail::VerticalStrip));
    addLetters("abc");
    const ScrolledRect content = list.contentRect();
    EXPECT_DOUBLE_EQ(content.right - content.left, 140);
    EXPECT_DOUBLE_EQ(content.bottom - content.top, 400);
    EXPECT_TRUE(list.scrollBars().verticalShown);
    EXPECT_FALSE(list.scrollBars().horizontalShown);
    EXPECT_DOUBLE_EQ(content.left, 22);  // (184 - 140) / 2
    // The current (last) item was scrolled into view: the content ends at the bottom.
    EXPECT_DOUBLE_EQ(content.bottom, 300);
    EXPECT_EQ(list.itemRect(2), QRect(32, 300 - 130, 120, 120));
}

TEST_F(ListTest, AfterRemovalsTheGridStartsAtTheTopLeft) {
    list.resize(400, 300);
    addLetters("abcdefgh");  // 2 columns of 170, 4 rows: taller than the widget
    EXPECT_TRUE(list.scrollBars().verticalShown);
    EXPECT_LT(list.contentRect().top, 0);
    ASSERT_TRUE(list.removeItems({2, 3, 4, 5, 6, 7}, false));
    EXPECT_FALSE(list.scrollBars().verticalShown);
    EXPECT_DOUBLE_EQ(list.contentRect().top, 0);
    EXPECT_DOUBLE_EQ(list.contentRect().left, 0);
    EXPECT_EQ(list.itemRect(1), QRect(180, 10, 160, 160));
}

TEST_F(ListTest, AHorizontalStripStartsAtItsBeginningAndIsCentredAcross) {
    list.resize(400, 300);
    ASSERT_TRUE(list.setLayoutType(LumoThumbnail::HorizontalStrip));
    addLetters("ab");
    EXPECT_DOUBLE_EQ(list.contentRect().left, 0);
    EXPECT_DOUBLE_EQ(list.contentRect().top, 60);  // (300 - 180) / 2
    EXPECT_EQ(list.insertMarkRect(1), QRect(180 - 8, 70, 6, 160));
    EXPECT_EQ(list.insertMarkRect(2), QRect(180 + 161, 70, 6, 160));
    EXPECT_EQ(list.hitTestItem(QPoint(185, 80)), 1);
    EXPECT_EQ(list.hitTestItem(QPoint(175, 80)), -1);
}

TEST(ThumbLayout, PicturesFitIntoTheirRectangle) {
    const struct {
        QSize picture;
        QRect fitted;
    } cases[] = {
        {{300, 100}, {0, 40, 120, 40}},
        {{100, 300}, {40, 0, 40, 120}},
        {{50, 40}, {35, 40, 50, 40}},
        {{0, 40}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitRectInto(c.picture.width(), c.picture.height(), QRect(0, 0, 120, 120)),
                  c.fitted)
            << c.picture.width() << "x" << c.picture.height();
}

TEST_F(ListTest, ItemsArePaintedWithShadowSelectionFrameAndCacheMark) {
    list.resize(400, 300);
    ASSERT_TRUE(list.setItemSize(120));
    addLetters("ab");
    ASSERT_TRUE(list.setCurrItem(1));
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    QImage image = grab(list);
    EXPECT_EQ(image.pixel(5, 5), qRgb(250, 250, 250));
    // Item 0 at (10, 10): its 32 x 24 picture sits centred in the rectangle shrunk by 6.
    const QRect picture(10 + 6 + (108 - 32) / 2, 10 + 6 + (108 - 24) / 2, 32, 24);
    EXPECT_EQ(list.itemRect(0), QRect(10, 10, 120, 120));
    const int inside = qBlue(image.pixel(picture.x() + 1, picture.y() + 1));
    EXPECT_NEAR(inside, 60, 20);  // the page's own colour: blue 60
    const int ring1 = qGray(image.pixel(picture.x() - 1, picture.y() + 10));
    const int ring4 = qGray(image.pixel(picture.x() - 4, picture.y() + 10));
    const int ring6 = qGray(image.pixel(picture.x() - 6, picture.y() + 10));
    EXPECT_LT(ring1, ring4);
    EXPECT_LT(ring4, ring6);
    EXPECT_EQ(ring6, 250);
    EXPECT_EQ(image.pixel(10, 10), qRgb(250, 250, 250));  // neither selected nor current
    // Item 1 at (140, 10): selected (darkened by alpha 96) and framed in blue.
    EXPECT_EQ(image.pixel(140, 10), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(140 + 119, 10 + 119), qRgb(0, 0, 255));
    EXPECT_NEAR(qGray(image.pixel(143, 13)), 250 * (255 - 96) / 255, 2);

    ASSERT_TRUE(list.setCacheFolder(dir.path()));
    image = grab(list);
    const QRgb mark = image.pixel(17, 23);  // inside item 0's cache badge
    EXPECT_GT(qRed(mark), qBlue(mark) + 80);
}

TEST_F(ListTest, TheScrollBarsArePaintedOverTheList) {
    list.resize(400, 200);
    addLetters("abcdefgh");
    ASSERT_TRUE(list.scrollBars().verticalShown);
    const QImage image = grab(list);
    // Track picture (240, 240, 240) at the right edge, away from the slider's thin line.
    EXPECT_EQ(image.pixel(400 - 2, 100), qRgb(240, 240, 240));
    EXPECT_EQ(image.pixel(400 - 20, 100), qRgb(250, 250, 250));
}
