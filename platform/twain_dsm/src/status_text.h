// English texts of the TWAIN condition codes, for DAT_STATUSUTF8.
#ifndef QARN_TWAIN_DSM_STATUS_TEXT_H
#define QARN_TWAIN_DSM_STATUS_TEXT_H

#include <qarn_twain/twain.h>

namespace qarn::twain {

// Never null; codes without a text of their own get a generic one.
const char* condition_text(TW_UINT16 condition);

}  // namespace qarn::twain

#endif
