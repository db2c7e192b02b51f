/*
 * Supplies the Qt application the widgets need and computes test images in memory, which the
 * format library then saves as real files. The file writers share makeImage, so a page's pixels
 * follow from its size and type alone. They record a failure without stopping the test and still
 * return the path. waitForImpl lets event-driven code progress by running the event loop between
 * checks of a condition.
 */
#include "support/page_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "QarnImgFmt.h"

namespace pages_test {

namespace {

// Widgets need the one application object; it lives for the whole test program.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they are static and outlive it.
        static int argc = 1;
        static char name[] = "pages_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// The initializer registers the environment before main() runs the tests; GoogleTest takes
// ownership and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

ImagePtr makeImage(int w, int h, LumoUInt type, LumoUInt dpi) {
    LumoImage raw = nullptr;
    if (LumoBase_CreateImage(w, h, type, LUMO_ORIGIN_TOP_LEFT, &raw) != LUMO_OK) return nullptr;
    ImagePtr image(raw);
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    LumoBase_GetImageInfo(raw, &info);
    LumoBase_GetImageData(raw, &data);
    for (int y = 0; y < h; ++y) {
        // Rows are found through widthStep, since they may be padded beyond their pixels.
        unsigned char* row = data + static_cast<size_t>(y) * info.widthStep;
        for (int x = 0; x < w; ++x) {
            // The ramp runs from 0 to 255 across the width: with w = 64, x = 31 gives 31 * 255 /
            // 63 = 125. The max() avoids dividing by zero when the image is one pixel wide.
            const unsigned char r = static_cast<unsigned char>(x * 255 / std::max(1, w - 1));
            const unsigned char g = static_cast<unsigned char>(y * 255 / std::max(1, h - 1));
            switch (type) {
                case LUMO_IMAGE_BINARY:
                    // A byte is cleared when its first pixel is reached, then filled from the top
                    // bit down if its index is even: pixels 0 to 7 give 0xFF, 8 to 15 give 0x00.
                    if (x % 8 == 0) row[x / 8] = 0;
                    if ((x / 8) % 2 == 0) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                    break;
                case LUMO_IMAGE_GRAY:
                    row[x] = r;
                    break;
                case LUMO_IMAGE_RGB:
                    row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = 60;
                    break;
                case LUMO_IMAGE_BGR:
                    row[3 * x] = 60, row[3 * x + 1] = g, row[3 * x + 2] = r;
                    break;
                case LUMO_IMAGE_RGBA:
                    row[4 * x] = r, row[4 * x + 1] = g, row[4 * x + 2] = 60, row[4 * x + 3] = 255;
                    break;
                case LUMO_IMAGE_BGRA:
                    row[4 * x] = 60, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 255;
                    break;
                default:
                    break;
            }
        }
    }
    LumoBase_SetImageDpi(raw, dpi, dpi);
    return image;
}

TempDir::TempDir() {
    QTemporaryDir dir(QDir::tempPath() + "/pages-XXXXXX");
    // The QTemporaryDir is local and would delete the folder when the constructor returns;
    // ~TempDir removes it instead.
    dir.setAutoRemove(false);
    path_ = dir.path();
}

TempDir::~TempDir() { QDir(path_).removeRecursively(); }

QString writeJpeg(const QString& path, int w, int h) {
    ImagePtr image = makeImage(w, h, LUMO_IMAGE_RGB);
    LumoImgFmtSaveInfo save{};
    save.jpegQuality = 90;
    EXPECT_EQ(LumoImgFmt_SaveImage(image.get(), LUMO_IMGFMT_JPEG, &save,
                                   QFile::encodeName(path).constData()),
              LUMO_OK);
    return path;
}

QString writeBmp1(const QString& path, int w, int h) {
    ImagePtr image = makeImage(w, h, LUMO_IMAGE_BINARY);
    EXPECT_EQ(LumoImgFmt_SaveImage(image.get(), LUMO_IMGFMT_BMP, nullptr,
                                   QFile::encodeName(path).constData()),
              LUMO_OK);
    return path;
}

QString writeTiff(const QString& path, int pages, int w, int h) {
    LumoImageWriter writer = nullptr;
    EXPECT_EQ(
        LumoImgFmt_OpenImageWriter(QFile::encodeName(path).constData(), LUMO_IMGFMT_TIFF, &writer),
        LUMO_OK);
    LumoImgFmtSaveInfo save{};
    save.tiffCompression = 5;
    for (int i = 0; i < pages && writer; ++i) {
        // Pages widen by 10 pixels, so with w = 100 three pages are 100, 110 and 120 wide and can
        // be told apart by size.
        ImagePtr image = makeImage(w + 10 * i, h, LUMO_IMAGE_GRAY);
        EXPECT_EQ(LumoImgFmt_SaveImageToWriter(writer, image.get(), &save), LUMO_OK);
    }
    if (writer) {
        EXPECT_EQ(LumoImgFmt_CloseImageWriter(writer), LUMO_OK);
    }
    return path;
}

bool waitForImpl(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        // The time is looked at after the predicate, so a condition that already holds succeeds
        // even with a timeout of 0.
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace pages_test
