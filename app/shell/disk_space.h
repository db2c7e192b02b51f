// The free space of the volume that holds a folder, as the scan checks see it. Tests replace the
// probe to make a volume run short in the middle of a feed; the probe may be asked from the
// TWAIN bridge's image thread.
#ifndef QARN_APP_SHELL_DISK_SPACE_H
#define QARN_APP_SHELL_DISK_SPACE_H

#include <QString>
#include <functional>

namespace qarn::app {

// A scan needs more than this many bytes free on the cache volume (500 MiB less one byte).
inline constexpr qint64 kScanFreeSpaceLimit = 524287999;

using FreeSpaceProbe = std::function<qint64(const QString& path)>;

// Bytes available to the user on the volume of the path (the nearest existing folder above it).
qint64 availableBytes(const QString& path);
// Null puts the real probe back. Set it while no scan runs.
void replaceFreeSpaceProbe(FreeSpaceProbe probe);

// True when the volume holds more than the limit; logs the shortage otherwise.
bool isDiskSpaceEnough(const QString& path);

}  // namespace qarn::app

#endif
