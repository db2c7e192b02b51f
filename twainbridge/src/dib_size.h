// The size of a packed DIB that another manager's source handed over: such handles have no
// known size, so it is worked out from the header the DIB starts with.
#pragma once

#include <cstddef>

namespace qarn::twainbridge {

// Bytes the DIB holds (header, colour masks, palette and rows), from its first 40 bytes; 0 when
// the header is not one the decoder reads or the total passes 4 GiB.
std::size_t dib_bytes_from_header(const unsigned char* dib);

}  // namespace qarn::twainbridge
