// The published firmware versions an online upgrade offers, from a local list the config names
// ([fwtool] versionList); without one the list is empty and the online upgrade stays off.
#ifndef QARN_FWTOOL_FIRMWARE_VERSIONS_H
#define QARN_FWTOOL_FIRMWARE_VERSIONS_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace qarn::fwtool {

struct FirmwareVersion {
    QByteArray version;
    QByteArray address;  // download address
    QByteArray md5;      // expected digest, lower-case hexadecimal
};

// The versions published for a firmware class (FwToolParseFwVersion): the lines of the list
// file whose first field is that class, each "class version address md5" separated by blanks
// ('#' starts a comment line). Lines with fewer fields are skipped; no list, no versions.
QList<FirmwareVersion> publishedFirmwareVersions(const QString& firmwareClass);
// The same reading of a list's whole text.
QList<FirmwareVersion> parseFirmwareVersionList(const QByteArray& list,
                                                const QByteArray& firmwareClass);

// The lower-case hexadecimal MD5 digest of a file's content; empty when it cannot be read.
QByteArray fileMd5(const QString& path);

}  // namespace qarn::fwtool

#endif
