#include "locale_code_page.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace qarn::lang {
namespace {

constexpr uint32_t kDefaultCodePage = 936;
constexpr uint32_t kEnglish = 20127;
constexpr uint32_t kVietnamese = 1258;

struct fragment {
    std::string_view text;
    uint32_t code_page;
};

// Searched in this order; the first fragment found anywhere in the name decides.
constexpr fragment kFragments[] = {
    {"zh_CN", 936}, {"zh_HK", 950}, {"zh_TW", 950},         {"zh_SG", 950},
    {"en_", 20127}, {"ja_JP", 932}, {"fr_", 863},           {"it_CH", 1144},
    {"de_", 1141},  {"ru_RU", 855}, {"vi_VN", kVietnamese},
};

// Code pages of the Windows locale names that all mean English here. 1258 is not among them:
// it is the Vietnamese code page, and Vietnamese is a language of its own.
constexpr uint32_t kEnglishFold[] = {37, 437, 500, 1146, 1252, 20127, 20285};

bool contains_no_case(std::string_view name, std::string_view word) {
    auto it = std::search(name.begin(), name.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    return it != name.end();
}

uint32_t fold(uint32_t code_page) {
    for (uint32_t cp : kEnglishFold)
        if (cp == code_page) return kEnglish;
    return code_page;
}

// The number after the last '.', when the character there is a digit; 936 otherwise.
uint32_t code_page_after_dot(std::string_view name) {
    const size_t dot = name.rfind('.');
    uint64_t value = 0;
    size_t i = dot + 1;
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return kDefaultCodePage;
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
        value = value * 10 + static_cast<uint64_t>(name[i] - '0');
        if (value > 0xFFFFFFFFu) return kDefaultCodePage;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t code_page_from_locale_name(const char* locale) {
    if (!locale || !*locale) return kDefaultCodePage;
    std::string_view name(locale);
    const size_t ctype = name.find("LC_CTYPE=");
    if (ctype != std::string_view::npos) name.remove_prefix(ctype + 8);  // keeps the '='
    name = name.substr(0, name.find(';'));

    for (const fragment& f : kFragments)
        if (name.find(f.text) != std::string_view::npos) return f.code_page;
    // Windows names spell the country out ("Vietnamese_Vietnam.1258").
    if (contains_no_case(name, "vietnam")) return kVietnamese;

    if (name.find('.') == std::string_view::npos) return kDefaultCodePage;
    if (name.find("English") != std::string_view::npos) return kEnglish;
    return fold(code_page_after_dot(name));
}

std::string user_locale_name() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return value;
    }
    return "C";
}

uint32_t lang_code_page_from_locale() {
    return code_page_from_locale_name(user_locale_name().c_str());
}

}  // namespace qarn::lang
