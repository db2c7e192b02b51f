// The driver's configuration files: first.cfg beside the driver library, debug.cfg in the
// local data folder, the sectioned key=value text both are written in, the per-product
// settings override files (.hsc) and the process settings taken at initialisation.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qarnbase_core/base64.h"

namespace qarn {

// Sections and keys of a settings text. Keys before the first section are in section "".
using settings_sections = std::map<std::string, std::map<std::string, std::string>>;
settings_sections parse_settings_text(const std::string& text);
settings_sections read_settings_file(const std::string& path);
// The value of the key, or an empty text when the file, section or key is missing.
std::string read_settings_value(const std::string& path, const std::string& section,
                                const std::string& key);

// [constraints] local_data_path of the first.cfg in `folder` (empty when missing).
std::string read_first_cfg(const std::string& folder);
// The local data folder for a local_data_path value: the value with "TervanaScan" appended
// directly. A value that is empty, relative or the file-system root counts as none: then the
// local application data folder and "/" (the base library's rules), else the user's private
// temporary folder and "/", take its place. Empty when none of them can be had.
std::string local_data_folder_for(const std::string& local_data_path);
// The local data folder of this process (first.cfg beside the driver library is read once);
// created when missing.
std::string local_data_folder();
// Path of debug.cfg: <local data folder>/config/debug.cfg (empty without a local data folder).
std::string debug_cfg_path();
// Reads debug.cfg afresh; empty when missing.
std::string read_debug_cfg(const std::string& section, const std::string& key);

// Stores the host program's folder and executable name and settles the read-EOF flag.
void init_process_settings(const std::string& folder, const std::string& executable);
std::string process_host_folder();
std::string process_executable_name();
bool process_read_eof();

// Base64 with a selectable alphabet: the base library's codec under the settings files' rules
// for odd text (line breaks skipped, the first pad ends the text, other bytes count as 0).
using base64_table = qarn::base::base64::alphabet;
bool base64_set_alphabet(base64_table& table, const char* alphabet);
std::string base64_decode(const base64_table& table, const char* text, size_t count);

uint32_t hsc_checksum(const void* bytes, size_t count);
// 0 and the decoded settings text; the C library's error number when the file cannot be
// opened; 9 when it is too short, its header or size is wrong or the check fails. `out` is left
// unchanged on failure.
int read_hsc_file(const std::string& path, std::string& out);

}  // namespace qarn
