// The exported image operations over the base library's images: each wraps the image's region
// of interest as a matrix without copying, runs one step on it and leaves the result in a
// LumoImage. Images a step cannot take go through a grey or colour clone.
#include "imgproc/pipeline/image_exports.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <opencv2/imgproc.hpp>

#include "QarnBase.h"
#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/steps/adjust_colors.h"
#include "imgproc/steps/bw_binarize.h"
#include "imgproc/steps/color_recognition.h"
#include "imgproc/steps/fade_background.h"
#include "imgproc/steps/geometry/auto_crop.h"
#include "imgproc/steps/geometry/discard_blank.h"

namespace qarn {

namespace {

// Returned by the auto crop when the step produces no image; the caller's result handle has not
// been written at that point.
constexpr uint32_t no_crop_result = 0x3001;

// Zero marks types whose pixels are not whole bytes or that are not known here. wrap_region turns
// it into an empty matrix, so binary images have to go through a clone.
uint32_t bytes_per_pixel(uint32_t type) {
    switch (type) {
        case LUMO_IMAGE_GRAY:
            return 1;
        case LUMO_IMAGE_BGR:
        case LUMO_IMAGE_RGB:
            return 3;
        case LUMO_IMAGE_BGRA:
        case LUMO_IMAGE_RGBA:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

// Stops at the first call that fails and returns its code, so the region may be used only after
// LUMO_OK.
uint32_t describe(LumoImage image, image_region& region) {
    uint32_t r = LumoBase_GetImageInfo(image, &region.info);
    if (r == LUMO_OK) r = LumoBase_GetImageROI(image, &region.roi);
    if (r == LUMO_OK) r = LumoBase_GetImageData(image, &region.data);
    return r;
}

// The matrix points into the image's own memory: writing to it changes the image, and it must not
// be used after the image is destroyed. An empty matrix means the region cannot be wrapped.
cv::Mat wrap_region(const image_region& region) {
    const uint32_t n = bytes_per_pixel(region.info.type);
    const LumoImageRoi& roi = region.roi;
    // Bounds in 64 bits: a region that does not lie inside the image is not wrapped.
    if (n == 0 || !region.data || roi.right <= roi.left || roi.bottom <= roi.top ||
        uint64_t(roi.right) > region.info.width || uint64_t(roi.bottom) > region.info.height ||
        uint64_t(region.info.width) * n > region.info.widthStep)
        return cv::Mat();
    // In a bottom-left image the last picture row is stored first. With height 100 and a region
    // from 10 to 30 the first memory row is 70, and row 0 of the matrix is then the bottom row of
    // the region.
    const uint64_t first_row =
        region.info.origin == LUMO_ORIGIN_BOTTOM_LEFT ? region.info.height - roi.bottom : roi.top;
    // The products are formed in 64 bits so that large images do not overflow. With left 10, three
    // bytes per pixel, first row 70 and a step of 3000 the offset is 30 + 210000 = 210030.
    uint8_t* start = region.data + uint64_t(roi.left) * n + first_row * region.info.widthStep;
    // Passing the image's step lets the matrix skip the bytes outside the region, so its rows are
    // in general not contiguous.
    return cv::Mat(int(roi.bottom - roi.top), int(roi.right - roi.left), CV_8UC(int(n)), start,
                   region.info.widthStep);
}

// Runs the work on a converted copy. Callers that merely read pass false for copy_back, which
// leaves the original as it was.
uint32_t with_clone(LumoImage image, uint32_t type, const std::function<uint32_t(cv::Mat&)>& work,
                    bool copy_back) {
    LumoImage clone = nullptr;
    uint32_t r = LumoBase_CloneImage(image, type, 0, &clone);
    if (r != LUMO_OK) return r;
    image_region region;
    r = describe(clone, region);
    if (r == LUMO_OK) {
        cv::Mat m = wrap_region(region);
        r = m.empty() ? uint32_t(LUMO_ERR_INVALID_ARG) : work(m);
    }
    // The copy back depends on success, so work that returns an error does not reach the original.
    // It must happen before the clone is destroyed.
    if (r == LUMO_OK && copy_back) r = LumoBase_CopyImage(clone, image);
    LumoBase_DestroyImage(clone);
    return r;
}

// Works directly on the image's pixels without a copy back, so changes made before an error stay.
// Binary images end in LUMO_ERR_INVALID_ARG because they cannot be wrapped.
uint32_t on_region(LumoImage image, const std::function<uint32_t(cv::Mat&)>& work) {
    image_region region;
    const uint32_t r = describe(image, region);
    if (r != LUMO_OK) return r;
    cv::Mat m = wrap_region(region);
    if (m.empty()) return LUMO_ERR_INVALID_ARG;
    return work(m);
}

uint32_t image_type(LumoImage image, uint32_t& type) {
    // The zeroed record gives type a defined value even when the call fails; callers still have to
    // check the code first.
    LumoImageInfo info{};
    const uint32_t r = LumoBase_GetImageInfo(image, &info);
    type = info.type;
    return r;
}

uint32_t choose_target(LumoImage src, LumoImage dst, LumoImage& target) {
    // Without a separate destination the work is done in the source itself. Callers must stop on
    // an error code, because target then still names the source.
    target = src;
    if (!dst || dst == src) return LUMO_OK;
    image_region a, b;
    uint32_t r = describe(src, a);
    if (r == LUMO_OK) r = describe(dst, b);
    if (r != LUMO_OK) return r;
    // Types and region sizes must agree, but the regions may lie at different positions in their
    // images. The check precedes the copy, so a mismatch leaves the destination untouched.
    if (a.info.type != b.info.type || a.roi.right - a.roi.left != b.roi.right - b.roi.left ||
        a.roi.bottom - a.roi.top != b.roi.bottom - b.roi.top)
        return LUMO_ERR_MISMATCH;
    // The source is copied first and the step then runs on the destination, so the source keeps
    // its pixels.
    r = LumoBase_CopyImage(src, dst);
    if (r == LUMO_OK) target = dst;
    return r;
}

cv::Scalar colour_for(uint32_t type, uint32_t colour) {
    // The colour word holds red in its low byte, then green, then blue: 0x0000FF is pure red.
    const double red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    switch (type) {
        case LUMO_IMAGE_GRAY:
            // The weights add up to 256, so the shift by 8 keeps white at 255. Pure red gives 76 *
            // 255 = 19380, which shifts down to 75.
            return cv::Scalar(double((76 * int(red) + 150 * int(green) + 30 * int(blue)) >> 8));
        case LUMO_IMAGE_RGB:
        case LUMO_IMAGE_RGBA:
            return cv::Scalar(red, green, blue);
        default:
            // BGR and BGRA use the blue-first order. The unset fourth value of the scalar is 0,
            // which is why paint handles four channels separately.
            return cv::Scalar(blue, green, red);
    }
}

// Runs `work` on the target's region, through a grey clone when the target is binary.
uint32_t in_place(LumoImage target, const std::function<uint32_t(cv::Mat&)>& work) {
    uint32_t type = 0;
    const uint32_t r = image_type(target, type);
    if (r != LUMO_OK) return r;
    // Binary pixels are not whole bytes and cannot be wrapped, so the work sees a grey copy whose
    // result is written back.
    if (type == LUMO_IMAGE_BINARY) return with_clone(target, LUMO_IMAGE_GRAY, work, true);
    return on_region(target, work);
}

// Writes only the channels the colour word names; a fourth channel keeps its value.
void paint(cv::Mat& m, const cv::Scalar& colour, const cv::Mat& mask) {
    if (m.channels() == 4) {
        std::vector<cv::Mat> planes;
        cv::split(m, planes);
        for (int c = 0; c < 3; ++c) planes[size_t(c)].setTo(colour[c], mask);
        // The merged result has the size and type of m, so OpenCV writes into the existing buffer
        // and the pixels reach the image. A matrix of another size or type would be allocated anew
        // and the image would stay unchanged.
        cv::merge(planes, m);
    } else {
        m.setTo(colour, mask);
    }
}

// OpenCV reports failures by exceptions derived from std::exception; here they become a log entry
// and LUMO_ERR_FAIL instead of leaving the exported function.
uint32_t guarded(const char* name, const std::function<uint32_t()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        driver_log(log_level::error, "%s failed: %s", name, e.what());
        return LUMO_ERR_FAIL;
    }
}

}  // namespace qarn

using namespace qarn;

uint32_t LumoImgProc_ImageAdjustColors(LumoImage src, LumoImage dst, int brightness, int contrast,
                                       float gamma) {
    if (!src) return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_ImageAdjustColors", [&] {
        LumoImage target = nullptr;
        // The target must be settled before the step runs: it decides whether the source is
        // overwritten or the destination receives a copy to work on.
        const uint32_t r = choose_target(src, dst, target);
        if (r != LUMO_OK) return r;
        return in_place(target, [&](cv::Mat& m) {
            CImageApplyAdjustColors(brightness, contrast, gamma).apply(m, 0);
            return uint32_t(LUMO_OK);
        });
    });
}

