// Working images into final images (continuous, red-green-blue for colour), packing of grey
// images into 1-bit rows, and the debug dumps of the working images.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "api/util/image_codecs.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/steps/bw_binarize.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Compile-time switch: other architectures build just the scalar loop. Whether the processor
// really has SSSE3 is asked separately at run time by has_ssse3().
#define QARN_FINAL_IMAGES_X86 1
#else
#define QARN_FINAL_IMAGES_X86 0
#endif

namespace qarn {

namespace {

// Blue-green-red to red-green-blue in one row of pixels: the first and third byte of each
// pixel trade places.
void swap_row_to_rgb(uint8_t* p, size_t pixels) {
    // Needs 3 * pixels bytes at p. With 0 pixels it does nothing, which happens when the vector
    // loop has already covered the row.
    for (size_t i = 0; i < pixels; ++i, p += 3) std::swap(p[0], p[2]);
}

#if QARN_FINAL_IMAGES_X86
// Sixteen pixels (48 bytes, three vectors) a step; the pixels that straddle two vectors take
// their bytes from the neighbouring vector.
__attribute__((target("ssse3"))) size_t swap_rows_to_rgb_ssse3(uint8_t* p, size_t pixels) {
    // A shuffle index with its high bit set writes a zero byte. Each mask therefore leaves gaps
    // that the OR below fills from the other vectors, and no output byte may be claimed by two
    // masks.
    constexpr char z = -128;
    const __m128i own0 = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, z);
    // Pixel 5 covers bytes 15 to 17. Its new first byte is old byte 17, which is byte 1 of the
    // second vector, hence the 1 in the last place.
    const __m128i next0 = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, 1);
    // The other half of pixel 5: output byte 17 is old byte 15, the last byte of the first vector.
    const __m128i last1 = _mm_setr_epi8(z, 15, z, z, z, z, z, z, z, z, z, z, z, z, z, z);
    const __m128i own1 = _mm_setr_epi8(0, z, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, z, 15);
    // Pixel 10 covers bytes 30 to 32 and straddles the second and third vector: output byte 30 is
    // old byte 32, byte 0 of the third vector. last2 brings old byte 30 back the other way.
    const __m128i next1 = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, z, z, 0, z);
    const __m128i last2 = _mm_setr_epi8(14, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z);
    const __m128i own2 = _mm_setr_epi8(z, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    size_t done = 0;
    // Only whole groups of 16 are handled. For 100 pixels it returns 96 and leaves 4 to the scalar
    // loop; for fewer than 16 it returns 0.
    for (; done + 16 <= pixels; done += 16, p += 48) {
        __m128i* v = reinterpret_cast<__m128i*>(p);
        // All three vectors are loaded before the first store. The second output still needs old
        // byte 15, which the first store overwrites. The loads are unaligned because a row may
        // start at any address.
        const __m128i a = _mm_loadu_si128(v);
        const __m128i b = _mm_loadu_si128(v + 1);
        const __m128i c = _mm_loadu_si128(v + 2);
        _mm_storeu_si128(v, _mm_or_si128(_mm_shuffle_epi8(a, own0), _mm_shuffle_epi8(b, next0)));
        _mm_storeu_si128(
            v + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, last1), _mm_shuffle_epi8(b, own1)),
                                _mm_shuffle_epi8(c, next1)));
        _mm_storeu_si128(v + 2,
                         _mm_or_si128(_mm_shuffle_epi8(b, last2), _mm_shuffle_epi8(c, own2)));
    }
    return done;
}

bool has_ssse3() {
    // The static is initialised once, so the processor is queried on the first call only.
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

// Blue-green-red to red-green-blue where the pixels lie, in one pass over them.
void swap_to_rgb_in_place(cv::Mat& image) {
    const bool continuous = image.isContinuous();
    // A continuous image is treated as one long row, so the vector loop leaves a remainder once
    // instead of once per row. Otherwise each row is done separately and the bytes between rows
    // stay untouched.
    const int rows = continuous ? 1 : image.rows;
    const size_t pixels = size_t(image.cols) * (continuous ? size_t(image.rows) : 1);
    for (int y = 0; y < rows; ++y) {
        uint8_t* p = image.ptr<uint8_t>(y);
        size_t done = 0;
#if QARN_FINAL_IMAGES_X86
        if (has_ssse3()) done = swap_rows_to_rgb_ssse3(p, pixels);
#endif
        // Takes over at the first pixel the vector loop left; without SSSE3, done is 0 and this
        // covers the whole row.
        swap_row_to_rgb(p + 3 * done, pixels - done);
    }
}

}  // namespace

