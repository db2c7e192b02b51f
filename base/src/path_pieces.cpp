// Taking path texts apart: file name, folder, suffix, prefix and the standard form.
#include <string>

#include "path_internal.h"
#include "qarnbase/path.h"

using qarn::base::copy_text_out;
using qarn::base::is_separator;

namespace {

// The separator that ends the folder part: the last backslash, only without one the last slash
// (single bytes).
size_t last_folder_separator(const std::string& path) {
    size_t position = path.rfind('\\');
    return position != std::string::npos ? position : path.rfind('/');
}

// The last dot that starts a suffix, scanning whole characters; npos when the text after the last
// dot holds a separator (that dot belongs to a folder name) or there is no dot.
size_t suffix_dot(const std::string& path) {
    size_t dot = qarn::base::mbcs::find_last_of(path, ".");
    if (dot == std::string::npos) return dot;
    if (qarn::base::mbcs::find_last_of(path, "\\/", dot + 1) != std::string::npos)
        return std::string::npos;
    return dot;
}

bool valid(const char* path, const char* out, LumoUInt size) { return path && out && size; }

}  // namespace

LumoUInt LumoBase_GetFileName(const char* path, char* out, LumoUInt size) {
    if (!valid(path, out, size)) return LUMO_ERR_INVALID_ARG;
    const std::string text(path);
    size_t separator = last_folder_separator(text);
    if (separator == std::string::npos) return LUMO_ERR_FAIL;
    return copy_text_out(text.substr(separator + 1), out, size);
}

LumoUInt LumoBase_GetFilePath(const char* path, char* out, LumoUInt size) {
    if (!valid(path, out, size)) return LUMO_ERR_INVALID_ARG;
    const std::string text(path);
    size_t separator = last_folder_separator(text);
    if (separator == std::string::npos) return LUMO_ERR_FAIL;
    return copy_text_out(text.substr(0, separator + 1), out, size);
}

LumoUInt LumoBase_GetFileSuffix(const char* path, char* out, LumoUInt size) {
    if (!valid(path, out, size)) return LUMO_ERR_INVALID_ARG;
    const std::string text(path);
    size_t dot = suffix_dot(text);
    if (dot == std::string::npos) return LUMO_ERR_FAIL;
    return copy_text_out(text.substr(dot + 1), out, size);
}

LumoUInt LumoBase_GetFilePrefix(const char* path, char* out, LumoUInt size) {
    if (!valid(path, out, size)) return LUMO_ERR_INVALID_ARG;
    const std::string text(path);
    size_t dot = suffix_dot(text);
    return copy_text_out(dot == std::string::npos ? text : text.substr(0, dot), out, size);
}

LumoUInt LumoBase_StandardiseFileName(const char* path, char* out, LumoUInt size) {
    if (!valid(path, out, size)) return LUMO_ERR_INVALID_ARG;
    // Separators before the first other character are all kept (a network path keeps its two
    // leading ones); later runs collapse into one.
    std::string result;
    bool atStart = true;
    bool afterSeparator = false;
    for (const char* p = path; *p; ++p) {
        if (is_separator(*p)) {
            if (afterSeparator) continue;
            result += '/';
            if (!atStart) afterSeparator = true;
        } else {
            result += *p;
            atStart = false;
            afterSeparator = false;
        }
    }
    return copy_text_out(result, out, size);
}
