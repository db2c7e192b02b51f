// The size of a packed DIB worked out from its header: rows padded to four bytes, the palette
// of the bit count, and headers the decoder does not read refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "dib_size.h"

using namespace qarn::twainbridge;

namespace {

// A 40-byte header of an uncompressed DIB with every palette entry of its bit count.
std::size_t size_of(std::int32_t width, std::int32_t height, std::uint16_t bits) {
    unsigned char header[40] = {};
    const std::uint32_t size = 40;
    const std::uint16_t planes = 1;
    std::memcpy(header, &size, 4);
    std::memcpy(header + 4, &width, 4);
    std::memcpy(header + 8, &height, 4);
    std::memcpy(header + 12, &planes, 2);
    std::memcpy(header + 14, &bits, 2);
    return dib_bytes_from_header(header);
}

}  // namespace

TEST(DibSize, RowsArePaddedToFourBytes) {
    const struct {
        std::int32_t width;
        std::uint16_t bits;
        std::size_t row, palette;
    } rows[] = {
        {1240, 1, 156, 8},   {1241, 1, 156, 8},   {1240, 8, 1240, 1024}, {1241, 8, 1244, 1024},
        {1240, 24, 3720, 0}, {1241, 24, 3724, 0}, {1, 1, 4, 8},          {33, 1, 8, 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.width << " px, " << r.bits << " bits");
        EXPECT_EQ(size_of(r.width, 10, r.bits), 40 + r.palette + r.row * 10);
        // Rows stored top to bottom take as much.
        EXPECT_EQ(size_of(r.width, -10, r.bits), 40 + r.palette + r.row * 10);
    }
}

TEST(DibSize, HeadersTheDecoderDoesNotReadGiveNoSize) {
    EXPECT_EQ(size_of(0, 10, 24), 0u);
    EXPECT_EQ(size_of(10, 0, 24), 0u);
    EXPECT_EQ(size_of(10, 10, 0), 0u);
    EXPECT_EQ(size_of(10, 10, 33), 0u);
    EXPECT_EQ(size_of(1000000, 1000000, 32), 0u);  // past 4 GiB
}