// Rebuilds images_ with the final images in their old order. Colour images must arrive as
// blue-green-red: a second call on the same images would swap them back.
uint32_t imgproc::finish() {
    std::vector<cv::Mat> taken;
    // Swapping the vectors leaves the reference counts alone. Copying the list would raise each
    // count to at least 2 and send every image down the copying path.
    taken.swap(images_);
    for (cv::Mat& image : taken) {
        // Empty images are dropped, so later ones move up: with three images and the middle one
        // empty, the third ends at index 1.
        if (image.empty()) continue;
        // A working image that nothing else shares becomes the final image where it lies; one
        // that is shared (the decoder's kept buffer, a caller's image, a view into another
        // image) is copied, the swap to red-green-blue writing the new continuous image.
        const bool sole = image.u && image.u->refcount == 1 && image.isContinuous();
        // An image over memory that OpenCV did not allocate has a null u and is therefore copied
        // too.
        if (sole) {
            if (image.channels() == 3) swap_to_rgb_in_place(image);
            // The move keeps the reference count at 1, which take_final_image() demands later.
            images_.push_back(std::move(image));
            continue;
        }
        cv::Mat copy;
        if (image.channels() == 3)
            cv::cvtColor(image, copy, cv::COLOR_BGR2RGB);
        else
            copy = image.clone();
        images_.push_back(std::move(copy));
    }
    return imgproc_status::ok;
}

uint32_t imgproc::get_final_image(imgproc_final_image& info, const uint8_t** data,
                                  int index) const {
    // The sign is tested first, since a negative index cast to size_t would become a huge number.
    if (index < 0 || size_t(index) >= images_.size()) return SCANNER_ERR_NO_DATA;
    const cv::Mat& image = images_[size_t(index)];
    const uint64_t channels = uint64_t(image.channels());
    const uint64_t total = channels * uint64_t(image.rows) * uint64_t(image.cols);
    // Bytes per row without padding, guarded against division by zero rows. A colour image of 2480
    // by 3508 gives 7440 per line and 26099520 in total.
    const uint64_t line = image.rows ? total / uint64_t(image.rows) : channels * image.cols;
    // The record holds 32-bit sizes. Larger values are capped at 4294967295 instead of wrapping
    // round to a small, plausible number.
    constexpr uint64_t all_bits = std::numeric_limits<uint32_t>::max();
    info = imgproc_final_image{};
    info.width = uint32_t(image.cols);
    info.height = uint32_t(image.rows);
    info.bits = 8;
    info.channels = uint32_t(channels);
    info.bytes_per_line = uint32_t(std::min(line, all_bits));
    info.total_bytes = uint32_t(std::min(total, all_bits));
    info.status = raw_result_;
    // The device's information text of the sheet, NUL-terminated; valid until the next load.
    info.extra =
        trailer_text_.empty() ? 0 : uint64_t(reinterpret_cast<uintptr_t>(trailer_text_.c_str()));
    // The pointer is borrowed and ownership stays with images_. Once take_final_image() has
    // emptied the slot, this method still returns ok for it, with size 0 by 0 and null data.
    if (data) *data = image.data;
    return imgproc_status::ok;
}

uint32_t imgproc::take_final_image(int index, std::shared_ptr<uint8_t>& owner) {
    // Cleared first, so on every failure the caller holds an empty owner and not an earlier image.
    owner.reset();
    if (index < 0 || size_t(index) >= images_.size()) return SCANNER_ERR_NO_DATA;
    cv::Mat& image = images_[size_t(index)];
    // finish() leaves every final image continuous and its own; anything else stays here.
    if (image.empty() || !image.isContinuous() || !image.u || image.u->refcount != 1)
        return SCANNER_ERR_NO_DATA;
    // The matrix header moves to the heap and the pixels stay where they are. The slot itself
    // remains in images_, so the indices of the other images do not shift.
    auto keep = std::make_shared<cv::Mat>(std::move(image));
    image = cv::Mat();
    // Read before keep is moved from on the next line.
    uint8_t* bytes = keep->data;
    // The aliasing constructor makes the owner point at the pixels while it owns the matrix. The
    // pixels are released when the last copy of the owner goes, even if this object is gone by
    // then.
    owner = std::shared_ptr<uint8_t>(std::move(keep), bytes);
    return imgproc_status::ok;
}

std::vector<uint8_t> imgproc::gray_to_mono(const uint8_t* rows, uint32_t width, uint32_t height,
                                           uint32_t line_bytes, int32_t threshold,
                                           bool error_diffusion, bool invert) const {
    return pack_gray_to_mono(settings_, rows, width, height, line_bytes, threshold, error_diffusion,
                             invert);
}

