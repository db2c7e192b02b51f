/*
 * Turns script text into a Script, starting from the defaults and overwriting one setting per
 * entry. The text comes from the environment variable directly or from the file it names, and both
 * routes end in parse_script. That cuts the text into entries and hands each key and value to
 * apply, which checks the range and stores the result. The first bad entry ends the parse with an
 * error, and the half-filled Script is dropped.
 */
#include "script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qarn::twain::fake {
namespace {

constexpr size_t kMaxScriptBytes = 64 * 1024;

// The carriage return is in the set so that files with CRLF line ends parse like those with LF.
std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// An empty text gives no pieces and a trailing separator adds none, but "a,,b" gives an empty
// middle piece.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) pieces.push_back(trim(piece));
    return pieces;
}

// A decimal number within [low, high], the whole text.
bool parse_int(const std::string& text, long low, long high, int* out) {
    // Nine characters at most keep the number within long and int, so strtol cannot overflow; an
    // empty text would otherwise read as 0.
    if (text.empty() || text.size() > 9) return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "12a" leaves end on "a" and is refused.
    if (*end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

bool parse_size(const std::string& text, std::pair<int, int>* out) {
    // Splits at the first "x"; "1x2x3" fails because "2x3" is not a whole number.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parse_int(text.substr(0, x), 1, 10000, &out->first) &&
           parse_int(text.substr(x + 1), 1, 10000, &out->second);
}

bool known_cap(const std::string& name) {
    static const char* const names[] = {"xfercount",   "xfermech",    "pixeltype",
                                        "xresolution", "yresolution", "supportedcaps"};
    for (const char* known : names)
        if (name == known) return true;
    return false;
}

// False means an unknown key or a bad value. The script may already be changed by then, for
// instance with its sizes cleared, so a caller must discard it.
bool apply(Script& script, const std::string& key, const std::string& value) {
    if (key == "images") return parse_int(value, 0, 10000, &script.images);
    if (key == "sizes") {
        // The list replaces the default rather than adding to it, and a repeated key replaces the
        // earlier one.
        script.sizes.clear();
        for (const std::string& piece : split(value, ',')) {
            std::pair<int, int> size;
            if (!parse_size(piece, &size)) return false;
            script.sizes.push_back(size);
        }
        // "sizes=" yields no pieces and is refused, so an accepted script has at least one size.
        return !script.sizes.empty();
    }
    if (key == "pixeltype") {
        if (value != "rgb" && value != "gray") return false;
        script.gray = value == "gray";
        return true;
    }
    if (key == "caps") {
        script.caps.clear();
        for (const std::string& piece : split(value, ',')) {
            // Empty pieces are skipped, so "caps=" is valid and leaves no capability answered.
            if (piece.empty()) continue;
            if (!known_cap(piece)) return false;
            script.caps.push_back(piece);
        }
        return true;
    }
    if (key == "xferready") {
        if (value != "thread" && value != "same") return false;
        script.xferready_same_thread = value == "same";
        return true;
    }
    if (key == "delay-ms") return parse_int(value, 0, 10000, &script.delay_ms);
    if (key == "protocol") {
        size_t dot = value.find('.');
        return dot != std::string::npos &&
               parse_int(value.substr(0, dot), 0, 0xFFFF, &script.protocol_major) &&
               parse_int(value.substr(dot + 1), 0, 0xFFFF, &script.protocol_minor);
    }
    if (key == "groups") {
        // Ten characters leave room for "0x" and eight digits, as in 0x40000003. Ten digits
        // without the prefix can exceed 32 bits, which the check after the conversion catches.
        if (value.empty() || value.size() > 10) return false;
        char* end = nullptr;
        unsigned long groups = std::strtoul(value.c_str(), &end, 16);
        if (*end != '\0' || groups > 0xFFFFFFFFul) return false;
        script.groups = static_cast<uint32_t>(groups);
        return true;
    }
    return false;
}

}  // namespace

std::optional<Script> parse_script(const std::string& text, std::string* error) {
    Script script;
    // Line breaks become ";" so that one split serves both forms. A "#" comment therefore also
    // ends at a ";": in "# a; images=3" the second part is applied.
    std::string flat = text;
    for (char& c : flat)
        if (c == '\n') c = ';';
    for (const std::string& entry : split(flat, ';')) {
        if (entry.empty() || entry[0] == '#') continue;
        size_t eq = entry.find('=');
        std::string key = eq == std::string::npos ? entry : trim(entry.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : trim(entry.substr(eq + 1));
        if (eq == std::string::npos || !apply(script, key, value)) {
            if (error) *error = "bad script entry '" + entry + "'";
            return std::nullopt;
        }
    }
    return script;
}

std::optional<Script> script_from_environment(std::string* error) {
    const char* value = std::getenv("QARN_FAKE_DS_SCRIPT");
    if (!value || !*value) return Script{};
    std::string text = value;
    // An "=" marks the value as script text, since every setting needs one; a path containing "="
    // would be parsed as a script.
    if (text.find('=') == std::string::npos) {
        std::ifstream file(text, std::ios::binary);
        if (!file) {
            if (error) *error = "cannot read script file '" + text + "'";
            return std::nullopt;
        }
        // One byte more than the limit is requested: a file of 65536 bytes passes, while a longer
        // one fills the extra byte and is refused without being read whole.
        std::string content(kMaxScriptBytes + 1, '\0');
        file.read(&content[0], static_cast<std::streamsize>(content.size()));
        content.resize(static_cast<size_t>(file.gcount()));
        if (content.size() > kMaxScriptBytes) {
            if (error) *error = "script file '" + text + "' is too long";
            return std::nullopt;
        }
        text = content;
    }
    return parse_script(text, error);
}

}  // namespace qarn::twain::fake
