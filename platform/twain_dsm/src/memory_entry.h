// The entry points this manager hands to applications (DAT_ENTRYPOINT / MSG_GET) and to
// sources (MSG_SET before each open): its own DSM_Entry and the memory functions of the TWAIN
// kit's handle table, which counts live handles, double frees and unknown handles.
#ifndef QARN_TWAIN_DSM_MEMORY_ENTRY_H
#define QARN_TWAIN_DSM_MEMORY_ENTRY_H

#include <qarn_twain/twain.h>

namespace qarn::twain {

// Size, DSM_Entry and the four memory functions.
void fill_entry_points(TW_ENTRYPOINT& points);

}  // namespace qarn::twain

#endif
