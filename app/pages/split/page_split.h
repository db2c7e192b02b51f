// Cutting one page into two halves, each written as a new single-image file in the run's cache.
#ifndef QARN_PAGES_PAGE_SPLIT_H
#define QARN_PAGES_PAGE_SPLIT_H

#include <QString>

#include "host/lumo_page_host.h"
#include "pagelist/lumo_thumb_item_info.h"

struct SplitHalves {
    QString first;   // left or top
    QString second;  // right or bottom
};

// Left and right halves (cut at half the width) when leftRight, else top and bottom; an odd
// column or row goes to the second half. True when both halves were written; otherwise no half
// stays in the cache. The page file itself is never changed.
bool splitPageFile(const LumoThumbItemInfo& page, bool leftRight, LumoPageHost& host,
                   SplitHalves* halves);

#endif
