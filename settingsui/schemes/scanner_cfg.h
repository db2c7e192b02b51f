// The configuration schemes of one scanner: named sets of option values that differ from the
// device's defaults, one default scheme and the index of the current one, written to one file
// per device (the Base64 text of a compact JSON document; the access layer's own store reads and
// writes the same .cfg files). Also the one-time conversion of the older "scanner.schm" file
// that held the schemes of every device.
//
// Stores and schemes count their holders (add_ref/release); every pointer handed out carries one
// reference the caller releases, except a scheme's link to its owner. They take no locks: each
// is used on one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "schemes/scheme_json.h"

namespace qarn::twainui::gb {

// The internal name of the default scheme, "默认设置" (Default settings), UTF-8.
extern const char default_scheme_internal_name[];
// The scheme version every writer records, "4.61".
extern const char scheme_version[];

class scanner_cfg;

class sane_config_schm : public refer {
public:
    explicit sane_config_schm(scanner_cfg* owner = nullptr);

    void set_name(const char* name) { name_ = name ? name : ""; }
    void set_name(const std::string& name) { name_ = name; }
    const std::string& get_name() const { return name_; }
    scanner_cfg* owner() const { return owner_; }

    // The device's default value of an option, recorded under its number and name.
    void set_default(int id, const char* name, const void* bytes, size_t length);
    void copy_defaults_from(const sane_config_schm* other);
    // The option name recorded for a number; empty when none.
    std::string option_name(int id) const;

    // Stores a value as hexadecimal text. A value equal to the recorded default drops the item
    // and its "_data" companion; a companion (is_companion) is always stored.
    void set_value_by_id(int id, const void* bytes, size_t length, bool is_companion);
    void set_value(const char* name, const void* bytes, size_t length, bool is_companion);
    // The same without the comparison with the default.
    void set_value_raw(const char* name, const void* bytes, size_t length, bool is_companion);
    // The item's value, else the recorded default; false when neither exists.
    bool get_value(const char* name, std::string& bytes);
    // The items in the order they were first set, values decoded.
    bool first_item(std::string& name, std::string& bytes);
    bool next_item(std::string& name, std::string& bytes);
    // Removes one item; null removes every item.
    void remove_value(const char* name);
    size_t item_count() const;

    // The items become the parse of the text (Base64-decoded first when asked); false, with no
    // items, when it is not a JSON object.
    bool load_text(const std::string& text, bool base64);
    // The items printed without white space.
    std::string items_text() const;

    // An edit that end_setting(true) takes back to the items held at begin_setting.
    void begin_setting();
    void end_setting(bool cancel);
    bool in_setting() const { return editing_; }

    // The same item names with the same value texts.
    static bool equals(const sane_config_schm* a, const sane_config_schm* b);

    json* items() const { return items_; }

private:
    ~sane_config_schm() override;
    void replace_items(json* items);

    std::string name_;
    scanner_cfg* owner_ = nullptr;
    json* items_ = nullptr;
    json* backup_ = nullptr;
    json* defaults_ = nullptr;
    bool editing_ = false;
    std::map<int, std::string> options_;
};

class scanner_cfg : public refer {
public:
    scanner_cfg();

    // Appends the scheme under the name (null: its own name) with one more reference; false,
    // with nothing changed, for an empty name, "global" or a name already in the list.
    bool add_scheme(sane_config_schm* scheme, const char* name = nullptr);
    // With a reference the caller releases. Null or empty: the current scheme, else the default
    // scheme; the internal default name: the default scheme; else the list entry or null.
    sane_config_schm* find_scheme(const char* name = nullptr);
    // As find_scheme, but a name the list lacks gives the default scheme: never null.
    sane_config_schm* find_scheme_or_default(const char* name);
    // "cur" becomes the list index of the name, -1 for null or a name not in the list.
    bool select_scheme(const char* name);
    bool remove_scheme(const char* name);
    // Every named scheme goes and the default scheme's items are emptied.
    void remove_all_schemes();
    void reset_current();
    void set_version();

    // The translated default name ("default_setting"), then every named scheme in list order.
    void scheme_names(std::vector<std::string>& names) const;
    // The current entry's name, else the internal default name.
    std::string current_scheme_name() const;
    std::string default_scheme_name() const { return default_scheme_internal_name; }
    // The current scheme's place in scheme_names: 0 for the default scheme, else cur + 1.
    int current_list_index() const;
    size_t scheme_count() const { return list_.size(); }
    int current_index() const;

    void clear();
    // 0, or 22 when the text (Base64-decoded first when asked) is not JSON: the store keeps its
    // content and the text goes to "err_cfg.txt" in the store's folder, or only to the log when
    // the store has no folder.
    int load_mem(const std::string& text, bool base64);
    // Records the folder and the file name, then loads the file when it can be read. Always 0.
    int load_file(const std::string& path);
    // Writes the Base64 text atomically to the path, else to the store's own file: 0, 22 without
    // a target, or the error number.
    int save(const char* path = nullptr);
    std::string to_text(bool base64);

    const std::string& folder() const { return folder_; }
    const std::string& file_name() const { return file_name_; }
    // The store's own file (folder + file name + ".cfg"); empty before a load recorded them.
    std::string file_path() const;

private:
    ~scanner_cfg() override;
    void load_members(cJSON* root);
    void remember_read(const std::string& path);
    void take_schemes_added_since_read(const std::string& path);
    void release_list();
    void make_default_scheme();

    std::string folder_;
    json* global_ = nullptr;
    std::vector<std::pair<std::string, sane_config_schm*>> list_;
    sane_config_schm* default_ = nullptr;
    std::string file_name_;
    // The file last read or saved, and the names of its schemes then.
    std::string read_from_;
    std::vector<std::string> names_read_;
};

// What the legacy conversion asks of its caller: the option name of a stored title, and the
// value bytes of an option from the text the older software stored.
struct scheme_converter {
    std::string (*option_name)(const std::string& title, void* user) = nullptr;
    void (*option_value)(const std::string& option, std::string& value, void* user) = nullptr;
    void* user = nullptr;
};

// Converts "scanner.schm" into one .cfg file per device in the same folder: false when the file
// cannot be read or is not JSON. When every device converted, the file moves to "<path>_bk". A
// device file that exists already is never replaced (it is newer than the old file).
bool convert_legacy_schemes(const std::string& path, const scheme_converter& converter);
// One device of the old file: 0, or 22 when its entry is not well-formed (nothing written).
// Files named by an option's "extra" are read only when they lie inside the folder.
int convert_legacy_device(const std::string& name, const std::string& text,
                          const std::string& folder, const scheme_converter& converter);
// The device name the current software gives an old Chinese device name; empty when unknown.
std::string legacy_device_name(const std::string& name);

// A device name as a file name: path separators, control characters and a leading dot become
// "_", so that the name stays one file inside the scheme folder.
std::string sanitised_file_name(const std::string& name);

// Removes "_data" when its first occurrence ends the name.
bool strip_data_suffix(std::string& name);

}  // namespace qarn::twainui::gb
