// Cutting raw device buffers into one encoded image per side.
#include <gtest/gtest.h>

#include <numeric>

#include "imgproc/decode/raw_decoders.h"

using namespace qarn;

namespace {

// Blocks with the given tags, payload byte j of block k = (k * 7 + j) mod 251.
shared_bytes blocks(const std::vector<uint8_t>& tags, size_t extra = 0) {
    // The 0xEE filler survives only in the `extra` bytes after the last block: two tags and 500
    // extra make 2548 bytes, the last 500 of them filler.
    auto raw = std::make_shared<std::vector<uint8_t>>(tags.size() * 1024 + extra, 0xEE);
    for (size_t k = 0; k < tags.size(); ++k) {
        // Block k starts at value 7k, so blocks 0, 1 and 2 begin with 0, 7 and 14 and a swapped or
        // repeated block shows up.
        for (size_t j = 0; j < 1023; ++j) (*raw)[k * 1024 + j] = uint8_t((k * 7 + j) % 251);
        (*raw)[k * 1024 + 1023] = tags[k];
    }
    return raw;
}

// What block k holds without its tag byte; the formula must stay the same as in blocks().
std::vector<uint8_t> payload(size_t k) {
    std::vector<uint8_t> p(1023);
    for (size_t j = 0; j < 1023; ++j) p[j] = uint8_t((k * 7 + j) % 251);
    return p;
}

std::vector<uint8_t> join(std::initializer_list<size_t> ks) {
    std::vector<uint8_t> out;
    for (size_t k : ks) {
        const auto p = payload(k);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(T72Decode, SidesAreJoinedInArrivalOrder) {
    // Tag 0x00 sends blocks 0, 2 and 6 to the first side and 0xFF sends 1 and 4 to the second.
    // Blocks 3 (0x7F) and 5 (0x01) go to neither.
    const auto list = T72Decode(blocks({0x00, 0xFF, 0x00, 0x7F, 0xFF, 0x01, 0x00})).get_buffers();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(*list[0], join({0, 2, 6}));
    EXPECT_EQ(*list[1], join({1, 4}));
}

TEST(T72Decode, ShortAndTrailingBytesAreIgnored) {
    // 1000 bytes do not fill one 1024-byte block, yet both sides are still listed.
    auto list = T72Decode(std::make_shared<std::vector<uint8_t>>(1000, 0)).get_buffers();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0]->empty());
    EXPECT_TRUE(list[1]->empty());
    // Two whole blocks give 2 * 1023 = 2046 bytes; the 500 bytes after them are dropped.
    list = T72Decode(blocks({0x00, 0x00}, 500)).get_buffers();
    EXPECT_EQ(list[0]->size(), 2046u);
    EXPECT_TRUE(list[1]->empty());  // a simplex sheet: the back is empty but present
    list = T72Decode(nullptr).get_buffers();
    EXPECT_EQ(list.size(), 2u);
}

TEST(PassThroughDecoders, ShareTheWholeBuffer) {
    auto raw = std::make_shared<std::vector<uint8_t>>(10, 3);
    const T91Decode t91(raw);
    const auto first = t91.get_buffers();
    const auto second = t91.get_buffers();
    ASSERT_EQ(first.size(), 1u);
    // Shared pointers compare by address, so this proves that the buffer is handed on and not
    // copied.
    EXPECT_EQ(first[0], raw);
    EXPECT_EQ(second[0], first[0]);
    const auto empty = GRawDecode(std::make_shared<std::vector<uint8_t>>()).get_buffers();
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0]->empty());
}

}  // namespace
