/*
 * Looks up single settings in an INI-style text file, at a given path or in debug.cfg. The number
 * and text readers both go through value_of, which reads the file for each lookup and keeps no
 * document between calls. An empty path, a failed read, a missing section and a missing key all
 * come out alike, as no value.
 */
#include "debug_cfg.h"

#include <cstdlib>

#include "loader.h"
#include "qarnbase_core/ini_text.h"
#include "qarnbase_core/user_folders.h"

namespace qarn::twain {

namespace {

namespace ini = qarn::base::ini;

// Private-profile text: sections up to the first "]", keys and values trimmed, ";" comments;
// names compared without regard to case.
constexpr ini::dialect k_profile_format{
    1023, " \t\r\n", {";", ""}, ini::section_rule::to_first_bracket, ini::pair_rule::trimmed, "="};

std::optional<std::string> value_of(const std::string& path, const char* section, const char* key) {
    if (path.empty()) return std::nullopt;
    ini::document file;
    if (ini::read_file(path.c_str(), k_profile_format, file) != ini::read_result::ok)
        return std::nullopt;
    const ini::section* s = ini::find_section(file, section, ini::match::ignore_ascii_case);
    if (!s) return std::nullopt;
    const std::string* v = ini::find_value(*s, key, ini::match::ignore_ascii_case);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

}  // namespace

std::string debug_cfg_path() {
    std::optional<std::string> local = base::local_app_data_folder();
    // The user's folder wins whenever it is known, whether or not the file exists there; the
    // module's folder is used only without it.
    if (local) return *local + "/TervanaScan/config/debug.cfg";
    std::string own = module_folder();
    return own.empty() ? std::string() : own + "debug.cfg";
}

std::int32_t cfg_int(const std::string& path, const char* section, const char* key,
                     std::int32_t absent) {
    std::optional<std::string> text = value_of(path, section, key);
    // Only a missing value gives `absent`; a present one is parsed, so "12ab" reads as 12 and "on"
    // as 0.
    if (!text) return absent;
    // As the profile calls read numbers: the leading digits, 0 without any.
    return static_cast<std::int32_t>(std::strtol(text->c_str(), nullptr, 10));
}

std::optional<std::string> cfg_text(const std::string& path, const char* section, const char* key) {
    std::optional<std::string> text = value_of(path, section, key);
    // Longer text is cut, not refused: a 300-byte value keeps its first 259 bytes.
    if (text && text->size() > 259) text->resize(259);
    return text;
}

std::int32_t debug_cfg_int(const char* section, const char* key, std::int32_t absent) {
    return cfg_int(debug_cfg_path(), section, key, absent);
}

std::optional<std::string> debug_cfg_text(const char* section, const char* key) {
    return cfg_text(debug_cfg_path(), section, key);
}

}  // namespace qarn::twain
