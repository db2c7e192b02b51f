// libFuzzer target: the export dialog's page-range text. The first byte is the page count, the
// rest the typed text. A valid text names only pages of the list, ascending and once each; any
// other text gives back the chosen pages. Built and run by scripts/fuzz-pages-range.sh.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "export/export_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int pageCount = data[0];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    const std::vector<int> chosen = {2, 0, 2};
    const std::vector<int> indexes = pageRangeIndexes(text, pageCount, chosen);
    if (!isValidPageRange(text, pageCount)) {
        if (indexes != std::vector<int>{0, 2}) __builtin_trap();
        return 0;
    }
    if (indexes.empty()) __builtin_trap();
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (indexes[i] < 0 || indexes[i] >= pageCount) __builtin_trap();
        if (i > 0 && indexes[i] <= indexes[i - 1]) __builtin_trap();
    }
    return 0;
}
