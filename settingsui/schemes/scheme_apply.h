// Configuration schemes put to work on a device: the library's current store, the scheme
// folder and the device's file name, writing a scheme into the device through the access
// layer's entry table, and the converters the older "scanner.schm" file needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "QarnSaneInvoker.h"
#include "schemes/scanner_cfg.h"

namespace qarn::twainui {

// The store of the device last opened by apply_current_config (null before), one reference
// held; the settings dialog works on it through its address, and an import replaces it there.
extern gb::scanner_cfg* current_cfg;
// The unit last chosen in the scan-area tool: 0 millimetres, 1 inches, 2 pixels.
extern std::int32_t custom_area_unit;

// Fixed ids of the device's options used here.
constexpr SANE_Int option_dev_pid = 0x8853;
constexpr SANE_Int option_custom_gamma = 0x885A;
// The custom tone-curve record of option 0x885A.
constexpr std::size_t custom_gamma_record_size = 1312;

// The scheme folder, "<roaming application data>/TervanaScan/Cfg/": 0; 1 when the folder
// cannot be named or does not fit with its terminator; 3 for a null buffer or zero length.
int ui_dir_path(char* buffer, std::size_t length);
std::string scheme_folder();

// The device's part of its file name: "<first word> <product id in hex>", or the whole name
// for product id 0, made safe as one file name.
std::string device_file_stem(const char* device_name, std::uint32_t product_id);

// Restores the device's defaults (its "restore" option) and writes the scheme's values; a null
// scheme only restores. Values the device refuses are left as the device has them.
void apply_scheme_to_device(SANE_Handle handle, const sane::SaneEntryTable* table,
                            gb::sane_config_schm* scheme);

// Loads the device's store (converting "scanner.schm" first when it is there), makes it the
// current store and applies its current scheme: the applied scheme's name.
std::string apply_current_scheme(const char* device_name, SANE_Handle handle,
                                 const sane::SaneEntryTable* table);
// Applies the current scheme of a store given as its Base64 text; the current store stays.
void apply_given_scheme(const char* text, SANE_Handle handle, const sane::SaneEntryTable* table);
// The current store's Base64 text, "{}" without one.
std::string current_config_text();

// The option name of a title the older software stored (or the text itself, less its leading
// spaces), and the value bytes of a value it stored as text.
std::string legacy_option_name(const std::string& title);
void legacy_option_value(const std::string& option, std::string& value);
gb::scheme_converter legacy_converter();

}  // namespace qarn::twainui
