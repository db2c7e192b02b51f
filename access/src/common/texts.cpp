/*
 * Wraps the language-pack calls so that a null answer becomes an empty string for an id and the
 * unchanged input for a translation.
 */
#include "common/texts.h"

#include <cstdlib>

#include "QarnYuYanBao.h"

namespace qarn::sane {

std::string lang_text(long long id) {
    if (id < 0 || id > 0xFFFFFFFFLL) return std::string();
    int err = 0;
    const char* t = lang_load_string(LumoUInt(id), &err, false);
    return t ? t : "";
}

std::string resolve_string_id(const std::string& text) {
    size_t i = 0, n = text.size();
    if (i < n && text[i] == '-') ++i;
    size_t digits = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits || i >= n || text[i] != '.') return text;
    size_t frac = ++i;
    while (i < n && text[i] == '0') ++i;
    // At least one zero and nothing else must follow the point: "7." and "7.50" stay as they are,
    // while "-1.0" reaches lang_text as -1 and gives "".
    if (i != n || i == frac) return text;
    return lang_text(std::atoll(text.c_str()));
}

std::string from_default(const std::string& text) {
    const char* t = from_default_language(text.c_str(), nullptr);
    return t ? t : text;
}

std::string to_default(const std::string& text) {
    const char* t = to_default_language(text.c_str(), nullptr);
    return t ? t : text;
}

}  // namespace qarn::sane
