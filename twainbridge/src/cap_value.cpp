#include "cap_value.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qarn::twainbridge {
namespace {

constexpr std::size_t kItemOffset = 2;  // after the 16-bit item type

const ItemRow kRows[] = {
    {LUMO_TWAIN_INT8, TWTY_INT8, 1, 0},
    {LUMO_TWAIN_UINT8, TWTY_UINT8, 1, 0},
    {LUMO_TWAIN_INT16, TWTY_INT16, 2, 0},
    {LUMO_TWAIN_UINT16, TWTY_UINT16, 2, 0},
    {LUMO_TWAIN_INT32, TWTY_INT32, 4, 0},
    {LUMO_TWAIN_UINT32, TWTY_UINT32, 4, 0},
    {LUMO_TWAIN_BOOL, TWTY_BOOL, 2, 0},
    {LUMO_TWAIN_FIX32, TWTY_FIX32, 4, 0},
    {LUMO_TWAIN_STR32, TWTY_STR32, sizeof(TW_STR32), 31},
    {LUMO_TWAIN_STR64, TWTY_STR64, sizeof(TW_STR64), 63},
    {LUMO_TWAIN_STR128, TWTY_STR128, sizeof(TW_STR128), 127},
    {LUMO_TWAIN_STR255, TWTY_STR255, sizeof(TW_STR255), 254},
};

template <typename T>
T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(std::vector<unsigned char>& out, const T& v) {
    out.resize(kItemOffset + sizeof v);
    std::memcpy(out.data() + kItemOffset, &v, sizeof v);
}

}  // namespace

const ItemRow* row_of_type(LumoUInt type) {
    for (const ItemRow& row : kRows)
        if (row.type == type) return &row;
    return nullptr;
}

const ItemRow* row_of_item_type(TW_UINT16 itemType) {
    for (const ItemRow& row : kRows)
        if (row.itemType == itemType) return &row;
    return nullptr;
}

float fix32_to_float(TW_FIX32 fix) {
    const std::int32_t n = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(fix.Whole)) << 16) | fix.Frac);
    return static_cast<float>(static_cast<double>(n) / 65536.0);
}

TW_FIX32 float_to_fix32(float value) {
    // Half away from zero, as the data source rounds; out of range saturates, NaN is 0.
    double scaled = static_cast<double>(value) * 65536.0;
    std::int32_t n = 0;
    if (std::isnan(scaled))
        n = 0;
    else if (scaled >= 2147483647.0)
        n = INT32_MAX;
    else if (scaled <= -2147483648.0)
        n = INT32_MIN;
    else
        n = static_cast<std::int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(n >> 16);
    fix.Frac = static_cast<TW_UINT16>(static_cast<std::uint32_t>(n) & 0xFFFFu);
    return fix;
}

LumoUInt decode_one_value(const unsigned char* bytes, std::size_t size, LumoTwainCapValue* out) {
    if (!bytes || size < kItemOffset) return LUMO_ERR_FAIL;
    const ItemRow* row = row_of_item_type(load<TW_UINT16>(bytes));
    if (!row) return LUMO_ERR_FAIL;
    const unsigned char* item = bytes + kItemOffset;
    const std::size_t available = size - kItemOffset;
    LumoTwainCapValue v;
    std::memset(&v, 0, sizeof v);
    v.type = row->type;
    if (is_text_type(row->type)) {
        const std::size_t field = available < row->itemBytes ? available : row->itemBytes;
        const void* end = std::memchr(item, '\0', field);
        // A text cut off by the end of the container cannot be read; one that fills its whole
        // field without a terminator is too long.
        if (!end) return field < row->itemBytes ? LUMO_ERR_FAIL : LUMO_ERR_INVALID_ARG;
        const std::size_t length = static_cast<const unsigned char*>(end) - item;
        if (length > row->longestRead) return LUMO_ERR_INVALID_ARG;
        std::memcpy(v.value.stringValue, item, length);
        v.value.stringValue[length] = '\0';
    } else {
        if (available < row->itemBytes) return LUMO_ERR_FAIL;
        switch (row->type) {
            case LUMO_TWAIN_INT8:
                v.value.int8Value = load<std::int8_t>(item);
                break;
            case LUMO_TWAIN_UINT8:
                v.value.uint8Value = load<std::uint8_t>(item);
                break;
            case LUMO_TWAIN_INT16:
                v.value.int16Value = load<std::int16_t>(item);
                break;
            case LUMO_TWAIN_UINT16:
                v.value.uint16Value = load<std::uint16_t>(item);
                break;
            case LUMO_TWAIN_INT32:
                v.value.int32Value = load<std::int32_t>(item);
                break;
            case LUMO_TWAIN_UINT32:
                v.value.uint32Value = load<std::uint32_t>(item);
                break;
            case LUMO_TWAIN_BOOL:
                v.value.boolValue = load<TW_BOOL>(item) != 0;
                break;
            case LUMO_TWAIN_FIX32:
                v.value.floatValue = fix32_to_float(load<TW_FIX32>(item));
                break;
            default:
                return LUMO_ERR_FAIL;
        }
    }
    *out = v;
    return LUMO_OK;
}

LumoUInt encode_one_value(const LumoTwainCapValue& value, bool reset,
                          std::vector<unsigned char>& out) {
    out.clear();
    const ItemRow* row = row_of_type(value.type);
    if (!row) return LUMO_OK;
    if (is_text_type(row->type)) {
        const void* end =
            std::memchr(value.value.stringValue, '\0', sizeof value.value.stringValue);
        if (!end) return LUMO_ERR_INVALID_ARG;
        const std::size_t length = static_cast<const char*>(end) - value.value.stringValue;
        if (length + 1 > row->itemBytes) return LUMO_ERR_INVALID_ARG;
        out.assign(kItemOffset + row->itemBytes, 0);
        if (!reset) std::memcpy(out.data() + kItemOffset, value.value.stringValue, length);
    } else {
        switch (row->type) {
            case LUMO_TWAIN_INT8:
                store(out, value.value.int8Value);
                break;
            case LUMO_TWAIN_UINT8:
                store(out, value.value.uint8Value);
                break;
            case LUMO_TWAIN_INT16:
                store(out, value.value.int16Value);
                break;
            case LUMO_TWAIN_UINT16:
                store(out, value.value.uint16Value);
                break;
            case LUMO_TWAIN_INT32:
                store(out, value.value.int32Value);
                break;
            case LUMO_TWAIN_UINT32:
                store(out, value.value.uint32Value);
                break;
            case LUMO_TWAIN_BOOL:
                store(out, TW_BOOL(value.value.boolValue ? 1 : 0));
                break;
            case LUMO_TWAIN_FIX32:
                store(out, float_to_fix32(value.value.floatValue));
                break;
            default:
                break;
        }
    }
    const TW_UINT16 itemType = row->itemType;
    std::memcpy(out.data(), &itemType, sizeof itemType);
    return LUMO_OK;
}

}  // namespace qarn::twainbridge
