/*
 * Formats byte counts for display, scaling a double for the short form while the grouped exact
 * count is made from the integer.
 */
#include "pagelist/size_text.h"

namespace qarn::app {

QString groupThousands(std::uint64_t value) {
    const QString digits = QString::number(value);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

FileSizeText formatFileSize(std::uint64_t size) {
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    constexpr int lastUnit = int(sizeof units / sizeof units[0]) - 1;
    double value = double(size);
    int steps = 0;
    // The comparison is strict, so exactly 1024 stays "1024.00" B and 1025 becomes "1.00" KB.
    while (value > 1024.0 && steps < lastUnit) {
        value *= 1.0 / 1024.0;
        ++steps;
    }
    return {QString::number(value, 'f', 2), QString::fromLatin1(units[steps]),
            "(" + groupThousands(size) + " Byte)"};
}

}  // namespace qarn::app
