// Base64 exports over the one codec, with the standard alphabet. The decoder never rejects its
// input: every byte outside the alphabet, "=" and line breaks included, has the value 64, and
// only "=" in the last group shortens the output.
#include "qarnbase/buffer.h"
#include "qarnbase_core/base64.h"

namespace base64 = qarn::base::base64;

LUMOBASE_API LumoUInt LumoBase_Base64Encode(const void* data, LumoUInt64 length, char* text,
                                            LumoUInt64* textLength) {
    if (data == nullptr || length == 0) return LUMO_ERR_INVALID_ARG;
    LumoUInt64 groups = length / 3 + (length % 3 != 0);
    if (groups > UINT64_MAX / 4) return LUMO_ERR_INVALID_ARG;
    if (textLength != nullptr) *textLength = groups * 4;
    if (text == nullptr) return LUMO_OK;
    base64::encode(static_cast<const uint8_t*>(data), length, base64::standard_alphabet(), text);
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_Base64Decode(const char* text, LumoUInt64 length, void* data,
                                            LumoUInt64* dataLength) {
    if (text == nullptr || length == 0) return LUMO_ERR_INVALID_ARG;
    LumoUInt64 written = base64::decode(text, length, base64::standard_alphabet(),
                                        base64::group_rules, static_cast<uint8_t*>(data));
    if (dataLength != nullptr) *dataLength = written;
    return LUMO_OK;
}