uint32_t LumoImgProc_ImageBinarization(LumoImage src, LumoImage dst, int method, int threshold,
                                       int block_size, int constant) {
    if (!src || method < 1 || method > 6) return LUMO_ERR_INVALID_ARG;
    // The caller's values are checked before any table is built from them.
    if (!CImageApplyBWBinaray::parameters_valid(method - 1, threshold, block_size))
        return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_ImageBinarization", [&] {
        LumoImage target = nullptr;
        uint32_t r = choose_target(src, dst, target);
        if (r != LUMO_OK) return r;
        uint32_t type = 0;
        r = image_type(target, type);
        // An image that is already binary needs no further work; by now choose_target has copied
        // it to the destination if there is one.
        if (r != LUMO_OK || type == LUMO_IMAGE_BINARY) return r;
        const auto binarize = [&](cv::Mat& m) {
            // The second header shares pixels with m, but the step may point it at a new buffer.
            // The comparison of the data pointers detects that, and the result is then copied into
            // the image's memory; without it the image would stay unchanged.
            cv::Mat work = m;
            CImageApplyBWBinaray(method - 1, threshold, block_size, constant).apply(work, 0);
            if (work.data != m.data) work.copyTo(m);
            return uint32_t(LUMO_OK);
        };
        if (type == LUMO_IMAGE_GRAY) return on_region(target, binarize);
        // Colour images are binarized in a grey clone and copied back into the target.
        return with_clone(target, LUMO_IMAGE_GRAY, binarize, true);
    });
}

