// A reader of one JSON document (the driver's option descriptions): members found by paths of
// names separated by "/", typed reads, sub-documents copied out, and a cursor over the root's
// members that hands out each member's value as text.
#pragma once

#include <string>

struct cJSON;

namespace qarn::sane::gb {

class json_doc {
public:
    explicit json_doc(const char* text = nullptr);
    ~json_doc();
    json_doc(const json_doc&) = delete;
    json_doc& operator=(const json_doc&) = delete;

    void attach_text(const char* text);
    void clear();
    bool set_text(const char* text);
    bool is_valid() const { return root_ != nullptr; }

    bool get_int(const char* path, int& out) const;
    bool get_double(const char* path, double& out) const;
    bool get_string(const char* path, std::string& out) const;
    bool get_bool(const char* path, bool& out) const;
    bool get_value_text(const char* path, std::string& out, bool integers) const;
    // A new reader holding a copy of the node; null (and false) when the node is missing.
    bool get_child_object(const char* path, json_doc*& out) const;
    bool get_root_string(std::string& out) const;
    bool first_child(std::string& out);
    bool next_child(std::string& out);

    // Kind tests used by the descriptor builder.
    bool is_number(const char* path) const;
    bool is_array(const char* path) const;
    bool is_object(const char* path) const;
    bool has(const char* path) const { return find(path) != nullptr; }

private:
    cJSON* find(const char* path) const;
    static std::string value_text(const cJSON* node, bool integers);

    cJSON* root_ = nullptr;
    cJSON* cursor_ = nullptr;
};

}  // namespace qarn::sane::gb
