/*
 * Holds JSON as a tree of reference-counted nodes, built from text through cJSON and turned back
 * into text by write. Lookups and the member cursor hand out references that the caller must
 * release, while the setters change a member in place. The codecs for scheme files stand beside
 * it: string escaping, base64 on top of the base library, hex for names, and reading a file whole.
 */
#include "schemes/scheme_json.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qarn::sane::gb {

// ---- json ----------------------------------------------------------------------------------

json::json(const char* text) {
    // A constructor cannot report failure: text that does not parse leaves an empty object.
    if (text) parse_text(text);
}

json::json(const char* key, const char* text)
    : type_(string), key_(key ? key : ""), text_(text ? text : "") {}

json::json(const char* key, int32_t value) : type_(integer), key_(key ? key : "") {
    scalar_.i = value;
}

json::json(const char* key, double value) : type_(real), key_(key ? key : "") { scalar_.d = value; }

json::json(const char* key, bool value) : type_(boolean), key_(key ? key : "") {
    scalar_.b = value;
}

json::~json() { release_members(); }

void json::release_members() {
    for (json* m : members_) m->release();
    members_.clear();
}

// Clears the key as well, so set_member and copy_from have to set it again afterwards.
void json::reset(bool as_array) {
    release_members();
    type_ = as_array ? array : object;
    key_.clear();
    text_.clear();
    scalar_ = {};
    cursor_ = -1;
}

// Makes a deep copy: the members are new nodes, so later changes to one tree do not show in the
// other. The self check is needed because reset would empty the source first.
void json::copy_from(const json& other) {
    if (&other == this) return;
    reset(false);
    type_ = other.type_;
    key_ = other.key_;
    scalar_ = other.scalar_;
    text_ = other.text_;
    for (const json* m : other.members_) {
        json* copy = new json();
        copy->copy_from(*m);
        add_member(copy);
    }
}

// A JSON null has no value of ours and is skipped.
void json::convert_level(json* parent, const cJSON* first) {
    for (const cJSON* node = first; node; node = node->next) {
        const char* name = node->string;
        json* member = nullptr;
        if (cJSON_IsBool(node)) {
            // The cast picks the boolean constructor; cJSON_IsTrue returns an int, which would
            // otherwise make an integer node that read_bool rejects.
            member = new json(name, static_cast<bool>(cJSON_IsTrue(node)));
        } else if (cJSON_IsNumber(node)) {
            // Numbers just above a whole number, seen from zero, are stored as integers so that
            // read_int accepts them. 3.000001 becomes 3, but 2.999999 stays real, because the
            // distance is measured from the truncated value 2.
            double d = node->valuedouble;
            if (std::fabs(d - std::trunc(d)) < 0.00001)
                member = new json(name, static_cast<int32_t>(node->valueint));
            else
                member = new json(name, d);
        } else if (cJSON_IsString(node)) {
            member = new json(name, node->valuestring);
        } else if (cJSON_IsArray(node) || cJSON_IsObject(node)) {
            member = new json();
            member->key_ = name ? name : "";
            convert_level(member, node->child);
        }
        if (member) parent->add_member(member);
    }
    // cJSON gives array elements no name, so an unnamed first member marks an array. An empty
    // array has no member to show this and stays an object, written back as {}.
    if (!parent->members_.empty() && parent->members_.front()->key_.empty()) parent->type_ = array;
}

// Old contents are dropped even when parsing fails. True means only that cJSON accepted the text:
// a bare number also returns true and leaves an empty object, as only the root's children are
// converted.
bool json::parse_text(const char* text) {
    reset(false);
    if (!text) return false;
    cJSON* root = cJSON_Parse(text);
    if (!root) return false;
    convert_level(this, root->child);
    cJSON_Delete(root);
    return true;
}

