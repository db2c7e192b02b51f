// The page list's item and the snapshot its change signals are computed from, shared by the
// list's model and its input handling.
#ifndef QARN_PAGES_THUMB_ITEM_H
#define QARN_PAGES_THUMB_ITEM_H

#include "pagelist/lumo_thumbnail.h"

struct LumoThumbnail::ThumbItem {
    QString fileName;
    int pageCount = 0;
    int pageIndex = 0;
    QDateTime lastModified;
    bool selected = false;
    QImage thumbImage;
    LumoThreadPoolTask thumbTask = nullptr;
    QImage fragmentImage;
    LumoThreadPoolTask fragmentTask = nullptr;

    LumoThumbItemInfo info() const { return {fileName, pageCount, pageIndex}; }
};

struct LumoThumbnail::Snapshot {
    int insertPos = -1;
    int count = 0;
    int currIndex = -1;
    LumoThumbItemInfo currInfo;
    std::vector<int> selIndexes;
    std::vector<LumoThumbItemInfo> selInfos;
    std::vector<LumoThumbItemInfo> allInfos;
};

#endif
