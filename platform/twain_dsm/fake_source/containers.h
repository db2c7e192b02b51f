// Capability containers of the fake source: replies built in memory from the manager's entry
// points, and the bounded reading of the application's request container.
#ifndef QARN_TWAIN_FAKE_CONTAINERS_H
#define QARN_TWAIN_FAKE_CONTAINERS_H

#include <qarn_twain/twain.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace qarn::twain::fake {

struct Memory {
    DSM_MEMALLOCATE allocate = nullptr;
    DSM_MEMFREE free = nullptr;
    DSM_MEMLOCK lock = nullptr;
    DSM_MEMUNLOCK unlock = nullptr;
};

// Each returns the new handle, or null when the memory cannot be had.
TW_HANDLE make_one_value(const Memory& memory, TW_UINT16 type, TW_UINT32 item);
TW_HANDLE make_enumeration(const Memory& memory, TW_UINT16 type,
                           const std::vector<TW_UINT32>& items, TW_UINT32 current,
                           TW_UINT32 default_index);
TW_HANDLE make_range(const Memory& memory, TW_UINT16 type, TW_UINT32 min, TW_UINT32 max,
                     TW_UINT32 step, TW_UINT32 default_value, TW_UINT32 current);
TW_HANDLE make_array(const Memory& memory, TW_UINT16 type, const std::vector<TW_UINT32>& items);

// Size of one item of the 1-, 2- and 4-byte item types; 0 for others.
size_t item_size(TW_UINT16 type);

// The value an application's SET request carries: the item of a one value, the current item of
// an enumeration (CurrentIndex below NumItems, NumItems at most 4096). Nullopt when the
// container is of another kind or item type, or malformed. The container is only read.
std::optional<TW_UINT32> request_value(const Memory& memory, const TW_CAPABILITY& cap,
                                       TW_UINT16 expected_type);

}  // namespace qarn::twain::fake

#endif