std::vector<uint8_t> pack_gray_to_mono(const pipeline_settings& settings, const uint8_t* rows,
                                       uint32_t width, uint32_t height, uint32_t line_bytes,
                                       int32_t threshold, bool error_diffusion, bool invert) {
    std::vector<uint8_t> packed;
    // A line shorter than the width would make the row copy read into the next row. Sizes beyond
    // int are refused because cv::Mat takes its dimensions as int.
    if (!rows || width == 0 || height == 0 || line_bytes < width ||
        width > uint32_t(std::numeric_limits<int>::max()) ||
        height > uint32_t(std::numeric_limits<int>::max())) {
        driver_log(log_level::critical,
                   "Convert gray(%u * %u) to mono failed in CImageApplyBWBinaray!", unsigned(width),
                   unsigned(height));
        return packed;
    }
    std::vector<cv::Mat> list(1);
    try {
        // Working on a copy leaves the caller's rows unchanged and drops their line padding.
        list[0].create(int(height), int(width), CV_8UC1);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(list[0].ptr(int(y)), rows + uint64_t(y) * line_bytes, width);
    } catch (const std::exception&) {
        // A failed allocation leaves the list entry empty, which skips the binarization and ends
        // in the failure report below.
        list[0].release();
    }
    // With multiout set the grey values go straight to packing, where only exactly 255 counts as
    // white.
    if (!settings.multiout && !list[0].empty()) {
        // Automatic threshold wins over error diffusion, and the caller's threshold is then
        // replaced by 40.
        const int32_t kind = settings.auto_threshold ? CImageApplyBWBinaray::otsu
                             : error_diffusion       ? CImageApplyBWBinaray::error_diffusion
                                                     : CImageApplyBWBinaray::local_mean;
        CImageApplyBWBinaray binarize(kind, settings.auto_threshold ? 40 : threshold, 51, 41);
        binarize.apply_sides(list, false);
    }
    if (list[0].empty()) {
        driver_log(log_level::critical,
                   "Convert gray(%u * %u) to mono failed in CImageApplyBWBinaray!", unsigned(width),
                   unsigned(height));
        return packed;
    }
    // Rounded up to whole bytes with no further alignment: 10 pixels take 2 bytes.
    const uint64_t line = (uint64_t(width) + 7) / 8;
    const uint64_t bytes = line * height;
    try {
        // The zeros matter: the loop below only ever sets bits.
        packed.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        driver_log(log_level::critical,
                   "Convert gray(%u * %u) to mono failed in allocate memory(%u)!", unsigned(width),
                   unsigned(height), unsigned(bytes));
        return {};
    }
    const cv::Mat& bw = list[0];
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = bw.ptr<uint8_t>(int(y));
        uint8_t* dst = packed.data() + uint64_t(y) * line;
        for (uint32_t x = 0; x < width; ++x) {
            const bool white = src[x] == 255;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. With invert the
            // non-white pixels set the bits instead. Padding bits at the end of a row stay 0
            // either way.
            if (white != invert) dst[x / 8] |= uint8_t(0x80u >> (x % 8));
        }
    }
    return packed;
}

void imgproc::dump_images(const std::string& path) const {
    if (images_.empty()) {
        driver_log(log_level::info, "No image output in image_process!");
        return;
    }
    // Dump files are a debugging aid: a failed write is not reported.
    auto write = [](const std::string& file, const cv::Mat& image) {
        if (image.empty()) return;
        try {
            write_image(file, image);
        } catch (const cv::Exception&) {
        }
    };
    // The first image takes the path as given; later ones get their index before the extension, so
    // page.jpg is followed by page(1).jpg.
    write(path, images_[0]);
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is searched in the name alone, so a dot in a folder name is not taken for the
    // extension.
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    for (size_t k = 1; k < images_.size(); ++k)
        write(folder + stem + "(" + std::to_string(k) + ")" + extension, images_[k]);
}

void imgproc::dump_step(const char* tag, int position) const {
    if (dump_folder_.empty() || images_.empty()) return;
    // The two lowest flag bits are dropped, so bit position + 2 selects a step: position 3 needs
    // 0x20. Flag values from 0xFFFFFFFC up select every position, including those whose bit would
    // lie beyond the 30 that remain.
    const uint32_t bits = dump_flags_ >> 2;
    if (dump_flags_ < 0xFFFFFFFCu && !((bits >> (uint32_t(position) % 32)) & 1u)) return;
    char name[64];
    // Image 7 at position 3 with the tag dogear becomes 007_imgp3_dogear.jpg. The tag is appended
    // outside the fixed buffer, so its length does not matter here.
    std::snprintf(name, sizeof name, "%03d_imgp%d_", int(image_number_), int(uint8_t(position)));
    dump_images(dump_folder_ + "/" + name + tag + ".jpg");
}

}  // namespace qarn
