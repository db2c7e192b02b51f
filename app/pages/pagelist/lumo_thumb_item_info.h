// The record of one page of the page list, the file record items are made from, and the two
// path and text helpers the whole application shares.
#ifndef QARN_PAGES_LUMO_THUMB_ITEM_INFO_H
#define QARN_PAGES_LUMO_THUMB_ITEM_INFO_H

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <string>
#include <utility>
#include <vector>

// One page of the list. Two records are equal when their file names are equal (exactly) and
// their page indexes are equal; the page count takes no part. A default record stands for no
// item.
struct LumoThumbItemInfo {
    QString fileName;   // cleaned with QDir::cleanPath
    int pageCount = 0;  // pages of the file
    int pageIndex = 0;  // page of the file, from 0

    bool operator==(const LumoThumbItemInfo& other) const {
        return fileName == other.fileName && pageIndex == other.pageIndex;
    }
    bool operator!=(const LumoThumbItemInfo& other) const { return !(*this == other); }
};

// What items are made from or changed to: a page of a file with the file's last-modified time.
struct ThumbFileInfo {
    QString fileName;
    int pageCount = 0;
    int pageIndex = 0;
    QDateTime lastModified;
};

// (file name, page index) pairs, the way callers name pages for removal and refresh.
using ThumbItemFileList = std::vector<std::pair<QString, int>>;

// The path through the base library's file-name standardisation (separators unified, runs of
// separators collapsed, a leading run kept), UTF-8 in a 512-byte buffer. A path that does not fit
// comes back unchanged.
QString standardiseFileName(const QString& path);

// The text in the process's 8-bit code page (the base library's ANSI code page setting).
std::string toLocal8BitString(const QString& text);

Q_DECLARE_METATYPE(LumoThumbItemInfo)
Q_DECLARE_METATYPE(std::vector<LumoThumbItemInfo>)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<QString>)

#endif
