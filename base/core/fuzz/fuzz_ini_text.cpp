// libFuzzer target: the ini text reader under each format's rules, and the lookups on what it
// read. Built and run by scripts/fuzz-base-core.sh.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qarnbase_core/ini_text.h"

namespace ini = qarn::base::ini;

namespace {

constexpr char kControlBlanks[] =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
    "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20";

const ini::dialect kFormats[] = {
    {2047, "", {";", ""}, ini::section_rule::whole_line, ini::pair_rule::raw, "="},
    {511,
     std::string_view(kControlBlanks, sizeof kControlBlanks - 1),
     {";", "#"},
     ini::section_rule::to_last_bracket,
     ini::pair_rule::trimmed,
     "=:"},
    {254,
     " \t\r\n",
     {"//", "#"},
     ini::section_rule::to_first_bracket,
     ini::pair_rule::trimmed,
     "="},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const ini::dialect& format : kFormats) {
        const ini::document file = ini::parse(text, format);
        for (const ini::section& s : file) {
            if (!s.name) continue;
            const ini::section* found =
                ini::find_section(file, *s.name, ini::match::ignore_ascii_case);
            if (!found) __builtin_trap();  // a section read is a section found
            for (const ini::pair& p : s.pairs) ini::find_value(*found, p.key, ini::match::exact);
        }
    }
    return 0;
}
