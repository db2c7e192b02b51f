// A firmware version list as the config names it: the input's first line is the device's
// firmware class, the rest the list's text. Every version offered is a whole line of that class:
// three fields without blanks, the digest in lower case, no more versions than lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "firmware_versions.h"

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool oneField(const QByteArray& field) {
    if (field.isEmpty()) return false;
    for (char c : field)
        if (isBlank(c)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int end = input.indexOf('\n');
    const QByteArray firmwareClass = end < 0 ? input : input.left(end);
    const QByteArray list = end < 0 ? QByteArray() : input.mid(end + 1);
    const QList<qarn::fwtool::FirmwareVersion> versions =
        qarn::fwtool::parseFirmwareVersionList(list, firmwareClass);
    if (versions.size() > list.count('\n') + 1) std::abort();
    if (!versions.isEmpty() && !oneField(firmwareClass)) std::abort();
    for (const qarn::fwtool::FirmwareVersion& v : versions) {
        if (!oneField(v.version) || !oneField(v.address) || !oneField(v.md5)) std::abort();
        if (v.md5 != v.md5.toLower()) std::abort();
    }
    return 0;
}
