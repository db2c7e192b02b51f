/*
 * Turns text and bytes into the forms the rest of the client needs: code page text, digests,
 * Base64, time stamps and C strings. The functions share no state and do not call one another, so
 * they can be used in any order. A digest or encoding that fails comes back as an empty string,
 * while text whose conversion cannot be set up comes back unchanged.
 */
#include "text.h"

#include <iconv.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QarnBase.h"
#include "qarnbase_core/code_pages.h"

namespace qarn::netclient {

std::string utf8_to_ansi(const std::string& text) {
    // Starting at 65001 (UTF-8) means that a lookup that leaves the variable alone returns the
    // text as it came.
    LumoUInt code_page = 65001;
    LumoBase_GetAnsiCodePage(&code_page);
    if (code_page == 65001) return text;
    const std::string target = base::iconv_charset(code_page) + "//TRANSLIT";
    iconv_t cd = iconv_open(target.c_str(), "UTF-8");
    if (cd == iconv_t(-1)) return text;
    std::string out;
    std::vector<char> buffer(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    // Each round empties the buffer into out, so a full buffer (E2BIG) needs only another round. A
    // broken byte between "a" and "b" stops iconv after "a"; the byte becomes "?", the next round
    // converts "b", and the result is "a?b".
    while (in_left > 0) {
        char* dst = buffer.data();
        size_t dst_left = buffer.size();
        const size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
        out.append(buffer.data(), dst - buffer.data());
        if (rc == size_t(-1) && errno != E2BIG) {
            // A character the code page cannot hold, or broken input: one "?" per byte.
            out += '?';
            ++in;
            --in_left;
        }
    }
    iconv_close(cd);
    return out;
}

std::string md5_hex(const std::string& bytes) {
    unsigned char digest[16] = {};
    if (bytes.empty() || LumoBase_MakeMd5(bytes.data(), LumoUInt(bytes.size()), digest) != LUMO_OK)
        return {};
    char hex[33] = {};
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

std::string base64(const std::string& bytes) {
    if (bytes.empty()) return {};
    LumoUInt64 length = 0;
    // The call without a buffer only asks for the length; the second one fills the string and sets
    // the length it is cut to.
    if (LumoBase_Base64Encode(bytes.data(), bytes.size(), nullptr, &length) != LUMO_OK) return {};
    std::string out(length, '\0');
    if (LumoBase_Base64Encode(bytes.data(), bytes.size(), out.data(), &length) != LUMO_OK)
        return {};
    out.resize(length);
    return out;
}

std::string local_time_text() {
    LumoTimeInfo t{};
    LumoBase_GetLocalTime(&t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

bool time_stamp_seconds(const std::string& text, long long* seconds) {
    int year, month, day, hour, minute, second, used = 0;
    // %n stores how many characters were read and is not counted in the six, so used == 19 proves
    // that nothing trails the seconds.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &used) != 6 ||
        used != 19)
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        hour < 0 || minute < 0 || second < 0)
        return false;
    // Days from the civil date (proleptic Gregorian), so no time zone enters the comparison.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Counting the year from March puts the leap day last, so month lengths need no leap test. For
    // 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, which makes 719468 days.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe;
    *seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    return true;
}

std::string version_text() {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", 4, 61, 20100, 26140);
    return text;
}

const char* system_name() { return "Linux"; }

std::string cpu_name() {
    struct utsname u {};
    if (uname(&u) != 0) return "unknown";
    return u.machine;
}

void copy_utf8_bounded(const std::string& text, char* out, size_t size) {
    if (!out || size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // text[n] is the first byte left out; while it is a continuation byte, the cut moves back.
    // With "a" and a two-byte character in a buffer of 3, n goes from 2 to 1 and only "a" is
    // copied.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The caller releases the copy with free; it is null when memory runs out.
char* dup_text(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace qarn::netclient
