// One-value capability containers as the bridge writes and reads them: the 16-bit item type
// followed directly by the item in its own width. Reading trusts nothing of the container.
#ifndef QARN_TWAINBRIDGE_CAP_VALUE_H
#define QARN_TWAINBRIDGE_CAP_VALUE_H

#include <qarn_twain/twain.h>

#include <cstddef>
#include <vector>

#include "QarnTwainUser.h"

namespace qarn::twainbridge {

// One row of the type table: the bridge's type code, the TWAIN item type, the item's width on
// the wire and the longest text a read accepts (0 for numbers).
struct ItemRow {
    LumoUInt type;
    TW_UINT16 itemType;
    std::size_t itemBytes;
    std::size_t longestRead;
};

const ItemRow* row_of_type(LumoUInt type);
const ItemRow* row_of_item_type(TW_UINT16 itemType);
inline bool is_text_type(LumoUInt type) {
    return type >= LUMO_TWAIN_STR32 && type <= LUMO_TWAIN_STR255;
}
inline bool is_integer_type(LumoUInt type) {
    return type >= LUMO_TWAIN_INT8 && type <= LUMO_TWAIN_UINT32;
}

// TWAIN's fixed point and the bridge's floats.
float fix32_to_float(TW_FIX32 fix);
TW_FIX32 float_to_fix32(float value);

// Reads a one-value container of `size` bytes: 0 and the value; 1 when the container is too
// short for its item or holds an item type without a row; 3 when a text is longer than its row
// allows or has no terminator within its field. Nothing is written on failure.
LumoUInt decode_one_value(const unsigned char* bytes, std::size_t size, LumoTwainCapValue* out);

// The bytes of a one-value container for the value: 0 and the bytes; 3 when a text does not fit
// its field with its terminator. With `reset` a text item is all zeros. A type code outside the
// table gives a container of no bytes.
LumoUInt encode_one_value(const LumoTwainCapValue& value, bool reset,
                          std::vector<unsigned char>& out);

}  // namespace qarn::twainbridge

#endif
