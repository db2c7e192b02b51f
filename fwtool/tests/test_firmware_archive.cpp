// The checks a firmware archive passes before any device sees it, and the private copy that is
// flashed in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "firmware_archive.h"
#include "support/tool_test_env.h"

using namespace qarn::fwtool;

namespace {

class FirmwareArchive : public ::testing::Test {
protected:
    void SetUp() override {
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
    }
    QString path(const char* name) const { return folder_ + "/" + name; }
    QString folder_;
};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(FirmwareArchive, AReadableZipPassesWithItsBytes) {
    const QString zip = path("t81a.zip");
    ASSERT_TRUE(test::writeZip(zip, {{"t81a_fw.bin", QByteArray(5000, 'f')}, {"notes.txt", "x"}}));
    const CheckedArchive checked = checkFirmwareArchive(zip);
    EXPECT_EQ(checked.result, ArchiveCheck::Ok);
    EXPECT_EQ(checked.bytes, readFile(zip));
}

TEST_F(FirmwareArchive, WhatIsNoWholeZipOfBoundedSizeIsRefused) {
    const QString zip = path("good.zip");
    ASSERT_TRUE(test::writeZip(zip, {{"t81a_fw.bin", QByteArray(20000, 'a')}}));
    const QByteArray good = readFile(zip);
    // One byte of the stored entry changed: its checksum no longer holds.
    QByteArray damaged = good;
    const int at = damaged.indexOf(QByteArray(16, 'a'));
    ASSERT_GT(at, 0);
    damaged[at + 5] = 'b';
    const struct {
        const char* name;
        QByteArray bytes;
        ArchiveCheck result;
    } cases[] = {{"empty.zip", QByteArray(), ArchiveCheck::Empty},
                 {"text.zip", "not an archive at all", ArchiveCheck::NotZip},
                 {"cut.zip", good.left(good.size() / 2), ArchiveCheck::Cut},
                 {"cut-in-its-end.zip", good.left(good.size() - 4), ArchiveCheck::Cut},
                 {"damaged.zip", damaged, ArchiveCheck::Damaged},
                 // A whole zip of no entries: only its end record.
                 {"no-entries.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'),
                  ArchiveCheck::NoEntries}};
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFile(path(c.name), c.bytes));
        const CheckedArchive checked = checkFirmwareArchive(path(c.name));
        EXPECT_EQ(checked.result, c.result) << c.name;
        EXPECT_TRUE(checked.bytes.isEmpty()) << c.name;
    }
    EXPECT_EQ(checkFirmwareArchive(path("missing.zip")).result, ArchiveCheck::Unreadable);
    EXPECT_EQ(checkFirmwareArchive(folder_).result, ArchiveCheck::Unreadable);
    EXPECT_EQ(checkFirmwareArchive(zip, good.size() - 1).result, ArchiveCheck::TooLarge);
    EXPECT_EQ(checkFirmwareArchive(zip, good.size()).result, ArchiveCheck::Ok);
    // An archive that unpacks beyond the bound is not read to its end.
    EXPECT_EQ(checkFirmwareArchive(zip, kMaxArchiveBytes, 19999).result, ArchiveCheck::TooLarge);
    EXPECT_EQ(kMaxArchiveBytes, qint64(256) << 20);
}

TEST_F(FirmwareArchive, ThePrivateCopyIsTheUsersOwn) {
    const QByteArray bytes("PK-like bytes\0with a zero", 25);
    const QByteArray copy = writePrivateCopy(bytes);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.endsWith(".zip"));
    EXPECT_EQ(readFile(QString::fromUtf8(copy)), bytes);
    struct stat st {};
    ASSERT_EQ(stat(copy.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, getuid());
    const QByteArray second = writePrivateCopy(bytes);
    EXPECT_NE(second, copy);
    unlink(copy.constData());
    unlink(second.constData());
}