// The caller releases the result once in both cases: with detach it takes over the list's
// reference, without it a new one is added.
json* json::find_child(const char* key, bool detach) {
    if (type_ != object || !key) return nullptr;
    for (size_t i = 0; i < members_.size(); ++i) {
        json* m = members_[i];
        if (m->key_ != key) continue;
        if (detach) {
            members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
            // Keeps a running walk in step. With the cursor at 2, removing member 1 moves the
            // cursor to 1, and next_member then gives index 2, the former member 3.
            if (cursor_ >= static_cast<int64_t>(i)) --cursor_;
        } else {
            m->add_ref();
        }
        return m;
    }
    return nullptr;
}

// There is one cursor per node, so a second walk over the same node restarts the first. The
// returned member carries a reference to release.
json* json::first_member() {
    cursor_ = 0;
    if ((type_ != object && type_ != array) || members_.empty()) return nullptr;
    members_[0]->add_ref();
    return members_[0];
}

// Gives null until first_member has been called, and again past the end.
json* json::next_member() {
    if (cursor_ < 0 || (type_ != object && type_ != array)) return nullptr;
    ++cursor_;
    if (cursor_ >= static_cast<int64_t>(members_.size())) return nullptr;
    json* m = members_[static_cast<size_t>(cursor_)];
    m->add_ref();
    return m;
}

// A member with the key decides the result, even when its type is wrong. Only without one is the
// node itself tried, which lets a member obtained from a walk be read by its own key. On false,
// out keeps its value, so callers can set a default beforehand.
bool json::read_bool(const char* key, bool& out) {
    json* m = find_child(key, false);
    if (m) {
        bool ok = m->type_ == boolean;
        if (ok) out = m->scalar_.b;
        m->release();
        return ok;
    }
    if (type_ == boolean && key && key_ == key) {
        out = scalar_.b;
        return true;
    }
    return false;
}

// Types are not converted: a boolean, a real or a numeric string under this key gives false.
bool json::read_int(const char* key, int32_t& out) {
    json* m = find_child(key, false);
    if (m) {
        bool ok = m->type_ == integer;
        if (ok) out = m->scalar_.i;
        m->release();
        return ok;
    }
    if (type_ == integer && key && key_ == key) {
        out = scalar_.i;
        return true;
    }
    return false;
}

bool json::read_string(const char* key, std::string& out) {
    json* m = find_child(key, false);
    if (m) {
        bool ok = m->type_ == string;
        if (ok) out = m->text_;
        m->release();
        return ok;
    }
    if (type_ == string && key && key_ == key) {
        out = text_;
        return true;
    }
    return false;
}

// On success out holds a reference for the caller to release, also when it is this very node.
bool json::read_object(const char* key, json*& out) {
    json* m = find_child(key, false);
    if (m) {
        if (m->type_ == object) {
            out = m;
            return true;
        }
        m->release();
        return false;
    }
    if (type_ == object && key && key_ == key) {
        add_ref();
        out = this;
        return true;
    }
    return false;
}

// An existing member is reused, so it keeps its place in the written order and anyone holding a
// reference to it sees the new value. Its nested members are released by reset.
json* json::set_member(const char* key, type_t type) {
    for (json* m : members_) {
        if (m->key_ == key) {
            m->reset(false);
            m->type_ = type;
            m->key_ = key;
            return m;
        }
    }
    json* m = new json();
    m->type_ = type;
    m->key_ = key;
    add_member(m);
    return m;
}

// Only objects take named members; on any other type nothing changes and the result is false.
bool json::set_string(const char* key, const char* value) {
    if (type_ != object || !key) return false;
    set_member(key, string)->text_ = value ? value : "";
    return true;
}

bool json::set_int(const char* key, int32_t value) {
    if (type_ != object || !key) return false;
    set_member(key, integer)->scalar_.i = value;
    return true;
}

// Detaching hands over the list's reference, so the release frees the member unless someone else
// still holds it.
bool json::remove(const char* key) {
    json* m = find_child(key, true);
    if (!m) return false;
    m->release();
    return true;
}

std::string json::to_text() const {
    std::string out;
    write(out);
    return out;
}

// Keys are written as they are, except for what would end or break the text.
static void write_key(const std::string& key, std::string& out) {
    for (char c : key) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "\\u%04X", u);
            out += buf;
        } else {
            out += c;
        }
    }
}

