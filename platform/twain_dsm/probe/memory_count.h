// What the probe can learn of a manager's memory handles: with this system's manager, whose
// entry points are the TWAIN kit's handle table, the real size of a handle and the count of
// live handles; with another manager, nothing.
#ifndef QARN_TWAIN_PROBE_MEMORY_COUNT_H
#define QARN_TWAIN_PROBE_MEMORY_COUNT_H

#include <qarn_twain/twain.h>

#include <cstddef>

namespace qarn::twain::probe {

// True when the manager's memory entry points are the kit's handle table.
bool kit_memory(const TW_ENTRYPOINT& points);

// The handle's size; SIZE_MAX when it cannot be known.
size_t handle_size(const TW_ENTRYPOINT& points, TW_HANDLE handle);

// Live handles of the kit's table; -1 when the manager's memory is not the kit's.
long live_handles(const TW_ENTRYPOINT& points);

}  // namespace qarn::twain::probe

#endif
