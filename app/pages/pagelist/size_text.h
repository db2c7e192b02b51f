// How the application shows a size in bytes: a number with two decimals, its unit and the exact
// count with thousands separators ("1.50", "KB", "(1,536 Byte)").
#ifndef QARN_APP_PAGES_PAGELIST_SIZE_TEXT_H
#define QARN_APP_PAGES_PAGELIST_SIZE_TEXT_H

#include <QString>
#include <cstdint>

namespace qarn::app {

struct FileSizeText {
    QString number;  // the size in its unit, two decimals
    QString unit;    // "B", "KB", "MB" or "GB"
    QString bytes;   // "(1,234,567 Byte)"
};

// The size is divided by 1024 while it stays above 1024, at most down to gigabytes: a terabyte
// and more still reads in GB.
FileSizeText formatFileSize(std::uint64_t size);

// The count in decimal with "," between groups of three digits from the right.
QString groupThousands(std::uint64_t value);

}  // namespace qarn::app

#endif
