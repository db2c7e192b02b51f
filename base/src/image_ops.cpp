// Pixel operations: flip, mirror, rotations, grayscale, negative, reading one pixel.
//
// Every operation sees its ROI as a view: the address of the ROI's top-left pixel and a signed
// step from one logical row to the next (negative for bottom-up images), so the mappings below
// never care about origins. Binary images go through a gray copy of their ROI and come back by
// the region copy, whose threshold restores the bits exactly.
#include "qarnbase/image_ops.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image_internal.h"
#include "qarnbase/image.h"

namespace qarn::base {
namespace {

struct View {
    unsigned char* top;  // top-left pixel of the ROI
    ptrdiff_t step;      // from one logical row to the next
    size_t width;
    size_t height;
    unsigned char* row(size_t y) const { return top + ptrdiff_t(y) * step; }
};

View view_of(const LumoImageRecord& img, const LumoImageRoi& roi) {
    ptrdiff_t step = ptrdiff_t(img.info.widthStep);
    if (img.info.origin == LUMO_ORIGIN_BOTTOM_LEFT) step = -step;
    return View{image_row(img, roi.top) + size_t(roi.left) * image_bytes_per_pixel(img.info.type),
                step, size_t(roi.right - roi.left), size_t(roi.bottom - roi.top)};
}
View view_of(const LumoImageRecord& img) { return view_of(img, img.roi); }

// One pixel as a unit of P bytes; copying it moves the whole pixel (4-byte pixels as one word).
template <size_t P>
struct Pixel {
    unsigned char b[P];
};
template <size_t P>
Pixel<P>* pixels(unsigned char* row) {
    return reinterpret_cast<Pixel<P>*>(row);
}

// Calls fn<P>() with P the pixel size of a non-binary type.
template <template <size_t> class Op, class... Args>
void dispatch(size_t bytesPerPixel, Args&&... args) {
    switch (bytesPerPixel) {
        case 1:
            Op<1>::run(std::forward<Args>(args)...);
            break;
        case 3:
            Op<3>::run(std::forward<Args>(args)...);
            break;
        case 4:
            Op<4>::run(std::forward<Args>(args)...);
            break;
    }
}

// --- flip, mirror, rotate 180 --------------------------------------------------------------

void flip_into(const View& s, const View& d, size_t rowBytes) {
    for (size_t y = 0; y < s.height; ++y) std::memcpy(d.row(s.height - 1 - y), s.row(y), rowBytes);
}
void flip_in_place(const View& v, size_t rowBytes) {
    for (size_t y = 0; y < v.height / 2; ++y)
        std::swap_ranges(v.row(y), v.row(y) + rowBytes, v.row(v.height - 1 - y));
}

template <size_t P>
struct Mirror {
    static void run(const View& s, const View* d) {
        for (size_t y = 0; y < s.height; ++y) {
            Pixel<P>* sr = pixels<P>(s.row(y));
            if (d)
                std::reverse_copy(sr, sr + s.width, pixels<P>(d->row(y)));
            else
                std::reverse(sr, sr + s.width);
        }
    }
};

template <size_t P>
struct Rotate180 {
    static void run(const View& s, const View* d) {
        const size_t w = s.width, h = s.height;
        if (d) {
            for (size_t y = 0; y < h; ++y) {
                Pixel<P>* sr = pixels<P>(s.row(y));
                std::reverse_copy(sr, sr + w, pixels<P>(d->row(h - 1 - y)));
            }
            return;
        }
        for (size_t y = 0; y < h / 2; ++y) {
            Pixel<P>* a = pixels<P>(s.row(y));
            Pixel<P>* b = pixels<P>(s.row(h - 1 - y));
            for (size_t x = 0; x < w; ++x) std::swap(a[x], b[w - 1 - x]);
        }
        if (h % 2) {
            Pixel<P>* m = pixels<P>(s.row(h / 2));
            std::reverse(m, m + w);
        }
    }
};

// --- the four 90-degree rotations ----------------------------------------------------------

enum class Turn { Left, Right, LeftMirror, RightMirror };

// Where source pixel (x, y) of a W x H ROI lands in the H x W result.
inline void turned(Turn t, size_t x, size_t y, size_t w, size_t h, size_t& dx, size_t& dy) {
    switch (t) {
        case Turn::Left:
            dx = y, dy = w - 1 - x;
            break;
        case Turn::Right:
            dx = h - 1 - y, dy = x;
            break;
        case Turn::LeftMirror:
            dx = h - 1 - y, dy = w - 1 - x;
            break;
        case Turn::RightMirror:
            dx = y, dy = x;
            break;
    }
}

// The source is read in strips of 32 columns, row by row within a strip, so that the writes
// of one strip stay within 32 destination rows; the columns after the last whole strip are done
// one at a time.
template <size_t P>
struct Rotate90 {
    static void run(const View& s, const View& d, Turn t) {
        constexpr size_t kStrip = 32;
        const size_t w = s.width, h = s.height;
        const size_t whole = w / kStrip * kStrip;
        auto move = [&](size_t x, size_t y) {
            size_t dx = 0, dy = 0;
            turned(t, x, y, w, h, dx, dy);
            pixels<P>(d.row(dy))[dx] = pixels<P>(s.row(y))[x];
        };
        for (size_t x0 = 0; x0 < whole; x0 += kStrip)
            for (size_t y = 0; y < h; ++y)
                for (size_t x = x0; x < x0 + kStrip; ++x) move(x, y);
        for (size_t x = whole; x < w; ++x)
            for (size_t y = 0; y < h; ++y) move(x, y);
    }
};

// --- grayscale and reverse -----------------------------------------------------------------

void grayscale_rows(const View& s, const View& d, LumoUInt type) {
    const size_t p = image_bytes_per_pixel(type);
    const bool redFirst = type == LUMO_IMAGE_RGB || type == LUMO_IMAGE_RGBA;
    for (size_t y = 0; y < s.height; ++y) {
        const unsigned char* sp = s.row(y);
        unsigned char* dp = d.row(y);
        for (size_t x = 0; x < s.width; ++x, sp += p, dp += p) {
            unsigned char g =
                redFirst ? image_gray_of(sp[2], sp[1], sp[0]) : image_gray_of(sp[0], sp[1], sp[2]);
            dp[0] = dp[1] = dp[2] = g;
        }
    }
}

void reverse_rows(const View& s, const View& d, size_t rowBytes) {
    for (size_t y = 0; y < s.height; ++y) {
        const unsigned char* sp = s.row(y);
        unsigned char* dp = d.row(y);
        for (size_t i = 0; i < rowBytes; ++i) dp[i] = static_cast<unsigned char>(~sp[i]);
    }
}

// --- the operations on one image type ------------------------------------------------------

enum class Op { Flip, Mirror, Rotate180, Reverse };

// Applies op on the non-binary ROI of src, in place when dst is null.
void apply(Op op, LumoImageRecord& src, LumoImageRecord* dst) {
    const View s = view_of(src);
    const View d = dst ? view_of(*dst) : s;
    const size_t p = image_bytes_per_pixel(src.info.type);
    const size_t rowBytes = s.width * p;
    switch (op) {
        case Op::Flip:
            if (dst)
                flip_into(s, d, rowBytes);
            else
                flip_in_place(s, rowBytes);
            break;
        case Op::Mirror:
            dispatch<Mirror>(p, s, dst ? &d : nullptr);
            break;
        case Op::Rotate180:
            dispatch<Rotate180>(p, s, dst ? &d : nullptr);
            break;
        case Op::Reverse:
            reverse_rows(s, d, rowBytes);
            break;
    }
}

bool same_roi_size(const LumoImageRoi& a, const LumoImageRoi& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}
bool turned_roi_size(const LumoImageRoi& s, const LumoImageRoi& d) {
    return d.right - d.left == s.bottom - s.top && d.bottom - d.top == s.right - s.left;
}

struct GrayCopy {
    LumoImage img = nullptr;
    ~GrayCopy() {
        if (img) LumoBase_DestroyImage(img);
    }
};

// The binary form of flip, mirror, rotate 180 and reverse: the ROI is cloned to gray, turned
// there in place and converted back into the target ROI.
LumoUInt apply_binary(Op op, LumoImageRecord& src, LumoImageRecord* dst) {
    GrayCopy gray;
    LumoUInt rc = LumoBase_CloneImage(&src, LUMO_IMAGE_GRAY, 0, &gray.img);
    if (rc != LUMO_OK) return rc;
    apply(op, *gray.img, nullptr);
    LumoImageRecord& target = dst ? *dst : src;
    image_region_copy(*gray.img, gray.img->roi, target, target.roi);
    return LUMO_OK;
}

LumoUInt run_op(Op op, LumoImage src, LumoImage dst) {
    if (!src) return LUMO_ERR_INVALID_ARG;
    if (dst == src) dst = nullptr;
    if (dst && (dst->info.type != src->info.type || !same_roi_size(src->roi, dst->roi)))
        return LUMO_ERR_MISMATCH;
    if (src->info.type == LUMO_IMAGE_BINARY) return apply_binary(op, *src, dst);
    apply(op, *src, dst);
    return LUMO_OK;
}

LumoUInt run_turn(Turn t, LumoImage src, LumoImage dst) {
    if (!src || !dst || dst == src) return LUMO_ERR_INVALID_ARG;
    if (dst->info.type != src->info.type || !turned_roi_size(src->roi, dst->roi))
        return LUMO_ERR_MISMATCH;
    if (src->info.type != LUMO_IMAGE_BINARY) {
        dispatch<Rotate90>(image_bytes_per_pixel(src->info.type), view_of(*src), view_of(*dst), t);
        return LUMO_OK;
    }
    GrayCopy gray, turnedGray;
    LumoUInt rc = LumoBase_CloneImage(src, LUMO_IMAGE_GRAY, 0, &gray.img);
    if (rc != LUMO_OK) return rc;
    rc = LumoBase_CreateImage(gray.img->info.height, gray.img->info.width, LUMO_IMAGE_GRAY,
                              gray.img->info.origin, &turnedGray.img);
    if (rc != LUMO_OK) return rc;
    Rotate90<1>::run(view_of(*gray.img), view_of(*turnedGray.img), t);
    image_region_copy(*turnedGray.img, turnedGray.img->roi, *dst, dst->roi);
    return LUMO_OK;
}

}  // namespace
}  // namespace qarn::base

