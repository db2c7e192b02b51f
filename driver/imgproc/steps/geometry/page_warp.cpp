#include "imgproc/steps/geometry/page_warp.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QARN_PAGE_WARP_X86 1
#else
#define QARN_PAGE_WARP_X86 0
#endif

namespace qarn {

namespace {

// cv::warpAffine's fixed point: coordinates in 1/1024 pixel, cut to 1/32 pixel for the
// interpolation, the weights products of 1/32 steps.
constexpr int coordinate_bits = 10;
constexpr int fraction_bits = 5;
constexpr int fraction_mask = (1 << fraction_bits) - 1;
constexpr int one = 1 << fraction_bits;
constexpr int round_delta = (1 << coordinate_bits) >> (fraction_bits + 1);
constexpr int weight_shift = 2 * fraction_bits;
constexpr int weight_half = 1 << (weight_shift - 1);

// The destination-to-source map, inverted from `forward` as cv::warpAffine inverts it.
bool inverse_map(const cv::Mat& forward, double m[6]) {
    if (forward.rows != 2 || forward.cols != 3 ||
        (forward.type() != CV_64FC1 && forward.type() != CV_32FC1))
        return false;
    cv::Mat f;
    forward.convertTo(f, CV_64F);
    for (int i = 0; i < 6; ++i) m[i] = f.at<double>(i / 3, i % 3);
    double d = m[0] * m[4] - m[1] * m[3];
    d = d != 0 ? 1.0 / d : 0.0;
    const double a11 = m[4] * d;
    const double a22 = m[0] * d;
    m[0] = a11;
    m[1] *= -d;
    m[3] *= -d;
    m[4] = a22;
    const double b1 = -m[0] * m[2] - m[1] * m[5];
    const double b2 = -m[3] * m[2] - m[4] * m[5];
    m[2] = b1;
    m[5] = b2;
    return true;
}

struct warp_job {
    const cv::Mat* source;
    cv::Mat* destination;
    double m[6];
    std::vector<int> x_steps;  // the map's x term of every column, in 1/1024 pixel
    std::vector<int> y_steps;
    uint8_t border[3];
};

// One colour pixel by cv::warpAffine's rules for a pixel whose four neighbours are not all in
// the source: neighbours outside take the border colour, a pixel wholly outside is the border.
void edge_pixel(const warp_job& job, int sx, int sy, int fx, int fy, uint8_t* out) {
    const cv::Mat& s = *job.source;
    if (sx >= s.cols || sx + 1 < 0 || sy >= s.rows || sy + 1 < 0) {
        std::memcpy(out, job.border, 3);
        return;
    }
    const int w[4] = {(one - fx) * (one - fy), fx * (one - fy), (one - fx) * fy, fx * fy};
    const uint8_t* taps[4];
    for (int k = 0; k < 4; ++k) {
        const int x = sx + (k & 1);
        const int y = sy + (k >> 1);
        taps[k] = x >= 0 && x < s.cols && y >= 0 && y < s.rows ? s.ptr(y) + 3 * x : job.border;
    }
    for (int c = 0; c < 3; ++c) {
        int sum = weight_half;
        for (int k = 0; k < 4; ++k) sum += w[k] * taps[k][c];
        out[c] = uint8_t(sum >> weight_shift);
    }
}

#if QARN_PAGE_WARP_X86
// The pixels [x, end) of one row, all with their four neighbours in the source, four at a time:
// the two neighbours a pixel has in each source row are brought side by side, weighed across
// with byte products and down with word products. Answers where it stopped.
__attribute__((target("avx2"))) int inner_run_avx2(const warp_job& job, int x0, int y0, int x,
                                                   int end, uint8_t* out) {
    const cv::Mat& s = *job.source;
    const uint8_t* top = s.data;
    // The lower row is read from two bytes before its left neighbour, so that no read passes
    // the last pixel of the source.
    const uint8_t* bottom = s.data + s.step[0] - 2;
    const __m128i base_x = _mm_set1_epi32(x0);
    const __m128i base_y = _mm_set1_epi32(y0);
    const __m128i mask = _mm_set1_epi32(fraction_mask);
    const __m128i whole = _mm_set1_epi32(one);
    const __m128i row_step = _mm_set1_epi32(int(s.step[0]));
    // B0 G0 R0 B1 G1 R1 . . -> B0 B1 G0 G1 R0 R1 0 0, per pixel of a lane.
    const __m256i top_order =
        _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1, 0, 3, 1, 4, 2, 5,
                         -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
    // . . B0 G0 R0 B1 G1 R1 -> the same.
    const __m256i bottom_order =
        _mm256_setr_epi8(2, 5, 3, 6, 4, 7, -1, -1, 10, 13, 11, 14, 12, 15, -1, -1, 2, 5, 3, 6, 4, 7,
                         -1, -1, 10, 13, 11, 14, 12, 15, -1, -1);
    const __m256i spread = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    // Side by side: pixel i of a group takes source bytes 3 dx_i + (0, 3, 1, 4, 2, 5); 0x80
    // makes a zero byte.
    const __m256i pair_order =
        _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -128, -128, 0, 3, 1, 4, 2, 5, -128, -128, 0, 3, 1, 4, 2,
                         5, -128, -128, 0, 3, 1, 4, 2, 5, -128, -128);
    const __m256i one_byte = _mm256_set1_epi8(1);
    const __m128i three = _mm_set1_epi32(3);
    const __m128i one_row = _mm_set1_epi32(1);
    const __m128i three_bytes = _mm_set1_epi32(0x03030303);
    const __m256i first_of_lanes = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i second_of_lanes = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i half = _mm256_set1_epi32(weight_half);
    const __m128i pack3 = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    for (; x + 4 <= end; x += 4, out += 12) {
        const __m128i fx_all = _mm_srai_epi32(
            _mm_add_epi32(
                base_x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&job.x_steps[size_t(x)]))),
            coordinate_bits - fraction_bits);
        const __m128i fy_all = _mm_srai_epi32(
            _mm_add_epi32(
                base_y, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&job.y_steps[size_t(x)]))),
            coordinate_bits - fraction_bits);
        const __m128i sx = _mm_srai_epi32(fx_all, fraction_bits);
        const __m128i sy = _mm_srai_epi32(fy_all, fraction_bits);
        const __m128i fx = _mm_and_si128(fx_all, mask);
        const __m128i fy = _mm_and_si128(fy_all, mask);
        __m256i upper, lower;
        // A deskew's four neighbouring pixels mostly read neighbours side by side in two or
        // three source rows: three 16-byte reads then serve them all. Other groups gather their
        // neighbours pixel by pixel.
        const int left = std::min(_mm_cvtsi128_si32(sx), _mm_extract_epi32(sx, 3));
        const int high = std::min(_mm_cvtsi128_si32(sy), _mm_extract_epi32(sy, 3));
        const __m128i dx = _mm_sub_epi32(sx, _mm_set1_epi32(left));
        const __m128i dy = _mm_sub_epi32(sy, _mm_set1_epi32(high));
        const __m128i in_reach = _mm_and_si128(_mm_cmpeq_epi32(_mm_min_epu32(dx, three), dx),
                                               _mm_cmpeq_epi32(_mm_min_epu32(dy, one_row), dy));
        if (left + 4 < s.cols && _mm_movemask_epi8(in_reach) == 0xFFFF) {
            const uint8_t* at = s.data + size_t(high) * s.step[0] + size_t(left) * 3;
            // The rows a later output row reads: the walk across the source's rows is too
            // slanted for the processor to see it coming.
            _mm_prefetch(reinterpret_cast<const char*>(at + 3 * s.step[0]), _MM_HINT_T0);
            const __m256i shift = _mm256_permutevar8x32_epi32(
                _mm256_castsi128_si256(_mm_mullo_epi32(dx, three_bytes)), spread);
            const __m256i order = _mm256_add_epi8(pair_order, shift);
            // The rows below are read from a byte before, so that no read passes the source.
            const __m256i order_below = _mm256_add_epi8(order, one_byte);
            const __m256i row0 = _mm256_shuffle_epi8(
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
                order);
            const __m256i row1 = _mm256_shuffle_epi8(
                _mm256_broadcastsi128_si256(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + s.step[0] - 1))),
                order_below);
            if (_mm_testz_si128(dy, dy)) {
                upper = row0;
                lower = row1;
            } else {
                const __m256i row2 = _mm256_shuffle_epi8(
                    _mm256_broadcastsi128_si256(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * s.step[0] - 1))),
                    order_below);
                const __m256i below = _mm256_permutevar8x32_epi32(
                    _mm256_castsi128_si256(_mm_sub_epi32(_mm_setzero_si128(), dy)), spread);
                upper = _mm256_blendv_epi8(row0, row1, below);
                lower = _mm256_blendv_epi8(row1, row2, below);
            }
        } else {
            const __m128i offset = _mm_add_epi32(_mm_mullo_epi32(sy, row_step),
                                                 _mm_add_epi32(sx, _mm_slli_epi32(sx, 1)));
            upper = _mm256_shuffle_epi8(
                _mm256_i32gather_epi64(reinterpret_cast<const long long*>(top), offset, 1),
                top_order);
            lower = _mm256_shuffle_epi8(
                _mm256_i32gather_epi64(reinterpret_cast<const long long*>(bottom), offset, 1),
                bottom_order);
        }
        // Across: bytes (32 - fx, fx) in every word of the pixel.
        __m128i wx = _mm_or_si128(_mm_sub_epi32(whole, fx), _mm_slli_epi32(fx, 8));
        wx = _mm_or_si128(wx, _mm_slli_epi32(wx, 16));
        const __m256i across = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(wx), spread);
        const __m256i upper_h = _mm256_maddubs_epi16(upper, across);
        const __m256i lower_h = _mm256_maddubs_epi16(lower, across);
        // Down: words (32 - fy, fy) against (upper, lower) of each channel.
        const __m128i wy = _mm_or_si128(_mm_sub_epi32(whole, fy), _mm_slli_epi32(fy, 16));
        const __m256i down_first =
            _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(wy), first_of_lanes);
        const __m256i down_second =
            _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(wy), second_of_lanes);
        __m256i first = _mm256_madd_epi16(_mm256_unpacklo_epi16(upper_h, lower_h), down_first);
        __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(upper_h, lower_h), down_second);
        first = _mm256_srli_epi32(_mm256_add_epi32(first, half), weight_shift);
        second = _mm256_srli_epi32(_mm256_add_epi32(second, half), weight_shift);
        // Lanes: (pixel 0, pixel 1) and (pixel 2, pixel 3), B G R 0 each.
        const __m256i words = _mm256_packs_epi32(first, second);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m128i four =
            _mm_shuffle_epi8(_mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)), pack3);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), four);
        const int last = _mm_extract_epi32(four, 2);
        std::memcpy(out + 8, &last, 4);
    }
    return x;
}