void json::write(std::string& out) const {
    switch (type_) {
        case boolean:
            out += scalar_.b ? "true" : "false";
            break;
        case integer:
            out += std::to_string(scalar_.i);
            break;
        case real: {
            if (!std::isfinite(scalar_.d)) {  // no JSON form: read back as an absent member
                out += "null";
                break;
            }
            // The first call only measures, because %f writes a large value in full and 1e300
            // alone needs more than 300 characters. The extra byte is for the terminator and is
            // cut off again below.
            int n = std::snprintf(nullptr, 0, "%f", scalar_.d);
            std::string buf(static_cast<size_t>(n) + 1, '\0');
            std::snprintf(buf.data(), buf.size(), "%f", scalar_.d);
            buf.resize(static_cast<size_t>(n));
            out += buf;
            break;
        }
        case string:
            out += '"';
            out += escape_string(text_);
            out += '"';
            break;
        case object:
        case array: {
            // An array writes its members without their keys.
            bool is_object = type_ == object;
            out += is_object ? '{' : '[';
            for (size_t i = 0; i < members_.size(); ++i) {
                if (i) out += ',';
                if (is_object) {
                    out += '"';
                    write_key(members_[i]->key_, out);
                    out += "\":";
                }
                members_[i]->write(out);
            }
            out += is_object ? '}' : ']';
            break;
        }
    }
}

