// Standard options the driver's schemas lack, offered to plain SANE callers: a duplex switch
// derived from "page", and the page width and height derived from "paper".
#pragma once

#include <sane/sane.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::sane {

class emulated_options {
public:
    explicit emulated_options(int option_count);
    ~emulated_options();
    emulated_options(const emulated_options&) = delete;
    emulated_options& operator=(const emulated_options&) = delete;

    void add_derived(int sane_number, const SANE_Option_Descriptor* descriptor);
    SANE_Option_Descriptor* find_descriptor(int sane_number) const;
    // SANE number of an emulated option name, -1 when none.
    int number_of(const char* name) const;
    // Whether the number is an emulated option, and the name of its driver option.
    bool has(int sane_number, std::string* base_name = nullptr) const;
    int get_value(uint64_t driver_handle, int sane_number, void* value);
    int set_value(uint64_t driver_handle, int sane_number, void* value);
    // A new buffer (C heap) with the default value, or null.
    void* default_value(int sane_number) const;
    void clear();
    void set_first_number(int option_count) {
        first_number_ = option_count;
        for (size_t k = 0; k < entries_.size(); ++k)
            entries_[k].sane_number = option_count + int(k);
    }
    size_t size() const { return entries_.size(); }

    // The paper that a width and height in millimetres match (a text of the default
    // language), and the size of a paper text; for tests.
    // Only the papers `offered` (texts of the default language) are matched, when there are.
    static std::string match_paper(uint32_t width, uint32_t height,
                                   const std::vector<std::string>& offered = {});
    static void paper_size(const std::string& text, uint32_t& width, uint32_t& height);
    // The size in millimetres of a paper of the table; false for any other text.
    static bool paper_known(const std::string& text, uint32_t& width, uint32_t& height);

private:
    enum kind { duplex, page_width, page_height };
    struct entry {
        SANE_Option_Descriptor* descriptor;
        int sane_number;
        std::string base_name;
        int base_number;
        int base_size;
        std::string default_text;
        kind what;
        std::vector<std::string> offered;  // the base option's values, in the default language
    };
    const entry* find(int sane_number) const;
    void add(kind what, int base_number, const SANE_Option_Descriptor* base);
    entry* find(kind what);
    std::string read_base_text(uint64_t handle, int base_number) const;

    std::vector<entry> entries_;
    int first_number_;
    uint32_t width_ = 0, height_ = 0;
};

}  // namespace qarn::sane