bool has_avx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// GCC 12 takes the undefined upper halves its 512-bit intrinsics start from for uninitialised
// values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Bytes `picks` of the 32 at `from`, the last two of every eight zero.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"))) inline __m512i read_pairs(
    const uint8_t* from, __m512i picks) {
    return _mm512_maskz_permutexvar_epi8(
        0x3F3F3F3F3F3F3F3FULL, picks,
        _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from))));
}

// The same weights for eight pixels a step, where the processor has 512-bit byte permutes:
// their neighbours come from one 32-byte read of each source row. Groups that do not read side
// by side go to the four-pixel kernel.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"))) int inner_run_avx512(
    const warp_job& job, int x0, int y0, int x, int end, uint8_t* out) {
    const cv::Mat& s = *job.source;
    const size_t step = s.step[0];
    const __m256i base_x = _mm256_set1_epi32(x0);
    const __m256i base_y = _mm256_set1_epi32(y0);
    const __m256i mask = _mm256_set1_epi32(fraction_mask);
    const __m256i whole = _mm256_set1_epi32(one);
    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i one_row = _mm256_set1_epi32(1);
    const __m256i three_bytes = _mm256_set1_epi32(0x03030303);
    // Pixel i of a group takes source bytes 3 dx_i + (0, 3, 1, 4, 2, 5); its last two bytes
    // are zero.
    const __m512i pair_order = _mm512_set1_epi64(0x0000050204010300LL);
    const __m512i one_byte = _mm512_set1_epi8(1);
    const __m512i spread = _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const __m512i first_of_lanes =
        _mm512_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6);
    const __m512i second_of_lanes =
        _mm512_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5, 7, 7, 7, 7);
    const __m512i half = _mm512_set1_epi32(weight_half);
    // Pixel i's B, G, R lie at 16 (i / 2) + 4 (i % 2) of the packed lanes.
    alignas(64) uint8_t pack_order[64] = {};
    for (int j = 0; j < 24; ++j) pack_order[j] = uint8_t(16 * (j / 6) + 4 * ((j / 3) % 2) + j % 3);
    const __m512i pack3 = _mm512_load_si512(pack_order);
    for (; x + 8 <= end; x += 8, out += 24) {
        const __m256i px = _mm256_srai_epi32(
            _mm256_add_epi32(base_x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                         &job.x_steps[size_t(x)]))),
            coordinate_bits - fraction_bits);
        const __m256i py = _mm256_srai_epi32(
            _mm256_add_epi32(base_y, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                         &job.y_steps[size_t(x)]))),
            coordinate_bits - fraction_bits);
        const __m256i sx = _mm256_srai_epi32(px, fraction_bits);
        const __m256i sy = _mm256_srai_epi32(py, fraction_bits);
        const int left = std::min(_mm256_cvtsi256_si32(sx), _mm256_extract_epi32(sx, 7));
        const int high = std::min(_mm256_cvtsi256_si32(sy), _mm256_extract_epi32(sy, 7));
        const __m256i dx = _mm256_sub_epi32(sx, _mm256_set1_epi32(left));
        const __m256i dy = _mm256_sub_epi32(sy, _mm256_set1_epi32(high));
        const __mmask8 in_reach =
            _mm256_cmple_epu32_mask(dx, seven) & _mm256_cmple_epu32_mask(dy, one_row);
        // The 32-byte reads of the rows below start a byte early and must end in their row.
        if (in_reach != 0xFF || left + 11 > s.cols) {
            inner_run_avx2(job, x0, y0, x, x + 8, out);
            continue;
        }
        const uint8_t* at = s.data + size_t(high) * step + size_t(left) * 3;
        _mm_prefetch(reinterpret_cast<const char*>(at + 3 * step), _MM_HINT_T0);
        const __m512i order = _mm512_add_epi8(
            pair_order, _mm512_permutexvar_epi32(
                            spread, _mm512_zextsi256_si512(_mm256_mullo_epi32(dx, three_bytes))));
        const __m512i order_below = _mm512_add_epi8(order, one_byte);
        const __m512i row0 = read_pairs(at, order);
        const __m512i row1 = read_pairs(at + step - 1, order_below);
        __m512i upper = row0;
        __m512i lower = row1;
        if (!_mm256_testz_si256(dy, dy)) {
            const __m512i row2 = read_pairs(at + 2 * step - 1, order_below);
            const __mmask8 below = _mm256_cmpgt_epi32_mask(dy, _mm256_setzero_si256());
            upper = _mm512_mask_blend_epi64(below, row0, row1);
            lower = _mm512_mask_blend_epi64(below, row1, row2);
        }
        const __m256i fx = _mm256_and_si256(px, mask);
        const __m256i fy = _mm256_and_si256(py, mask);
        __m256i wx = _mm256_or_si256(_mm256_sub_epi32(whole, fx), _mm256_slli_epi32(fx, 8));
        wx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
        const __m512i across = _mm512_permutexvar_epi32(spread, _mm512_zextsi256_si512(wx));
        const __m512i upper_h = _mm512_maddubs_epi16(upper, across);
        const __m512i lower_h = _mm512_maddubs_epi16(lower, across);
        const __m512i wy = _mm512_zextsi256_si512(
            _mm256_or_si256(_mm256_sub_epi32(whole, fy), _mm256_slli_epi32(fy, 16)));
        __m512i first = _mm512_madd_epi16(_mm512_unpacklo_epi16(upper_h, lower_h),
                                          _mm512_permutexvar_epi32(first_of_lanes, wy));
        __m512i second = _mm512_madd_epi16(_mm512_unpackhi_epi16(upper_h, lower_h),
                                           _mm512_permutexvar_epi32(second_of_lanes, wy));
        first = _mm512_srli_epi32(_mm512_add_epi32(first, half), weight_shift);
        second = _mm512_srli_epi32(_mm512_add_epi32(second, half), weight_shift);
        const __m512i words = _mm512_packs_epi32(first, second);
        const __m512i bytes = _mm512_packus_epi16(words, words);
        _mm512_mask_storeu_epi8(out, 0xFFFFFF, _mm512_permutexvar_epi8(pack3, bytes));
    }
    return x;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool has_avx512() {
    static const bool supported =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    return supported;
}
#endif

