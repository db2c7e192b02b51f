#include "log_ini.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qarnlog {

namespace {

// Lines are read into a buffer of this size; a longer line is read in pieces.
constexpr size_t kLineBufferSize = 512;

bool IsBlank(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

char* SkipBlanks(char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// Cuts blanks at the end of [begin, end) and returns the new end.
char* CutTrailingBlanks(char* begin, char* end) {
    while (end > begin && IsBlank(end[-1])) --end;
    return end;
}

bool NameMatches(const char* begin, const char* end, const char* wanted) {
    size_t length = static_cast<size_t>(end - begin);
    return length == std::strlen(wanted) && strncasecmp(begin, wanted, length) == 0;
}

// True when the line is a section line; its name is then [*begin, *end).
bool SectionName(char* line, char** begin, char** end) {
    char* p = SkipBlanks(line);
    if (*p != '[') return false;
    char* close = std::strrchr(p, ']');
    if (!close) return false;
    char* name = SkipBlanks(p + 1);
    if (name > close) name = close;
    *begin = name;
    *end = CutTrailingBlanks(name, close);
    return true;
}

bool FindSection(std::FILE* file, const char* section) {
    char line[kLineBufferSize];
    while (std::fgets(line, sizeof line, file)) {
        char* begin = nullptr;
        char* end = nullptr;
        if (SectionName(line, &begin, &end) && NameMatches(begin, end, section)) return true;
    }
    return false;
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
    if (!FindSection(file, section)) return 0;
    char line[kLineBufferSize];
    while (std::fgets(line, sizeof line, file)) {
        char* start = SkipBlanks(line);
        if (*start == '[') return 0;
        if (*start == ';' || *start == '#') continue;
        char* separator = std::strchr(start, '=');
        if (!separator) separator = std::strchr(start, ':');
        if (!separator) continue;
        if (!NameMatches(start, CutTrailingBlanks(start, separator), key)) continue;
        bool quoted = false;
        char* value = LogIniCleanString(SkipBlanks(separator + 1), &quoted);
        LogIniCopyString(out, value, size, quoted);
        return 1;
    }
    return 0;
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

}  // namespace qarnlog
