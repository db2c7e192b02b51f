// TW_STR texts between UTF-8 and the process's ANSI code page. Conversions go one character at
// a time where a length limit applies, so that a cut always falls between characters, also in
// double-byte code pages.
#include <iconv.h>

#include <cerrno>

#include "qarn_twain/kit.h"
#include "qarnbase/code_page.h"
#include "qarnbase_core/code_pages.h"

namespace qarn::twain {

namespace {

constexpr unsigned kUtf8CodePage = 65001;
constexpr char32_t kReplacement = 0xFFFD;

unsigned ansiCodePage() {
    LumoUInt codePage = kUtf8CodePage;
    if (LumoBase_GetAnsiCodePage(&codePage) != 0) return kUtf8CodePage;
    return codePage;
}

// One UTF-8 character at p (n bytes left): its code point and length; an invalid or cut
// sequence is U+FFFD of one byte.
char32_t decodeUtf8(const unsigned char* p, std::size_t n, std::size_t& length) {
    length = 1;
    unsigned char c = p[0];
    if (c < 0x80) return c;
    std::size_t need;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        need = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        need = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        need = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    if (n < need) return kReplacement;
    for (std::size_t i = 1; i < need; ++i) {
        if ((p[i] & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    length = need;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Valid UTF-8 of the text, invalid bytes as U+FFFD, at most maxBytes bytes of whole characters.
std::string cleanUtf8(std::string_view text, std::size_t maxBytes) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length;
        char32_t cp = decodeUtf8(p + i, text.size() - i, length);
        std::string one;
        appendUtf8(one, cp);
        if (one.size() > maxBytes - out.size()) break;
        out += one;
        i += length;
    }
    return out;
}

// An iconv conversion for the length of one call.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in from a fresh state, flushing it; false when in is not one whole
    // convertible piece. errorCode tells EINVAL (incomplete) from EILSEQ (invalid).
    bool convertWhole(std::string_view in, std::string& out, int& errorCode) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::string result;
        while (true) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof(buffer);
            std::size_t r = iconv(cd_, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
            result.append(buffer, sizeof(buffer) - dstLeft);
            if (r != static_cast<std::size_t>(-1)) {
                if (srcLeft == 0) break;
                continue;
            }
            if (errno == E2BIG) continue;
            errorCode = errno;
            return false;
        }
        // Flush a stateful conversion's pending output.
        char* dst = buffer;
        std::size_t dstLeft = sizeof(buffer);
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        result.append(buffer, sizeof(buffer) - dstLeft);
        out = std::move(result);
        return true;
    }

    iconv_t handle() const { return cd_; }

private:
    iconv_t cd_;
};

// Bytes of the character that starts the text in the code page, or 0 for bytes that start no
// character (invalid, or a character cut at the end).
std::size_t ansiCharLength(Converter& toUtf8, std::string_view text) {
    std::string ignored;
    for (std::size_t k = 1; k <= 4 && k <= text.size(); ++k) {
        int error = 0;
        if (toUtf8.convertWhole(text.substr(0, k), ignored, error)) return k;
        if (error != EINVAL) return 0;
    }
    return 0;
}

}  // namespace

std::string utf8ToAnsi(std::string_view utf8, std::size_t maxBytes) {
    unsigned codePage = ansiCodePage();
    if (codePage == kUtf8CodePage) return cleanUtf8(utf8, maxBytes);
    Converter toAnsi(base::iconv_charset(codePage), "UTF-8");
    if (!toAnsi.ok()) return cleanUtf8(utf8, maxBytes);
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length;
        char32_t cp = decodeUtf8(p + i, utf8.size() - i, length);
        std::string one;
        int error = 0;
        if (cp == kReplacement || !toAnsi.convertWhole(utf8.substr(i, length), one, error) ||
            one.empty())
            one = "?";
        if (one.size() > maxBytes - out.size()) break;
        out += one;
        i += length;
    }
    return out;
}

std::string ansiToUtf8(std::string_view ansi) {
    unsigned codePage = ansiCodePage();
    if (codePage == kUtf8CodePage) return cleanUtf8(ansi, SIZE_MAX);
    Converter toUtf8("UTF-8", base::iconv_charset(codePage));
    if (!toUtf8.ok()) return cleanUtf8(ansi, SIZE_MAX);
    iconv_t cd = toUtf8.handle();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[256];
    char* src = const_cast<char*>(ansi.data());
    std::size_t srcLeft = ansi.size();
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof(buffer);
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, sizeof(buffer) - dstLeft);
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // An invalid byte, or a character cut at the end: one replacement, then on.
        appendUtf8(out, kReplacement);
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    std::size_t dstLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, sizeof(buffer) - dstLeft);
    return out;
}

std::size_t ansiFit(std::string_view ansi, std::size_t maxBytes) {
    unsigned codePage = ansiCodePage();
    std::size_t end = 0;
    if (codePage == kUtf8CodePage) {
        const auto* p = reinterpret_cast<const unsigned char*>(ansi.data());
        while (end < ansi.size()) {
            std::size_t length;
            decodeUtf8(p + end, ansi.size() - end, length);
            if (length > maxBytes - end) break;
            end += length;
        }
        return end;
    }
    Converter toUtf8("UTF-8", base::iconv_charset(codePage));
    while (end < ansi.size()) {
        std::size_t length = toUtf8.ok() ? ansiCharLength(toUtf8, ansi.substr(end)) : 1;
        if (length == 0) length = 1;  // a byte that starts no character stands alone
        if (length > maxBytes - end) break;
        end += length;
    }
    return end;
}

}  // namespace qarn::twain
