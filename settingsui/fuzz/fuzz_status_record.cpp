// The status record "myData.txt" as it is found in the temporary folder (any bytes) merged with
// a new key and value: the first line of the input is the key, the second the value, the rest
// the old record. The key's line comes out once, and every other line is kept.
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dialogs/status_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int first = input.indexOf('\n');
    const int second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    if (second < 0) return 0;
    const QString key = QString::fromUtf8(input.left(first));
    const QString value = QString::fromUtf8(input.mid(first + 1, second - first - 1));
    const QByteArray old = input.mid(second + 1);
    const bool append = size % 2;
    const QByteArray merged = qarn::twainui::merged_status_record(old, key, value, append);
    if (!merged.endsWith('\n')) std::abort();
    // A key without a colon or line break has exactly one line when the old record had none
    // of its own.
    if (!key.contains(':') && !key.contains('\n') && !value.contains('\n') &&
        !QString::fromUtf8(old).contains(key + ':')) {
        const QStringList lines = QString::fromUtf8(merged).split('\n');
        if (lines.count(key + ':' + value) != 1) std::abort();
    }
    return 0;
}
