// Saves a picture of the page list with a rubber band being drawn over its thumbnails (run on a
// display, under xvfb-run): build/artifacts/app/thumbnail_rubber_band.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

#include "pagelist/lumo_thumbnail.h"
#include "support/page_files.h"

using namespace pages_test;

TEST(Screenshot, PageListWithARubberBand) {
    TempDir dir;
    std::vector<QString> names;
    for (int i = 0; i < 9; ++i)
        names.push_back(writeJpeg(dir.file(QString("p%1.jpg").arg(i)), 120 + i * 10, 160));
    LumoThumbnail list;
    list.resize(560, 420);
    list.setItemSize(120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(list.addItems(names));
    ASSERT_TRUE(waitFor([&] { return !list.isItemDecoding(8); }));
    ASSERT_TRUE(list.setCurrItem(0));
    // A press in the gap between the first two rows, dragged across four items.
    const QPoint start(list.itemRect(0).left() + 30, list.itemRect(0).bottom() + 5);
    const QPoint end(list.itemRect(5).left() + 40, list.itemRect(5).top() + 50);
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = start + (end - start) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &move);
    }
    ASSERT_TRUE(list.isRubberBandActive());
    QTest::qWait(100);
    const QString folder = QString::fromLocal8Bit(qgetenv("QARN_ARTIFACTS"));
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/thumbnail_rubber_band.png";
    ASSERT_TRUE(list.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 5000);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, end);
    std::vector<int> selected;
    list.getSelectedItemIndexs(selected);
    EXPECT_FALSE(selected.empty());
}
