// Language-pack texts of the option schemas.
#pragma once

#include <string>

namespace qarn::sane {

// The language-pack text of a string id in the current language; -1 and unknown ids: "".
std::string lang_text(long long id);
// A text that is a whole number written with a fraction of zeros ("21315.000000") names a
// language-pack string: that text; any other text comes back unchanged.
std::string resolve_string_id(const std::string& text);
std::string from_default(const std::string& text);
std::string to_default(const std::string& text);

}  // namespace qarn::sane
