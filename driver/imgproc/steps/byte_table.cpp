/*
 * Replaces each byte of an image by its table entry, in place. apply_byte_table() checks the
 * shapes, hands what it cannot treat as plain bytes to cv::LUT, and otherwise runs either the
 * 64-byte or the scalar loop over each run of bytes. Both loops give the same result.
 */
#include "imgproc/steps/byte_table.h"

#include <opencv2/core/utility.hpp>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QARN_BYTE_TABLE_X86 1
#else
#define QARN_BYTE_TABLE_X86 0
#endif

namespace qarn {

namespace {

void look_up(uint8_t* bytes, size_t count, const uint8_t* table) {
    for (size_t i = 0; i < count; ++i) bytes[i] = table[bytes[i]];
}

#if QARN_BYTE_TABLE_X86
// Each 64 bytes: two 128-level permutes, the top bit choosing between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void look_up_wide(uint8_t* bytes,
                                                                         size_t count,
                                                                         const uint8_t* table) {
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i in = _mm512_loadu_si512(bytes + i);
        // The permute reads only the low seven bits of a byte. For 200 these are 72, so `high`
        // picks entry 8 of t3, which is table[200]; the set top bit then selects `high` over
        // `low`.
        const __m512i low = _mm512_permutex2var_epi8(t0, in, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, in, t3);
        _mm512_storeu_si512(bytes + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(in), low, high));
    }
    // The remaining 0 .. 63 bytes go one at a time, so nothing past the run is read or written.
    look_up(bytes + i, count - i, table);
}

// Must be true before look_up_wide() runs, since its instructions fault on other processors. The
// answer is worked out once and kept.
bool has_byte_permutes() {
    static const bool supported = __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return supported;
}
#endif

}  // namespace

void apply_byte_table(cv::Mat& image, const cv::Mat& table) {
    if (image.empty()) return;
    if (image.depth() != CV_8U || image.dims != 2 || table.type() != CV_8UC1 ||
        table.total() != 256 || !table.isContinuous()) {
        cv::LUT(image, table, image);
        return;
    }
    const uint8_t* levels = table.ptr<uint8_t>();
    // Without gaps between rows the page is one run: 50 rows of 100 three-channel pixels make
    // 15000 bytes. Otherwise each row is its own run and the padding stays untouched.
    const bool continuous = image.isContinuous();
    const int rows = continuous ? 1 : image.rows;
    const size_t row_bytes = size_t(image.cols) * image.elemSize() * (continuous ? image.rows : 1);
#if QARN_BYTE_TABLE_X86
    const bool wide = cv::useOptimized() && has_byte_permutes();
#endif
    for (int y = 0; y < rows; ++y) {
        uint8_t* bytes = image.ptr<uint8_t>(y);
#if QARN_BYTE_TABLE_X86
        if (wide) {
            look_up_wide(bytes, row_bytes, levels);
            continue;
        }
#endif
        look_up(bytes, row_bytes, levels);
    }
}

}  // namespace qarn
