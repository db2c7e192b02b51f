// Base64 (RFC 4648 alphabet, "=" padding). The decoder never rejects its input: every byte
// outside the alphabet, "=" and line breaks included, has the value 64, and only "=" in the
// last group shortens the output.
#include <cstdint>

#include "qarnbase/buffer.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNoValue = 64;

struct DecodeTable {
    uint8_t value[256];
    constexpr DecodeTable() : value{} {
        for (int i = 0; i < 256; ++i) value[i] = kNoValue;
        for (int i = 0; i < 64; ++i) value[uint8_t(kAlphabet[i])] = uint8_t(i);
    }
};
constexpr DecodeTable kDecode;

// The three bytes of one group of four values, each kept to its low 8 bits.
void group_bytes(const uint8_t v[4], uint8_t out[3]) {
    out[0] = uint8_t((v[0] << 2) | (v[1] >> 4));
    out[1] = uint8_t((v[1] << 4) | (v[2] >> 2));
    out[2] = uint8_t((v[2] << 6) | v[3]);
}

// How many bytes the last group (1 to 4 characters) gives.
unsigned last_group_count(const char* g, unsigned len) {
    bool pad[4] = {};
    for (unsigned i = 0; i < len; ++i) pad[i] = g[i] == '=';
    switch (len) {
        case 2:
            return pad[0] || pad[1] ? 0 : 1;
        case 3:
            if (pad[0] || pad[1]) return 0;
            return pad[2] ? 1 : 2;
        case 4:
            if (pad[0] || pad[1]) return 0;
            if (!pad[2] && !pad[3]) return 3;
            if (!pad[2]) return 2;
            return pad[3] ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace

LUMOBASE_API LumoUInt LumoBase_Base64Encode(const void* data, LumoUInt64 length, char* text,
                                            LumoUInt64* textLength) {
    if (data == nullptr || length == 0) return LUMO_ERR_INVALID_ARG;
    LumoUInt64 groups = length / 3 + (length % 3 != 0);
    if (groups > UINT64_MAX / 4) return LUMO_ERR_INVALID_ARG;
    if (textLength != nullptr) *textLength = groups * 4;
    if (text == nullptr) return LUMO_OK;

    const uint8_t* in = static_cast<const uint8_t*>(data);
    LumoUInt64 i = 0;
    for (; i + 3 <= length; i += 3, text += 4) {
        uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        text[0] = kAlphabet[v >> 18];
        text[1] = kAlphabet[(v >> 12) & 63];
        text[2] = kAlphabet[(v >> 6) & 63];
        text[3] = kAlphabet[v & 63];
    }
    LumoUInt64 rest = length - i;
    if (rest > 0) {
        uint32_t v = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        text[0] = kAlphabet[v >> 18];
        text[1] = kAlphabet[(v >> 12) & 63];
        text[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        text[3] = '=';
    }
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_Base64Decode(const char* text, LumoUInt64 length, void* data,
                                            LumoUInt64* dataLength) {
    if (text == nullptr || length == 0) return LUMO_ERR_INVALID_ARG;
    LumoUInt64 lastStart = 4 * ((length - 1) / 4);
    unsigned lastLen = unsigned(length - lastStart);
    unsigned lastCount = last_group_count(text + lastStart, lastLen);
    if (dataLength != nullptr) *dataLength = lastStart / 4 * 3 + lastCount;
    if (data == nullptr) return LUMO_OK;

    uint8_t* out = static_cast<uint8_t*>(data);
    uint8_t v[4];
    uint8_t bytes[3];
    for (LumoUInt64 i = 0; i < lastStart; i += 4, out += 3) {
        for (int k = 0; k < 4; ++k) v[k] = kDecode.value[uint8_t(text[i + k])];
        group_bytes(v, out);
    }
    for (unsigned k = 0; k < 4; ++k)
        v[k] = k < lastLen ? kDecode.value[uint8_t(text[lastStart + k])] : kNoValue;
    group_bytes(v, bytes);
    for (unsigned k = 0; k < lastCount; ++k) out[k] = bytes[k];
    return LUMO_OK;
}
