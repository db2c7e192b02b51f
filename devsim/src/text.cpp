// Reading the simulator's command and settings text.
#include "usbsim/text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace qarn::usbsim {

// Turns command and settings text into numbers, bytes and key=value pairs. The two parsers return
// false on bad text and write their result only on success, so a caller's old value survives; the
// splitter refuses nothing and sorts words into pairs and plain ones.
bool parse_number(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 honours prefixes: "0x10" gives 16 and "010" gives 8.
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

bool parse_hex_bytes(const std::string& text, bytes& out) {
    bytes b;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '-') {
            // A separator may not split a byte: "1 2" is refused, "12:3f" passes.
            if (high >= 0) return false;
            continue;
        }
        int v;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else {
            return false;
        }
        if (high < 0) {
            high = v;
        } else {
            b.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0) return false;
    out = std::move(b);
    return true;
}

settings split_settings(const std::vector<std::string>& words, std::vector<std::string>* plain) {
    settings s;
    for (const auto& w : words) {
        size_t eq = w.find('=');
        if (eq == std::string::npos || eq == 0) {
            if (plain) plain->push_back(w);
            continue;
        }
        // A repeated key keeps its last value.
        s[w.substr(0, eq)] = w.substr(eq + 1);
    }
    return s;
}

}  // namespace qarn::usbsim
