// The debug configuration file of the source (debug.cfg, section "twain-app").
#ifndef QARN_TWAINDS_DEBUG_CFG_H
#define QARN_TWAINDS_DEBUG_CFG_H

#include <cstdint>
#include <optional>
#include <string>

namespace qarn::twain {

// <local application data>/TervanaScan/config/debug.cfg, else debug.cfg in the module's folder.
std::string debug_cfg_path();
// The key's integer value when present in the file, else `absent`.
std::int32_t debug_cfg_int(const char* section, const char* key, std::int32_t absent);
// The key's text when present (at most 259 characters).
std::optional<std::string> debug_cfg_text(const char* section, const char* key);
// The same from a given file.
std::int32_t cfg_int(const std::string& path, const char* section, const char* key,
                     std::int32_t absent);
std::optional<std::string> cfg_text(const std::string& path, const char* section, const char* key);

}  // namespace qarn::twain

#endif
