// Conversion speed of the region copy on a colour page: an A4 sheet at 300 dpi (2480 x 3508)
// from BGR to gray and to RGB, reported in megapixels per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "qarnbase/image.h"

namespace {

constexpr LumoUInt kWidth = 2480;
constexpr LumoUInt kHeight = 3508;

// Both images are created once, outside the timed loop, so only the copy and its pixel conversion
// are measured. The destination type is all that differs between the benchmarks.
void convert_page(benchmark::State& state, LumoUInt dstType) {
    LumoImage src = nullptr, dst = nullptr;
    if (LumoBase_CreateImage(kWidth, kHeight, LUMO_IMAGE_BGR, LUMO_ORIGIN_TOP_LEFT, &src) !=
            LUMO_OK ||
        LumoBase_CreateImage(kWidth, kHeight, dstType, LUMO_ORIGIN_TOP_LEFT, &dst) != LUMO_OK) {
        state.SkipWithError("cannot create the page images");
        return;
    }
    LumoImageInfo info;
    unsigned char* data;
    LumoBase_GetImageInfo(src, &info);
    LumoBase_GetImageData(src, &data);
    // Fills whole rows, padding included. The shifted term moves the repeating pattern on by one
    // every 4096 bytes, so byte 0 is 0 and byte 4096 is 1.
    for (size_t i = 0; i < size_t(info.widthStep) * info.height; ++i)
        data[i] = static_cast<unsigned char>(i * 7 + (i >> 12));
    for (auto _ : state) {
        LumoBase_CopyImage(src, dst);
        unsigned char* out;
        LumoBase_GetImageData(dst, &out);
        // Together with the clobber, this keeps the compiler from dropping a copy whose result is
        // never read.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    // One pass is 2480 x 3508, about 8.7 megapixels; kIsRate divides the sum over all passes by
    // the measured time.
    state.counters["MPixel"] = benchmark::Counter(
        double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    LumoBase_DestroyImage(src);
    LumoBase_DestroyImage(dst);
}

void BM_A4Page300DpiBgrToGray(benchmark::State& state) { convert_page(state, LUMO_IMAGE_GRAY); }
void BM_A4Page300DpiBgrToRgb(benchmark::State& state) { convert_page(state, LUMO_IMAGE_RGB); }

BENCHMARK(BM_A4Page300DpiBgrToGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4Page300DpiBgrToRgb)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
