/*
 * Fills the entry point record with its size, the manager's DSM_Entry and the handle functions,
 * overwriting whatever those fields held.
 */
#include "memory_entry.h"

#include <qarn_twain/memory.h>

#include "qarn_twain_dsm/twain_dsm.h"

namespace qarn::twain {

void fill_entry_points(TW_ENTRYPOINT& points) {
    points.Size = sizeof(TW_ENTRYPOINT);
    points.DSM_Entry = &DSM_Entry;
    points.DSM_MemAllocate = &QarnTwain_MemAllocate;
    points.DSM_MemFree = &QarnTwain_MemFree;
    points.DSM_MemLock = &QarnTwain_MemLock;
    points.DSM_MemUnlock = &QarnTwain_MemUnlock;
}

}  // namespace qarn::twain
