// JPEG encode and decode of one A4 colour page at 300 DPI (2480 x 3508) at quality 100 and 80,
// reported in pages per second (items processed).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "QarnImgFmt.h"

namespace {

// Times JPEG encoding and decoding in memory, with the quality as the benchmark argument. Both
// benchmarks start from the same computed page, so runs are comparable. The decoder's input is
// encoded once before its loop, which leaves only loading and freeing the image in the measured
// time.
constexpr LumoUInt kWidth = 2480;
constexpr LumoUInt kHeight = 3508;

// A page with smooth tone changes and fine detail, like a scanned colour document.
LumoImage make_page() {
    LumoImage page = nullptr;
    if (LumoBase_CreateImage(kWidth, kHeight, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, &page))
        return nullptr;
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    LumoBase_GetImageInfo(page, &info);
    LumoBase_GetImageData(page, &data);
    for (LumoUInt y = 0; y < kHeight; ++y) {
        // Rows are stepped by widthStep rather than by 3 * 2480 = 7440 bytes, since a row may be
        // padded.
        unsigned char* row = data + size_t(y) * info.widthStep;
        for (LumoUInt x = 0; x < kWidth; ++x) {
            // Dark marks fill 40-row bands, one band in three: rows 0 to 39, then 120 to 159.
            // Within a band 4 of any 23 neighbouring pixels are dark; at y = 0, x = 0 gives 0 and
            // is dark, x = 1 gives 7 and is not.
            bool text = (y / 40) % 3 == 0 && ((x * 7 + y * 3) % 23) < 4;
            // The background steps every 64 pixels, and red stays within 230 to 249, so the cast
            // to a byte never wraps.
            row[3 * x] = text ? 20 : uint8_t(230 + (x >> 6) % 20);
            row[3 * x + 1] = text ? 20 : uint8_t(225 + (y >> 6) % 25);
            row[3 * x + 2] = text ? 30 : uint8_t(215 + ((x + y) >> 7) % 30);
        }
    }
    LumoBase_SetImageDpi(page, 300, 300);
    return page;
}

void BM_JpegEncodeA4(benchmark::State& state) {
    LumoImage page = make_page();
    if (!page) {
        state.SkipWithError("page not made");
        return;
    }
    LumoJpegSaveInfo save{LumoUInt(state.range(0)), 1, 300, 300};
    for (auto _ : state) {
        LumoBuffer out = nullptr;
        if (LumoImgFmt_SaveJpegImageToBuffer(page, &save, &out) != 0) {
            state.SkipWithError("encode failed");
            break;
        }
        // Freed in every iteration so that encoded pages do not pile up; the release is part of
        // the measured time.
        LumoBase_DestroyBuffer(out);
    }
    state.SetItemsProcessed(state.iterations());
    LumoBase_DestroyImage(page);
}

void BM_JpegDecodeA4(benchmark::State& state) {
    LumoImage page = make_page();
    LumoBuffer encoded = nullptr;
    LumoJpegSaveInfo save{LumoUInt(state.range(0)), 1, 300, 300};
    // The null test comes first, so the encoder is never called without a page.
    if (!page || LumoImgFmt_SaveJpegImageToBuffer(page, &save, &encoded) != 0) {
        state.SkipWithError("page not encoded");
        return;
    }
    LumoUInt64 size = 0;
    LumoBase_GetBufferSize(encoded, &size);
    state.counters["jpeg_bytes"] = double(size);
    for (auto _ : state) {
        LumoImage decoded = nullptr;
        if (LumoImgFmt_LoadJpegImageFromBuffer(encoded, nullptr, 0, 0, &decoded) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        LumoBase_DestroyImage(decoded);
    }
    state.SetItemsProcessed(state.iterations());
    LumoBase_DestroyBuffer(encoded);
    LumoBase_DestroyImage(page);
}

}  // namespace

BENCHMARK(BM_JpegEncodeA4)->Arg(100)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecodeA4)->Arg(100)->Arg(80)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
