#include "qarnbase_core/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "qarnbase_core/ini_text.h"

namespace qarn::base {

namespace {

// Registry names are compared without regard to case, as the system it stands in for does;
// sections end at the first "]", keys and values are trimmed, ";" starts a comment line.
constexpr ini::dialect registry_format{
    4095, " \t\r\n", {";", ""}, ini::section_rule::to_first_bracket, ini::pair_rule::trimmed, "="};

}  // namespace

std::string distrust_reason(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return "missing";
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return "owned by another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "writable by others";
    return {};
}

std::string code_distrust_reason(const std::string& file) {
    if (std::string reason = distrust_reason(file); !reason.empty()) return reason;
    const std::size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : file.substr(0, slash);
    if (std::string reason = distrust_reason(folder); !reason.empty()) return "folder " + reason;
    return {};
}

std::string data_distrust_reason(const std::string& folder, const std::vector<std::string>& files) {
    if (std::string reason = distrust_reason(folder); !reason.empty())
        return "folder " + folder + " " + reason;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : files) {
        if (std::string reason = code_distrust_reason(base + name); !reason.empty())
            return name + " " + reason;
    }
    return {};
}

std::string registry_file() {
    const char* path = std::getenv("QARN_REGISTRY");
    return path && *path ? path : "/etc/qarn/registry.ini";
}

std::optional<std::string> registry_value(std::string_view section, std::string_view key,
                                          std::string* why) {
    const std::string file = registry_file();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    if (std::string reason = distrust_reason(file); !reason.empty()) {
        if (why) *why = "registry file " + file + " ignored: " + reason;
        return std::nullopt;
    }
    ini::document doc;
    if (ini::read_file(file.c_str(), registry_format, doc) != ini::read_result::ok)
        return std::nullopt;
    const ini::section* s = ini::find_section(doc, section, ini::match::ignore_ascii_case);
    if (!s) return std::nullopt;
    const std::string* value = ini::find_value(*s, key, ini::match::ignore_ascii_case);
    if (!value) return std::nullopt;
    return *value;
}

}  // namespace qarn::base