uint32_t LumoImgProc_ImageColorRecognition(LumoImage image, unsigned int* kind) {
    if (!image || !kind) return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_ImageColorRecognition", [&] {
        uint32_t type = 0;
        const uint32_t r = image_type(image, type);
        if (r != LUMO_OK) return r;
        // A binary image is black and white by its type, so kind 1 is given without looking at
        // pixels.
        if (type == LUMO_IMAGE_BINARY) {
            *kind = 1;
            return uint32_t(LUMO_OK);
        }
        const auto recognise = [&](cv::Mat& m) {
            if (m.channels() == 1) {
                // Counts the pixels that are neither 0 nor 255. A single pixel of value 128 makes
                // the image grey, kind 2; with none it is black and white, kind 1.
                const int middle = cv::countNonZero((m != 0) & (m != 255));
                *kind = middle == 0 ? 1 : 2;
            } else {
                *kind = is_colour_image(m, 30) ? 3 : 2;
            }
            return uint32_t(LUMO_OK);
        };
        // Three-channel images get 3 or 2, so a pure black and white picture stored in colour is
        // reported as 2. The remaining types are read through a BGR clone, with no copy back
        // because nothing is changed.
        if (type == LUMO_IMAGE_GRAY || type == LUMO_IMAGE_BGR) return on_region(image, recognise);
        return with_clone(image, LUMO_IMAGE_BGR, recognise, false);
    });
}

