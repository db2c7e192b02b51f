// Reading and checking language pack images (.pak). All integers are 32-bit little-endian:
//   0 total size (= file length), 4 CRC-32 of bytes 8..end, 8 format version,
//   12 code pages ended by 0xFFFFFFFF, pack id, UTF-8 name with its zero byte,
//   id table at the next multiple of 16: (id, offset from the table start) pairs ended by id
//   0xFFFFFFFF, strings anywhere after it, each ended by a zero byte.
// A pack is taken whole or not at all: any field, entry or string outside the image refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn::lang {

// CRC-32 of IEEE 802.3, continuing from `start` (0 for a fresh range); 0 for null data.
uint32_t lang_crc32(const void* data, size_t size, uint32_t start);

struct pak_contents {
    std::vector<uint32_t> code_pages;  // at least one; the first is the pack's own
    uint32_t pack_id = 0;
    std::string name;  // never empty
    // Views into the image, each followed by its zero byte; the later of two equal ids wins.
    std::map<uint32_t, std::string_view> texts;
    // The bytes the views point into when the reader owns them (null for caller data).
    std::shared_ptr<const std::vector<uint8_t>> storage;
    uint32_t size = 0;
    uint32_t checksum = 0;
};

// Checks and parses a whole image; nullopt when anything about it is wrong. The texts view
// `data`, which must outlive them.
std::optional<pak_contents> parse_pak(const uint8_t* data, size_t size);

// Reads and parses a pack file; nullopt when it cannot be read or is not a sound pack.
std::optional<pak_contents> read_pak_file(const std::string& path);

}  // namespace qarn::lang
