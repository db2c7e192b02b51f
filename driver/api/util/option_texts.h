// The option-value text tables: for each option with a fixed list of values, the language
// string id, the text in the current language and the option code of every value. The scanner's
// option handlers translate option texts to codes and back through them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

struct option_value_text {
    uint32_t id;
    std::string text;
    int32_t code;
};

// Names of the tables (the option names the scanner's handlers receive).
std::vector<std::string> option_value_table_names();

// A copy of the option's table in table order; empty for an option without one.
std::vector<option_value_text> option_value_texts(const std::string& option);
// The code of the entry whose text is `text`; false when none matches.
bool option_text_to_code(const std::string& option, const std::string& text, int32_t* code);
// The text of the first entry with `code`; empty when none.
std::string option_code_to_text(const std::string& option, int32_t code);

// Refills every text from the current language (load_string_by_id); run after every change of
// language.
void reload_option_value_texts();

// The built-in Simplified Chinese text of one of the tables' string ids; empty for others.
std::string built_in_option_text(uint32_t id);

}  // namespace qarn
