// The options of one opened scanner: the schema document as loaded (option store), the setting
// handlers that apply a value to the scanner's settings, and the information names served by
// the same dispatcher. The scanner owns one and reaches its family through option_host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scanner/options/option_host.h"
#include "scanner/options/option_settings.h"
#include "scanner/options/scanner_options.h"

namespace qarn {

class scanner_option_set : public scanner_options {
public:
    explicit scanner_option_set(option_host& host);
    // The handler table refers to this object's members.
    scanner_option_set(const scanner_option_set&) = delete;
    scanner_option_set& operator=(const scanner_option_set&) = delete;

    // Loading. 0, or 274 (SCANNER_ERR_DATA_DAMAGED) when the text is no schema: the store then
    // stays as it was.
    uint32_t init_settings(const std::string& schema_text);
    // The per-product override file "<driver folder>settings/<pid>.hsc"; 274 when it is
    // missing or damaged (the store is left untouched).
    uint32_t apply_hsc_file(uint32_t product_id);
    // The file that receives every schema text loaded (debug.cfg [debug] jsonof); empty: none.
    void set_schema_dump_file(const std::string& path) { schema_dump_file_ = path; }
    // Overrides the folder of the .hsc files (default: the driver folder).
    void set_driver_folder(const std::string& folder) { driver_folder_ = folder; }

    // Access.
    std::string resolve_option_name(option_ref name, int* position = nullptr) const;
    uint32_t get_option(option_ref name, void* buffer, unsigned* length,
                        int* position = nullptr) override;
    std::string get_field_text(const std::string& name, const std::string& field) const;
    void get_option_range(const std::string& name, std::vector<std::string>& list,
                          std::string& default_text, bool& is_min_max) const;
    bool check_int_range(const std::string& name, int32_t& value) const;
    bool check_float_range(const std::string& name, double& value) const;
    bool check_string_range(const std::string& name, std::string& text) const;
    void remove_option(const std::string& name);
    void remove_range_value(const std::string& name, const std::string& text);
    int update_option_ranges() override;
    uint32_t restore_option_default(const std::string& name);

    // Setting (and the information names).
    uint32_t setting_dispatch(option_ref name, void* buffer, unsigned* length) override;

    // scanner_options: "cur" of the option as JSON (texts in the current language), and a
    // value set through the dispatcher.
    bool get(const std::string& name, nlohmann::json& value) override;
    uint32_t set(const std::string& name, const nlohmann::json& value) override;
    bool write_default(const std::string& name, void* out) const override;
    option_settings* setting_values() override { return &settings_; }
    const nlohmann::json* global_object() const override;

    // State for the scanner and for tests.
    const option_settings& settings() const { return settings_; }
    option_settings& settings() { return settings_; }
    const nlohmann::json& document() const { return doc_; }
    const std::vector<std::string>& option_names() const override { return option_names_; }
    const std::vector<std::string>& removed_options() const { return removed_options_; }
    bool settings_ready() const override { return settings_ready_; }
    int32_t max_resolution() const { return max_resolution_; }
    bool maxsize_paper_offered() const { return maxsize_paper_offered_; }
    bool has_handler(const std::string& name) const override { return handlers_.count(name) != 0; }
    std::vector<std::string> handler_names() const;

private:
    using handler = std::function<uint32_t(void* data, unsigned* length)>;

    // Loading steps.
    void adjust_options_to_device();
    void apply_defaults(bool apply);
    void text_field_to_id(nlohmann::json& option, const char* field);
    void clean_depend_list(nlohmann::json& option, const char* key);
    uint32_t dispatch_default(const std::string& name, const nlohmann::json& option);

    // Helpers of the store.
    nlohmann::json* find(const std::string& name);
    const nlohmann::json* find(const std::string& name) const;
    std::string value_text(const nlohmann::json& v) const;
    nlohmann::json text_to_stored(const std::string& text, bool current_table) const;
    void set_cur(const std::string& name, nlohmann::json value);
    std::string cur_text(const std::string& name) const;
    void store_cur(const std::string& name, const void* data);
    bool list_holds(const std::string& name, const std::string& current) const;

