// A firmware archive the user chose: the bytes as a file, checked as the tool checks an archive
// before an upgrade (size, ZIP structure, every entry read back with its checksum). The unpacked
// bound is kept small so that each input stays fast; a check that passes keeps the bytes whole.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "firmware_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("firmware-archive", 0);
    static const QString path = QString::fromStdString("/proc/self/fd/" + std::to_string(fd));
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    const qarn::fwtool::CheckedArchive checked =
        qarn::fwtool::checkFirmwareArchive(path, 1 << 20, 4 << 20);
    if (checked.result == qarn::fwtool::ArchiveCheck::Ok &&
        (size_t(checked.bytes.size()) != size ||
         std::memcmp(data, checked.bytes.constData(), size) != 0))
        std::abort();
    return 0;
}
