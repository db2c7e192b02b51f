// The value tree of the scheme store: reference-counted JSON values parsed with cJSON and written
// by a compact writer of our own, plus the base64 and hexadecimal text codecs that schemes and
// option values travel through.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qarnbase/refer.h"
#include "qarnbase_core/base64.h"

struct cJSON;

namespace qarn::sane::gb {

// Base of every store object: the base library's count of references, 1 after construction.
using refer = qarn::base::refer;

class json : public refer {
public:
    enum type_t : int32_t { boolean = 1, integer = 2, real = 3, string = 4, object = 5, array = 6 };

    // An empty object; with a text, the text parsed into it.
    explicit json(const char* text = nullptr);
    json(const char* key, const char* text);
    json(const char* key, int32_t value);
    json(const char* key, double value);
    json(const char* key, bool value);

    bool parse_text(const char* text);
    void reset(bool as_array);
    void copy_from(const json& other);

    type_t type() const { return type_; }
    const std::string& key() const { return key_; }
    size_t size() const { return members_.size(); }

    // Members are handed out with a reference the caller releases.
    json* find_child(const char* key, bool detach);
    json* first_member();
    json* next_member();

    bool read_bool(const char* key, bool& out);
    bool read_int(const char* key, int32_t& out);
    bool read_string(const char* key, std::string& out);
    bool read_object(const char* key, json*& out);

    bool set_string(const char* key, const char* value);
    bool set_int(const char* key, int32_t value);
    // Removes the first member of that key; false when there is none.
    bool remove(const char* key);

    std::string to_text() const;

private:
    ~json() override;
    void add_member(json* member) { members_.push_back(member); }
    void release_members();
    json* set_member(const char* key, type_t type);
    void write(std::string& out) const;
    static void convert_level(json* parent, const cJSON* first);

    type_t type_ = object;
    std::string key_;
    union {
        bool b;
        int32_t i;
        double d;
    } scalar_{};
    std::string text_;
    std::vector<json*> members_;
    int64_t cursor_ = -1;
};

// Escapes a string value as the writer does.
std::string escape_string(const std::string& text);

// The base library's codec with a chosen alphabet, lines of a given length and optional padding;
// decoding skips line breaks, ends at the first pad and counts a stray character as 0.
class base64 {
public:
    base64();
    // Null or shorter than 64 characters: the standard alphabet. False when the alphabet repeats a
    // character or no padding character is left for it.
    bool set_alphabet(const char* alphabet);
    std::string encode(const void* data, size_t length, uint32_t line_length, bool pad) const;
    std::string decode(const char* text, size_t length) const;

    static constexpr uint32_t no_line_breaks = 0xFFFFFFFFu;

private:
    qarn::base::base64::alphabet table_;
};

// Standard alphabet, padding, one line: the form every scheme text is kept in.
std::string base64_encode(const std::string& bytes);
std::string base64_decode(const std::string& text);

// Two upper-case digits per byte.
std::string hex_encode(const void* data, size_t length);
// Pairs of digits (either case) up to the first pair that is not two digits; an odd last digit
// is dropped.
std::string hex_decode(const char* text, size_t length);
inline std::string hex_decode(const std::string& text) {
    return hex_decode(text.data(), text.size());
}

// The whole file as bytes: 0, or the error number of the failed open or read.
int read_whole_file(const std::string& path, std::string& out);

}  // namespace qarn::sane::gb
