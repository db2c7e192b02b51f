#include "collect.h"

#include <cmath>
#include <cstring>

#include "loader.h"
#include "tables.h"

namespace qarn::twain {

namespace {

template <class T>
T read_value(const void* value) {
    if constexpr (std::is_same_v<T, bool>) {
        return *static_cast<const unsigned char*>(value) != 0;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return *static_cast<const std::string*>(value);
    } else {
        T v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
}

}  // namespace

template <class T>
bool collect_value(void* value, std::int32_t flags, std::int32_t kind, void* record) {
    auto& r = *static_cast<collected_values<T>*>(record);
    if (!value) return true;
    const T v = read_value<T>(value);
    r.kind = kind;
    r.reported |= flags & 0x1F;
    if (flags & value_current) r.current = v;
    if (flags & value_default) r.def = v;
    if (flags & value_min) r.min = v;
    if (flags & value_max) r.max = v;
    if (flags & value_step)
        r.step = v;
    else if (kind == kind_list)
        r.list.push_back(v);
    return true;
}

template <class T>
std::vector<T> finish_collected(const collected_values<T>& values) {
    std::vector<T> out{values.current, values.def};
    if (values.kind == kind_list)
        out.insert(out.end(), values.list.begin(), values.list.end());
    else
        out.insert(out.end(), {values.min, values.max, values.step});
    return out;
}

#define QARN_COLLECTOR(T)                                                     \
    template bool collect_value<T>(void*, std::int32_t, std::int32_t, void*); \
    template std::vector<T> finish_collected<T>(const collected_values<T>&)
QARN_COLLECTOR(bool);
QARN_COLLECTOR(std::int32_t);
QARN_COLLECTOR(float);
QARN_COLLECTOR(std::string);
#undef QARN_COLLECTOR

Str255 str255_from_utf8(const std::string& utf8) { return Str255::fromUtf8(utf8); }

std::string ansi_to_utf8(std::string_view ansi) {
    return ansiToUtf8(ansi.substr(0, ansi.find('\0')));
}

Fix32 fix32_from_float(float value) {
    if (std::isnan(value)) return Fix32();
    float x = value * 65536.0f;
    x = value >= 0 ? x + 0.5f : x - 0.5f;
    // Beyond the range the nearest end.
    if (x >= 2147483647.0f) return Fix32::fromRaw(0x7FFFFFFF);
    if (x <= -2147483648.0f) return Fix32::fromRaw(static_cast<TW_INT32>(0x80000000u));
    return Fix32::fromRaw(static_cast<TW_INT32>(x));
}

float float_from_fix32(Fix32 value) {
    return static_cast<float>(value.frac()) * 1.52587890625e-05f +
           static_cast<float>(value.whole());
}

std::int32_t lookup_static_name_id(const std::string& text) {
    for (const power_save_time_row& row : power_save_time_table())
        if (text == row.text) return row.code;
    return 0;
}

}  // namespace qarn::twain
