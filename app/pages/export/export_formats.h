// The export formats, the page-range text of the export dialog and the names an export writes.
#ifndef QARN_APP_PAGES_EXPORT_FORMATS_H
#define QARN_APP_PAGES_EXPORT_FORMATS_H

#include <QString>
#include <QStringList>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"

// Flag bits of an export format.
enum ExportFormatFlag {
    kExportTakesSettings = 1,  // the write settings apply ("Compression Option")
    kExportMultiPage = 2,      // one file can hold every page
    kExportOcr = 4,            // pages are recognised into a document
};

struct ExportFormat {
    const char* suffix;
    const char* description;
    int flags;
    int storedRow;  // what [export] suffix stores for it
};

// The offered formats in their order.
const std::vector<ExportFormat>& exportFormats();
// The index in exportFormats() of the format a stored [export] suffix names; -1 for none.
int exportFormatOfStoredRow(int row);
// "description(*suffix)", the file dialog's name filter of a row.
QString exportFilterText(const ExportFormat& format);

// Whether the text names pages of a list of pageCount pages: comma-separated numbers N or
// ranges N-M with 1 <= N <= M <= pageCount; an empty text or an empty part is not valid.
bool isValidPageRange(const QString& text, int pageCount);
// The 0-based indexes the text names, ascending and unique; the chosen indexes (sorted, unique)
// when the text is empty or not valid.
std::vector<int> pageRangeIndexes(const QString& text, int pageCount,
                                  const std::vector<int>& chosen);
// The chosen indexes sorted ascending without duplicates.
std::vector<int> sortedUnique(std::vector<int> indexes);

// The files an export writes, in page order: folder + name + suffix for a multi-page export or
// one page of a one-page file, else folder + name + 001, 002, ... + suffix.
QStringList plannedExportFiles(const QString& folder, const QString& name, const QString& suffix,
                               bool multiPage, const std::vector<LumoThumbItemInfo>& pages);

#endif
