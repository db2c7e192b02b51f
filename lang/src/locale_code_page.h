// The language code page that a locale name means ("zh_CN.UTF-8" -> 936,
// "Japanese_Japan.932" -> 932, ...), for switching to the user's language.
#pragma once

#include <cstdint>
#include <string>

namespace qarn::lang {

// The code page of a locale name, composite names ("LC_CTYPE=...;...") included; 936 for a
// null or unrecognised name.
uint32_t code_page_from_locale_name(const char* name);

// The user's locale name as the C library resolves LC_CTYPE from the environment (LC_ALL,
// then LC_CTYPE, then LANG); "C" when none is set. The process locale is left untouched.
std::string user_locale_name();

// code_page_from_locale_name(user_locale_name()).
uint32_t lang_code_page_from_locale();

}  // namespace qarn::lang
