/*
 * Makes page files, reads them back with outside tools, and runs a main window over them. The
 * writers build an image in memory, save it, destroy it and return the cleaned path. WindowFixture
 * prepares private folders first and then the window, because the window reads its settings as it
 * starts; tests then act through its actions and page list. Failures in the helpers are mostly
 * reported by EXPECT, so a test carries on after them.
 */
#include "support/window_fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include "QarnImgFmt.h"
#include "saveas/dialog_save_message_box.h"

namespace qarn::app::test {

LumoImage makePage(int w, int h, LumoUInt xDpi, LumoUInt yDpi, LumoUInt type, int fill) {
    LumoImage image = nullptr;
    EXPECT_EQ(LumoBase_CreateImage(w, h, type, LUMO_ORIGIN_TOP_LEFT, &image), LUMO_OK);
    unsigned char* data = nullptr;
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    LumoBase_GetImageData(image, &data);
    // Runs over widthStep * height, so padding at the row ends is filled too. A negative fill
    // gives bytes 0, 7, 14 and so on, wrapping past 255: index 37 gives 259, stored as 3.
    for (LumoUInt i = 0; i < info.widthStep * info.height; ++i)
        data[i] = fill < 0 ? (unsigned char)(i * 7) : (unsigned char)fill;
    LumoBase_SetImageDpi(image, xDpi, yDpi);
    return image;
}

QString writePage(const QString& path, int w, int h, LumoUInt xDpi, LumoUInt yDpi, LumoUInt type,
                  int fill) {
    LumoImage image = makePage(w, h, xDpi, yDpi, type, fill);
    EXPECT_EQ(LumoImgFmt_SaveImage(image, 0, nullptr, QFile::encodeName(path).constData()),
              LUMO_OK);
    LumoBase_DestroyImage(image);
    return QDir::cleanPath(path);
}

QString writeWhitePage(const QString& path, int w, int h) {
    return writePage(path, w, h, 200, 200, LUMO_IMAGE_RGB, 255);
}

LumoImage blankGreyPage(int) {
    LumoImage image = nullptr;
    LumoBase_CreateImage(32, 24, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, &image);
    return image;
}

QString writeTiff(const QString& path, int pages, const std::function<LumoImage(int)>& pageAt) {
    LumoTiffWriter writer = nullptr;
    EXPECT_EQ(LumoImgFmt_OpenTiffWriter(QFile::encodeName(path).constData(), &writer), LUMO_OK);
    for (int i = 0; i < pages; ++i) {
        LumoImage image = pageAt(i);
        LumoTiffSaveInfo save{1, 80, 2, 200, 200};
        EXPECT_EQ(LumoImgFmt_SaveImageToTiffWriter(writer, image, &save), LUMO_OK);
        LumoBase_DestroyImage(image);
    }
    EXPECT_EQ(LumoImgFmt_CloseTiffWriter(writer), LUMO_OK);
    return QDir::cleanPath(path);
}

void setPast(const QString& file, const QDateTime& when) {
    QFile f(file);
    // ReadWrite keeps the content, where WriteOnly alone would truncate the file; setFileTime
    // needs the file open.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Neither a time-out nor the exit code is reported: a program that fails to start yields an
    // empty string, which the caller's comparison has to catch.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString identify(const QString& format, const QString& file) {
    return runTool("identify", {"-units", "PixelsPerInch", "-format", format, file});
}

QStringList baseNames(const std::vector<LumoThumbItemInfo>& records) {
    QStringList names;
    // Only the last suffix goes: "a.b.tif" becomes "a.b".
    for (const auto& record : records) names << QFileInfo(record.fileName).completeBaseName();
    return names;
}

void answerSaveQuestion(const char* button, bool* asked) {
    // Call this before the step that opens the box, since the answer is queued for the next event
    // loop turn. The lambda copies the pointers, so button and asked must still be valid when it
    // runs.
    onModal<Dialog_SaveMessageBox>(
        [=](Dialog_SaveMessageBox* box) { box->findChild<QPushButton*>(button)->click(); }, asked);
}

void WindowFixture::SetUp() {
    // Must precede the window, which would otherwise start on the folders of the test before.
    useFreshFolders();
    folder = QString::fromStdString(makeTempFolder());
    window = std::make_unique<MainWindow>("english");
    prompts.seen.clear();
}

void WindowFixture::TearDown() {
    // An answer still waiting for a box that never came runs now, with nothing to answer, and
    // not in the next test, where the flag it sets is gone.
    QCoreApplication::processEvents();
    // Destroyed here, while prompts and foreign still live, so a box raised during closing is
    // answered rather than left waiting.
    window.reset();
}

void WindowFixture::trigger(const char* name) { window->action(name)->trigger(); }

void WindowFixture::show(const QString& file, int pageCount, int pageIndex) {
    ASSERT_TRUE(list().addItem(file));
    ASSERT_TRUE(window->showPageInViewer(file, pageCount, pageIndex));
}

std::vector<LumoThumbItemInfo> WindowFixture::items() {
    std::vector<LumoThumbItemInfo> infos;
    list().getItemInfos(infos);
    return infos;
}

}  // namespace qarn::app::test
