// Turning single-page files on disk: the pixels follow the turn, a quarter turn exchanges the
// resolution, a page that needs no turn is not rewritten, and a failed load leaves the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <array>

#include "QarnImgFmt.h"
#include "rotate/page_rotate.h"
#include "support/page_files.h"

using namespace pages_test;

namespace {

// Builds the item record handed to rotatePageFile. The count matters: the default of 1 lets the
// file be turned, while a larger count makes the call leave it alone.
LumoThumbItemInfo page(const QString& file, int count = 1) {
    LumoThumbItemInfo info;
    info.fileName = file;
    info.pageCount = count;
    return info;
}

// A 100 x 50 colour page at 300 x 200 DPI in a lossless TIFF file.
QString writePage(const QString& path) {
    // Unequal sides and unequal DPI make a forgotten exchange visible: a quarter turn has to give
    // 50 x 100 at 200 x 300, while a half turn keeps 100 x 50 at 300 x 200.
    ImagePtr image = makeImage(100, 50, LUMO_IMAGE_RGB);
    LumoBase_SetImageDpi(image.get(), 300, 200);
    EXPECT_EQ(LumoImgFmt_SaveImage(image.get(), LUMO_IMGFMT_TIFF, nullptr,
                                   QFile::encodeName(path).constData()),
              LUMO_OK);
    return path;
}

// The returned ImagePtr owns the loaded image. The check is an EXPECT because an ASSERT returns
// without a value and so cannot stand in a function that returns one.
ImagePtr load(const QString& path) {
    LumoImage image = nullptr;
    EXPECT_EQ(LumoImgFmt_LoadImage(QFile::encodeName(path).constData(), 0, nullptr, 0, 1, &image),
              LUMO_OK);
    return ImagePtr(image);
}

// The array starts at zero, so any byte the library leaves unwritten compares equal between two
// pixels.
std::array<unsigned char, 4> pixel(LumoImage image, int x, int y) {
    std::array<unsigned char, 4> p{};
    EXPECT_EQ(LumoBase_GetImagePixel(image, LumoUInt(x), LumoUInt(y), p.data()), LUMO_OK);
    return p;
}

// A file that cannot be opened reads as an empty array.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PageRotate, PixelsAndResolutionFollowEachTurn) {
    const int W = 100, H = 50;
    const struct {
        int rotation;
        int width, height;
        LumoUInt xDpi, yDpi;
        mode_t mode;
        // Where the pixel (x, y) of the turned page comes from.
        std::array<int, 2> (*source)(int x, int y);
    } cases[] = {
        {0, H, W, 200, 300, 0644,
         [](int x, int y) {
             // Clockwise: the top right pixel of the turned page, (49, 0), comes from (0, 49 - 49)
             // = (0, 0), the old top left.
             return std::array<int, 2>{y, H - 1 - x};
         }},
        {1, W, H, 300, 200, 0640,
         [](int x, int y) {
             // Half turn: (0, 0) comes from (99, 49), the opposite corner.
             return std::array<int, 2>{W - 1 - x, H - 1 - y};
         }},
        {2, H, W, 200, 300, 0604,
         [](int x, int y) {
             // Counter-clockwise: (0, 0) comes from (99 - 0, 0) = (99, 0), the old top right.
             return std::array<int, 2>{W - 1 - y, x};
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString file = writePage(dir.file("p.tif"));
        // The turned file keeps the page's permissions, not those of a new temporary file.
        const QByteArray local = QFile::encodeName(file);
        // The three cases use different modes, so a turn that gave the file one fixed mode could
        // match at most one of them.
        ASSERT_EQ(::chmod(local.constData(), c.mode), 0);
        // Loaded before the turn because the call rewrites the same path; afterwards the old
        // pixels can no longer be read from disk.
        ImagePtr before = load(file);
        // With automatic mode off, the rotation number alone decides the turn and no OCR engine is
        // needed.
        const RotateOutcome out = rotatePageFile(page(file), c.rotation, false, nullptr);
        EXPECT_EQ(out.code, 0u);
        EXPECT_TRUE(out.written);
        ImagePtr after = load(file);
        LumoImageInfo info{};
        LumoBase_GetImageInfo(after.get(), &info);
        EXPECT_EQ(int(info.width), c.width) << c.rotation;
        EXPECT_EQ(int(info.height), c.height) << c.rotation;
        LumoUInt x = 0, y = 0;
        LumoBase_GetImageDpi(after.get(), &x, &y);
        EXPECT_EQ(x, c.xDpi) << c.rotation;
        EXPECT_EQ(y, c.yDpi) << c.rotation;
        // The two upper corners tell a clockwise from a counter-clockwise turn, and the third
        // point lies off both centre lines. For rotation 0 it is (7, 97), which comes from (97, 49
        // - 7) = (97, 42).
        for (const auto& at : {std::array<int, 2>{0, 0}, std::array<int, 2>{c.width - 1, 0},
                               std::array<int, 2>{7, c.height - 3}}) {
            const auto from = c.source(at[0], at[1]);
            EXPECT_EQ(pixel(after.get(), at[0], at[1]), pixel(before.get(), from[0], from[1]))
                << c.rotation << " at " << at[0] << "," << at[1];
        }
        struct stat st {};
        ASSERT_EQ(::stat(local.constData(), &st), 0);
        // The mask drops the file type bits that stat puts in the same field and keeps the
        // permission bits with setuid, setgid and sticky.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.rotation;
        // No temporary file is left beside the page.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// The bytes are compared, not the pixels, since saving a JPEG again would change the file even if
// the picture looked the same.
TEST(PageRotate, APageThatNeedsNoTurnIsNotRewritten) {
    TempDir dir;
    const QString file = writeJpeg(dir.file("p.jpg"), 64, 48);
    const QByteArray before = bytesOf(file);
    // Automatic mode without an engine finds no direction: no turn.
    const RotateOutcome out = rotatePageFile(page(file), 0, true, nullptr);
    EXPECT_EQ(out.code, 0u);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(bytesOf(file), before);
}

// The half turn is asked for outright, so it is the page count of 2 that prevents it. Skipping
// such a file counts as success: the code stays 0 and only the written flag tells the caller that
// nothing happened.
TEST(PageRotate, MultiPageFilesAreNeverTurned) {
    TempDir dir;
    const QString file = writeTiff(dir.file("m.tif"), 2, 40, 20);
    const QByteArray before = bytesOf(file);
    const RotateOutcome out = rotatePageFile(page(file, 2), 1, false, nullptr);
    EXPECT_EQ(out.code, 0u);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(bytesOf(file), before);
}

// Besides the error code, the missing path must not come into being through the failed attempt.
TEST(PageRotate, AFileThatCannotBeLoadedGivesTheLoadsCode) {
    TempDir dir;
    const RotateOutcome out = rotatePageFile(page(dir.file("gone.jpg")), 1, false, nullptr);
    EXPECT_NE(out.code, 0u);
    EXPECT_FALSE(out.written);
    EXPECT_FALSE(QFile::exists(dir.file("gone.jpg")));
}

// Values 2 and 3 need opposite quarter turns. If they were exchanged, a page lying on its side
// would end upside down instead of upright.
TEST(PageRotate, TextDirectionsMapToTheTurnThatRightsThem) {
    EXPECT_EQ(turnOfTextDirection(1), PageTurn::None);
    EXPECT_EQ(turnOfTextDirection(0), PageTurn::None);
    EXPECT_EQ(turnOfTextDirection(2), PageTurn::CounterClockwise);
    EXPECT_EQ(turnOfTextDirection(3), PageTurn::Clockwise);
    EXPECT_EQ(turnOfTextDirection(4), PageTurn::Half);
}

}  // namespace
