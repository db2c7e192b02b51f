// Text conversions of the access layer: between the current and the default language, and
// between code-page text and wide text (std::wstring). Text is UTF-8 everywhere else.
#pragma once

#include <string>

namespace qarn::sane {

// Code page 0 stands for the process's ANSI code page (the base library's setting).
constexpr unsigned code_page_ansi = 0;
constexpr unsigned code_page_utf8 = 65001;

// Default language -> current language when `to_current`, else current -> default.
std::string lang_translate(const std::string& text, bool to_current);
// The same for wide text (converted through UTF-8).
std::wstring lang_translate_wide(const std::wstring& text, bool to_current);
// The whole text in `code_page` as wide text; a null text gives "". A byte sequence the code
// page does not know becomes U+FFFD.
std::wstring string_to_wide(const char* text, unsigned code_page);
// Wide text in `code_page`; a null text gives "". A character the code page cannot write
// becomes '?'.
std::string wide_to_string(const wchar_t* text, unsigned code_page);

}  // namespace qarn::sane
