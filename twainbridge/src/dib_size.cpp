#include "dib_size.h"

#include <cstdint>
#include <cstring>

namespace qarn::twainbridge {

std::size_t dib_bytes_from_header(const unsigned char* dib) {
    std::uint32_t headerSize, clrUsed, compression;
    std::int32_t width, height;
    std::uint16_t bits;
    std::memcpy(&headerSize, dib, 4);
    std::memcpy(&width, dib + 4, 4);
    std::memcpy(&height, dib + 8, 4);
    std::memcpy(&bits, dib + 14, 2);
    std::memcpy(&compression, dib + 16, 4);
    std::memcpy(&clrUsed, dib + 32, 4);
    if (headerSize < 40 || headerSize > 124 || width <= 0 || width > 1000000 || height == 0 ||
        height < -1000000 || height > 1000000 || bits == 0 || bits > 32)
        return 0;
    std::uint64_t colours = bits <= 8 ? (clrUsed ? clrUsed : 1u << bits) : clrUsed;
    if (colours > 256 && bits <= 8) return 0;
    const std::uint64_t masks = headerSize == 40 && compression == 3 ? 12 : 0;
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = height < 0 ? std::uint64_t(-std::int64_t(height)) : height;
    const std::uint64_t total = headerSize + masks + colours * 4 + stride * rows;
    return total > (std::uint64_t(1) << 32) ? 0 : static_cast<std::size_t>(total);
}

}  // namespace qarn::twainbridge
