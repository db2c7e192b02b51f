/*
 * Reads a chosen file once into memory, checks that it is a whole ZIP archive and can write such
 * bytes to a new temporary file. Size limits come first, then the ZIP structure, then a full read
 * of the entries, and the first failure decides the result. The bytes are handed out only with Ok,
 * and the copy is made from bytes rather than a path, so it can be exactly what was checked.
 */
#include "firmware_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <QFile>
#include <memory>
#include <vector>

#include "qarnbase/path.h"

namespace qarn::fwtool {

namespace {

constexpr LumoUInt kPathBuffer = 4096;

// Reads every entry to its end, so that libzip compares each checksum; the total unpacked
// bytes stay within `maxUnpacked`.
ArchiveCheck readEveryEntry(zip_t* archive, qint64 maxUnpacked) {
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    if (entries < 0) return ArchiveCheck::Damaged;
    if (entries == 0) return ArchiveCheck::NoEntries;
    std::vector<char> chunk(64 * 1024);
    qint64 unpacked = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!entry) return ArchiveCheck::Damaged;
        zip_int64_t got = 0;
        while ((got = zip_fread(entry, chunk.data(), chunk.size())) > 0) {
            // The sum runs across entries, so many small ones count together; at most one 64 KiB
            // chunk is unpacked past the limit.
            unpacked += got;
            if (unpacked > maxUnpacked) break;
        }
        // Closed in every case; a failed read leaves the entry open otherwise.
        const bool closeFailed = zip_fclose(entry) != 0;
        const bool failed = got < 0 || closeFailed;
        // Tested before the failure, so an entry abandoned at the limit counts as too large
        // whatever its close returned.
        if (unpacked > maxUnpacked) return ArchiveCheck::TooLarge;
        if (failed) return ArchiveCheck::Damaged;
    }
    return ArchiveCheck::Ok;
}

ArchiveCheck checkZip(const QByteArray& bytes, qint64 maxUnpacked) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the memory with `bytes`, which must outlive the archive.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    // A failed open leaves the source with the caller, while a successful one gives it to the
    // archive; hence it is freed only here.
    if (!archive) {
        if (source) zip_source_free(source);
        // An archive begins with an entry's local header; one that does but cannot be opened
        // lost its end.
        return bytes.startsWith(QByteArray("PK\x03\x04", 4)) ? ArchiveCheck::Cut
                                                             : ArchiveCheck::NotZip;
    }
    const ArchiveCheck result = readEveryEntry(archive, maxUnpacked);
    zip_discard(archive);
    return result;
}

}  // namespace

CheckedArchive checkFirmwareArchive(const QString& path, qint64 maxBytes, qint64 maxUnpacked) {
    CheckedArchive checked;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return checked;
    if (file.size() > maxBytes) {
        checked.result = ArchiveCheck::TooLarge;
        return checked;
    }
    // A file that grows while read is still cut at the bound.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) return checked;
    if (bytes.size() > maxBytes) {
        checked.result = ArchiveCheck::TooLarge;
        return checked;
    }
    if (bytes.isEmpty()) {
        checked.result = ArchiveCheck::Empty;
        return checked;
    }
    checked.result = checkZip(bytes, maxUnpacked);
    if (checked.result == ArchiveCheck::Ok) checked.bytes = std::move(bytes);
    return checked;
}

QByteArray writePrivateCopy(const QByteArray& bytes) {
    char folder[kPathBuffer] = {};
    if (LumoBase_GetTmpPath(folder, sizeof folder) != 0) return QByteArray();
    // Joined without a separator, so the folder's path has to end in one.
    QByteArray pattern = QByteArray(folder) + "fwtool-upgrade-XXXXXX.zip";
    // The 4 is the length of ".zip"; the six X are replaced in place, so `pattern` then holds the
    // real path.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) return QByteArray();
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, size_t(left));
        if (n <= 0) break;
        p += n;
        left -= n;
    }
    const bool written = left == 0 && fsync(fd) == 0;
    // The close stands first so that the descriptor is released even after a failed write.
    if (close(fd) != 0 || !written) {
        unlink(pattern.constData());
        return QByteArray();
    }
    return pattern;
}

}  // namespace qarn::fwtool
