/*
 * Turns the text of an image trailer into typed fields and finds where that text lies in an
 * encoded buffer. The two halves are separate: a caller first locates the trailer, then passes the
 * text range of a valid one to the parser. The parser reads "key:value" lines, splits list values
 * at '&' and maps names to codes through the tables below, whose order defines the codes. Unknown
 * names become code 0 and unknown keys are skipped, but a malformed number throws and no partial
 * result is returned.
 */
#include "imgproc/decode/image_extra_info.h"

#include <cctype>
#include <cstring>

namespace qarn {

namespace {

// The index is the side code, so front is 1 and back is 2. The literal 3 in the parser and in
// side_name has to follow the length of this table.
const char* const side_names[] = {"unknown", "front", "back"};

// The index is the algorithm id, so inserting or reordering entries renumbers the ids callers see.
// The strings are also what the trailer text is compared with, byte for byte.
const char* const algorithm_names[] = {"null",
                                       "adjust-colors",
                                       "auto-contrast",
                                       "auto-crop",
                                       "auto-crop-long",
                                       "black-white-binray",
                                       "channel",
                                       "color-cast-correct",
                                       "color-recognition",
                                       "concatenation",
                                       "custom-crop",
                                       "custom-gamma",
                                       "cvt-color",
                                       "detach-noise",
                                       "discard-blank",
                                       "dispersion",
                                       "dogear-detection",
                                       "fade-background-color",
                                       "filter",
                                       "hsv-correct",
                                       "mark-crop",
                                       "out-hole",
                                       "refuse-inflow",
                                       "resize",
                                       "rotation",
                                       "size-detection",
                                       "split",
                                       "texture-removal",
                                       "barcode-recognition"};
constexpr int32_t algorithm_count = int32_t(sizeof algorithm_names / sizeof algorithm_names[0]);

// The index is the paper size code: "a4" gives 2 and "max-size" gives 17.
const char* const paper_size_names[] = {
    "null", "a3", "a4",  "a4r",           "a5",    "a5r",    "a6",          "a6r",     "b4", "b5",
    "b5r",  "b6", "b6r", "double-letter", "legal", "letter", "long-letter", "max-size"};
constexpr int32_t paper_size_count = int32_t(sizeof paper_size_names / sizeof paper_size_names[0]);

// Code of an exact, case-sensitive match from 1 upward; 0 when none.
int32_t lookup(const char* const* names, int32_t count, const std::string& name) {
    // Starts at 1 because entry 0 is the fallback itself: its own name and an unknown name both
    // end as 0.
    for (int32_t i = 1; i < count; ++i)
        if (name == names[i]) return i;
    return 0;
}

// Unsigned decimal: leading blanks and a sign accepted, reading stops at the first non-digit.
uint32_t to_number(const std::string& text) {
    // The cast in the loop below matters for bytes from 0x80 up: isspace is undefined for a
    // negative char value.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is consumed here and applied at the end, so "-1" becomes 4294967295, while a lone
    // "-" has no digits and throws.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t first = i;
    uint64_t value = 0;
    // Checking after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit sum cannot overflow however long the number is.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + uint64_t(text[i] - '0');
        if (value > 0xFFFFFFFFull) throw std::out_of_range("image information number: " + text);
    }
    // Reached for empty text and for text such as "abc"; "12abc" passes and gives 12.
    if (i == first) throw std::invalid_argument("image information number: " + text);
    // A negative value wraps like the unsigned conversion of the C library.
    return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

// Items between '&'; an empty value and a '&' at the very end yield no item.
std::vector<std::string> items(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    // "1&2&" yields two items, but "1&&2" yields three with an empty one in the middle. For number
    // lists that empty item makes to_number throw; for name lists it becomes code 0.
    while (start < value.size()) {
        const size_t amp = value.find('&', start);
        if (amp == std::string::npos) {
            out.push_back(value.substr(start));
            break;
        }
        out.push_back(value.substr(start, amp - start));
        start = amp + 1;
    }
    return out;
}

// Value of a hex digit in either case, or -1, which form_decode uses to leave a '%' sequence
// alone.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form-encoded text: '+' is a blank, "%XY" a byte; a '%' without two hex digits stays as it is.
std::string form_decode(const std::string& item) {
    std::string out;
    // Runs on items already split at '&', so an encoded "%26" can put an '&' inside a barcode:
    // "A%26B+1" becomes "A&B 1". The bound i + 2 also leaves a '%' among the last two characters
    // unchanged.
    for (size_t i = 0; i < item.size(); ++i) {
        const char c = item[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < item.size() && hex_digit(item[i + 1]) >= 0 &&
                   hex_digit(item[i + 2]) >= 0) {
            out += char(hex_digit(item[i + 1]) * 16 + hex_digit(item[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// A key that occurs again appends to its list, while single values are overwritten by the later
// line.
image_extra_info parse_image_extra_info(const std::string& text) {
    image_extra_info info;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // For a last line without a newline this moves start past the end of the text, which ends
        // the loop.
        start = end + 1;
        // Splits at the first colon only, so a value may contain more of them. Nothing is trimmed
        // from key or value.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        const std::string value = line.substr(colon + 1);
        if (key == "stamp") {
            for (const std::string& s : items(value)) info.stamps_.push_back(to_number(s));
        } else if (key == "side") {
            for (const std::string& s : items(value))
                info.sides_.push_back(lookup(side_names, 3, s));
        } else if (key == "paper-id") {
            for (const std::string& s : items(value)) info.paper_ids_.push_back(to_number(s));
        } else if (key == "dpi") {
            info.has_dpi_ = true;
            // One number sets both axes: "300" gives 300 by 300 and "300&600" gives 300 by 600.
            // Unlike the lists, an empty value or an empty half throws here.
            const size_t amp = value.find('&');
            if (amp == std::string::npos) {
                info.dpi_x_ = info.dpi_y_ = to_number(value);
            } else {
                info.dpi_x_ = to_number(value.substr(0, amp));
                info.dpi_y_ = to_number(value.substr(amp + 1));
            }
        } else if (key == "opcode") {
            for (const std::string& s : items(value))
                info.opcodes_.push_back(lookup(algorithm_names, algorithm_count, s));
        } else if (key == "blank") {
            info.has_blank_ = true;
            // Any value other than exactly "true" counts as false, while the key is still marked
            // as seen.
            info.blank_ = value == "true";
        } else if (key == "dog-ear") {
            info.has_dog_ear_ = true;
            info.dog_ear_ = value == "true";
        } else if (key == "paper-size") {
            info.has_paper_size_ = true;
            info.paper_size_ = uint32_t(lookup(paper_size_names, paper_size_count, value));
        } else if (key == "barcode") {
            for (const std::string& s : items(value)) info.barcodes_.push_back(form_decode(s));
        } else if (key == "double-fed") {
            info.has_double_fed_ = true;
            info.double_fed_ = value == "true";
        }
    }
    return info;
}

std::string side_name(int32_t side) {
    return side >= 0 && side < 3 ? side_names[side] : side_names[0];
}

std::string algorithm_name(int32_t id) {
    return id >= 0 && id < algorithm_count ? algorithm_names[id] : algorithm_names[0];
}

// Reads the trailer from the buffer's end: two leading bytes, the text, a four-byte big-endian
// length and the two marker bytes. The length covers all of these, hence the 8 bytes beyond the
// text.
trailer_location locate_image_trailer(const uint8_t* data, size_t size) {
    trailer_location where;
    // The size test comes before the marker reads, so a short buffer is never indexed below its
    // start.
    if (!data || size < 8 || data[size - 2] != 0xFB || data[size - 1] != 0x36) return where;
    const uint8_t* p = data + size - 6;
    where.length_field = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    // These bounds keep the subtractions below from wrapping. With size 100 and length 20 the text
    // starts at 82 and is 12 bytes long, ending at 94 where the length field begins; a length of 8
    // is valid and means empty text.
    if (where.length_field < 8 || where.length_field > size) {
        where.kind = trailer_location::bad_length;
        return where;
    }
    where.kind = trailer_location::valid;
    where.text_offset = size - where.length_field + 2;
    where.text_length = where.length_field - 8;
    return where;
}

}  // namespace qarn
