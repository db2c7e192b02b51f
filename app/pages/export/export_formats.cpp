#include "export/export_formats.h"

#include <QDir>
#include <algorithm>

const std::vector<ExportFormat>& exportFormats() {
    static const std::vector<ExportFormat> formats = {
        {".jpg", "JPG - JPEG / JFIF", 1},
        {".bmp", "BMP - Windows Bitmap", 0},
        {".png", "PNG - Portable Network Graphics", 0},
        {".ppm", "PPM - Portable PixMap", 0},
        {".pgm", "PGM - Portable GreyMap", 0},
        {".pbm", "PBM - Portable BitMap", 0},
        {".tif", "TIF - TIFF Revision 6", 3},
        {".pdf", "PDF - Portable Document Format", 3},
        {".ofd", "OFD - Open Fixed-layout Document", 3},
        {".gif", "GIF - Graphics Interchange Format", 2},
        {".pdf", "OCR->PDF - Portable Document Format", 6},
        {".ofd", "OCR->OFD - Open Fixed-layout Document", 6},
        {".rtf", "OCR->RTF - Rich Text Format", 6},
        {".doc", "OCR->DOC - Document", 6},
        {".xls", "OCR->XLS - Microsoft Excel", 4},
        {".txt", "OCR->TXT - Text File", 4},
        {".csv", "OCR->CSV - Comma-Separated Values", 4},
        {".html", "OCR->HTML - Hyper Text Markup Language", 4},
        {".xml", "OCR->XML - Extensible Markup Language", 4},
        {".tga", "TGA - Tagged Graphics", 0},
        {".pcx", "PCX - PC Paintbrush Exchange", 0},
        {".ras", "RAS - Sun Raster filesp", 0},
    };
    return formats;
}

QString exportFilterText(const ExportFormat& format) {
    return QString::fromUtf8(format.description) + "(*" + QString::fromUtf8(format.suffix) + ")";
}

namespace {

// One part of a page-range text: the first and last 1-based page, or false.
bool readPart(const QString& part, int pageCount, int& first, int& last) {
    if (part.isEmpty() || part.startsWith('-') || part.endsWith('-') || part.count('-') > 1)
        return false;
    const QStringList ends = part.split('-');
    bool ok1 = false, ok2 = true;
    first = ends[0].toInt(&ok1);
    last = ends.size() == 2 ? ends[1].toInt(&ok2) : first;
    for (const QString& e : ends)
        for (QChar c : e)
            if (!c.isDigit() || c.unicode() > 127) return false;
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
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

std::vector<int> pageRangeIndexes(const QString& text, int pageCount,
                                  const std::vector<int>& chosen) {
    if (!isValidPageRange(text, pageCount)) return sortedUnique(chosen);
    std::vector<int> indexes;
    int first = 0, last = 0;
    for (const QString& part : text.split(',', Qt::KeepEmptyParts)) {
        readPart(part, pageCount, first, last);
        for (int n = first; n <= last; ++n) indexes.push_back(n - 1);
    }
    return sortedUnique(std::move(indexes));
}

QStringList plannedExportFiles(const QString& folder, const QString& name, const QString& suffix,
                               bool multiPage, const std::vector<LumoThumbItemInfo>& pages) {
    if (multiPage || (pages.size() == 1 && pages[0].pageCount <= 1))
        return {folder + name + suffix};
    QStringList files;
    for (size_t i = 0; i < pages.size(); ++i)
        files << folder + name + QString::asprintf("%03d", int(i + 1)) + suffix;
    return files;
}
