// Thumbnail decoding: pictures are made on pool threads, come back by task handle to the item
// that still holds the task, are fitted to the item size, and stale ones are dropped.
#include <sched.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "QarnImgFmt.h"
#include "support/list_fixture.h"

using namespace pages_test;

namespace {

bool allDecoded(const LumoThumbnail& list) {
    for (int i = 0; i < list.getItemCount(); ++i)
        if (list.isItemDecoding(i)) return false;
    return true;
}

}  // namespace

TEST_F(ListTest, PicturesAreDecodedOffTheGuiThreadAndFitTheItemSize) {
    QThread* gui = QThread::currentThread();
    // The list takes a picture before this handler has counted it: the counts outlive the body
    // and are waited for.
    struct counts {
        std::atomic<int> offGui{0}, onGui{0};
    };
    const auto seen = std::make_shared<counts>();
    QObject::connect(
        &list, &LumoThumbnail::itemUpdate, &list,
        [seen, gui](LUMOTHREADPOOLTASK, QImage) {
            (QThread::currentThread() == gui ? seen->onGui : seen->offGui)++;
        },
        Qt::DirectConnection);
    ASSERT_TRUE(list.setItemSize(120));
    const QString wide = writeJpeg(dir.file("wide.jpg"), 1000, 500);
    const QString small = writeJpeg(dir.file("small.jpg"), 50, 40);
    const QString tiff = writeTiff(dir.file("three.tif"), 3, 300, 600);
    ASSERT_TRUE(list.addItems({wide, small, tiff}));
    EXPECT_TRUE(list.isItemDecoding(0));
    ASSERT_TRUE(waitFor([&] { return allDecoded(list) && seen->offGui + seen->onGui >= 5; }));
    EXPECT_EQ(seen->offGui.load(), 5);
    EXPECT_EQ(seen->onGui.load(), 0);
    EXPECT_EQ(list.itemThumbImage(0).size(), QSize(120, 60));
    EXPECT_EQ(list.itemThumbImage(1).size(), QSize(50, 40));
    // Each page of the file is its own picture: the pages differ in width.
    EXPECT_EQ(list.itemThumbImage(2).size(), QSize(60, 120));
    EXPECT_EQ(list.itemThumbImage(4).size(), QSize(64, 120));
}

// The decode never takes the GUI thread's core: its workers run only on cores nothing else wants,
// all but one of the process, which runs at a lower priority so that pictures still come on a
// machine whose cores are all busy.
TEST_F(ListTest, PicturesAreDecodedInTheIdleSchedulingClassButByOneWorker) {
    if (QThread::idealThreadCount() < 3) GTEST_SKIP() << "needs two decode workers";
    // What the workers record outlives this body: a worker woken from its wait may still take
    // the lock after the checks below, until the list joins it.
    struct seen {
        std::mutex mutex;
        std::condition_variable arrived;
        std::map<std::thread::id, int> policies;
        std::map<std::thread::id, int> nices;
    };
    const auto workers = std::make_shared<seen>();
    QObject::connect(
        &list, &LumoThumbnail::itemUpdate, &list,
        [workers](LUMOTHREADPOOLTASK, QImage) {
            // Each worker waits here until a second one has come, so two of them decode.
            std::unique_lock<std::mutex> hold(workers->mutex);
            workers->policies[std::this_thread::get_id()] = sched_getscheduler(0);
            workers->nices[std::this_thread::get_id()] = getpriority(PRIO_PROCESS, 0);
            workers->arrived.notify_all();
            workers->arrived.wait_for(hold, std::chrono::seconds(10),
                                      [&] { return workers->policies.size() >= 2; });
        },
        Qt::DirectConnection);
    addLetters("abcd");
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    const int guiNice = getpriority(PRIO_PROCESS, 0);
    std::lock_guard<std::mutex> hold(workers->mutex);
    ASSERT_GE(workers->policies.size(), 2u);
    int normal = 0;
    for (const auto& worker : workers->policies) {
        if (worker.second == SCHED_IDLE) continue;
        ++normal;
        EXPECT_GT(workers->nices[worker.first], guiNice);
    }
    EXPECT_EQ(normal, 1);
}

TEST_F(ListTest, AOneBitPageShowsWhiteWhereItsBitsAreSet) {
    const QString bmp = writeBmp1(dir.file("mono.bmp"), 64, 16);
    ASSERT_TRUE(list.addItem(bmp));
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    const QImage picture = list.itemThumbImage(0);
    ASSERT_EQ(picture.size(), QSize(64, 16));
    EXPECT_EQ(qGray(picture.pixel(2, 5)), 255);  // stripe of set bits
    EXPECT_EQ(qGray(picture.pixel(10, 5)), 0);   // stripe of clear bits
}

TEST_F(ListTest, AnUnreadablePageKeepsTheDefaultPicture) {
    addLetters("a");
    QFile broken(page('a'));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("broken now");
    broken.close();
    ASSERT_TRUE(list.refreshItem(page('a'), 0, true));
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    EXPECT_TRUE(list.itemThumbImage(0).isNull());
}