static bool is_hex4(const std::string& text, size_t at) {
    if (at + 4 > text.size()) return false;
    for (size_t i = at; i < at + 4; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Four hex digits naming a UTF-16 surrogate (D800-DFFF): as \u they would not read back as the
// same text, alone or in a pair.
static bool is_surrogate(const std::string& text, size_t at) {
    const unsigned long v = std::strtoul(text.substr(at, 4).c_str(), nullptr, 16);
    return v >= 0xD800 && v <= 0xDFFF;
}

// Three-byte UTF-8 characters other than surrogates become \uXXXX, then backslashes and the
// characters of the table are escaped; the sequences of the first pass are kept as they are.
// Everything written reads back with cJSON, which knows no \' \a or \v: the apostrophe stays as it
// is and the two control characters are written as \u0007 and \u000B; a \u stays only before four
// hex digits.
std::string escape_string(const std::string& text) {
    std::string wide;
    wide.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // A sequence cut off by the end of the text fails this test and is copied byte by byte.
        // Two-byte and four-byte characters are copied as they are too.
        if (c >= 0xE0 && c <= 0xEF && i + 2 < text.size()) {
            auto c1 = static_cast<unsigned char>(text[i + 1]);
            auto c2 = static_cast<unsigned char>(text[i + 2]);
            // ED A0-BF xx would be a lone surrogate, which no reader takes as \u: such bytes
            // stay as they are and read back as themselves.
            const bool surrogate = c == 0xED && c1 >= 0xA0;
            if (c1 >= 0x80 && c1 <= 0xBF && c2 >= 0x80 && c2 <= 0xBF && !surrogate) {
                unsigned cp = ((c & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
                char buf[8];
                std::snprintf(buf, sizeof(buf), "\\u%04X", cp);
                wide += buf;
                i += 2;
                continue;
            }
        }
        wide += static_cast<char>(c);
    }

    static const char kept_after_backslash[] = "bfnrt/";
    std::string out;
    out.reserve(wide.size() + 8);
    for (size_t i = 0; i < wide.size(); ++i) {
        char c = wide[i];
        if (c == '\\') {
            // A backslash at the very end gets '\0' here and is doubled. The test of next before
            // strchr matters, because strchr would also find the terminator.
            char next = i + 1 < wide.size() ? wide[i + 1] : '\0';
            // \u is kept only before four hex digits: any other form would make the text
            // unreadable.
            bool kept = next == '\\' || (next && std::strchr(kept_after_backslash, next)) ||
                        (next == 'u' && is_hex4(wide, i + 2) && !is_surrogate(wide, i + 2));
            if (kept) {
                out += c;
                out += next;
                // The pair is used up together, so the second of two backslashes is not taken as
                // the start of another escape.
                ++i;
            } else {
                // Before any other character the backslash is literal: \x is written as \\x.
                out += "\\\\";
            }
            continue;
        }
        if (c == '\a' || c == '\v') {
            out += c == '\a' ? "\\u0007" : "\\u000B";
            continue;
        }
        // Pairs of a character and the letter written after the backslash, walked two at a time; a
        // newline gives \n and a slash gives \/.
        static const char table[] = "\"\"\bb\ff\nn\rr\tt//";
        char escaped = 0;
        for (const char* t = table; *t; t += 2) {
            if (*t == c) {
                escaped = t[1];
                break;
            }
        }
        if (escaped) {
            out += '\\';
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- base64 --------------------------------------------------------------------------------

base64::base64() : table_(qarn::base::base64::standard_alphabet()) {}

// A null or short alphabet selects the standard one and counts as success. When the base library
// refuses an alphabet, the one in use stays.
bool base64::set_alphabet(const char* alphabet) {
    if (!alphabet || std::strlen(alphabet) < 64) {
        table_ = qarn::base::base64::standard_alphabet();
        return true;
    }
    qarn::base::base64::alphabet chosen;
    if (!qarn::base::base64::choose_alphabet(chosen, alphabet)) return false;
    table_ = chosen;
    return true;
}

std::string base64::encode(const void* data, size_t length, uint32_t line_length, bool pad) const {
    // Four characters for each started group of three bytes: 5 bytes give 7 / 3 * 4 = 8.
    std::string plain((length + 2) / 3 * 4, '\0');
    qarn::base::base64::encode(static_cast<const uint8_t*>(data), length, table_, &plain[0]);
    const size_t whole = length / 3 * 4;  // the characters of complete groups of 3 bytes
    std::string out;
    out.reserve(plain.size() + 8);
    uint32_t line = 0;
    for (size_t i = 0; i < whole; i += 4) {
        out.append(plain, i, 4);
        line += 4;
        // With a line length of 76 the limit is 72, so the break comes after the nineteenth group,
        // at 76 characters. It is added even when no text follows. The subtraction is unsigned: a
        // length of 0 wraps to a huge limit and gives no breaks.
        if (line > line_length - 4u) {
            out += "\r\n";
            line = 0;
        }
    }
    // Empty, or the one group that carries padding. For 5 bytes, whole is 4 and the tail is the
    // last 4 characters.
    std::string tail = plain.substr(whole);
    if (!pad) {
        while (!tail.empty() && tail.back() == table_.pad) tail.pop_back();
    }
    return out + tail;
}

std::string base64::decode(const char* text, size_t length) const {
    if (!text) return std::string();
    return qarn::base::base64::decode(text, length, table_, qarn::base::base64::stream_rules);
}

std::string base64_encode(const std::string& bytes) {
    // The codec keeps the standard alphabet and is const, so one instance serves all calls.
    static const base64 codec;
    return codec.encode(bytes.data(), bytes.size(), base64::no_line_breaks, true);
}

std::string base64_decode(const std::string& text) {
    static const base64 codec;
    return codec.decode(text.data(), text.size());
}

// ---- hex -----------------------------------------------------------------------------------

std::string hex_encode(const void* data, size_t length) {
    // Upper case matters: load_members compares a stored key with the result of this function as
    // text.
    static const char digits[] = "0123456789ABCDEF";
    const auto* in = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += digits[in[i] >> 4];
        out += digits[in[i] & 15];
    }
    return out;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decoding stops at the first pair that is not hex and keeps what came before; a single last digit
// is ignored, so "76335" gives "v3". load_members depends on a key such as "global" giving an
// empty text.
std::string hex_decode(const char* text, size_t length) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; i + 1 < length; i += 2) {
        int hi = hex_digit(text[i]);
        int lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0) break;
        out += static_cast<char>((hi << 4) | lo);
    }
    return out;
}

// Returns 0 or the error number, and out is replaced only after the whole file has been read.
// Reading goes on until read returns 0, so the size need not be known beforehand.
int read_whole_file(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first because close may change errno.
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    out = std::move(data);
    return 0;
}

}  // namespace qarn::sane::gb
