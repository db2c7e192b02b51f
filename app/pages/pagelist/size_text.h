// The one text of a file size the application shows: "1.18 MB (1,234,567)".
#ifndef QARN_PAGES_SIZE_TEXT_H
#define QARN_PAGES_SIZE_TEXT_H

#include <QString>

// The size divided by 1024 while above 1024 (B, KB, MB, GB; sizes of 1024 GB and more stay in
// GB), two decimals, a space and the unit, then the byte count with "," between groups of three
// digits in parentheses.
QString formatFileSize(qint64 bytes);

#endif
