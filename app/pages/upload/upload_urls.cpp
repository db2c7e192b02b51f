/*
 * Turns the text of the dialogs' fields into upload and test URLs and supplies the encodings for
 * file names. Upload URLs for FTP and SMB end in "/", since the run appends the file name to them
 * without a separator. FTP paths are encoded as GBK bytes, while user parts and SMB names go
 * through Qt's UTF-8 percent encoding. The dialogs and the run share these functions, so a change
 * here affects both.
 */
#include "upload/upload_urls.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>
#include <QUrl>

namespace {

bool startsWithNoCase(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

QString chopTrailingSlashes(QString text) {
    while (text.endsWith('/')) text.chop(1);
    return text;
}

QString chopLeadingSlashes(QString text) {
    int n = 0;
    while (n < text.size() && text[n] == '/') ++n;
    return text.mid(n);
}

// "user[:password]@" or nothing; with the password the ":" always comes, and so does it when
// colonAlways is set (the SMB form).
QByteArray userInfo(const QString& user, const QString& password, bool colonAlways) {
    // Both parts are encoded, so a "@" or ":" typed in them cannot be taken for a separator: "ann"
    // with "p@1" gives ann:p%401@.
    if (user.isEmpty() && password.isEmpty()) return {};
    QByteArray out = percentEncodeComponent(user);
    if (colonAlways || !password.isEmpty()) out += ':' + percentEncodeComponent(password);
    return out + '@';
}

// Steps shared by the upload and test URLs: scheme, user part, host and port.
QByteArray ftpServerPart(const FtpUploadFields& f) {
    QString host = f.host.trimmed();
    bool secure = false;
    if (startsWithNoCase(host, "ftp://")) {
        host = host.mid(6);
    } else if (startsWithNoCase(host, "ftps://")) {
        host = host.mid(7);
        secure = true;
    }
    // Must happen before the port is added, or "srv/" would become "srv/:21".
    host = chopTrailingSlashes(host);
    QString port = f.port.trimmed();
    if (port.isEmpty()) port = secure ? QStringLiteral("990") : QStringLiteral("21");
    QByteArray url = secure ? "ftps://" : "ftp://";
    // The password is not trimmed, as blanks may belong to it.
    url += userInfo(f.user.trimmed(), f.password, false);
    url += host.toUtf8() + ':' + port.toUtf8();
    return url;
}

// The directory's names without empty ones: backslashes count as "/".
QStringList directoryNames(const QString& directory) {
    QString d = directory.trimmed();
    // With this "\share\\images/" splits into "share" and "images".
    d.replace('\\', '/');
    return d.split('/', Qt::SkipEmptyParts);
}

}  // namespace

// Keeps "/" so that a whole directory path can be passed; percentEncodeComponent turns it into
// %2F. The character 中 has the GBK bytes D6 D0 and becomes %D6%D0.
QByteArray percentEncodeGbk(const QString& text) {
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // Without a GBK codec the UTF-8 bytes are encoded instead.
    const QByteArray bytes = gbk ? gbk->fromUnicode(text) : text.toUtf8();
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char c : bytes) {
        // Plain char may be signed; a byte such as D6 would then be negative and b >> 4 would
        // index before the hex table.
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '/' || b == '_') {
            out += char(b);
        } else if (b == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QByteArray percentEncodeComponent(const QString& text) { return QUrl::toPercentEncoding(text); }

QString uploadFileNamePart(const QString& path) {
    // In "C:\scan\a.jpg" the last backslash is at 7, so the result starts at 8: "a.jpg". With no
    // separator cut is -1 and the whole text is returned.
    int cut = path.lastIndexOf('\\');
    if (cut < 0) cut = path.lastIndexOf('/');
    return path.mid(cut + 1);
}

QByteArray ftpUploadUrl(const FtpUploadFields& fields) {
    QByteArray url = ftpServerPart(fields);
    if (!url.endsWith('/')) url += '/';
    // Outer slashes go, so "/scan/in/" and "scan/in" both end up as scan/in/ after the server
    // part; an empty directory adds nothing.
    const QString directory = chopTrailingSlashes(chopLeadingSlashes(fields.directory.trimmed()));
    if (!directory.isEmpty()) url += percentEncodeGbk(directory) + '/';
    return url;
}

QByteArray ftpTestUrl(const FtpUploadFields& fields) { return ftpServerPart(fields); }

QByteArray httpUploadUrl(const QString& host, const QString& port, const QString& path) {
    const QString h = host.trimmed();
    QString url = startsWithNoCase(h, "http://") || startsWithNoCase(h, "https://")
                      ? h
                      : QStringLiteral("http://") + h;
    bool isNumber = false;
    const QString p = port.trimmed();
    const int value = p.toInt(&isNumber, 10);
    static const QRegularExpression colonDigit(QStringLiteral(":[0-9]"));
    if (isNumber && value >= 1 && value <= 65535 && !url.contains(colonDigit)) {
        url += ':' + p;
        if (!path.isEmpty()) url += (path.startsWith('/') ? QString() : QStringLiteral("/")) + path;
    }
    return url.toUtf8();
}

QByteArray httpTestUrl(const QString& host, const QString& port) {
    QString url = host + ':' + port;
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://"))
        url.prepend(QStringLiteral("http://"));
    return url.toUtf8();
}

QByteArray sambaUploadUrl(const SambaUploadFields& fields) {
    QByteArray url = "smb://";
    // With a user but no password the colon stays: "ann" gives "ann:@". With neither, the whole
    // part is left out.
    url += userInfo(fields.user.trimmed(), fields.password, true);
    url += fields.host.trimmed().toUtf8();
    if (!url.endsWith('/')) url += '/';
    // Encoded name by name, because encoding the joined path would also encode its slashes.
    for (const QString& name : directoryNames(fields.directory))
        url += percentEncodeComponent(name) + '/';
    return url;
}

// The first name is the share and the rest are folders in it: "share/images" gives "share". An
// empty result tells the dialog to refuse the upload.
QString sambaShareName(const QString& directory) {
    const QStringList names = directoryNames(directory);
    return names.isEmpty() ? QString() : names.first();
}
