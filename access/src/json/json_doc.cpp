#include "json/json_doc.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qarn::sane::gb {

json_doc::json_doc(const char* text) { attach_text(text); }

json_doc::~json_doc() { clear(); }

void json_doc::attach_text(const char* text) {
    clear();
    root_ = text ? cJSON_Parse(text) : nullptr;
}

void json_doc::clear() {
    if (root_) cJSON_Delete(root_);
    root_ = nullptr;
    cursor_ = nullptr;
}

bool json_doc::set_text(const char* text) {
    attach_text(text);
    return root_ != nullptr;
}

cJSON* json_doc::find(const char* path) const {
    if (!root_ || !path || !*path) return root_;
    cJSON* node = root_;
    const char* p = path;
    while (*p && node) {
        const char* end = std::strchr(p, '/');
        size_t len = end ? size_t(end - p) : std::strlen(p);
        if (len) {
            cJSON* child = node->child;
            while (child && !(child->string && std::strlen(child->string) == len &&
                              std::memcmp(child->string, p, len) == 0))
                child = child->next;
            node = child;
        }
        p += len;
        if (*p == '/') ++p;
    }
    return node;
}

std::string json_doc::value_text(const cJSON* node, bool integers) {
    if (cJSON_IsFalse(node)) return "false";
    if (cJSON_IsTrue(node)) return "true";
    if (cJSON_IsNull(node)) return "null";
    if (cJSON_IsNumber(node)) {
        char buf[64];
        if (integers)
            std::snprintf(buf, sizeof(buf), "%d", node->valueint);
        else
            std::snprintf(buf, sizeof(buf), "%f", node->valuedouble);
        return buf;
    }
    if (cJSON_IsString(node)) return node->valuestring ? node->valuestring : "";
    char* printed = cJSON_Print(node);
    std::string text = printed ? printed : "";
    std::free(printed);
    return text;
}

bool json_doc::get_int(const char* path, int& out) const {
    cJSON* n = find(path);
    if (!cJSON_IsNumber(n)) return false;
    out = n->valueint;
    return true;
}

bool json_doc::get_double(const char* path, double& out) const {
    cJSON* n = find(path);
    if (!cJSON_IsNumber(n)) return false;
    out = n->valuedouble;
    return true;
}

bool json_doc::get_string(const char* path, std::string& out) const {
    cJSON* n = find(path);
    if (!cJSON_IsString(n)) return false;
    out = n->valuestring ? n->valuestring : "";
    return true;
}

bool json_doc::get_bool(const char* path, bool& out) const {
    cJSON* n = find(path);
    if (!cJSON_IsBool(n)) return false;
    out = cJSON_IsTrue(n);
    return true;
}

bool json_doc::get_value_text(const char* path, std::string& out, bool integers) const {
    cJSON* n = find(path);
    if (!n) return false;
    out = value_text(n, integers);
    return true;
}

bool json_doc::get_child_object(const char* path, json_doc*& out) const {
    out = nullptr;
    cJSON* n = find(path);
    if (!n) return false;
    char* printed = cJSON_Print(n);
    json_doc* copy = new json_doc(printed);
    std::free(printed);
    if (!copy->is_valid()) {
        delete copy;
        return false;
    }
    out = copy;
    return true;
}

bool json_doc::get_root_string(std::string& out) const {
    if (!cJSON_IsString(root_)) return false;
    out = root_->valuestring ? root_->valuestring : "";
    return true;
}

bool json_doc::first_child(std::string& out) {
    out.clear();
    cursor_ = root_ ? root_->child : nullptr;
    if (!cursor_) return false;
    out = value_text(cursor_, false);
    return true;
}

bool json_doc::next_child(std::string& out) {
    out.clear();
    if (!cursor_) return false;
    cursor_ = cursor_->next;
    if (!cursor_) return false;
    out = value_text(cursor_, false);
    return true;
}

bool json_doc::is_number(const char* path) const { return cJSON_IsNumber(find(path)); }
bool json_doc::is_array(const char* path) const { return cJSON_IsArray(find(path)); }
bool json_doc::is_object(const char* path) const { return cJSON_IsObject(find(path)); }

}  // namespace qarn::sane::gb
