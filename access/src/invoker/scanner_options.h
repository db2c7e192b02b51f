// The option side of one opened scanner: the fixed-id map, the table behind the option getters of
// ISaneInvoker, the derived ("extended") options with their handlers, and the value access the
// data source uses (get_value, set_value, get_option_info, enum_fixed_ids, logs, conversions).
//
// The scanner object owns one and forwards its interface calls to it; the tables are built when
// the device opens and emptied when it closes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QarnSaneInvoker.h"

namespace qarn::sane {

namespace gb {
class scanner_cfg;
}

class scanner_options;

// A derived option's handler. With a callback it reports the value and its alternatives (data
// is the callback's user data); without one, data points to the value to set. A driver status.
using extended_handler = std::int32_t (*)(scanner_options& options, std::int32_t base_option,
                                          void* data, value_callback callback);

struct extended_option {
    std::int32_t id;
    std::int32_t base_option;  // SANE option number, -1 for none
    extended_handler handler;
};

class scanner_options {
public:
    static constexpr int first_getter = 23;   // interface position of the first getter
    static constexpr int getter_count = 113;  // positions 23 to 135
    static constexpr std::int32_t first_extended_id = 0x300;

    scanner_options();
    scanner_options(const scanner_options&) = delete;
    scanner_options& operator=(const scanner_options&) = delete;

    // Builds the tables for the device just opened under `sane_handle`. `store`, when not null
    // (no settings library), receives the catalogue of the device's options.
    void init_option_ids(std::uint64_t sane_handle, gb::scanner_cfg* store);
    // The device closed: tables emptied, every getter -1, the extended-id counter at 0x300.
    void reset();

    std::uint64_t handle() const { return handle_; }
    // The answer of the getter at interface position 23 .. 135; -1 for any other position.
    std::int32_t getter(int position) const;

    bool get_option_info(std::int32_t id, std::int32_t* type, std::int32_t* flags,
                         std::int32_t* size);
    std::int32_t enum_fixed_ids(fixed_id_callback callback, void* user_data);
    bool get_log(std::int32_t log_id, std::string* buffer);
    bool get_value(std::int32_t id, value_callback callback, void* user_data);
    std::int32_t set_value(std::int32_t id, void* value);
    std::int32_t convert_image(image_conversion_record* record);
    std::int32_t free_converted_image(void* data, std::uint32_t length);

    // Raised by every set_value that finds an option for its id; the fallback settings window
    // reads and clears it through the pointer.
    bool option_set() const { return option_set_; }
    bool* option_set_flag() { return &option_set_; }

    const std::map<std::int32_t, std::int32_t>& fixed_ids() const { return fixed_ids_; }
    const std::vector<extended_option>& extended() const { return extended_; }

private:
    // The TWAIN language capability, served by the option of fixed id 0x885C ("language").
    static constexpr std::int32_t twain_language_capability = 0x102C;

    void register_extended(int position, std::int32_t base_option, extended_handler handler);
    // Reports one option with its default value to the scheme store's catalogue.
    void report_to_store(gb::scanner_cfg& store, std::int32_t number,
                         const SANE_Option_Descriptor& descriptor);
    const extended_option* find_extended(std::int32_t number) const;
    // The option number an id of get_value / set_value stands for; false when it has none.
    bool option_number(std::int32_t id, std::int32_t& number) const;
    // In the fixed-id map and mapped to itself: answered by the driver directly.
    bool is_self_mapped(std::int32_t id) const;
    bool get_self_mapped(std::int32_t id, value_callback callback, void* user_data);
    bool report_driver_option(std::int32_t number, bool as_language, value_callback callback,
                              void* user_data);
    // "scan-count" while "scan-mode" scans continuously: -1.
    bool scanning_continuously();
    void align_scan_mode(std::int32_t count);
    void log_set(std::int32_t number, const extended_option* extended,
                 const SANE_Option_Descriptor* descriptor, const void* sane_value,
                 const void* caller_value);

    std::uint64_t handle_ = 0;
    std::int32_t next_extended_id_ = first_extended_id;
    std::map<std::int32_t, std::int32_t> fixed_ids_;
    std::int32_t getters_[getter_count];
    std::vector<extended_option> extended_;
    std::map<std::int32_t, int> extended_positions_;  // extended number -> getter position
    bool option_set_ = false;
};

}  // namespace qarn::sane
