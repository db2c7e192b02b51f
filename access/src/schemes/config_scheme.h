// One configuration scheme: the option values of a scanner that differ from the device defaults,
// each as the upper-case hexadecimal text of its value bytes, with an edit that can be cancelled.
#pragma once

#include <cstddef>
#include <string>

#include "schemes/scheme_json.h"

namespace qarn::sane::gb {

class scanner_cfg;

class sane_config_schm : public refer {
public:
    // Holds a reference of the owner and of its option catalogue.
    explicit sane_config_schm(scanner_cfg* owner = nullptr);

    std::string get_name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    scanner_cfg* owner() const { return owner_; }
    json* catalogue() const { return catalogue_; }
    // The values object (no reference handed out); null after a failed load.
    json* values() const { return values_; }

    void set_value(const char* name, const void* value, size_t length, bool is_data);
    void set_value_by_id(int id, const void* value, size_t length, bool is_data);
    int get_option_id(const char* name) const;

    bool first_item(std::string& name, std::string& value);
    bool next_item(std::string& name, std::string& value);

    void begin_setting(bool start_empty);
    void end_setting(bool cancel);
    bool in_setting() const { return in_setting_; }
    bool has_changed(int* count = nullptr);

    sane_config_schm* clone() const;
    std::string to_text(bool as_base64) const;
    bool load_from_text(const std::string& text, bool from_base64);
    std::string get_version() const;
    void release_values();

private:
    ~sane_config_schm() override;
    bool item_of(json* member, std::string& name, std::string& value);

    std::string name_;
    scanner_cfg* owner_ = nullptr;
    json* values_ = nullptr;
    json* snapshot_ = nullptr;
    json* catalogue_ = nullptr;
    bool in_setting_ = false;
};

}  // namespace qarn::sane::gb
