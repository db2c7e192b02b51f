/*
 * Changes one key's line by reading the whole file into memory, rebuilding its text there and
 * writing it back through the same descriptor. The steps in write_status_record run in a fixed
 * order, open, check, read, merge, write, and a failed one skips the rest but still closes the
 * file. The merge itself touches no file, so it can be run on any bytes by itself.
 */
#include "dialogs/status_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <string>

#include "QarnBase.h"

namespace qarn::twainui {

namespace {

// Reads the whole file from the start; false on a read error.
bool read_all(int fd, std::string& out) {
    if (lseek(fd, 0, SEEK_SET) < 0) return false;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, std::size_t(n));
    }
}

bool write_all(int fd, const std::string& text) {
    if (lseek(fd, 0, SEEK_SET) < 0 || ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write may take fewer bytes than asked, so the loop goes on from the count done.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

QByteArray merged_status_record(const QByteArray& old, const QString& key, const QString& value,
                                bool append) {
    QStringList lines = QString::fromUtf8(old).split('\n');
    // Text ending in a line break splits into a last empty piece; kept, it would add a blank line
    // at each merge.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QString text;
    bool found = false;
    for (const QString& line : lines) {
        const int colon = line.indexOf(':');
        // The key ends at the first colon: appending 3 to "a:1:2" under key "a" gives "a:1:2,3".
        if (colon >= 0 && line.left(colon) == key) {
            found = true;
            text += append ? key + ':' + line.mid(colon + 1) + ',' + value : key + ':' + value;
        } else {
            text += line;
        }
        text += '\n';
    }
    if (!found) text += key + ':' + value + '\n';
    return text.toUtf8();
}

QString status_record_path() {
    char folder[512];
    if (LumoBase_GetTmpPath(folder, sizeof(folder)) != 0) return QString();
    LumoBase_CreateDir(folder);
    return QString::fromUtf8(folder) + QStringLiteral("myData.txt");
}

bool write_status_record(const QString& key, const QString& value, bool append) {
    const QString path = status_record_path();
    if (path.isEmpty()) return false;
    // Never through a link planted in its place: the record is ours alone.
    int fd = ::open(path.toUtf8().constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    std::string old;
    // Writing truncates first, so it must follow a complete read or the other keys' lines would be
    // lost.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, old);
    if (ok)
        ok = write_all(
            fd,
            merged_status_record(QByteArray::fromStdString(old), key, value, append).toStdString());
    ::close(fd);
    return ok;
}

}  // namespace qarn::twainui
