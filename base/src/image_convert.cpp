// The region copy with type conversion. One row converter per (source type, destination type)
// pair, made from one template over the pixel layouts; the region copy walks the rows of both
// ROIs from the top of the picture, each image by its own origin.
#include <cstring>

#include "image_internal.h"

namespace qarn::base {
namespace {

// Byte positions of the channels of one pixel; alpha < 0 for types without alpha.
template <LumoUInt T>
struct Layout;
template <>
struct Layout<LUMO_IMAGE_GRAY> {
    static constexpr size_t size = 1;
};
template <>
struct Layout<LUMO_IMAGE_BGR> {
    static constexpr size_t size = 3;
    static constexpr int b = 0, g = 1, r = 2, a = -1;
};
template <>
struct Layout<LUMO_IMAGE_RGB> {
    static constexpr size_t size = 3;
    static constexpr int r = 0, g = 1, b = 2, a = -1;
};
template <>
struct Layout<LUMO_IMAGE_BGRA> {
    static constexpr size_t size = 4;
    static constexpr int b = 0, g = 1, r = 2, a = 3;
};
template <>
struct Layout<LUMO_IMAGE_RGBA> {
    static constexpr size_t size = 4;
    static constexpr int r = 0, g = 1, b = 2, a = 3;
};

template <LumoUInt T>
inline unsigned weighed_sum(const unsigned char* p) {
    using L = Layout<T>;
    return image_weighed_sum(p[L::b], p[L::g], p[L::r]);
}

inline bool get_bit(const unsigned char* row, size_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
inline void put_bit(unsigned char* row, size_t x, bool white) {
    unsigned char mask = static_cast<unsigned char>(0x80u >> (x & 7));
    if (white)
        row[x >> 3] |= mask;
    else
        row[x >> 3] &= static_cast<unsigned char>(~mask);
}

// Writes one gray value into a colour pixel of type D (alpha 255 where D has one).
template <LumoUInt D>
inline void put_gray(unsigned char* d, unsigned char v) {
    using L = Layout<D>;
    d[L::b] = d[L::g] = d[L::r] = v;
    if constexpr (L::a >= 0) d[L::a] = 255;
}

// Binary rows: bits copied one by one so that neighbouring bits keep their values; when both
// runs share their bit phase, the whole bytes in between move as one block.
void copy_bits(const unsigned char* s, size_t sx, unsigned char* d, size_t dx, size_t n) {
    size_t i = 0;
    if ((sx & 7) == (dx & 7)) {
        for (; i < n && ((sx + i) & 7) != 0; ++i) put_bit(d, dx + i, get_bit(s, sx + i));
        size_t bytes = (n - i) / 8;
        if (bytes) {
            std::memmove(d + ((dx + i) >> 3), s + ((sx + i) >> 3), bytes);
            i += bytes * 8;
        }
    }
    for (; i < n; ++i) put_bit(d, dx + i, get_bit(s, sx + i));
}

// Converts n pixels of a row of type S starting at pixel sx into a row of type D starting at
// pixel dx.
template <LumoUInt S, LumoUInt D>
void convert_row(const unsigned char* s, size_t sx, unsigned char* d, size_t dx, size_t n) {
    if constexpr (S == LUMO_IMAGE_BINARY && D == LUMO_IMAGE_BINARY) {
        copy_bits(s, sx, d, dx, n);
    } else if constexpr (S == LUMO_IMAGE_BINARY) {
        d += dx * Layout<D>::size;
        for (size_t i = 0; i < n; ++i, d += Layout<D>::size) {
            unsigned char v = get_bit(s, sx + i) ? 255 : 0;
            if constexpr (D == LUMO_IMAGE_GRAY)
                *d = v;
            else
                put_gray<D>(d, v);
        }
    } else if constexpr (D == LUMO_IMAGE_BINARY) {
        s += sx * Layout<S>::size;
        for (size_t i = 0; i < n; ++i, s += Layout<S>::size) {
            if constexpr (S == LUMO_IMAGE_GRAY)
                put_bit(d, dx + i, *s >= 128);
            else
                put_bit(d, dx + i, weighed_sum<S>(s) >= 32768);
        }
    } else if constexpr (S == D) {
        std::memmove(d + dx * Layout<D>::size, s + sx * Layout<S>::size, n * Layout<S>::size);
    } else {
        using LS = Layout<S>;
        using LD = Layout<D>;
        s += sx * LS::size;
        d += dx * LD::size;
        for (size_t i = 0; i < n; ++i, s += LS::size, d += LD::size) {
            if constexpr (D == LUMO_IMAGE_GRAY) {
                *d = static_cast<unsigned char>(weighed_sum<S>(s) >> 8);
            } else if constexpr (S == LUMO_IMAGE_GRAY) {
                put_gray<D>(d, *s);
            } else {
                d[LD::b] = s[LS::b];
                d[LD::g] = s[LS::g];
                d[LD::r] = s[LS::r];
                if constexpr (LD::a >= 0) {
                    if constexpr (LS::a >= 0)
                        d[LD::a] = s[LS::a];
                    else
                        d[LD::a] = 255;
                }
            }
        }
    }
}

using RowConverter = void (*)(const unsigned char*, size_t, unsigned char*, size_t, size_t);

template <LumoUInt S>
RowConverter converter_to(LumoUInt d) {
    switch (d) {
        case LUMO_IMAGE_BINARY:
            return &convert_row<S, LUMO_IMAGE_BINARY>;
        case LUMO_IMAGE_GRAY:
            return &convert_row<S, LUMO_IMAGE_GRAY>;
        case LUMO_IMAGE_BGR:
            return &convert_row<S, LUMO_IMAGE_BGR>;
        case LUMO_IMAGE_RGB:
            return &convert_row<S, LUMO_IMAGE_RGB>;
        case LUMO_IMAGE_BGRA:
            return &convert_row<S, LUMO_IMAGE_BGRA>;
        case LUMO_IMAGE_RGBA:
            return &convert_row<S, LUMO_IMAGE_RGBA>;
    }
    return nullptr;
}

RowConverter converter(LumoUInt s, LumoUInt d) {
    switch (s) {
        case LUMO_IMAGE_BINARY:
            return converter_to<LUMO_IMAGE_BINARY>(d);
        case LUMO_IMAGE_GRAY:
            return converter_to<LUMO_IMAGE_GRAY>(d);
        case LUMO_IMAGE_BGR:
            return converter_to<LUMO_IMAGE_BGR>(d);
        case LUMO_IMAGE_RGB:
            return converter_to<LUMO_IMAGE_RGB>(d);
        case LUMO_IMAGE_BGRA:
            return converter_to<LUMO_IMAGE_BGRA>(d);
        case LUMO_IMAGE_RGBA:
            return converter_to<LUMO_IMAGE_RGBA>(d);
    }
    return nullptr;
}

}  // namespace

void image_region_copy(const LumoImageRecord& src, const LumoImageRoi& srcRoi, LumoImageRecord& dst,
                       const LumoImageRoi& dstRoi) {
    RowConverter convert = converter(src.info.type, dst.info.type);
    if (!convert) return;
    const size_t width = srcRoi.right - srcRoi.left;
    const LumoUInt height = srcRoi.bottom - srcRoi.top;
    for (LumoUInt y = 0; y < height; ++y)
        convert(image_row(src, srcRoi.top + y), srcRoi.left, image_row(dst, dstRoi.top + y),
                dstRoi.left, width);
}

}  // namespace qarn::base