uint32_t LumoImgProc_ImageBlankCheck(LumoImage image, const LumoImgBlankCheckParam* param,
                                     int* blank) {
    if (!image || !blank) return LUMO_ERR_INVALID_ARG;
    // A null parameter record stands for these defaults; a given one is copied and used as it is.
    const LumoImgBlankCheckParam p = param ? *param : LumoImgBlankCheckParam{30, 50, 30, 0};
    return guarded("LumoImgProc_ImageBlankCheck", [&] {
        uint32_t type = 0, x_dpi = 0, y_dpi = 0;
        uint32_t r = image_type(image, type);
        if (r == LUMO_OK) r = LumoBase_GetImageDpi(image, &x_dpi, &y_dpi);
        if (r != LUMO_OK) return r;
        // The margin is stated for 200 dpi and scaled with the horizontal resolution: 50 at 300
        // dpi becomes 75. A resolution of 0 gives a margin of 0.
        const int margin = int(double(x_dpi) / 200.0 * p.margin);
        const auto check = [&](cv::Mat& m) {
            *blank = CImageApplyDiscardBlank::is_blank_image(m, p.threshold, margin, p.deviation,
                                                             p.mean_threshold, 3)
                         ? 1
                         : 0;
            return uint32_t(LUMO_OK);
        };
        if (type == LUMO_IMAGE_GRAY || type == LUMO_IMAGE_BGR) return on_region(image, check);
        return with_clone(image, LUMO_IMAGE_BGR, check, false);
    });
}

uint32_t LumoImgProc_ImageDecontamination(LumoImage src, LumoImage dst, int mode, uint32_t x,
                                          uint32_t y, uint32_t width, uint32_t height,
                                          uint32_t colour) {
    if (!src || mode < 1 || mode > 2 || width == 0 || height == 0) return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_ImageDecontamination", [&] {
        image_region region;
        uint32_t r = describe(src, region);
        if (r != LUMO_OK) return r;
        const uint64_t region_width = region.roi.right - region.roi.left;
        const uint64_t region_height = region.roi.bottom - region.roi.top;
        // The rectangle is relative to the region, and the sums are formed in 64 bits: in 32 bits,
        // x = 4294967290 with width 10 would wrap to 4 and pass. The check comes before
        // choose_target, so a refused rectangle leaves the destination untouched.
        if (uint64_t(x) + width > region_width || uint64_t(y) + height > region_height)
            return uint32_t(LUMO_ERR_INVALID_ARG);
        LumoImage target = nullptr;
        r = choose_target(src, dst, target);
        if (r != LUMO_OK) return r;
        uint32_t type = 0;
        r = image_type(target, type);
        if (r != LUMO_OK) return r;
        // in_place hands a binary target over as grey, so the colour must be computed for grey.
        // With the binary type colour_for would put plain blue into the single channel.
        const uint32_t paint_type = type == LUMO_IMAGE_BINARY ? uint32_t(LUMO_IMAGE_GRAY) : type;
        const bool bottom_left = region.info.origin == LUMO_ORIGIN_BOTTOM_LEFT;
        return in_place(target, [&](cv::Mat& m) {
            // Rows count from the top of the region; memory rows of a bottom-left image run up.
            const int top = bottom_left ? m.rows - int(y) - int(height) : int(y);
            // Mode 1 paints inside the rectangle: the mask starts at 0 and the rectangle is set to
            // 255. Mode 2 swaps the values and paints everything around it.
            cv::Mat mask(m.size(), CV_8UC1, cv::Scalar(mode == 1 ? 0 : 255));
            mask(cv::Rect(int(x), top, int(width), int(height))).setTo(mode == 1 ? 255 : 0);
            paint(m, colour_for(paint_type, colour), mask);
            return uint32_t(LUMO_OK);
        });
    });
}

