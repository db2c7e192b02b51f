// What the capability handlers share to read an option: typed value collectors that receive the
// option's values from ISaneInvoker::get_value, the arrangement of what they collected, the text
// conversions between the scanner's UTF-8 and TWAIN's ANSI strings, the FIX32 rule and the
// power-save lookup.
#ifndef QARN_TWAINDS_CAPS_COLLECT_H
#define QARN_TWAINDS_CAPS_COLLECT_H

#include <QarnSaneInvoker.h>
#include <qarn_twain/kit.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::twain {

// Reported-value flags of get_value.
enum value_flag : std::int32_t {
    value_default = 0x01,
    value_current = 0x02,
    value_min = 0x04,
    value_max = 0x08,
    value_step = 0x10,
};
// Kinds of get_value reports.
enum value_kind : std::int32_t { kind_single = 0, kind_list = 1, kind_range = 2 };

// The value an option reports, as get_value hands it over: Bool one byte, Int32 32 bits, a real
// value a 32-bit float, a text a std::string of UTF-8.
template <class T>
struct option_value_type;
template <>
struct option_value_type<bool> {
    static constexpr std::int32_t info = sane::option_type_bool;
};
template <>
struct option_value_type<std::int32_t> {
    static constexpr std::int32_t info = sane::option_type_int;
};
template <>
struct option_value_type<float> {
    static constexpr std::int32_t info = sane::option_type_fixed;
};
template <>
struct option_value_type<std::string> {
    static constexpr std::int32_t info = sane::option_type_string;
};

// One option's values as collected: every slot starts at zero, FALSE or empty, and `reported`
// keeps which of them the scanner actually gave (value_flag bits).
template <class T>
struct collected_values {
    T current{}, def{}, min{}, max{}, step{};
    std::int32_t kind = kind_single;
    std::int32_t reported = 0;
    std::vector<T> list;  // list items (kind 1) in the scanner's order; never the step
};

// The collector callback of each value type: stores the kind, copies the value into each
// flagged slot and appends it to the list unless it is the step. Always goes on.
template <class T>
bool collect_value(void* value, std::int32_t flags, std::int32_t kind, void* record);

// Whether an option's reported type fits a collector of T (texts take any type but Bool, Int32
// and real): a collector never reads a value of another type.
template <class T>
bool collector_fits(std::int32_t info_type) {
    if constexpr (std::is_same_v<T, std::string>)
        return info_type != sane::option_type_bool && info_type != sane::option_type_int &&
               info_type != sane::option_type_fixed;
    else
        return info_type == option_value_type<T>::info;
}

// Reads option `id` into `out` when the option's reported type fits T. False (and nothing read)
// on a type mismatch; an option the scanner does not describe or report leaves the presets.
template <class T>
bool collect_option(sane::ISaneInvoker& invoker, std::int32_t id, collected_values<T>& out) {
    std::int32_t type = sane::option_type_none;
    if (invoker.get_option_info(id, &type, nullptr, nullptr) && !collector_fits<T>(type))
        return false;
    invoker.get_value(id, &collect_value<T>, &out);
    return true;
}

// The arranged vector: kind 1 [current, default, items...]; otherwise [current, default, min,
// max, step].
template <class T>
std::vector<T> finish_collected(const collected_values<T>& values);

// UTF-8 to a zero-filled TW_STR255 in the ANSI code page, cut between characters.
Str255 str255_from_utf8(const std::string& utf8);
// ANSI text to UTF-8.
std::string ansi_to_utf8(std::string_view ansi);

// The TWAIN rule, saturating at the ends of the FIX32 range (NaN gives 0).
Fix32 fix32_from_float(float value);
float float_from_fix32(Fix32 value);

// The power-save code of a `time-to-sleep` text as the scanner shows it (in the user's
// language): 0-7, 0 for a text in no row.
std::int32_t lookup_static_name_id(const std::string& text);

}  // namespace qarn::twain

#endif