using namespace qarn::base;

LumoUInt LumoBase_ImageFlip(LumoImage src, LumoImage dst) { return run_op(Op::Flip, src, dst); }
LumoUInt LumoBase_ImageMirror(LumoImage src, LumoImage dst) { return run_op(Op::Mirror, src, dst); }
LumoUInt LumoBase_ImageRotate180(LumoImage src, LumoImage dst) {
    return run_op(Op::Rotate180, src, dst);
}
LumoUInt LumoBase_ReverseImage(LumoImage src, LumoImage dst) {
    return run_op(Op::Reverse, src, dst);
}

LumoUInt LumoBase_ImageRotateLeft(LumoImage src, LumoImage dst) {
    return run_turn(Turn::Left, src, dst);
}
LumoUInt LumoBase_ImageRotateRight(LumoImage src, LumoImage dst) {
    return run_turn(Turn::Right, src, dst);
}
LumoUInt LumoBase_ImageRotateLeftMirror(LumoImage src, LumoImage dst) {
    return run_turn(Turn::LeftMirror, src, dst);
}
LumoUInt LumoBase_ImageRotateRightMirror(LumoImage src, LumoImage dst) {
    return run_turn(Turn::RightMirror, src, dst);
}

LumoUInt LumoBase_ImageGrayscale(LumoImage src, LumoImage dst) {
    if (!src) return LUMO_ERR_INVALID_ARG;
    if (dst == src) dst = nullptr;
    if (dst && (dst->info.type != src->info.type || !same_roi_size(src->roi, dst->roi)))
        return LUMO_ERR_MISMATCH;
    const LumoUInt type = src->info.type;
    if (type == LUMO_IMAGE_BINARY || type == LUMO_IMAGE_GRAY) {
        // Nothing to weigh: in place they stay, into a destination they are copied unchanged.
        if (dst) image_region_copy(*src, src->roi, *dst, dst->roi);
        return LUMO_OK;
    }
    const View s = view_of(*src);
    grayscale_rows(s, dst ? view_of(*dst) : s, type);
    return LUMO_OK;
}

LumoUInt LumoBase_GetImagePixel(LumoImage image, LumoUInt x, LumoUInt y, unsigned char* rgba) {
    if (!image || !rgba || x >= image->info.width || y >= image->info.height)
        return LUMO_ERR_INVALID_ARG;
    const unsigned char* row = image_row(*image, y);
    switch (image->info.type) {
        case LUMO_IMAGE_BINARY: {
            unsigned char v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            rgba[0] = rgba[1] = rgba[2] = v;
            rgba[3] = 0;
            break;
        }
        case LUMO_IMAGE_GRAY:
            rgba[0] = rgba[1] = rgba[2] = row[x];
            rgba[3] = 0;
            break;
        default: {
            const size_t p = image_bytes_per_pixel(image->info.type);
            const unsigned char* px = row + size_t(x) * p;
            const bool redFirst =
                image->info.type == LUMO_IMAGE_RGB || image->info.type == LUMO_IMAGE_RGBA;
            rgba[0] = redFirst ? px[0] : px[2];
            rgba[1] = px[1];
            rgba[2] = redFirst ? px[2] : px[0];
            rgba[3] = p == 4 ? px[3] : 0;
            break;
        }
    }
    return LUMO_OK;
}