uint32_t LumoImgProc_ImageDrawLine(LumoImage image, int x1, int y1, int x2, int y2, uint32_t colour,
                                   uint32_t width, int kind) {
    if (!image || width == 0 || kind < 1 || kind > 2) return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_ImageDrawLine", [&] {
        image_region region;
        uint32_t r = describe(image, region);
        if (r != LUMO_OK) return r;
        const bool bottom_left = region.info.origin == LUMO_ORIGIN_BOTTOM_LEFT;
        // OpenCV accepts line thicknesses up to 32767 and throws above that, so larger widths are
        // capped before the conversion to int.
        const int thickness = int(std::min<uint32_t>(width, 32767));
        const auto draw = [&](cv::Mat& m, uint32_t type) {
            const int h = m.rows;
            // Points count from the top of the region, but memory rows of a bottom-left image run
            // upwards: in 100 rows, y = 0 becomes row 99.
            const cv::Point a(x1, bottom_left ? h - y1 - 1 : y1),
                b(x2, bottom_left ? h - y2 - 1 : y2);
            const cv::Scalar c = colour_for(type, colour);
            if (m.channels() == 4) {
                // The fourth channel keeps its value: draw on the colour channels only.
                cv::Mat bgr;
                // This conversion just drops the fourth channel and keeps the order of the others,
                // so it serves RGBA too; colour_for has already ordered the colour to match.
                cv::cvtColor(m, bgr, cv::COLOR_BGRA2BGR);
                cv::line(bgr, a, b, c, thickness, cv::LINE_8, 0);
                std::vector<cv::Mat> planes, colours;
                cv::split(m, planes);
                cv::split(bgr, colours);
                // The three drawn planes replace the old ones while plane 3 stays original. The
                // merge then writes into the image's own memory because size and type are
                // unchanged.
                for (int i = 0; i < 3; ++i) planes[size_t(i)] = colours[size_t(i)];
                cv::merge(planes, m);
            } else {
                cv::line(m, a, b, c, thickness, cv::LINE_8, 0);
            }
            return uint32_t(LUMO_OK);
        };
        const uint32_t type = region.info.type;
        // A grey image could be wrapped directly, but it shares the path of the binary one: the
        // line is drawn in a BGR clone and copied back. The draw call is given BGR because that is
        // the clone's type, not the image's.
        if (type == LUMO_IMAGE_BINARY || type == LUMO_IMAGE_GRAY)
            return with_clone(
                image, LUMO_IMAGE_BGR, [&](cv::Mat& m) { return draw(m, LUMO_IMAGE_BGR); }, true);
        return on_region(image, [&](cv::Mat& m) { return draw(m, type); });
    });
}

uint32_t LumoImgProc_ImageFadeBkColor(LumoImage src, LumoImage dst,
                                      const LumoImgFadeBkColorParam* param) {
    if (!src) return LUMO_ERR_INVALID_ARG;
    // A null record stands for these defaults, as in the blank check.
    const LumoImgFadeBkColorParam p = param ? *param : LumoImgFadeBkColorParam{100, 0, 40};
    return guarded("LumoImgProc_ImageFadeBkColor", [&] {
        LumoImage target = nullptr;
        uint32_t r = choose_target(src, dst, target);
        if (r != LUMO_OK) return r;
        uint32_t type = 0;
        r = image_type(target, type);
        if (r != LUMO_OK) return r;
        const auto fade = [&](cv::Mat& m) {
            CImageApplyFadeBackGroudColor(p.threshold, p.offset, p.range).apply(m, 0);
            return uint32_t(LUMO_OK);
        };
        // The step is given three channels in BGR order. Other types, RGB included, go through a
        // BGR clone that is copied back.
        if (type == LUMO_IMAGE_BGR) return on_region(target, fade);
        return with_clone(target, LUMO_IMAGE_BGR, fade, true);
    });
}

