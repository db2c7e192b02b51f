// Test helpers for the image tests: an owning handle, and reading and writing logical pixels
// straight in an image's memory, written apart from the library so the tests check its
// addressing instead of repeating it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "qarnbase/image.h"
#include "qarnbase/image_ops.h"

namespace qarn::base::test {

struct ImageDeleter {
    void operator()(LumoImageRecord* img) const { LumoBase_DestroyImage(img); }
};
using ImagePtr = std::unique_ptr<LumoImageRecord, ImageDeleter>;

inline ImagePtr make(LumoUInt w, LumoUInt h, LumoUInt type,
                     LumoUInt origin = LUMO_ORIGIN_TOP_LEFT) {
    LumoImage img = nullptr;
    EXPECT_EQ(LumoBase_CreateImage(w, h, type, origin, &img), LUMO_OK);
    return ImagePtr(img);
}

inline LumoImageInfo info_of(LumoImage img) {
    LumoImageInfo info{};
    EXPECT_EQ(LumoBase_GetImageInfo(img, &info), LUMO_OK);
    return info;
}

inline LumoImageRoi roi_of(LumoImage img) {
    LumoImageRoi roi{};
    EXPECT_EQ(LumoBase_GetImageROI(img, &roi), LUMO_OK);
    return roi;
}

inline void set_roi(LumoImage img, LumoUInt l, LumoUInt t, LumoUInt r, LumoUInt b) {
    LumoImageRoi roi{l, t, r, b};
    ASSERT_EQ(LumoBase_SetImageROI(img, &roi), LUMO_OK);
}

inline unsigned char* data_of(LumoImage img) {
    unsigned char* d = nullptr;
    EXPECT_EQ(LumoBase_GetImageData(img, &d), LUMO_OK);
    return d;
}

inline size_t bytes_of(LumoUInt type) {
    static const size_t k[] = {0, 0, 1, 3, 3, 4, 4};
    return k[type];
}

// Raw bytes of one pixel at logical (x, y): 1 byte (0 or 1) for binary, else the pixel's bytes.
struct Px {
    unsigned char v[4] = {0, 0, 0, 0};
    bool operator==(const Px& o) const { return std::memcmp(v, o.v, 4) == 0; }
};

inline unsigned char* logical_row(LumoImage img, LumoUInt y) {
    LumoImageInfo info = info_of(img);
    size_t mem = info.origin == LUMO_ORIGIN_BOTTOM_LEFT ? info.height - 1 - y : y;
    return data_of(img) + mem * info.widthStep;
}

inline Px get(LumoImage img, LumoUInt x, LumoUInt y) {
    LumoImageInfo info = info_of(img);
    const unsigned char* row = logical_row(img, y);
    Px p;
    if (info.type == LUMO_IMAGE_BINARY) {
        p.v[0] = (row[x / 8] >> (7 - x % 8)) & 1;
    } else {
        std::memcpy(p.v, row + x * bytes_of(info.type), bytes_of(info.type));
    }
    return p;
}

inline void put(LumoImage img, LumoUInt x, LumoUInt y, const Px& p) {
    LumoImageInfo info = info_of(img);
    unsigned char* row = logical_row(img, y);
    if (info.type == LUMO_IMAGE_BINARY) {
        unsigned char mask = static_cast<unsigned char>(0x80 >> (x % 8));
        row[x / 8] = p.v[0] ? (row[x / 8] | mask) : (row[x / 8] & ~mask);
    } else {
        std::memcpy(row + x * bytes_of(info.type), p.v, bytes_of(info.type));
    }
}

// Deterministic pseudo-random bytes.
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed) {}
    unsigned char next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<unsigned char>(s >> 24);
    }
};

// Fills every byte of the image's memory (padding included).
inline void fill_random(LumoImage img, uint32_t seed) {
    LumoImageInfo info = info_of(img);
    Lcg g(seed);
    unsigned char* d = data_of(img);
    for (size_t i = 0; i < size_t(info.widthStep) * info.height; ++i) d[i] = g.next();
}

inline std::vector<unsigned char> memory_of(LumoImage img) {
    LumoImageInfo info = info_of(img);
    unsigned char* d = data_of(img);
    return std::vector<unsigned char>(d, d + size_t(info.widthStep) * info.height);
}

}  // namespace qarn::base::test
