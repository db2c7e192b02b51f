// Small helpers the t74 family's files share.
#pragma once

#include <cstdint>
#include <cstring>

#include "QarnScannerQd.h"

namespace qarn::t74_detail {

// The largest piece of one bulk transfer of image, file or firmware data.
constexpr uint32_t read_piece = 0x80000;

inline void put_u32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t float_bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float bits_float(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline const char* name_of(uint32_t status) { return lumo_scanner_err_name(int(status)); }
inline const char* description_of(uint32_t status) {
    return lumo_scanner_err_description(int(status));
}

}  // namespace qarn::t74_detail
