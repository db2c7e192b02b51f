// The memory entry points this manager hands to applications (DAT_ENTRYPOINT / MSG_GET) and to
// sources (MSG_SET before each open): the TWAIN kit's handle table, which counts live handles.
#ifndef QARN_TWAIN_DSM_MEMORY_ENTRY_H
#define QARN_TWAIN_DSM_MEMORY_ENTRY_H

#include <qarn_twain/twain.h>

namespace qarn::twain {

TW_HANDLE dsm_mem_allocate(TW_UINT32 size);
void dsm_mem_free(TW_HANDLE handle);
TW_MEMREF dsm_mem_lock(TW_HANDLE handle);
void dsm_mem_unlock(TW_HANDLE handle);

long dsm_live_handles();

// Size, DSM_Entry and the four memory functions.
void fill_entry_points(TW_ENTRYPOINT& points);

}  // namespace qarn::twain

#endif
