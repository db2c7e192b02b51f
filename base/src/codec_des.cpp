// The DES block cipher in electronic code book mode, with the bits of every byte numbered from
// the least significant one: bit 1 of the standard cipher is bit 0 of the first byte, bit 8 is
// its bit 7, bit 9 is bit 0 of the second byte, for the key and the data alike. Apart from that
// numbering it is the standard cipher (FIPS 46-3). The work runs on arrays of one byte per bit.
#include <cstdint>

#include "qarnbase/buffer.h"

namespace {

// The standard tables, in the standard's 1-based bit positions.
// clang-format off
constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,
    60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6,
    64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17,  9, 1,
    59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5,
    63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32,
    39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30,
    37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28,
    35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26,
    33, 1, 41,  9, 49, 17, 57, 25};

constexpr uint8_t kExpansion[48] = {
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1};

constexpr uint8_t kPermutation[32] = {
    16,  7, 20, 21, 29, 12, 28, 17,
     1, 15, 23, 26,  5, 18, 31, 10,
     2,  8, 24, 14, 32, 27,  3,  9,
    19, 13, 30,  6, 22, 11,  4, 25};

constexpr uint8_t kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4};

constexpr uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32};

constexpr uint8_t kLeftShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Row r (the outer bits of the six) holds entries 16 r to 16 r + 15.
constexpr uint8_t kSBoxes[8][64] = {
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11}};
// clang-format on

using Subkeys = uint8_t[16][48];

// One byte per bit, least significant bit of each byte first.
void unpack_bits(const uint8_t* bytes, uint8_t bits[64]) {
    for (int i = 0; i < 64; ++i) bits[i] = (bytes[i / 8] >> (i % 8)) & 1;
}

void pack_bits(const uint8_t bits[64], uint8_t* bytes) {
    for (int i = 0; i < 8; ++i) {
        uint8_t b = 0;
        for (int k = 0; k < 8; ++k) b |= uint8_t(bits[8 * i + k] << k);
        bytes[i] = b;
    }
}

template <size_t N>
void permute(const uint8_t* in, const uint8_t (&table)[N], uint8_t* out) {
    for (size_t i = 0; i < N; ++i) out[i] = in[table[i] - 1];
}

// Rotates both 28-bit halves of the key register left by n.
void rotate_halves(uint8_t cd[56], unsigned n) {
    for (int half = 0; half < 2; ++half) {
        uint8_t* h = cd + 28 * half;
        uint8_t tmp[28];
        for (int i = 0; i < 28; ++i) tmp[i] = h[(i + n) % 28];
        for (int i = 0; i < 28; ++i) h[i] = tmp[i];
    }
}

void make_subkeys(const uint8_t* key, Subkeys subkeys) {
    uint8_t keyBits[64];
    uint8_t cd[56];
    unpack_bits(key, keyBits);
    permute(keyBits, kPermutedChoice1, cd);
    for (int round = 0; round < 16; ++round) {
        rotate_halves(cd, kLeftShifts[round]);
        permute(cd, kPermutedChoice2, subkeys[round]);
    }
}

// The round function f(R, K): expansion, key mixing, S-boxes, permutation P.
void feistel(const uint8_t right[32], const uint8_t subkey[48], uint8_t out[32]) {
    uint8_t x[48];
    permute(right, kExpansion, x);
    for (int i = 0; i < 48; ++i) x[i] ^= subkey[i];
    uint8_t s[32];
    for (int box = 0; box < 8; ++box) {
        const uint8_t* b = x + 6 * box;
        unsigned row = unsigned(b[0] << 1 | b[5]);
        unsigned col = unsigned(b[1] << 3 | b[2] << 2 | b[3] << 1 | b[4]);
        uint8_t v = kSBoxes[box][16 * row + col];
        for (int k = 0; k < 4; ++k) s[4 * box + k] = (v >> (3 - k)) & 1;
    }
    permute(s, kPermutation, out);
}

void crypt_block(uint8_t* block, const Subkeys subkeys, bool decrypt) {
    uint8_t bits[64];
    uint8_t lr[64];
    unpack_bits(block, bits);
    permute(bits, kInitialPermutation, lr);
    uint8_t* left = lr;
    uint8_t* right = lr + 32;
    for (int round = 0; round < 16; ++round) {
        uint8_t f[32];
        feistel(right, subkeys[decrypt ? 15 - round : round], f);
        for (int i = 0; i < 32; ++i) {
            uint8_t next = left[i] ^ f[i];
            left[i] = right[i];
            right[i] = next;
        }
    }
    // The output block is R16 followed by L16: the halves are not swapped back after the
    // sixteenth round.
    uint8_t preoutput[64];
    for (int i = 0; i < 32; ++i) {
        preoutput[i] = right[i];
        preoutput[32 + i] = left[i];
    }
    permute(preoutput, kFinalPermutation, bits);
    pack_bits(bits, block);
}

LumoUInt des_run(void* data, LumoUInt length, const unsigned char* key, bool decrypt) {
    if (data == nullptr || key == nullptr || length == 0 || length % 8 != 0)
        return LUMO_ERR_INVALID_ARG;
    Subkeys subkeys;
    make_subkeys(key, subkeys);
    uint8_t* p = static_cast<uint8_t*>(data);
    for (LumoUInt i = 0; i < length; i += 8) crypt_block(p + i, subkeys, decrypt);
    return LUMO_OK;
}

}  // namespace

LUMOBASE_API LumoUInt LumoBase_DesEncrypt(void* data, LumoUInt length, const unsigned char* key) {
    return des_run(data, length, key, false);
}

LUMOBASE_API LumoUInt LumoBase_DesDecrypt(void* data, LumoUInt length, const unsigned char* key) {
    return des_run(data, length, key, true);
}
