// Configuration schemes of an opened scanner: the stored scheme applied when the device opens,
// applying one scheme to the device, and the scheme text the data source reads and hands back
// (TWAIN custom data).
#pragma once

#include <cstdint>
#include <string>

#include "QarnSaneInvoker.h"

namespace qarn::sane {

namespace gb {
class scanner_cfg;
class sane_config_schm;
}  // namespace gb

// The local store of a scanner without the settings library, with its name converter (into the
// user's language when asked, else into the default language). One reference for the caller.
gb::scanner_cfg* create_local_scheme_store();

// The part of a display name before " - " (the whole name without it): the scheme file's name.
std::string scheme_file_prefix(const std::string& display_name);

// Restores the driver's defaults, then sets every stored value of `scheme` (null: defaults only).
// `custom_gamma_option` is the SANE number of "is-custom-gamma" (-1 when the device lacks it),
// whose "_data" item goes to the driver's gamma table.
void apply_scheme(std::uint64_t sane_handle, gb::sane_config_schm* scheme,
                  std::int32_t custom_gamma_option);

// When the device opens: the local store (may be null) loads `cfg_path`; the library applies its
// own current scheme through `table`, else the store's current scheme is applied.
void apply_stored_scheme(std::uint64_t sane_handle, const std::string& display_name,
                         gb::scanner_cfg* store, const std::string& cfg_path,
                         const SaneEntryTable* table, std::int32_t custom_gamma_option);

// The library's current scheme text: 0, 258 with the length needed, or 266 without the library.
std::int32_t get_config(const std::string& display_name, char* buffer, std::uint32_t* length);
// A scheme text (or settings of the earlier generation, converted first) applied by the library:
// 0, or 274.
std::int32_t apply_config(std::uint64_t sane_handle, const SaneEntryTable* table, const char* text,
                          std::uint32_t length);

}  // namespace qarn::sane
