/*
 * Parses INI text into a list of sections with their pairs, in file order, under a dialect that
 * sets comments, separators and trimming. read_file opens the file and read_stream loads it whole;
 * parse then cuts it into pieces, and parse_line appends each result to the document. Repeated
 * sections and keys are all kept, but the lookups return the first match. The pointers they return
 * point into the document and last only while it is unchanged.
 */
#include "qarnbase_core/ini_text.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>

namespace qarn::base::ini {

namespace {

std::string_view skip_blanks(std::string_view text, std::string_view blanks) {
    const size_t start = text.find_first_not_of(blanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view trim(std::string_view text, std::string_view blanks) {
    text = skip_blanks(text, blanks);
    const size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view cut_at_line_end(std::string_view text) {
    return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

bool is_comment(std::string_view line, const dialect& rules) {
    for (std::string_view prefix : rules.comments)
        if (!prefix.empty() && line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// `line` starts with "[".
std::optional<std::string> section_name(std::string_view line, const dialect& rules) {
    // "[a]b]" is named "[a]b]" by whole_line, "a" by to_first_bracket and "a]b" by
    // to_last_bracket.
    switch (rules.sections) {
        case section_rule::whole_line:
            return std::string(cut_at_line_end(line));
        case section_rule::to_first_bracket:
            return std::string(line.substr(1, line.find(']', 1) - 1));
        case section_rule::to_last_bracket: {
            const size_t close = line.rfind(']');
            // Without a name the section is still added and collects the pairs after it, but
            // find_section passes over it.
            if (close == 0 || close == std::string_view::npos) return std::nullopt;
            return std::string(trim(line.substr(1, close - 1), rules.blanks));
        }
    }
    return std::nullopt;
}

std::optional<pair> pair_of(std::string_view line, const dialect& rules) {
    size_t separator = std::string_view::npos;
    // The order of the separators decides, not their place in the line: with "=:" the line "a:b=c"
    // splits at "=", into "a:b" and "c".
    for (char c : rules.separators)
        if ((separator = line.find(c)) != std::string_view::npos) break;
    // Raw pairs keep their blanks, and a line with no separator becomes a key with an empty value;
    // trimmed pairs drop such a line, and one with an empty key.
    if (rules.pairs == pair_rule::raw) {
        if (separator == std::string_view::npos) return pair{std::string(line), std::string()};
        return pair{std::string(line.substr(0, separator)),
                    std::string(line.substr(separator + 1))};
    }
    if (separator == std::string_view::npos) return std::nullopt;
    std::string_view key = trim(line.substr(0, separator), rules.blanks);
    if (key.empty()) return std::nullopt;
    return pair{std::string(key), std::string(trim(line.substr(separator + 1), rules.blanks))};
}

void parse_line(std::string_view piece, const dialect& rules, document& out) {
    // Text after a NUL is ignored, as it would be in a C string.
    piece = piece.substr(0, std::min(piece.find('\0'), piece.size()));
    std::string_view line = skip_blanks(piece, rules.blanks);
    if (line.empty() || is_comment(line, rules)) return;
    if (line[0] == '[') {
        out.push_back(section{section_name(line, rules), {}});
        return;
    }
    // Raw values are not trimmed later, so the line end has to go here; trimmed ones lose it only
    // if the dialect's blanks include it.
    std::string_view text = rules.pairs == pair_rule::raw ? cut_at_line_end(line) : line;
    if (text.empty()) return;
    std::optional<pair> p = pair_of(text, rules);
    if (!p) return;
    // Pairs ahead of the first header need a section to live in, so they get a nameless one.
    if (out.empty()) out.push_back(section{std::nullopt, {}});
    out.back().pairs.push_back(std::move(*p));
}

bool names_match(std::string_view a, std::string_view b, match how) {
    // Equal sizes are needed before strncasecmp, which takes one length for both views, neither of
    // them necessarily terminated.
    if (a.size() != b.size()) return false;
    if (how == match::exact) return a == b;
    return strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

document parse(std::string_view text, const dialect& rules) {
    document out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t line_end = text.find('\n', pos);
        size_t end = line_end == std::string_view::npos ? text.size() : line_end + 1;
        // A longer line is split and its rest parsed as a line of its own: with a limit of 4095,
        // 5000 bytes become pieces of 4095 and 905. The limit must be at least 1, or `pos` would
        // not advance.
        end = std::min(end, pos + rules.line_bytes);
        parse_line(text.substr(pos, end - pos), rules, out);
        pos = end;
    }
    return out;
}

bool read_stream(std::FILE* file, const dialect& rules, document& out) {
    out.clear();
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    // Nothing is parsed until the whole stream is in, so a read error leaves `out` empty and not
    // half filled.
    if (std::ferror(file)) return false;
    out = parse(text, rules);
    return true;
}

read_result read_file(const char* path, const dialect& rules, document& out) {
    out.clear();
    std::FILE* file = std::fopen(path, "rb");
    // Only ENOENT counts as missing; a denied permission, for one, is unreadable.
    if (file == nullptr) return errno == ENOENT ? read_result::missing : read_result::unreadable;
    const bool read = read_stream(file, rules, out);
    std::fclose(file);
    if (!read) out.clear();
    return read ? read_result::ok : read_result::unreadable;
}

const section* find_section(const document& file, std::string_view name, match how) {
    for (const section& s : file)
        if (s.name && names_match(*s.name, name, how)) return &s;
    return nullptr;
}

section* find_section(document& file, std::string_view name, match how) {
    // The cast only gives back the write access the caller already had, as `file` came in
    // non-const.
    return const_cast<section*>(find_section(static_cast<const document&>(file), name, how));
}

const std::string* find_value(const section& s, std::string_view key, match how) {
    for (const pair& p : s.pairs)
        if (names_match(p.key, key, how)) return &p.value;
    return nullptr;
}

std::string* find_value(section& s, std::string_view key, match how) {
    return const_cast<std::string*>(find_value(static_cast<const section&>(s), key, how));
}

}  // namespace qarn::base::ini
