// Writing one page: the TIFF compression by page type and setting, and the write to a fresh name
// that replaces the target only when complete.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "export/save_image_or_ocr.h"
#include "support/page_files.h"

using namespace pages_test;

// Checks two separate parts of saving a page. The table shows that a binary page takes its code
// from `bw` and ignores `clr`, while gray and RGB pages do the reverse, and that 0 or an unlisted
// choice such as 7 gives code 1. The write tests pass `writeReplacing` a callback that fills a
// temporary path, then read the target and list its folder to see what the callback's result left
// behind.
TEST(SaveImage, TiffCompressionFollowsThePageTypeAndTheChoice) {
    const struct {
        LumoUInt type;
        int bw, clr;
        LumoUInt code;
    } cases[] = {
        {LUMO_IMAGE_BINARY, 1, 2, 5}, {LUMO_IMAGE_BINARY, 2, 1, 4}, {LUMO_IMAGE_BINARY, 0, 1, 1},
        {LUMO_IMAGE_BINARY, 7, 1, 1}, {LUMO_IMAGE_GRAY, 2, 1, 5},   {LUMO_IMAGE_RGB, 1, 2, 7},
        {LUMO_IMAGE_RGB, 2, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tiffCompressionFor(c.type, c.bw, c.clr), c.code)
            << c.type << " " << c.bw << " " << c.clr;
}

namespace {

// The marker keeps a file that cannot be opened distinct from an empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns a status code so that a callback can pass it straight on to `writeReplacing`.
LumoUInt writeText(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return LUMO_ERR_FILE_ACCESS;
    std::fputs(text, f);
    std::fclose(f);
    return LUMO_OK;
}

}  // namespace

TEST(SaveImage, AFailedWriteKeepsTheOldFileAndLeavesNothingBeside) {
    TempDir dir;
    const QString target = dir.file("page.png");
    ASSERT_EQ(writeText(QFile::encodeName(target).toStdString(), "old"), LUMO_OK);
    const LumoUInt failed =
        writeReplacing(QFile::encodeName(target).toStdString(), [](const std::string& temp) {
            // Leaves partial data behind before failing, so there is a real temporary file to
            // clean up.
            writeText(temp, "half");
            return LumoUInt(LUMO_ERR_FAIL);
        });
    EXPECT_EQ(failed, LUMO_ERR_FAIL);
    EXPECT_EQ(contents(target), "old");
    // Hidden files are listed too, or a leftover with a leading dot would go unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.png"});

    std::string written;
    EXPECT_EQ(writeReplacing(QFile::encodeName(target).toStdString(),
                             [&](const std::string& temp) {
                                 written = temp;
                                 return writeText(temp, "new");
                             }),
              LUMO_OK);
    EXPECT_EQ(contents(target), "new");
    // The fresh name lies beside the target and keeps its extension for the format's writer.
    EXPECT_EQ(QFileInfo(QString::fromStdString(written)).absolutePath(), dir.path());
    EXPECT_TRUE(QString::fromStdString(written).endsWith(".png"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.png"});
}

TEST(SaveImage, AFolderThatIsAFileRefusesTheWrite) {
    TempDir dir;
    ASSERT_EQ(writeText(QFile::encodeName(dir.file("blocker")).toStdString(), "x"), LUMO_OK);
    bool called = false;
    // "blocker" is a regular file, so nothing can be created below it. The callback would return
    // LUMO_OK, so the error must come from `writeReplacing` itself.
    EXPECT_EQ(writeReplacing(QFile::encodeName(dir.file("blocker/page.png")).toStdString(),
                             [&](const std::string&) {
                                 called = true;
                                 return LumoUInt(LUMO_OK);
                             }),
              LUMO_ERR_FILE_ACCESS);
    EXPECT_FALSE(called);
}
