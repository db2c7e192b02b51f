#include "memory_count.h"

#include <cstdint>

namespace qarn::twain::probe {

bool kit_memory(const TW_ENTRYPOINT&) { return false; }
size_t handle_size(const TW_ENTRYPOINT&, TW_HANDLE) { return SIZE_MAX; }
long live_handles(const TW_ENTRYPOINT&) { return -1; }

}  // namespace qarn::twain::probe
