/*
 * Converts bytes to base64 text and back through an alphabet table holding the 64 characters,
 * their reverse map and the pad. fill builds every such table; standard_alphabet shares one made
 * on first use, and choose_alphabet overwrites a caller's table. encode uses the characters, while
 * decode uses the reverse map and packs four values at a time with group_bytes. The string form of
 * decode runs the same routine twice, first to count and then to write.
 */
#include "qarnbase_core/base64.h"

#include <algorithm>
#include <cstring>

namespace qarn::base::base64 {

namespace {

constexpr char k_standard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Whatever is not among the 64 characters, the pad included, reads as stray, so decode has to test
// for the pad before it looks a value up.
void fill(alphabet& table, const char* characters, char pad) {
    std::memcpy(table.characters, characters, 64);
    table.characters[64] = '\0';
    table.pad = pad;
    std::memset(table.values, alphabet::stray, sizeof table.values);
    for (int i = 0; i < 64; ++i) {
        const unsigned char c = static_cast<unsigned char>(characters[i]);
        if (c < 128) table.values[c] = static_cast<uint8_t>(i);
    }
}

alphabet make_standard() {
    alphabet table;
    fill(table, k_standard, '=');
    return table;
}

// The three bytes of a group of four values, each kept to its low 8 bits.
void group_bytes(const uint8_t v[4], uint8_t out[3]) {
    out[0] = static_cast<uint8_t>((v[0] << 2) | (v[1] >> 4));
    out[1] = static_cast<uint8_t>((v[1] << 4) | (v[2] >> 2));
    out[2] = static_cast<uint8_t>((v[2] << 6) | v[3]);
}

bool only_pads(const char* text, uint64_t length, char pad) {
    return std::all_of(text, text + length, [pad](char c) { return c == pad; });
}

}  // namespace

const alphabet& standard_alphabet() {
    static const alphabet table = make_standard();
    return table;
}

bool choose_alphabet(alphabet& table, const char* characters) {
    // A null or short string selects the standard alphabet. The answer is false only for a short
    // string when the table already holds that alphabet; null resets it regardless. The table's
    // characters are compared here, so they must be filled in before the call.
    if (!characters || std::strlen(characters) < 64) {
        const bool already = std::memcmp(table.characters, k_standard, 64) == 0;
        if (characters && already) return false;
        table = standard_alphabet();
        return true;
    }
    const size_t length = std::strlen(characters);
    // The search runs to the end of the string, past the 64th character: a 65-character string
    // whose last character repeats its first is refused.
    for (size_t i = 0; i < 63; ++i)
        if (std::memchr(characters + i + 1, characters[i], length - i - 1)) return false;
    const char* used_end = characters + 64;
    auto in_alphabet = [&](char c) { return std::find(characters, used_end, c) != used_end; };
    char pad = '=';
    // An alphabet that uses "=" itself needs another pad: the first character from "!" on that is
    // not among the 64.
    if (in_alphabet('=')) {
        pad = 0;
        for (char c = '!'; c < 126; ++c) {
            if (!in_alphabet(c) && c != characters[0]) {
                pad = c;
                break;
            }
        }
        if (!pad) return false;
    }
    fill(table, characters, pad);
    return true;
}

uint64_t decode(const char* text, uint64_t length, const alphabet& table, const decode_rules& rules,
                uint8_t* out) {
    // Index where the final group of four starts, counted in text positions with line breaks
    // included: length 8 gives 4, length 9 gives 8.
    const uint64_t last_group = length == 0 ? 0 : 4 * ((length - 1) / 4);
    uint8_t values[4] = {};
    unsigned held = 0;
    uint64_t written = 0;
    auto put = [&](unsigned count) {
        uint8_t bytes[3];
        group_bytes(values, bytes);
        // With a null `out` the bytes are only counted, which lets a caller learn the size first.
        if (out) std::memcpy(out + written, bytes, count);
        written += count;
    };
    for (uint64_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (rules.skip_line_breaks && (c == '\r' || c == '\n')) continue;
        if (c == static_cast<unsigned char>(table.pad) &&
            (rules.pad_ends_text || i >= last_group)) {
            // Here a pad ends the text only within the last group, and if anything but pads
            // follows it the values held are dropped: "QQ=A" decodes to nothing. An earlier pad
            // falls through and is read as a stray.
            if (!rules.pad_ends_text && !only_pads(text + i, length - i, table.pad)) held = 0;
            break;
        }
        const uint8_t value = table.values[c];
        // A stray still takes a place in the group, so the values after it keep their positions.
        values[held++] = value == alphabet::stray ? rules.stray_value : value;
        if (held == 4) {
            put(3);
            held = 0;
        }
    }
    // A lone value's byte takes its low two bits from the second value, which would otherwise be
    // left over from the group before.
    std::fill(values + held, values + 4, 0);
    // Indexed by the values held: two carry 12 bits, so one byte, and three carry 18, so two.
    // "QQ==" holds 16 and 16, giving 16 << 2 | 16 >> 4 = 65, "A".
    const unsigned tail_bytes[4] = {0, rules.lone_value_byte ? 1u : 0u, 1, 2};
    put(tail_bytes[held]);
    return written;
}

std::string decode(const char* text, size_t length, const alphabet& table,
                   const decode_rules& rules) {
    if (!text) return std::string();
    std::string out(decode(text, length, table, rules, nullptr), '\0');
    decode(text, length, table, rules, reinterpret_cast<uint8_t*>(&out[0]));
    return out;
}

// Writes four characters for each started group of three bytes and no terminator, so `text` needs
// 4 * ((length + 2) / 3) characters.
void encode(const uint8_t* data, uint64_t length, const alphabet& table, char* text) {
    const char* a = table.characters;
    uint64_t i = 0;
    for (; i + 3 <= length; i += 3, text += 4) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        text[0] = a[v >> 18];
        text[1] = a[(v >> 12) & 63];
        text[2] = a[(v >> 6) & 63];
        text[3] = a[v & 63];
    }
    const uint64_t rest = length - i;
    if (rest > 0) {
        // Absent bytes count as zero bits: the single byte 65 gives 16 and 16, then two pads,
        // "QQ==".
        const uint32_t v = uint32_t(data[i]) << 16 | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0);
        text[0] = a[v >> 18];
        text[1] = a[(v >> 12) & 63];
        text[2] = rest == 2 ? a[(v >> 6) & 63] : table.pad;
        text[3] = table.pad;
    }
}

}  // namespace qarn::base::base64