TEST_F(ListTest, APictureForATaskNoItemHoldsIsDroppedAndItsTaskFreed) {
    addLetters("ab");
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    const QImage before = list.itemThumbImage(0);
    // A finished task of our own that no item holds, as a removed item's would be.
    LumoThreadPool pool = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPool(1, &pool), LUMO_OK);
    LumoThreadPoolTask task = nullptr;
    auto* data = new DecodeTaskData{page('a'), 0, 10, 10};
    ASSERT_EQ(LumoBase_CreateThreadPoolTask(
                  pool, data, [](LumoThreadPool, LumoThreadPoolTask, void*) {}, nullptr, &task),
              LUMO_OK);
    QImage stale(10, 10, QImage::Format_RGB888);
    stale.fill(Qt::red);
    list.on_itemUpdate(task, stale);  // frees the task and its data (the sanitizer build checks)
    EXPECT_EQ(list.itemThumbImage(0), before);
    EXPECT_EQ(list.itemThumbImage(1).size(), before.size());
    LumoBase_DestroyThreadPool(pool);
}

TEST_F(ListTest, RemovingItemsWhileTheyDecodeDropsTheirPictures) {
    std::vector<QString> pages;
    for (int i = 0; i < 12; ++i)
        pages.push_back(writeJpeg(dir.file(QString("p%1.jpg").arg(i)), 1600, 1200));
    ASSERT_TRUE(list.addItems(pages));
    ASSERT_TRUE(list.removeItems({0, 1, 2, 3, 4, 5}, false));
    ASSERT_TRUE(list.removeAllItems(false));
    addLetters("a");
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    // Only a's own picture reaches it: 32 x 24, not a 160-wide one of the removed pages.
    EXPECT_EQ(list.itemThumbImage(0).size(), QSize(32, 24));
    // Let the pictures of the removed pages come back to no item.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.getItemCount(), 1);
}

TEST_F(ListTest, OnlyTheLastItemSizeIsStored) {
    std::vector<QString> pages;
    for (int i = 0; i < 6; ++i)
        pages.push_back(writeJpeg(dir.file(QString("p%1.jpg").arg(i)), 800, 400));
    ASSERT_TRUE(list.addItems(pages));
    ASSERT_TRUE(list.setItemSize(200));
    ASSERT_TRUE(list.setItemSize(100));
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    for (int i = 0; i < list.getItemCount(); ++i)
        EXPECT_EQ(list.itemThumbImage(i).size(), QSize(100, 50)) << i;
}

TEST_F(ListTest, ItemSizeBounds) {
    EXPECT_EQ(list.getItemSize(), 160);
    EXPECT_FALSE(list.setItemSize(59));
    EXPECT_FALSE(list.setItemSize(241));
    addLetters("a");
    ASSERT_TRUE(waitFor([&] { return allDecoded(list); }));
    EXPECT_TRUE(list.setItemSize(160));
    EXPECT_FALSE(list.isItemDecoding(0));  // the same size restarts nothing
    EXPECT_TRUE(list.setItemSize(60));
    EXPECT_TRUE(list.setItemSize(240));
}

TEST(ThumbDecode, ScaledImageToFitShrinksButNeverEnlarges) {
    const struct {
        QSize picture, box, result;
    } cases[] = {
        {{1000, 500}, {120, 120}, {120, 60}}, {{500, 1000}, {120, 120}, {60, 120}},
        {{50, 40}, {120, 120}, {50, 40}},     {{300, 600}, {200, 100}, {50, 100}},
        {{50, 40}, {0, 120}, {0, 0}},         {{4000, 10}, {120, 120}, {120, 1}},
    };
    for (const auto& c : cases) {
        QImage picture(c.picture, QImage::Format_RGB888);
        picture.fill(Qt::gray);
        const QImage result = scaledImageToFit(picture, c.box.width(), c.box.height());
        EXPECT_EQ(result.size(), c.result) << c.picture.width();
        if (!result.isNull()) {
            EXPECT_NE(result.constBits(), picture.constBits());
        }
    }
}

