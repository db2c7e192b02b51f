#include "disk_space.h"

#include <QFileInfo>
#include <QStorageInfo>

#include "app_log.h"

namespace qarn::app {

namespace {

FreeSpaceProbe g_probe;

qint64 storageProbe(const QString& path) {
    // The cache folder may not exist yet: ask for the nearest folder above it that does.
    QString folder = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder) break;
        folder = up;
    }
    QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

}  // namespace

qint64 availableBytes(const QString& path) { return g_probe ? g_probe(path) : storageProbe(path); }

void replaceFreeSpaceProbe(FreeSpaceProbe probe) { g_probe = std::move(probe); }

bool isDiskSpaceEnough(const QString& path) {
    if (availableBytes(path) > kScanFreeSpaceLimit) return true;
    ErrorLog(g_logHandle, "disk space is unsufficient!");
    return false;
}

}  // namespace qarn::app
