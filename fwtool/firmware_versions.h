// The published firmware versions an online upgrade offers. The tool has no source of them, so
// the list is always empty and the online upgrade stays off; its flow is ready for one.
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

// The versions published for a firmware class (FwToolParseFwVersion); none.
QList<FirmwareVersion> publishedFirmwareVersions(const QString& firmwareClass);

// The lower-case hexadecimal MD5 digest of a file's content; empty when it cannot be read.
QByteArray fileMd5(const QString& path);

}  // namespace qarn::fwtool

#endif
