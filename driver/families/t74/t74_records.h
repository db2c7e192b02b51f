// The t74 board's interrupt records: 64 bytes {From, Code, Img_Index, detail}, and the status
// each one sets. Reading them needs nothing but the driver's status codes, so that the reader
// can be fuzzed on its own.
#pragma once

#include <cstdint>

namespace qarn {

// One interrupt record (64 bytes on the wire, little-endian).
struct t74_int_record {
    uint32_t from = 0;
    uint32_t code = 0;
    uint32_t img_index = 0;
    uint32_t detail = 0;
};
constexpr int t74_record_bytes = 64;
t74_int_record t74_parse_record(const uint8_t* data, int length);

// The status a record sets and whether it joins the device error list.
struct t74_record_state {
    uint32_t state;
    bool device_error;
};
t74_record_state t74_state_of(const t74_int_record& record);

}  // namespace qarn
