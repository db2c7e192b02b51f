// Loads and saves keep their state on their own stack and heap: several threads saving and
// loading their own files at once get their own pictures back.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

TEST(ParallelCalls, ThreadsSaveAndLoadTheirOwnFilesAtOnce) {
    TempDir dir;
    const char* extensions[] = {".jpg", ".bmp", ".png", ".tif", ".ppm"};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 5; ++t) {
        threads.emplace_back([&, t] {
            ImagePtr picture = make_pattern(64 + LumoUInt(t), 40, LUMO_IMAGE_RGB);
            for (int round = 0; round < 8; ++round) {
                std::string path = dir.file("t" + std::to_string(t) + extensions[round % 5]);
                LumoImage back = nullptr;
                if (LumoImgFmt_SaveImage(picture.get(), 0, nullptr, path.c_str()) != 0 ||
                    LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, LUMO_IMAGE_RGB, 0, &back) != 0) {
                    ++failures;
                    continue;
                }
                int tolerance = round % 5 == 0 ? 40 : 0;
                if (max_difference(back, picture.get()) > tolerance) ++failures;
                LumoBase_DestroyImage(back);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}
