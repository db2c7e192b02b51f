/*
 * Recognises the kit's table by its allocate and free addresses, and queries it only on a match.
 */
#include "memory_count.h"

#include <qarn_twain/memory.h>

#include <cstdint>

namespace qarn::twain::probe {

bool kit_memory(const TW_ENTRYPOINT& points) {
    return points.DSM_MemAllocate == &QarnTwain_MemAllocate &&
           points.DSM_MemFree == &QarnTwain_MemFree;
}

size_t handle_size(const TW_ENTRYPOINT& points, TW_HANDLE handle) {
    if (!kit_memory(points)) return SIZE_MAX;
    // No size from the table gives 0, distinct from SIZE_MAX for another manager.
    return processHandles().size(handle).value_or(0);
}

long live_handles(const TW_ENTRYPOINT& points) {
    return kit_memory(points) ? static_cast<long>(QarnTwain_MemLiveHandles()) : -1;
}

}  // namespace qarn::twain::probe
