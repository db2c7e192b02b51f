// A scanner as the settings library sees it through the access layer's entry table: option
// descriptors and values behind get_option_descriptor and control_option, with the custom
// actions (100 default value, 106 stored by schemes), the fixed ids the dialog reads, a
// "restore" button, an option whose write asks for a reload and activates another one, and a
// log of every write. The SANE handle is the device's address.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "QarnSaneInvoker.h"

namespace qarn::twainui::test {

class fake_sane_device {
public:
    fake_sane_device();
    fake_sane_device(const fake_sane_device&) = delete;
    fake_sane_device& operator=(const fake_sane_device&) = delete;

    SANE_Handle handle() { return this; }
    // Entries 0 to 12 filled, as the access layer hands it over.
    static const sane::SaneEntryTable* table();

    int number(const std::string& name) const;
    SANE_Word word(const std::string& name) const;
    std::string text(const std::string& name) const;
    void set_word(const std::string& name, SANE_Word value);
    void set_text(const std::string& name, const std::string& value);
    void restore_defaults();

    // The custom tone-curve record (fixed id 0x885A).
    std::array<unsigned char, 1312> tone_curve{};
    // Every set, in order: option name (or "0x885A"), "=" and the value as text.
    std::vector<std::string> writes;
    // Writes of this option answer "unsupported" and change nothing.
    std::string refused_option;

    // The entry points.
    static const SANE_Option_Descriptor* get_option_descriptor(SANE_Handle h, SANE_Int n);
    static SANE_Status control_option(SANE_Handle h, SANE_Int n, SANE_Action action, void* value,
                                      SANE_Int* info);

private:
    struct option {
        SANE_Option_Descriptor d{};
        std::vector<char> value;
        std::vector<char> def;
        bool stored = true;
    };
    void add(const char* name, const char* title, SANE_Value_Type type, SANE_Int size,
             SANE_Constraint_Type constraint, const void* constraint_data, const void* def,
             bool stored = true);
    SANE_Status control(SANE_Int n, SANE_Action action, void* value, SANE_Int* info);
    static std::string describe(const option& o);

    std::vector<option> options_;  // index = option number (0 is the count)
    std::map<SANE_Int, std::string> texts_;
};

}  // namespace qarn::twainui::test
