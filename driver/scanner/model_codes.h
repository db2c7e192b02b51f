// Model codes: the product ids of the scanners, which choose the image pipeline, the
// correction folder and a few model rules.
#pragma once

#include <cstdint>

enum : uint32_t {
    PID_T72_A = 0x7200,
    PID_T72_B = 0x7210,
    PID_T74_A = 0x7400,
    PID_T74_B = 0x7410,
    PID_T74_C = 0x7420,
    PID_T81_A = 0x8100,
    PID_T81_B = 0x8110,
    PID_T86_A = 0x8610,
    PID_T86_B = 0x8620,
    PID_T86_C = 0x8630,
    PID_T86_D = 0x8640,
    PID_EXTRA = 0x9000,
};

inline bool is_t74_model(uint32_t model) { return model == PID_T74_A || model == PID_T74_B; }
inline bool is_t86_model(uint32_t model) {
    return model == PID_T86_A || model == PID_T86_B || model == PID_T86_C || model == PID_T86_D;
}
