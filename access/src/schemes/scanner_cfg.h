// The scheme store of one scanner: its named schemes, the current one, the option catalogue of
// the device and the scheme file (.cfg) they are read from and written to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "schemes/config_scheme.h"
#include "schemes/scheme_json.h"

namespace qarn::sane::gb {

// Turns a built-in text into the user's language (to_user true) or back.
using name_converter = std::string (*)(const std::string& text, bool to_user, void* context);

// The built-in name of the default settings; shown through the converter.
extern const char default_scheme_name[];

class scanner_cfg : public refer {
public:
    scanner_cfg();

    void set_name_converter(name_converter converter, void* context);
    std::string convert(const std::string& text, bool to_user) const;
    std::string converted_default_name() const { return convert(default_scheme_name, true); }

    json* catalogue() const { return catalogue_; }
    void add_option_info(int id, const char* name, const char* title, const void* value,
                         size_t length, int type);
    std::string get_option_title(const char* name) const;
    int get_option_type(const char* name) const;

    bool add_scheme(sane_config_schm* scheme, const char* name, bool auto_named);
    bool remove_scheme(const char* name);
    bool rename_scheme(const char* name, const char* new_name);
    bool select_scheme(const char* name);
    sane_config_schm* find_scheme(const char* name) const;
    std::string get_current_name() const;
    int current_index() const;
    size_t scheme_count() const { return entries_.size(); }
    void get_scheme_names(std::vector<std::string>& list) const;
    sane_config_schm* copy_scheme(const char* name);
    sane_config_schm* create_scheme(bool select);
    void clear_schemes();

    int load_file(const std::string& path);
    int load_mem(const std::string& text);
    // Written through a temporary file in the same folder, synced and renamed over the old one, so
    // that a failed write leaves the old file whole. 0, 22 without a target, or the error number.
    int save(const char* path);
    std::string to_text(bool values_as_base64);

    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }

private:
    ~scanner_cfg() override;
    struct entry {
        std::string name;
        bool auto_named = false;
        sane_config_schm* scheme = nullptr;
    };
    int index_of(const char* name) const;
    // With `known`, only the members not named there are added and the current scheme is kept.
    void load_members(json* root, json* global, bool as_objects,
                      const std::vector<std::string>* known = nullptr);
    void remember_read(const std::string& path);
    void take_schemes_added_since_read(const std::string& path);
    bool has_name(const std::string& name) const { return index_of(name.c_str()) >= 0; }
    friend std::string describe_scheme(sane_config_schm*, name_converter, void*, bool);

    std::string folder_;
    std::string name_;
    json* global_ = nullptr;
    json* catalogue_ = nullptr;
    name_converter converter_ = nullptr;
    void* context_ = nullptr;
    std::vector<entry> entries_;
    // The file last read or saved, and the names of its schemes then.
    std::string read_from_;
    std::vector<std::string> names_read_;
};

// The name a scheme gets from its contents, e.g. "abc+T(300)".
std::string describe_scheme(sane_config_schm* scheme, name_converter converter, void* context,
                            bool rename);
std::string scheme_value_to_text(const void* value, size_t length, int type);

// Writes text to path through a temporary file beside it: 0 or the error number.
int write_file_atomically(const std::string& path, const std::string& text);
// The same, with the folder lock already held by the caller.
int write_locked_file(const std::string& path, const std::string& text);

}  // namespace qarn::sane::gb
