/*
 * Picks one firmware class's entries out of a local version list and computes file digests in the
 * same form as the list's. The file access is kept apart from the parser, which works on any
 * bytes. An unset path, an unreadable or oversized file and an unknown class all end in the same
 * empty list.
 */
#include "firmware_versions.h"

#include <QCryptographicHash>
#include <QFile>

#include "tool_config.h"

namespace qarn::fwtool {

namespace {
// A version list is a short text file: anything larger is not one.
constexpr qint64 kMaxListBytes = 1 << 20;
}  // namespace

QList<FirmwareVersion> publishedFirmwareVersions(const QString& firmwareClass) {
    QList<FirmwareVersion> versions;
    const QString path = readConfigValue("fwtool", "versionList").trimmed();
    if (path.isEmpty() || firmwareClass.isEmpty()) return versions;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes) return versions;
    return parseFirmwareVersionList(file.readAll(), firmwareClass.toUtf8());
}

QList<FirmwareVersion> parseFirmwareVersionList(const QByteArray& list,
                                                const QByteArray& firmwareClass) {
    QList<FirmwareVersion> versions;
    if (firmwareClass.isEmpty()) return versions;
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.isEmpty() || text.startsWith('#')) continue;
        // Runs of blanks and tabs become one space first, so the split yields no empty fields;
        // those past the fourth are ignored.
        const QList<QByteArray> fields = text.simplified().split(' ');
        if (fields.size() < 4 || fields.at(0) != firmwareClass) continue;
        // Lower case matches toHex() in fileMd5.
        versions.append({fields.at(1), fields.at(2), fields.at(3).toLower()});
    }
    return versions;
}

QByteArray fileMd5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) return QByteArray();
    return hash.result().toHex();
}

}  // namespace qarn::fwtool
