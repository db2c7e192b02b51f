// The blank-page test of one page of the page list.
#ifndef QARN_PAGES_BLANK_CHECK_H
#define QARN_PAGES_BLANK_CHECK_H

#include "pagelist/lumo_thumb_item_info.h"

// The driver's blank test with its default parameters on the page as stored; a file or page
// that cannot be read counts as not blank.
bool isBlankPage(const LumoThumbItemInfo& page);

#endif
