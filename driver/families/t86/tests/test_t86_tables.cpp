// The ZYNQ family's tables and pieces that need no device: status codes, key numbers, the lab
// colour conversion and packing, the decode pool and the JPEG frame decoder's bounds.
#include <gtest/gtest.h>

#include <atomic>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>
#include <vector>

#include "QarnScannerQd.h"
#include "families/t86/lumo_scanner_t86.h"

using namespace qarn;

namespace {

TEST(T86Tables, DeviceStatusCodesMapToDriverStatuses) {
    const struct {
        uint32_t state, status;
    } cases[] = {
        {71, 0},
        {70, SCANNER_ERR_DEVICE_STOPPED},
        {16, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {203, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {99, 0xDE1C},
        {198, 0xDE16},
        {202, SCANNER_ERR_DEVICE_AUTO_FAIL_OVER},
        {1008, SCANNER_ERR_USER_CANCELED},
        {0, SCANNER_ERR_NO_DATA},
        {12345, SCANNER_ERR_NO_DATA},
    };
    for (const auto& c : cases) EXPECT_EQ(t86_status_of_state(c.state), c.status) << c.state;
}

TEST(T86Tables, KeyCodesGiveKeyNumbers) {
    const int cases[][2] = {{1001, 0}, {1002, 2}, {1003, 1}, {1004, 3},
                            {1005, 4}, {1006, 5}, {1007, 0}};
    for (const auto& c : cases) EXPECT_EQ(t86_key_number(uint32_t(c[0])), c[1]) << c[0];
}

TEST(T86Tables, LabColoursConvertAndPackClamped) {
    EXPECT_EQ(t86_lab_to_rgb(100, 0, 0), (std::vector<int>{258, 255, 245}));
    EXPECT_EQ(t86_lab_to_rgb(50, 0, 0), (std::vector<int>{121, 119, 115}));
    const struct {
        int r, g, b;
        uint32_t word;
    } cases[] = {
        {258, 255, 245, 0xF5FFFF},  // not the low byte 2
        {-3, 0, 300, 0xFF0000},
        {1, 2, 3, 0x030201},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t86_pack_reference_color(c.r, c.g, c.b), c.word) << c.r << " " << c.b;
    }
}

TEST(T86Tables, ThePoolRunsTasksAndRefusesThemAfterShutdown) {
    zynq_thread_pool pool(2);
    std::atomic<int> done{0};
    std::vector<std::future<void>> futures;
    for (int i = 0; i < 20; ++i) futures.push_back(pool.enqueue([&] { ++done; }));
    for (auto& f : futures) f.wait();
    EXPECT_EQ(done.load(), 20);
    pool.shutdown();
    EXPECT_THROW(pool.enqueue([] {}), std::runtime_error);
}

TEST(T86Tables, AJpegFrameIsDecodedOnlyIntoTheRoomReservedForIt) {
    cv::Mat frame(16, 32, CV_8UC1, cv::Scalar(90));
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", frame, jpeg);
    const std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end());
    // A guard after the room shows any write past it.
    const struct {
        uint32_t width, rows;
        bool decoded;
    } cases[] = {
        {32, 16, true},
        {32, 8, false},   // the last frame of an image cut short: no room for all its rows
        {16, 16, false},  // another width than the image's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<uint8_t> target(size_t(c.width) * c.rows + 64, 0xEE);
        EXPECT_EQ(lumo_scanner_t86::decode_jpeg_frame(bytes, target.data(), c.width, c.rows, false),
                  c.decoded);
        for (size_t i = size_t(c.width) * c.rows; i < target.size(); ++i) {
            ASSERT_EQ(target[i], 0xEE) << "written past the room at " << i;
        }
        if (c.decoded) {
            EXPECT_NEAR(target[0], 90, 3);
        }
    }
    EXPECT_FALSE(lumo_scanner_t86::decode_jpeg_frame({1, 2, 3}, nullptr, 32, 16, false));
}

}  // namespace