void warp_row(const warp_job& job, int y) {
    const cv::Mat& s = *job.source;
    cv::Mat& d = *job.destination;
    const int width = d.cols;
    const int x0 =
        cv::saturate_cast<int>((job.m[1] * y + job.m[2]) * (1 << coordinate_bits)) + round_delta;
    const int y0 =
        cv::saturate_cast<int>((job.m[4] * y + job.m[5]) * (1 << coordinate_bits)) + round_delta;
    uint8_t* row = d.ptr(y);
    const auto source_of = [&](int x, int& sx, int& sy, int& fx, int& fy) {
        const int px = (x0 + job.x_steps[size_t(x)]) >> (coordinate_bits - fraction_bits);
        const int py = (y0 + job.y_steps[size_t(x)]) >> (coordinate_bits - fraction_bits);
        sx = px >> fraction_bits;
        sy = py >> fraction_bits;
        fx = px & fraction_mask;
        fy = py & fraction_mask;
    };
    const auto inner = [&](int x) {
        int sx, sy, fx, fy;
        source_of(x, sx, sy, fx, fy);
        return unsigned(sx) < unsigned(s.cols - 1) && unsigned(sy) < unsigned(s.rows - 1);
    };
    const auto edge = [&](int x) {
        int sx, sy, fx, fy;
        source_of(x, sx, sy, fx, fy);
        edge_pixel(job, sx, sy, fx, fy, row + 3 * x);
    };
    // The source coordinates are monotonic along the row, so the pixels with all four
    // neighbours inside form one run between the edge pixels.
    int begin = 0;
    while (begin < width && !inner(begin)) edge(begin++);
    int end = width;
    while (end > begin && !inner(end - 1)) edge(--end);
    int x = begin;
#if QARN_PAGE_WARP_X86
    if (has_avx512()) x = inner_run_avx512(job, x0, y0, x, end, row + 3 * x);
    x = inner_run_avx2(job, x0, y0, x, end, row + 3 * x);
#endif
    // The run's last few pixels: the same weights, one at a time.
    for (; x < end; ++x) edge(x);
}

