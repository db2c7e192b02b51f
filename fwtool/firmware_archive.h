// A firmware archive chosen for a local upgrade, checked before the device is touched: a file
// of bounded size that is a readable ZIP archive (every entry reads back with its checksum).
// The families check what the archive holds for their boards; the tool flashes a private copy
// of the bytes it checked, so that the file cannot change between the check and the upgrade.
#ifndef QARN_FWTOOL_FIRMWARE_ARCHIVE_H
#define QARN_FWTOOL_FIRMWARE_ARCHIVE_H

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qarn::fwtool {

// The largest archive the drivers take, and the most its entries may unpack to while checked.
constexpr qint64 kMaxArchiveBytes = qint64(256) << 20;
constexpr qint64 kMaxUnpackedBytes = qint64(1) << 30;

// NoEntries: a whole ZIP archive that holds no file; Cut: the start of a ZIP archive whose
// end is missing.
enum class ArchiveCheck { Ok, Unreadable, Empty, TooLarge, NotZip, Cut, NoEntries, Damaged };

struct CheckedArchive {
    ArchiveCheck result = ArchiveCheck::Unreadable;
    QByteArray bytes;  // the file's content when Ok
};

CheckedArchive checkFirmwareArchive(const QString& path, qint64 maxBytes = kMaxArchiveBytes,
                                    qint64 maxUnpacked = kMaxUnpackedBytes);

// Writes `bytes` to a new file of the user's own in the per-user temporary folder; its path
// (UTF-8), or empty when it could not be written. The caller deletes it.
QByteArray writePrivateCopy(const QByteArray& bytes);

}  // namespace qarn::fwtool

#endif
