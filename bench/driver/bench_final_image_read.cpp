// Reading a finished image through the driver's byte-stream protocol (the final image list's
// fetch, as the driver's read call drives it) in 512 KiB chunks, from memory and from a mapped
// temporary file; and an A4 300-dpi colour side from the pipeline's final image to the client's
// chunks, handed on (the driver's road) against copied twice through a zero-filled buffer.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "api/util/final_image_list.h"
#include "api/util/tiny_buffer.h"

using namespace qarn;

namespace {

constexpr uint64_t k_image_bytes = 200ull * 1000 * 1000;
constexpr uint64_t k_chunk = 512 * 1024;

std::string make_temp_folder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench-final-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

void fill(tiny_buffer& b) {
    for (uint64_t off = 0; off < b.size();) {
        uint64_t n = b.size() - off;
        uint8_t* p = b.data(off, &n);
        if (!p) return;
        std::memset(p, static_cast<int>(off >> 20), n);
        off += n;
    }
}

// Reads the front image to its end; gives the bytes read.
uint64_t read_image(final_image_list& list, std::vector<uint8_t>& chunk) {
    uint64_t total = 0;
    bool finished = false;
    while (!finished) {
        uint64_t length = chunk.size();
        if (list.fetch(chunk.data(), &length, &finished) != 0) break;
        total += length;
    }
    benchmark::DoNotOptimize(chunk.data());
    return total;
}

void run(benchmark::State& state, const std::shared_ptr<tiny_buffer>& image) {
    final_image_list list;
    std::vector<uint8_t> chunk(k_chunk);
    final_image_info info{};
    for (auto _ : state) {
        list.put_buffer(info, image, nullptr);
        if (read_image(list, chunk) != k_image_bytes) {
            state.SkipWithError("short read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k_image_bytes));
}

void BM_FinalImageReadFromMemory(benchmark::State& state) {
    auto image = std::make_shared<tiny_buffer>(k_image_bytes, "", "final", "dat", 1);
    if (image->file_backed() || !image->data(0, nullptr)) {
        state.SkipWithError("no memory for the image");
        return;
    }
    fill(*image);
    run(state, image);
}
BENCHMARK(BM_FinalImageReadFromMemory)->Unit(benchmark::kMillisecond);

// Argument: the view window in bytes (0: the whole file in one view).
void BM_FinalImageReadFromMappedFile(benchmark::State& state) {
    const std::string folder = make_temp_folder();
    {
        auto image =
            std::make_shared<tiny_buffer>(k_image_bytes, folder.c_str(), "final", "dat", 1, true,
                                          false, static_cast<uint64_t>(state.range(0)));
        if (!image->file_backed()) {
            state.SkipWithError("no room for the mapped file");
        } else {
            fill(*image);
            run(state, image);
        }
    }
    rmdir(folder.c_str());
}
BENCHMARK(BM_FinalImageReadFromMappedFile)->Arg(0)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// An A4 300-dpi colour side: 2480 x 3508 x 3 bytes.
constexpr int k_side_width = 2480, k_side_height = 3508;

// Argument 0: the bytes copied into a vector, then into a zero-filled buffer (the former road);
// 1: the pipeline's image handed on as the queued buffer. Both then read by the client.
void BM_FinalSideToClient(benchmark::State& state) {
    const bool handed_on = state.range(0) != 0;
    final_image_list list;
    std::vector<uint8_t> chunk(k_chunk);
    const uint64_t bytes = uint64_t(k_side_width) * k_side_height * 3;
    for (auto _ : state) {
        state.PauseTiming();
        // The pipeline's freshly written final image.
        auto image = std::make_shared<cv::Mat>(k_side_height, k_side_width, CV_8UC3,
                                               cv::Scalar(20, 120, 220));
        state.ResumeTiming();
        final_image_info info{uint32_t(k_side_width),
                              uint32_t(k_side_height),
                              8,
                              3,
                              uint32_t(k_side_width * 3),
                              0,
                              uint32_t(bytes),
                              1};
        if (handed_on) {
            uint8_t* data = image->data;
            std::shared_ptr<uint8_t> owner(std::move(image), data);
            list.put_buffer(
                info, std::make_shared<tiny_buffer>(std::move(owner), bytes, "", "final", "dat", 1),
                nullptr);
        } else {
            std::vector<uint8_t> copy(image->data, image->data + bytes);
            image.reset();
            std::vector<uint8_t> zeroed(bytes, 0);
            benchmark::DoNotOptimize(zeroed.data());
            std::memcpy(zeroed.data(), copy.data(), bytes);
            list.put_buffer(info,
                            std::make_shared<tiny_buffer>(adopt_block(std::move(zeroed)), bytes, "",
                                                          "final", "dat", 1),
                            nullptr);
        }
        if (read_image(list, chunk) != bytes) {
            state.SkipWithError("short read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FinalSideToClient)
    ->ArgName("handed_on")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
