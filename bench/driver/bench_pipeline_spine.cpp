// The spine of the image pipeline on one core: an A4 sheet at 300 dpi in colour, both sides as
// JPEG with their information trailers in the t72 block layout, through loading, decoding, the
// step walk (in original-image mode, so no step runs) and the final images. Reports sheets per
// second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "api/util/tiny_buffer.h"
#include "imgproc/image_params.h"
#include "imgproc/pipeline_api.h"
#include "qarn_products/product_ids.h"

using namespace qarn;

namespace {

constexpr int a4_width = 2480;   // 210 mm at 300 dpi
constexpr int a4_height = 3508;  // 297 mm at 300 dpi

// A page with text-like detail so that the JPEG is of a scanned page's size.
std::vector<uint8_t> encoded_side(int seed, const std::string& trailer) {
    cv::Mat page(a4_height, a4_width, CV_8UC3, cv::Scalar(235, 240, 245));
    cv::RNG rng{uint64_t(seed)};
    for (int line = 0; line < 90; ++line) {
        const int y = 150 + line * 36;
        for (int x = 200; x < a4_width - 200; x += 28)
            if (rng.uniform(0, 5) != 0)
                cv::putText(page, std::string(1, char('A' + rng.uniform(0, 26))), {x, y},
                            cv::FONT_HERSHEY_SIMPLEX, 0.9, cv::Scalar(30, 30, 30), 2);
    }
    cv::rectangle(page, cv::Rect(300, 600, 900, 500), cv::Scalar(40, 90, 200), cv::FILLED);
    std::vector<uint8_t> jpeg;
    cv::imencode(".jpg", page, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
    // Pad to whole block payloads so that the trailer ends the side.
    const size_t whole = jpeg.size() + trailer.size() + 8;
    jpeg.resize(jpeg.size() + (1023 - whole % 1023) % 1023, 0);
    jpeg.push_back(0);
    jpeg.push_back(0);
    jpeg.insert(jpeg.end(), trailer.begin(), trailer.end());
    const uint32_t length = uint32_t(trailer.size() + 8);
    for (int s = 24; s >= 0; s -= 8) jpeg.push_back(uint8_t(length >> s));
    jpeg.push_back(0xFB);
    jpeg.push_back(0x36);
    return jpeg;
}

std::vector<uint8_t> interleave(const std::vector<uint8_t>& front,
                                const std::vector<uint8_t>& back) {
    std::vector<uint8_t> out;
    size_t f = 0, b = 0;
    auto put = [&out](const std::vector<uint8_t>& side, size_t& at, uint8_t tag) {
        const size_t start = out.size();
        out.resize(start + 1024, 0);
        std::memcpy(out.data() + start, side.data() + at, 1023);
        out[start + 1023] = tag;
        at += 1023;
    };
    while (f < front.size() || b < back.size()) {
        if (f < front.size()) put(front, f, 0x00);
        if (b < back.size()) put(back, b, 0xFF);
    }
    return out;
}

void BM_PipelineSpineA4Colour300Duplex(benchmark::State& state) {
    cv::setNumThreads(0);  // one core
    const std::vector<uint8_t> raw = interleave(encoded_side(1, "side:front\nstamp:1\npaper-id:1"),
                                                encoded_side(2, "side:back\nstamp:1\npaper-id:1"));
    tiny_buffer packet(raw.size(), "/tmp", "bench", "raw", 0);
    uint64_t length = raw.size();
    std::memcpy(packet.data(0, &length), raw.data(), raw.size());

    imgproc* pipeline = create_imgproc(PID_T72_A, true);
    image_process_params params{};
    params.pixtype = 2;
    params.is_duplex = 1;
    params.filter = 3;
    params.resolution_dst = 300;
    pipeline_settings settings{};
    settings.eight = 8;
    settings.channels = 3;
    settings.color_mode = 2;
    settings.original_image = 1;  // the walk runs no step: the spine alone
    imgproc_set_params(pipeline, params, settings, 128);

    uint64_t bytes_out = 0;
    for (auto _ : state) {
        imgproc_load_buffer(pipeline, packet);
        if (imgproc_decode(pipeline) != 0 || imgproc_process(pipeline, nullptr, 0, 0) != 0) {
            state.SkipWithError("the sheet did not decode");
            break;
        }
        imgproc_finish(pipeline);
        for (int n = 0;; ++n) {
            imgproc_final_image image;
            const uint8_t* data = nullptr;
            if (imgproc_get_final_image(pipeline, image, &data, n) != 0) break;
            benchmark::DoNotOptimize(data);
            bytes_out += image.total_bytes;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["sheets_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["raw_MB"] = double(raw.size()) / 1e6;
    state.SetBytesProcessed(int64_t(bytes_out));
    imgproc_free(pipeline);
}
BENCHMARK(BM_PipelineSpineA4Colour300Duplex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
