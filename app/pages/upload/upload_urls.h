// The URLs of the upload dialogs, built from their fields, and the encoders of their parts.
#ifndef QARN_PAGES_UPLOAD_URLS_H
#define QARN_PAGES_UPLOAD_URLS_H

#include <QByteArray>
#include <QString>

// FTP path parts: the text's GBK bytes, letters, digits and "-./_" as they are, a space as
// "%20", every other byte as "%" and two upper-case hexadecimal digits.
QByteArray percentEncodeGbk(const QString& text);

// A URL component: the text's UTF-8 bytes, letters, digits and "-._~" as they are, every other
// byte as "%" and two upper-case hexadecimal digits.
QByteArray percentEncodeComponent(const QString& text);

// The file name of a page record's path: the text after the last "\" or, without one, after the
// last "/" (the whole text without either).
QString uploadFileNamePart(const QString& path);

struct FtpUploadFields {
    QString host, port, directory, user, password;
};

// ftp://[user[:password]@]host:port/[directory/]; a host typed with "ftps://" keeps the secure
// scheme (port 990 when none is typed), which the network client runs over verified TLS.
QByteArray ftpUploadUrl(const FtpUploadFields& fields);
// The same without the "/" and the directory after the port: what the connection test signs in to.
QByteArray ftpTestUrl(const FtpUploadFields& fields);

// http://host:port/path; the host alone (scheme added) when the port is not 1..65535 or the host
// already carries a port. A path typed without its leading "/" gets one.
QByteArray httpUploadUrl(const QString& host, const QString& port, const QString& path);
// The host and port as typed, joined by ":", with "http://" unless a scheme is there.
QByteArray httpTestUrl(const QString& host, const QString& port);

struct SambaUploadFields {
    QString host, directory, user, password;
};

// smb://[user:password@]host/[share[/folder]/]; every share and folder name percent-encoded.
QByteArray sambaUploadUrl(const SambaUploadFields& fields);
// The share: the first name of the cleaned directory; empty when the directory names none.
QString sambaShareName(const QString& directory);

#endif
