// The JSON documents of the scheme store: reference-counted cJSON trees, looked up by "/"
// paths, plus the text codecs the scheme files travel through (Base64 of the whole file, upper-
// case hexadecimal of every value and scheme name) and the file helpers the store writes with.
#pragma once

#include <cstddef>
#include <string>

#include "qarnbase/refer.h"

struct cJSON;

namespace qarn::twainui::gb {

// Every store object counts its holders; the last release deletes it.
using refer = qarn::base::refer;

class json : public refer {
public:
    // A document without root.
    json() = default;
    // A new document from the parse of the text; a null or unparsable text gives no root.
    static json* attach_text(const char* text);

    // Replaces the tree by the parse of the text; false (tree unchanged) when it is not JSON.
    bool set_text(const char* text);
    bool has_root() const { return root_ != nullptr; }
    bool is_array() const { return is_array_; }

    // The node at a "/" path. With create, missing members are added as empty objects at the
    // end of their parent (a document without root first gets an object root).
    cJSON* find_node(const char* path, bool create);
    // Makes the node at the path a string holding a copy of the text; a member keeps its place.
    bool set_string(const char* path, const char* text);
    bool get_string(const char* path, std::string& out);
    // The same for numbers (stored as cJSON numbers; read back when integral in 32 bits).
    bool set_number(const char* path, int value);
    bool get_number(const char* path, int& out);
    // The member printed and parsed into a new document; false when it is missing.
    bool get_child_object(const char* path, json*& out);
    // Unlinks and frees the member; the iteration then goes on with the member that followed.
    bool remove(const char* path);

    // The members of the root in order: value text (see value_to_text) and name.
    bool first_child(std::string& value, std::string* name = nullptr);
    bool next_child(std::string& value, std::string* name = nullptr);
    // "false", "true", "null", a number "%f", a string's own bytes, else the unformatted text.
    static std::string value_to_text(const cJSON* node);

    // The whole tree printed without white space; empty without root.
    std::string to_text() const;
    // The root (no ownership handed out).
    cJSON* root() const { return root_; }

private:
    ~json() override;
    bool report(cJSON* node, std::string& value, std::string* name);

    cJSON* root_ = nullptr;
    cJSON* cursor_ = nullptr;
    bool before_first_ = false;  // the cursor's member was removed while it was the first one
    bool is_array_ = false;
};

// Puts value in the place of old under old's name (cJSON's replacement keeps no name of its own)
// and frees old.
void replace_member(cJSON* parent, cJSON* old, cJSON* value);

// Base64 with the standard alphabet, "=" padded, on one line.
std::string base64_encode(const std::string& bytes);
// Skips line breaks, ends at the first "=", counts a stray character as 0.
std::string base64_decode(const std::string& text);

// Two upper-case digits per byte.
std::string to_hex(const void* data, size_t length);
inline std::string to_hex(const std::string& bytes) { return to_hex(bytes.data(), bytes.size()); }
// Pairs of digits (either case) up to the first pair that is not two digits; an odd last digit
// is dropped.
std::string from_hex(const std::string& text);

// The whole file: 0, or the error number of the failed open or read.
int read_whole_file(const std::string& path, std::string& out);
// Writes the text through a temporary file in the same folder, synced and renamed over the
// target, so that a failed write leaves the old file whole: 0 or the error number. With
// keep_existing an existing target is left as it is and the answer is EEXIST.
int write_file_atomically(const std::string& path, const std::string& text,
                          bool keep_existing = false);
// The same, with the folder lock already held by the caller.
int write_locked_file(const std::string& path, const std::string& text, bool keep_existing = false);
// The pieces of a path: folder with its trailing separator ("/" or "\"), and the rest.
std::string folder_of(const std::string& path);
std::string file_name_of(const std::string& path);

}  // namespace qarn::twainui::gb
