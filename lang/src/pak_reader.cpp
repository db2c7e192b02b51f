/*
 * Turns a pack image into a checked pak_contents, from memory the caller holds or from a file read
 * whole. Size and checksum are proved first, then the code pages, pack id, name and id table are
 * walked in file order through a bounds-checked view, and the first failure drops the whole parse.
 * Texts are views, not copies, so the image must outlive them: read_pak_file hands its bytes over
 * with the result, while parse_pak leaves storage null.
 */
#include "pak_reader.h"

#include <zlib.h>

#include <cstring>
#include <fstream>

namespace qarn::lang {
namespace {

constexpr uint32_t kEndMark = 0xFFFFFFFFu;
constexpr size_t kFixedHeader = 12;  // size, checksum, version

// Bounds-checked little-endian reads over the image; 64-bit offsets throughout.
class image_view {
public:
    image_view(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool u32(uint64_t at, uint32_t& v) const {
        // Testing at > size_ first keeps the subtraction from wrapping. With size 14 and at 12
        // only 2 bytes are left, so the read is refused.
        if (at > size_ || size_ - at < 4) return false;
        const uint8_t* p = data_ + at;
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
    // The zero-terminated text at `at`; false when it starts or runs past the end.
    bool text(uint64_t at, std::string_view& out, uint64_t* end = nullptr) const {
        if (at >= size_) return false;
        const void* nul = std::memchr(data_ + at, 0, size_ - at);
        if (!nul) return false;
        const uint64_t stop = static_cast<const uint8_t*>(nul) - data_;
        out = std::string_view(reinterpret_cast<const char*>(data_ + at), stop - at);
        if (end) *end = stop;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

uint32_t lang_crc32(const void* data, size_t size, uint32_t start) {
    if (!data) return 0;
    uLong crc = start;
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes a 32-bit length, so a longer range goes in by pieces of at most 1 GiB, each
        // continuing the last value.
        const uInt piece = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, p, piece);
        p += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(crc);
}

std::optional<pak_contents> parse_pak(const uint8_t* data, size_t size) {
    if (!data || size < kFixedHeader) return std::nullopt;
    const image_view img(data, size);
    pak_contents pak;
    if (!img.u32(0, pak.size) || pak.size != size) return std::nullopt;
    if (!img.u32(4, pak.checksum) || pak.checksum != lang_crc32(data + 8, size - 8, 0))
        return std::nullopt;

    uint64_t at = kFixedHeader;
    for (uint32_t cp;; at += 4) {
        if (!img.u32(at, cp)) return std::nullopt;
        if (cp == kEndMark) break;
        pak.code_pages.push_back(cp);
    }
    at += 4;
    if (pak.code_pages.empty() || !img.u32(at, pak.pack_id)) return std::nullopt;
    at += 4;
    uint64_t name_end = 0;
    std::string_view name;
    if (!img.text(at, name, &name_end) || name.empty()) return std::nullopt;
    pak.name = std::string(name);

    // Rounds up from the byte after the name's zero: name_end 31 gives 47 / 16 * 16 = 32, name_end
    // 32 gives 48.
    const uint64_t table = (name_end + 1 + 15) / 16 * 16;
    for (uint64_t entry = table;; entry += 8) {
        uint32_t id = 0, offset = 0;
        if (!img.u32(entry, id)) return std::nullopt;
        if (id == kEndMark) break;
        if (!img.u32(entry + 4, offset)) return std::nullopt;
        std::string_view text;
        // Offsets count from the table, not from the image start. The 64-bit sum cannot wrap, so a
        // huge offset fails the bounds check.
        if (!img.text(table + offset, text)) return std::nullopt;
        pak.texts[id] = text;
    }
    return pak;
}

std::optional<pak_contents> read_pak_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // The file was opened at its end, so the position is the length; a failed tellg gives -1,
    // which the lower bound refuses.
    const std::streamoff length = in.tellg();
    // The size field is 32-bit, so a longer file can never be a sound pack.
    if (length < static_cast<std::streamoff>(kFixedHeader) || length > 0xFFFFFFFFll)
        return std::nullopt;
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes->data()), length)) return std::nullopt;
    std::optional<pak_contents> pak = parse_pak(bytes->data(), bytes->size());
    // Moving the pointer leaves the buffer where it is, so the views stay good.
    if (pak) pak->storage = std::move(bytes);
    return pak;
}

}  // namespace qarn::lang