class warp_rows : public cv::ParallelLoopBody {
public:
    explicit warp_rows(const warp_job& job) : job_(job) {}
    void operator()(const cv::Range& rows) const override {
        for (int y = rows.start; y < rows.end; ++y) warp_row(job_, y);
    }

private:
    const warp_job& job_;
};

}  // namespace

bool warp_page_has_fast_path(const cv::Mat& source) {
#if QARN_PAGE_WARP_X86
    // Byte offsets into the source are 32-bit in the kernel.
    return source.type() == CV_8UC3 && source.dims == 2 && source.rows >= 2 && source.cols >= 2 &&
           source.step[0] * size_t(source.rows) < size_t(INT_MAX) && cv::useOptimized() &&
           has_avx2();
#else
    (void)source;
    return false;
#endif
}

void warp_page(const cv::Mat& source, cv::Mat& destination, const cv::Mat& forward, cv::Size size,
               const cv::Scalar& border) {
    warp_job job;
    if (!warp_page_has_fast_path(source) || size.width < 1 || size.height < 1 ||
        !inverse_map(forward, job.m)) {
        cv::warpAffine(source, destination, forward, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       border);
        return;
    }
    // The source may be the destination's own buffer: read it from a handle of its own.
    cv::Mat in = source;
    destination.create(size, CV_8UC3);
    if (destination.data == in.data) in = source.clone();
    job.source = &in;
    job.destination = &destination;
    for (int c = 0; c < 3; ++c) job.border[c] = cv::saturate_cast<uint8_t>(border[c]);
    job.x_steps.resize(size_t(size.width));
    job.y_steps.resize(size_t(size.width));
    for (int x = 0; x < size.width; ++x) {
        job.x_steps[size_t(x)] = cv::saturate_cast<int>(job.m[0] * x * (1 << coordinate_bits));
        job.y_steps[size_t(x)] = cv::saturate_cast<int>(job.m[3] * x * (1 << coordinate_bits));
    }
#if defined(__SANITIZE_THREAD__)
    // OpenCV's thread pool hands work over inside a library the thread checker does not see, so
    // every row a worker warps would read as a race with the job's writer: one thread here.
    const warp_rows rows(job);
    rows(cv::Range(0, size.height));
#else
    cv::parallel_for_(cv::Range(0, size.height), warp_rows(job));
#endif
}

}  // namespace qarn
