// Capability containers as the probe sends and reads them, through the manager's memory entry
// points. Containers that come from the source are read within their handle and NumItems.
#ifndef QARN_TWAIN_PROBE_CAPABILITY_VALUES_H
#define QARN_TWAIN_PROBE_CAPABILITY_VALUES_H

#include <qarn_twain/twain.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qarn::twain::probe {

// A one value of a 1-, 2- or 4-byte item type; null when no memory.
TW_HANDLE make_one_value(const TW_ENTRYPOINT& points, TW_UINT16 type, TW_UINT32 value);

// "one value INT16 -1", "enumeration UINT16 [0 2] current 0 default 0",
// "range FIX32 75..600 step 1 default 200 current 200", or why the container cannot be read.
std::string describe_container(const TW_ENTRYPOINT& points, const TW_CAPABILITY& cap);

// The same for the container's bytes: `size` bytes of container type `con_type`.
std::string describe_container_bytes(const uint8_t* bytes, size_t size, TW_UINT16 con_type);

}  // namespace qarn::twain::probe

#endif