// A JPEG page is decoded at a reduced scale for its thumbnail; the picture still shows the page
// as the full decode, fitted to the same box, does: same size, colours in place, same rows.
TEST(ThumbDecode, AJpegPageDecodedAtThumbnailSizeShowsThePage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        LumoUInt type;
        QSize page, box;
    } cases[] = {
        {LUMO_IMAGE_RGB, {2480, 1754}, {120, 120}},  // 1/8 covers the box
        {LUMO_IMAGE_RGB, {1000, 1400}, {300, 300}},  // only 1/4 does
        {LUMO_IMAGE_GRAY, {1240, 1754}, {150, 150}},
        {LUMO_IMAGE_RGB, {90, 70}, {120, 120}},  // smaller than the box: full size
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString("page%1.jpg").arg(n++));
        ImagePtr image = makeImage(c.page.width(), c.page.height(), c.type);
        LumoImgFmtSaveInfo save{};
        save.jpegQuality = 95;
        ASSERT_EQ(LumoImgFmt_SaveImage(image.get(), LUMO_IMGFMT_JPEG, &save,
                                       QFile::encodeName(path).constData()),
                  LUMO_OK);
        LumoImage full = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadImage(QFile::encodeName(path).constData(), 0, nullptr, 0,
                                       LUMO_ORIGIN_TOP_LEFT, &full),
                  LUMO_OK);
        const QImage want = scaledImageToFit(lumoImageToQImage(full), c.box.width(), c.box.height())
                                .convertToFormat(QImage::Format_RGB888);
        LumoBase_DestroyImage(full);
        const QImage got = decodePagePicture({path, 0, c.box.width(), c.box.height()})
                               .convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(got.size(), want.size()) << n;
        double difference = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LT(difference / (3.0 * got.width() * got.height()), 4.0) << n;
    }
}

// A page cut short (a scan still being written, a broken copy) shows what it has, as the full
// decode does: the picture of the page's size, not the default one.
TEST(ThumbDecode, AJpegPageCutShortStillGivesItsPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cut.jpg");
    ImagePtr image = makeImage(1000, 500, LUMO_IMAGE_RGB);
    LumoImgFmtSaveInfo save{};
    save.jpegQuality = 95;
    ASSERT_EQ(LumoImgFmt_SaveImage(image.get(), LUMO_IMGFMT_JPEG, &save,
                                   QFile::encodeName(path).constData()),
              LUMO_OK);
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() / 2));
    EXPECT_EQ(decodePagePicture({path, 0, 120, 120}).size(), QSize(120, 60));
}

TEST(ThumbDecode, OnlyTheFourNaturalTypesConvert) {
    for (LumoUInt type : {LUMO_IMAGE_BINARY, LUMO_IMAGE_GRAY, LUMO_IMAGE_BGR, LUMO_IMAGE_RGB,
                          LUMO_IMAGE_BGRA, LUMO_IMAGE_RGBA}) {
        ImagePtr image = makeImage(30, 20, type);
        const QImage picture = lumoImageToQImage(image.get());
        const bool natural = type != LUMO_IMAGE_BGR && type != LUMO_IMAGE_BGRA;
        EXPECT_EQ(!picture.isNull(), natural) << type;
        if (natural) {
            EXPECT_EQ(picture.size(), QSize(30, 20));
        }
    }
    ImagePtr rgb = makeImage(30, 20, LUMO_IMAGE_RGB);
    EXPECT_EQ(qRed(lumoImageToQImage(rgb.get()).pixel(29, 0)), 255);
    EXPECT_EQ(qBlue(lumoImageToQImage(rgb.get()).pixel(29, 0)), 60);
}

TEST_F(ListTest, DestroyingTheListWhileAPictureIsOnItsWayFreesItsTask) {
    std::vector<QString> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(writeJpeg(dir.file(QString("p%1.jpg").arg(i)), 1600, 1200));
    auto doomed = std::make_unique<LumoThumbnail>();
    ASSERT_TRUE(doomed->addItems(pages));
    QThread::msleep(5);  // the first decode is running now
    ASSERT_TRUE(doomed->removeAllItems(false));
    // No event is processed: the running task's picture is still queued when the list goes.
    // The leak check of the sanitizer build fails here if its task and data are not freed.
    doomed.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(ListTest, PagesWithNamesOutsideTheAnsiCodePageStillDecode) {
    // Under a Chinese code page the file system still names files in UTF-8: the page list must
    // open them by their file-system names.
    ASSERT_EQ(LumoBase_SetAnsiCodePage(936), LUMO_OK);
    const QString name = writeJpeg(dir.file(QString::fromUtf8("页面 ü.jpg")), 40, 30);
    const bool added = list.addItem(name);
    const bool decoded = added && waitFor([&] { return allDecoded(list); });
    const std::string gbk = toLocal8BitString(QString::fromUtf8("页"));
    LumoBase_SetAnsiCodePage(65001);
    ASSERT_TRUE(added);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(list.itemThumbImage(0).size(), QSize(40, 30));
    EXPECT_EQ(gbk, std::string("\xD2\xB3"));
    EXPECT_EQ(toLocal8BitString(QString::fromUtf8("页")), std::string("\xE9\xA1\xB5"));
}

TEST(ThumbDecode, StandardisedNamesUseOneSeparator) {
    EXPECT_EQ(standardiseFileName("a\\\\b//c\\d.jpg"), QString("a/b/c/d.jpg"));
    EXPECT_EQ(standardiseFileName("//server/share"), QString("//server/share"));
    EXPECT_EQ(standardiseFileName(QString(600, QChar('x'))), QString(600, QChar('x')));
}
