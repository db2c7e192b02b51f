// Helpers every format shares: the argument rules of the load calls, resolution conversions,
// the cap on sizes taken from file headers, the library's log line, and a scoped image.
#pragma once

#include <cstdint>

#include "QarnImgFmt.h"

namespace qarn::imgfmt {

// Sizes from file headers are untrusted. A page may have at most this many pixels (an A4 page at
// 1200 DPI has about 140 million, an A3 page at 600 DPI 70 million) and sides of at most
// kMaxSide; larger ones are refused before anything is allocated.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
constexpr uint64_t kMaxSide = uint64_t(1) << 18;
inline bool size_acceptable(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

// The load shape: with an image, imgType 0 to 6 and origin 0 to 2; without one, both 0.
inline bool load_args_valid(LumoUInt imgType, LumoUInt origin, const LumoImage* image) {
    if (!image) return imgType == 0 && origin == 0;
    return imgType <= LUMO_IMAGE_RGBA && origin <= LUMO_ORIGIN_BOTTOM_LEFT;
}
inline LumoUInt origin_or_default(LumoUInt origin) {
    return origin == 0 ? LumoUInt(LUMO_ORIGIN_TOP_LEFT) : origin;
}

inline LumoUInt dpi_to_ppm(LumoUInt dpi) { return LumoUInt(dpi * 39.3700787 + 0.5); }
inline LumoUInt ppm_to_dpi(LumoUInt ppm) { return LumoUInt(ppm / 39.3700787 + 0.5); }
inline LumoUInt dpcm_to_dpi(double dpcm) { return LumoUInt(dpcm / 0.393700787 + 0.5); }

// Error-level line on the library's log handle.
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Warning-level line: what the format libraries report about the files they are given.
void log_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The process-wide lock held across loads through the imaging kit.
LumoLock global_lock();

// Destroys the image it holds unless released.
class scoped_image {
public:
    scoped_image() = default;
    explicit scoped_image(LumoImage image) : image_(image) {}
    scoped_image(const scoped_image&) = delete;
    scoped_image& operator=(const scoped_image&) = delete;
    ~scoped_image() {
        if (image_) LumoBase_DestroyImage(image_);
    }
    LumoImage get() const { return image_; }
    LumoImage* out() { return &image_; }
    LumoImage release() {
        LumoImage image = image_;
        image_ = nullptr;
        return image;
    }

private:
    LumoImage image_ = nullptr;
};

// Resets an image's region of interest for the life of the object and restores it after.
class whole_image {
public:
    explicit whole_image(LumoImage image) : image_(image) {
        LumoBase_GetImageROI(image_, &roi_);
        LumoBase_ResetImageROI(image_);
    }
    ~whole_image() { LumoBase_SetImageROI(image_, &roi_); }
    whole_image(const whole_image&) = delete;
    whole_image& operator=(const whole_image&) = delete;

private:
    LumoImage image_;
    LumoImageRoi roi_{};
};

}  // namespace qarn::imgfmt