    // Handler table.
    void init_setting_handlers();
    void init_information_handlers();
    uint32_t int_range(const char* name, int32_t& member, void* data, unsigned* length);
    uint32_t float_range(const char* name, double& member, void* data, unsigned* length);
    uint32_t text_code(const char* name, settings_field field, int (*convert)(std::string&, bool*),
                       void* data, unsigned* length);
    uint32_t family_pointer(uint32_t (option_host::*op)(bool&), void* data, unsigned* length);
    uint32_t family_text(std::string text, uint32_t status, bool copy_only_on_success, void* data,
                         unsigned* length);
    uint32_t family_number(uint32_t (option_host::*op)(int&), void* data, unsigned* length);
    std::string buffer_text(const void* data, unsigned* length) const;
    uint32_t write_back(const std::string& text, void* data, unsigned* length, uint32_t status);

    // Compound handlers.
    uint32_t set_paper(void* data, unsigned* length);
    uint32_t set_resolution(void* data, unsigned* length);
    uint32_t set_rid_morr(void* data, unsigned* length);
    uint32_t set_page(void* data, unsigned* length);
    uint32_t set_source(void* data, unsigned* length);
    uint32_t set_discard_blank(void* data, unsigned* length);
    uint32_t set_color_mode(void* data, unsigned* length);
    uint32_t set_filter(void* data, unsigned* length);
    uint32_t set_multiout_type(void* data, unsigned* length);
    uint32_t set_direction(void* data, unsigned* length);
    uint32_t set_image_quality(void* data, unsigned* length);
    uint32_t set_double_feed(void* data, unsigned* length);
    uint32_t set_scan_mode(void* data, unsigned* length);
    uint32_t set_scan_count(void* data, unsigned* length);
    uint32_t set_feed_strength(void* data, unsigned* length);
    uint32_t set_sleep_time(void* data, unsigned* length);
    uint32_t set_language(void* data, unsigned* length);
    uint32_t restore(void* data, unsigned* length);
    uint32_t open_help(void* data, unsigned* length);

    // Compound helpers.
    bool is_resolution_paper_compatible(int dpi, int paper_code) const;
    bool skips_paper_dpi_rule() const;
    void on_paper_area_changed(int code);
    void set_area_bounds(const char* name, double& value, double maximum);
    void set_range_bound(const char* name, const char* bound, nlohmann::json value);

    option_host& host_;
    option_settings settings_;
    nlohmann::json doc_ = nlohmann::json::object();
    std::vector<std::string> option_names_;
    std::vector<std::string> removed_options_;
    std::map<std::string, handler> handlers_;
    bool settings_ready_ = false;
    int32_t max_resolution_ = 600;
    bool maxsize_paper_offered_ = false;
    std::string schema_dump_file_;
    std::string driver_folder_;
};

// The device families and the schema each loads.
enum class option_family { t72, t74, t81, t86 };
// The family's override file first (the t72 family's is always named by PID_T72_B), else the
// family's built-in schema for the product (each resource text read once per process). 0, or
// 274 when not even the built-in schema loads: the open then fails.
uint32_t load_family_schema(scanner_option_set& options, option_family family, uint32_t product_id);
// The resource id of the built-in schema of a family's product.
uint16_t family_schema_resource(option_family family, uint32_t product_id);

// An option's default in the io-control form: bool 1 byte, int 32 bits, float 16.16 fixed
// point, string its current-language text with the terminator. False (nothing written) for
// other types, and when `size` bytes cannot hold it.
bool option_default_value(const nlohmann::json& option, void* out, size_t size);

// A family's table of supported values: the index of the first entry equal to `value`, or 0
// when none is; `value` and `code` receive that entry's, `exact` whether it matched.
struct supported_value {
    int32_t value;
    uint16_t code;
};
size_t pick_supported_value(const supported_value* entries, size_t count, int32_t& value,
                            bool& exact, uint16_t& code);

// Copies `text` with its terminator into the caller's buffer of *length bytes. False (and
// *length = the size needed) when the buffer is missing or too small; then nothing is copied.
bool copy_text_out(const std::string& text, void* buffer, unsigned* length);

}  // namespace qarn