uint32_t LumoImgProc_ResizeImage(LumoImage src, LumoImage dst, int interpolation) {
    // The destination must be a different image because its region sets the size of the result;
    // the source is read alone.
    if (!src || !dst || src == dst || interpolation < 1 || interpolation > 2)
        return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_ResizeImage", [&]() -> uint32_t {
        image_region a, b;
        uint32_t r = describe(src, a);
        if (r == LUMO_OK) r = describe(dst, b);
        if (r != LUMO_OK) return r;
        if (a.info.type != b.info.type) return LUMO_ERR_MISMATCH;
        const uint32_t w = b.roi.right - b.roi.left, h = b.roi.bottom - b.roi.top;
        // Equal region sizes need no interpolation, so a plain copy does, for binary images as
        // well.
        if (a.roi.right - a.roi.left == w && a.roi.bottom - a.roi.top == h)
            return LumoBase_CopyImage(src, dst);
        // Binary pixels cannot be interpolated, so both sides go through grey images. The nested
        // call goes no deeper, since its images are grey and take the path below.
        if (a.info.type == LUMO_IMAGE_BINARY) {
            LumoImage grey_src = nullptr, grey_dst = nullptr;
            r = LumoBase_CloneImage(src, LUMO_IMAGE_GRAY, 0, &grey_src);
            if (r == LUMO_OK)
                r = LumoBase_CreateImage(w, h, LUMO_IMAGE_GRAY, a.info.origin, &grey_dst);
            if (r == LUMO_OK) r = LumoImgProc_ResizeImage(grey_src, grey_dst, interpolation);
            if (r == LUMO_OK) r = LumoBase_CopyImage(grey_dst, dst);
            // Each step above runs only if the one before succeeded, so either handle may still be
            // null here and is released just when it was created.
            if (grey_src) LumoBase_DestroyImage(grey_src);
            if (grey_dst) LumoBase_DestroyImage(grey_dst);
            return r;
        }
        const cv::Mat from = wrap_region(a);
        cv::Mat to = wrap_region(b);
        if (from.empty() || to.empty()) return LUMO_ERR_INVALID_ARG;
        cv::Mat resized;
        // The explicit size makes OpenCV derive the factors itself, so the two zeros are
        // placeholders. Method 1 takes the nearest pixel and 2 interpolates linearly.
        cv::resize(from, resized, to.size(), 0, 0,
                   interpolation == 1 ? cv::INTER_NEAREST : cv::INTER_LINEAR);
        // Memory rows run the other way in the destination: turn the picture over.
        if (a.info.origin != b.info.origin) cv::flip(resized, resized, 0);
        // Size and type match the destination region, so the copy fills the destination's memory
        // through the wrapped matrix and allocates nothing.
        resized.copyTo(to);
        return LUMO_OK;
    });
}

uint32_t LumoImgProc_ImageAutoCrop(LumoImage image, int crop, int deskew, int fill,
                                   const LumoImgAutoCropParam* param, uint32_t fixed_width,
                                   uint32_t fixed_height, uint32_t result_type,
                                   uint32_t result_origin, LumoImage* result) {
    if (!image || !result) return LUMO_ERR_INVALID_ARG;
    const LumoImgAutoCropParam p = param ? *param : LumoImgAutoCropParam{1, 0, 40.0, 8, 5, 0, 1};
    // A horizontal scale of 0 leaves the crop nothing to work with.
    if (p.scale_flag == 0 || fixed_width > 0x7FFFFFFFu || fixed_height > 0x7FFFFFFFu)
        return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_ImageAutoCrop", [&]() -> uint32_t {
        image_region region;
        uint32_t r = describe(image, region);
        if (r != LUMO_OK) return r;
        const uint32_t type = region.info.type, origin = region.info.origin;
        const auto run = [&](cv::Mat& m) -> uint32_t {
            cv::Mat out;
            const cv::Scalar fill_colour = p.colour_flag ? cv::Scalar(1, 0, 0, 0) : cv::Scalar();
            // The crop reads m and puts its result into a separate matrix, so the source image is
            // not the place where the result appears.
            auto_crop_core(m, out, crop != 0, deskew != 0, fill != 0, int(fixed_width),
                           int(fixed_height), p.convex != 0, fill_colour, p.threshold, p.noise,
                           p.indent, p.fixed_area != 0, 1.0, 1.0, 0);
            if (out.empty()) return no_crop_result;
            // A result that is a view into a larger picture has gaps between its rows; the clone
            // packs them. This must happen before the record below reads the step and the data
            // pointer.
            if (!out.isContinuous()) out = out.clone();
            const LumoImageInfo info{
                uint32_t(out.cols), uint32_t(out.rows),
                out.channels() == 1 ? uint32_t(LUMO_IMAGE_GRAY) : uint32_t(LUMO_IMAGE_BGR),
                uint32_t(out.step), origin};
            // A result type or origin of 0 stands for that of the source image. The type was taken
            // before any clone was made, so a binary source yields a binary result by default
            // although the crop ran on BGR pixels.
            return LumoBase_CreateImageFromData(out.data, &info, nullptr,
                                                result_type ? result_type : type,
                                                result_origin ? result_origin : origin, result);
        };
        // Grey and BGR images are cropped from their own memory; other types are read through a
        // BGR clone, which is not copied back because the outcome is a new image.
        if (type == LUMO_IMAGE_GRAY || type == LUMO_IMAGE_BGR) return on_region(image, run);
        return with_clone(image, LUMO_IMAGE_BGR, run, false);
    });
}
