#include "log_ini.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "qarnbase_core/ini_text.h"

namespace qarn::commonlog {

namespace {

// Every byte from 1 to 32 is a blank: space, tab, the line ends and the other control bytes.
constexpr char kBlanks[] =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
    "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20";

// log.ini: lines of up to 511 bytes (a longer line is read in pieces), ";" and "#" comments,
// section names up to the last "]" with blanks cut, "=" or else ":" between key and value.
constexpr qarn::base::ini::dialect kLogIniFormat{511,
                                                 std::string_view(kBlanks, sizeof kBlanks - 1),
                                                 {";", "#"},
                                                 qarn::base::ini::section_rule::to_last_bracket,
                                                 qarn::base::ini::pair_rule::trimmed,
                                                 "=:"};

bool IsBlank(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Cuts blanks at the end of [begin, end) and returns the new end.
char* CutTrailingBlanks(char* begin, char* end) {
    while (end > begin && IsBlank(end[-1])) --end;
    return end;
}

}  // namespace

char* LogIniCleanString(char* value, bool* quoted) {
    bool inQuotes = false;
    char* p = value;
    while (*p) {
        if (!inQuotes && (*p == ';' || *p == '#')) {
            *p = '\0';
            break;
        }
        if (*p == '"') {
            if (p[1] == '"') {
                p += 2;
                continue;
            }
            inQuotes = !inQuotes;
        } else if (*p == '\\' && p[1] == '"') {
            p += 2;
            continue;
        }
        ++p;
    }
    char* end = CutTrailingBlanks(value, value + std::strlen(value));
    *end = '\0';
    size_t length = static_cast<size_t>(end - value);
    bool isQuoted = length >= 2 && value[0] == '"' && end[-1] == '"';
    if (isQuoted) {
        end[-1] = '\0';
        ++value;
    }
    if (quoted) *quoted = isQuoted;
    return value;
}

char* LogIniCopyString(char* dest, const char* src, size_t size, bool unquote) {
    if (size == 0) return dest;
    size_t written = 0;
    while (*src && written + 1 < size) {
        if (unquote && (*src == '"' || *src == '\\') && src[1] == '"') ++src;
        dest[written++] = *src++;
    }
    dest[written] = '\0';
    return dest;
}

int LogIniGetString(std::FILE* file, const char* section, const char* key, char* out, size_t size) {
    if (!file || !section || !key || !out || size == 0) return 0;
    std::rewind(file);
    qarn::base::ini::document ini;
    if (!qarn::base::ini::read_stream(file, kLogIniFormat, ini)) return 0;
    // Only the first section of the name is searched; names and keys match without regard to
    // case.
    const auto how = qarn::base::ini::match::ignore_ascii_case;
    const qarn::base::ini::section* found = qarn::base::ini::find_section(ini, section, how);
    const std::string* text = found ? qarn::base::ini::find_value(*found, key, how) : nullptr;
    if (!text) return 0;
    std::string value = *text;
    bool quoted = false;
    char* cleaned = LogIniCleanString(&value[0], &quoted);
    LogIniCopyString(out, cleaned, size, quoted);
    return 1;
}

namespace {

// Reads the value into out; false when the file or the key is missing.
bool ReadValue(const char* section, const char* key, const std::string& path, char* out,
               size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    int found = LogIniGetString(file, section, key, out, size);
    std::fclose(file);
    return found == 1;
}

}  // namespace

int32_t LogIniGetLong(const char* section, const char* key, int32_t defaultValue,
                      const std::string& path) {
    char value[64] = {0};
    if (!ReadValue(section, key, path, value, sizeof value) || value[0] == '\0') {
        return defaultValue;
    }
    int base = (std::strlen(value) >= 2 && (value[1] == 'x' || value[1] == 'X')) ? 16 : 10;
    long number = std::strtol(value, nullptr, base);
    if (number > INT32_MAX) return INT32_MAX;
    if (number < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(number);
}

int LogIniGetBool(const char* section, const char* key, int defaultValue, const std::string& path) {
    char value[64] = {0};
    if (!ReadValue(section, key, path, value, sizeof value)) return defaultValue;
    switch (std::toupper(static_cast<unsigned char>(value[0]))) {
        case '1':
        case 'T':
        case 'Y':
            return 1;
        case '0':
        case 'F':
        case 'N':
            return 0;
        default:
            return defaultValue;
    }
}

}  // namespace qarn::commonlog
