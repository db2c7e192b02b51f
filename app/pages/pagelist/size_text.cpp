#include "pagelist/size_text.h"

namespace {

QString groupedDigits(qint64 bytes) {
    const bool negative = bytes < 0;
    QString digits = QString::number(bytes);
    if (negative) digits.remove(0, 1);
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString formatFileSize(qint64 bytes) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB"};
    constexpr int kLastUnit = sizeof kUnits / sizeof kUnits[0] - 1;
    double size = static_cast<double>(bytes);
    int unit = 0;
    while (size > 1024 && unit < kLastUnit) {
        size /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2 (%3)")
        .arg(size, 0, 'f', 2)
        .arg(QLatin1String(kUnits[unit]))
        .arg(groupedDigits(bytes));
}
