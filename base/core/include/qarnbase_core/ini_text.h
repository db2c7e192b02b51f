// The one reader of sectioned key=value text. The ini store, the log service's log.ini and the
// driver's first.cfg and debug.cfg are read by it; each names its format's rules in a dialect:
// how long a line may be, what a blank and a comment are, how section lines and pair lines read.
// The reader keeps everything it met, in file order; the callers' lookup rules (first match,
// case) are applied on the result.
#ifndef QARNBASE_CORE_INI_TEXT_H
#define QARNBASE_CORE_INI_TEXT_H

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn::base::ini {

enum class section_rule {
    // "[" in the first column; the name is the whole line without its line end, brackets and
    // anything after the "]" included.
    whole_line,
    // "[" after the blanks; the name is the text after it up to the first "]", or, without one,
    // the rest of the line with its line break.
    to_first_bracket,
    // "[" after the blanks; the name is the text after it up to the last "]", blanks cut. A line
    // without "]" has no name: it only ends the section before it.
    to_last_bracket,
};

enum class pair_rule {
    // The key is the text before the first separator, the value the text after it, both as
    // written; the line is cut at its first carriage return or line feed. A line without a
    // separator is a key with an empty value.
    raw,
    // Key and value with blanks cut at both ends; a line without a separator, and one with an
    // empty key, are ignored.
    trimmed,
};

struct dialect {
    // Bytes of the longest piece read at once (the reader's line buffer without its terminator);
    // a longer line is read in pieces and each piece is a line of its own.
    size_t line_bytes;
    // Skipped at the start of a line; cut around trimmed names, keys and values (so the line
    // ends belong here for the trimmed rule).
    std::string_view blanks;
    // A line that starts with one of these (after the blanks) is a comment.
    std::array<std::string_view, 2> comments;
    section_rule sections;
    pair_rule pairs;
    // The first of these characters that the line holds separates key from value, in this
    // order ("=:" takes the first "=", or the first ":" when the line has no "=").
    std::string_view separators;
};

struct pair {
    std::string key;
    std::string value;
};

struct section {
    // None for the pairs before the first section line, and for a section line without a name.
    std::optional<std::string> name;
    std::vector<pair> pairs;
};

using document = std::vector<section>;

// Every section and pair of the text, in order. A zero byte ends the text of its line.
document parse(std::string_view text, const dialect& rules);

enum class read_result { ok, missing, unreadable };

// Reads and parses a whole file. A missing file is told apart from one that exists but cannot
// be read; `out` is empty in both cases.
read_result read_file(const char* path, const dialect& rules, document& out);
// Reads and parses the rest of an open stream; false when reading fails.
bool read_stream(std::FILE* file, const dialect& rules, document& out);

enum class match { exact, ignore_ascii_case };

// The first section of that name, and the first pair of that key in a section; null when none.
section* find_section(document& file, std::string_view name, match how);
const section* find_section(const document& file, std::string_view name, match how);
std::string* find_value(section& s, std::string_view key, match how);
const std::string* find_value(const section& s, std::string_view key, match how);

}  // namespace qarn::base::ini

#endif
