// Base64, written once: the base library's exported codec and the driver's settings-file
// decoder are this codec with their own alphabet and their own rules for text that is not
// well-formed (the two were specified apart and keep their answers to odd input).
#ifndef QARNBASE_CORE_BASE64_H
#define QARNBASE_CORE_BASE64_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace qarn::base::base64 {

// An alphabet: its 64 characters, its pad character and the value of every byte.
struct alphabet {
    static constexpr uint8_t stray = 0xFF;  // the value of a byte outside the alphabet
    char characters[65] = {};
    char pad = '=';
    uint8_t values[256] = {};
};

// "A-Za-z0-9+/" with "=".
const alphabet& standard_alphabet();

// Chooses the alphabet of `table`. A null alphabet, or one shorter than 64 characters, selects
// the standard one (a short non-null alphabet then answers false when the table already holds
// it). A longer one uses its first 64 characters and is refused when one of its first 63
// occurs again later in it. Only ASCII characters get their values; other bytes stay strays.
// The pad is "=" unless "=" is in the alphabet; then the first character from "!" upward (below
// code 126) that is neither in the alphabet nor its first character (false when none).
bool choose_alphabet(alphabet& table, const char* characters);

// What a decoder does with text that is not plain groups of alphabet characters.
struct decode_rules {
    bool skip_line_breaks;  // carriage returns and line feeds are left out
    // The first pad ends the text. Otherwise a pad counts only in the last group of four
    // characters (elsewhere it is a stray), and one followed by anything but pads voids that
    // group.
    bool pad_ends_text;
    uint8_t stray_value;   // what a stray contributes (64 spills into the neighbouring bits)
    bool lone_value_byte;  // a single value left at the end still gives a byte of its six bits
};

// The exported decoder's rules: groups by position, strays worth 64.
inline constexpr decode_rules group_rules{false, false, 64, false};
// The settings files' rules: line breaks skipped, the first pad ends, strays worth 0.
inline constexpr decode_rules stream_rules{true, true, 0, true};

// Decodes `length` characters into `out` (null: only counts); returns the number of bytes.
uint64_t decode(const char* text, uint64_t length, const alphabet& table, const decode_rules& rules,
                uint8_t* out);
std::string decode(const char* text, size_t length, const alphabet& table,
                   const decode_rules& rules);

// Encodes with padding and without line breaks: 4 characters per started group of 3 bytes
// into `text`, which must hold them.
void encode(const uint8_t* data, uint64_t length, const alphabet& table, char* text);

}  // namespace qarn::base::base64

#endif
