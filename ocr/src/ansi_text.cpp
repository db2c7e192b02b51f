#include "ansi_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "QarnBase.h"
#include "qarnbase_core/code_pages.h"

namespace qarn::ocr {

namespace {

constexpr unsigned utf8_code_page = 65001;

// Bytes of the UTF-8 sequence its lead byte starts (1 for a stray byte).
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string utf8_to_ansi(const std::string& utf8) {
    LumoUInt code_page = utf8_code_page;
    LumoBase_GetAnsiCodePage(&code_page);
    if (code_page == utf8_code_page || utf8.empty()) return utf8;
    iconv_t cd = iconv_open(base::iconv_charset(code_page).c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string out;
    out.reserve(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char buffer[256];
    while (in_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        const size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
        out.append(buffer, sizeof buffer - dst_left);
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A character the code page lacks, or a broken sequence: one default character for it.
        const size_t skip = std::min(sequence_length(static_cast<unsigned char>(*in)), in_left);
        in += skip;
        in_left -= skip;
        out += '?';
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, sizeof buffer - dst_left);
    iconv_close(cd);
    return out;
}

}  // namespace qarn::ocr
