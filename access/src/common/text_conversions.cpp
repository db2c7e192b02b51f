#include "common/text_conversions.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <vector>

#include "QarnBase.h"
#include "common/texts.h"
#include "qarnbase_core/code_pages.h"

namespace qarn::sane {

namespace {

// The iconv character set of wchar_t (UTF-32 in the machine's byte order).
const char wide_charset[] = "WCHAR_T";

std::string charset_of(unsigned code_page) {
    if (code_page == code_page_ansi) {
        LumoUInt ansi = code_page_utf8;
        if (LumoBase_GetAnsiCodePage(&ansi) != 0) ansi = code_page_utf8;
        code_page = ansi;
    }
    return qarn::base::iconv_charset(code_page);
}

// Converts `length` bytes from one character set to another. A sequence that cannot be
// converted is skipped by `skip` bytes and stands as `replacement` in the result; a character
// set iconv does not know gives an empty result.
std::vector<char> convert(const char* input, size_t length, const std::string& from,
                          const std::string& to, const std::vector<char>& replacement,
                          size_t skip) {
    std::vector<char> out;
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == iconv_t(-1)) return out;
    char* in = const_cast<char*>(input);
    size_t in_left = length;
    std::vector<char> chunk(4096);
    while (in_left > 0) {
        char* at = chunk.data();
        size_t room = chunk.size();
        size_t r = iconv(cd, &in, &in_left, &at, &room);
        out.insert(out.end(), chunk.data(), at);
        if (r != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or a sequence cut at the end: the caller's stand-in, then on.
        out.insert(out.end(), replacement.begin(), replacement.end());
        size_t step = skip < in_left ? skip : in_left;
        in += step;
        in_left -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* at = chunk.data();
    size_t room = chunk.size();
    iconv(cd, nullptr, nullptr, &at, &room);  // the shift back to the initial state
    out.insert(out.end(), chunk.data(), at);
    iconv_close(cd);
    return out;
}

}  // namespace

std::string lang_translate(const std::string& text, bool to_current) {
    return to_current ? from_default(text) : to_default(text);
}

std::wstring lang_translate_wide(const std::wstring& text, bool to_current) {
    const std::string utf8 = wide_to_string(text.c_str(), code_page_utf8);
    return string_to_wide(lang_translate(utf8, to_current).c_str(), code_page_utf8);
}

std::wstring string_to_wide(const char* text, unsigned code_page) {
    if (!text) return std::wstring();
    const wchar_t stand_in = 0xFFFD;
    std::vector<char> replacement(reinterpret_cast<const char*>(&stand_in),
                                  reinterpret_cast<const char*>(&stand_in) + sizeof stand_in);
    std::vector<char> bytes =
        convert(text, std::strlen(text), charset_of(code_page), wide_charset, replacement, 1);
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    if (!wide.empty()) std::memcpy(&wide[0], bytes.data(), wide.size() * sizeof(wchar_t));
    return wide;
}

std::string wide_to_string(const wchar_t* text, unsigned code_page) {
    if (!text) return std::string();
    std::vector<char> bytes =
        convert(reinterpret_cast<const char*>(text), std::wcslen(text) * sizeof(wchar_t),
                wide_charset, charset_of(code_page), {'?'}, sizeof(wchar_t));
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace qarn::sane
