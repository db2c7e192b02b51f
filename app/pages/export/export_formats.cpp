/*
 * Holds the table of offered formats and turns stored settings, typed page ranges and targets into
 * format indexes, page indexes and file names. Ranges are typed with 1-based numbers and leave
 * here as 0-based indexes. The dialog's warning and the conversion's fallback rest on the same
 * validity check, and the dialog and the worker plan names with the same function, so equal input
 * gives them equal results.
 */
#include "export/export_formats.h"

#include <QDir>
#include <algorithm>

// The third value adds up ExportFormatFlag bits: 3 for TIFF is settings plus multi-page, 6 for OCR
// to PDF is multi-page plus OCR.
const std::vector<ExportFormat>& exportFormats() {
    // No engine here writes the office, mark-up and table types (RTF, DOC, XLS, CSV, HTML,
    // XML): they are not offered. Their rows' numbers stay unused, so that a stored row keeps
    // naming its format.
    static const std::vector<ExportFormat> formats = {
        {".jpg", "JPG - JPEG / JFIF", 1, 0},
        {".bmp", "BMP - Windows Bitmap", 0, 1},
        {".png", "PNG - Portable Network Graphics", 0, 2},
        {".ppm", "PPM - Portable PixMap", 0, 3},
        {".pgm", "PGM - Portable GreyMap", 0, 4},
        {".pbm", "PBM - Portable BitMap", 0, 5},
        {".tif", "TIF - TIFF Revision 6", 3, 6},
        {".pdf", "PDF - Portable Document Format", 3, 7},
        {".ofd", "OFD - Open Fixed-layout Document", 3, 8},
        {".gif", "GIF - Graphics Interchange Format", 2, 9},
        {".pdf", "OCR->PDF - Portable Document Format", 6, 10},
        {".ofd", "OCR->OFD - Open Fixed-layout Document", 6, 11},
        {".txt", "OCR->TXT - Text File", 4, 15},
        {".tga", "TGA - Tagged Graphics", 0, 19},
        {".pcx", "PCX - PC Paintbrush Exchange", 0, 20},
        {".ras", "RAS - Sun Raster filesp", 0, 21},
    };
    return formats;
}

int exportFormatOfStoredRow(int row) {
    const std::vector<ExportFormat>& formats = exportFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].storedRow == row) return int(i);
    return -1;
}

QString exportFilterText(const ExportFormat& format) {
    return QString::fromUtf8(format.description) + "(*" + QString::fromUtf8(format.suffix) + ")";
}

namespace {

// One part of a page-range text: the first and last 1-based page, or false.
bool readPart(const QString& part, int pageCount, int& first, int& last) {
    if (part.isEmpty() || part.startsWith('-') || part.endsWith('-') || part.count('-') > 1)
        return false;
    // The checks above leave at most one hyphen, with text on both sides, so there are one or two
    // entries.
    const QStringList ends = part.split('-');
    bool ok1 = false, ok2 = true;
    // toInt also accepts a plus sign and surrounding blanks; the digit loop below rejects those.
    first = ends[0].toInt(&ok1);
    last = ends.size() == 2 ? ends[1].toInt(&ok2) : first;
    for (const QString& e : ends)
        for (QChar c : e)
            if (!c.isDigit() || c.unicode() > 127) return false;
    // With 10 pages 3-6 passes, while 6-3, 0-2 and 9-11 fail, as does a number too large for int,
    // for which toInt reports failure.
    return ok1 && ok2 && first >= 1 && last <= pageCount && first <= last;
}

}  // namespace

bool isValidPageRange(const QString& text, int pageCount) {
    if (text.isEmpty()) return false;
    int first = 0, last = 0;
    for (const QString& part : text.split(',', Qt::KeepEmptyParts))
        if (!readPart(part, pageCount, first, last)) return false;
    return true;
}

std::vector<int> sortedUnique(std::vector<int> indexes) {
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

std::vector<int> pageRangeIndexes(const QString& text, int pageCount,
                                  const std::vector<int>& chosen) {
    if (!isValidPageRange(text, pageCount)) return sortedUnique(chosen);
    std::vector<int> indexes;
    int first = 0, last = 0;
    // Each part has passed the check above, so readPart's result needs no test. The text 3-4,1,4
    // collects 2, 3, 0, 3 and ends as 0, 2, 3.
    for (const QString& part : text.split(',', Qt::KeepEmptyParts)) {
        readPart(part, pageCount, first, last);
        for (int n = first; n <= last; ++n) indexes.push_back(n - 1);
    }
    return sortedUnique(std::move(indexes));
}

QStringList plannedExportFiles(const QString& folder, const QString& name, const QString& suffix,
                               bool multiPage, const std::vector<LumoThumbItemInfo>& pages) {
    // A single page taken from a file of several pages is still numbered, as name001.
    if (multiPage || (pages.size() == 1 && pages[0].pageCount <= 1))
        return {folder + name + suffix};
    QStringList files;
    // The number is the position in the export: pages 4 and 7 become 001 and 002.
    for (size_t i = 0; i < pages.size(); ++i)
        files << folder + name + QString::asprintf("%03d", int(i + 1)) + suffix;
    return files;
}
